// qel_identifiers.cpp: legal, collision-free identifiers for the states of
// an automaton in Esterel and qv, and the test of signal and module names.
#include "qel_identifiers.h"

#include <iostream>
#include <string>

#include "qel_norm.h"

namespace {

// Esterel v5 reserved words.
const char* const esterel_words[] = {
    "abort",  "and",      "await",    "call",     "case",      "combine",  "constant",
    "copymodule", "do",   "each",     "else",     "elsif",     "emit",     "end",
    "every",  "exec",     "exit",     "false",    "function",  "halt",     "handle",
    "if",     "immediate", "in",      "input",    "inputoutput", "loop",   "mod",
    "module", "not",      "nothing",  "or",       "output",    "pause",    "positive",
    "pre",    "present",  "procedure", "relation", "repeat",   "return",   "run",
    "sensor", "signal",   "suspend",  "sustain",  "task",      "then",     "tick",
    "timeout", "times",   "trap",     "true",     "type",      "upto",     "var",
    "watching", "weak",   "when",     "with",     nullptr};

// The words of the qv text: its operators, constants and the keywords that
// the writer writes.
const char* const qv_words[] = {
    "and",   "or",        "not",     "true",     "false",  "module", "end",    "data",
    "Type",  "Method",    "Constant", "Input",   "Output", "Local",  "Pre",    "Run",
    "run",   "automaton", "state",   "final",    "transition", "initial", "weak", "strong",
    "normalterm", "other", "geometry", "value",  nullptr};

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_word(char c) { return is_letter(c) || (c >= '0' && c <= '9') || c == '_'; }

bool word_characters(const String& text) {
    if (text.empty())
        return false;
    for (char c : text)
        if (!is_word(c))
            return false;
    return true;
}

bool reserved(qel_language language, const String& text) {
    for (const char* const* w = language == qel_language::esterel ? esterel_words : qv_words; *w;
         ++w)
        if (text == *w)
            return true;
    return false;
}

// Whether a state can be written under the text: in Esterel the text is
// the end of the signal "start_" text, in qv an identifier of its own.
bool legal_state_text(qel_language language, const String& text) {
    if (language == qel_language::esterel)
        return word_characters(text);
    return qel_identifier(language, text);
}

// What the language writes of `text`: every character it does not take as
// an underscore, a letter in front of a text that does not begin with one
// (qv), "state" for an empty text.
String legal_text(qel_language language, const String& text) {
    String legal;
    for (char c : text)
        legal += is_word(c) ? c : '_';
    if (legal.empty())
        legal = "state";
    if (language == qel_language::qv && !is_letter(legal[0]))
        legal = "s_" + legal;
    return legal;
}

}  // namespace

bool qel_identifier(qel_language language, const String& text) {
    return word_characters(text) && is_letter(text[0]) && !reserved(language, text);
}

std::vector<String> qel_state_identifiers(qel_language language,
                                          const std::vector<String>& names,
                                          const std::set<String>& signals) {
    // The names the identifiers may not take, as written: the signal
    // "start_" X in Esterel, the state's identifier in qv.
    std::set<String> taken;
    const String written_prefix = language == qel_language::esterel ? "start_" : "";
    auto free = [&](const String& text) {
        const String written = written_prefix + text;
        return !signals.count(written) && !taken.count(written) &&
               (language == qel_language::esterel || !reserved(language, text));
    };
    std::vector<String> ids(names.size());
    std::vector<bool> done(names.size(), false);
    // First the legal names, each kept by its first state; then the others,
    // in table order, under their legal text and the first suffix that is free.
    for (size_t s = 0; s < names.size(); ++s)
        if (legal_state_text(language, names[s]) && free(names[s])) {
            ids[s] = names[s];
            done[s] = true;
            taken.insert(written_prefix + names[s]);
        }
    for (size_t s = 0; s < names.size(); ++s) {
        if (done[s])
            continue;
        const String base = legal_text(language, names[s]);
        String id = base;
        for (int k = 2; !free(id); ++k)
            id = base + "_" + std::to_string(k);
        ids[s] = id;
        taken.insert(written_prefix + id);
    }
    return ids;
}

// ---------------------------------------------------------------------------
// The names of a file object

std::vector<String> qel_tpen_fichier::written_state_names(qel_language language,
                                                          const std::set<String>& signals) const {
    std::vector<String> names;
    names.reserve(states_.size());
    for (const qel_tpen_etat& state : states_)
        names.push_back(state.un_nom());
    return qel_state_identifiers(language, names, signals);
}

bool qel_tpen_fichier::refuses_names(qel_language language, const String& file_name,
                                     const String& module,
                                     const std::set<String>& framing) const {
    const String not_identifier = language == qel_language::esterel
                                      ? "\" is not an Esterel identifier"
                                      : "\" is not a qv identifier";
    auto refuse = [&](const String& what) {
        std::cerr << "ERROR: " << what << "; the file " << file_name << " is not written"
                  << std::endl;
        return true;
    };
    if (!qel_identifier(language, module))
        return refuse("the module name \"" + module + not_identifier);
    for (const auto* table : {&inputs_, &outputs_, &locals_})
        for (const qel_declaration_variables& v : *table) {
            if (!qel_identifier(language, v.nom()))
                return refuse("the signal \"" + v.nom() + not_identifier);
            if (framing.count(v.nom()))
                return refuse("the signal \"" + v.nom() +
                              "\" has the name of a signal that the module declares itself");
        }
    if (language == qel_language::qv)
        for (const qel_declaration_pres& p : pres_)
            if (!qel_identifier(language, p.prename()))
                return refuse("the pre \"" + p.prename() + not_identifier);
    return false;
}

// The BLIF reader: the pre-scan, the grammar's actions, the link between
// scanner and parser, and the trace lines.
#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <string_view>
#include <unordered_set>

#include "formspp.h"
#include "lex.blif.h"
#include "parse_blif.h"

class_blif_parser* pblif_parser = nullptr;

namespace {

using word = std::string_view;

// The words of a netlist as the pre-scan reads them: separated by white
// space; a "#" ends the word it is in and starts a comment that runs to the
// end of its line; a word that is exactly "\" stands for the word after it.
// Words are views into the text.
class word_reader {
public:
    explicit word_reader(const String& text) : text_(text) {}

    // The next word; false at the end of the text.
    bool next(word& w) {
        if (!next_plain(w))
            return false;
        if (w == "\\")
            return next_plain(w);
        return true;
    }
    // Whether anything (white space or a comment) follows the last word.
    bool trailing() const { return last_end_ < text_.size(); }

private:
    static bool is_space(unsigned char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    }
    void skip_comment() {
        while (pos_ < text_.size() && text_[pos_] != '\n')
            ++pos_;
    }
    bool next_plain(word& w) {
        for (;;) {
            while (pos_ < text_.size() && is_space(static_cast<unsigned char>(text_[pos_])))
                ++pos_;
            if (pos_ >= text_.size())
                return false;
            if (text_[pos_] != '#')
                break;
            skip_comment();
        }
        const size_t start = pos_;
        while (pos_ < text_.size() && text_[pos_] != '#' &&
               !is_space(static_cast<unsigned char>(text_[pos_])))
            ++pos_;
        w = word(text_.data() + start, pos_ - start);
        last_end_ = pos_;
        if (pos_ < text_.size() && text_[pos_] == '#')
            skip_comment();
        return true;
    }

    const String& text_;
    size_t pos_ = 0;
    size_t last_end_ = 0;
};

// Whether the scanner reads the whole text as one name: a letter, "_" or
// "@", then letters, digits, "_" and "@".
bool scanner_name(word s) {
    auto letter = [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '@';
    };
    if (s.empty() || !letter(static_cast<unsigned char>(s[0])))
        return false;
    for (unsigned char c : s)
        if (!letter(c) && !(c >= '0' && c <= '9'))
            return false;
    return true;
}

// Writes the message with a line end on stderr and shows it in an alert.
void report(const String& text) {
    std::cerr << text << std::endl;
    fl_show_Salert(text);
}

String with_signal(const char* text, const String& name) {
    return String(text) + "\n --> Found Signal: \"" + name + "\"";
}

const char* const bad_name_message =
    "PARSING ERROR: a name holds a character that names cannot hold (letters, digits, _ and @) !";

// The names of a set in ascending byte order (that of std::set<String>).
std::vector<word> sorted(const std::unordered_set<word>& names) {
    std::vector<word> v(names.begin(), names.end());
    std::sort(v.begin(), v.end());
    return v;
}

std::vector<String> strings(const std::vector<word>& names) {
    return std::vector<String>(names.begin(), names.end());
}

}  // namespace

class_blif_parser::class_blif_parser()
    : status(0), debug(0), trace(nullptr), scanner(nullptr), declarations(nullptr),
      automaton(nullptr), latches_read_(0), refused_(false) {
    pblif_parser = this;
}

class_blif_parser::~class_blif_parser() {
    delete declarations;
    if (pblif_parser == this)
        pblif_parser = nullptr;
}

String class_blif_parser::fresh_name(const String& base) {
    String name = base;
    for (uint64_t n = 1; signals_.count(name) || fresh_.count(name); ++n)
        name = base + "_" + std::to_string(n);
    fresh_.insert(name);
    return name;
}

int class_blif_parser::preparse(const char* path) {
    std::ifstream in(path, std::ios::in | std::ios::binary);
    const String text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    std::unordered_set<word> inputs, outputs, locals, latch_inputs, latch_outputs;
    std::vector<std::pair<word, word>> latches;  // (input, output)
    static const word keywords[] = {".model", ".inputs", ".outputs", ".names", ".latch", ".end"};
    auto keyword = [&](word w) {
        for (int k = 0; k < 6; ++k)
            if (w == keywords[k])
                return k;
        return -1;
    };

    word_reader words(text);
    int state = 0;
    // Handles one word in the current state. Returns false when the text
    // ended inside a latch.
    auto handle = [&](word w) {
        const int k = keyword(w);
        switch (state) {
        case 0:
            if (k == 0)
                state = 1;
            return true;
        case 1:
            if (k >= 1)
                state = k + 1;
            return true;
        case 2:
            if (k >= 2)
                state = k + 1;
            else
                inputs.insert(w);
            return true;
        case 3:
            if (k >= 3)
                state = k + 1;
            else
                outputs.insert(w);
            return true;
        case 4:
            if (k == 3)
                return true;
            if (k >= 4) {
                state = k + 1;
                return true;
            }
            if (w[0] == '-' || (w[0] >= '0' && w[0] <= '9'))
                return true;  // a row value
            if (!inputs.count(w) && !outputs.count(w) && !latch_outputs.count(w))
                locals.insert(w);
            return true;
        case 5: {
            if (k == 3 || k == 5) {
                state = k + 1;
                return true;
            }
            word output, init;
            if (!words.next(output) || !words.next(init))
                return false;
            latch_inputs.insert(w);
            latch_outputs.insert(output);
            latches.emplace_back(w, output);
            state = 4;
            return true;
        }
        default:
            std::cerr << "preparsing file ..." << std::endl;
            return true;
        }
    };
    word w;
    for (;;) {
        if (!words.next(w)) {
            // The last word is handled once more when something follows it.
            if (words.trailing())
                handle(w);
            break;
        }
        if (!handle(w))
            break;
    }

    for (const auto& l : latches) {
        locals.erase(l.first);
        locals.erase(l.second);
    }

    status = 1;
    const std::vector<word> sorted_inputs = sorted(inputs);
    for (word name : sorted_inputs)
        if (outputs.count(name)) {
            report(with_signal("PARSING ERROR: sets of inputs and outputs are not exclusive !",
                               String(name)));
            status = 0;
        }
    if (status == 0)
        return 1;
    const std::vector<word> sorted_outputs = sorted(outputs);
    const std::vector<word> sorted_locals = sorted(locals);

    std::unordered_set<word> outputs_of_latches;
    for (const auto& l : latches) {
        if (!outputs_of_latches.insert(l.second).second) {
            report(with_signal("PARSING ERROR: a signal is the output of two latches !",
                               String(l.second)));
            status = 0;
        }
        if (inputs.count(l.second)) {
            report(with_signal(
                "PARSING ERROR: sets of inputs and latch outputs are not exclusive !",
                String(l.second)));
            status = 0;
        }
    }
    if (status == 0)
        return 1;

    // Every name of the netlist, with what a cover may do with it. A name
    // that the scanner does not read as one name makes the two passes see
    // different signals; the parse refuses such a netlist once its syntax
    // is known to be right.
    signals_.reserve(inputs.size() + outputs.size() + locals.size() + 2 * latches.size());
    auto enter = [&](word name, bool definable) {
        auto entry = signals_.try_emplace(String(name));
        if (entry.second && !scanner_name(name))
            bad_names_.push_back(entry.first->first);
        if (definable)
            entry.first->second.definable = true;
        return entry.first;
    };
    for (word name : sorted_inputs)
        enter(name, false);
    for (word name : sorted_outputs)
        enter(name, !latch_outputs.count(name));
    for (word name : sorted_locals)
        enter(name, true);
    for (const auto& l : latches) {
        enter(l.first, false);
        enter(l.second, false);
    }
    std::sort(bad_names_.begin(), bad_names_.end());

    // The state and next-state variables, with fresh names where one signal
    // has two roles.
    std::vector<String> states, next_states;
    std::unordered_set<word> plain_next;
    std::vector<bool> fresh_next(latches.size(), false);
    for (size_t k = 0; k < latches.size(); ++k) {
        const word input = latches[k].first, output = latches[k].second;
        states.push_back(outputs.count(output) ? fresh_name(String(output) + "_state")
                                               : String(output));
        const bool plain = !inputs.count(input) && !outputs.count(input) &&
                           !latch_outputs.count(input) && !plain_next.count(input);
        if (plain) {
            plain_next.insert(input);
            signals_[String(input)].definable = true;
            next_states.push_back(String(input));
        } else {
            fresh_next[k] = true;
            next_states.push_back(fresh_name(String(output) + "_next"));
        }
    }
    declarations = new b_autom_dec(std::move(states), std::move(next_states),
                                   strings(sorted_inputs), strings(sorted_outputs),
                                   strings(sorted_locals));
    inputs_ = declarations->input_names;
    outputs_ = declarations->output_names;
    latches_.reserve(latches.size());
    for (const auto& l : latches)
        latches_.push_back({String(l.first), String(l.second)});
    initial_values.assign(latches_.size(), 0);

    // The equations the reader adds at the end: fresh next-state variables
    // copy their latch's input signal, and outputs that are latch outputs
    // copy their state variable.
    const int32_t ns = declarations->ns;
    std::unordered_map<word, int32_t> state_of_output;
    for (int32_t k = 0; k < ns; ++k)
        state_of_output[latches[k].second] = k;
    for (int32_t k = 0; k < ns; ++k)
        if (fresh_next[k]) {
            const word source = latches[k].first;
            auto s = state_of_output.find(source);
            const int32_t from = s != state_of_output.end()
                                     ? s->second
                                     : declarations->ident_associe(String(source));
            copies_.emplace_back(ns + k, from);
        }
    for (word name : sorted_outputs) {
        auto s = state_of_output.find(name);
        if (s != state_of_output.end())
            copies_.emplace_back(declarations->ident_associe(String(name)), s->second);
    }
    return 1;
}

// ---------------------------------------------------------------------------
// The grammar's actions.

bool class_blif_parser::refuse(const String& text, const String& name) {
    report(with_signal(text.c_str(), name));
    refused_ = true;
    return false;
}

// The parse met a name or a latch that the pre-scan read otherwise. Only a
// name that the scanner splits makes the two passes differ; those names
// are reported when there are any.
bool class_blif_parser::refuse_mismatch(const String& name) {
    if (bad_names_.empty())
        return refuse("PARSING ERROR: the pre-scan and the scanner read different names !",
                      name);
    for (const String& bad : bad_names_)
        report(with_signal(bad_name_message, bad));
    refused_ = true;
    return false;
}

bool class_blif_parser::same_names(const std::vector<String>& parsed,
                                   const std::vector<String>& declared) {
    const std::set<String> got(parsed.begin(), parsed.end());
    const std::set<String> want(declared.begin(), declared.end());
    if (got == want)
        return true;
    std::vector<String> differ;
    std::set_symmetric_difference(got.begin(), got.end(), want.begin(), want.end(),
                                  std::back_inserter(differ));
    return refuse_mismatch(differ.front());
}

bool class_blif_parser::declarations_ready() {
    if (status != 0 && declarations)
        return true;
    refused_ = true;
    return false;
}

void class_blif_parser::declared_inputs(const std::list<String>& names) {
    parsed_inputs_.assign(names.begin(), names.end());
}

void class_blif_parser::declared_outputs(const std::list<String>& names) {
    parsed_outputs_.assign(names.begin(), names.end());
}

bool class_blif_parser::latch(const String& input, const String& output, const String& init) {
    const size_t k = latches_read_;
    if (k >= latches_.size() || latches_[k].input != input || latches_[k].output != output)
        return refuse_mismatch(output);
    signals_[input].seen = true;
    signals_[output].seen = true;
    initial_values[k] = init == "0" ? 0 : 1;
    ++latches_read_;
    return true;
}

bool class_blif_parser::cover(std::list<String>& names, std::list<std::list<int>>& rows) {
    signal* last = nullptr;
    for (const String& name : names) {
        auto s = signals_.find(name);
        if (s == signals_.end())
            return refuse_mismatch(name);
        s->second.seen = true;
        last = &s->second;
    }
    signal& defined = *last;
    if (!defined.definable || defined.defined)
        return refuse("PARSING ERROR: signal defined more than once !", names.back());
    defined.defined = true;
    class_equation_blif equation;
    equation.vars = std::move(names);
    equation.pla = std::move(rows);
    if (!equation.bddexpression_convert(declarations->wood_associee())) {
        refused_ = true;
        return false;
    }
    return true;
}

bool class_blif_parser::finish() {
    if (!bad_names_.empty())
        return refuse_mismatch(bad_names_.front());
    if (!same_names(parsed_inputs_, inputs_) || !same_names(parsed_outputs_, outputs_))
        return false;
    if (latches_read_ != latches_.size())
        return refuse_mismatch(latches_[latches_read_].output);
    for (const String& name : declarations->local_names)
        if (!signals_[name].seen)
            return refuse_mismatch(name);

    Bddexpressionwood* forest = declarations->wood_associee();
    bddpp_manager* m = forest->manager;
    // Signals that nothing defines are the constant 0.
    for (const std::vector<String>* table :
         {&declarations->next_state_names, &declarations->output_names,
          &declarations->local_names})
        for (const String& name : *table) {
            auto s = signals_.find(name);
            if (s == signals_.end() || !s->second.definable || s->second.defined)
                continue;
            std::cerr << "Warning: signal \"" << name
                      << "\" is never defined: it is the constant 0" << std::endl;
            s->second.defined = true;
            new Bddexpression(name, forest, m->Bdd_var_by_name(name), m->Bdd_zero(), 0, 0);
        }
    // Variables that copy another one: fresh next-state variables and
    // outputs that are latch outputs.
    for (const auto& copy : copies_) {
        const bdd var = m->Bdd_var_by_index(copy.first);
        new Bddexpression(m->Name_var_by_index(copy.first), forest, var,
                          m->Bdd_var_by_index(copy.second), 0, 0);
    }

    automaton = new b_automaton(declarations, initial_values.data(), m->Bdd_one(),
                                m->Bdd_zero());
    std::cerr << "parsing terminated ..." << std::endl;
    status = 0;
    return true;
}

int class_blif_parser::parse(std::ostream& trace_stream, int debug_flag) {
    trace = &trace_stream;
    debug = debug_flag;
    lex_blif_newline_mode = 0;
    refused_ = false;
    int result = blifparse();
    if (refused_)
        result = 3;
    if (result != 0 && automaton) {
        // .end was read, but what follows it is no end of file: no
        // automaton comes out of a netlist the grammar rejects.
        delete automaton;
        automaton = nullptr;
    }
    return result;
}

// ---------------------------------------------------------------------------
// One cover as an equation.

Bddexpression* class_equation_blif::bddexpression_convert(Bddexpressionwood* w) {
    const size_t n = vars.size();
    if (n == 0)
        return nullptr;
    const String& defined = vars.back();
    bddpp_manager* m = w->manager;
    std::vector<bdd> column;
    column.reserve(n);
    for (const String& name : vars)
        column.push_back(m->Bdd_var_by_name(name));

    std::vector<bdd> cubes;
    cubes.reserve(pla.size());
    bool output_zero = false, output_one = false;
    for (const std::list<int>& row : pla) {
        bdd cube = m->Bdd_one();
        int output = 1;
        size_t j = 0;
        for (int value : row) {
            if (j < n - 1) {
                if (value == 0) {
                    const bdd literal = m->Bdd_not(column[j]);
                    cube = m->Bdd_and(cube, literal);
                } else if (value == 1) {
                    cube = m->Bdd_and(cube, column[j]);
                }
            } else if (j == n - 1) {
                output = value == 0 ? 0 : 1;
            } else {
                report(String("error in blif definition about \"") + defined +
                       "\" variable");
                return nullptr;
            }
            ++j;
        }
        (output == 0 ? output_zero : output_one) = true;
        cubes.push_back(cube);
    }
    if (output_zero && output_one) {
        report(with_signal("PARSING ERROR: a cover mixes rows of output 0 and rows of output 1 !",
                           defined));
        return nullptr;
    }
    bdd function = m->Bdd_zero();
    for (const bdd& cube : cubes)
        function = m->Bdd_or(function, cube);
    if (output_zero)
        function = m->Bdd_not(function);
    return new Bddexpression(defined, w, column[n - 1], function, 0, 0);
}

// ---------------------------------------------------------------------------
// Scanner and parser meet here.

int bliflex() {
    blifFlexLexer& scanner = *pblif_parser->scanner;
    const int code = scanner.yylex();
    pblif_parser->token_text.assign(scanner.YYText(), static_cast<size_t>(scanner.YYLeng()));
    return code;
}

void bliferror(const char* message) {
    std::cerr << message << std::endl;
    fl_show_Salert(message);
}

void blif_debuger_law(int rule, int alternative, const String& text, int debug,
                      std::ostream& stream) {
    if (debug != 1)
        return;
    stream << rule;
    if (alternative != 1)
        stream << ',' << alternative;
    stream << " --> " << text << std::endl;
}

// The qv writer: a qel file object as a module of the qv synchronous
// language, one generated module per connected component when there are two
// or more.
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include "message_windows.h"
#include "list_int.h"
#include "qel_file_out.h"
#include "qel_norm.h"

namespace {

// A number in the default floating format of a stream (6 significant digits).
String default_format(double x) {
    // Relies on the stream's default format, so 1.5 gives "1.5", 10.0 gives "10" and 1234567 gives
    // "1.23457e+06".
    std::ostringstream s;
    s << x;
    return s.str();
}

// A state coordinate: the default format, with ".0" appended when that text
// is a whole number, so that the text stays a number ("10.0", "1.5").
String state_coordinate(double x) {
    // Skips a leading minus and returns the text unchanged at its first non-digit. Thus 10 gives
    // "10.0" and -3 gives "-3.0", while "1.5" and "1.23457e+06" stay as they are.
    String s = default_format(x);
    size_t i = (!s.empty() && s[0] == '-') ? 1 : 0;
    // A text that is only "-" has no digits to check and is returned as it is.
    if (i == s.size())
        return s;
    for (; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9')
            return s;
    return s + ".0";
}

// The text of action a, or "?" when a is not an index of the table.
String action_text(const String* actions, int nbr_actions, int a) {
    // Guards every table lookup, so a null table or an index out of range writes "?" instead of
    // reading outside the table.
    if (!actions || a < 0 || a >= nbr_actions)
        return "?";
    return actions[a];
}

// The printable name of state s, or "?" when s is not an index of the table.
String state_name(const qel_tpen_etat* states, int nbr_states, int s) {
    if (!states || s < 0 || s >= nbr_states)
        return "?";
    return states[s].un_nom();
}

// Writes the action texts of the list separated by ",".
void put_action_texts(std::ostream& os, const std::list<int>& list, const String* actions,
                      int nbr_actions) {
    // Writes the separator before every entry but the first, so a list {2,5} gives "text2,text5"
    // and an empty list gives nothing.
    bool first = true;
    for (int a : list) {
        if (!first)
            os << ",";
        first = false;
        os << action_text(actions, nbr_actions, a);
    }
}

// Appended to both missing-initial-transition warnings below.
const char* const no_initial_text_end = "\n\nqv code generation will be incomplete ...";

}  // namespace

// Reports true when the guard text contains any of the marks, so "x<3" or "#c" count as data
// expressions and "a and b" does not. Transitions use this to choose the "[value:...]" form.
bool data_QV_expression(const String& guard) {
    static const char* const marks[] = {"#", "<", ">", "<=", ">=", "==", "!="};
    for (const char* m : marks)
        if (contains(guard, m))
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// Elements

void qel_declaration_variables::put_qv(std::ostream& os) const {
    // The type "pure" is left out, so ("go", "pure") gives "go" and ("x", "integer") gives "x:
    // integer".
    os << name_;
    if (type_ != "pure")
        os << ": " << type_;
}

void qel_declaration_constants::put_qv(std::ostream& os) const {
    static const char* const words[nbr_values] = {"default", "c",      "vhdl",
                                                  "nusmv",   "lustre", "esterel"};
    // A constant with an empty type or name is reported on the error stream and writes nothing.
    // The file writer still adds its indent and ";" around the empty entry.
    if (type_.empty() || name_.empty()) {
        std::cerr << "internal definition constant error: \"" << type_ << "\",\"" << name_ << '"'
                  << std::endl;
        return;
    }
    // Only slot 0 filled means the value is written with a bare ":=". For example, N of type int
    // with only a default "3" gives `int N := "3"`. Adding a c value "4" gives `int N :default=
    // "3" :c= "4"`.
    bool only_default = !values_[0].empty();
    for (int k = 1; k < nbr_values; ++k)
        if (!values_[k].empty())
            only_default = false;
    os << type_ << " " << name_;
    for (int k = 0; k < nbr_values; ++k)
        if (!values_[k].empty())
            os << " :" << (only_default ? "" : words[k]) << "= \"" << values_[k] << '"';
}

void qel_declaration_progs::put_qv(std::ostream& os) const {
    // Written as `"path": file: module`, with only the path quoted.
    os << '"' << path_ << "\": " << file_name_ << ": " << module_;
}

void qel_declaration_pres::put_qv(std::ostream& os) const {
    os << pre_ << " : " << actual_;
    // "---" marks a pre with no initial value; any other initial value is written after " $ ".
    if (initial_ != "---")
        os << " $ " << initial_;
}

void qel_tpen_etat::put_qv(std::ostream& os, const qel_declaration_progs* runs, int nbr_runs,
                           const String* actions, int nbr_actions) const {
    os << "state: " << un_nom();
    // Kind 2 is the only kind marked as final.
    if (kind_ == 2)
        os << " final";
    // An ident of -1 means no run. Any other index outside the run table is written as "?".
    if (run_.ident() != -1) {
        const int r = run_.ident();
        os << " run " << ((runs && r >= 0 && r < nbr_runs) ? runs[r].nom_module() : String("?"));
        if (!run_.renaming().empty())
            os << "[" << run_.renaming() << "]";
    }
    if (!actions_.empty()) {
        os << " / ";
        put_action_texts(os, actions_, actions, nbr_actions);
    }
    // Coordinates go through state_coordinate, so whole numbers keep a ".0". The line always ends
    // with " 1.0;".
    os << " geometry: <" << state_coordinate(x_) << "," << state_coordinate(y_) << "> 1.0;";
}

void qel_tpen_transition::put_qv(std::ostream& os, const qel_tpen_etat* states, int nbr_states,
                                 const String* actions, int nbr_actions) const {
    // Negative ends stand for the initial and final pseudo-states. Their markers come before the
    // source name, so a transition from state A to no target starts "final-> A".
    if (source_ < 0)
        os << "initial-> ";
    if (target_ < 0)
        os << "final-> ";
    if (source_ >= 0)
        os << state_name(states, nbr_states, source_) << " ";
    // Priority -1 is written as "other" and 0 is left out; any other value is written as a number.
    if (priority_ == -1)
        os << "other ";
    else if (priority_ != 0)
        os << priority_ << " ";
    // Guards with comparison or "#" marks are wrapped as "[value:...]"; all others are kept plain
    // in brackets.
    if (data_QV_expression(guard_))
        os << " [value:" << guard_ << "] ";
    else
        os << " [" << guard_ << "] ";
    if (!actions_.empty()) {
        os << "/ ";
        put_action_texts(os, actions_, actions, nbr_actions);
    }
    if (target_ >= 0) {
        os << " ";
        // Kinds 0, 1 and 3 map to weak, strong and normal-termination arrows. A suspend transition
        // (kind 2) and unknown kinds still get a plain arrow after a warning, so the line stays
        // complete.
        switch (kind_) {
        case 0: os << "weak-> "; break;
        case 1: os << "strong-> "; break;
        case 2:
            std::cerr << "Warning in  qel_tpen_transition::put_qv(): a suspend transition is not "
                         "exportable in qv format ..."
                      << std::endl;
            os << "-> ";
            break;
        case 3: os << "normalterm-> "; break;
        default:
            std::cerr << "Warning in  qel_tpen_transition::put_qv(): found abnormal transition ..."
                      << std::endl;
            os << "->";
            break;
        }
        os << state_name(states, nbr_states, target_);
    }
    // Label positions use the plain default format, so 10.0 stays "10", unlike state coordinates.
    os << " geometry: <" << default_format(label_x_) << "," << default_format(label_y_) << ">;";
}

// ---------------------------------------------------------------------------
// The file

namespace {

// Writes a section of signals: the keyword line, each entry followed by ","
// unless last and a line end, then ";" and a line end.
template <class T, class Write>
void put_qv_section(std::ostream& os, const char* keyword, const std::vector<T>& table,
                    Write write) {
    // An empty table writes nothing, not even its keyword. For example, two inputs a and b give
    // "Input:\na,\nb\n;\n".
    if (table.empty())
        return;
    os << keyword << "\n";
    for (size_t i = 0; i < table.size(); ++i) {
        write(table[i]);
        if (i + 1 < table.size())
            os << ",";
        os << "\n";
    }
    os << ";\n";
}

// Writes a set of signals of a component module: the keyword line, the
// entries separated by "," and a line end, then ";", a line end and an empty line.
void put_qv_signal_set(std::ostream& os, const char* keyword,
                       const std::set<qel_declaration_variables>& signals) {
    // Entries come out in the set's ordering, and entries that compare equal have already been
    // merged into one.
    if (signals.empty())
        return;
    os << keyword << "\n";
    bool first = true;
    for (const auto& v : signals) {
        if (!first)
            os << ",\n";
        first = false;
        v.put_qv(os);
    }
    os << ";\n\n";
}

// Writes the runs under "Run:", separated by ";" and a line end, then ";"
// and a line end; nothing when there are none.
void put_qv_runs(std::ostream& os, const std::vector<qel_declaration_progs>& runs) {
    // Every run ends with a line end, and all but the last also get ";" before it, then a final
    // ";" closes the list.
    if (runs.empty())
        return;
    os << "Run:\n";
    for (size_t i = 0; i < runs.size(); ++i) {
        runs[i].put_qv(os);
        if (i + 1 < runs.size())
            os << ";";
        os << "\n";
    }
    os << ";\n";
}

}  // namespace

bool qel_tpen_fichier::put_qv(const String& file_name, const String& module) const {
    // When the names are refused for qv, no file is opened and false is returned.
    if (refuses_names(qel_language::qv, file_name, module, {}))
        return false;
    // The states under their qv identifiers: a copy of the table when a
    // name changes.
    const std::vector<String> names = written_state_names(qel_language::qv, {});
    // The copy is made only at the first state whose qv name differs, so unchanged tables are
    // never copied. The names vector is indexed by state and must cover every state.
    std::vector<qel_tpen_etat> renamed;
    for (size_t s = 0; s < states_.size(); ++s)
        if (names[s] != states_[s].un_nom()) {
            if (renamed.empty())
                renamed = states_;
            renamed[s].replace_nom(names[s]);
        }
    // From here on, states refers either to the member table or to the renamed copy. Both stay
    // alive until the function returns.
    const std::vector<qel_tpen_etat>& states = renamed.empty() ? states_ : renamed;

    file_sink out;
    out.open(file_name);
    std::ostream& os = out;
    // The tables are passed as pointers with counts, because the element writers check each index
    // against these counts.
    const int nbr_runs = nbr_progs_externes();
    const qel_declaration_progs* runs = runs_.data();
    const String* actions = actions_.data();
    const int n_actions = count(actions_);

    // The data block appears only when at least one of types, functions or constants exists. Types
    // share one line, while methods and constants each get an indented line.
    if (!types_.empty() || !functions_.empty() || !constants_.empty()) {
        os << "data:\n";
        if (!types_.empty()) {
            os << "Type: ";
            for (size_t i = 0; i < types_.size(); ++i)
                os << (i ? ", " : "") << types_[i];
            os << ";\n";
        }
        if (!functions_.empty()) {
            os << "Method:\n";
            for (size_t i = 0; i < functions_.size(); ++i)
                os << (i ? ";\n" : "") << "  " << functions_[i];
            os << ";\n";
        }
        if (!constants_.empty()) {
            os << "Constant:\n";
            for (const auto& c : constants_) {
                os << "  ";
                c.put_qv(os);
                os << ";\n";
            }
        }
        os << "end data\n\n";
    }
    os << "module " << module << " : \n";
    auto signal = [&](const qel_declaration_variables& v) { v.put_qv(os); };
    put_qv_section(os, "Input:", inputs_, signal);
    put_qv_section(os, "Output:", outputs_, signal);
    put_qv_section(os, "Local: ", locals_, signal);
    // Local and Pre sections are each followed by an empty line, but only when they were written.
    if (!locals_.empty())
        os << "\n";
    put_qv_section(os, "Pre: ", pres_, [&](const qel_declaration_pres& p) { p.put_qv(os); });
    if (!pres_.empty())
        os << "\n";
    put_qv_runs(os, runs_);

    // With zero or one component, all states and transitions go into one automaton of the named
    // module.
    if (components_.size() < 2) {
        os << "automaton\n";
        for (const auto& s : states) {
            s.put_qv(os, runs, nbr_runs, actions, n_actions);
            os << " \n";
        }
        os << "\n";
        os << "transition:\n";
        bool initial = false;
        for (const auto& t : transitions_) {
            t.put_qv(os, states.data(), nbr_etats(), actions, n_actions);
            os << " \n";
            // A missing initial transition only raises a message; the file is still written and
            // closed.
            initial = initial || t.est_initiale();
        }
        if (!initial)
            fl_show_Smessages(String("WARNING: No initial transition found!") +
                              no_initial_text_end);
        os << "end\n\n";
    } else {
        // j and k advance together. For two components the main module body is "run
        // M_run0\n||\nrun M_run1\nend". The loop below then writes the matching modules in the
        // same order, starting again from 0.
        int j = 0;
        for (size_t k = 0; k < components_.size(); ++k, ++j) {
            if (k)
                os << "||\n";
            os << "run " << module << "_run" << j << "\n";
        }
        os << "end\n\n";
        j = 0;
        for (const std::list<int>& component : components_)
            put_qv_component(os, module, j++, component, states);
    }

    // The result of the whole write is that of closing the file.
    return close_written_file(out, file_name);
}

void qel_tpen_fichier::put_qv_component(std::ostream& os, const String& module, int j,
                                        const std::list<int>& component,
                                        const std::vector<qel_tpen_etat>& states) const {
    // Signals are gathered only from transitions and states that touch this component. The sets
    // merge duplicates found through several transitions.
    os << "module " << module << "_run" << j << " : \n";

    std::set<qel_declaration_variables> inputs, outputs;
    // Locals, then outputs (or inputs), whose names occur as whole words in a text.
    auto add_named_in = [&](std::set<qel_declaration_variables>& to, const String& text,
                            const std::vector<qel_declaration_variables>& second) {
        for (const auto& v : locals_)
            if (contains_token(text, v.nom()))
                to.insert(v);
        for (const auto& v : second)
            if (contains_token(text, v.nom()))
                to.insert(v);
    };
    auto in_component = [&](int s) { return item_in(component, s); };
    for (const auto& t : transitions_) {
        // A transition belongs to the component when either end is in it. An initial transition is
        // therefore included through its target alone.
        if (!in_component(t.mon_ident_etat_amont()) && !in_component(t.mon_ident_etat_aval()))
            continue;
        add_named_in(inputs, t.ma_receptivite(), inputs_);
        // For each included transition, every pre becomes an input under its pre name. Its type
        // comes from the output whose name is the pre's actual name, the last match winning, or
        // stays empty when no output matches. When no transition is included, no pre input is
        // added.
        for (const auto& p : pres_) {
            String type;
            for (const auto& o : outputs_)
                if (o.nom() == p.actualname())
                    type = o.typev();
            inputs.insert(qel_declaration_variables(type, p.prename()));
        }
        // Action indexes outside the action table are skipped, so only valid action texts can add
        // outputs.
        for (int a : t.mes_actions())
            if (a >= 0 && a < nbr_actions())
                add_named_in(outputs, actions_[static_cast<size_t>(a)], outputs_);
    }
    for (int s : component) {
        // Entries of the component that are not states are skipped here and again when writing the
        // automaton.
        if (!is_state(s))
            continue;
        const qel_tpen_etat& state = states_[static_cast<size_t>(s)];
        for (int a : state.mes_actions())
            if (a >= 0 && a < nbr_actions())
                add_named_in(outputs, actions_[static_cast<size_t>(a)], outputs_);
        const int r = state.mon_ident_run();
        // The run's signals enter under the names this state's instance gives them, keeping the
        // run's types.
        if (r != -1 && r >= 0 && r < nbr_progs_externes()) {
            const qel_declaration_progs& run = runs_[static_cast<size_t>(r)];
            for (const auto& v : run.my_inputs_list())
                inputs.insert(qel_declaration_variables(
                    v.typev(), state.renaming_signal_run_instance(v.nom())));
            for (const auto& v : run.my_outputs_list())
                outputs.insert(qel_declaration_variables(
                    v.typev(), state.renaming_signal_run_instance(v.nom())));
        }
    }
    put_qv_signal_set(os, "Input:", inputs);
    put_qv_signal_set(os, "Output:", outputs);

    // Every component module declares the full run table, whatever runs its states use.
    put_qv_runs(os, runs_);

    const int n_actions = nbr_actions();
    os << "automaton\n";
    for (int s : component) {
        if (!is_state(s))
            continue;
        // States are written from the renamed table, so names match those used by the transitions.
        states[static_cast<size_t>(s)].put_qv(os, runs_.data(), nbr_progs_externes(),
                                              actions_.data(), n_actions);
        os << " \n";
    }
    os << "\n";
    os << "transition:\n";
    bool initial = false;
    for (const auto& t : transitions_) {
        if (!in_component(t.mon_ident_etat_amont()) && !in_component(t.mon_ident_etat_aval()))
            continue;
        t.put_qv(os, states.data(), nbr_etats(), actions_.data(), n_actions);
        os << " \n";
        initial = initial || t.est_initiale();
    }
    os << "end\n\n";
    // This check runs once per component, so the warning can appear several times for one file.
    if (!initial)
        fl_show_Smessages(String("WARNING: No initial transition found about one of automata at least!") +
                          no_initial_text_end);
}

// The Esterel writer: a qel file object as one Esterel v5 module, one
// parallel branch (a constellation) per connected component of the state
// graph, one block per state.
#include <algorithm>
#include <fstream>
#include <iostream>
#include <vector>

#include "message_windows.h"
#include "qel_file_out.h"
#include "qel_identifiers.h"
#include "qel_norm.h"

// Read only by compare_prio: std::stable_sort takes a plain comparison with no object to carry the
// table, so sort_transitions_list points this at the transition table just before sorting.
const qel_tpen_transition* table_transitions_prio = nullptr;

// Orders transition indices by priority: a set priority (not -1) comes before -1, lower values
// first, and two -1 entries compare equal so the stable sort keeps their order; priorities 2, -1,
// 0 sort as 0, 2, -1.
bool compare_prio(int a, int b) {
    const int pa = table_transitions_prio[a].ma_priorite();
    const int pb = table_transitions_prio[b].ma_priorite();
    return pa != -1 && (pb == -1 || pa < pb);
}

// Lists of fewer than two entries come back unchanged; longer lists lose any index outside the
// transition table before sorting, so the result can be shorter than the input.
std::list<int> qel_tpen_fichier::sort_transitions_list(const std::list<int>& transitions) const {
    if (transitions.size() < 2)
        return transitions;
    std::vector<int> sorted;
    for (int t : transitions)
        if (t >= 0 && t < nbr_transitions())
            sorted.push_back(t);
    // Set right before the sort, since the table's storage can move whenever a transition is
    // added.
    table_transitions_prio = transitions_.data();
    std::stable_sort(sorted.begin(), sorted.end(), compare_prio);
    return std::list<int>(sorted.begin(), sorted.end());
}

namespace {

// Where the text after a priority prefix at the head of the text begins
// ("<" with digits, "other" or "default", then ">", blanks around each
// part), or 0 when the text has none.
size_t after_priority_prefix(const String& text) {
    size_t i = 0;
    auto blanks = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
    };
    blanks();
    // Without a leading '<' there is no prefix, and returning 0 makes the caller erase nothing.
    if (i == text.size() || text[i] != '<')
        return 0;
    ++i;
    blanks();
    const size_t begin = i;
    while (i < text.size() && text[i] != '>' && text[i] != ' ' && text[i] != '\t')
        ++i;
    const String priority = text.substr(begin, i - begin);
    // The token ends at '>' or a blank and must pass checkuint or be other or default; for " < 2 >
    // a" the '>' is at 5, so 6 is returned.
    if (!checkuint(priority) && priority != "other" && priority != "default")
        return 0;
    blanks();
    if (i == text.size() || text[i] != '>')
        return 0;
    return i + 1;
}

// The Esterel expression of a guard, with `immediate` for each "#".
String strl5_expression(const String& guard, const char* immediate) {
    // '#' is replaced before the prefix is removed, so every '#' in the guard becomes the given
    // keyword, or disappears when that keyword is empty.
    String text = substitute_string(guard, "#", immediate);
    text.erase(0, after_priority_prefix(text));
    text = cancel_begin_end_spaces(text);
    // A guard containing any connective is bracketed once as a whole, so "a and b" becomes "[a and
    // b]", while a single signal name stays bare.
    static const char* const connectives[] = {" or ", " OR ", " and ", " AND ", "not ", "NOT "};
    for (const char* c : connectives)
        if (contains(text, c)) {
            text = "[" + text + "]";
            break;
        }
    // A guard of just 1 becomes Esterel's tick.
    if (text == "1")
        text = "tick";
    return text;
}

}  // namespace

// Used for abort and suspend conditions, where each '#' becomes the immediate keyword.
String strl5_recept(const String& guard) { return strl5_expression(guard, "immediate "); }

// Writes name(a,b): result, with commas and no spaces between the arguments.
std::ostream& qel_declaration_functions::put_strl5(std::ostream& os) const {
    os << name_ << "(";
    bool first = true;
    for (const String& a : arguments_) {
        if (!first)
            os << ",";
        first = false;
        os << a;
    }
    os << "): " << result_;
    return os;
}

namespace {

// The name of the signal emitted when component j reaches a final state.
String terminate_signal(const String& module, int j) {
    // Module m and component 1 give m_ctl1_terminate.
    return module + "_ctl" + std::to_string(j) + "_terminate";
}

// The name of state s in `names`, or "?" when s is not an index of it.
const String& state_name(const std::vector<String>& names, int s) {
    static const String unknown = "?";
    return s >= 0 && static_cast<size_t>(s) < names.size() ? names[static_cast<size_t>(s)]
                                                           : unknown;
}

}  // namespace

// Returns false without writing anything when refuses_names rejects the file name, the module or
// the termination signals; otherwise returns what close_written_file reports.
bool qel_tpen_fichier::put_strl5(const String& file_name, const String& module) const {
    // Signals of the module's own: one termination signal per component.
    std::set<String> framing;
    for (size_t j = 0; j < components_.size(); ++j)
        framing.insert(terminate_signal(module, static_cast<int>(j)));
    if (refuses_names(qel_language::esterel, file_name, module, framing))
        return false;
    std::set<String> signals = framing;
    // Inputs, outputs and locals join the termination signals, and the whole set goes to
    // written_state_names, whose result is indexed by state and read through state_name.
    for (const auto* table : {&inputs_, &outputs_, &locals_})
        for (const qel_declaration_variables& v : *table)
            signals.insert(v.nom());
    const std::vector<String> names = written_state_names(qel_language::esterel, signals);

    file_sink out;
    out.open(file_name);
    std::ostream& os = out;

    std::vector<String> types;
    // Model 3 does not declare boolean, integer, float, double or string, and models 0 and 1 do
    // not declare bool.
    for (const String& t : types_) {
        if (model_ == 3 && (t == "boolean" || t == "integer" || t == "float" || t == "double" ||
                            t == "string"))
            continue;
        if ((model_ == 0 || model_ == 1) && t == "bool")
            continue;
        types.push_back(t);
    }
    os << "module " << module << " : \n";
    // The type, function and constant declarations and their closing empty line appear only when
    // one of the three lists is non-empty after filtering.
    if (!types.empty() || !functions_.empty() || !constants_.empty()) {
        if (!types.empty()) {
            os << "type ";
            for (size_t i = 0; i < types.size(); ++i)
                os << (i ? ", " : "") << types[i];
            os << ";\n";
        }
        if (!functions_.empty()) {
            os << "function\n";
            for (size_t i = 0; i < functions_.size(); ++i) {
                if (i)
                    os << ", \n";
                functions_[i].put_strl5(os);
            }
            os << ";\n";
        }
        if (!constants_.empty()) {
            os << "Constant\n";
            for (size_t i = 0; i < constants_.size(); ++i) {
                if (i)
                    os << ", \n";
                os << "  ";
                constants_[i].put_qv(os);
            }
            os << ";\n";
        }
        os << "\n";
    }
    // Inputs and outputs: the type is left out for "pure" and, in the basic
    // and par_automata models, for "bool".
    auto put_interface = [&](const char* keyword, const std::vector<qel_declaration_variables>& t) {
        if (t.empty())
            return;
        os << keyword << "\n";
        for (size_t i = 0; i < t.size(); ++i) {
            const String type = t[i].typev();
            os << t[i].nom();
            if (type != "pure" && !(type == "bool" && (model_ == 0 || model_ == 1)))
                os << ": " << type;
            if (i + 1 < t.size())
                os << ",";
            os << "\n";
        }
        os << ";\n";
    };
    put_interface("input", inputs_);
    put_interface("output", outputs_);

    // The same flag opens the signal block here and closes it after the body, so "signal ... in"
    // and "end signal" stay paired.
    const bool signal_block = !locals_.empty() || !components_.empty();
    if (signal_block) {
        os << "signal \n";
        for (size_t i = 0; i < locals_.size(); ++i) {
            os << locals_[i].nom();
            if (locals_[i].typev() != "pure")
                os << ": " << locals_[i].typev();
            if (i + 1 < locals_.size())
                os << ",";
            os << "\n";
        }
        // Termination signals continue the list of locals, so each one needs a leading comma
        // unless it is the very first name in the block.
        for (size_t j = 0; j < components_.size(); ++j)
            os << ((!locals_.empty() || j > 0) ? "  ," : "   ")
               << terminate_signal(module, static_cast<int>(j)) << "\n";
        os << "in \n";
    }

    if (!components_.empty()) {
        // The weak abort ends the whole parallel once every component has emitted its termination
        // signal, the conjunction written after the last branch.
        os << "  weak abort\n";
        os << "  [\n";
        int j = 0;
        for (const std::list<int>& component : components_) {
            if (j > 0)
                os << "   ||\n";
            os << "% constellation " << module << "_" << j << "\n";
            // Each state of the component gets a local start_ signal that activates its block.
            bool first = true;
            for (int s : component) {
                os << (first ? "  signal start_" : "       , start_") << state_name(names, s)
                   << "\n";
                first = false;
            }
            os << "         in\n";
            bool initial = false;
            // Initial transitions have source -1 and kind 0 or 1; each that targets a state of
            // this component emits that state's start signal, then the transition's actions.
            for (const qel_tpen_transition& t : transitions_) {
                const int kind = t.mon_type_trans();
                if (t.mon_ident_etat_amont() != -1 || (kind != 0 && kind != 1))
                    continue;
                for (int s : component) {
                    if (s != t.mon_ident_etat_aval())
                        continue;
                    initial = true;
                    os << "    emit start_" << state_name(names, s) << ";\n";
                    for (int a : t.mes_actions())
                        os << "             emit " << action(a) << ";\n";
                }
            }
            // A missing initial transition only warns; the branch is still written, with no emit
            // of any of its start signals.
            if (!initial)
                fl_show_Smessages(
                    components_.size() == 1
                        ? "WARNING: No initial transition found!\n\nEsterel code generation will "
                          "be incomplete ..."
                        : "WARNING: No initial transition found about one of synccharts at "
                          "least!\n\nEsterel code generation will be incomplete ...");
            first = true;
            for (int s : component) {
                if (!first)
                    os << "   ||\n";
                first = false;
                // The component's states run in parallel, each block waiting for its own start
                // signal.
                put_strl5_handling_star(os, s, j, module, names);
            }
            os << "  end signal\n";
            os << "% end constellation\n";
            os << "\n";
            ++j;
        }
        os << "  ]\n";
        os << "  when [";
        for (size_t k = 0; k < components_.size(); ++k)
            os << (k ? " and " : "") << terminate_signal(module, static_cast<int>(k));
        os << "]\n";
    }
    if (signal_block)
        os << "end signal\n";
    os << "end module\n\n";

    return close_written_file(out, file_name);
}

// Writes one state's block: a loop that, when start_ is present, runs the state's body inside
// abort or weak abort for its outgoing transitions, and otherwise pauses.
void qel_tpen_fichier::put_strl5_handling_star(std::ostream& os, int s, int j,
                                               const String& module,
                                               const std::vector<String>& names) const {
    if (!is_state(s))
        return;
    const qel_tpen_etat& state = states_[static_cast<size_t>(s)];
    std::list<int> weak, strong, termination, suspend;
    for (int t = 0; t < nbr_transitions(); ++t) {
        const qel_tpen_transition& tr = transitions_[static_cast<size_t>(t)];
        const int kind = tr.mon_type_trans();
        // Outgoing kind 0 is a weak abort in model 3 and strong otherwise, kind 1 is always
        // strong, and kind 3 is taken at normal termination; kind 2 transitions entering this
        // state suspend it.
        if (tr.mon_ident_etat_amont() == s) {
            if (kind == 0)
                (model_ == 3 ? weak : strong).push_back(t);
            else if (kind == 1)
                strong.push_back(t);
            else if (kind == 3)
                termination.push_back(t);
        }
        if (tr.mon_ident_etat_aval() == s && kind == 2)
            suspend.push_back(t);
    }
    // The aborts and termination cases are written in priority order; suspend keeps table order.
    weak = sort_transitions_list(weak);
    strong = sort_transitions_list(strong);
    termination = sort_transitions_list(termination);

    const String& name = state_name(names, s);
    const std::list<int> actions = state.mes_actions();
    const bool final_state = state.convert_type() == "FS";
    const int run = state.mon_ident_run();

    os << "    loop\n";
    os << "      [\n";
    os << "        % handling star " << name << "\n";
    os << "        present start_" << name << " then\n";
    if (!strong.empty())
        os << "          abort\n";
    if (!weak.empty())
        os << "          weak abort\n";

    // A body exists when the state has actions or is final (FS): each tick it emits its actions
    // and, for a final state, the termination signal, inside one suspend per kind 2 transition.
    if (!actions.empty() || final_state) {
        for (size_t k = 0; k < suspend.size(); ++k)
            os << "             suspend\n";
        os << "               loop\n";
        bool first = true;
        for (int a : actions) {
            if (!first)
                os << "             ;\n";
            first = false;
            os << "                   emit " << action(a) << "\n";
        }
        if (final_state) {
            if (!actions.empty())
                os << "             ;\n";
            os << "             emit " << terminate_signal(module, j) << "\n";
        }
        os << "               each tick\n";
        for (int t : suspend)
            os << "             when immediate "
               << strl5_recept(transitions_[static_cast<size_t>(t)].ma_receptivite()) << "\n";
        // With an external program, the emitting loop and the run go in parallel.
        if (run != -1)
            os << "               ||\n";
    }
    // A state with no actions, not final and with no run halts until one of its aborts fires.
    if (run == -1) {
        if (actions.empty() && !final_state)
            os << "          halt\n";
    } else {
        // The run is wrapped in suspends the same way; the first suspending transition closes the
        // innermost level.
        for (size_t k = 0; k < suspend.size(); ++k)
            os << "          suspend\n";
        os << "            run " << nom_module_prog_externe(run);
        if (!state.mes_renomages_param_run().empty())
            os << "[signal " << state.mes_renomages_param_run() << "]";
        os << "\n";
        for (int t : suspend)
            os << "          when immediate "
               << strl5_recept(transitions_[static_cast<size_t>(t)].ma_receptivite()) << "\n";
    }

    // The actions and the activation of the target of a transition; a
    // transition that leaves the automaton (no target state) activates
    // nothing and ends with the empty statement.
    auto put_exit = [&](const qel_tpen_transition& t) {
        for (int a : t.mes_actions())
            os << "             emit " << action(a) << ";\n";
        if (is_state(t.mon_ident_etat_aval()))
            os << "             emit start_" << state_name(names, t.mon_ident_etat_aval()) << "\n";
        else
            os << "             nothing\n";
    };
    // The cases of an abort, or of a present, in priority order. A case of
    // a present tests its signals in the current instant: its expression
    // takes no "immediate".
    auto put_cases = [&](const std::list<int>& list, bool present) {
        for (int t : list) {
            const qel_tpen_transition& tr = transitions_[static_cast<size_t>(t)];
            os << "             case "
               << (present ? strl5_expression(tr.ma_receptivite(), "")
                           : strl5_recept(tr.ma_receptivite()))
               << " do\n";
            put_exit(tr);
        }
    };
    // A single termination transition follows the body in sequence, with no guard tested.
    if (termination.size() == 1) {
        os << "          ;\n";
        put_exit(transitions_[static_cast<size_t>(termination.front())]);
    } else if (termination.size() > 1) {
        // Several ways out at normal termination: the first whose guard
        // holds, in priority order.
        os << "          ;\n";
        // present here has no else, so when no case guard holds, nothing follows the body.
        os << "          present\n";
        put_cases(termination, true);
        os << "          end present\n";
    }
    if (!weak.empty()) {
        os << "          when\n";
        put_cases(weak, false);
        os << "          end weak abort\n";
    }
    if (!strong.empty()) {
        os << "          when\n";
        put_cases(strong, false);
        os << "          end abort\n";
    }
    // Without start_ the block pauses; the parallel pause makes each loop iteration last at least
    // one instant, so start_ is tested once per instant.
    os << "        else\n";
    os << "          pause\n";
    os << "        end present\n";
    os << "        ||\n";
    os << "        pause\n";
    os << "      ]\n";
    os << "    end loop\n";
}

// A check of everything an accepted netlist's automaton promises: the five
// tables hold their counts, each name sits at its index in the manager (no
// name lost, none shifted), every next-state variable, output and local has
// an equation at its own index, and every equation reads only variables of
// the manager. Returns "" when all holds, else the first thing that fails.
#ifndef AUTOMATON_CHECK_H
#define AUTOMATON_CHECK_H

#include <string>
#include <vector>

#include "b_automaton.h"

namespace blif_test {

inline std::string check_automaton(b_automaton& a) {
    bddpp_manager* m = a.manager_associe();
    Bddexpressionwood* w = a.wood_associee();
    if (!m || !w)
        return "no forest";
    const int ns = a.ns, ni = a.ni, no = a.no, nl = a.nl;
    if (static_cast<int>(a.state_names.size()) != ns ||
        static_cast<int>(a.next_state_names.size()) != ns ||
        static_cast<int>(a.input_names.size()) != ni ||
        static_cast<int>(a.output_names.size()) != no ||
        static_cast<int>(a.local_names.size()) != nl ||
        static_cast<int>(a.initial_values.size()) != ns)
        return "a table does not hold its count";
    const int total = 2 * ns + ni + no + nl;
    if (m->Nb_vars() != total || w->Nb_bdd_vars() != total)
        return "the manager has " + std::to_string(m->Nb_vars()) + " variables, the tables " +
               std::to_string(total);
    const std::vector<String>* tables[] = {&a.state_names, &a.next_state_names, &a.input_names,
                                           &a.output_names, &a.local_names};
    int index = 0;
    for (const std::vector<String>* table : tables)
        for (const String& name : *table) {
            if (m->Name_var_by_index(index) != name || m->Index_var_by_name(name) != index)
                return "\"" + name + "\" is not at index " + std::to_string(index);
            const bool defined = index >= ns && (index < 2 * ns || index >= 2 * ns + ni);
            Bddexpression* e = w->Exp_table()[index];
            if (defined != (e != nullptr))
                return "\"" + name + "\" has an equation it should not have, or lacks one";
            if (e) {
                if (m->Bdd_if_index(e->BddVar) != index || !e->BddExp.node())
                    return "the equation of \"" + name + "\" is not at its index";
                for (int32_t d : e->dependances)
                    if (d < 0 || d >= total)
                        return "the equation of \"" + name + "\" reads index " +
                               std::to_string(d);
            }
            ++index;
        }
    for (int v : a.initial_values)
        if (v != 0 && v != 1)
            return "an initial value is neither 0 nor 1";
    return "";
}

}  // namespace blif_test

#endif

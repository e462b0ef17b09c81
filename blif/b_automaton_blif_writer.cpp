// The automaton as a BLIF netlist: the whole of it, or the variables of a
// keep table. The text is the subset the BLIF reader reads.
#include <cstdint>
#include <iostream>
#include <vector>

#include "b_automaton.h"

namespace {

// The prefix of the signals of the decision nodes (prefix, "_", the node's
// number): "node", or "node" followed by the first number that makes it
// fresh, so that no node signal takes the name of a signal of the
// automaton.
String node_prefix(const b_automaton& a) {
    const String base = "node";
    std::vector<const String*> close;  // the names that begin with the base
    auto take = [&](const String& name) {
        if (name.compare(0, base.size(), base) == 0)
            close.push_back(&name);
    };
    for (const auto* table : {&a.state_names, &a.next_state_names, &a.input_names,
                              &a.output_names, &a.local_names})
        for (const String& name : *table)
            take(name);
    if (const bddpp_manager* m = a.manager_associe())
        for (int32_t id = 0; id < m->Nb_vars(); ++id)
            take(m->Var_name(id));
    for (uint64_t n = 0;; ++n) {
        const String prefix = n == 0 ? base : base + std::to_string(n);
        const String start = prefix + "_";
        bool taken = false;
        for (const String* name : close)
            taken = taken || name->compare(0, start.size(), start) == 0;
        if (!taken)
            return prefix;
    }
}

// ".model", ".inputs" with the kept inputs (an empty line when the
// automaton has none or none is kept: a bare keyword is no BLIF),
// ".outputs" and the kept latches.
void Put_blif_header(const b_automaton& a, std::ostream& out, const String& B, const int* keep) {
    out << ".model " << B << std::endl;
    bool first = true;
    for (int i = 0; i < a.ni; ++i)
        if (!keep || keep[2 * a.ns + i] == 1) {
            out << (first ? ".inputs " : " ") << a.input_names[i];
            first = false;
        }
    out << std::endl;
    if (a.no > 0) {
        out << ".outputs";
        for (int i = 0; i < a.no; ++i)
            out << " " << a.output_names[i];
        out << std::endl;
    }
    for (int i = 0; i < a.ns; ++i)
        if (!keep || keep[i] == 1)
            out << ".latch " << a.next_state_names[i] << " " << a.state_names[i] << " "
                << (a.initial_values[i] == 1 ? "1" : "0") << std::endl;
    out << std::endl;
}

}  // namespace

void b_automaton::BLIF_put(std::ostream& out, int, const String& B) const {
    Put_blif_header(*this, out, B, nullptr);
    if (forest)
        forest->Put_blif(out, node_prefix(*this));
    out << std::endl << ".end" << std::endl << std::endl;
}

void b_automaton::BLIF_restrict_put(std::ostream& out, int, const String& B,
                                    const int* keep) const {
    Put_blif_header(*this, out, B, keep);
    if (forest)
        forest->Put_blif(out, node_prefix(*this), keep);
    out << std::endl << ".end" << std::endl << std::endl;
}

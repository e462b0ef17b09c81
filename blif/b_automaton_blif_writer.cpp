// The automaton as a BLIF netlist: the whole of it, or the variables of a
// keep table. The text is the subset the BLIF reader reads.
#include <iostream>

#include "b_automaton.h"

namespace {

// ".model", ".inputs" (the kept inputs; the keyword whenever the automaton
// has inputs, an empty line when it has none), ".outputs" and the kept
// latches.
void Put_blif_header(const b_automaton& a, std::ostream& out, const String& B, const int* keep) {
    out << ".model " << B << std::endl;
    if (a.ni > 0) {
        out << ".inputs";
        for (int i = 0; i < a.ni; ++i)
            if (!keep || keep[2 * a.ns + i] == 1)
                out << " " << a.input_names[i];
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
        forest->Put_blif(out, "node");
    out << std::endl << ".end" << std::endl << std::endl;
}

void b_automaton::BLIF_restrict_put(std::ostream& out, int, const String& B,
                                    const int* keep) const {
    Put_blif_header(*this, out, B, keep);
    if (forest)
        forest->Put_blif(out, "node", keep);
    out << std::endl << ".end" << std::endl << std::endl;
}

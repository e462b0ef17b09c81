// doc.cpp: plain documentation of the automaton (French headings). Names are
// written as the netlist gives them: the file is read by people only.
#include "Bddexpression.h"
#include "target_writers.h"
#include "writer_support.h"

void DOC_put(const automaton_view& v, std::ostream& s, int level, const String& B) {
  s << "module: " << B << "\n\n";
  if (v.inputs.empty()) s << "Aucune Entree ...";
  else s << "Entree(s) booleenne(s): " << join(v.inputs, ", ");
  s << "\n\n";
  if (v.outputs.empty()) s << "Aucune Sortie ...";
  else s << "Sortie(s) booleenne(s): " << join(v.outputs, ", ");
  s << "\n\n";
  s << "Registre(s):\n";
  for (std::size_t r = 0; r < v.states.size(); ++r) {
    const int init = v.init[r];
    s << " - " << v.states[r] << "valeur initiale: "
      << (init == 1 ? "true" : init == 0 ? "false" : "???") << ", prochaine valeur: " << v.nexts[r]
      << "\n";
  }
  s << "\n";
  if (v.has_equations()) {
    s << "Equation(s):\n";
    v.forest->Put_basic_doc(s, level);
    s << "\n";
  }
  s << "fin de la documentation ...\n\n";
}

void DOC_put(b_automaton& a, std::ostream& s, int level, const String& B) {
  DOC_put(automaton_view(a), s, level, B);
}

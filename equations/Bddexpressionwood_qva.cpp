// Bddexpressionwood_qva.cpp: the dependence table (qva) that goes with a
// compiled qvc program: for every numbered variable, the variables it
// depends on and those that depend on it, cut down to a shown set and
// renumbered, each side with the length of its critical path, then a
// reference to where the variable is defined.
#include <iostream>

#include "Bddexpression.h"
#include "list_templates.h"

namespace {

// One line; `reference` writes what follows the paths.
template <class Reference>
void Table(Bddexpressionwood& w, std::ostream& out, const int32_t* numbering,
           const std::set<int32_t>& shown, Reference reference) {
  for (int32_t i = 0; i < w.Nb_bdd_vars(); ++i) {
    std::set<int32_t> none;
    std::set<int32_t> down = set_reencoding(set_inter(w.down_dependances(i, 1, none), shown),
                                            numbering);
    std::set<int32_t> up = set_reencoding(set_inter(w.up_dependances(i, 1, none), shown),
                                          numbering);
    if (numbering[i] < 0) continue;
    out << numbering[i] << " : " << up << ":" << w.up_critical_path(i, 1, 1);
    out << ", " << down << ":" << w.down_critical_path(i, 1, 0);
    reference(i);
    out << ";" << std::endl;
  }
}

}  // namespace

void Bddexpressionwood::Put_qva(std::ostream& out, const int32_t* numbering,
                                const std::set<int32_t>& shown, int, String file) {
  Table(*this, out, numbering, shown, [&](int32_t i) {
    out << "[\"" << file << ".qvc:" << numbering[i] << "\"]";
  });
}

void Bddexpressionwood::Put_qva(std::ostream& out, const int32_t* numbering,
                                const std::set<int32_t>& shown, int) {
  Table(*this, out, numbering, shown, [&](int32_t i) {
    Bddexpression* e = i < nb_bdd_vars ? exp_table[size_t(i)] : nullptr;
    if (e && !e->ExpDef.empty()) out << "[\"" << e->ExpDef << "\"]";
  });
}

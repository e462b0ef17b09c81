// Bddexpressionwood_stat.cpp: the forest's statistics block and its stream
// printer (levels, emission orders, every variable with its equation).
#include <iostream>

#include "Bddexpression.h"
#include "list_long.h"

void Bddexpressionwood::stat(std::ostream& out) const {
  // The address is written in hexadecimal by flags that the stream sets
  // for the time of the write, and keeps when an exception cuts it short.
  struct flags_kept {
    std::ostream& out;
    std::ios_base::fmtflags flags;
    ~flags_kept() { out.flags(flags); }
  } kept{out, out.flags()};
  out << "wood Bddexpression statistics:\n";
  out << "  - adress: " << static_cast<const void*>(this) << "\n";
  out << "  - bbd variables number of the bdd manager: " << manager->Nb_vars() << "\n";
  out << "  - variables number used : " << nb_bdd_vars << "\n";
  if (manager->Nb_vars() != nb_bdd_vars)
    out << "INTERNAL ERROR: bdd variables number doesn't corresponding !!!\n";
  out << "  - arrays's length  : " << length << "\n";
  out << "  - expression ids set " << exp_ids << "\n";
  out << "  - nb levels " << nb_level << "\n";
  for (int32_t l = 0; l <= nb_level; ++l) {
    out << "      level: " << l << "\n";
    out << "        early date: ";
    for (int32_t i = 0; i < nb_bdd_vars; ++i)
      if (exp_table[i] && exp_table[i]->EarlyDate == l) out << i << " ";
    out << "\n";
    out << "        late date: ";
    for (int32_t i = 0; i < nb_bdd_vars; ++i)
      if (exp_table[i] && LateDate[i] == l) out << i << " ";
    out << "\n";
  }
  out << "\n";
  out << "   earliest date sorting:\n";
  for (int32_t i : earliest_sort()) out << i << " ";
  out << "\n\n";
  out << "   latest date sorting:\n";
  for (int32_t i : latest_sort()) out << i << " ";
  out << "\n\n";
}

std::ostream& operator<<(std::ostream& out, const Bddexpressionwood& w) {
  w.stat(out);
  out << "Equations list:\n";
  for (int32_t i = 0; i < w.nb_bdd_vars; ++i) {
    out << i << ": ";
    if (const Bddexpression* e = w.exp_table[i]) {
      out << *e << " dates (" << e->EarlyDate << "," << e->getLateDate() << ")"
          << " from vars " << e->dependances;
    } else {
      out << w.manager->Name_var_by_index(i) << " = - dates (0," << w.LateDate[i] << ")";
    }
    out << "  to vars " << w.users[i] << "\n";
  }
  return out;
}

// Bddexpressionwood_blif.cpp: BLIF logic blocks, the array form and the
// decision-tree dump of the equations.
//
// The BLIF form gives every decision node of the right members one
// intermediate signal (prefix "_" global id) defined by a multiplexer block,
// each node once per file; an equation then copies (or inverts) its root's
// signal. The array form writes every variable as array[order index] and
// each right member as a sum of products.
#include <iostream>

#include "Bddexpression.h"

// ---------------------------------------------------------------------------
// One equation

void Bddexpression::put_blif(std::ostream& out, const String& prefix) const {
  if (!Writable()) return;
  bddpp_manager* m = wood->manager;
  const String x = m->Name_var_by_bdd(BddVar);
  if (m->Bdd_is_var(BddExp)) {
    out << ".names " << m->Name_var_by_bdd(BddExp) << " " << x << std::endl
        << "1 1" << std::endl;
    return;
  }
  m->Print_node_for_eval_BLIF("", "", prefix, out, BddExp.top_node);
  out << ".names " << prefix << "_" << BddExp.top_node->Global_id() << " " << x << std::endl
      << (BddExp.link == 1 ? "1 1" : "0 1") << std::endl;
}

void Bddexpression::put_cat(std::ostream& out, const String& array, int level) const {
  if (!Writable()) return;
  bddpp_manager* m = wood->manager;
  out << "   " << array << "[" << m->Index_var_by_bdd(BddVar) << "]= ";
  m->Print_cat_sop(" || ", " && ", "!", "", out, BddExp, array, level);
  out << ";";
}

void Bddexpression::put_tree(std::ostream& out) const {
  if (!Writable()) return;
  bddpp_manager* m = wood->manager;
  out << m->Name_var_by_bdd(BddVar) << "=" << std::endl;
  m->Print_bdd_structure(out, BddExp);
}

// ---------------------------------------------------------------------------
// The forest

void Bddexpressionwood::Put_blif(std::ostream& out, const String& prefix) {
  if (!manager) return;
  manager->Bdd_global_clear_marks();
  for (int32_t i : earliest_sort()) {
    if (exp_table[size_t(i)]) exp_table[size_t(i)]->put_blif(out, prefix);
    out << std::endl;
  }
}

void Bddexpressionwood::Put_blif(std::ostream& out, const String& prefix, const int* keep) {
  if (!manager) return;
  manager->Bdd_global_clear_marks();
  for (int32_t i : earliest_sort()) {
    if (exp_table[size_t(i)] && keep[i] == 1) exp_table[size_t(i)]->put_blif(out, prefix);
    out << std::endl;
  }
}

void Bddexpressionwood::Put_cat(std::ostream& out, const String& array, int level) {
  for (int32_t i : earliest_sort()) {
    if (exp_table[size_t(i)]) exp_table[size_t(i)]->put_cat(out, array, level);
    out << std::endl;
  }
}

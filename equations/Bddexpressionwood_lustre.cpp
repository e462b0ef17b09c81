// Bddexpressionwood_lustre.cpp: node-sharing Lustre (array and one
// variable per node) and doc forms, and the table of the nodes that the
// Lustre forms define.
//
// Every decision node of a right member is one definition, written once
// per file before the first equation that needs it (the node marks of the
// manager record what has been written); the equation then names its root
// node's definition.
#include <algorithm>
#include <iostream>

#include "Bddexpression.h"
#include "deep_stack.h"
#include "statement_gather.h"

namespace {

// A variable's own node: the function that is the variable itself.
bool Own_node(const bddpp_manager* m, const bdd_node* n) {
  return n->Var_id() >= 0 && n == m->Var_node(n->Var_id());
}

// Sets table[g] for the unmarked nodes below n, marking them, as the node
// emitters walk them: a variable's own node is a definition of its own and
// the walk does not go below it (the constant under it is not defined).
// Returns the count of nodes whose id lies past the table's length.
int Defined_nodes(const bddpp_manager* m, bdd_node* n, int* table, int length) {
  if (!n || n->Mark()) return 0;
  if (Stack_short()) return Continue_deeper([&] { return Defined_nodes(m, n, table, length); });
  n->Set_mark(1);
  int cut = 0;
  if (n->Var_id() >= 0 && !Own_node(m, n)) {
    cut += Defined_nodes(m, n->Then_node(), table, length);
    cut += Defined_nodes(m, n->Else_node(), table, length);
  }
  if (length >= 0 && n->Global_id() >= length) return cut + 1;
  table[n->Global_id()] = 1;
  return cut;
}

}  // namespace

// ---------------------------------------------------------------------------
// One equation

void Bddexpression::put_lustre(std::ostream& out, const String& prefix) const {
  if (!Writable()) return;
  bddpp_manager* m = wood->manager;
  const String x = m->Name_var_by_bdd(BddVar);
  if (m->Bdd_is_var(BddExp)) {
    out << "   " << x << "= " << m->Name_var_by_bdd(BddExp) << ";";
    return;
  }
  Emit_gathered(wood->gathered_scratch_, out, [&](std::ostream& o) {
    m->Print_node_for_eval(" or ", " and ", "not ", "", "", "", "false", ";", prefix, o,
                           BddExp.top_node);
  });
  out << "   " << x << (BddExp.link == -1 ? "= not " : "= ") << prefix << "["
      << BddExp.top_node->Global_id() << "];";
}

void Bddexpression::put_lustre_arrayless(std::ostream& out, const String& prefix) const {
  if (!Writable()) return;
  bddpp_manager* m = wood->manager;
  const String x = m->Name_var_by_bdd(BddVar);
  if (m->Bdd_is_var(BddExp)) {
    out << "   " << x << "= " << m->Name_var_by_bdd(BddExp) << ";";
    return;
  }
  Emit_gathered(wood->gathered_scratch_, out, [&](std::ostream& o) {
    m->Print_node_for_eval_arrayless(" or ", " and ", "not ", "", "", "", "false", ";", prefix,
                                     o, BddExp.top_node);
  });
  out << "   " << x << (BddExp.link == -1 ? "= not " : "= ") << prefix << "_"
      << BddExp.top_node->Global_id() << ";";
}

void Bddexpression::put_doc(std::ostream& out, const String& prefix) const {
  if (!wood || !wood->manager) return;
  bddpp_manager* m = wood->manager;
  if (!BddVar.manager || !BddVar.top_node) {
    out << "   not defined!";
    return;
  }
  const String x = m->Name_var_by_bdd(BddVar);
  if (!BddExp.manager || !BddExp.top_node) {
    out << "   " << x << "= ???";
    return;
  }
  if (m->Bdd_is_tautology(BddExp)) {
    out << "   " << x << (m->Bdd_is_one_tautologic(BddExp) ? "= true;" : "= false;");
    return;
  }
  if (m->Bdd_is_var(BddExp)) {
    out << "   " << x << "= " << m->Name_var_by_bdd(BddExp) << ";";
    return;
  }
  m->Print_node_for_eval_NUSMV("", "", "   ", prefix, out, BddExp.top_node);
  out << "   " << x << (BddExp.link == -1 ? "= !" : "= ") << prefix << "_"
      << BddExp.top_node->Global_id() << ";";
}

void Bddexpression::Lustre_writing_node_used(int* table) const {
  Lustre_writing_node_used(table, -1);
}

void Bddexpression::Lustre_writing_node_used(int* table, int length) const {
  if (!Writable()) return;
  bddpp_manager* m = wood->manager;
  if (m->Bdd_is_var(BddExp)) return;
  if (Defined_nodes(m, BddExp.top_node, table, length) > 0)
    std::cerr << "Warning in Bddexpression::Lustre_writing_node_used(): node ids past the "
              << length << " entries of the table are left out" << std::endl;
}

// ---------------------------------------------------------------------------
// The forest

namespace {

template <class Each>
void In_emission_order(Bddexpressionwood& w, std::ostream& out, Each each) {
  if (!w.manager) return;
  w.manager->Bdd_global_clear_marks();
  for (int32_t i : w.earliest_sort()) {
    if (w.exp_table[size_t(i)]) each(*w.exp_table[size_t(i)]);
    out << std::endl;
  }
}

}  // namespace

void Bddexpressionwood::Put_lustre(std::ostream& out, const String& prefix) {
  In_emission_order(*this, out, [&](Bddexpression& e) { e.put_lustre(out, prefix); });
}

void Bddexpressionwood::Put_lustre_arrayless(std::ostream& out, const String& prefix) {
  In_emission_order(*this, out, [&](Bddexpression& e) { e.put_lustre_arrayless(out, prefix); });
}

void Bddexpressionwood::Put_doc(std::ostream& out, const String& prefix) {
  In_emission_order(*this, out, [&](Bddexpression& e) { e.put_doc(out, prefix); });
}

void Bddexpressionwood::Lustre_writing_node_used(int length, int* table) {
  for (int g = 0; g < length; ++g) table[g] = 0;
  if (!manager) return;
  manager->Bdd_global_clear_marks();
  for (int32_t i : earliest_sort())
    if (exp_table[size_t(i)]) exp_table[size_t(i)]->Lustre_writing_node_used(table, std::max(length, 0));
}

void Bddexpressionwood::delete_prefixe_names(const String&) {
  std::cerr << "a faire" << std::endl;
}

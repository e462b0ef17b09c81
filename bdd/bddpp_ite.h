// bddpp_ite.h: the if-then-else of a variable above both branches, inlined
// into the walks that rebuild a function one level at a time.
#ifndef BDDPP_ITE_H
#define BDDPP_ITE_H

#include "bddpp_tables.h"

// The if-then-else of the variable (var_id, at order index `index`) over
// (g_link, g) and (h_link, h), each conjunction and the disjunction reduced
// to one node over the operands' own nodes: the three nodes are looked up
// directly, in the order the three operations would make them, with the
// operations' terminal cases. Returns the result node, its link in link;
// null, with nothing done, when a branch is not below the variable.
inline bdd_node* bddpp_manager::Variable_ite_node(int32_t var_id, int32_t index, int32_t g_link,
                                                  bdd_node* g, int32_t h_link, bdd_node* h,
                                                  int32_t& link) {
  bdd_node* const c = constant_node;
  if (g != c && id_to_index[g->var_id] <= index) return nullptr;
  if (h != c && id_to_index[h->var_id] <= index) return nullptr;
  // Find_or_create_bdd_node at `index` over (a, t) and (b, e), whose checks
  // the two above stand for: p gets the result's link.
  auto node = [this, c, var_id](int32_t a, int32_t b, bdd_node* t, bdd_node* e, int32_t& p) {
    p = a;
    if (t == c && e == c && a == b) return c;
    return Make_node(var_id, a * b, t, e);
  };
  // f and g: g on the then side, zero on the else side
  int32_t left_link = 1;
  bdd_node* left = node(g_link, -1, g, c, left_link);
  // not f and h: zero on the then side, h on the else side
  int32_t right_link = 1;
  bdd_node* right = node(-1, h_link, c, h, right_link);
  // their disjunction
  if (left == c && left_link == -1) {
    link = right_link;
    return right;
  }
  if (right == c && right_link == -1) {
    link = left_link;
    return left;
  }
  if (left == right) {
    link = left_link == right_link ? left_link : 1;
    return left_link == right_link ? left : c;
  }
  if (g == h && g_link == h_link) {
    link = g_link;
    return g;
  }
  return node(g_link, h_link, g, h, link);
}

// Bdd_ite(index, ...) with the variable's id given as well: the common case
// of a variable above both branches inline, the others through Literal_ite.
inline bdd_node* bddpp_manager::Bdd_ite_at(int32_t var_id, int32_t index, int32_t t_link,
                                           bdd_node* t, int32_t e_link, bdd_node* e,
                                           int32_t& link) {
  if (bdd_node* n = Variable_ite_node(var_id, index, t_link, t, e_link, e, link)) return n;
  return Literal_ite(var_id, index, t_link, t, e_link, e, link);
}

#endif

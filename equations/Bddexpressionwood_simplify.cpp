// Bddexpressionwood_simplify.cpp: simplifications of a forest in place:
// constants substituted into their readers, locals and wires composed into
// their readers, right members restricted under a care function or with a
// variable quantified away, and the two choosers of a proposition.
//
// Every operation that changes right members ends with the propagation of
// constants, whose last step rebuilds the reads and the users table.
#include <algorithm>
#include <iostream>
#include <vector>

#include "Bddexpression.h"

namespace {
bool Empty(const bdd& f) { return !f.manager || !f.top_node; }

bool Kept(const std::list<int>& kept, int type) {
  return std::find(kept.begin(), kept.end(), type) != kept.end();
}

enum { Restrict = 0, Exist = 1, Forall = 2 };
}  // namespace

// ---------------------------------------------------------------------------
// Constants

// Each reader takes its reduced member and its reads together, and an
// equation leaves the table and exp_ids at once: a propagation that fails
// leaves a forest that computes the same functions, its tables agreeing.
void Bddexpressionwood::constants_propagation(std::list<int>& kept) {
  bool propagated = true;
  while (propagated) {
    propagated = false;
    for (auto it = exp_ids.begin(); it != exp_ids.end();) {
      const int32_t v = *it++;
      Bddexpression* e = (v >= 0 && v < nb_bdd_vars) ? exp_table[v] : nullptr;
      if (!e || users[v].empty() || e->abstraction || Empty(e->BddExp)) continue;
      bdd literal;
      if (manager->Bdd_is_tautology(e->BddExp, 1)) {
        literal = manager->Bdd_var_by_index(v);
      } else if (manager->Bdd_is_tautology(e->BddExp, 0)) {
        bdd x = manager->Bdd_var_by_index(v);
        literal = manager->Bdd_not(x);
      } else {
        continue;
      }
      for (int32_t u : users[v]) {
        Bddexpression* eu = (u >= 0 && u < nb_bdd_vars) ? exp_table[u] : nullptr;
        if (!eu || eu->abstraction || Empty(eu->BddExp)) continue;
        bdd reduced = manager->Bdd_reduce(eu->BddExp, literal);
        index_set reads;
        eu->Read_dependances(manager, reads, &reduced);
        eu->BddExp = reduced;
        eu->dependances.swap(reads);
      }
      users[v].clear();
      propagated = true;
      if (!Kept(kept, e->UserType)) {
        delete e;
        exp_table[v] = nullptr;
        exp_ids.erase(v);
        exp_ids_changed();
      }
    }
  }
  internal_global_build_dependances();
}

void Bddexpressionwood::constants_propagation() {
  std::list<int> none;
  constants_propagation(none);
}

int Bddexpressionwood::global_tautology() {
  constants_propagation();
  int result = 1;
  for (int32_t v : exp_ids) {
    Bddexpression* e = (v >= 0 && v < nb_bdd_vars) ? exp_table[v] : nullptr;
    if (!e) continue;
    result = (!e->abstraction && !Empty(e->BddExp) && manager->Bdd_is_tautology(e->BddExp))
                 ? 1 : 0;
    if (!result) break;
  }
  return result;
}

// ---------------------------------------------------------------------------
// Locals

// An equation that can be composed into its readers: it has a right member,
// readers and reads, and each reader has a right member to compose into.
bool Bddexpressionwood::Suppressible(int32_t i) const {
  if (!Has_equation(i)) return false;
  const Bddexpression* e = exp_table[i];
  if (users[i].empty() || e->dependances.empty()) return false;
  if (e->abstraction || Empty(e->BddExp)) return false;
  for (int32_t u : users[i]) {
    const Bddexpression* eu = (u >= 0 && u < nb_bdd_vars) ? exp_table[u] : nullptr;
    if (!eu || eu->abstraction || Empty(eu->BddExp)) return false;
  }
  return true;
}

// Composes the equation of i into each of its readers and destroys it.
// The readers' reads are patched (i out, each read of i in) and made exact
// by the rebuild that ends the operation.
void Bddexpressionwood::Suppress_equation(int32_t i) {
  Bddexpression* e = exp_table[i];
  std::vector<int32_t> reads(e->dependances.begin(), e->dependances.end());
  for (int32_t d : reads) {
    if (d < 0 || d >= nb_bdd_vars) continue;
    users[d].erase(i);
    std::vector<int32_t> readers(users[i].begin(), users[i].end());
    for (int32_t u : readers) {
      if (Bddexpression* eu = exp_table[u]) {
        bdd composed = manager->Bdd_compose(eu->BddExp, e->BddVar, e->BddExp);
        eu->BddExp = composed;
        eu->dependances.erase(i);
        eu->dependances.insert(d);
      }
      users[d].erase(i);
      users[d].insert(u);
    }
  }
  delete e;
  exp_table[i] = nullptr;
  users[i].clear();
  exp_ids.erase(i);
  exp_ids_changed();
}

void Bddexpressionwood::suppress_locals(std::list<int>& kept) {
  for (int32_t i = 0; i < nb_bdd_vars; ++i) {
    if (!Has_equation(i) || Kept(kept, exp_table[i]->UserType)) continue;
    if (Suppressible(i)) Suppress_equation(i);
  }
  // The kept types stay kept: an output made constant is not dropped.
  constants_propagation(kept);
}

void Bddexpressionwood::suppress_locals() {
  std::list<int> none;
  suppress_locals(none);
}

void Bddexpressionwood::suppress_local(int32_t i) {
  if (!Has_equation(i)) return;
  Bddexpression* e = exp_table[i];
  if (users[i].empty() || e->dependances.empty()) return;
  if (users[i].count(i) || e->dependances.count(i)) {
    std::cerr << "ERROR: detected self-dependance about variable : " << i << " !!!\n"
              << "in associated expression: " << *e << "\n\n"
              << "in associated wood:\n"
              << *this << "\n";
    return;
  }
  if (!Suppressible(i)) return;
  Suppress_equation(i);
  constants_propagation();
}

// ---------------------------------------------------------------------------
// Wires

// The critical paths of every equation at once, children first, when the
// graph has no cycle: upwards (through the reads), chain[i] is W(i) plus
// the heaviest positive chain of the equations i reads, that is
// up_critical_path(i, 1, 0); downwards (through the readers), chain[i] is
// the heaviest positive chain of the equations that read i (i's own weight
// not counted), that is down_critical_path(i, 1, 0). False on a cycle.
static bool Heaviest_chains(Bddexpressionwood& w, bool upwards, std::vector<int64_t>& chain) {
  const int32_t n = w.nb_bdd_vars;
  auto has = [&](int32_t c) { return c >= 0 && c < n && w.exp_table[c] != nullptr; };
  auto next = [&](int32_t v) -> const index_set& {
    static const index_set none;
    if (upwards) return w.exp_table[v] ? w.exp_table[v]->dependances : none;
    return w.users[v];
  };
  // Kahn's order: a node comes after every equation it leads to.
  std::vector<int32_t> pending(n, 0), order;
  std::vector<std::vector<int32_t>> back(n);
  for (int32_t v = 0; v < n; ++v) {
    if (!has(v)) continue;
    for (int32_t c : next(v))
      if (has(c)) {
        ++pending[v];
        back[c].push_back(v);
      }
  }
  for (int32_t v = 0; v < n; ++v)
    if (has(v) && pending[v] == 0) order.push_back(v);
  for (size_t k = 0; k < order.size(); ++k)
    for (int32_t p : back[order[k]])
      if (--pending[p] == 0) order.push_back(p);
  int32_t equations = 0;
  for (int32_t v = 0; v < n; ++v) equations += has(v);
  if (int32_t(order.size()) != equations) return false;
  // The fixed depth bound of the walks is never reached: a chain of
  // equations is shorter than the number of variables once one of them
  // has none (the first one read).
  chain.assign(n, 0);
  std::vector<int64_t> with_self(n, 0);
  for (int32_t v : order) {
    int64_t best = 0;
    for (int32_t c : next(v))
      if (has(c)) best = std::max(best, with_self[c]);
    with_self[v] = w.exp_table[v]->W + best;
    chain[v] = upwards ? with_self[v] : best;
  }
  // Variables without equation (inputs) read by equations: downwards only.
  if (!upwards)
    for (int32_t v = 0; v < n; ++v) {
      if (has(v)) continue;
      int64_t best = 0;
      for (int32_t c : w.users[v])
        if (has(c)) best = std::max(best, with_self[c]);
      chain[v] = best;
    }
  return true;
}

void Bddexpressionwood::suppress_wires(std::list<int>& kept) {
  for (int32_t i = 0; i < nb_bdd_vars; ++i) {
    if (!Has_equation(i)) continue;
    Bddexpression* e = exp_table[i];
    if (Kept(kept, e->UserType) || e->dependances.size() != 1) continue;
    if (!Suppressible(i)) continue;
    int32_t d = *e->dependances.begin();
    if (d < 0 || d >= nb_bdd_vars) continue;
    users[d].erase(i);
    exp_ids.erase(i);
    std::vector<int32_t> readers(users[i].begin(), users[i].end());
    for (int32_t u : readers) {
      Bddexpression* eu = exp_table[u];
      bdd composed = manager->Bdd_compose(eu->BddExp, e->BddVar, e->BddExp);
      eu->BddExp = composed;
      eu->dependances.erase(i);
      eu->dependances.insert(d);
      users[d].erase(i);
      users[d].insert(u);
    }
    delete e;
    exp_table[i] = nullptr;
    users[i].clear();
    LateDate[i] = 0;
    exp_ids_changed();
  }
  constants_propagation(kept);
  std::vector<int64_t> up, down;
  if (Heaviest_chains(*this, true, up) && Heaviest_chains(*this, false, down)) {
    // Without a cycle the walks below give these values, each chain once.
    for (int32_t i = 0; i < nb_bdd_vars; ++i) {
      Bddexpression* e = exp_table[i];
      if (!e) continue;
      e->EarlyDate = static_cast<int32_t>(uint32_t(1 + up[i]));
      e->setLateDate(static_cast<int32_t>(uint32_t(down[i])));
    }
    return;
  }
  for (int32_t i = 0; i < nb_bdd_vars; ++i) {
    Bddexpression* e = exp_table[i];
    if (!e) continue;
    e->EarlyDate = up_critical_path(i, 1, 1);
    e->setLateDate(down_critical_path(i, 1, 0));
  }
}

void Bddexpressionwood::suppress_wires() {
  std::list<int> none;
  suppress_wires(none);
}

// ---------------------------------------------------------------------------
// Restriction and quantification

void Bddexpressionwood::Reduce_all(int operation, const bdd& f, std::list<int>& kept) {
  std::vector<int32_t> ids(exp_ids.begin(), exp_ids.end());
  for (int32_t v : ids) {
    Bddexpression* e = (v >= 0 && v < nb_bdd_vars) ? exp_table[v] : nullptr;
    if (!e || Empty(e->BddExp)) continue;
    std::set<int32_t> before = e->set_of_index_used_variables();
    bdd reduced;
    if (operation == Exist) {
      reduced = manager->Bdd_exist(e->BddExp, f);
    } else if (operation == Forall) {
      reduced = manager->Bdd_forall(e->BddExp, f);
    } else {
      reduced = manager->Bdd_reduce(e->BddExp, f);
    }
    e->BddExp = reduced;
    e->build_normal_dependances();
    std::set<int32_t> after = e->set_of_index_used_variables();
    if (after == before) continue;
    for (int32_t x : after)
      if (!before.count(x) && x >= 0 && x < nb_bdd_vars) users[x].insert(v);
    for (int32_t x : before)
      if (!after.count(x) && x >= 0 && x < nb_bdd_vars) users[x].erase(v);
  }
  constants_propagation(kept);
}

void Bddexpressionwood::reduce_expressions(const bdd& care, std::list<int>& kept) {
  Reduce_all(Restrict, care, kept);
}

void Bddexpressionwood::reduce_expressions(const bdd& care) {
  std::list<int> none;
  Reduce_all(Restrict, care, none);
}

void Bddexpressionwood::reduce_expressions_when_var_forgotten_by_exist_op(int32_t i) {
  std::list<int> none;
  bdd x = manager->Bdd_var_by_index(i);
  Reduce_all(Exist, x, none);
}

void Bddexpressionwood::reduce_expressions_when_var_forgotten_by_forall_op(int32_t i) {
  std::list<int> none;
  bdd x = manager->Bdd_var_by_index(i);
  Reduce_all(Forall, x, none);
}

// ---------------------------------------------------------------------------
// Choosers

bdd Bddexpressionwood::reduce_proposition_by_assertion() {
  bdd result = manager->Bdd_one();
  for (int32_t i : latest_sort()) {
    Bddexpression* e = Has_equation(i) ? exp_table[i] : nullptr;
    if (!e || Empty(e->BddExp) || manager->Bdd_is_tautology(e->BddExp)) continue;
    result = manager->Bdd_one_implicant(e->BddExp);
    break;
  }
  return result;
}

int32_t Bddexpressionwood::reduce_proposition_by_variable() {
  if (nb_level < 0) return -1;
  for (int32_t level = 0; level <= nb_level; ++level)
    for (int32_t i = 0; i < nb_bdd_vars; ++i) {
      Bddexpression* e = exp_table[i];
      if (e && e->EarlyDate == level && !users[i].empty() && !e->dependances.empty())
        return *e->dependances.begin();
    }
  return -1;
}

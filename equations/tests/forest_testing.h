// Helpers of the forest transformation tests: random forests, an evaluator
// of what a forest computes, and a consistency check of its tables.
#ifndef FOREST_TESTING_H
#define FOREST_TESTING_H

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <sstream>
#include <vector>

#include "Bddexpression.h"
#include "list_long.h"

namespace forest_testing {

inline bool Empty(const bdd& f) { return !f.manager || !f.top_node; }

// Everything that does not hold among the forest's tables: the readers
// check of the forest itself, then exp_ids against the table, each
// equation's place and forest, and each ordinary equation's reads against
// the support of its right member. Empty when consistent.
inline std::string Inconsistencies(Bddexpressionwood& w) {
  testing::internal::CaptureStderr();
  std::ostringstream unused;
  w.coherence_dependances_check(unused);
  std::string report = testing::internal::GetCapturedStderr();
  std::ostringstream out;
  out << report;
  if (w.Nb_bdd_vars() != w.manager->Nb_vars()) out << "tables lag behind the manager\n";
  for (int32_t i = 0; i < w.Nb_bdd_vars(); ++i) {
    Bddexpression* e = w.exp_table[i];
    if (bool(e) != bool(w.exp_ids.count(i))) out << "exp_ids disagrees at " << i << "\n";
    if (!e) continue;
    if (e->wood != &w) out << "equation " << i << " of another forest\n";
    if (w.manager->Index_var_by_bdd(e->BddVar) != i) out << "equation " << i << " misplaced\n";
    if (!e->abstraction && w.manager->set_of_index_depend_on(e->BddExp) != e->dependances)
      out << "reads of " << i << " are not its support\n";
  }
  for (int32_t i : w.exp_ids)
    if (i < 0 || i >= w.Nb_bdd_vars()) out << "exp_ids holds " << i << "\n";
  return out.str();
}

// What the forest computes for one valuation of the variables without
// equation (by name; a name missing from `given` is false): the value of
// every equation, by the name of its variable. Three-valued fixed point,
// so that a cyclic forest gives 2 where its cycle is not cut.
inline std::map<String, int> Evaluate(Bddexpressionwood& w, const std::map<String, int>& given) {
  bddpp_manager* m = w.manager;
  const int32_t n = m->Nb_vars();
  std::vector<int> values(n, 0);
  for (int32_t i = 0; i < n; ++i) {
    if (i < w.Nb_bdd_vars() && w.exp_table[i]) {
      values[i] = 2;
    } else {
      auto it = given.find(m->Name_var_by_index(i));
      values[i] = it == given.end() ? 0 : it->second;
    }
  }
  for (bool changed = true; changed;) {
    changed = false;
    for (int32_t i : w.exp_ids) {
      Bddexpression* e = w.exp_table[i];
      if (values[i] != 2 || Empty(e->BddExp)) continue;
      int v = m->Bdd_eval_for_literal(e->BddExp, values.data());
      if (v != 2) {
        values[i] = v;
        changed = true;
      }
    }
  }
  std::map<String, int> result;
  for (int32_t i : w.exp_ids) result[m->Name_var_by_index(i)] = values[i];
  return result;
}

struct Shape {
  int inputs = 5;
  int equations = 12;
  int constants = 0;  // percentage of constant right members
  int wires = 0;      // percentage of equations reading one variable
};

// A random acyclic forest: inputs i0 .. over a new manager, then equations
// e0 .. each reading earlier variables through random operations; about a
// third of them are outputs (user type 1).
struct Random_forest {
  Bddexpressionwood w;
  bddpp_manager* m;
  std::vector<String> inputs, names;
  Random_forest(uint32_t seed, const Shape& s) : m(w.manager) {
    std::mt19937 r(seed);
    std::vector<bdd> vars;
    for (int k = 0; k < s.inputs; ++k) {
      inputs.push_back("i" + std::to_string(k));
      vars.push_back(w.New_var_last(inputs.back()));
    }
    for (int k = 0; k < s.equations; ++k) {
      String name = "e" + std::to_string(k);
      bdd x = w.New_var_last(name);
      bdd f;
      int kind = int(r() % 100);
      if (kind < s.constants) {
        f = r() % 2 ? m->Bdd_one() : m->Bdd_zero();
      } else if (kind < s.constants + s.wires) {
        f = vars[r() % vars.size()];
        if (r() % 2) f = m->Bdd_not(f);
      } else {
        f = vars[r() % vars.size()];
        int terms = 1 + int(r() % 3);
        for (int t = 0; t < terms; ++t) {
          bdd g = vars[r() % vars.size()];
          if (r() % 3 == 0) g = m->Bdd_not(g);
          switch (r() % 3) {
            case 0: f = m->Bdd_and(f, g); break;
            case 1: f = m->Bdd_or(f, g); break;
            default: f = m->Bdd_xor(f, g); break;
          }
        }
      }
      new Bddexpression(name, &w, x, f, 0, 0, r() % 3 == 0 ? 1 : 0);
      names.push_back(name);
      vars.push_back(x);
    }
  }
  std::map<String, int> Valuation(std::mt19937& r) const {
    std::map<String, int> v;
    for (const String& n : inputs) v[n] = int(r() % 2);
    return v;
  }
};

// The names of the equations of user type t.
inline std::vector<String> Of_type(Bddexpressionwood& w, int t) {
  std::vector<String> result;
  for (int32_t i : w.exp_ids)
    if (w.exp_table[i]->UserType == t) result.push_back(w.manager->Name_var_by_index(i));
  return result;
}

// A forest over the named variables, with equations given by name.
struct Named_forest {
  Bddexpressionwood w;
  bddpp_manager* m;
  explicit Named_forest(const std::vector<String>& names) : m(w.manager) {
    for (const String& n : names) w.New_var_last(n);
  }
  bdd v(const String& n) { return m->Bdd_var_by_name(n); }
  int32_t at(const String& n) { return m->Index_var_by_name(n); }
  Bddexpression* eq(const String& n, const bdd& f, int type = 0) {
    return new Bddexpression(n, &w, v(n), f, 0, 0, type);
  }
};

}  // namespace forest_testing

#endif

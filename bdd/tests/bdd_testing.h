// Helpers of the BDD core tests: truth tables computed by walking the node
// fields directly, functions built from truth tables, and a check of the
// canonical form below a function.
#ifndef BDD_TESTING_H
#define BDD_TESTING_H

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "bddpp_internal.h"

namespace bdd_testing {

// Value of (link, n) when the variable at order index k has bit k of
// assignment, read from the node fields alone.
inline int Value(const bddpp_manager& m, int32_t link, const bdd_node* n, uint32_t assignment) {
  while (n->var_id != -1) {
    int32_t index = m.id_to_index[n->var_id];
    if ((assignment >> index) & 1u) {
      n = n->then_node;
    } else {
      link *= n->else_link;
      n = n->else_node;
    }
  }
  return link == 1 ? 1 : 0;
}

// Truth table of f over the first vars order indexes (vars <= 6): bit m is
// f's value under assignment m.
inline uint64_t Truth(const bddpp_manager& m, const bdd& f, int vars) {
  uint64_t table = 0;
  for (uint32_t a = 0; a < (1u << vars); ++a)
    if (Value(m, f.link, f.top_node, a)) table |= uint64_t(1) << a;
  return table;
}

// Mask of the truth tables over vars variables.
inline uint64_t All(int vars) {
  return vars == 6 ? ~uint64_t(0) : (uint64_t(1) << (1u << vars)) - 1;
}

// Truth table of the variable at order index k over vars variables.
inline uint64_t Variable_truth(int k, int vars) {
  uint64_t table = 0;
  for (uint32_t a = 0; a < (1u << vars); ++a)
    if ((a >> k) & 1u) table |= uint64_t(1) << a;
  return table;
}

// A function with that truth table, as an OR of minterm cubes.
inline bdd From_truth(bddpp_manager& m, uint64_t table, int vars) {
  bdd f = m.Bdd_zero();
  for (uint32_t a = 0; a < (1u << vars); ++a) {
    if (!((table >> a) & 1u)) continue;
    bdd cube = m.Bdd_one();
    for (int k = 0; k < vars; ++k) {
      bdd x = m.Bdd_var_by_index(k);
      bdd literal = ((a >> k) & 1u) ? x : m.Bdd_not(x);
      cube = m.Bdd_and(cube, literal);
    }
    f = m.Bdd_or(f, cube);
  }
  return f;
}

// Checks ordering, reduction and sharing of every node below f.
inline void Expect_canonical(const bddpp_manager& m, const bdd& f) {
  ASSERT_NE(f.top_node, nullptr);
  ASSERT_TRUE(f.link == 1 || f.link == -1);
  std::map<std::tuple<int32_t, const bdd_node*, const bdd_node*, int32_t>, const bdd_node*> seen;
  std::vector<const bdd_node*> todo{f.top_node};
  std::set<const bdd_node*> visited;
  while (!todo.empty()) {
    const bdd_node* n = todo.back();
    todo.pop_back();
    if (!visited.insert(n).second) continue;
    EXPECT_EQ(n->manager(), &m);
    if (n->var_id == -1) {
      EXPECT_EQ(n, m.constant_node);
      continue;
    }
    ASSERT_TRUE(n->then_node && n->else_node);
    EXPECT_FALSE(n->then_node == n->else_node && n->else_link == 1) << "unreduced node";
    int32_t index = m.id_to_index[n->var_id];
    for (const bdd_node* c : {n->then_node, n->else_node})
      if (c->var_id != -1) {
        EXPECT_GT(m.id_to_index[c->var_id], index) << "order";
      }
    auto key = std::make_tuple(n->var_id, n->then_node, n->else_node, n->else_link);
    auto [it, fresh] = seen.emplace(key, n);
    EXPECT_TRUE(fresh || it->second == n) << "two nodes with one key";
    todo.push_back(n->then_node);
    todo.push_back(n->else_node);
  }
}

// The OR of `rows` random cubes over the variables x (every literal
// positive, negative or absent).
inline bdd Random_cover(bddpp_manager& m, const std::vector<bdd>& x, int rows,
                        std::mt19937& random) {
    bdd f = m.Bdd_zero();
    for (int r = 0; r < rows; ++r) {
        bdd cube = m.Bdd_one();
        for (const bdd& v : x) {
            const unsigned choice = random() % 3;
            if (choice == 2) continue;
            const bdd literal = choice ? v : m.Bdd_not(v);
            cube = m.Bdd_and(cube, literal);
        }
        f = m.Bdd_or(f, cube);
    }
    return f;
}

}  // namespace bdd_testing

#endif

// A manager stays right after an operation that failed: a node limit
// reached, memory or a stack that ran out, a cover given up. Every result
// that manager gives afterwards is compared, as a function, with the result
// of a manager that never failed.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <list>
#include <new>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bdd_testing.h"
#include "deep_stack.h"
#include "on_thread.h"

namespace {

// The values of f under every assignment of the first `vars` order indexes
// (bit k of the assignment for index k), read from the nodes alone.
std::vector<char> Values(const bddpp_manager& m, const bdd& f, int vars) {
  std::vector<char> v(size_t(1) << vars);
  for (uint32_t a = 0; a < v.size(); ++a) v[a] = char(bdd_testing::Value(m, f.link, f.top_node, a));
  return v;
}

// A function of the variables x chosen by the random generator: an OR of
// `cubes` random cubes of 2 to 5 literals.
bdd Random_function(bddpp_manager& m, const std::vector<bdd>& x, std::mt19937& random, int cubes) {
  bdd f = m.Bdd_zero();
  for (int c = 0; c < cubes; ++c) {
    bdd cube = m.Bdd_one();
    const int width = 2 + int(random() % 4);
    for (int l = 0; l < width; ++l) {
      const bdd& v = x[random() % x.size()];
      cube = m.Bdd_and(cube, random() % 2 ? v : m.Bdd_not(v));
    }
    f = m.Bdd_or(f, cube);
  }
  return f;
}

// The assignments where the two functions differ, as a count.
::testing::AssertionResult Same_function(const bddpp_manager& m, const bdd& f,
                                         const bddpp_manager& n, const bdd& g, int vars) {
  const std::vector<char> a = Values(m, f, vars), b = Values(n, g, vars);
  size_t differ = 0;
  for (size_t k = 0; k < a.size(); ++k) differ += a[k] != b[k];
  if (differ == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the functions differ under " << differ << " of "
                                       << a.size() << " assignments";
}

std::vector<bdd> Variables(bddpp_manager& m, int vars) {
  std::vector<bdd> x;
  for (int i = 0; i < vars; ++i) x.push_back(m.New_var_last("v" + std::to_string(i)));
  return x;
}

// The cube of the literals (order index, value 1 or 0).
bdd Cube(bddpp_manager& m, const std::vector<std::pair<int, int>>& literals) {
  bdd cube = m.Bdd_one();
  for (const auto& [i, v] : literals) {
    bdd x = m.Bdd_var_by_index(i);
    cube = m.Bdd_and(cube, v ? x : m.Bdd_not(x));
  }
  return cube;
}

// ---------------------------------------------------------------------------
// Operations that fill a literal array of the manager and fail half way

struct Failing_case {
  const char* name;
  // the operation that fails, on f
  std::function<bdd(bddpp_manager&, const bdd& f)> fails;
};

// After each operation fails under a node limit of 1 (or a refused node),
// the cofactors by other cubes, the satisfying cube and the quantifiers
// are those of a manager that never failed.
TEST(FailedOperation, LiteralArraysAreCleanAfterwards) {
  const int vars = 16;
  const std::vector<Failing_case> cases = {
      {"cube_reduce", [](bddpp_manager& m, const bdd& f) {
         return m.Bdd_cube_reduce(f, Cube(m, {{1, 1}, {4, 0}, {9, 1}, {12, 0}}));
       }},
      {"exist", [](bddpp_manager& m, const bdd& f) { return m.Bdd_exist(f, m.Bdd_var_by_index(3)); }},
      {"forall", [](bddpp_manager& m, const bdd& f) { return m.Bdd_forall(f, m.Bdd_var_by_index(7)); }},
      {"reduce", [](bddpp_manager& m, const bdd& f) {
         bdd care = m.Bdd_or(Cube(m, {{0, 1}, {2, 0}}), Cube(m, {{5, 1}, {8, 1}}));
         return m.Bdd_reduce(f, care);
       }},
      {"satisfy", [](bddpp_manager& m, const bdd& f) { return m.Bdd_satisfy(f); }},
  };
  for (const Failing_case& c : cases) {
    for (int how = 0; how < 2; ++how) {
      SCOPED_TRACE(std::string(c.name) + (how == 0 ? " under a node limit" : " with a refused node"));
      bddpp_manager m, fresh;
      std::vector<bdd> x = Variables(m, vars), y = Variables(fresh, vars);
      std::mt19937 r1(5), r2(5);
      bdd f = Random_function(m, x, r1, 40);
      bdd g = Random_function(fresh, y, r2, 40);
      ASSERT_TRUE(Same_function(m, f, fresh, g, vars));
      if (how == 0)
        m.Set_node_limit(1);
      else
        m.Refuse_node(3);
      bool thrown = false;
      try {
        c.fails(m, f);
      } catch (const bdd_node_limit_reached& e) {
        thrown = how == 0;
        EXPECT_NE(std::string(e.what()).find("node limit"), std::string::npos);
      } catch (const std::bad_alloc&) {
        thrown = how == 1;
      }
      ASSERT_TRUE(thrown);
      m.Set_node_limit(0);
      m.Refuse_node(0);
      const std::vector<std::vector<std::pair<int, int>>> cubes = {
          {{15, 1}}, {{0, 0}, {15, 0}}, {{6, 1}, {10, 1}, {13, 0}}};
      for (const auto& literals : cubes) {
        bdd a = m.Bdd_cube_reduce(f, Cube(m, literals));
        bdd b = fresh.Bdd_cube_reduce(g, Cube(fresh, literals));
        ASSERT_TRUE(Same_function(m, a, fresh, b, vars));
      }
      for (int i : {0, 3, 7, 15}) {
        bdd a = m.Bdd_exist(f, m.Bdd_var_by_index(i));
        bdd b = fresh.Bdd_exist(g, fresh.Bdd_var_by_index(i));
        ASSERT_TRUE(Same_function(m, a, fresh, b, vars)) << "exist " << i;
      }
      bdd a = m.Bdd_satisfy(f), b = fresh.Bdd_satisfy(g);
      ASSERT_TRUE(Same_function(m, a, fresh, b, vars));
    }
  }
}

}  // namespace

// Walks as deep as the variables: functions whose paths pass through
// 50,000 to 200,000 levels, far past what one default stack holds for a
// walk that recurses per level.
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <sstream>
#include <vector>

#include "bddpp_internal.h"
#include "on_thread.h"

namespace {

// A manager of n variables and the cube of them all, built node by node
// from the bottom (no walk).
struct Deep_cube {
  bddpp_manager m;
  std::vector<bdd> x;
  bdd cube;
  explicit Deep_cube(int32_t n) {
    x.reserve(n);
    for (int32_t i = 0; i < n; ++i) x.push_back(m.New_var_last("v" + std::to_string(i)));
    bdd_node* chain = x[n - 1].top_node;
    for (int32_t i = n - 2; i >= 0; --i) {
      int32_t link = 1;
      chain = m.Find_or_create_bdd_node(i, 1, -1, chain, m.constant_node, link);
    }
    cube = bdd(&m, 1, chain);
  }
};

}  // namespace

TEST(Depth, ConjunctionDownAFiftyThousandLevelCube) {
  Deep_cube d(50000);
  bddpp_manager& m = d.m;
  const int32_t made = m.Bdd_total_size();
  // the last literal sits below every level: the step goes down them all
  EXPECT_EQ(m.Bdd_and(d.cube, d.x.back()), d.cube);
  EXPECT_EQ(m.Bdd_or(m.Bdd_not(d.cube), m.Bdd_not(d.x.back())), m.Bdd_not(d.cube));
  EXPECT_EQ(m.Bdd_total_size(), made);  // nothing new: every node was there
  // the first literal fixed false leaves zero, the last fixed true the rest
  // of the cube, one new node per level
  bdd rest = m.Bdd_cube_reduce(d.cube, d.x.back());
  EXPECT_EQ(m.Bdd_total_size(), made + 49999 - 1);
  EXPECT_EQ(m.Bdd_and(rest, d.x.back()), d.cube);
  EXPECT_EQ(m.Bdd_cube_reduce(d.cube, m.Bdd_not(d.x.front())), m.Bdd_zero());
}

namespace {

// The walks of a function n levels deep, each checked.
void Walks_at_depth(int32_t n) {
  Deep_cube d(n);
  bddpp_manager& m = d.m;
  EXPECT_EQ(m.Bdd_size(d.cube), n + 1);
  EXPECT_EQ(m.Bdd_incremental_id(d.cube.top_node, 7), 7);  // left marked by the size
  m.Bdd_clear_marks(d.cube);
  EXPECT_EQ(m.Bdd_incremental_id(d.cube.top_node, 7), 7 + n + 1);
  m.Bdd_clear_marks(d.cube);
  std::set<int32_t> ids = m.set_of_id_depend_on(d.cube);
  EXPECT_EQ(ids.size(), size_t(n));
  EXPECT_EQ(m.Bdd_depends_on(d.cube, d.x[n / 2]), 1);
  std::vector<int> literals(n, 2);
  EXPECT_EQ(m.Bdd_OneSat(d.cube.top_node, 1, literals.data()), 1);
  EXPECT_EQ(literals.back(), 1);

  // copies into a manager of the same variables, and by name into an empty one
  bddpp_manager same(&m);
  bdd copy = Bdd_isomorphe(&same, &m, d.cube);
  EXPECT_EQ(same.Bdd_size(copy), n + 1);
  EXPECT_EQ(copy.top_node->global_id, d.cube.top_node->global_id);
  bddpp_manager empty;
  bdd by_name = Bdd_isomorphe_by_name(&empty, &m, d.cube);
  EXPECT_EQ(empty.nb_vars, n);
  EXPECT_EQ(empty.Bdd_size(by_name), n + 1);
  std::vector<int32_t> reversed(n);
  for (int32_t i = 0; i < n; ++i) reversed[i] = i;
  bdd mapped = Bdd_isomorphe(&same, &m, d.cube, reversed.data());
  EXPECT_EQ(mapped, copy);

  // the per-node emitter writes one statement a node, children first
  std::ostringstream out;
  m.Bdd_clear_marks(d.cube);
  m.Print_node_for_eval("|", "&", "!", "", "", "", "0", ";\n", "t", out, d.cube.top_node);
  const std::string text = out.str();
  EXPECT_GE(std::count(text.begin(), text.end(), '\n'), n);
  m.Bdd_clear_marks(d.cube);
  EXPECT_EQ(m.Bdd_is_correct(d.cube), 1);
}


}  // namespace

TEST(Depth, SizeSupportAndCopyAtTwoHundredThousandLevels) { Walks_at_depth(200000); }

// A thread of 256 KB holds a few hundred levels: the walks go on on fresh
// stacks from there.
TEST(Depth, WalksOnASmallThreadAtAHundredThousandLevels) {
  ASSERT_TRUE(On_thread(size_t(256) << 10, [] {
    Walks_at_depth(100000);
    Deep_cube d(100000);
    bddpp_manager& m = d.m;
    EXPECT_EQ(m.Bdd_and(d.cube, d.x.back()), d.cube);
    bdd rest = m.Bdd_cube_reduce(d.cube, d.x.back());
    EXPECT_EQ(m.Bdd_and(rest, d.x.back()), d.cube);
  }));
}

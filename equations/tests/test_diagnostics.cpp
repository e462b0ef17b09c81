// Diagnostics of a forest: dependence trees, levels, and the check of the
// users table.
#include <gtest/gtest.h>

#include <algorithm>

#include "forest_testing.h"

using namespace forest_testing;

namespace {

using Small = Named_forest;

}  // namespace

TEST(Diagnostics, DependenceTree) {
  // t reads x and y, which both read c.
  Small f({"c", "d", "x", "y", "t"});
  f.eq("x", f.m->Bdd_and(f.v("c"), f.v("d")));
  f.eq("y", f.m->Bdd_not(f.v("c")));
  f.eq("t", f.m->Bdd_or(f.v("x"), f.v("y")));
  std::ostringstream out;
  f.w.stat_early_dep(out, 4);
  EXPECT_EQ(out.str(),
            "t (4)\n"
            "   | x (2)\n"
            "      | c (0)\n"
            "      | d (1)\n"
            "   | y (3)\n"
            "      | c (0) -->\n");
  std::ostringstream input;
  f.w.stat_early_dep(input, 0);
  EXPECT_EQ(input.str(), "c (0)\n");
  // Round a cycle.
  Small g({"x", "y"});
  g.eq("x", g.v("y"));
  g.eq("y", g.v("x"));
  std::ostringstream cycle;
  g.w.stat_early_dep(cycle, 0);
  EXPECT_EQ(cycle.str(), "x (0)\n   | y (1)\n      | x (0) -->\n");
}

// Each line of the tree is indented by its depth, so the text grows with
// the square of the chain: a few thousand levels are enough to show it.
TEST(Diagnostics, DeepChain) {
  Bddexpressionwood w;
  bdd previous = w.New_var_last("in");
  const int depth = 3000;
  for (int k = 0; k < depth; ++k) {
    bdd x = w.New_var_last("x" + std::to_string(k));
    new Bddexpression(&w, x, w.manager->Bdd_not(previous), 0, 0);
    previous = x;
  }
  std::ostringstream out;
  w.stat_early_dep(out, depth);
  std::string text = out.str();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), depth + 1);
}

TEST(Diagnostics, Levels) {
  Small f({"a", "b"});
  int32_t levels[] = {3, -1};
  testing::internal::CaptureStdout();
  affiche_level(2, f.m, levels);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "a:3 b:-1 \n");
}

TEST(Diagnostics, CoherenceCheck) {
  Small f({"a", "b", "x"});
  f.eq("x", f.m->Bdd_and(f.v("a"), f.v("b")));
  EXPECT_EQ(Inconsistencies(f.w), "");
  f.w.users[1].insert(0);
  f.w.users[0].clear();
  testing::internal::CaptureStderr();
  std::ostringstream unused;
  f.w.coherence_dependances_check(unused);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "incoherence sur table des amonts pour la variable 0: calcule: {2} trouve{}\n"
            "incoherence sur table des amonts pour la variable 1: calcule: {2} trouve{0,2}\n");
  EXPECT_EQ(unused.str(), "");
}

// Dependence closures and critical paths, and the walks that a replaced
// right member runs on a deep reconvergent forest.
#include <gtest/gtest.h>

#include "Bddexpression.h"
#include "list_long.h"

namespace {

bdd V(Bddexpressionwood& w, const String& n) { return w.manager->Bdd_var_by_name(n); }

// Inputs a, b; x = a.b, y = x + a, z = not y (indices 0 .. 4).
struct Example {
  Bddexpressionwood w;
  Example() {
    for (const char* n : {"a", "b", "x", "y", "z"}) w.New_var_last(n);
    bddpp_manager* m = w.manager;
    new Bddexpression("x", &w, V(w, "x"), m->Bdd_and(V(w, "a"), V(w, "b")), 0, 0);
    new Bddexpression("y", &w, V(w, "y"), m->Bdd_or(V(w, "x"), V(w, "a")), 0, 0);
    new Bddexpression("z", &w, V(w, "z"), m->Bdd_not(V(w, "y")), 0, 0);
  }
};

TEST(Paths, ExampleValues) {
  Example e;
  std::set<int32_t> none, a{0};
  EXPECT_EQ(e.w.up_critical_path(4, 1, 1), 4);
  EXPECT_EQ(e.w.up_critical_path(2, 1, 1), 2);
  EXPECT_EQ(e.w.down_critical_path(0, 1, 0), 3);
  EXPECT_EQ(e.w.down_critical_path(4, 1, 0), 0);
  EXPECT_EQ(e.w.up_dependances(4, 0, none), (std::set<int32_t>{0, 1, 2, 3}));
  EXPECT_EQ(e.w.down_dependances(0, 0, none), (std::set<int32_t>{2, 3, 4}));
  EXPECT_TRUE(e.w.up_dependances(0, 0, none).empty());
  EXPECT_EQ(e.w.down_dependances(0, 0, a), (std::set<int32_t>{0, 2, 3, 4}));
  e.w.exp_by_index(2)->setW(5);
  EXPECT_EQ(e.w.up_critical_path(4, 1, 0), 7);
  int32_t table[] = {0, 5, 5, 0};
  EXPECT_EQ(set_reencoding({1, 2, 3}, table), (std::set<int32_t>{0, 5}));
}

TEST(Paths, CycleWarnings) {
  Bddexpressionwood w;
  for (const char* n : {"c", "d", "x", "y"}) w.New_var_last(n);
  bddpp_manager* m = w.manager;
  new Bddexpression("x", &w, V(w, "x"), m->Bdd_and(V(w, "y"), V(w, "c")), 0, 0);
  new Bddexpression("y", &w, V(w, "y"), m->Bdd_and(V(w, "x"), V(w, "d")), 0, 0);
  std::set<int32_t> none;
  testing::internal::CaptureStderr();
  EXPECT_EQ(w.up_dependances(2, 0, none), (std::set<int32_t>{0, 1, 2, 3}));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  testing::internal::CaptureStderr();
  w.down_critical_path(2, 1, 0);
  // x, y, x ... until the depth reaches 4: one cut edge.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "WARNING in Bddexpressionwood::down_critical_path():\n"
            "   possible infinite recursion due to a signals cycle\n");
}

// A chain of `depth` stages over inputs a, b: x_k and y_k both read x_{k-1}
// and y_{k-1}, so that 2^depth paths lead from the inputs to the top.
struct Reconvergent {
  Bddexpressionwood w;
  int depth;
  explicit Reconvergent(int d) : depth(d) {
    bddpp_manager* m = w.manager;
    bdd x = w.New_var_last("a"), y = w.New_var_last("b");
    for (int k = 0; k < depth; ++k) {
      bdd nx = w.New_var_last("x" + std::to_string(k));
      bdd ny = w.New_var_last("y" + std::to_string(k));
      new Bddexpression("x" + std::to_string(k), &w, nx, m->Bdd_and(x, y), 0, 0);
      new Bddexpression("y" + std::to_string(k), &w, ny, m->Bdd_xor(x, y), 0, 0);
      x = nx;
      y = ny;
    }
  }
};

TEST(Paths, DeepReconvergentChainStaysFast) {
  Reconvergent r(300);
  bddpp_manager* m = r.w.manager;
  int32_t top = m->Index_var_by_name("x299"), bottom = m->Index_var_by_name("x0");
  EXPECT_EQ(r.w.up_critical_path(top, 1, 1), 301);
  EXPECT_EQ(r.w.down_critical_path(bottom, 1, 0), 299);
  // Replacing right members at both ends walks the whole chain each time.
  Bddexpression* x0 = r.w.exp_by_index(bottom);
  x0->append_or_exp(V(r.w, "b"));
  x0->setBddExp(m->Bdd_and(V(r.w, "a"), V(r.w, "b")));
  Bddexpression* x299 = r.w.exp_by_index(top);
  x299->append_and_exp(V(r.w, "a"));
  EXPECT_EQ(x299->dependances.size(), 3u);
  EXPECT_EQ(r.w.compute_dates(), 301);
  EXPECT_EQ(x299->EarlyDate, 300);
}

// x and y read each other; w is read by x.
struct Loop {
  Bddexpressionwood w;
  Loop() {
    for (const char* n : {"c", "d", "w", "x", "y"}) w.New_var_last(n);
    bddpp_manager* m = w.manager;
    new Bddexpression("w", &w, V(w, "w"), V(w, "c"), 0, 0);
    new Bddexpression("x", &w, V(w, "x"), m->Bdd_and(V(w, "y"), V(w, "w")), 0, 0);
    new Bddexpression("y", &w, V(w, "y"), m->Bdd_and(V(w, "x"), V(w, "d")), 0, 0);
  }
};

TEST(Paths, ReplacementNextToACycleStillWarns) {
  Loop l;
  testing::internal::CaptureStderr();
  l.w.exp_by_index(2)->setBddExp(V(l.w, "d"));
  // w, x, y, x, y, x: the reader of the last one is cut at depth 5.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "WARNING in Bddexpressionwood::down_critical_path():\n"
            "   possible infinite recursion due to a signals cycle\n");
  EXPECT_EQ(l.w.users[1], std::set<int32_t>({2, 4}));
  EXPECT_TRUE(l.w.users[0].empty());
}

TEST(PathsDeathTest, UpwardWalkOnACycleComposesUntilSelfDependence) {
  Loop l;
  EXPECT_EXIT(l.w.up_critical_path(3, 0, 1), testing::ExitedWithCode(1),
              "ERROR: detected self-dependance about variable : [0-9]+ !!!");
}

TEST(Paths, CopiesIntoAnotherForest) {
  Example e;
  Bddexpressionwood other(new bddpp_manager(e.w.manager));
  const Bddexpression& y = *e.w.exp_by_index(3);
  Bddexpression loose(&other, y);  // not registered
  EXPECT_EQ(other.exp_number(), 0);
  new Bddexpression(&e.w, &other, y);
  ASSERT_EQ(other.exp_number(), 1);
  Bddexpression* copy = other.exp_by_index(3);
  EXPECT_NE(copy->BddExp, y.BddExp);
  EXPECT_EQ(copy->debug_in_string(), y.debug_in_string());
  EXPECT_EQ(loose.debug_in_string(), y.debug_in_string());
  EXPECT_EQ(copy->dependances, (std::set<int32_t>{0, 2}));
  EXPECT_EQ(other.users[2], std::set<int32_t>{3});
}

}  // namespace

// The older dating of an array of equations by relaxation.
#include <gtest/gtest.h>

#include "forest_testing.h"

using namespace forest_testing;

namespace {

using Small = Named_forest;

}  // namespace

// Tracing the chain: x reads only inputs and gets early date 1, y reads x and gets 2, z reads y
// and gets 3, and the call returns 4. The late dates count stages below each equation: x 2, y 1, z
// 0.
TEST(Older, WorkedExample) {
  Small f({"a", "b", "x", "y", "z"});
  Bddexpression* eqs[] = {f.eq("x", f.m->Bdd_and(f.v("a"), f.v("b"))),
                          f.eq("y", f.m->Bdd_or(f.v("x"), f.v("a"))),
                          f.eq("z", f.m->Bdd_not(f.v("y")))};
  EXPECT_EQ(PERT_original_version(3, eqs), 4);
  EXPECT_EQ(eqs[0]->EarlyDate, 1);
  EXPECT_EQ(eqs[1]->EarlyDate, 2);
  EXPECT_EQ(eqs[2]->EarlyDate, 3);
  EXPECT_EQ(f.w.LateDate[2], 2);
  EXPECT_EQ(f.w.LateDate[3], 1);
  EXPECT_EQ(f.w.LateDate[4], 0);
  EXPECT_EQ(f.w.LateDate[0], 0);  // no equation of the array
  // The same through an array of values.
  Small g({"a", "b", "x", "y", "z"});
  g.eq("x", g.m->Bdd_and(g.v("a"), g.v("b")));
  g.eq("y", g.m->Bdd_or(g.v("x"), g.v("a")));
  g.eq("z", g.m->Bdd_not(g.v("y")));
  // These are copies of the equations, so the early dates land in the copies. The late dates are
  // still written into g's forest table.
  Bddexpression values[3] = {*g.w.exp_by_index(2), *g.w.exp_by_index(3), *g.w.exp_by_index(4)};
  EXPECT_EQ(PERT_original_version(3, values), 4);
  EXPECT_EQ(values[2].EarlyDate, 3);
  EXPECT_EQ(g.w.LateDate[2], 2);
}

TEST(Older, EdgeCases) {
  Bddexpression* none = nullptr;
  // An empty array returns 0 without dereferencing its single null element.
  EXPECT_EQ(PERT_original_version(0, &none), 0);
  Small f({"a", "x"});
  Bddexpression* x = f.eq("x", f.v("a"));
  EXPECT_EQ(PERT_original_version(1, &x), 2);
  EXPECT_EQ(x->EarlyDate, 1);
  EXPECT_EQ(x->getLateDate(), 0);
  // A starting date above the fixed point stays.
  Small g({"a", "b", "x", "y"});
  Bddexpression* eqs[] = {g.eq("x", g.v("a")), g.eq("y", g.v("b"))};
  // An early date already above what the reads require is not lowered by the relaxation.
  eqs[0]->EarlyDate = 7;
  PERT_original_version(2, eqs);
  EXPECT_EQ(eqs[0]->EarlyDate, 7);
  // Both arrays are shifted so that their minimum becomes 0. E = {2,3} becomes {0,1} and L = {1,5}
  // becomes {0,4}. The expected 4 is the largest shifted value.
  int32_t E[] = {2, 3}, L[] = {1, 5};
  EXPECT_EQ(normalise_min_min(2, E, L), 4);
  EXPECT_EQ(E[0], 0);
  EXPECT_EQ(E[1], 1);
  EXPECT_EQ(L[0], 0);
  EXPECT_EQ(L[1], 4);
  EXPECT_EQ(normalise_min_min(0, E, L), 0);
}

// x and y read each other. The call returns -1, prints both equations after the cycle banner on
// stdout, and leaves their early dates at 0.
TEST(Older, CycleReported) {
  Small f({"c", "d", "x", "y"});
  Bddexpression* eqs[] = {f.eq("x", f.m->Bdd_and(f.v("y"), f.v("c"))),
                          f.eq("y", f.m->Bdd_and(f.v("x"), f.v("d")))};
  testing::internal::CaptureStdout();
  EXPECT_EQ(PERT_original_version(2, eqs), -1);
  std::string out = testing::internal::GetCapturedStdout();
  std::ostringstream expected;
  expected << "CYCLE DE CAUSALITE SUR:\n" << *eqs[0] << "\n" << *eqs[1] << "\n\n";
  EXPECT_EQ(out, expected.str());
  EXPECT_EQ(eqs[0]->EarlyDate, 0);
  EXPECT_EQ(eqs[1]->EarlyDate, 0);
}

TEST(Older, EquationsWithoutIndexAreLeftOut) {
  // An equation of the array with an empty variable, another without any
  // forest: the relaxation reports them and writes nothing out of range.
  Small f({"a", "x"});
  Bddexpression* x = f.eq("x", f.v("a"));
  // This equation is attached to the forest but has no variable, and `detached` has no forest at
  // all. Both give error messages on stderr, while x is still dated normally.
  Bddexpression empty(&f.w);  // attached, no variable
  empty.dependances = {0, 1};
  Bddexpression detached;
  Bddexpression* eqs[] = {x, &empty, &detached};
  testing::internal::CaptureStderr();
  EXPECT_EQ(PERT_original_version(3, eqs), 2);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("INTERNAL ERROR in learn_upstream_dependance()\n"), std::string::npos);
  EXPECT_NE(err.find("INTERNAL ERROR in learn_downstream_dependance()\n"), std::string::npos);
  EXPECT_NE(err.find("internal error in Bddexpression::setLateDate(): no wood found!\n"),
            std::string::npos);
  EXPECT_EQ(x->EarlyDate, 1);
  int32_t E[2] = {0, 0};
  int cycle = 5;
  testing::internal::CaptureStderr();
  // A direct call on the equation without a variable returns 0 and clears the preset cycle flag.
  // Its stderr is captured only to keep it quiet.
  EXPECT_EQ(learn_upstream_dependance(2, E, empty, &cycle), 0);
  EXPECT_EQ(cycle, 0);
  testing::internal::GetCapturedStderr();
}

TEST(Older, AgreesWithTheForestDatingOnRandomForests) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    Random_forest rf(seed, Shape());
    std::vector<Bddexpression*> eqs;
    for (int32_t i : rf.w.exp_ids) eqs.push_back(rf.w.exp_table[i]);
    int32_t levels = PERT_original_version(int32_t(eqs.size()), eqs.data());
    std::vector<int32_t> early;
    for (Bddexpression* e : eqs) early.push_back(e->EarlyDate);
    // Early dates, late dates and levels are reset so that `compute_dates` starts from the same
    // state the relaxation had.
    for (Bddexpression* e : eqs) e->EarlyDate = 0;
    for (int32_t i = 0; i < rf.w.Nb_bdd_vars(); ++i) rf.w.LateDate[i] = 0;
    rf.w.update_nb_level(0);
    EXPECT_EQ(rf.w.compute_dates(), levels);
    for (size_t k = 0; k < eqs.size(); ++k) EXPECT_EQ(eqs[k]->EarlyDate, early[k]);
  }
}

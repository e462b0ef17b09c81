// Variables inserted inside the order and copies of whole forests.
#include <gtest/gtest.h>

#include "forest_testing.h"

using namespace forest_testing;

namespace {

// exp(n) is the equation at the n-th index of exp_ids.
void Ranks_agree(Bddexpressionwood& w) {
  int n = 0;
  for (int32_t i : w.exp_ids) EXPECT_EQ(w.exp(n++), w.exp_table[i]);
}

// A fresh generator seeded with seed draws 32 valuations, so the same seed always gives the same
// valuations. They are stored in vals, which is cleared first, and their Evaluate results are
// returned.
std::vector<std::map<String, int>> Values(Random_forest& rf, uint32_t seed,
                                          std::vector<std::map<String, int>>& vals) {
  std::mt19937 r(seed);
  std::vector<std::map<String, int>> result;
  vals.clear();
  for (int k = 0; k < 32; ++k) {
    vals.push_back(rf.Valuation(r));
    result.push_back(Evaluate(rf.w, vals.back()));
  }
  return result;
}

}  // namespace

TEST(Insertion, BeforeTheFirstVariable) {
  Random_forest rf(3, Shape());
  std::vector<std::map<String, int>> vals;
  auto before = Values(rf, 3, vals);
  bddpp_manager* m = rf.m;
  // reader is an equation that reads variable 0 before the insertion.
  int32_t reader = *rf.w.users[0].begin();
  // Inserting at 0 shifts every old index up by one. The new variable has no equation and no
  // readers, and if reader was 5 it is now 6, reading the old variable 0, which is now 1.
  bdd x = rf.w.New_var_before_by_index(0, "fresh");
  EXPECT_EQ(m->Index_var_by_bdd(x), 0);
  EXPECT_EQ(rf.w.exp_by_index(0), nullptr);
  EXPECT_TRUE(rf.w.users[0].empty());
  EXPECT_TRUE(rf.w.users[1].count(reader + 1));
  EXPECT_TRUE(rf.w.exp_by_index(reader + 1)->dependances.count(1));
  EXPECT_EQ(Inconsistencies(rf.w), "");
  Ranks_agree(rf.w);
  // The valuations are by name, so the shifted forest must give the same values.
  for (size_t k = 0; k < vals.size(); ++k) EXPECT_EQ(Evaluate(rf.w, vals[k]), before[k]);
}

TEST(Insertion, EveryFormOnRandomForests) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    Random_forest rf(seed, Shape());
    std::vector<std::map<String, int>> vals;
    auto before = Values(rf, seed, vals);
    bddpp_manager* m = rf.m;
    std::mt19937 r(seed);
    for (int k = 0; k < 4; ++k) {
      // at is drawn over the current count, which grows by one with each insertion.
      int32_t at = int32_t(r() % m->Nb_vars());
      String name = "n" + std::to_string(k);
      bdd x;
      int32_t expected = at;
      switch (k) {
        case 0: x = rf.w.New_var_before_by_index(at, name); break;
        case 1: x = rf.w.New_var_before_by_bdd(m->Bdd_var_by_index(at), name); break;
        // The "after" forms place the new variable at at + 1; the "before" forms at at.
        case 2: x = rf.w.New_var_after_by_index(at, name); expected = at + 1; break;
        default: x = rf.w.New_var_after_by_bdd(m->Bdd_var_by_index(at), name); expected = at + 1;
      }
      EXPECT_EQ(m->Index_var_by_bdd(x), expected);
      ASSERT_EQ(Inconsistencies(rf.w), "") << seed << " " << k;
      Ranks_agree(rf.w);
      // The check requires every late date to be zero after each insertion.
      for (int32_t i = 0; i < rf.w.Nb_bdd_vars(); ++i) EXPECT_EQ(rf.w.LateDate[i], 0);
    }
    for (size_t k = 0; k < vals.size(); ++k) EXPECT_EQ(Evaluate(rf.w, vals[k]), before[k]);
  }
}

TEST(Insertion, AbstractReadsMoveToo) {
  Bddexpressionwood w;
  for (const char* n : {"a", "b", "x"}) w.New_var_last(n);
  std::set<int32_t> reads{0, 1};
  new Bddexpression(2, &w, reads, "f", 0, 0);
  // b moves from 1 to 2 and x from 2 to 3, so the read set of x's abstract equation becomes {0,
  // 2}.
  w.New_var_before_by_index(1, "n");
  EXPECT_EQ(w.exp_by_index(3)->dependances, (std::set<int32_t>{0, 2}));
  EXPECT_EQ(Inconsistencies(w), "");
}

TEST(Insertion, RefusedByTheManager) {
  Bddexpressionwood w;
  for (const char* n : {"a", "b"}) w.New_var_last(n);
  testing::internal::CaptureStderr();
  // Index 5 is beyond the two variables, and the second call gives a name already in use.
  w.New_var_before_by_index(5, "n");
  w.New_var_before_by_bdd(w.manager->Bdd_var_by_index(0), "b");  // a known name
  std::string err = testing::internal::GetCapturedStderr();
  const std::string mismatch =
      "Internal error in update_bdd_vars(nouv_index):\nawaited 3 variables, found: 2\n";
  EXPECT_NE(err.find(mismatch), std::string::npos);
  // The mismatch message must also be the last text written to stderr, and neither call may add a
  // variable.
  EXPECT_EQ(err.rfind(mismatch), err.size() - mismatch.size());
  EXPECT_EQ(w.Nb_bdd_vars(), 2);
}

TEST(Copies, OwnManagerAndSharedManager) {
  for (int shared = 0; shared < 2; ++shared)
    for (uint32_t seed = 1; seed <= 10; ++seed) {
      Random_forest rf(seed, Shape());
      rf.w.compute_dates();
      // The flag decides whether the copy made from a pointer shares the source's manager, which
      // the checks of manager and BddExp equality follow.
      rf.w.common_bdd_manager = shared;
      std::vector<std::map<String, int>> vals;
      auto before = Values(rf, seed, vals);
      {
        Bddexpressionwood copy(&rf.w);
        EXPECT_EQ(copy.manager == rf.m, bool(shared));
        EXPECT_EQ(copy.exp_ids, rf.w.exp_ids);
        EXPECT_EQ(copy.Nb_level(), rf.w.Nb_level());
        EXPECT_EQ(Inconsistencies(copy), "");
        for (int32_t i : copy.exp_ids) {
          Bddexpression* a = copy.exp_table[i];
          Bddexpression* b = rf.w.exp_table[i];
          EXPECT_EQ(a->wood, &copy);
          EXPECT_EQ(a->EarlyDate, b->EarlyDate);
          EXPECT_EQ(a->getLateDate(), b->getLateDate());
          EXPECT_EQ(a->debug_in_string(), b->debug_in_string());
          EXPECT_EQ(a->BddExp == b->BddExp, bool(shared));
        }
        for (size_t k = 0; k < vals.size(); ++k) EXPECT_EQ(Evaluate(copy, vals[k]), before[k]);
      }
      // The source is untouched by the copy's end.
      EXPECT_EQ(Inconsistencies(rf.w), "");
      for (size_t k = 0; k < vals.size(); ++k) EXPECT_EQ(Evaluate(rf.w, vals[k]), before[k]);
      rf.w.common_bdd_manager = 0;
    }
}

TEST(Copies, Assignment) {
  Random_forest a(1, Shape()), b(2, Shape());
  std::vector<std::map<String, int>> vals;
  auto before = Values(b, 5, vals);
  // Assignment gives a its own manager, distinct from b's, yet the same values per valuation.
  a.w = b.w;
  EXPECT_NE(a.w.manager, b.w.manager);
  EXPECT_EQ(Inconsistencies(a.w), "");
  for (size_t k = 0; k < vals.size(); ++k) EXPECT_EQ(Evaluate(a.w, vals[k]), before[k]);
  Bddexpressionwood& self = a.w;
  bddpp_manager* m = a.w.manager;
  // A self-assignment through a reference must keep the manager and the values.
  a.w = self;
  EXPECT_EQ(a.w.manager, m);
  for (size_t k = 0; k < vals.size(); ++k) EXPECT_EQ(Evaluate(a.w, vals[k]), before[k]);
  // A copy of an abstract equation keeps its reads and definition.
  Bddexpressionwood w;
  for (const char* n : {"a", "x"}) w.New_var_last(n);
  std::set<int32_t> reads{0};
  new Bddexpression(1, &w, reads, "f", 0, 0);
  // The copy constructor taking a reference keeps the abstract equation's reads and definition
  // name.
  Bddexpressionwood c(w);
  EXPECT_EQ(c.exp_by_index(1)->dependances, reads);
  EXPECT_EQ(c.exp_by_index(1)->getExpDef(), "f");
  EXPECT_EQ(Inconsistencies(c), "");
}

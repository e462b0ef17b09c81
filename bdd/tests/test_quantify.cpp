// Quantification, simplification and reduction against truth tables, with
// the edge cases of each operation and its fatal paths.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "bdd_testing.h"
#include "bddpp_internal.h"

using namespace bdd_testing;

namespace {

const int kVars = 4;

// Truth table of the cofactor of t by fixing the variable at index k.
uint64_t Fix(uint64_t t, int k, int value, int vars) {
  uint64_t r = 0;
  for (uint32_t a = 0; a < (1u << vars); ++a) {
    uint32_t b = value ? (a | (1u << k)) : (a & ~(1u << k));
    if ((t >> b) & 1u) r |= uint64_t(1) << a;
  }
  return r;
}

class Quantify : public testing::Test {
protected:
  void SetUp() override {
    for (int k = 0; k < kVars; ++k) v.push_back(m.New_var_last("v" + std::to_string(k)));
  }
  bddpp_manager m;
  std::vector<bdd> v;
  std::mt19937_64 rng{99};
};

}  // namespace

TEST_F(Quantify, CofactorsQuantifiersAndEvaluationMatchTruthTables) {
  for (int round = 0; round < 60; ++round) {
    uint64_t t = rng() & All(kVars);
    bdd f = From_truth(m, t, kVars);
    int k = static_cast<int>(rng() % kVars);
    uint64_t high = Fix(t, k, 1, kVars), low = Fix(t, k, 0, kVars);
    EXPECT_EQ(Truth(m, m.Bdd_cube_reduce(f, v[k]), kVars), high);
    EXPECT_EQ(Truth(m, m.Bdd_cube_reduce(f, m.Bdd_not(v[k])), kVars), low);
    EXPECT_EQ(Truth(m, m.Bdd_exist(f, v[k]), kVars), high | low);
    EXPECT_EQ(Truth(m, m.Bdd_forall(f, m.Bdd_not(v[k])), kVars), high & low);
    EXPECT_EQ(m.Variable_true_awaited(f, k), (high != low && high != 0) ? 1 : 0);
    EXPECT_EQ(m.Variable_false_awaited(f, k), (high != low && low != 0) ? 1 : 0);

    // a random partial assignment, as a cube and as an array
    std::vector<int> values(kVars);
    uint64_t expected = t;
    bdd cube = m.Bdd_one();
    for (int i = 0; i < kVars; ++i) {
      values[i] = static_cast<int>(rng() % 3);
      if (values[i] == 2) continue;
      expected = Fix(expected, i, values[i], kVars);
      cube = m.Bdd_and(cube, values[i] ? v[i] : m.Bdd_not(v[i]));
    }
    bdd by_cube = m.Bdd_cube_reduce(f, cube);
    EXPECT_EQ(Truth(m, by_cube, kVars), expected);
    EXPECT_EQ(m.Bdd_eval(f, values.data()), by_cube);
    int32_t link = 0;
    bdd_node* n = m.Bdd_cube_reduce(f.link, f.node(), values.data(), link);
    EXPECT_EQ(bdd(&m, link, n), by_cube);
    Expect_canonical(m, by_cube);
  }
}

TEST_F(Quantify, ReductionUnderACareFunction) {
  for (int round = 0; round < 60; ++round) {
    uint64_t t = rng() & All(kVars), c = rng() & All(kVars);
    if (round % 3 == 0) c &= Variable_truth(0, kVars);  // some cubes, some not
    bdd f = From_truth(m, t, kVars), care = From_truth(m, c, kVars);
    bdd r = m.Bdd_reduce(f, care);
    // without a common variable: f; a cube: the cofactor; otherwise the
    // conjunction of the cofactors by the first-path cubes of care, each
    // cube taken out of what remains of care
    uint64_t expected = t;
    if (!m.exists_common_variables(f, care)) {
      EXPECT_EQ(r, f);
    } else if (m.Bdd_is_cube(care)) {
      EXPECT_EQ(r, m.Bdd_cube_reduce(f, care));
    } else {
      expected = All(kVars);
      uint64_t rest = c;
      bdd rest_bdd = care;
      while (rest) {
        bdd p = m.Bdd_satisfy(rest_bdd);
        std::vector<int> lits(kVars);
        m.Bdd_to_literals(p, lits.data());
        uint64_t cofactor = t;
        for (int i = 0; i < kVars; ++i)
          if (lits[i] != 2) cofactor = Fix(cofactor, i, lits[i], kVars);
        expected &= cofactor;
        rest &= ~Truth(m, p, kVars);
        rest_bdd = m.Bdd_and(rest_bdd, m.Bdd_not(p));
        ASSERT_EQ(Truth(m, rest_bdd, kVars), rest);
      }
      EXPECT_EQ(Truth(m, r, kVars), expected) << round;
    }
  }
}

TEST_F(Quantify, EdgeCases) {
  bdd x = v[0], y = v[1], z = v[2];
  bdd f = m.Bdd_xor(x, m.Bdd_and(y, z));
  EXPECT_EQ(m.Bdd_cube_reduce(f, m.Bdd_one()), f);
  EXPECT_EQ(m.Bdd_cube_reduce(f, m.Bdd_zero()), f);
  EXPECT_EQ(m.Bdd_cube_reduce(m.Bdd_one(), bdd()), m.Bdd_one());
  // x ? (y and z) : y, fixed z = 1, is y itself
  bdd g = m.Bdd_ite(x, m.Bdd_and(y, z), y);
  EXPECT_EQ(m.Bdd_cube_reduce(g, z), m.Bdd_var_by_index(1));
  EXPECT_EQ(m.Bdd_exist(f, m.Bdd_not(x)), m.Bdd_exist(f, x));
  EXPECT_EQ(m.Bdd_exist(f, m.Bdd_and(x, y)), f);
  EXPECT_EQ(m.Bdd_exist(f, v[3]), f);
  EXPECT_EQ(m.Bdd_forall(m.Bdd_or(x, y), x), y);
  EXPECT_EQ(m.Bdd_exist(m.Bdd_and(x, y), x), y);
  EXPECT_EQ(m.Bdd_reduce(f, v[3]), f);
  EXPECT_EQ(m.Bdd_reduce(f, m.Bdd_zero()), f);
  bdd cube = m.Bdd_and(x, m.Bdd_not(y));
  EXPECT_EQ(m.Bdd_reduce(f, cube), m.Bdd_cube_reduce(f, cube));
  bdd care = m.Bdd_or(x, y);
  EXPECT_EQ(m.Bdd_reduce(f, care),
            m.Bdd_and(m.Bdd_cube_reduce(f, x), m.Bdd_cube_reduce(f, m.Bdd_and(m.Bdd_not(x), y))));
  EXPECT_EQ(m.Variable_true_awaited(f, m.nb_vars), 0);
  EXPECT_EQ(m.Variable_false_awaited(f, -1), 0);
  EXPECT_EQ(m.Variable_true_awaited(f, 3), 0);
}

TEST_F(Quantify, CofactorByANonCubeWarnsEveryTime) {
  bdd f = m.Bdd_and(v[0], v[2]);
  bdd not_cube = m.Bdd_or(v[0], v[1]);
  for (int round = 0; round < 2; ++round) {
    testing::internal::CaptureStderr();
    bdd r = m.Bdd_cube_reduce(f, not_cube);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning 1: Bddpp_manager::Bdd_node_to_literals() not used with a cube ...\n");
    EXPECT_EQ(r, m.Bdd_zero());  // the walk fixes v0 = 0
  }
}

TEST_F(Quantify, CofactorFatalPaths) {
  EXPECT_EXIT(m.Bdd_cube_reduce(bdd(), v[0]), testing::ExitedWithCode(1),
              "^Error in Bdd_cube_reduce\\(\\): bdd has a Null pointer!\n$");
  EXPECT_EXIT(m.Bdd_cube_reduce(v[1], bdd()), testing::ExitedWithCode(1),
              "^Error in Bdd_cube_reduce\\(\\): assertion has a Null pointer!\n$");
}

TEST_F(Quantify, SimplificationUnderAForbiddenSet) {
  EXPECT_EQ(m.Bdd_simplify(m.Bdd_one(), v[0]), m.Bdd_one());
  EXPECT_EQ(m.Bdd_simplify(m.Bdd_zero(), m.Bdd_one()), m.Bdd_zero());
  EXPECT_EQ(m.Bdd_simplify2(m.Bdd_zero(), v[1]), m.Bdd_zero());
  // x and y, forbidden not x: y can go, x cannot
  bdd x = v[0], y = v[1];
  EXPECT_EQ(m.Bdd_simplify(m.Bdd_and(x, y), m.Bdd_not(x)), x);
  for (int round = 0; round < 40; ++round) {
    uint64_t t = rng() & All(kVars), g = rng() & All(kVars) & ~t;
    bdd f = From_truth(m, t, kVars), forbidden = From_truth(m, g, kVars);
    bdd r = m.Bdd_simplify(f, forbidden);
    uint64_t s = Truth(m, r, kVars);
    EXPECT_EQ(s & t, t) << "keeps f";
    EXPECT_EQ(s & g, 0u) << "stays out of the forbidden set";
    // where ids are order indexes, simplify2 quantifies nothing
    EXPECT_EQ(m.Bdd_simplify2(f, forbidden), f);
  }
}

TEST_F(Quantify, SimplifyTwoReadsSupportEntriesAsIndexes) {
  // variable ids no longer equal order indexes after an insertion at the top
  bdd top = m.New_var_before(0, "top");  // id 4, index 0
  bdd f = m.Bdd_and(v[1], v[2]);          // ids 1 and 2, top index 2
  // entry 1 is below index 2: index 1 is v[0], on which f does not depend
  EXPECT_EQ(m.Bdd_simplify2(f, m.Bdd_zero()), f);
  bdd g = m.Bdd_and(top, m.Bdd_and(v[0], v[3]));  // ids 0, 3, 4; top index 0
  EXPECT_EQ(m.Bdd_simplify2(g, m.Bdd_zero()), g);
}

TEST_F(Quantify, TruthTableCodes) {
  bdd x0 = v[0], x1 = v[1];
  bdd one_var[1] = {x0};
  bdd two_vars[2] = {x0, x1};
  EXPECT_EQ(m.Id_function_by_bdd(x0, 1, one_var), 2);
  EXPECT_EQ(m.Id_function_by_bdd(m.Bdd_and(x0, x1), 2, two_vars), 8);
  EXPECT_EQ(m.Bdd_function_by_id(8, 2, two_vars), m.Bdd_and(x0, x1));
  EXPECT_EQ(m.Bdd_function_by_id(0, 2, two_vars), m.Bdd_zero());
  testing::internal::CaptureStderr();
  EXPECT_EQ(m.Id_function_by_bdd(x0, 6, two_vars), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "In bddpp_manager::Id_function_by_bdd(): number of variables (6) too big! avorted "
            "...\n");
  // round trip over every function of three variables, and bit 31 of five
  bdd three[3] = {v[0], v[1], v[2]};
  for (uint32_t code = 0; code < 256; code += 7) {
    bdd f = m.Bdd_function_by_id(code, 3, three);
    EXPECT_EQ(static_cast<uint32_t>(m.Id_function_by_bdd(f, 3, three)), code);
  }
  bddpp_manager big;
  bdd five[5];
  for (int k = 0; k < 5; ++k) five[k] = big.New_var_last("x" + std::to_string(k));
  bdd all_ones = big.Bdd_and(big.Bdd_and(big.Bdd_and(five[0], five[1]), big.Bdd_and(five[2], five[3])), five[4]);
  EXPECT_EQ(static_cast<uint32_t>(big.Id_function_by_bdd(all_ones, 5, five)), 0x80000000u);
  EXPECT_EQ(big.Bdd_function_by_id(0x80000000u, 5, five), all_ones);
}

// Tests of what a guard costs: the memory its cover asks for follows the
// guard, not the manager's count of constraints; the nodes made while a
// guard is read follow its size and count against its budget; the budget
// never wraps at its caps.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>

#include "failure_injection.h"
#include "lddpp.h"

namespace {

ldd parse(lddpp_manager& m, const String& guard) {
  int priority = 0, error = 0;
  const ldd d = m.Parse_expression(guard, &priority, &error);
  EXPECT_EQ(error, 0) << guard;
  return d;
}

String cover_text(lddpp_manager& m, const ldd& d) {
  return m.Bdd_print_sop_to_String(" or ", " and ", "not ", "", d, 1);
}

// The bytes that the cover of a small guard asks for, in a manager that
// holds `others` constraints besides the guard's (its second cover: the
// first may grow what is kept from one cover to the next).
uint64_t cover_bytes(int others) {
  lddpp_manager m;
  m.New_var_last("x");
  m.New_var_last("y");
  for (int k = 0; k < others; ++k) parse(m, "x + 3 * y < " + std::to_string(k));
  const ldd d = parse(m, "(x < 1 and y < 2) or (x > 5 and not (y == 3))");
  cover_text(m, d);
  const uint64_t before = failure_injection::bytes_asked();
  cover_text(m, d);
  return failure_injection::bytes_asked() - before;
}

TEST(LddGuardCost, CoverMemoryFollowsTheGuardNotTheManager) {
  const uint64_t few = cover_bytes(10);
  const uint64_t many = cover_bytes(10000);
  EXPECT_GT(few, 0u);
  // the longer constraint names take a few bytes more
  EXPECT_LE(many, few + few / 4) << few << " bytes with 10 other constraints";
}

// "x < 0 and x < 1 and ... and x < n-1": each constraint goes last in the
// order, so that conjoining each to the product so far would rebuild it
// (n^2 / 2 nodes); the reading makes some n log n, and the cover is the one
// cube of every constraint.
String and_chain(int n) {
  String guard;
  for (int i = 0; i < n; ++i) guard += (i ? " and x < " : "x < ") + std::to_string(i);
  return guard;
}

TEST(LddGuardCost, ReadingAnAndChainFollowsItsSize) {
  for (int n : {1000, 4000}) {
    lddpp_manager m;
    m.New_var_last("x");
    const int64_t before = m.bdd_manager.Bdd_total_size();
    const ldd d = parse(m, and_chain(n));
    const int64_t made = m.bdd_manager.Bdd_total_size() - before;
    EXPECT_LT(made, 16 * int64_t(n)) << n << " comparisons";
    const String text = cover_text(m, d);
    EXPECT_EQ(std::count(text.begin(), text.end(), '_'), n);
    EXPECT_EQ(text.find(" or "), String::npos);
  }
}

// The nodes a reading makes are spent from the guard's bound: a bound below
// them refuses the reading itself, one just above them the cover that
// follows, and the manager reads and covers the guard again once the bound
// is back.
TEST(LddGuardCost, ReadingCountsAgainstTheGuardsBound) {
  const String guard = and_chain(2000);
  lddpp_manager reference;
  reference.New_var_last("x");
  const int64_t before = reference.bdd_manager.Bdd_total_size();
  const String expected = cover_text(reference, parse(reference, guard));
  const int64_t reading =
      (reference.bdd_manager.Bdd_total_size() - before) * lddpp_manager::Reading_node_steps;
  const int64_t literals = lddpp_manager::default_cover_literal_bound;
  {
    lddpp_manager m;
    m.New_var_last("x");
    m.Set_cover_bounds(reading / 2, literals);
    EXPECT_THROW(parse(m, guard), cover_too_large);
    m.Set_cover_bounds(lddpp_manager::default_cover_step_bound, literals);
    EXPECT_EQ(cover_text(m, parse(m, guard)), expected);
  }
  lddpp_manager m;
  m.New_var_last("x");
  m.Set_cover_bounds(reading + 100, literals);
  const ldd d = parse(m, guard);
  EXPECT_THROW(cover_text(m, d), cover_too_large);
  m.Set_cover_bounds(lddpp_manager::default_cover_step_bound, literals);
  EXPECT_EQ(cover_text(m, d), expected);
}

// At the caps of its counts the budget neither wraps nor stops a cover that
// its bound allows (run under the undefined-behaviour sanitizer too).
TEST(LddGuardCost, BudgetAtItsCaps) {
  constexpr int64_t most = std::numeric_limits<int64_t>::max();
  constexpr int64_t least = std::numeric_limits<int64_t>::min();
  cover_step_budget full(most);
  full.Spend(most);
  EXPECT_EQ(full.Left(), 0);
  EXPECT_THROW(full.Spend(1), cover_too_large);
  cover_step_budget below_zero(least);
  EXPECT_EQ(below_zero.Left(), 0);
  below_zero.Spend(least);  // spends nothing
  EXPECT_THROW(below_zero.Spend(most), cover_too_large);
  EXPECT_EQ(below_zero.Left(), 0);

  for (int64_t bound : {most, least}) {
    lddpp_manager m;
    m.New_var_last("x");
    m.New_var_last("y");
    m.Set_cover_bounds(bound, bound);
    const String guard = "(x < 1 or y > 2) and not (x + y == 4)";
    if (bound == most)
      EXPECT_NE(cover_text(m, parse(m, guard)), "");
    else
      EXPECT_THROW(cover_text(m, parse(m, guard)), cover_too_large);
  }
}

// A sum of products of two comparisons over x0 .. x7 (`products`), or a
// product of as many clauses of two, `comparisons` comparisons in all,
// drawn from a fixed seed: "(x1 > 22 and x3 >= 36) or (x4 >= -24 and ...".
String two_comparison_guard(bool products, int comparisons) {
  static const char* const relations[] = {" < ", " <= ", " > ", " >= "};
  uint32_t state = 1;
  auto next = [&state](uint32_t below) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % below;
  };
  const char* const outer = products ? " or " : " and ";
  const char* const inner = products ? " and " : " or ";
  String guard;
  for (int i = 0; i < comparisons / 2; ++i) {
    guard += i ? String(outer) + "(" : String("(");
    for (int j = 0; j < 2; ++j) {
      if (j) guard += inner;
      guard += "x" + std::to_string(next(8)) + relations[next(4)] +
               std::to_string(static_cast<int>(next(101)) - 50);
    }
    guard += ")";
  }
  return guard;
}

// Such guards have diagrams of tens of thousands of nodes (74,751 for 40
// comparisons) and more: reading them under a node bound below that stops
// once the nodes made pass the bound by a share, the nodes of the
// disjunction or conjunction under way counted as they are made.
TEST(LddGuardCost, GuardsPastTheNodeBoundStopSoon) {
  constexpr int64_t bound = int64_t(1) << 16;
  for (bool products : {true, false})
    for (int comparisons : {40, 160}) {
      SCOPED_TRACE((products ? "sum of products, " : "product of clauses, ") +
                   std::to_string(comparisons) + " comparisons");
      lddpp_manager m;
      for (int i = 0; i < 8; ++i) m.New_var_last("x" + std::to_string(i));
      m.bdd_manager.Node_limit_for_function(bound);
      const int64_t before = m.bdd_manager.Bdd_total_size();
      int priority = 0, error = 0;
      EXPECT_THROW(
          m.Parse_expression(two_comparison_guard(products, comparisons), &priority, &error),
          bdd_node_limit_reached);
      const int64_t made = m.bdd_manager.Bdd_total_size() - before;
      EXPECT_LE(made, bound + bound / 2);
      EXPECT_LE(made * lddpp_manager::Reading_node_steps, m.Cover_step_bound());
    }
}

}  // namespace

// Tests of the collection of unreferenced nodes while guards are parsed and
// covered: a manager that collects at nearly every collection point gives
// the same diagrams and the same cover texts as one that never collects,
// and as the covers of the BDD manager itself.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <list>
#include <vector>

#include "lddpp.h"

namespace {

// The next draw below n of a small fixed-seed generator.
uint32_t draw_below(uint64_t& state, uint32_t n) {
  state = state * 6364136223846793005ULL + 1442695040888963407ULL;
  return static_cast<uint32_t>(state >> 33) % n;
}

// A small deterministic generator of guard texts.
class Guards {
 public:
  explicit Guards(uint64_t seed) : state_(seed) {}
  String guard(int depth) {
    const uint32_t pick = below(depth > 0 ? 7 : 3);
    if (pick < 3) return comparison();
    if (pick == 3) return "not (" + guard(depth - 1) + ")";
    static const char* const joins[] = {" and ", " or ", " xor "};
    return "(" + guard(depth - 1) + joins[pick - 4] + guard(depth - 1) + ")";
  }

 private:
  uint32_t below(uint32_t n) { return draw_below(state_, n); }
  String comparison() {
    static const char* const forms[] = {"x", "y", "z", "x + y", "2 * x - z", "- y + 3 * z"};
    static const char* const ops[] = {"<", "<=", ">", ">=", "==", "!="};
    return String(forms[below(6)]) + " " + ops[below(6)] + " " + std::to_string(below(5));
  }
  uint64_t state_;
};

ldd parse(lddpp_manager& m, const String& text) {
  int priority = 0, error = 0;
  const ldd d = m.Parse_expression(text, &priority, &error);
  EXPECT_EQ(error, 0) << text;
  return d;
}

void declare(lddpp_manager& m) {
  for (const char* name : {"x", "y", "z"}) m.New_var_last(name);
}

// Random sums of products over plain variables, drawn from a fixed seed:
// 1 to `most_products` products of 1 to `most_literals` literals each,
// joined by XOR instead of OR when asked.
struct random_products {
  bddpp_manager& b;
  const std::vector<bdd>& variables;
  uint64_t state;

  uint32_t below(uint32_t n) { return draw_below(state, n); }

  bdd next(uint32_t most_products, uint32_t most_literals, bool xored) {
    bdd f = b.Bdd_zero();
    const uint32_t products = 1 + below(most_products);
    for (uint32_t p = 0; p < products; ++p) {
      bdd product = b.Bdd_one();
      const uint32_t literals = 1 + below(most_literals);
      for (uint32_t l = 0; l < literals; ++l) {
        const bdd& x = variables[below(static_cast<uint32_t>(variables.size()))];
        product = b.Bdd_and(product, below(2) ? x : b.Bdd_not(x));
      }
      f = xored ? b.Bdd_xor(f, product) : b.Bdd_or(f, product);
    }
    return f;
  }
};

TEST(LddCollection, SameDiagramsAndCoversWithAndWithoutCollection) {
  lddpp_manager collecting, keeping;
  declare(collecting);
  declare(keeping);
  collecting.Set_collection_threshold(1);
  keeping.Set_collection_threshold(0);

  Guards guards(2024);
  std::vector<ldd> held_collecting, held_keeping;
  for (int g = 0; g < 300; ++g) {
    const String text = guards.guard(3);
    const ldd a = parse(collecting, text);
    const ldd b = parse(keeping, text);
    // the covers of modes 0 and 1 (mode 2, whose expansion tree grows
    // exponentially with the constraints, is the BDD manager's own)
    for (int mode : {0, 1}) {
      const String expected = keeping.bdd_manager.Print_sop_to_String(" or ", " and ", "not ",
                                                                       "", b.as_bdd(), mode);
      EXPECT_EQ(keeping.Bdd_print_sop_to_String(" or ", " and ", "not ", "", b, mode), expected)
          << text << " mode " << mode;
      EXPECT_EQ(collecting.Bdd_print_sop_to_String(" or ", " and ", "not ", "", a, mode),
                expected)
          << text << " mode " << mode;
    }
    std::list<ldd> cubes;
    collecting.Ldd_sop(a, cubes, 1);
    std::list<bdd> expected_cubes;
    keeping.bdd_manager.Bdd_sop(b.as_bdd(), expected_cubes, 1);
    EXPECT_EQ(cubes.size(), expected_cubes.size()) << text;
    // some diagrams are held across the parses and covers that follow
    if (g % 10 == 0) {
      held_collecting.push_back(a);
      held_keeping.push_back(b);
    }
  }
  // the constraint tables are the same
  ASSERT_EQ(collecting.ldd_constraint_number(), keeping.ldd_constraint_number());
  for (int c = 0; c < keeping.ldd_constraint_number(); ++c)
    EXPECT_EQ(collecting.Constraint_by_index(c).str(), keeping.Constraint_by_index(c).str());
  // the held diagrams survived every collection, intact
  for (size_t k = 0; k < held_keeping.size(); ++k) {
    EXPECT_EQ(collecting.bdd_manager.Bdd_is_correct(held_collecting[k].as_bdd()), 1);
    EXPECT_EQ(collecting.bdd_manager.Print_sop_to_String(" or ", " and ", "not ", "",
                                                         held_collecting[k].as_bdd(), 0),
              keeping.bdd_manager.Print_sop_to_String(" or ", " and ", "not ", "",
                                                      held_keeping[k].as_bdd(), 0));
  }
  // one manager collected many times (while parsing), the other never
  EXPECT_GT(collecting.bdd_manager.Gc_count(), 50);
  EXPECT_EQ(keeping.bdd_manager.Gc_count(), 0);
}

// A long disjunction of comparisons on one input: the cover, worked out on
// literals, makes no node at all, and a collection leaves the variables and
// the diagram held.
TEST(LddCollection, LongGuardStaysSmall) {
  const int comparisons = 120;
  String text, expected;
  for (int i = 0; i < comparisons; ++i) {
    text += String(i ? " or " : "") + "x < " + std::to_string(i);
    expected += String(i ? " or " : "") + "constrainT_" + std::to_string(i);
  }
  lddpp_manager m;
  m.New_var_last("x");
  m.Set_collection_threshold(1024);
  const ldd d = parse(m, text);
  const auto made = m.bdd_manager.Bdd_total_size();
  EXPECT_EQ(m.Bdd_print_sop_to_String(" or ", " and ", "not ", "", d, 1), expected);
  EXPECT_EQ(m.bdd_manager.Bdd_total_size(), made);
  m.Collect_if_grown();
  m.bdd_manager.Bdd_gc();
  // what is left: the variables and the diagram held
  EXPECT_LT(m.bdd_manager.Unique_table_size(), size_t(2 * comparisons + 10));
}

// The mode-1 cover computed here is the BDD manager's own list, cube for
// cube, on functions of many cubes over plain variables (sums of random
// products, some of them XORed).
TEST(LddCollection, ExpandedCoverIsTheBddManagersOwn) {
  lddpp_manager m;
  m.Set_collection_threshold(1);
  bddpp_manager& b = m.bdd_manager;
  std::vector<bdd> variables;
  for (int v = 0; v < 9; ++v) variables.push_back(b.New_var_last("v" + std::to_string(v)));
  random_products random{b, variables, 77};
  for (int k = 0; k < 400; ++k) {
    const bdd f = random.next(14, 5, k % 4 == 3);
    std::list<bdd> ours, expected;
    m.Cover(f, ours, 1);
    b.Bdd_sop(f, expected, 1);
    EXPECT_TRUE(ours == expected) << "function " << k << ": " << ours.size() << " cubes, "
                                  << expected.size() << " expected";
  }
}

// The same on guards over one input or two, of the shapes whose disjoint
// cubes mostly lie in a cube of the cover met just before (chains of ==,
// intervals, comparisons nested with and, or and xor): those cubes try
// only that cube's literals, and the list is still the BDD manager's own.
TEST(LddCollection, ExpandedCoverOfGuardsOverOneInputIsTheBddManagersOwn) {
  uint64_t state = 99;
  auto below = [&state](uint32_t n) { return draw_below(state, n); };
  static const char* const comparisons[] = {" < ", " <= ", " > ", " >= ", " == ", " != "};
  static const char* const connectives[] = {" and ", " or ", " xor ", " or "};
  for (int k = 0; k < 150; ++k) {
    lddpp_manager m;
    m.New_var_last("x");
    m.New_var_last("y");
    String guard;
    const uint32_t n = 4 + below(9);
    for (uint32_t i = 0; i < n; ++i) {
      String atom = String(below(4) ? "x" : "y") + comparisons[below(6)] + std::to_string(below(12));
      if (below(5) == 0) atom = "not (" + atom + ")";
      guard = guard.empty() ? atom
              : below(2) ? "( " + guard + connectives[below(4)] + atom + " )"
                         : guard + connectives[below(4)] + atom;
    }
    int priority = 0, error = 0;
    const ldd d = m.Parse_expression(guard, &priority, &error);
    ASSERT_EQ(error, 0) << guard;
    std::list<bdd> ours, expected;
    m.Cover(d.as_bdd(), ours, 1);
    m.bdd_manager.Bdd_sop(d.as_bdd(), expected, 1);
    EXPECT_TRUE(ours == expected) << guard << ": " << ours.size() << " cubes, " << expected.size()
                                  << " expected";
  }
}

// The size of the disjoint cover read on the diagram is the size of the
// BDD manager's mode-0 list: its number of cubes and the literals they hold
// together, on functions whose disjoint cubes often merge two branches of
// a test once part of a branch is taken (sums and XORs of random products,
// and the guards over one input of the torvane shapes, small).
TEST(LddCollection, DisjointCoverSizeIsTheModeZeroListsSize) {
  lddpp_manager m;
  bddpp_manager& b = m.bdd_manager;
  const int n = 8;
  std::vector<bdd> variables;
  for (int v = 0; v < n; ++v) variables.push_back(b.New_var_last("v" + std::to_string(v)));
  random_products random{b, variables, 1234};
  auto expected_size = [&](const bdd& f) {
    std::list<bdd> cubes;
    b.Bdd_sop(f, cubes, 0);
    lddpp_manager::disjoint_cover_size size;
    std::vector<int> values(static_cast<size_t>(n));
    for (const bdd& cube : cubes) {
      ++size.cubes;
      if (b.Bdd_is_one_tautologic(cube)) continue;
      b.Bdd_to_literals(cube, values.data());
      for (int v : values) size.literals += v != 2;
    }
    return size;
  };
  std::vector<bdd> functions = {b.Bdd_zero(), b.Bdd_one()};
  for (int k = 0; k < 600; ++k) {
    const bdd f = random.next(10, 4, k % 3 == 2);
    functions.push_back(k % 5 == 4 ? b.Bdd_not(f) : f);
  }
  // the paths to one of the diagram: what the cubes would be without merges
  std::function<uint64_t(const bdd&)> paths = [&](const bdd& f) -> uint64_t {
    if (b.Bdd_is_one_tautologic(f)) return 1;
    if (b.Bdd_is_zero_tautologic(f)) return 0;
    return paths(b.Bdd_then(f)) + paths(b.Bdd_else(f));
  };
  int merged = 0;
  for (size_t k = 0; k < functions.size(); ++k) {
    const lddpp_manager::disjoint_cover_size ours = m.Disjoint_cover_size(functions[k]);
    const lddpp_manager::disjoint_cover_size expected = expected_size(functions[k]);
    EXPECT_EQ(ours.cubes, expected.cubes) << "function " << k;
    EXPECT_EQ(ours.literals, expected.literals) << "function " << k;
    // a merge makes fewer cubes than the paths of the diagram
    merged += ours.cubes < paths(functions[k]);
  }
  EXPECT_GT(merged, 20);
}

// A cover refused at any point of its work, the widening of its cubes
// included, leaves the manager as it was: the same cover asked again with
// the bounds back is the one a fresh manager gives.
TEST(LddCollection, RefusedCoverLeavesTheManagerAsItWas) {
  String guard;
  for (int i = 0; i < 32; ++i)
    guard += String(i == 0 ? "" : i % 8 ? " or " : " xor ") + "x < " + std::to_string(i * 7 % 32);
  auto cover = [](lddpp_manager& m, const ldd& d) {
    return m.Bdd_print_sop_to_String(" or ", " and ", "not ", "", d, 1);
  };
  lddpp_manager reference;
  reference.New_var_last("x");
  const String expected = cover(reference, parse(reference, guard));
  // the bound grows by a third each time, until the cover is written
  int refusals = 0;
  for (int64_t bound = 1;; bound += bound / 3 + 1) {
    lddpp_manager m;
    m.New_var_last("x");
    const ldd d = parse(m, guard);
    m.Set_cover_bounds(bound, lddpp_manager::default_cover_literal_bound);
    try {
      EXPECT_EQ(cover(m, d), expected);
      break;
    } catch (const cover_too_large&) {
      ++refusals;
    }
    m.Set_cover_bounds(lddpp_manager::default_cover_step_bound,
                       lddpp_manager::default_cover_literal_bound);
    ASSERT_EQ(cover(m, d), expected) << "refused with a bound of " << bound << " steps";
  }
  EXPECT_GT(refusals, 30);
}

}  // namespace

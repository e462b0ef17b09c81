// Covers under a bound on their work and with collection between their
// steps; covers written cube by cube.

#include "bddpp_internal.h"
#include "bdd_testing.h"
#include "bddpp_tables.h"
#include "bddpp_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace {

// `count` such functions over `vars` new variables, with a fixed seed.
std::vector<bdd> random_functions(bddpp_manager& m, int vars, int rows, int count, unsigned seed) {
  std::vector<bdd> x;
  for (int i = 0; i < vars; ++i) x.push_back(m.New_var_last("v" + std::to_string(i)));
  std::mt19937 random(seed);
  std::vector<bdd> functions;
  for (int k = 0; k < count; ++k)
    functions.push_back(bdd_testing::Random_cover(m, x, rows, random));
  return functions;
}

String written(bddpp_manager& m, const bdd& f, int mode) {
  std::ostringstream out;
  m.Write_sop(out, " | ", " & ", "!", "", f, "<", ">", mode);
  return out.str();
}

String dotted(const String& s) { return substitute_string(s, " & ", "."); }

// A cover whose text is several times the piece the writer hands on at once
// (the parity of 14 variables: 8,192 cubes, some 880 KB) is written whole and
// in order: taken cube by cube and from the memo, with a filter of each
// piece, and in the gathering form after a text already there, which goes
// first.
TEST(CoverStreaming, LongCoverWrittenInPiecesIsThePrintedText) {
  bddpp_manager m;
  bdd parity = m.Bdd_zero();
  for (int i = 0; i < 14; ++i) parity = m.Bdd_xor(parity, m.New_var_last("p" + std::to_string(i)));
  const String text = m.Print_sop_to_String_pref_suff(" | ", " & ", "!", "", parity, "<", ">", 0);
  ASSERT_GT(text.size(), size_t(1) << 19);
  m.Set_caches(false);
  EXPECT_EQ(written(m, parity, 0), text) << "taken as it comes";
  m.Set_caches(true);
  EXPECT_EQ(written(m, parity, 0), text) << "from the memo";
  std::ostringstream filtered;
  m.Write_sop(filtered, " | ", " & ", "!", "", parity, "<", ">", 0, dotted);
  EXPECT_EQ(filtered.str(), dotted(text)) << "filtered";
  for (bool memo : {false, true}) {
    m.Set_caches(memo);
    std::ostringstream out;
    String gathered = "head ";
    m.Write_sop(gathered, out, " | ", " & ", "!", "", parity, "<", ">", 0);
    EXPECT_FALSE(out.str().empty()) << "nothing handed on, memo " << memo;
    EXPECT_EQ(out.str() + gathered, "head " + text) << "gathered, memo " << memo;
  }
}

// A filter that prints another cover through the same manager for each
// piece: the cover being written and the memo's copy of it stay its own
// (each printer lays its cover out in a layout of its own).
bddpp_manager* nested_manager = nullptr;
bdd nested_function;
String nested_text;
String printing_another(const String& piece) {
  nested_text = nested_manager->Print_sop_to_String(" + ", " . ", "~", "", nested_function, 0);
  return piece;
}

TEST(CoverStreaming, FilterPrintingAnotherCoverLeavesTheWrittenOneWhole) {
  bddpp_manager m;
  std::vector<bdd> x;
  for (int i = 0; i < 6; ++i) x.push_back(m.New_var_last("x" + std::to_string(i)));
  const bdd f = m.Bdd_xor(m.Bdd_xor(x[0], x[1]), x[2]);
  nested_manager = &m;
  nested_function = m.Bdd_or(m.Bdd_and(x[3], x[4]), m.Bdd_and(m.Bdd_not(x[4]), x[5]));
  m.Set_caches(false);  // the texts expected, with no cover kept in the memo
  const String expected = m.Print_sop_to_String(" | ", " & ", "!", "", f, 0);
  const String nested_expected = m.Print_sop_to_String(" + ", " . ", "~", "", nested_function, 0);
  m.Set_caches(true);
  std::ostringstream out;
  m.Write_sop(out, " | ", " & ", "!", "", f, "", "", 0, printing_another);
  EXPECT_EQ(out.str(), expected);
  EXPECT_EQ(nested_text, nested_expected);
  EXPECT_EQ(m.Print_sop_to_String(" | ", " & ", "!", "", f, 0), expected) << "from the memo";
  nested_manager = nullptr;
  nested_function = bdd();
}

// The cube-by-cube writer writes the text of the whole-text printer, in
// every mode, with or without the cover memo, and with collection between
// the steps of the covers (a survivor keeps its number, and the texts do
// not depend on numbers).
TEST(CoverStreaming, WrittenTextIsThePrintedText) {
  for (int64_t threshold : {int64_t(0), int64_t(64)}) {
    bddpp_manager m;
    std::vector<bdd> functions = random_functions(m, 9, 7, 12, 5);
    functions.push_back(m.Bdd_one());
    functions.push_back(m.Bdd_zero());
    m.Set_collection_threshold(threshold);
    for (int mode = 0; mode <= 2; ++mode)
      for (size_t k = 0; k < functions.size(); ++k) {
        const bdd& f = functions[k];
        const String text =
            m.Print_sop_to_String_pref_suff(" | ", " & ", "!", "", f, "<", ">", mode);
        EXPECT_EQ(written(m, f, mode), text) << "mode " << mode << ", function " << k;
        EXPECT_EQ(written(m, f, mode), text) << "again, from the memo";
        m.Set_caches(false);
        EXPECT_EQ(written(m, f, mode), text) << "without memo";
        m.Set_caches(true);
      }
    if (threshold > 0) {
      EXPECT_GT(m.gc_count, 0);
    }
  }
}

// A bound that a cover needs more steps than gives it up: no cube, no text,
// Cover_given_up until the next cover; one it does not reach changes
// nothing. Outside a cover the bound counts nothing.
TEST(CoverBound, GivesUpOnlyBeyondTheBound) {
  bddpp_manager m;
  const std::vector<bdd> functions = random_functions(m, 10, 12, 3, 11);
  for (int mode = 0; mode <= 2; ++mode)
    for (const bdd& f : functions) {
      std::list<bdd> free_cubes, bounded_cubes, starved_cubes;
      m.Set_cover_bound(0);
      m.Bdd_sop(f, free_cubes, mode);
      m.Set_cover_bound(int64_t(1) << 30);
      m.Bdd_sop(f, bounded_cubes, mode);
      EXPECT_FALSE(m.Cover_given_up());
      EXPECT_EQ(bounded_cubes, free_cubes) << "mode " << mode;

      m.Set_cover_bound(3);
      m.Bdd_sop(f, starved_cubes, mode);
      EXPECT_TRUE(m.Cover_given_up()) << "mode " << mode;
      EXPECT_TRUE(starved_cubes.empty());
      // the disjoint cover was written up to where it was given up,
      // the others not at all
      m.Set_cover_bound(0);
      const String whole = written(m, f, mode);
      m.Set_cover_bound(3);
      m.Set_caches(false);  // a cover the memo knows costs no step
      const String part = written(m, f, mode);
      m.Set_caches(true);
      EXPECT_TRUE(m.Cover_given_up());
      m.Forget_printed_cover();
      EXPECT_FALSE(m.Cover_given_up()) << "a refusal forgotten";
      if (mode == 0) {
        EXPECT_LT(part.size(), whole.size());
        EXPECT_EQ(whole.substr(0, part.size()), part);
      } else {
        EXPECT_EQ(part, "") << "mode " << mode;
      }
      EXPECT_EQ(m.Print_sop_to_String(" | ", " & ", "!", "", m.Bdd_one(), mode), "1");
      EXPECT_FALSE(m.Cover_given_up()) << "a new cover starts afresh";

      // the prime implicants asked directly are not bounded
      std::list<bdd> primes_free, primes_bounded;
      m.Set_cover_bound(0);
      m.Bdd_prime_implicants(f, primes_free);
      m.Set_cover_bound(3);
      m.Bdd_prime_implicants(f, primes_bounded);
      EXPECT_EQ(primes_bounded, primes_free);
    }
}

// A wide cube conjoined literal by literal, each literal below the others,
// makes n (n + 1) / 2 nodes; with collection (at the caller's points or the
// manager's own) the table keeps a bounded number of them, and the cube
// (its number too) and its cover text are those made without.
TEST(CoverCollection, WideCubeKeepsFewNodes) {
  const int n = 1500;
  enum Policy { none, callers, own };
  String texts[3];
  int32_t cube_id[3] = {0, 0, 0};
  for (Policy policy : {none, callers, own}) {
    bddpp_manager m;
    std::vector<bdd> x;
    for (int i = 0; i < n; ++i) x.push_back(m.New_var_last("x" + std::to_string(i)));
    const int64_t threshold = policy == own ? bddpp_manager::kCollectionFloor : 4096;
    if (policy != own) m.Set_collection_threshold(policy == none ? 0 : threshold);
    EXPECT_EQ(m.Collects_on_its_own(), policy == own);
    bdd cube = m.Bdd_one();
    size_t largest = 0;
    for (int i = 0; i < n; ++i) {
      cube = m.Bdd_and(cube, x[i]);
      if (policy == callers) m.Collect_if_grown();
      largest = std::max(largest, m.unique_table->Size());
    }
    cube_id[policy] = cube.top_node->global_id;
    // Bdd_satisfy conjoins the same chains again, collected as they come
    texts[policy] = written(m, cube, 0);
    if (policy != none) {
      EXPECT_GT(m.gc_count, 0);
      EXPECT_LT(largest, size_t(3 * threshold + 2 * n));
      EXPECT_LT(m.unique_table->Size(), size_t(3 * threshold + 2 * n));
    } else {
      EXPECT_GT(largest, size_t(n) * n / 2);
    }
  }
  for (Policy policy : {callers, own}) {
    EXPECT_EQ(texts[policy], texts[none]);
    EXPECT_EQ(cube_id[policy], cube_id[none])
        << "the cube keeps the number it has without collection";
  }
}

}  // namespace

// While collections run as the work goes, a collection keeps the covers of
// the functions that survive it (printing one again makes no node) and
// drops those of the nodes it frees: a function made later in a freed
// node's place gets its own cover.
TEST(CoverMemo, CollectionKeepsTheCoversOfSurvivorsOnly) {
  for (int mode = 0; mode <= 2; ++mode) {
    bddpp_manager m;
    std::vector<bdd> functions = random_functions(m, 9, 7, 6, 23);
    m.Set_collection_threshold(64);
    const String kept_text = written(m, functions[0], mode);
    for (size_t k = 1; k < functions.size(); ++k) written(m, functions[k], mode);
    functions.resize(1);  // the others go at the next collection
    m.Bdd_gc();
    const int32_t made = m.Bdd_total_size();
    EXPECT_EQ(written(m, functions[0], mode), kept_text) << "mode " << mode;
    EXPECT_EQ(m.Bdd_total_size(), made) << "mode " << mode << ": worked out again";

    // a node freed, then nodes made in freed places
    std::vector<bdd> x;
    for (const char* name : {"a", "b", "c", "d"}) x.push_back(m.New_var_last(name));
    bdd g = m.Bdd_and(x[0], x[1]);
    const bdd_node* place = g.node();
    EXPECT_EQ(written(m, g, mode), "<a> & <b>");
    g = bdd();
    m.Bdd_gc();
    std::vector<bdd> made_later;
    for (size_t i = 0; i < x.size(); ++i)
      for (size_t j = i + 1; j < x.size(); ++j)
        for (int signs = 0; signs < 4; ++signs) {
          if (i == 0 && j == 1 && signs == 0) continue;  // g's function
          const bdd u = signs & 1 ? m.Bdd_not(x[i]) : x[i];
          const bdd v = signs & 2 ? m.Bdd_not(x[j]) : x[j];
          made_later.push_back(m.Bdd_and(u, v));
        }
    bool place_taken = false;
    std::vector<String> texts;
    for (const bdd& h : made_later) {
      place_taken = place_taken || h.node() == place;
      texts.push_back(written(m, h, mode));
      texts.push_back(written(m, m.Bdd_not(h), mode));
    }
    m.Set_caches(false);  // and the memo emptied
    for (size_t k = 0; k < made_later.size(); ++k) {
      EXPECT_EQ(texts[2 * k], written(m, made_later[k], mode)) << "mode " << mode;
      EXPECT_EQ(texts[2 * k + 1], written(m, m.Bdd_not(made_later[k]), mode)) << "mode " << mode;
    }
    EXPECT_TRUE(place_taken) << "the test expects the freed place to be taken again";
  }
}

// The bound on the nodes a cover keeps alive does not reach a wide cube at
// any level: the expansion tree of level 2 keeps the cube of its path as
// bits, not as a cube of nodes at each depth (quadratic in the width), and
// the other levels keep few nodes.
TEST(CoverBound, NodesKeptAliveLeaveTheWideCubeWhole) {
  for (int mode = 0; mode <= 2; ++mode) {
    bddpp_manager m;
    bdd cube = m.Bdd_one();
    String text;
    for (int i = 0; i < 600; ++i) {
      const String name = "x" + std::to_string(i);
      const bdd x = m.New_var_last(name);
      cube = m.Bdd_and(cube, x);
      text += (i ? " & <" : "<") + name + ">";
    }
    m.Bdd_gc();  // the cube's own nodes are left, as a reader leaves them
    m.Set_collection_threshold(1 << 12);
    m.Set_cover_bound(int64_t(1) << 20, int64_t(1) << 14);
    EXPECT_EQ(written(m, cube, mode), text) << "mode " << mode;
    EXPECT_FALSE(m.Cover_given_up()) << "mode " << mode;
  }
}

namespace {

// The covers of one level written under per-level bounds: the text, the
// mode written, whether it stepped down, whether it was given up.
struct level_run {
  String text;
  int written;
  bool stepped_down;
  bool given_up;
};

level_run run_at_level(bddpp_manager& m, const bdd& f, int mode, bool streamed) {
  level_run r;
  r.text = streamed ? written(m, f, mode)
                    : m.Print_sop_to_String_pref_suff(" | ", " & ", "!", "", f, "<", ">", mode);
  r.written = m.Cover_mode_written();
  r.stepped_down = m.Cover_stepped_down();
  r.given_up = m.Cover_given_up();
  return r;
}

}  // namespace

// The levels the messages name: from the level asked down to the one above
// the level written, or to level 0 when none was written.
TEST(CoverLevels, LevelsTriedForTheMessages) {
  const struct {
    int asked, written;
    const char* text;
  } cases[] = {
      {2, -1, "levels 2, 1 and 0"},
      {3, -1, "levels 2, 1 and 0"},
      {1, -1, "levels 1 and 0"},
      {0, -1, "level 0"},
      {2, 1, "level 2"},
      {2, 0, "levels 2 and 1"},
      {3, 0, "levels 2 and 1"},
      {1, 0, "level 1"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(bddpp_manager::Cover_levels_tried(c.asked, c.written), c.text)
        << c.asked << ", " << c.written;
}

// Under per-level bounds a cover past the bound of its level gives the
// cover of the level below, each level under its own bound, and says so;
// only the disjoint cover past its bound is given up. The text is the one
// the lower level writes unbounded, through the streamed and the whole-text
// printers alike, and a cover that stepped down is not tried again: the
// memo keeps the lower cover for the level asked, through a collection too.
TEST(CoverLevels, StepDownOneLevelAtATime) {
  const int64_t unbounded = int64_t(1) << 40;
  struct level_case {
    int64_t bounds[3];
    int asked;
    int written;  // -1: given up
  };
  const level_case cases[] = {
      {{unbounded, unbounded, unbounded}, 2, 2},
      {{unbounded, unbounded, 3}, 2, 1},
      {{unbounded, 3, 3}, 2, 0},
      {{unbounded, 3, unbounded}, 1, 0},
      {{unbounded, 3, 3}, 3, 0},
      {{3, 3, 3}, 2, -1},
      {{3, unbounded, unbounded}, 0, -1},
  };
  bddpp_manager reference;
  const std::vector<bdd> ref_functions = random_functions(reference, 10, 12, 4, 17);
  for (const bool streamed : {true, false})
    for (const level_case& c : cases)
      for (size_t k = 0; k < ref_functions.size(); ++k) {
        bddpp_manager m;
        const bdd f = random_functions(m, 10, 12, 4, 17)[k];
        m.Set_cover_level_bounds(c.bounds[0], c.bounds[1], c.bounds[2]);
        const level_run r = run_at_level(m, f, c.asked, streamed);
        const String where = "asked " + std::to_string(c.asked) + ", function " +
                             std::to_string(k) + (streamed ? ", streamed" : "");
        if (c.written < 0) {
          EXPECT_TRUE(r.given_up) << where;
          EXPECT_EQ(r.written, -1) << where;
          continue;
        }
        EXPECT_FALSE(r.given_up) << where;
        EXPECT_EQ(r.written, c.written) << where;
        EXPECT_EQ(r.stepped_down, c.written < std::min(c.asked, 2)) << where;
        reference.Set_cover_bound(0);
        EXPECT_EQ(r.text, written(reference, ref_functions[k], c.written)) << where;
        // asked again: the same text and the same note, no new node
        auto ask_again = [&](const std::string& when) {
          const int32_t nodes = m.Bdd_total_size();
          const level_run again = run_at_level(m, f, c.asked, streamed);
          EXPECT_EQ(again.text, r.text) << where << when;
          EXPECT_EQ(again.written, c.written) << where << when;
          EXPECT_EQ(again.stepped_down, r.stepped_down) << where << when;
          if (c.written > 0 || !streamed) {
            EXPECT_EQ(m.Bdd_total_size(), nodes) << where << when;
          }
        };
        ask_again("");
        // and after a collection that keeps the memo of the survivors
        m.Set_collection_threshold(1 << 20);
        m.Bdd_gc();
        ask_again(" after a collection");
      }
}

// A bounded cover of mode 1 or 2 is worked out as written under a share of
// its bound, then, past it, on cubes and walks under the whole bound: under
// every bound from starved to ample, a cover that is not given up is the
// unbounded cover, cube for cube, and some bounds give the cover through
// the second way with fewer nodes made than the first. Covers of 9 inputs,
// and of 70 (cubes of two words a bit set).
TEST(CoverBound, EveryBoundGivesTheCoverAsWritten) {
  struct shape {
    int vars, rows;
  };
  for (const shape& sh : {shape{9, 12}, shape{70, 3}}) {
    for (int mode = 1; mode <= 2; ++mode) {
      const std::string where_shape =
          std::to_string(sh.vars) + " inputs, mode " + std::to_string(mode);
      bddpp_manager m;
      const std::vector<bdd> functions = random_functions(m, sh.vars, sh.rows, 3, 23);
      int second_way = 0;
      for (const bdd& f : functions) {
        std::list<bdd> plain;
        m.Set_cover_bound(0);
        const int32_t before_plain = m.Bdd_total_size();
        m.Bdd_sop(f, plain, mode);
        const int32_t made_plain = m.Bdd_total_size() - before_plain;
        for (int k = 6; k <= 24; k += 3) {
          bddpp_manager fresh;
          const bdd g =
              random_functions(fresh, sh.vars, sh.rows, 3, 23)[size_t(&f - functions.data())];
          fresh.Set_cover_bound(int64_t(1) << k);
          const int32_t before = fresh.Bdd_total_size();
          std::list<bdd> cubes;
          fresh.Bdd_sop(g, cubes, mode);
          if (fresh.Cover_given_up()) continue;
          if (fresh.Bdd_total_size() - before < made_plain) ++second_way;
          ASSERT_EQ(cubes.size(), plain.size()) << where_shape << ", bound 2^" << k;
          auto p = plain.begin();
          for (const bdd& c : cubes)
            EXPECT_EQ(fresh.Print_product_to_String(" ", "!", "", c),
                      m.Print_product_to_String(" ", "!", "", *p++))
                << where_shape << ", bound 2^" << k;
        }
      }
      EXPECT_GT(second_way, 0) << where_shape;
    }
  }
}

// The expansion tree of level 2 meets the same functions again and again.
// Built under a bound, a function met again makes no node, so the bounded
// prime cover makes the nodes the unbounded one makes, runs the same
// collections and gives the same cubes: with the manager's own collections
// and with collection between the steps, on random covers of 12 inputs and
// on a symmetric function (at least 3 of 8 inputs true), whose tree
// repeats most.
TEST(CoverBound, ExpansionTreeUnderABoundMakesTheNodesOfTheTreeUnbounded) {
  struct sample {
    int rows;  // 0: the symmetric function
    unsigned seed;
  };
  auto function_of = [](bddpp_manager& m, const sample& s) {
    if (s.rows > 0) return random_functions(m, 12, s.rows, 1, s.seed)[0];
    std::vector<bdd> x;
    for (int i = 0; i < 8; ++i) x.push_back(m.New_var_last("v" + std::to_string(i)));
    // at_least[j]: at least j of the inputs seen so far are true
    std::vector<bdd> at_least(4, m.Bdd_zero());
    at_least[0] = m.Bdd_one();
    for (const bdd& v : x)
      for (size_t j = at_least.size() - 1; j > 0; --j) {
        const bdd more = m.Bdd_and(at_least[j - 1], v);
        at_least[j] = m.Bdd_or(at_least[j], more);
      }
    return at_least[3];
  };
  for (int64_t threshold : {int64_t(0), int64_t(1024)}) {
    for (const sample& s : {sample{0, 0}, sample{8, 3}, sample{24, 4}, sample{40, 5}}) {
      const std::string where =
          "threshold " + std::to_string(threshold) + ", rows " + std::to_string(s.rows);
      bddpp_manager plain, bounded;
      const bdd f = function_of(plain, s);
      const bdd g = function_of(bounded, s);
      if (threshold > 0) {
        plain.Set_collection_threshold(threshold);
        bounded.Set_collection_threshold(threshold);
      }
      bounded.Set_cover_bound(int64_t(1) << 32);
      ASSERT_EQ(plain.Bdd_total_size(), bounded.Bdd_total_size()) << where;
      const int32_t collections = plain.gc_count;
      ASSERT_EQ(collections, bounded.gc_count) << where;
      std::list<bdd> plain_cubes, bounded_cubes;
      plain.Bdd_sop(f, plain_cubes, 2);
      bounded.Bdd_sop(g, bounded_cubes, 2);
      ASSERT_FALSE(bounded.Cover_given_up()) << where;
      EXPECT_EQ(bounded.Bdd_total_size(), plain.Bdd_total_size()) << where;
      EXPECT_EQ(bounded.gc_count, plain.gc_count) << where;
      if (threshold > 0) {
        EXPECT_GT(plain.gc_count, collections) << where;
      }
      ASSERT_EQ(bounded_cubes.size(), plain_cubes.size()) << where;
      auto p = plain_cubes.begin();
      for (const bdd& c : bounded_cubes)
        EXPECT_EQ(bounded.Print_product_to_String(" ", "!", "", c),
                  plain.Print_product_to_String(" ", "!", "", *p++))
            << where;
    }
  }
}

// Level 1 on a cover of many cubes: the parity of 10 variables has 512
// disjoint cubes, none of which widens or is covered by the others, so its
// expanded cover is its disjoint cover. Worked out as written, each cube's
// redundancy test ORs all the others (some 260,000 ORs), past the share of
// the bound that way gets; on cubes and walks it is written at level 1.
TEST(CoverLevels, ParityOfTenIsWrittenAtLevelOne) {
  bddpp_manager m;
  bdd parity = m.Bdd_zero();
  for (int i = 0; i < 10; ++i) parity = m.Bdd_xor(parity, m.New_var_last("p" + std::to_string(i)));
  const int64_t bound = int64_t(1) << 25;
  m.Set_cover_level_bounds(bound, bound, bound);
  const String expanded =
      m.Print_sop_to_String_pref_suff(" | ", " & ", "!", "", parity, "<", ">", 1);
  EXPECT_EQ(m.Cover_mode_written(), 1);
  EXPECT_FALSE(m.Cover_stepped_down());
  const String disjoint =
      m.Print_sop_to_String_pref_suff(" | ", " & ", "!", "", parity, "<", ">", 0);
  EXPECT_EQ(expanded, disjoint);
  EXPECT_EQ(std::count(expanded.begin(), expanded.end(), '|'), 511);
}

// Level 1 on the parity of 17 variables, under the bounds mesquel sets:
// 65,536 disjoint cubes, none of which widens or is dropped, so that its
// expanded cover is its disjoint cover.
TEST(CoverLevels, ParityOfSeventeenIsWrittenAtLevelOne) {
  const int64_t bound = int64_t(1) << 25;
  {
    bddpp_manager m;
    bdd parity = m.Bdd_zero();
    for (int i = 0; i < 17; ++i)
      parity = m.Bdd_xor(parity, m.New_var_last("p" + std::to_string(i)));
    m.Set_cover_level_bounds(bound, bound, bound);
    const int32_t before = m.Bdd_total_size();
    const String expanded =
        m.Print_sop_to_String_pref_suff(" | ", " & ", "!", "", parity, "<", ">", 1);
    EXPECT_EQ(m.Cover_mode_written(), 1);
    EXPECT_FALSE(m.Cover_stepped_down());
    EXPECT_EQ(std::count(expanded.begin(), expanded.end(), '|'), 65535);
    // the cover is sure to pass the share of its bound that the
    // algorithm as written gets (each cube's OR of the 65,535 others):
    // it is taken the second way at once, which makes a few nodes a
    // cube (the algorithm as written, some hundred a cube before it
    // reaches that share)
    EXPECT_LE(m.Bdd_total_size() - before, 4 << 16);
    const String disjoint =
        m.Print_sop_to_String_pref_suff(" | ", " & ", "!", "", parity, "<", ">", 0);
    EXPECT_EQ(expanded, disjoint);
  }
}

// A level gives the same cover asked as stepped down to. Here the
// complements of random covers of 14 variables, under a bound on the nodes
// a cover keeps (12,000) that their level-1 covers come near: asked at
// level 2, each steps down to level 1; asked at level 1, each is written
// there, the same text. The nodes that the level-2 attempt leaves for a
// collection to free are no room of level 1's own.
TEST(CoverLevels, LevelSteppedDownToGivesTheCoverAskedThere) {
  for (const unsigned seed : {1u, 3u, 4u}) {
    struct route {
      int written = -1;
      bool stepped_down = false;
      String text;
    };
    auto print = [&](int asked) {
      bddpp_manager m;
      m.Set_collection_threshold(4096);
      std::vector<bdd> x;
      for (int i = 0; i < 14; ++i) x.push_back(m.New_var_last("v" + std::to_string(i)));
      std::mt19937 random(seed);
      const bdd f = m.Bdd_not(bdd_testing::Random_cover(m, x, 60, random));
      m.Set_cover_level_bounds(int64_t(1) << 22, int64_t(1) << 25, int64_t(1) << 18, 12000);
      route r;
      r.text = written(m, f, asked);
      r.written = m.Cover_given_up() ? -1 : m.Cover_mode_written();
      r.stepped_down = m.Cover_stepped_down();
      return r;
    };
    const route two = print(2), one = print(1);
    EXPECT_EQ(two.written, 1) << seed;
    EXPECT_TRUE(two.stepped_down) << seed;
    EXPECT_EQ(one.written, 1) << seed;
    EXPECT_FALSE(one.stepped_down) << seed;
    EXPECT_TRUE(one.text == two.text) << seed;
  }
}

// Level 1 on a random cover of 24 variables and some 20,000 disjoint cubes
// that widen and drop out: written at level 1, its cubes imply the function
// and cover it exactly, and asked again it comes from the memo.
TEST(CoverLevels, RandomCoverOfManyCubesIsWrittenAtLevelOne) {
  const int64_t bound = int64_t(1) << 25;
  bddpp_manager m;
  std::vector<bdd> x;
  for (int i = 0; i < 24; ++i) x.push_back(m.New_var_last("v" + std::to_string(i)));
  std::mt19937 random(5);
  const bdd f = bdd_testing::Random_cover(m, x, 400, random);
  Disjoint_cover_size size;
  ASSERT_TRUE(Measure_disjoint_cover(m, f, int64_t(1) << 30, size));
  EXPECT_GT(size.cubes, 10000u);
  m.Set_cover_level_bounds(bound, bound, bound);
  std::list<bdd> cubes;
  m.Bdd_sop(f, cubes, 1);
  EXPECT_FALSE(m.Cover_given_up());
  EXPECT_LT(cubes.size(), size.cubes / 4) << "the cubes widen and drop out";
  bdd sum = m.Bdd_zero();
  for (const bdd& cube : cubes) {
    EXPECT_TRUE(m.Bdd_imply(cube, f));
    sum = m.Bdd_or(sum, cube);
  }
  EXPECT_EQ(sum, f);
  const String text = m.Print_sop_to_String_pref_suff(" | ", " & ", "!", "", f, "<", ">", 1);
  EXPECT_EQ(m.Cover_mode_written(), 1);
  EXPECT_EQ(size_t(std::count(text.begin(), text.end(), '|')) + 1, cubes.size());
  const int32_t nodes = m.Bdd_total_size();
  EXPECT_EQ(m.Print_sop_to_String_pref_suff(" | ", " & ", "!", "", f, "<", ">", 1), text);
  EXPECT_EQ(m.Bdd_total_size(), nodes);
}

// The node limit: an operation that would make the table pass it throws,
// naming the size reached; without a limit the same operation completes.
TEST(CoverLevels, NodeLimitStopsTheOperation) {
  bddpp_manager m;
  std::vector<bdd> x;
  for (int i = 0; i < 16; ++i) x.push_back(m.New_var_last("v" + std::to_string(i)));
  auto parity = [&]() {
    bdd p = m.Bdd_zero();
    for (const bdd& v : x) p = m.Bdd_xor(p, v);
    return p;
  };
  m.Node_limit_for_function(8);
  bool thrown = false;
  try {
    parity();
  } catch (const bdd_node_limit_reached& e) {
    thrown = true;
    EXPECT_GT(e.nodes(), 8);
  }
  EXPECT_TRUE(thrown);
  bddpp_manager other;
  for (int i = 0; i < 16; ++i) other.New_var_last("v" + std::to_string(i));
  EXPECT_EQ(other.Node_limit(), 0);
  bdd p = other.Bdd_zero();
  for (int i = 0; i < 16; ++i) p = other.Bdd_xor(p, other.Bdd_var_by_index(i));
  EXPECT_GE(other.Bdd_size(p), 16) << "the parity of 16 variables, whole";
}

// The limit counts the live nodes: the dead ones that the table holds until
// a collection, however many, do not count, the nodes under a handle do.
TEST(CoverLevels, NodeLimitCountsLiveNodes) {
  bddpp_manager m;
  std::vector<bdd> x;
  for (int i = 0; i < 40; ++i) x.push_back(m.New_var_last("v" + std::to_string(i)));
  m.Node_limit_for_function(100);
  // thousands of conjunctions, each let go at once
  for (int i = 0; i < 40; ++i)
    for (int j = i + 1; j < 40; ++j)
      for (int k = j + 1; k < 40; k += 7) {
        bdd t = m.Bdd_and(m.Bdd_and(x[i], x[j]), m.Bdd_not(x[k]));
      }
  EXPECT_GT(m.Bdd_total_size(), 2000);
  // conjunctions kept: past the limit
  std::vector<bdd> kept;
  bool thrown = false;
  try {
    for (int i = 0; i < 40 && !thrown; ++i)
      for (int j = i + 1; j < 40; ++j) kept.push_back(m.Bdd_or(x[i], m.Bdd_not(x[j])));
  } catch (const bdd_node_limit_reached& e) {
    thrown = true;
    EXPECT_GT(e.nodes(), 100);
  }
  EXPECT_TRUE(thrown);
  // seen once the table grew by a quarter at most past the bound
  EXPECT_LT(kept.size(), size_t(100 + m.Bdd_total_size() / 4));
}

// The nodes that the operation under way has made count as they are made:
// they hold the part of its result built so far. One disjunction of two
// small functions whose result, (x0 and y0) or ... or (x13 and y13) with
// every x before every y, has some 2^15 nodes stops soon after passing the
// bound, not once it is whole (nor never, its last count being made while
// the result was under way).
TEST(CoverLevels, NodeLimitCountsTheResultUnderWay) {
  constexpr int kPairs = 14;
  for (int64_t bound : {int64_t(1000), int64_t(4000)}) {
    SCOPED_TRACE(bound);
    bddpp_manager m;
    std::vector<bdd> x, y;
    for (int i = 0; i < kPairs; ++i) x.push_back(m.New_var_last("x" + std::to_string(i)));
    for (int i = 0; i < kPairs; ++i) y.push_back(m.New_var_last("y" + std::to_string(i)));
    bdd low = m.Bdd_zero(), high = m.Bdd_zero();
    for (int i = 0; i < kPairs; ++i) {
      bdd& half = i % 2 ? high : low;
      half = m.Bdd_or(half, m.Bdd_and(x[i], y[i]));
    }
    ASSERT_LT(m.Bdd_size(low) + m.Bdd_size(high), 1 << 10);
    m.Bdd_gc();  // the table then holds live nodes alone
    m.Node_limit_for_function(bound);
    const int32_t before = m.Bdd_total_size();
    EXPECT_THROW(m.Bdd_or(low, high), bdd_node_limit_reached);
    EXPECT_LE(m.Bdd_total_size() - before, bound + bound / 4 + 1);
    m.Set_node_limit(0);
    EXPECT_GT(m.Bdd_size(m.Bdd_or(low, high)), 1 << 14) << "the whole result, without a bound";
  }
}

namespace {

// The manager and the functions of the scope test: four random covers of
// 10 variables.
struct scope_fixture {
  bddpp_manager m;
  std::vector<bdd> functions = random_functions(m, 10, 12, 4, 17);
};

}  // namespace

// A cover that an exception leaves (here the node limit, in the middle of
// the work of a cover of level 1 or 2) leaves the manager as it was before
// it began: no cover is under way, the account of the last cover stands,
// and the next cover, in each mode, has its whole bound, however many
// nodes were made since, and is written whole at the level asked for.
TEST(CoverScope, CoverAfterACaughtRefusalIsWrittenWhole) {
  const int64_t bound = int64_t(1) << 14;
  for (int thrown = 1; thrown <= 2; ++thrown)
    for (int mode = 0; mode <= 2; ++mode) {
      scope_fixture reference;
      const String expected = reference.m.Print_sop_to_String_pref_suff(
          " | ", " & ", "!", "", reference.functions[1], "<", ">", mode);

      scope_fixture s;
      bddpp_manager& m = s.m;
      m.Set_cover_level_bounds(bound, bound, bound);
      m.Set_caches(false);  // the memo would answer without work
      written(m, s.functions[3], 0);
      ASSERT_EQ(m.Cover_mode_written(), 0);
      m.Bdd_gc();  // the limit counts live nodes: the first cover's are dead
      m.Node_limit_for_function(4);
      EXPECT_THROW(written(m, s.functions[0], thrown), bdd_node_limit_reached) << thrown;
      m.Set_node_limit(0);
      EXPECT_FALSE(m.Cover_given_up()) << thrown;
      EXPECT_EQ(m.Cover_mode_written(), 0) << "the last cover's account stands";
      // nodes made between the covers count for neither
      const int32_t before = m.Bdd_total_size();
      random_functions(m, 12, 30, 20, 23);
      ASSERT_GT(m.Bdd_total_size() - before, bound);
      EXPECT_EQ(written(m, s.functions[1], mode), expected) << thrown << ", " << mode;
      EXPECT_FALSE(m.Cover_given_up()) << thrown << ", " << mode;
      EXPECT_EQ(m.Cover_mode_written(), mode);
      EXPECT_FALSE(m.Cover_stepped_down()) << thrown << ", " << mode;
    }
}

// A printer called from a destructor while another exception unwinds the
// stack: what decides whether the account is put back is whether the call
// itself is left by an exception, not whether one is under way. A call that
// returns keeps the account it wrote; one that fails, its failure caught
// in the destructor, leaves the account as before it.
TEST(CoverScope, PrinterCalledWhileAnExceptionUnwinds) {
  struct printer_in_destructor {
    bddpp_manager& m;
    const bdd& f;
    bool fails;
    bool& failed;
    ~printer_in_destructor() {
      if (fails) m.Node_limit_for_function(4);
      try {
        written(m, f, 1);
      } catch (const bdd_node_limit_reached&) {
        failed = true;
      }
      m.Set_node_limit(0);
    }
  };
  for (bool fails : {false, true}) {
    scope_fixture s;
    bddpp_manager& m = s.m;
    const int64_t bound = int64_t(1) << 14;
    m.Set_cover_level_bounds(bound, bound, bound);
    m.Set_caches(false);
    written(m, s.functions[3], 0);
    ASSERT_EQ(m.Cover_mode_written(), 0);
    m.Bdd_gc();
    bool failed = false;
    try {
      printer_in_destructor printer{m, s.functions[0], fails, failed};
      throw std::runtime_error("unwinding");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(failed, fails);
    EXPECT_EQ(m.Cover_mode_written(), fails ? 0 : 1) << fails;
    EXPECT_FALSE(m.Cover_given_up()) << fails;
  }
}

// A cube is printed whatever its width (3,000 literals: taken as paths, some
// 4.5 million nodes), its text linear in its literals and
// no node made, under the bounds mesquel sets: by the writer and by the
// printers at level 0, and as its own cover by Bdd_sop under a bound.
TEST(CoverLevels, WideCubeIsPrintedWithNoNodeMade) {
  const int n = 3000;
  bddpp_manager m;
  std::vector<bdd> x;
  for (int i = 0; i < n; ++i) x.push_back(m.New_var_last("v" + std::to_string(i)));
  bdd cube = m.Bdd_one();
  for (int i = n - 1; i >= 0; --i)
    cube = m.Bdd_and(i % 3 ? x[size_t(i)] : m.Bdd_not(x[size_t(i)]), cube);
  m.Set_cover_level_bounds(int64_t(1) << 22, int64_t(1) << 25, int64_t(1) << 25);
  const int32_t before = m.Bdd_total_size();
  const String text = written(m, cube, 0);
  EXPECT_FALSE(m.Cover_given_up());
  EXPECT_EQ(m.Cover_mode_written(), 0);
  EXPECT_EQ(std::count(text.begin(), text.end(), '&'), n - 1);
  EXPECT_EQ(std::count(text.begin(), text.end(), '!'), (n + 2) / 3);
  EXPECT_EQ(text.substr(0, 13), "!<v0> & <v1> ");
  m.Set_caches(false);  // taken again, not read from the memo
  EXPECT_EQ(m.Print_sop_to_String_pref_suff(" | ", " & ", "!", "", cube, "<", ">", 0), text);
  std::list<bdd> cubes;
  m.Set_cover_bound(int64_t(1) << 22);
  m.Bdd_sop(cube, cubes, 0);
  EXPECT_FALSE(m.Cover_given_up());
  EXPECT_EQ(cubes, std::list<bdd>{cube});
  EXPECT_EQ(m.Bdd_total_size(), before);
}

// The disjoint cover of x0 + ... + x(n-1): n cubes, the k-th of k + 1
// literals, n (n + 3) / 2 units as printed. Under a level-0 bound (4,096
// here) it is written, through the streamed and the whole-text printers
// alike, when that fits the bound, and given up otherwise (90 inputs),
// whatever the nodes taking its cubes as paths would make: 57 inputs are
// taken so, the chains of 58 to 64 pass the bound eight times over, the
// chain nodes of 65 to 89 pass it.
TEST(CoverLevels, DisjointCoverIsWrittenWhenItsTextFits) {
  const int64_t bound = 4096;
  for (const bool streamed : {true, false})
    for (const int n : {57, 58, 64, 65, 89, 90}) {
      bddpp_manager m;
      bdd f = m.Bdd_zero();
      std::vector<bdd> x;
      for (int i = 0; i < n; ++i) x.push_back(m.New_var_last("v" + std::to_string(i)));
      for (int i = n - 1; i >= 0; --i) f = m.Bdd_or(x[size_t(i)], f);
      m.Set_cover_bound(0);
      m.Set_caches(false);
      const String whole = written(m, f, 0);
      m.Set_caches(true);
      m.Set_cover_level_bounds(bound, bound, bound);
      const level_run r = run_at_level(m, f, 0, streamed);
      const bool fits = int64_t(n) * (n + 3) / 2 <= bound;
      const String where = std::to_string(n) + (streamed ? ", streamed" : "");
      EXPECT_EQ(r.given_up, !fits) << where;
      EXPECT_TRUE(r.text == (fits ? whole : String())) << where;
    }
}

namespace {

// The work of the bounded covers adds up in Cover_work_done, in the units
// that the bounds count (steps plus nodes made): a disjoint cover that
// took w units is taken whole, in as many, under a bound of w, and given
// up under w / 2; a cover given up counts the work it took, which a cover
// worked out whole adds to; a cover read from the memo and a cover under
// no bound count none.
TEST(CoverWork, CountsTheUnitsTheBoundsCount) {
  for (size_t k = 0; k < 3; ++k) {
    auto function = [&](bddpp_manager& m) { return random_functions(m, 10, 12, 3, 23)[k]; };
    bddpp_manager ample;
    std::list<bdd> cubes;
    const bdd f = function(ample);
    ample.Set_cover_bound(int64_t(1) << 30);
    ample.Bdd_sop(f, cubes, 0);
    const int64_t work = ample.Cover_work_done();
    EXPECT_GT(work, static_cast<int64_t>(cubes.size()));
    for (const int64_t bound : {work, work / 2}) {
      bddpp_manager m;
      const bdd g = function(m);
      m.Set_cover_bound(bound);
      std::list<bdd> bounded;
      m.Bdd_sop(g, bounded, 0);
      EXPECT_EQ(m.Cover_given_up(), bound < work) << k;
      if (bound == work) {
        EXPECT_EQ(bounded.size(), cubes.size());
        EXPECT_EQ(m.Cover_work_done(), work);
      }
    }

    for (int mode = 1; mode <= 2; ++mode) {
      bddpp_manager m;
      const bdd g = function(m);
      m.Set_cover_bound(0);
      const String text = m.Print_sop_to_String(" | ", " & ", "!", "", g, mode);
      EXPECT_EQ(m.Cover_work_done(), 0);
      m.Set_cover_bound(3);
      m.Set_caches(false);  // worked out again, not read from the memo
      EXPECT_EQ(m.Print_sop_to_String(" | ", " & ", "!", "", g, mode), "");
      EXPECT_TRUE(m.Cover_given_up());
      const int64_t starved = m.Cover_work_done();
      m.Set_caches(true);
      m.Set_cover_bound(int64_t(1) << 30);
      EXPECT_EQ(m.Print_sop_to_String(" | ", " & ", "!", "", g, mode), text);
      const int64_t worked = m.Cover_work_done();
      EXPECT_GT(worked, starved);
      EXPECT_EQ(m.Print_sop_to_String(" | ", " & ", "!", "", g, mode), text);
      EXPECT_EQ(m.Cover_work_done(), worked) << "read from the memo";
    }
  }
}

}  // namespace

// Complements of random covers whose widening at level 1 alone passes the
// bounds of levels 2 and 1, though their disjoint cubes and literals fit
// them: printed at level 2, each is refused at levels 2, 1 and 0 (level 0
// bounded to nothing), and the widening, counted once before level 2's
// primes, gives up both levels with no node made past level 2's first try
// on nodes (at most its share, the level-2 bound over 1,024); printed at
// level 1, each is refused at levels 1 and 0 as before.
TEST(CoverLevels, WideningPastTheBoundsIsCountedOnceForTheLevels) {
  struct row {
    int vars, rows;
    unsigned seed;
    int64_t bound;
  };
  for (const row r : {row{14, 40, 1, int64_t(1) << 15}, row{16, 60, 1, int64_t(1) << 17},
                      row{18, 120, 2, int64_t(1) << 19}}) {
    for (const int asked : {2, 1}) {
      bddpp_manager m;
      std::vector<bdd> x;
      for (int i = 0; i < r.vars; ++i) x.push_back(m.New_var_last("v" + std::to_string(i)));
      std::mt19937 random(r.seed);
      const bdd f = m.Bdd_not(bdd_testing::Random_cover(m, x, r.rows, random));
      Disjoint_cover_size size;
      ASSERT_TRUE(Measure_disjoint_cover(m, f, int64_t(1) << 30, size));
      EXPECT_LT(int64_t(size.cubes + size.literals), r.bound) << r.vars;
      m.Set_cover_level_bounds(1, r.bound, r.bound);
      const int32_t before = m.Bdd_total_size();
      const String text = written(m, f, asked);
      EXPECT_TRUE(m.Cover_given_up()) << r.vars;
      EXPECT_EQ(m.Cover_mode_written(), -1) << r.vars;
      if (asked == 2) {
        EXPECT_LE(m.Bdd_total_size() - before, (r.bound >> 10) + 1) << r.vars;
      }
    }
  }
}

namespace {

// The prime cover of the or of n variables walks an expansion tree of 2^n
// paths: its measure saturates at its cap instead of wrapping (the sum of
// two subtrees at the cap passes 2^63), and the cover is given up before
// the walk, for the n where a wrapped measure fell below the bound (n mod
// 64 from 1 to some 25) as for the others: the work counted stays far
// below the bound that a walk would spend.
TEST(CoverBound, PrimeCoverOfAWideOrIsGivenUpBeforeItsWalk) {
  const int64_t bound = int64_t(1) << 25;
  for (const int n : {64, 65, 129, 193, 5000}) {
    bddpp_manager m;
    std::vector<bdd> x;
    for (int i = 0; i < n; ++i) x.push_back(m.New_var_last("v" + std::to_string(i)));
    bdd f = m.Bdd_zero();
    for (int i = n - 1; i >= 0; --i) f = m.Bdd_or(x[size_t(i)], f);
    m.Set_cover_bound(bound);
    std::list<bdd> cubes;
    m.Bdd_sop(f, cubes, 2);
    EXPECT_TRUE(m.Cover_given_up()) << n;
    EXPECT_TRUE(cubes.empty()) << n;
    EXPECT_LT(m.Cover_work_done(), bound / 16) << n;
  }
}

}  // namespace

namespace {

// The or of n variables under the bounds mesquel sets, asked at levels 1
// and 2: its disjoint cover (n (n + 3) / 2 units) passes level 0, the
// redundancy pass of its expanded cover level 1, so it is given up at
// every level. Its cube tests compare words in proportion to the units
// the levels allow, not to the cube of n (some 10^10 words for 4,500
// inputs when each literal was compared with the last widened cubes over
// the whole support).
TEST(CoverLevels, WideOrIsGivenUpAtEveryLevelInWorkBoundedByTheBounds) {
  const int64_t bounds[3] = {int64_t(1) << 22, int64_t(1) << 25, int64_t(1) << 25};
  const int64_t all = bounds[0] + bounds[1] + bounds[2];
  for (const int n : {4500, 5000})
    for (const int mode : {1, 2}) {
      bddpp_manager m;
      std::vector<bdd> x;
      for (int i = 0; i < n; ++i) x.push_back(m.New_var_last("v" + std::to_string(i)));
      bdd f = m.Bdd_zero();
      for (int i = n - 1; i >= 0; --i) f = m.Bdd_or(x[size_t(i)], f);
      m.Set_cover_level_bounds(bounds[0], bounds[1], bounds[2]);
      const int64_t words_before = bdd_cube_words_compared();
      written(m, f, mode);
      const int64_t words = bdd_cube_words_compared() - words_before;
      EXPECT_TRUE(m.Cover_given_up()) << n << " " << mode;
      EXPECT_EQ(m.Cover_mode_written(), -1) << n << " " << mode;
      EXPECT_LE(m.Cover_work_done(), all) << n << " " << mode;
      EXPECT_LT(words, all) << n << " " << mode;
    }
}

}  // namespace

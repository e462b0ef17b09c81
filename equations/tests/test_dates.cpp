// Causality dates, loops and emission orders; the dating against a plain
// recursive reference of the propagations on random forests, with and
// without cycles.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "Bddexpression.h"
#include "list_long.h"

namespace {

bdd V(Bddexpressionwood& w, const String& n) { return w.manager->Bdd_var_by_name(n); }

// Inputs a, b; x = a.b, y = x + a, z = not y.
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

std::list<int32_t> L(std::initializer_list<int32_t> v) { return std::list<int32_t>(v); }

TEST(Dates, WorkedExample) {
  Example e;
  EXPECT_EQ(e.w.compute_dates(), 4);
  EXPECT_EQ(e.w.exp_by_index(2)->EarlyDate, 1);
  EXPECT_EQ(e.w.exp_by_index(3)->EarlyDate, 2);
  EXPECT_EQ(e.w.exp_by_index(4)->EarlyDate, 3);
  EXPECT_EQ(std::vector<int32_t>(e.w.LateDate.begin(), e.w.LateDate.begin() + 5),
            (std::vector<int32_t>{3, 3, 2, 1, 0}));
  EXPECT_EQ(e.w.earliest_sort(), L({2, 3, 4}));
  EXPECT_EQ(e.w.latest_sort(), L({2, 3, 4}));
  EXPECT_TRUE(e.w.loop_detection().empty());
  EXPECT_TRUE(e.w.cycle_names().empty());
  EXPECT_EQ(PERT(&e.w), 4);  // dated: no work
  e.w.exp_by_index(2)->EarlyDate = 9;
  EXPECT_EQ(e.w.compute_dates(), 4);
  EXPECT_EQ(e.w.exp_by_index(2)->EarlyDate, 9);
  e.w.update_nb_level(0);
  e.w.exp_by_index(2)->EarlyDate = 0;
  EXPECT_EQ(e.w.compute_dates(), 4);
}

TEST(Dates, EdgeCases) {
  {  // constants nobody reads
    Bddexpressionwood w;
    for (const char* n : {"p", "q"}) w.New_var_last(n);
    new Bddexpression("p", &w, V(w, "p"), w.manager->Bdd_one(), 0, 0);
    new Bddexpression("q", &w, V(w, "q"), w.manager->Bdd_zero(), 0, 0);
    EXPECT_EQ(w.compute_dates(), 1);
    EXPECT_EQ(w.earliest_sort(), L({0, 1}));
    EXPECT_EQ(w.LateDate[0] + w.LateDate[1], 0);
  }
  {  // no variable
    Bddexpressionwood w;
    EXPECT_EQ(w.compute_dates(), 0);
    EXPECT_TRUE(w.earliest_sort().empty());
    EXPECT_TRUE(w.latest_sort().empty());
  }
  {  // ties by index, whatever the registration order
    Bddexpressionwood w;
    for (const char* n : {"a", "p", "q", "r"}) w.New_var_last(n);
    for (const char* n : {"r", "p", "q"})
      new Bddexpression(n, &w, V(w, n), w.manager->Bdd_not(V(w, "a")), 0, 0);
    EXPECT_EQ(w.compute_dates(), 2);
    EXPECT_EQ(w.earliest_sort(), L({1, 2, 3}));
    EXPECT_EQ(w.LateDate[0], 1);
  }
}

TEST(Dates, CyclesAreReported) {
  Bddexpressionwood w;
  for (const char* n : {"c", "d", "x", "y", "o", "s"}) w.New_var_last(n);
  bddpp_manager* m = w.manager;
  new Bddexpression("x", &w, V(w, "x"), m->Bdd_and(V(w, "y"), V(w, "c")), 0, 0);
  new Bddexpression("y", &w, V(w, "y"), m->Bdd_and(V(w, "x"), V(w, "d")), 0, 0);
  new Bddexpression("o", &w, V(w, "o"), m->Bdd_not(V(w, "x")), 0, 0);
  new Bddexpression("s", &w, V(w, "s"), m->Bdd_or(V(w, "s"), V(w, "c")), 0, 0);
  std::list<int32_t> loops = w.loop_detection();  // dates on the way
  EXPECT_GT(w.Nb_level(), w.Nb_bdd_vars());
  EXPECT_NE(item_where(loops, 2), 0);
  EXPECT_NE(item_where(loops, 3), 0);
  // The first cycle's dates reached the bound before s was dated: the
  // levels miss the second loop, the cycle list has every one of them.
  EXPECT_EQ(item_where(loops, 5), 0);
  EXPECT_EQ(w.cycle_names(), (std::list<String>{"x", "y", "s"}));
}

TEST(Dates, EquationReadingItself) {
  Bddexpressionwood w;
  for (const char* n : {"c", "s"}) w.New_var_last(n);
  new Bddexpression("s", &w, V(w, "s"), w.manager->Bdd_or(V(w, "s"), V(w, "c")), 0, 0);
  EXPECT_EQ(w.loop_detection(), L({1}));
  EXPECT_GT(w.exp_by_index(1)->EarlyDate, 2);
  EXPECT_EQ(w.cycle_names(), std::list<String>{"s"});
}

// ---------------------------------------------------------------------------
// Reference: the propagations as plain recursions over the forest's tables.

struct Reference {
  Bddexpressionwood& w;
  int32_t n;
  void early(int32_t i, int32_t depth) {
    Bddexpression* e = w.exp_table[i];
    if (!e || e->EarlyDate >= depth) return;
    e->EarlyDate = depth;
    if (w.nb_level < depth + 1) w.nb_level = depth + 1;
    if (w.nb_level > 2 * n) return;
    for (int32_t u : w.users[i])
      if (u < n) early(u, depth + 1);
  }
  void late(int32_t i, int32_t depth) {
    int32_t a = w.LateDate[i];
    if (a >= depth && a != 0) return;
    w.LateDate[i] = depth;
    if (w.nb_level < depth + 1) w.nb_level = depth + 1;
    if (!w.exp_table[i] || w.nb_level > 2 * n) return;
    std::set<int32_t> d(w.exp_table[i]->dependances);
    for (int32_t x : d)
      if (x < n) late(x, depth + 1);
  }
  int32_t dates() {
    n = w.nb_bdd_vars;
    if (w.nb_level != 0 || n <= 0) return w.nb_level;
    for (int32_t i = 0; i < n; ++i) w.LateDate[i] = 0;
    for (int32_t i = 0; i < n; ++i) {
      if (!w.users[i].empty()) {
        for (int32_t u : w.users[i])
          early(u, w.exp_table[i] ? w.exp_table[i]->EarlyDate + 1 : 1);
      } else if (w.exp_table[i] && w.nb_level <= w.exp_table[i]->EarlyDate) {
        w.nb_level = w.exp_table[i]->EarlyDate + 1;
      }
      if (w.exp_table[i]) {
        std::set<int32_t> d(w.exp_table[i]->dependances);
        for (int32_t x : d) late(x, w.exp_table[i]->getLateDate() + 1);
      }
    }
    return w.nb_level;
  }
};

// A random forest: variables 0 .. inputs - 1 are inputs, the others have
// equations over up to three variables; acyclic when each reads lower
// indices only. Some equations start with a date of their own.
void Build(Bddexpressionwood& w, std::mt19937& rng, int vars, int inputs, bool cyclic,
           bool start_dates) {
  bddpp_manager* m = w.manager;
  for (int k = 0; k < vars; ++k) w.New_var_last("v" + std::to_string(k));
  for (int k = inputs; k < vars; ++k) {
    bdd f = (rng() % 5 == 0) ? m->Bdd_one() : m->Bdd_zero();
    int reads = rng() % 4;
    for (int r = 0; r < reads; ++r) {
      int limit = cyclic ? vars : k;
      if (limit == 0) break;
      bdd x = m->Bdd_var_by_index(rng() % limit);
      f = (rng() % 2) ? m->Bdd_xor(f, x) : m->Bdd_or(f, x);
    }
    int32_t early = start_dates && rng() % 4 == 0 ? int32_t(rng() % (2 * vars)) : 0;
    new Bddexpression("v" + std::to_string(k), &w, m->Bdd_var_by_index(k), f, early, 0);
  }
}

// The equations on a cycle by plain reachability: v is on one when a walk
// along the reads of equations leads from v back to v.
std::list<String> Reference_cycle_names(Bddexpressionwood& w) {
  const int32_t n = w.nb_bdd_vars;
  std::list<String> names;
  for (int32_t v = 0; v < n; ++v) {
    if (!w.exp_table[v]) continue;
    std::vector<char> seen(n, 0);
    std::vector<int32_t> todo{v};
    bool back = false;
    while (!todo.empty() && !back) {
      const int32_t i = todo.back();
      todo.pop_back();
      for (int32_t d : w.exp_table[i]->dependances) {
        if (d < 0 || d >= n || !w.exp_table[d]) continue;
        if (d == v) back = true;
        if (!seen[d]) {
          seen[d] = 1;
          todo.push_back(d);
        }
      }
    }
    if (back) names.push_back(w.exp_table[v]->name);
  }
  return names;
}

// Builds the same random forest twice, dates one with the forest's walk and
// the other with the plain propagations, and compares every date; with
// `cycles`, the equations named on cycles too.
void Check_dates_as_the_references(std::mt19937& rng, int vars, int inputs, bool cyclic,
                                   bool start, bool cycles, int round) {
  std::mt19937 copy = rng;
  Bddexpressionwood fast, plain;
  Build(fast, rng, vars, inputs, cyclic, start);
  Build(plain, copy, vars, inputs, cyclic, start);
  fast.update_nb_level(0);
  plain.update_nb_level(0);
  if (cycles) {
    EXPECT_EQ(fast.cycle_names(), Reference_cycle_names(plain)) << round;
  }
  Reference ref{plain, 0};
  ASSERT_EQ(fast.compute_dates(), ref.dates()) << round;
  for (int32_t i = 0; i < vars; ++i) {
    ASSERT_EQ(fast.LateDate[i], plain.LateDate[i]) << round << " " << i;
    if (fast.exp_table[i]) {
      ASSERT_EQ(fast.exp_table[i]->EarlyDate, plain.exp_table[i]->EarlyDate) << round;
    }
  }
  EXPECT_EQ(fast.loop_detection(), plain.loop_detection());
  // The orders by level, ties by index.
  std::list<int32_t> order = fast.earliest_sort();
  int32_t last_date = -1, last_index = -1;
  for (int32_t i : order) {
    int32_t d = fast.exp_table[i]->EarlyDate;
    ASSERT_TRUE(d > last_date || (d == last_date && i > last_index));
    last_date = d;
    last_index = i;
  }
}

TEST(Dates, SameDatesAsThePropagations) {
  std::mt19937 rng(7);
  for (int round = 0; round < 300; ++round) {
    int vars = 2 + rng() % 30;
    int inputs = rng() % vars;
    Check_dates_as_the_references(rng, vars, inputs, round % 3 == 0, round % 4 == 1, false, round);
  }
}

// Forests of some hundreds of equations, larger than the distance at which
// the scans of the forest ask for the equations ahead.
TEST(Dates, LargeForestsDateAndFindCyclesAsTheReferences) {
  std::mt19937 rng(11);
  for (int round = 0; round < 12; ++round) {
    const int vars = 100 + rng() % 200;
    const int inputs = rng() % 20;
    Check_dates_as_the_references(rng, vars, inputs, round % 2 == 0, round % 3 == 1, true, round);
  }
}

TEST(Dates, IncrementalDatingFromSomeIndices) {
  Example e;
  EXPECT_EQ(e.w.compute_dates(), 4);
  // A new reader of z, dated from z alone.
  bdd t = e.w.New_var_last("t");
  new Bddexpression("t", &e.w, t, V(e.w, "z"), 0, 0);
  std::list<int32_t> ids{4};
  EXPECT_EQ(e.w.compute_dates(ids), 5);
  EXPECT_EQ(e.w.exp_by_index(5)->EarlyDate, 4);
}

}  // namespace

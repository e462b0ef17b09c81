// Loop breaking by Shannon expansion: the expanded forest has no cycle and
// computes what the original computes wherever its cycle is cut; a cycle
// that no candidate cuts is reported by the status.
#include <gtest/gtest.h>

#include "forest_testing.h"

using namespace forest_testing;

namespace {

struct Small : Named_forest {
  using Named_forest::Named_forest;
  bdd mux(const String& s, const bdd& t, const bdd& e) { return m->Bdd_ite(v(s), t, e); }
};

// A forest with a false cycle: every equation e_j is ite(s, f1, f0) where
// f1 reads only earlier equations and f0 only later ones, so that each
// value of s cuts every cycle. Under not s, some equations read inputs only
// when a second select t holds. Candidates: every input.
struct False_cycles {
  Bddexpressionwood w;
  bddpp_manager* m;
  std::vector<String> inputs;
  std::set<int32_t> candidates;
  False_cycles(uint32_t seed, int count) : m(w.manager) {
    std::mt19937 r(seed);
    for (int k = 0; k < 5; ++k) {
      inputs.push_back("i" + std::to_string(k));
      candidates.insert(w.Index_new_var_last(inputs.back()));
    }
    std::vector<bdd> eqs;
    for (int j = 0; j < count; ++j) eqs.push_back(w.New_var_last("e" + std::to_string(j)));
    auto pick = [&](int from, int to) {  // an input or an equation in [from, to)
      if (to <= from || r() % 3 == 0) return m->Bdd_var_by_name(inputs[2 + r() % 3]);
      return eqs[from + r() % (to - from)];
    };
    auto random_function = [&](int from, int to) {
      bdd f = pick(from, to);
      for (int t = 0; t < 2; ++t) {
        bdd g = pick(from, to);
        if (r() % 2) g = m->Bdd_not(g);
        f = r() % 2 ? m->Bdd_and(f, g) : m->Bdd_xor(f, g);
      }
      return f;
    };
    for (int j = 0; j < count; ++j) {
      bdd s = m->Bdd_var_by_name(inputs[0]);
      bdd otherwise = random_function(j + 1, count);
      if (r() % 3 == 0) {
        bdd t = m->Bdd_var_by_name(inputs[1]);
        otherwise = m->Bdd_ite(t, random_function(0, 0), otherwise);
      }
      bdd f = m->Bdd_ite(s, random_function(0, j), otherwise);
      new Bddexpression("e" + std::to_string(j), &w, eqs[j], f, 0, 0, 1);
    }
  }
};

std::vector<std::map<String, int>> All_valuations(const std::vector<String>& inputs) {
  std::vector<std::map<String, int>> result;
  for (uint32_t code = 0; code < (1u << inputs.size()); ++code) {
    std::map<String, int> v;
    for (size_t k = 0; k < inputs.size(); ++k) v[inputs[k]] = (code >> k) & 1;
    result.push_back(v);
  }
  return result;
}

// Wherever the original determines an equation, the expanded forest gives
// it the same value; with `all`, the expanded forest determines everything.
void Computes_the_same(Bddexpressionwood& expanded, const std::vector<std::map<String, int>>& vals,
                       const std::vector<std::map<String, int>>& before, bool all) {
  for (size_t k = 0; k < vals.size(); ++k) {
    std::map<String, int> now = Evaluate(expanded, vals[k]);
    for (auto& [name, value] : before[k]) {
      if (all) {
        EXPECT_NE(now.at(name), 2) << name;
      }
      if (value != 2) {
        EXPECT_EQ(now.at(name), value) << name << " on valuation " << k;
      }
    }
  }
}

// The names of the equations that read themselves through the equations.
std::set<String> On_cycles(Bddexpressionwood& w) {
  std::set<String> result;
  for (int32_t start : w.exp_ids) {
    std::vector<int32_t> work{start};
    std::set<int32_t> seen;
    while (!work.empty()) {
      int32_t i = work.back();
      work.pop_back();
      for (int32_t d : w.exp_table[i]->dependances) {
        if (d == start) result.insert(w.manager->Name_var_by_index(start));
        if (d >= 0 && d < w.Nb_bdd_vars() && w.exp_table[d] && seen.insert(d).second) work.push_back(d);
      }
    }
  }
  return result;
}

}  // namespace

TEST(Shannon, ExpansionNamesAndRefusals) {
  Small f({"a", "b", "y"});
  f.eq("y", f.m->Bdd_and(f.v("a"), f.v("b")));
  Bddexpression* y = f.w.exp_by_index(2);
  int32_t t = 0, e = 0;
  for (int32_t bad : {-1, 3, 40}) {
    y->Shannon_expand(bad, t, e);
    EXPECT_EQ(t, -3);
    EXPECT_EQ(e, -3);
  }
  EXPECT_EQ(f.m->Nb_vars(), 3);
  y->Shannon_expand(0, t, e);
  EXPECT_EQ(t, 3);
  EXPECT_EQ(e, 4);
  EXPECT_EQ(f.m->Name_var_by_index(3), "y_a");
  EXPECT_EQ(f.m->Name_var_by_index(4), "y_nota");
  EXPECT_EQ(f.w.exp_by_index(3)->BddExp, f.v("b"));
  EXPECT_TRUE(f.m->Bdd_is_tautology(f.w.exp_by_index(4)->BddExp, 0));
  EXPECT_EQ(y->BddExp, f.mux("a", f.v("y_a"), f.v("y_nota")));
  EXPECT_EQ(Inconsistencies(f.w), "");
  // Again on a: the names are taken, the next free ones are used.
  y->Shannon_expand(0, t, e);
  EXPECT_EQ(f.m->Name_var_by_index(t), "y_a_1");
  EXPECT_EQ(f.m->Name_var_by_index(e), "y_nota_1");
  EXPECT_EQ(f.w.exp_number(), 5);
  EXPECT_EQ(Inconsistencies(f.w), "");
  // An equation that does not read the variable: both copies are its member.
  f.w.New_var_last("z");
  Bddexpression* z = f.eq("z", f.v("b"));
  z->Shannon_expand(0, t, e);
  EXPECT_EQ(f.w.exp_by_index(t)->BddExp, f.v("b"));
  EXPECT_EQ(f.w.exp_by_index(e)->BddExp, f.v("b"));
  // Abstract: refused.
  Small g({"a", "x"});
  std::set<int32_t> reads{0};
  Bddexpression* x = new Bddexpression(1, &g.w, reads, "f", 0, 0);
  x->Shannon_expand(0, t, e);
  EXPECT_EQ(t, -3);
  EXPECT_EQ(g.m->Nb_vars(), 2);
}

TEST(LoopBreaking, WorkedExample) {
  Small f({"a", "b", "c", "x", "y"});
  f.eq("x", f.mux("a", f.v("y"), f.v("b")));
  f.eq("y", f.mux("a", f.v("c"), f.v("x")));
  int status = -1;
  std::set<int32_t> made = f.w.loop_breaking({0, 1, 2}, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(made, (std::set<int32_t>{5, 6, 7, 8}));
  const char* names[] = {"x_a", "x_nota", "y_a", "y_nota"};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(f.m->Name_var_by_index(5 + k), names[k]);
  EXPECT_EQ(f.w.exp_by_index(5)->BddExp, f.v("y_a"));
  EXPECT_EQ(f.w.exp_by_index(6)->BddExp, f.v("b"));
  EXPECT_EQ(f.w.exp_by_index(7)->BddExp, f.v("c"));
  EXPECT_EQ(f.w.exp_by_index(8)->BddExp, f.v("x_nota"));
  EXPECT_TRUE(f.w.loop_detection().empty());
  EXPECT_EQ(Inconsistencies(f.w), "");
}

TEST(LoopBreaking, ChoiceOfTheVariable) {
  // No cycle: nothing expanded, the forest is dated.
  Small none({"a", "x"});
  none.eq("x", none.v("a"));
  int status = -1;
  EXPECT_TRUE(none.w.loop_breaking({0}, status).empty());
  EXPECT_EQ(status, 1);
  EXPECT_EQ(none.w.Nb_level(), 2);
  // Looping equations reading no candidate.
  Small no({"a", "b", "x", "y"});
  no.eq("x", no.m->Bdd_and(no.v("y"), no.v("b")));
  no.eq("y", no.v("x"));
  EXPECT_TRUE(no.w.loop_breaking({0}, status).empty());
  EXPECT_EQ(status, 0);
  EXPECT_EQ(no.m->Nb_vars(), 4);
  // A tie goes to the lower index; a candidate with reads never qualifies,
  // a constant one does.
  Small tie({"a", "b", "k", "x", "y"});
  tie.eq("k", tie.m->Bdd_one());
  bdd yb = tie.m->Bdd_and(tie.v("y"), tie.v("b"));
  bdd ka = tie.m->Bdd_and(tie.v("k"), tie.v("a"));
  tie.eq("x", tie.m->Bdd_and(yb, ka));
  tie.eq("y", tie.m->Bdd_and(tie.v("x"), tie.v("a")));
  std::set<int32_t> made = tie.w.loop_breaking({1, 2, 3}, status);
  // a is no candidate; b and k are read once each by the looping equations.
  EXPECT_EQ(tie.m->Name_var_by_index(5), "x_b");
  EXPECT_EQ(Inconsistencies(tie.w), "");
}

TEST(LoopBreaking, FalseCyclesOnRandomForests) {
  int broken = 0;
  for (uint32_t seed = 1; seed <= 100; ++seed) {
    False_cycles fc(seed, 10);
    auto vals = All_valuations(fc.inputs);
    std::vector<std::map<String, int>> before;
    for (auto& v : vals) before.push_back(Evaluate(fc.w, v));
    bool looping = !fc.w.loop_detection().empty();
    fc.w.update_nb_level(0);
    bool cut = true;
    for (auto& b : before)
      for (auto& nv : b) cut = cut && nv.second != 2;
    int status = -1;
    std::set<int32_t> made = fc.w.loop_breaking(fc.candidates, status);
    ASSERT_EQ(Inconsistencies(fc.w), "") << seed;
    ASSERT_TRUE(cut) << seed;
    ASSERT_EQ(status, 1) << seed;
    EXPECT_TRUE(fc.w.loop_detection().empty()) << seed;
    EXPECT_EQ(made.empty(), !looping);
    broken += looping;
    Computes_the_same(fc.w, vals, before, true);
  }
  EXPECT_GT(broken, 50);
}

TEST(LoopBreaking, TrueCycleIsReportedWithoutExpandingForever) {
  // p and q read each other whatever the inputs: no expansion cuts them,
  // while x and y (a false cycle over many inputs) could be expanded.
  Small f({"a", "b", "c", "d", "e", "g", "p", "q", "x", "y"});
  f.eq("p", f.v("q"));
  f.eq("q", f.m->Bdd_not(f.v("p")));
  bdd cd = f.m->Bdd_xor(f.v("c"), f.v("d"));
  bdd eg = f.m->Bdd_and(f.v("e"), f.v("g"));
  f.eq("x", f.mux("a", f.m->Bdd_and(f.v("y"), cd), f.v("b")));
  f.eq("y", f.mux("a", eg, f.m->Bdd_or(f.v("x"), f.v("p"))));
  int status = -1;
  std::set<int32_t> made = f.w.loop_breaking({0, 1, 2, 3, 4, 5}, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(made.size(), 4u);  // x and y on a; p and q left alone
  EXPECT_EQ(On_cycles(f.w), (std::set<String>{"p", "q"}));
  EXPECT_EQ(Inconsistencies(f.w), "");
  // A cycle cut only for some inputs: x = y.a + b, y = x. Where a and not
  // b, the cycle holds; elsewhere the expansion computes the original.
  Small h({"a", "b", "x", "y"});
  h.eq("x", h.m->Bdd_or(h.m->Bdd_and(h.v("y"), h.v("a")), h.v("b")));
  h.eq("y", h.v("x"));
  auto vals = All_valuations({"a", "b"});
  std::vector<std::map<String, int>> before;
  for (auto& v : vals) before.push_back(Evaluate(h.w, v));
  EXPECT_EQ(before[1].at("x"), 2);  // a, not b
  made = h.w.loop_breaking({0, 1}, status);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(made.empty());
  EXPECT_EQ(Inconsistencies(h.w), "");
  Computes_the_same(h.w, vals, before, false);
}

TEST(LoopBreaking, CopiesNeverTakeAVariableOfTheForest) {
  Small f({"a", "b", "c", "x_a", "x", "y"});
  f.eq("x", f.mux("a", f.v("y"), f.v("b")));
  f.eq("y", f.mux("a", f.v("c"), f.v("x")));
  int status = -1;
  std::set<int32_t> made = f.w.loop_breaking({0, 1, 2}, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(made.size(), 4u);
  EXPECT_EQ(f.m->Name_var_by_index(6), "x_a_1");
  EXPECT_EQ(f.w.exp_by_index(3), nullptr);  // x_a is left alone
  EXPECT_EQ(Inconsistencies(f.w), "");
}

TEST(LoopBreaking, ACycleNoCandidateCutsLeavesTheOthersToBeCut) {
  // The worked false cycle over a beside p = q.b, q = p, which reads no
  // candidate: x and y are expanded, p and q stay, the status tells it.
  Small f({"a", "b", "c", "p", "q", "x", "y"});
  f.eq("p", f.m->Bdd_and(f.v("q"), f.v("b")));
  f.eq("q", f.v("p"));
  f.eq("x", f.mux("a", f.v("y"), f.v("b")));
  f.eq("y", f.mux("a", f.v("c"), f.v("x")));
  auto vals = All_valuations({"a", "b", "c"});
  std::vector<std::map<String, int>> before;
  for (auto& v : vals) before.push_back(Evaluate(f.w, v));
  EXPECT_EQ(On_cycles(f.w), (std::set<String>{"p", "q", "x", "y"}));
  int status = -1;
  std::set<int32_t> made = f.w.loop_breaking({0}, status);
  EXPECT_EQ(status, 0);
  std::set<String> names;
  for (int32_t i : made) names.insert(f.m->Name_var_by_index(i));
  EXPECT_EQ(names, (std::set<String>{"x_a", "x_nota", "y_a", "y_nota"}));
  EXPECT_EQ(f.w.exp_by_index(3)->BddExp, f.m->Bdd_and(f.v("q"), f.v("b")));
  EXPECT_EQ(f.w.exp_by_index(4)->BddExp, f.v("p"));
  EXPECT_EQ(Inconsistencies(f.w), "");
  EXPECT_EQ(On_cycles(f.w), (std::set<String>{"p", "q"}));
  for (size_t k = 0; k < vals.size(); ++k) {
    std::map<String, int> now = Evaluate(f.w, vals[k]);
    for (const char* n : {"x", "y", "x_a", "x_nota", "y_a", "y_nota"}) EXPECT_NE(now.at(n), 2) << n;
    EXPECT_EQ(now.at("p"), before[k].at("p"));
  }
  Computes_the_same(f.w, vals, before, false);
}

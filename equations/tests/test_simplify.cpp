// Simplifications of a forest: constants, locals, wires, restriction and
// quantification keep what the forest computes, and its tables consistent.
#include <gtest/gtest.h>

#include "forest_testing.h"

using namespace forest_testing;

namespace {

struct Small : Named_forest {
  using Named_forest::Named_forest;
  // The right member is printed as a sum of products with "+", "." and "!", so expected covers can
  // be compared as text.
  String text(const String& n) {
    return m->Print_sop_to_String("+", ".", "!", "", w.exp_by_index(at(n))->BddExp, 0);
  }
};

// Values of the equations of `after` against those of `before` on random
// valuations of the inputs that `holds` accepts.
template <class Holds>
void Same_values(Random_forest& rf, const std::vector<std::map<String, int>>& before,
                 const std::vector<std::map<String, int>>& valuations, Holds holds) {
  // Only names the forest still evaluates are compared. Equations removed by a transformation are
  // not checked here, but every remaining name must have had a reference value.
  for (size_t k = 0; k < valuations.size(); ++k) {
    if (!holds(valuations[k])) continue;
    std::map<String, int> now = Evaluate(rf.w, valuations[k]);
    for (auto& [name, value] : now) {
      ASSERT_TRUE(before[k].count(name)) << name;
      EXPECT_EQ(value, before[k].at(name)) << name << " on valuation " << k;
    }
  }
}

// Random forest with random weights from 0 to 3 and 48 valuations drawn from a second generator.
// `before` keeps the original values, and `outputs` the type 1 names that must survive.
struct Semantic {
  Random_forest rf;
  std::vector<std::map<String, int>> valuations, before;
  std::vector<String> outputs;
  Semantic(uint32_t seed, const Shape& s) : rf(seed, s) {
    // Weights other than 1, so that the critical paths are not levels.
    std::mt19937 w(seed);
    for (int32_t i : rf.w.exp_ids) rf.w.exp_table[i]->setW(int32_t(w() % 4));
    std::mt19937 r(seed * 7 + 1);
    for (int k = 0; k < 48; ++k) valuations.push_back(rf.Valuation(r));
    for (auto& v : valuations) before.push_back(Evaluate(rf.w, v));
    outputs = Of_type(rf.w, 1);
  }
  // Each output must still have an equation under its name after the transformation.
  void Outputs_stay() {
    for (const String& o : outputs) EXPECT_NE(rf.w.exp_by_bddname(o), nullptr) << o;
  }
};

// The shape is rich in constants and wires, so each simplification has something to act on.
Shape Mixed() {
  Shape s;
  s.inputs = 6;
  s.equations = 30;
  s.constants = 15;
  s.wires = 20;
  return s;
}

}  // namespace

TEST(Constants, PropagatedIntoReadersAndDropped) {
  Small f({"a", "x", "y"});
  // x = 1 is substituted into y = x.a, giving y = a. x is then dropped, leaving only y's index in
  // `exp_ids`.
  f.eq("x", f.m->Bdd_one());
  f.eq("y", f.m->Bdd_and(f.v("x"), f.v("a")));
  f.w.constants_propagation();
  EXPECT_EQ(f.text("y"), "a");
  EXPECT_EQ(f.w.exp_by_index(f.at("x")), nullptr);
  EXPECT_EQ(f.w.exp_ids, std::set<int32_t>{2});
  EXPECT_EQ(Inconsistencies(f.w), "");
  // Kept by its user type: it stays, nobody reads it.
  Small g({"a", "x", "y"});
  g.eq("x", g.m->Bdd_one(), 1);
  g.eq("y", g.m->Bdd_and(g.v("x"), g.v("a")));
  std::list<int> kept{1};
  // With x of type 1 kept, x survives the propagation, but y no longer reads it.
  g.w.constants_propagation(kept);
  EXPECT_NE(g.w.exp_by_index(1), nullptr);
  EXPECT_TRUE(g.w.users[1].empty());
  EXPECT_EQ(Inconsistencies(g.w), "");
}

TEST(Constants, UnreadConstantStaysAndChainsStop) {
  Small f({"b", "c", "k", "x", "y", "z"});
  // k = 0 is read by nobody and stays. x = 0 makes y = 0 + b = b, which is not constant, so z
  // keeps reading y and c.
  f.eq("k", f.m->Bdd_zero());
  f.eq("x", f.m->Bdd_zero());
  f.eq("y", f.m->Bdd_or(f.v("x"), f.v("b")));
  f.eq("z", f.m->Bdd_and(f.v("y"), f.v("c")));
  f.w.constants_propagation();
  EXPECT_NE(f.w.exp_by_index(f.at("k")), nullptr);
  EXPECT_EQ(f.w.exp_by_index(f.at("x")), nullptr);
  EXPECT_EQ(f.text("y"), "b");
  EXPECT_EQ(f.w.exp_by_index(f.at("z"))->dependances,
            (std::set<int32_t>{f.at("c"), f.at("y")}));
  EXPECT_EQ(Inconsistencies(f.w), "");
}

TEST(Constants, GlobalTautology) {
  Small all({"a", "x", "y"});
  all.eq("x", all.m->Bdd_zero());
  all.eq("y", all.m->Bdd_and(all.v("x"), all.v("a")));
  // A forest whose equations fold to constants gives 1, and so does an empty forest. A forest with
  // x = a, or with an abstract equation built only from a read set, gives 0.
  EXPECT_EQ(all.w.global_tautology(), 1);
  Small one({"a", "x"});
  one.eq("x", one.v("a"));
  EXPECT_EQ(one.w.global_tautology(), 0);
  Small none({"a"});
  EXPECT_EQ(none.w.global_tautology(), 1);
  Small abstract({"a", "x"});
  std::set<int32_t> reads{0};
  new Bddexpression(1, &abstract.w, reads, "f", 0, 0);
  EXPECT_EQ(abstract.w.global_tautology(), 0);
}

TEST(Constants, RandomForestsKeepTheirValues) {
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    Semantic s(seed, Mixed());
    std::list<int> kept{1};
    s.rf.w.constants_propagation(kept);
    ASSERT_EQ(Inconsistencies(s.rf.w), "") << seed;
    s.Outputs_stay();
    // Every valuation is compared, since constant propagation must not change any surviving value.
    Same_values(s.rf, s.before, s.valuations, [](auto&) { return true; });
    // Nothing is left to substitute.
    for (int32_t i : s.rf.w.exp_ids)
      if (s.rf.m->Bdd_is_tautology(s.rf.w.exp_table[i]->BddExp)) {
        EXPECT_TRUE(s.rf.w.users[i].empty());
      }
  }
}

TEST(Locals, ComposedIntoTheirReaders) {
  Small f({"a", "b", "c", "l", "o"});
  // l = a.b is composed into o = l + c, giving the disjoint cover below. o then reads a, b and c
  // directly, and a is read only by o.
  f.eq("l", f.m->Bdd_and(f.v("a"), f.v("b")));
  f.eq("o", f.m->Bdd_or(f.v("l"), f.v("c")));
  f.w.suppress_locals();
  EXPECT_EQ(f.w.exp_by_index(f.at("l")), nullptr);
  EXPECT_EQ(f.text("o"), "a.b+a.!b.c+!a.c");
  EXPECT_EQ(f.w.exp_by_index(f.at("o"))->dependances, (std::set<int32_t>{0, 1, 2}));
  EXPECT_EQ(f.w.users[0], std::set<int32_t>{4});
  EXPECT_EQ(Inconsistencies(f.w), "");
}

TEST(Locals, SuppressLocalAndUselessLocal) {
  Small f({"a", "b", "l", "o"});
  f.eq("l", f.m->Bdd_xor(f.v("a"), f.v("b")));
  f.eq("o", f.m->Bdd_and(f.v("l"), f.v("a")));
  // `useless_local` leaves l defined but unread. o = (a xor b).a reduces to a.!b.
  f.w.useless_local(f.at("l"));
  EXPECT_NE(f.w.exp_by_index(f.at("l")), nullptr);
  EXPECT_TRUE(f.w.users[f.at("l")].empty());
  EXPECT_EQ(f.text("o"), "a.!b");
  EXPECT_EQ(Inconsistencies(f.w), "");

  Small g({"a", "l", "o"});
  g.eq("l", g.m->Bdd_not(g.v("a")));
  g.eq("o", g.m->Bdd_or(g.v("l"), g.v("a")));
  // `suppress_local` removes l altogether, and o becomes !a + a, a constant one.
  g.w.suppress_local(g.at("l"));
  EXPECT_EQ(g.w.exp_by_index(g.at("l")), nullptr);
  // o = !a + a is constant and unread: it stays.
  EXPECT_TRUE(g.m->Bdd_is_tautology(g.w.exp_by_index(g.at("o"))->BddExp, 1));
  EXPECT_EQ(Inconsistencies(g.w), "");
}

TEST(Locals, SelfDependence) {
  Small f({"a", "l", "o"});
  // l reads itself. `suppress_local` reports the expression and the forest statistics on stderr
  // and changes nothing, while `useless_local` exits with code 1.
  f.eq("l", f.m->Bdd_and(f.v("l"), f.v("a")));
  f.eq("o", f.v("l"));
  testing::internal::CaptureStderr();
  f.w.suppress_local(f.at("l"));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("ERROR: detected self-dependance about variable : 1 !!!\n"
                      "in associated expression: ", 0), 0u);
  EXPECT_NE(err.find("in associated wood:\nwood Bddexpression statistics:"), std::string::npos);
  EXPECT_NE(f.w.exp_by_index(1), nullptr);
  EXPECT_EQ(f.text("o"), "l");
  EXPECT_EXIT(f.w.useless_local(f.at("l")), testing::ExitedWithCode(1),
              "ERROR: detected self-dependance about variable : 1 !!!");
}

TEST(Locals, RandomForestsKeepTheirOutputs) {
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    Semantic s(seed, Mixed());
    std::list<int> kept{1};
    s.rf.w.suppress_locals(kept);
    ASSERT_EQ(Inconsistencies(s.rf.w), "") << seed;
    s.Outputs_stay();
    // Locals are composed away, except where a reader could not take them; any remaining type 0
    // equation is unread or reads nothing.
    Same_values(s.rf, s.before, s.valuations, [](auto&) { return true; });
    // Whatever is left of type 0 is read by nobody or reads nothing.
    for (int32_t i : s.rf.w.exp_ids) {
      Bddexpression* e = s.rf.w.exp_table[i];
      if (e->UserType == 0) {
        EXPECT_TRUE(s.rf.w.users[i].empty() || e->dependances.empty()) << seed << " " << i;
      }
    }
  }
}

TEST(Locals, UselessLocalOnRandomForests) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    Semantic s(seed, Mixed());
    for (int32_t i = 0; i < s.rf.w.Nb_bdd_vars(); ++i) {
      // The call is made on every variable index, including inputs and indices without an
      // equation, and the tables must stay consistent after each call.
      s.rf.w.useless_local(i);
      ASSERT_EQ(Inconsistencies(s.rf.w), "") << seed << " " << i;
    }
    Same_values(s.rf, s.before, s.valuations, [](auto&) { return true; });
    // Only constants are read any more.
    for (int32_t i : s.rf.w.exp_ids)
      EXPECT_TRUE(s.rf.w.users[i].empty() || s.rf.w.exp_table[i]->dependances.empty());
  }
}

TEST(Wires, ComposedAndDatedByCriticalPaths) {
  Small f({"a", "b", "w", "o"});
  // The wire w = !a is composed into o, and w's late date, set here to 5, is cleared. Dating by
  // critical paths still counts the removed stage: o gets early date 2, not 1.
  f.eq("w", f.m->Bdd_not(f.v("a")));
  f.eq("o", f.m->Bdd_and(f.v("w"), f.v("b")));
  f.w.LateDate[2] = 5;
  f.w.suppress_wires();
  EXPECT_EQ(f.w.exp_by_index(2), nullptr);
  EXPECT_EQ(f.w.LateDate[2], 0);
  EXPECT_EQ(f.text("o"), "!a.b");
  EXPECT_EQ(f.w.exp_by_index(3)->EarlyDate, 2);
  EXPECT_EQ(f.w.exp_by_index(3)->getLateDate(), 0);
  EXPECT_EQ(Inconsistencies(f.w), "");
}

TEST(Wires, RandomForestsKeepTheirOutputs) {
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    Semantic s(seed, Mixed());
    std::list<int> kept{1};
    s.rf.w.suppress_wires(kept);
    ASSERT_EQ(Inconsistencies(s.rf.w), "") << seed;
    s.Outputs_stay();
    Same_values(s.rf, s.before, s.valuations, [](auto&) { return true; });
    for (int32_t i : s.rf.w.exp_ids) {
      // After wires are removed, each early date equals the upward critical path, and each late
      // date the downward one, using the random weights.
      EXPECT_EQ(s.rf.w.exp_table[i]->EarlyDate, s.rf.w.up_critical_path(i, 1, 1));
      EXPECT_EQ(s.rf.w.exp_table[i]->getLateDate(), s.rf.w.down_critical_path(i, 1, 0));
    }
  }
}

TEST(Reduce, CareOneChangesNothing) {
  Small f({"a", "b", "x"});
  f.eq("x", f.m->Bdd_xor(f.v("a"), f.v("b")));
  bdd before = f.w.exp_by_index(2)->BddExp;
  // A care set of one must leave the right member as the very same BDD.
  f.w.reduce_expressions(f.m->Bdd_one());
  EXPECT_EQ(f.w.exp_by_index(2)->BddExp, before);
}

TEST(Reduce, UnderACubeTheForestComputesTheSameWhereTheCubeHolds) {
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    Semantic s(seed, Mixed());
    bddpp_manager* m = s.rf.m;
    // i1 and not i3.
    bdd i1 = m->Bdd_var_by_name("i1"), i3 = m->Bdd_var_by_name("i3");
    bdd not_i3 = m->Bdd_not(i3);
    // The care set is i1.!i3. Values are compared only where it holds, and afterwards no equation
    // reads i1 or i3.
    bdd care = m->Bdd_and(i1, not_i3);
    std::list<int> kept{1};
    s.rf.w.reduce_expressions(care, kept);
    ASSERT_EQ(Inconsistencies(s.rf.w), "") << seed;
    s.Outputs_stay();
    Same_values(s.rf, s.before, s.valuations,
                [](const std::map<String, int>& v) { return v.at("i1") == 1 && v.at("i3") == 0; });
    for (int32_t i : s.rf.w.exp_ids) {
      EXPECT_FALSE(s.rf.w.exp_table[i]->dependances.count(m->Index_var_by_name("i1")));
      EXPECT_FALSE(s.rf.w.exp_table[i]->dependances.count(m->Index_var_by_name("i3")));
    }
  }
}

TEST(Reduce, ForgottenVariableIsQuantifiedInEveryRightMember) {
  for (int op = 0; op < 2; ++op)
    for (uint32_t seed = 1; seed <= 20; ++seed) {
      Semantic s(seed, Mixed());
      bddpp_manager* m = s.rf.m;
      int32_t forgotten = m->Index_var_by_name("i2");
      // The forest of the quantified right members, over the same manager.
      Bddexpressionwood reference(m);
      reference.common_bdd_manager = 1;
      bdd x = m->Bdd_var_by_index(forgotten);
      for (int32_t i : s.rf.w.exp_ids) {
        Bddexpression* e = s.rf.w.exp_table[i];
        bdd q = op ? m->Bdd_forall(e->BddExp, x) : m->Bdd_exist(e->BddExp, x);
        new Bddexpression(e->name, &reference, e->BddVar, q, 0, 0);
      }
      std::vector<std::map<String, int>> expected;
      for (auto& v : s.valuations) expected.push_back(Evaluate(reference, v));
      if (op) {
        s.rf.w.reduce_expressions_when_var_forgotten_by_forall_op(forgotten);
      } else {
        s.rf.w.reduce_expressions_when_var_forgotten_by_exist_op(forgotten);
      }
      ASSERT_EQ(Inconsistencies(s.rf.w), "") << seed;
      Same_values(s.rf, expected, s.valuations, [](auto&) { return true; });
      for (int32_t i : s.rf.w.exp_ids)
        EXPECT_FALSE(s.rf.w.exp_table[i]->dependances.count(forgotten));
    }
}

TEST(Choosers, AssertionAndVariable) {
  Small f({"a", "b", "x", "y", "k"});
  f.eq("x", f.m->Bdd_and(f.v("a"), f.v("b")));
  f.eq("y", f.m->Bdd_or(f.v("x"), f.v("b")));
  f.eq("k", f.m->Bdd_one());
  // Undated: only early date 0 counts; x is read (by y) and reads a first.
  EXPECT_EQ(f.w.reduce_proposition_by_variable(), 0);
  f.w.compute_dates();
  // Descending late dates: x (late 1) comes before y and k (late 0).
  bdd p = f.w.reduce_proposition_by_assertion();
  EXPECT_TRUE(f.m->Bdd_imply(p, f.w.exp_by_index(2)->BddExp));
  EXPECT_TRUE(f.m->Bdd_is_cube(p));
  Small c({"a", "k"});
  c.eq("k", c.m->Bdd_zero());
  c.w.compute_dates();
  // With only k = 0, the assertion is the constant one and no variable is proposed (-1).
  EXPECT_TRUE(c.m->Bdd_is_tautology(c.w.reduce_proposition_by_assertion(), 1));
  EXPECT_EQ(c.w.reduce_proposition_by_variable(), -1);
}

TEST(Locals, UselessLocalKeepsTheUsersTableExact) {
  // o = l xor a with l = a: o becomes 0 and reads a no more; the abstract
  // reader r of l cannot take l's definition and goes on reading l.
  Small f({"a", "b", "l", "o", "r"});
  f.eq("l", f.m->Bdd_and(f.v("a"), f.v("a")));
  f.eq("o", f.m->Bdd_xor(f.v("l"), f.v("a")));
  std::set<int32_t> reads{1, 2};
  // r is an abstract equation reading b and l; its right member cannot be rewritten. So after
  // `useless_local` on l, o = a xor a becomes 0, r still reads l, and a is read only by l.
  new Bddexpression(4, &f.w, reads, "g", 0, 0);
  f.w.useless_local(2);
  EXPECT_TRUE(f.m->Bdd_is_tautology(f.w.exp_by_index(3)->BddExp, 0));
  EXPECT_EQ(f.w.users[2], std::set<int32_t>{4});
  EXPECT_EQ(f.w.users[0], std::set<int32_t>{2});
  EXPECT_EQ(Inconsistencies(f.w), "");
}

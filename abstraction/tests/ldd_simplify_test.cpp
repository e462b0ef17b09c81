// Tests of the bounds of a variable over a linear decision diagram and of the
// simplifications that drop decided tests. What a diagram means is checked
// by evaluation on integer grids and, over the reals, by z3: each constraint
// variable is replaced by its constraint and z3 proves the simplified
// diagram equivalent to the original, and no value outside the computed
// bounds satisfies the diagram.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <unordered_set>
#include <vector>

#include "lddpp.h"
#include "required_tools.h"
#include "tool_process.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const g_rationnel plus_infinity(int64_t{1}, uint64_t{0});
const g_rationnel minus_infinity(int64_t{-1}, uint64_t{0});

g_rationnel q(int64_t n, uint64_t d = 1) { return g_rationnel(n, d); }

ldd parse(lddpp_manager& m, const String& text) {
  int priority = 0, error = 0;
  const ldd d = m.Parse_expression(text, &priority, &error);
  EXPECT_EQ(error, 0) << text;
  return d;
}

// The value of d at the point (values of the rational variables in order).
bool holds(lddpp_manager& m, const ldd& d, const std::vector<g_rationnel>& point) {
  std::vector<int> truth(static_cast<size_t>(m.bdd_manager.Nb_vars()), 2);
  for (int32_t i = 0; i < m.ldd_constraint_number(); ++i) {
    const ldd_constraint& c = m.My_ldd_constraint_table()[i];
    g_rationnel sum;
    for (int32_t v = 0; v < m.nb_variables(); ++v) sum = sum + c.coeff(v) * point[v];
    truth[i] = sum < c.constant() ? 1 : 0;
  }
  return m.bdd_manager.Bdd_eval_for_literal(d.as_bdd(), truth.data()) == 1;
}

class LddSimplify : public ::testing::Test {
 protected:
  LddSimplify() {
    for (const char* name : {"x", "y", "z"}) m.New_var_last(name);
  }
  ldd guard(const String& text) { return parse(m, text); }
  ldd ite(const ldd& c, const ldd& t, const ldd& e) {
    return m.bdd_manager.Bdd_ite(c.as_bdd(), t.as_bdd(), e.as_bdd());
  }
  String cover(const ldd& d) {
    return m.Print_sop_to_String_pref_suff(" or ", " and ", "not ", "", d, "", "", 1);
  }
  lddpp_manager m;
};

// ---------------------------------------------------------------------------
// Bounds

TEST_F(LddSimplify, BoundsOfSimpleDiagrams) {
  struct Case {
    const char* guard;
    int index;
    g_rationnel upper, lower;
  };
  const g_rationnel eps = q(1, 100);
  const Case cases[] = {
      {"true", 0, plus_infinity, minus_infinity},
      {"false", 0, minus_infinity, plus_infinity},
      {"x < 3", 0, q(299, 100), minus_infinity},
      {"x >= 3", 0, plus_infinity, q(3)},
      {"x > 5", 0, plus_infinity, q(501, 100)},
      {"x <= 5", 0, q(5), minus_infinity},
      {"x < 3 and y < 2", 0, q(3) - eps, minus_infinity},
      {"x < 3 and y < 2", 1, q(2) - eps, minus_infinity},
      {"x < 3 and y < 2", 2, plus_infinity, minus_infinity},
      {"x == 4", 0, q(4), q(4)},
      {"x > 1 and x < 4 or x > 10 and x < 12", 0, q(12) - eps, q(1) + eps},
      {"2 * x < 5 and x + y < 1", 0, q(5, 2) - eps, minus_infinity},
      {"not (x < 3 or x > 5)", 0, q(5), q(3)},
      // a hull: the empty branch x < 3 and x > 5 still enters the min and max
      {"x < 3 and x > 5", 0, q(3) - eps, q(5) + eps},
  };
  for (const Case& c : cases) {
    g_rationnel upper, lower;
    m.bornes(guard(c.guard), c.index, eps, &upper, &lower);
    EXPECT_EQ(upper, c.upper) << c.guard << " for variable " << c.index;
    EXPECT_EQ(lower, c.lower) << c.guard << " for variable " << c.index;
  }
}

TEST_F(LddSimplify, InternalBoundsGiveTheFunctionAndItsComplement) {
  const ldd d = guard("x < 3");
  g_rationnel hi, lo, hi_not, lo_not;
  m.internal_bornes(d.as_bdd().node(), 0, q(1), hi, lo, hi_not, lo_not);
  EXPECT_EQ(hi, q(2));
  EXPECT_EQ(lo, minus_infinity);
  EXPECT_EQ(hi_not, plus_infinity);
  EXPECT_EQ(lo_not, q(3));
}

TEST_F(LddSimplify, BoundsOfANodeWithoutOrderIndexEndTheProcess) {
  const ldd d = guard("x < 3");
  const auto bounds_of_broken_node = [&] {
    d.as_bdd().node()->var_id = 57;  // in the child process of the death test only
    g_rationnel upper;
    g_rationnel lower;
    m.bornes(d, 0, q(1), &upper, &lower);
  };
  EXPECT_EXIT(bounds_of_broken_node(),
      ::testing::ExitedWithCode(1),
      "^Internal error in  lddpp_manager::borne_sup\\(\\): non correct id=57\n$");
}

// Integer points of [-4, 4]^3 where a random guard holds lie inside its
// bounds, with margin 1 for the strict inequalities (integer constants and
// single-variable coefficients of 1 or -1 make that margin exact).
TEST(LddBounds, IntegerGridsLieInsideTheBounds) {
  const char* forms[] = {"x", "y", "z", "x + y", "2 * x - y", "- x + z"};
  const char* ops[] = {"<", "<=", ">", ">=", "==", "!="};
  std::mt19937 rng(7);
  int finite = 0;
  for (int seed = 0; seed < 5; ++seed) {
    lddpp_manager m;
    for (const char* name : {"x", "y", "z"}) m.New_var_last(name);
    for (int g = 0; g < 25; ++g) {
      // a random and/or/not combination of four comparisons
      String text;
      for (int i = 0; i < 4; ++i) {
        if (i) text += rng() % 4 ? " and " : " or ";
        if (rng() % 4 == 0) text += "not ";
        text += String(forms[rng() % 6]) + " " + ops[rng() % 6] + " " +
                std::to_string(static_cast<int>(rng() % 7) - 3);
      }
      const ldd d = parse(m, text);
      for (int v = 0; v < 3; ++v) {
        g_rationnel upper, lower;
        m.bornes(d, v, q(1), &upper, &lower);
        finite += upper.finite() + lower.finite();
        for (int x = -4; x <= 4; ++x)
          for (int y = -4; y <= 4; ++y)
            for (int z = -4; z <= 4; ++z) {
              const std::vector<g_rationnel> point{q(x), q(y), q(z)};
              if (!holds(m, d, point)) continue;
              ASSERT_TRUE(lower <= point[v] && point[v] <= upper)
                  << text << ": variable " << v << " = " << point[v] << " outside [" << lower
                  << ", " << upper << "]";
            }
      }
    }
  }
  EXPECT_GT(finite, 50);
}

// ---------------------------------------------------------------------------
// Simplifications

TEST_F(LddSimplify, ConstantsAreReturnedUnchanged) {
  for (const char* text : {"true", "false"}) {
    const ldd d = guard(text);
    EXPECT_EQ(m.High_imply(d), d);
    EXPECT_EQ(m.Low_imply(d), d);
    EXPECT_EQ(m.exclusion_then(d), d);
    EXPECT_EQ(m.exclusion_else(d), d);
  }
}

TEST_F(LddSimplify, ImplicationsDropDecidedTests) {
  const ldd x1 = guard("x < 1"), x5 = guard("x < 5");
  const ldd a = guard("y < 0"), b = guard("z < 0"), c = guard("y + z < 1");
  // under x < 1, x < 5 holds
  EXPECT_EQ(m.High_imply(ite(x1, ite(x5, a, b), c)), ite(x1, a, c));
  // both sides of x < 1 agree once x < 5 is known
  EXPECT_EQ(m.Low_imply(ite(x1, a, ite(x5, a, c))), ite(x5, a, c));
  // through a complemented handle
  EXPECT_EQ(m.High_imply(guard("not (x < 1 and (x < 5 and y < 0 or x >= 5 and z < 0))")),
            guard("not (x < 1 and y < 0)"));
  // the opposite side is not decided and stays
  const ldd kept = ite(x1, a, ite(x5, b, c));
  EXPECT_EQ(m.High_imply(kept), kept);
  EXPECT_EQ(m.Low_imply(kept), kept);
}

TEST_F(LddSimplify, LowImplyReportsAgreeingSidesOfUnrelatedTests) {
  const ldd a = guard("z < 0");
  const ldd f = ite(guard("x < 1"), a, ite(guard("y < 0"), a, guard("y + z < 1")));
  testing::internal::CaptureStderr();
  const ldd r = m.Low_imply(f);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "hey11\n");
  EXPECT_EQ(r, f);
}

TEST_F(LddSimplify, ExclusionOfOppositeTests) {
  // -x < -5 lies above x < 3: under x > 5, x < 3 fails
  EXPECT_EQ(cover(m.exclusion_then(guard("x > 5 and x < 3"))), "0");

  // the then side keeps the branch where its test fails, here y < 0
  const ldd t = guard("x > 5 and (x < 3 or y < 0)");
  const ldd t_simplified = m.exclusion_then(t);
  EXPECT_EQ(t_simplified, guard("x > 5 and y < 0"));
  EXPECT_TRUE(holds(m, t_simplified, {q(6), q(-1), q(0)}));

  // where x > 5 fails, x < 7 holds: the else side keeps that branch
  const ldd e = guard("x > 5 and y < 0 or x <= 5 and (x < 7 and z < 0 or x >= 7 and y < 1)");
  const ldd e_simplified = m.exclusion_else(e);
  EXPECT_EQ(e_simplified, guard("x > 5 and y < 0 or x <= 5 and z < 0"));
  EXPECT_TRUE(holds(m, e_simplified, {q(0), q(0), q(-1)}));

  // constants that decide nothing: x > 5 and x < 7 may both hold
  const ldd open = guard("x > 5 and (x < 7 or y < 0)");
  EXPECT_EQ(m.exclusion_then(open), open);
  EXPECT_EQ(m.exclusion_else(open), open);
}

// The xor of 40 tests of x has two paths through each of its 40 levels: a
// walk that went once per path would not end.
TEST_F(LddSimplify, SharedSubdiagramsAreVisitedOnce) {
  String text = "x < 1";
  for (int k = 2; k <= 40; ++k) text += " xor x < " + std::to_string(k);
  const ldd d = guard(text);
  g_rationnel upper, lower;
  m.bornes(d, 0, q(1), &upper, &lower);
  EXPECT_EQ(upper, q(39));
  EXPECT_EQ(lower, q(1));
  for (ldd (lddpp_manager::*rule)(const ldd&) :
       {&lddpp_manager::High_imply, &lddpp_manager::Low_imply, &lddpp_manager::exclusion_then,
        &lddpp_manager::exclusion_else}) {
    testing::internal::CaptureStderr();  // Low_imply's debug lines
    const ldd r = (m.*rule)(d);
    testing::internal::GetCapturedStderr();
    for (int x = -2; x <= 42; ++x)
      EXPECT_EQ(holds(m, r, {q(x), q(0), q(0)}), holds(m, d, {q(x), q(0), q(0)})) << x;
  }
}

// ---------------------------------------------------------------------------
// z3


// The answers of z3 to an SMT-LIB script, one word per check-sat.
std::vector<String> run_z3(const String& script) {
  char pattern[] = "/tmp/ldd_z3_XXXXXX";
  if (!mkdtemp(pattern)) return {};
  const fs::path dir = pattern, input = dir / "check.smt2", output = dir / "answers";
  std::ofstream(input) << script;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  test_support::spawn_and_wait({"z3", "-smt2", input.string()}, &actions);
  posix_spawn_file_actions_destroy(&actions);
  std::vector<String> answers;
  std::ifstream in(output);
  for (String word; in >> word;) answers.push_back(word);
  fs::remove_all(dir);
  return answers;
}

String smt_number(const g_rationnel& r) {
  const String n = r.numerateur() < 0 ? "(- " + std::to_string(-r.numerateur()) + ")"
                                      : std::to_string(r.numerateur());
  return r.denominateur() == 1 ? n : "(/ " + n + " " + std::to_string(r.denominateur()) + ")";
}

// SMT-LIB definitions of diagrams of one manager over the real variables
// named as its rational variables: c<i> is the constraint at table index i,
// n<global id> the function of a node.
class smt_diagrams {
 public:
  explicit smt_diagrams(lddpp_manager& m) : m_(m) {}
  // The term of d, its definitions added to those written so far.
  String term(const ldd& d) {
    const bdd& f = d.as_bdd();
    if (f.node() == m_.bdd_manager.Bdd_node_one()) return f.link_type() > 0 ? "true" : "false";
    const String node = define(f.node());
    return f.link_type() > 0 ? node : "(not " + node + ")";
  }
  String definitions() const { return text_.str(); }

 private:
  String constraint(int32_t index) {
    const String name = "c" + std::to_string(index);
    if (!constraints_.insert(index).second) return name;
    const ldd_constraint& c = m_.My_ldd_constraint_table()[index];
    String sum = "(+ 0";
    for (int32_t v = 0; v < m_.nb_variables(); ++v)
      if (c.coeff(v) != g_rationnel())
        sum += " (* " + smt_number(c.coeff(v)) + " " + m_.Name_variable_by_id(v) + ")";
    text_ << "(define-fun " << name << " () Bool (< " << sum << ") " << smt_number(c.constant())
          << "))\n";
    return name;
  }
  String define(const bdd_node* n) {
    if (n == m_.bdd_manager.Bdd_node_one()) return "true";
    const String name = "n" + std::to_string(n->Global_id());
    if (!nodes_.insert(n->Global_id()).second) return name;
    const String then_term = define(n->Then_node());
    const String else_node = define(n->Else_node());
    const String else_term = n->Else_link() > 0 ? else_node : "(not " + else_node + ")";
    const String test = constraint(m_.bdd_manager.Id_to_index(n->Var_id()));
    text_ << "(define-fun " << name << " () Bool (ite " << test << " " << then_term << " "
          << else_term << "))\n";
    return name;
  }
  lddpp_manager& m_;
  std::ostringstream text_;
  std::unordered_set<int32_t> constraints_, nodes_;
};

// Random guards over three rational inputs whose comparisons share few
// linear forms, so that tests of one form with several constants, and of
// opposite forms, meet on the paths.
class guard_maker {
 public:
  explicit guard_maker(unsigned seed) : rng_(seed) {}
  String guard(int depth = 0) {
    const unsigned r = rng_() % 10;
    if (depth >= 3 || r < 3) return comparison();
    if (r < 4) return "not " + guard(depth + 1);
    static const char* ops[] = {"and", "or", "and", "or", "xor"};
    return "(" + guard(depth + 1) + " " + ops[rng_() % 5] + " " + guard(depth + 1) + ")";
  }

 private:
  String comparison() {
    static const char* forms[] = {"x", "y", "x + y", "x - 2 * y", "z"};
    static const char* ops[] = {"<", "<=", ">", ">=", "==", "!="};
    static const char* constants[] = {"-3", "-1", "0", "1", "2", "4", "0.5", "2.5", "-1.5"};
    return String(forms[rng_() % 5]) + " " + ops[rng_() % 6] + " " + constants[rng_() % 9];
  }
  std::mt19937 rng_;
};

// Thirty random guards of the seed over x, y and z, declared in m (the
// first three variables) and in the z3 script.
std::vector<std::pair<String, ldd>> random_guards(lddpp_manager& m, unsigned seed,
                                                  String& script) {
  for (const char* name : {"x", "y", "z"}) m.New_var_last(name);
  script += "(push)\n(declare-const x Real)\n(declare-const y Real)\n(declare-const z Real)\n";
  guard_maker maker(seed);
  std::vector<std::pair<String, ldd>> guards;
  for (int g = 0; g < 30; ++g) {
    const String text = maker.guard();
    guards.emplace_back(text, parse(m, text));
  }
  return guards;
}

TEST(LddZ3, SimplificationsKeepTheFunction) {
  REQUIRE_TOOLS("z3");
  struct Rule {
    const char* name;
    ldd (lddpp_manager::*apply)(const ldd&);
    int changed;
  };
  Rule rules[] = {{"High_imply", &lddpp_manager::High_imply, 0},
                  {"Low_imply", &lddpp_manager::Low_imply, 0},
                  {"exclusion_then", &lddpp_manager::exclusion_then, 0},
                  {"exclusion_else", &lddpp_manager::exclusion_else, 0}};
  std::vector<String> labels;
  String script = "(set-option :produce-models false)\n";
  for (unsigned seed = 1; seed <= 8; ++seed) {
    lddpp_manager m;
    const std::vector<std::pair<String, ldd>> guards = random_guards(m, seed, script);
    // the constraints are all known: table indices no longer move
    for (const auto& [text, f] : guards) {
      for (Rule& rule : rules) {
        testing::internal::CaptureStderr();  // Low_imply's debug lines
        const ldd r = (m.*rule.apply)(f);
        testing::internal::GetCapturedStderr();
        if (r != f) ++rule.changed;
        smt_diagrams smt(m);
        const String original = smt.term(f), simplified = smt.term(r);
        script += "(push)\n" + smt.definitions() + "(assert (not (= " + original + " " +
                  simplified + ")))\n(check-sat)\n(pop)\n";
        labels.push_back(String(rule.name) + " of " + text);
      }
    }
    script += "(pop)\n";
  }
  const std::vector<String> answers = run_z3(script);
  ASSERT_EQ(answers.size(), labels.size()) << "z3 did not answer every check";
  for (size_t i = 0; i < answers.size(); ++i)
    EXPECT_EQ(answers[i], "unsat") << labels[i] << " changes the function";
  // every rule found something to simplify
  for (const Rule& rule : rules) EXPECT_GT(rule.changed, 5) << rule.name;
}

// Over the reals, with no margin, no value of a variable outside its bounds
// satisfies the diagram.
TEST(LddZ3, BoundsHoldOverTheReals) {
  REQUIRE_TOOLS("z3");
  const char* names[] = {"x", "y", "z"};
  std::vector<String> labels;
  String script = "(set-option :produce-models false)\n";
  int finite = 0;
  for (unsigned seed = 11; seed <= 16; ++seed) {
    lddpp_manager m;
    const std::vector<std::pair<String, ldd>> guards = random_guards(m, seed, script);
    for (const auto& [text, f] : guards) {
      for (int v = 0; v < 3; ++v) {
        g_rationnel upper, lower;
        m.bornes(f, v, g_rationnel(), &upper, &lower);
        smt_diagrams smt(m);
        const String term = smt.term(f);
        const String variable = names[v];
        std::vector<String> outside;
        if (upper == minus_infinity || lower == plus_infinity) outside.push_back("true");
        if (upper.finite()) outside.push_back("(> " + variable + " " + smt_number(upper) + ")");
        if (lower.finite()) outside.push_back("(< " + variable + " " + smt_number(lower) + ")");
        finite += upper.finite() + lower.finite();
        for (const String& condition : outside) {
          script += "(push)\n" + smt.definitions() + "(assert " + term + ")\n(assert " +
                    condition + ")\n(check-sat)\n(pop)\n";
          labels.push_back(text + ": " + variable + " in [" + g_rationnel2S(lower) + ", " +
                           g_rationnel2S(upper) + "], " + condition);
        }
      }
    }
    script += "(pop)\n";
  }
  const std::vector<String> answers = run_z3(script);
  ASSERT_EQ(answers.size(), labels.size()) << "z3 did not answer every check";
  for (size_t i = 0; i < answers.size(); ++i)
    EXPECT_EQ(answers[i], "unsat") << labels[i] << " is satisfiable";
  EXPECT_GT(finite, 50);
}

}  // namespace

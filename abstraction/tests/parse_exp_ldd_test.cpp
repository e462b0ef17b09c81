// Tests of the guard parser: what each guard text gives (its cover over the
// constraint variables and the constraints it registers), what it refuses
// and with which messages.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "parse_exp_ldd.h"

namespace {

struct Outcome {
  int error;
  String cover;   // sum of products over the constraint variables
  String table;   // "name:text" entries in table order, joined by "; "
  String stderr_text;
};

// Parses guard on m (through the manager's entry) and describes the result.
Outcome parse_on(lddpp_manager& m, const String& guard) {
  Outcome out;
  int priority = 0;
  testing::internal::CaptureStderr();
  const ldd d = m.Parse_expression(guard, &priority, &out.error);
  out.stderr_text = testing::internal::GetCapturedStderr();
  out.cover = m.Bdd_print_sop_to_String(" or ", " and ", "not ", "", d, 1);
  for (int32_t c = 0; c < m.ldd_constraint_number(); ++c) {
    if (c) out.table += "; ";
    out.table += m.bdd_manager.Name_var_by_index(c) + ":" + m.Constraint_by_index(c).str();
  }
  return out;
}

// A fresh manager over the rational variables x, y and z.
Outcome parse_fresh(const String& guard) {
  lddpp_manager m;
  for (const char* name : {"x", "y", "z"}) m.New_var_last(name);
  return parse_on(m, guard);
}

String syntax_error(const String& guard) {
  return "syntax error\nPARSING ERROR about expression: \"" + guard + "\"\n";
}

String out_of_range(const String& guard) {
  return "PARSING ERROR about expression: \"" + guard + "\": number out of the 64-bit range!\n";
}

TEST(GuardParser, AcceptedGuards) {
  struct Case {
    const char* guard;
    const char* cover;
    const char* table;
  };
  const Case cases[] = {
      {"x<3", "constrainT_0", "constrainT_0:x < 3"},
      {"x < 3", "constrainT_0", "constrainT_0:x < 3"},
      {" x  <  3 ", "constrainT_0", "constrainT_0:x < 3"},
      {"x <= 3", "not constrainT_0", "constrainT_0: - x < -3"},
      {"x < = 3", "not constrainT_0", "constrainT_0: - x < -3"},
      {"x > 3", "constrainT_0", "constrainT_0: - x < -3"},
      {"x >= 3", "not constrainT_0", "constrainT_0:x < 3"},
      {"x == 3", "not constrainT_1 and not constrainT_0",
       "constrainT_1: - x < -3; constrainT_0:x < 3"},
      {"x < -3", "constrainT_0", "constrainT_0:x < -3"},
      {"2 * (x + y) < 4", "constrainT_0", "constrainT_0:x + y < 2"},
      {"-x + 2*y >= 1", "not constrainT_0", "constrainT_0: - x + 2*y < 1"},
      {"[x + y] < 2", "constrainT_0", "constrainT_0:x + y < 2"},
      {"x - y - z < 0", "constrainT_0", "constrainT_0:x - y - z < 0"},
      {"- 2 * x < 4", "constrainT_0", "constrainT_0: - x < 2"},
      {"3 * (x - 2 * (y + z)) > 6", "constrainT_0", "constrainT_0: - x + 2*y + 2*z < -2"},
      {"true", "1", ""},
      {"TRUE or x < 1", "1", "constrainT_0:x < 1"},
      {"false and x < 3", "0", "constrainT_0:x < 3"},
      {"not (x < 1)", "not constrainT_0", "constrainT_0:x < 1"},
      {"! x < 1", "not constrainT_0", "constrainT_0:x < 1"},
      {"x < 1 xor x < 1", "0", "constrainT_0:x < 1"},
      {"x < 1 XNOR x < 1", "1", "constrainT_0:x < 1"},
      {"x < 1 & y < 1", "constrainT_0 and constrainT_1",
       "constrainT_0:x < 1; constrainT_1:y < 1"},
      {"x < 3 * y > 2", "constrainT_0 and constrainT_1",
       "constrainT_0:x < 3; constrainT_1: - y < -2"},
      // constants: exact decimals, both separators, exponents, hexadecimal
      {"x < 1.5", "constrainT_0", "constrainT_0:x < (3/2)"},
      {"x < 1,5", "constrainT_0", "constrainT_0:x < (3/2)"},
      {"x < 0.5", "constrainT_0", "constrainT_0:x < (1/2)"},
      {"x < 2.5", "constrainT_0", "constrainT_0:x < (5/2)"},
      {"x < 200.5", "constrainT_0", "constrainT_0:x < (401/2)"},
      {"x < -2.5", "constrainT_0", "constrainT_0:x < (-5/2)"},
      {"x < 0.001", "constrainT_0", "constrainT_0:x < (1/1000)"},
      {"x < 1e3", "constrainT_0", "constrainT_0:x < 1000"},
      {"x < 1.25E2", "constrainT_0", "constrainT_0:x < 125"},
      {"x < 1fh", "constrainT_0", "constrainT_0:x < 31"},
      {"x < h", "constrainT_0", "constrainT_0:x < 0"},
      {"ah * x < 5", "constrainT_0", "constrainT_0:x < (1/2)"},
      {"0.5 * x + 1,25 * y < 1", "constrainT_0", "constrainT_0:x + (5/2)*y < 2"},
      {"x < 9223372036854775807", "constrainT_0", "constrainT_0:x < 9223372036854775807"},
      {"x < -9223372036854775808", "constrainT_0", "constrainT_0:x < -9223372036854775808"},
      {"x < 7fffffffffffffffh", "constrainT_0", "constrainT_0:x < 9223372036854775807"},
      {"x < 007", "constrainT_0", "constrainT_0:x < 7"},
      // beyond 32 bits, integers keep their written value
      {"x < 4294967296", "constrainT_0", "constrainT_0:x < 4294967296"},
      {"x < ffffffffh", "constrainT_0", "constrainT_0:x < 4294967295"},
      {"3 * x < 10000000000", "constrainT_0", "constrainT_0:x < (10000000000/3)"},
  };
  for (const Case& c : cases) {
    const Outcome out = parse_fresh(c.guard);
    EXPECT_EQ(out.error, 0) << c.guard;
    EXPECT_EQ(out.stderr_text, "") << c.guard;
    EXPECT_EQ(out.cover, c.cover) << c.guard;
    EXPECT_EQ(out.table, c.table) << c.guard;
  }
}

// A comparison whose numeric terms cancel compares 0 with its constant: it
// is that constant, for every operator, and registers no constraint.
TEST(GuardParser, ComparisonsWhoseTermsCancel) {
  struct Case {
    const char* op;
    bool below, equal, above;  // its value when 0 is below, equal to, above k
  };
  const Case ops[] = {{"<", true, false, false},  {"<=", true, true, false},
                      {">", false, false, true},  {">=", false, true, true},
                      {"==", false, true, false}, {"!=", true, false, true}};
  const struct {
    const char* k;
    int order;  // of 0 against k
  } constants[] = {{"1", -1}, {"0.5", -1}, {"0", 0}, {"-1", 1}, {"-0.25", 1}};
  for (const char* form : {"x - x", "0 * x", "0*y + 0*z", "2 * x - x - (x - y) - y"})
    for (const Case& op : ops)
      for (const auto& k : constants) {
        const String guard = String(form) + " " + op.op + " " + k.k;
        const bool value = k.order < 0 ? op.below : k.order == 0 ? op.equal : op.above;
        const Outcome out = parse_fresh(guard);
        EXPECT_EQ(out.error, 0) << guard;
        EXPECT_EQ(out.cover, value ? "1" : "0") << guard;
        EXPECT_EQ(out.table, "") << guard;
      }
  // within a guard, the constant joins the other terms, whose constraints
  // are registered as they are read
  const struct {
    const char* guard;
    const char* cover;
    const char* table;
  } mixed[] = {
      {"x - x >= 1 and y == 65", "0", "constrainT_1: - y < -65; constrainT_0:y < 65"},
      {"x - x < 1 and y < 2", "constrainT_0", "constrainT_0:y < 2"},
      {"0 * x > 0 or y < 2", "constrainT_0", "constrainT_0:y < 2"},
      {"0 * x <= 0 xor y < 2", "not constrainT_0", "constrainT_0:y < 2"}};
  for (const auto& c : mixed) {
    const Outcome out = parse_fresh(c.guard);
    EXPECT_EQ(out.error, 0) << c.guard;
    EXPECT_EQ(out.cover, c.cover) << c.guard;
    EXPECT_EQ(out.table, c.table) << c.guard;
  }
}

TEST(GuardParser, NotEqualForms) {
  // "!=", "not =" and "~=" register x < 3 first, then -x < -3
  for (const char* guard : {"x != 3", "x not = 3", "x ~= 3", "x NOT = 3"}) {
    const Outcome out = parse_fresh(guard);
    EXPECT_EQ(out.error, 0) << guard;
    EXPECT_EQ(out.table, "constrainT_1: - x < -3; constrainT_0:x < 3") << guard;
    EXPECT_EQ(out.cover, parse_fresh("x < 3 or x > 3").cover) << guard;
  }
}

TEST(GuardParser, PrecedenceAndAssociativity) {
  const struct {
    const char* guard;
    const char* same_as;
  } cases[] = {
      {"x < 3 and y > 2 or z < 1", "(x < 3 and y > 2) or z < 1"},
      {"z < 1 or x < 3 AND y > 2", "z < 1 or (x < 3 and y > 2)"},
      {"x < 3 + y > 2", "x < 3 or y > 2"},
      {"x < 3 | y > 2", "x < 3 or y > 2"},
      {"not x < 3 and y < 1", "(not x < 3) and y < 1"},
      {"x < 1 xor y < 1 and z < 1", "x < 1 xor (y < 1 and z < 1)"},
      {"x < 1 xor y < 1 xor z < 1", "(x < 1 xor y < 1) xor z < 1"},
      {"x < 1 or y < 1 xnor z < 1", "(x < 1 or y < 1) xnor z < 1"},
  };
  for (const auto& c : cases) {
    // both texts registered in one manager, in the same order of constraints
    lddpp_manager m;
    for (const char* name : {"x", "y", "z"}) m.New_var_last(name);
    const Outcome a = parse_on(m, c.guard);
    const Outcome b = parse_on(m, c.same_as);
    EXPECT_EQ(a.error, 0) << c.guard;
    EXPECT_EQ(a.cover, b.cover) << c.guard;
    EXPECT_EQ(a.table, b.table) << c.guard;
  }
}

TEST(GuardParser, SyntaxErrors) {
  for (const char* guard :
       {"x = 3", "x <> 3", "x - 3 < 0", "x * 3 < 1", "3 < x", "1", "x < - 3", "x < 3 and",
        "(x < 3 y)", "   ", "\tx < 3", "b < 3", "w", "x < y", "x <", "and", "x and y < 3",
        // text after a complete guard is not dropped
        "x < 3 y", "x < 3 ]", "x < 5-3", "x < 3 y > 2", "x < 3 )(", "x < 3\t",
        "true true", "x < 3.", "x < .5", "x < 1e05"}) {
    const Outcome out = parse_fresh(guard);
    EXPECT_EQ(out.error, 1) << guard;
    EXPECT_EQ(out.cover, "0") << guard;
    EXPECT_EQ(out.stderr_text, syntax_error(guard)) << guard;
  }
}

TEST(GuardParser, ConstraintsOfAFailedParseStay) {
  lddpp_manager m;
  m.New_var_last("x");
  EXPECT_EQ(parse_on(m, "x < 3 and").error, 1);
  EXPECT_EQ(m.ldd_constraint_number(), 1);
}

TEST(GuardParser, NumbersBeyondSixtyFourBitsAreRefused) {
  for (const char* guard :
       {"x < 9223372036854775808", "x < -9223372036854775809", "x < 99999999999999999999",
        "x < 8000000000000000h", "x < 1e19", "x < 0.00000000000000000001",
        "x > -9223372036854775808",  // its opposite constant is 2^63
        "9223372036854775807 * x + 2 * x < 1", "4611686018427387904 * (2 * x) < 1",
        "0.5 * x + 0.3333 * y < 9223372036854775807"}) {
    const Outcome out = parse_fresh(guard);
    EXPECT_EQ(out.error, 1) << guard;
    EXPECT_EQ(out.cover, "0") << guard;
    EXPECT_EQ(out.stderr_text, out_of_range(guard)) << guard;
  }
  // the flag does not stick to the next guard
  lddpp_manager m;
  m.New_var_last("x");
  EXPECT_EQ(parse_on(m, "x < 99999999999999999999").error, 1);
  EXPECT_EQ(parse_on(m, "x < 9").error, 0);
}

TEST(GuardParser, DeclaredNamesWinOverHexadecimalReadings) {
  lddpp_manager m;
  for (const char* name : {"ah", "h", "beefh", "And", "x"}) m.New_var_last(name);
  const Outcome out = parse_on(m, "ah + h - beefh < 1 and And > 0");
  EXPECT_EQ(out.error, 0) << out.stderr_text;
  EXPECT_EQ(out.table, "constrainT_1: - And < 0; constrainT_0:ah + h - beefh < 1");
  // a hexadecimal constant that is not a declared name stays a constant
  EXPECT_EQ(parse_on(m, "x < ffh").table,
            "constrainT_1: - And < 0; constrainT_2:x < 255; constrainT_0:ah + h - beefh < 1");
  // keywords cannot name variables
  lddpp_manager k;
  for (const char* name : {"and", "OR", "true"}) k.New_var_last(name);
  for (const char* guard : {"and < 1", "OR < 1", "true < 1"})
    EXPECT_EQ(parse_on(k, guard).error, 1) << guard;
}

TEST(GuardParser, BooleanVariablesOfTheManager) {
  lddpp_manager m;
  m.New_var_last("x");
  parse_on(m, "x < 3");
  const Outcome out = parse_on(m, "constrainT_0 and x > 1");
  EXPECT_EQ(out.error, 0);
  EXPECT_EQ(out.table, "constrainT_1: - x < -1; constrainT_0:x < 3");
  EXPECT_EQ(out.cover, "constrainT_1 and constrainT_0");
}

TEST(GuardParser, StackLimit) {
  const int depth = 3000;
  const String nested = String(depth, '(') + "x < 3" + String(depth, ')');
  EXPECT_EQ(parse_fresh(nested).error, 0);
  const String too_deep = String(10001, '(') + "x < 3" + String(10001, ')');
  const Outcome out = parse_fresh(too_deep);
  EXPECT_EQ(out.error, 2);
  EXPECT_EQ(out.stderr_text,
            "memory exhausted\nPARSING ERROR about expression: \"" + too_deep + "\"\n");
}

// A guard nested deeper than the parser's first stack room, whose parse the
// node bound of the BDD manager stops at one operation or another: the
// exception goes through the parser, and the parser object takes along
// every value of the stack and the stack itself (the leak check of the
// address sanitizer sees the rest). A bound that the guard stays within
// gives the whole guard.
TEST(GuardParser, ExceptionThroughTheParseLeavesNothingHeld) {
  String guard = "x < 0";
  const char* const operators[] = {" or ", " and ", " xor ", " + ", " * "};
  // comparisons over x alone, whose constants grow outwards: the diagram
  // of each level stays a few nodes larger than the one inside it
  const char* const atoms[] = {"x < %", "not x >= %", "2 * ( x ) < %", "x - 0 * y < %",
                               "-1 * x > -%"};
  for (int level = 1; level <= 90; ++level) {
    String atom = atoms[level % 5];
    atom.replace(atom.find('%'), 1, std::to_string(level));
    guard = "( " + atom + operators[level % 5] + guard + " )";
  }
  const auto fresh = [](lddpp_manager& m) {
    for (const char* name : {"x", "y"}) m.New_var_last(name);
  };
  lddpp_manager whole;
  fresh(whole);
  int priority = 0, error = 0;
  whole.Parse_expression(guard, &priority, &error);
  ASSERT_EQ(error, 0);
  const int64_t nodes = whole.bdd_manager.Bdd_total_size();
  int stopped = 0;
  // the bound counts live nodes, a small share of the nodes made: bounds
  // from a few nodes up, each half as large again as the one before
  for (int64_t bound = 4; bound < nodes; bound = bound * 3 / 2 + 1) {
    lddpp_manager m;
    fresh(m);
    m.bdd_manager.Set_node_limit(bound);
    try {
      m.Parse_expression(guard, &priority, &error);
    } catch (const bdd_node_limit_reached&) {
      ++stopped;
    }
  }
  EXPECT_GT(stopped, 5);
  lddpp_manager m;
  fresh(m);
  m.bdd_manager.Set_node_limit(nodes + 100);
  const ldd d = m.Parse_expression(guard, &priority, &error);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(m.ldd_constraint_number(), whole.ldd_constraint_number());
  EXPECT_EQ(m.bdd_manager.Bdd_total_size(), nodes);
}

TEST(GuardParser, ParserObject) {
  lddpp_manager m;
  m.New_var_last("x");
  class_exp_ldd_parser parser(&m);
  EXPECT_EQ(parser.parse("x > 1"), 0);
  EXPECT_EQ(parser.lddexpression().as_bdd(), m.bdd_manager.Bdd_var_by_index(0));
  testing::internal::CaptureStderr();
  EXPECT_EQ(parser.parse("x >"), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "syntax error\n");
  EXPECT_EQ(parser.lddexpression().as_bdd(), bdd());
}

// Two threads, each with a manager of its own, parse guards side by side,
// each raising its rational overflow flag between two guards, and Boolean
// expressions over the manager's BDD variables between them: every guard
// and expression gives what it gives when they are parsed one thread after
// the other. Under the thread sanitizer, a race fails the run.
std::vector<String> Parse_guards(int seed) {
  lddpp_manager m;
  for (const char* name : {"x", "y", "z"}) m.New_var_last(name);
  for (const char* name : {"b", "c0", "c1", "c2", "c3"}) m.bdd_manager.New_var_last(name);
  std::vector<String> results;
  int priority = 0, error = 0;
  for (int i = 0; i < 150; ++i) {
    const g_rationnel big(int64_t(1) << 62);
    EXPECT_TRUE((big * big, g_rationnel_overflowed()));
    const String k = std::to_string(seed * 1000 + i);
    const String guard = i % 3 == 0   ? "x < " + k + " and y >= " + k
                         : i % 3 == 1 ? "0.5 * x + 0.25 * z > " + k + " or not b"
                                      : "( x - 2 * y = " + k + " ) xor b";
    const ldd d = m.Parse_expression(guard, &priority, &error);
    results.push_back(std::to_string(error) + " " +
                      m.Bdd_print_sop_to_String(" or ", " and ", "not ", "", d, 1));
    const bdd e = m.bdd_manager.Parse_expression(
        i % 2 == 0 ? "b xor ( c" + std::to_string(i % 4) + " and not b )" : "not b or c1", &error);
    results.push_back(std::to_string(error) + " " +
                      m.Bdd_print_sop_to_String(" or ", " and ", "not ", "", ldd(e), 1));
  }
  for (int32_t c = 0; c < m.ldd_constraint_number(); ++c)
    results.push_back(m.Constraint_by_index(c).str());
  return results;
}

TEST(Threads, GuardParsersInTwoThreads) {
  const std::vector<String> first = Parse_guards(1), second = Parse_guards(2);
  for (int round = 0; round < 2; ++round) {
    std::vector<String> a, b;
    std::thread one([&] { a = Parse_guards(1); });
    std::thread two([&] { b = Parse_guards(2); });
    one.join();
    two.join();
    EXPECT_EQ(a, first) << "round " << round;
    EXPECT_EQ(b, second) << "round " << round;
  }
}

TEST(GuardParser, TokenNames) {
  EXPECT_EQ(debug_exp_lddlex(0), "null");
  EXPECT_EQ(debug_exp_lddlex(258), "TOKEN_OR");
  EXPECT_EQ(debug_exp_lddlex(260), "TOKEN_XOR:");
  EXPECT_EQ(debug_exp_lddlex(275), "TOKEN_INTEGER_NAME");
  EXPECT_EQ(debug_exp_lddlex(280), "TOKEN_DECDOUBLE");
  EXPECT_EQ(debug_exp_lddlex(281), "???");
  EXPECT_EQ(debug_exp_lddlex(-1), "???");
}

}  // namespace

// Boolean operations: results against truth tables, terminal cases, the
// fatal paths, and the proof that the operation caches change no node.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "bdd_testing.h"
#include "bddpp_internal.h"

using namespace bdd_testing;

namespace {

const int kVars = 5;

// Each test gets a fresh manager holding v0 to v4, created last in that order, and a generator
// with a fixed seed, so every run draws the same functions.
class RandomFunctions : public testing::Test {
protected:
  void SetUp() override {
    for (int k = 0; k < kVars; ++k) m.New_var_last("v" + std::to_string(k));
  }
  // Draws uniformly from 0 to All(kVars), both included; the connectives that complement mask
  // their expected table with the same All(kVars), so bits beyond the table never count.
  uint64_t Random_table() { return std::uniform_int_distribution<uint64_t>(0, All(kVars))(rng); }
  bddpp_manager m;
  std::mt19937_64 rng{12345};
};

}  // namespace

// Each connective is applied to random f, g and h and compared with the same bitwise operation on
// their truth tables; unary and binary cases ignore the operands they do not take.
TEST_F(RandomFunctions, ConnectivesMatchTruthTables) {
  const uint64_t all = All(kVars);
  struct Case {
    const char* name;
    std::function<bdd(bddpp_manager&, const bdd&, const bdd&, const bdd&)> op;
    std::function<uint64_t(uint64_t, uint64_t, uint64_t)> truth;
  };
  const std::vector<Case> cases = {
      {"and", [](bddpp_manager& m, const bdd& f, const bdd& g, const bdd&) { return m.Bdd_and(f, g); },
       [](uint64_t f, uint64_t g, uint64_t) { return f & g; }},
      {"or", [](bddpp_manager& m, const bdd& f, const bdd& g, const bdd&) { return m.Bdd_or(f, g); },
       [](uint64_t f, uint64_t g, uint64_t) { return f | g; }},
      {"not", [](bddpp_manager& m, const bdd& f, const bdd&, const bdd&) { return m.Bdd_not(f); },
       [all](uint64_t f, uint64_t, uint64_t) { return ~f & all; }},
      {"nand", [](bddpp_manager& m, const bdd& f, const bdd& g, const bdd&) { return m.Bdd_nand(f, g); },
       [all](uint64_t f, uint64_t g, uint64_t) { return ~(f & g) & all; }},
      {"nor", [](bddpp_manager& m, const bdd& f, const bdd& g, const bdd&) { return m.Bdd_nor(f, g); },
       [all](uint64_t f, uint64_t g, uint64_t) { return ~(f | g) & all; }},
      {"xor", [](bddpp_manager& m, const bdd& f, const bdd& g, const bdd&) { return m.Bdd_xor(f, g); },
       [](uint64_t f, uint64_t g, uint64_t) { return f ^ g; }},
      {"xnor", [](bddpp_manager& m, const bdd& f, const bdd& g, const bdd&) { return m.Bdd_xnor(f, g); },
       [all](uint64_t f, uint64_t g, uint64_t) { return ~(f ^ g) & all; }},
      {"eq", [](bddpp_manager& m, const bdd& f, const bdd& g, const bdd&) { return m.Bdd_eq(f, g); },
       [all](uint64_t f, uint64_t g, uint64_t) { return ~(f ^ g) & all; }},
      {"implication",
       [](bddpp_manager& m, const bdd& f, const bdd& g, const bdd&) { return m.Bdd_implication(f, g); },
       [all](uint64_t f, uint64_t g, uint64_t) { return (~f | g) & all; }},
      {"ite", [](bddpp_manager& m, const bdd& f, const bdd& g, const bdd& h) { return m.Bdd_ite(f, g, h); },
       [all](uint64_t f, uint64_t g, uint64_t h) { return ((f & g) | (~f & h)) & all; }},
  };
  // Rounds 0 to 3 force the edge cases: a constant-zero f, a constant-one g, g equal to f, and g
  // the complement of f; later rounds are fully random.
  for (int round = 0; round < 40; ++round) {
    uint64_t tf = Random_table(), tg = Random_table(), th = Random_table();
    if (round == 0) tf = 0;     // constants take the terminal cases
    if (round == 1) tg = all;
    if (round == 2) tg = tf;    // the same function
    if (round == 3) tg = ~tf & all;
    bdd f = From_truth(m, tf, kVars), g = From_truth(m, tg, kVars), h = From_truth(m, th, kVars);
    // The round trip through From_truth and Truth is checked first, because the rest of the round
    // uses it as the reference.
    ASSERT_EQ(Truth(m, f, kVars), tf);
    for (const Case& c : cases) {
      bdd r = c.op(m, f, g, h);
      EXPECT_EQ(Truth(m, r, kVars), c.truth(tf, tg, th)) << c.name << " round " << round;
      Expect_canonical(m, r);
      // canonical: the same function built another way is the same handle
      EXPECT_EQ(r, From_truth(m, c.truth(tf, tg, th), kVars)) << c.name;
    }
    // The predicates return 0 or 1. For example, tf=0b0110 and tg=0b0100 give tf&~tg=0b0010, which
    // is nonzero, so Bdd_imply must give 0; excl and exclude both mean that no assignment makes f
    // and g true together.
    EXPECT_EQ(m.Bdd_equiv(f, g), tf == tg ? 1 : 0);
    EXPECT_EQ(m.Bdd_imply(f, g), (tf & ~tg) == 0 ? 1 : 0);
    EXPECT_EQ(m.Bdds_excl(f, g), (tf & tg) == 0 ? 1 : 0);
    EXPECT_EQ(m.Bdds_exclude(f, g), (tf & tg) == 0 ? 1 : 0);
  }
}

// Identities with a constant, with the complement or with the operand itself must be answered
// without building a node, so the manager's total size stays the one measured once f exists.
TEST_F(RandomFunctions, TerminalCasesCreateNothing) {
  for (int round = 0; round < 10; ++round) {
    bdd f = From_truth(m, Random_table(), kVars);
    int32_t total = m.Bdd_total_size();
    EXPECT_EQ(m.Bdd_and(f, m.Bdd_not(f)), m.Bdd_zero());
    EXPECT_EQ(m.Bdd_or(f, m.Bdd_not(f)), m.Bdd_one());
    EXPECT_EQ(m.Bdd_and(m.Bdd_one(), f), f);
    EXPECT_EQ(m.Bdd_and(f, m.Bdd_one()), f);
    EXPECT_EQ(m.Bdd_or(m.Bdd_zero(), f), f);
    EXPECT_EQ(m.Bdd_and(m.Bdd_zero(), f), m.Bdd_zero());
    EXPECT_EQ(m.Bdd_or(m.Bdd_one(), f), m.Bdd_one());
    EXPECT_EQ(m.Bdd_and(f, f), f);
    EXPECT_EQ(m.Bdd_or(f, f), f);
    EXPECT_EQ(m.Bdd_total_size(), total);
  }
}

// The signed first argument and the index select the condition literal. Going by these
// expectations, index -1 with sign 1 takes g and with sign -1 takes h, while index 1 with sign 1
// gives y and index 0 with sign -1 gives not x.
TEST(Operations, IteByIndexAndSmallIdentities) {
  bddpp_manager m;
  bdd x = m.New_var_last("x"), y = m.New_var_last("y");
  bdd g = m.Bdd_and(x, y), h = m.Bdd_or(x, m.Bdd_not(y));
  EXPECT_EQ(m.Bdd_ite(1, -1, g, h), g);
  EXPECT_EQ(m.Bdd_ite(-1, -1, g, h), h);
  EXPECT_EQ(m.Bdd_ite(1, 1, m.Bdd_one(), m.Bdd_zero()), y);
  EXPECT_EQ(m.Bdd_ite(-1, 0, m.Bdd_one(), m.Bdd_zero()), m.Bdd_not(x));
  EXPECT_EQ(m.Bdd_xor(x, x), m.Bdd_zero());
  EXPECT_EQ(m.Bdd_xnor(x, m.Bdd_not(x)), m.Bdd_zero());
  EXPECT_EQ(m.Bdd_equiv(g, g), 1);
  EXPECT_EQ(m.Bdd_imply(m.Bdd_zero(), g), 1);
  // A result carries a pointer to the manager that built it.
  EXPECT_EQ(m.Bdd_not(g).manager, &m);
  EXPECT_EQ(m.Bdd_node_one(), m.constant_node);
}

// Each bad operand ends the process with exit code 1 and a fixed message. Bdd_xor's null operand
// is reported by Bdd_and, and index 5, out of range with one variable, is reported first and then
// leads to Bdd_and's null report.
TEST(Operations, NullOperandsAreFatal) {
  bddpp_manager m;
  bdd x = m.New_var_last("x");
  bdd empty;
  // The pattern is anchored at both ends: the error line, then the call with the first operand's
  // address and 0 for the null one, and nothing more.
  EXPECT_EXIT(m.Bdd_and(x, empty), testing::ExitedWithCode(1),
              "^ERROR: call bddpp_manager::Bdd_and\\(\\) with null reference\n"
              "Bdd_and\\(0x[0-9a-f]+,0\\)\n$");
  EXPECT_EXIT(m.Bdd_or(empty, x), testing::ExitedWithCode(1),
              "^ERROR: call bddpp_manager::Bdd_or\\(\\) with null reference\n$");
  EXPECT_EXIT(m.Bdd_xor(x, empty), testing::ExitedWithCode(1), "Bdd_and\\(\\) with null");
  EXPECT_EXIT(m.Bdd_ite(1, 5, x, x), testing::ExitedWithCode(1),
              "^ERROR: abnormal index in bddpp_manager::Bdd_ite\\(\\)\n"
              "ERROR: call bddpp_manager::Bdd_and\\(\\) with null reference\n");
}

// A damaged node (its children above it in the order) makes a result land
// above both operands: the recursion reports it and ends the program.
static void Damage_and_apply(bool disjunction) {
  // x, y and z take indices 0, 1 and 2. yz's node tests y, and pointing both of its children at x
  // puts them above it in the order, so the next operation returns a node indexed 0, above both
  // operands.
  bddpp_manager m;
  bdd x = m.New_var_last("x"), y = m.New_var_last("y"), z = m.New_var_last("z");
  bdd yz = m.Bdd_and(y, z);
  bdd_node* n = yz.node();
  n->then_node = x.node();
  n->else_node = x.node();
  n->else_link = 1;
  if (disjunction)
    m.Bdd_or(yz, z);
  else
    m.Bdd_and(yz, z);
}

// The report for and prints each operand with a warning that x is wrong; the one for or prints the
// indices only. Both end with the manager's statistics.
TEST(Operations, InternalErrorReportsAndExits) {
  EXPECT_EXIT(Damage_and_apply(false), testing::ExitedWithCode(1),
              "^INTERNAL ERROR in Bdd_and\\(\\): result has an index \\(0\\) less than the "
              "operands \\(1 \\) of x  and \\(2\\) of y!\n\n\nparam1= \n     if y \\(node: "
              "0,index: 1\\)\n.*BE CAREFUL: x is not correct!\n\nparam2=\n     z \\(node: "
              ".*result=\n.*\nBDD MANAGER statistics:\n.*Finaly:\n.*-{46}\n$");
  EXPECT_EXIT(Damage_and_apply(true), testing::ExitedWithCode(1),
              "^INTERNAL ERROR in Bdd_or\\(\\): result has an index \\(0\\) less than the "
              "operands \\(1\\) and \\(2\\)!\n\n\nparam1= \n.*param2=\n.*result=\n.*BDD MANAGER");
}

// ---------------------------------------------------------------------------
// The caches change no node: the same random sequence of operations, run
// with the caches on and off, gives the same (link, global id) for every
// result and the same total size, with the manager's own collections
// running at nearly every operation the sequence calls too; and those
// collections change no function.

namespace {

// Each result is recorded as its link and its node's global id, plus any side values, so runs with
// and without caches can be compared entry by entry. The hashes of the functions do not depend on
// node identity, so runs with different collections can be compared by them.
struct Trace {
  std::vector<int64_t> values;
  std::vector<uint64_t> functions;  // a hash of each result's truth table
  void Add(const bdd& f) {
    values.push_back(f.link);
    // A null node is recorded as id 0.
    values.push_back(f.node() ? f.node()->global_id : 0);
  }
  void Add(int64_t v) { values.push_back(v); }
};

// Collections: 0 none, else the floor of the manager's own collections.
Trace Run_sequence(bool caches, uint64_t seed, int64_t collection_floor = 0) {
  bddpp_manager m;
  m.Set_caches(caches);
  if (collection_floor > 0)
    m.Set_collection_floor(collection_floor);
  else
    m.Set_collection_threshold(0);
  std::mt19937_64 rng(seed);
  // Gives a number from 0 to n-1. The results never steer the draws except through nb_vars and the
  // zero test of case 9, so both runs draw the same sequence as long as their results agree.
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  for (int k = 0; k < 6; ++k) m.New_var_last("v" + std::to_string(k));
  std::vector<bdd> pool;
  for (int k = 0; k < 6; ++k) pool.push_back(m.Bdd_var_by_index(k));
  pool.push_back(m.Bdd_one());
  Trace trace;
  auto any = [&]() -> bdd {
    const bdd& f = pool[pick(static_cast<int>(pool.size()))];
    return pick(2) ? f : m.Bdd_not(f);
  };
  auto literal = [&]() -> bdd {
    // Reads nb_vars on every call, because case 18 can add variables partway through the sequence.
    bdd v = m.Bdd_var_by_index(pick(m.nb_vars));
    return pick(2) ? v : m.Bdd_not(v);
  };
  for (int step = 0; step < 300; ++step) {
    bdd f = any(), g = any(), h = any();
    bdd r;
    // Cases 0 to 20 each have a branch, and 21 falls to the default Minterm.
    int op = pick(22);
    switch (op) {
      case 0: r = m.Bdd_and(f, g); break;
      case 1: r = m.Bdd_or(f, g); break;
      case 2: r = m.Bdd_xor(f, g); break;
      case 3: r = m.Bdd_ite(f, g, h); break;
      // The index runs from -1 to nb_vars-1, so the constant condition is covered too.
      case 4: r = m.Bdd_ite(pick(2) ? 1 : -1, pick(m.nb_vars + 1) - 1, g, h); break;
      case 5: r = m.Bdd_nor(f, g); break;
      case 6: r = m.Bdd_implication(f, g); break;
      case 7: r = m.Bdd_exist(f, literal()); break;
      case 8: r = m.Bdd_forall(f, literal()); break;
      // The second operand is g if g is zero, else a satisfying cube of g.
      case 9: r = m.Bdd_cube_reduce(f, m.Bdd_is_zero_tautologic(g) ? g : m.Bdd_satisfy(g)); break;
      case 10: r = m.Bdd_reduce(f, g); break;
      case 11: r = m.Bdd_one_implicant(f); break;
      case 12: r = m.Bdd_satisfy(f); break;
      case 13: r = m.Bdd_simplify(f, g); break;
      case 14: {
        std::vector<int> values(m.nb_vars);
        for (int& v : values) v = pick(3);
        r = m.Bdd_eval(f, values.data());
        trace.Add(m.Bdd_eval_for_literal(f, values.data()));
        bdd cube = m.Literals_to_bdd(values.data());
        trace.Add(cube);
        break;
      }
      case 15: {
        bdd vars[3] = {m.Bdd_var_by_index(pick(m.nb_vars)), m.Bdd_var_by_index(pick(m.nb_vars)),
                       m.Bdd_var_by_index(pick(m.nb_vars))};
        trace.Add(m.Id_function_by_bdd(f, 3, vars));
        // A function of 3 variables has 2^3=8 rows, so there are 2^8=256 ids.
        r = m.Bdd_function_by_id(static_cast<uint32_t>(pick(256)), 3, vars);
        break;
      }
      case 16:
        trace.Add(m.Bdd_equiv(f, g) * 4 + m.Bdd_imply(f, g) * 2 + m.Bdds_excl(f, g));
        r = m.Bdd_xnor(f, g);
        break;
      case 17:
        trace.Add(m.Variable_true_awaited(f, pick(m.nb_vars)) +
                  2 * m.Variable_false_awaited(f, pick(m.nb_vars)));
        r = m.Bdd_nand(f, g);
        break;
      case 18:
        // Variables are added only now and then and stop at 10, which keeps the per-result hash
        // loop to at most 1<<10=1024 assignments.
        if (pick(4) == 0 && m.nb_vars < 10)
          r = m.New_var_before(pick(m.nb_vars), "w" + std::to_string(step));
        else
          r = m.Bdd_simplify2(f, g);
        break;
      case 19:
        trace.Add(m.Bdd_size(f));
        trace.Add(m.Bdd_is_cube(f));
        r = m.Bdd_and(m.Bdd_or(f, g), h);
        break;
      case 20:
        m.Bdd_gc();
        r = m.Bdd_or(f, g);
        break;
      default:
        // Uses the first 4 pool entries, whose 2^4=16 minterms are what pick(16) chooses from.
        r = m.Minterm(pick(16), 4, pool.data());
        break;
    }
    trace.Add(r);
    trace.Add(m.Bdd_total_size());
    if (r.node()) {
      Expect_canonical(m, r);
      uint64_t hash = 0;
      // Folds the function's value at each of the 2^nb_vars assignments with multiplier 1000003,
      // so two results hash the same when they compute the same function, whatever their nodes.
      for (uint32_t a = 0; a < (1u << m.nb_vars); ++a)
        hash = hash * 1000003u + static_cast<uint64_t>(Value(m, r.link, r.node(), a));
      trace.functions.push_back(hash);
    }
    // Overwrites a random pool entry with the result and grows the pool up to 16, so later steps
    // reuse results.
    pool[pick(static_cast<int>(pool.size()))] = r;
    if (pool.size() < 16) pool.push_back(r);
  }
  return trace;
}

}  // namespace

// Floor 0 runs with no collections of the manager's own; floor 1 runs them at nearly every
// operation, and floor 24 runs them less often.
TEST(Caches, ChangeNoNode) {
  for (uint64_t seed = 1; seed <= 12; ++seed)
    for (int64_t floor : {0, 1, 24}) {
      Trace with = Run_sequence(true, seed, floor);
      Trace without = Run_sequence(false, seed, floor);
      ASSERT_EQ(with.values.size(), without.values.size());
      for (size_t i = 0; i < with.values.size(); ++i)
        ASSERT_EQ(with.values[i], without.values[i])
            << "seed " << seed << ", floor " << floor << ", entry " << i;
      if (floor > 0) {
        // Collections change no function: a run with collections must hash the same results as a
        // run with floor 0, which has none.
        EXPECT_EQ(with.functions, Run_sequence(true, seed).functions)
            << "seed " << seed << ", floor " << floor;
      }
  }
}

// Queries, cofactors and literals: top variable, supports, tests, marks and
// numbering, literal arrays, cubes, path search and three-valued evaluation.
#include <gtest/gtest.h>

#include <list>
#include <random>
#include <vector>

#include "bdd_testing.h"
#include "bddpp_internal.h"

using namespace bdd_testing;

namespace {

// Gives each test a new manager with four variables appended in order x, y, z, w, so each starts
// with its id equal to its order index (x 0, y 1, z 2, w 3).
class ThreeVariables : public testing::Test {
protected:
  bddpp_manager m;
  bdd x = m.New_var_last("x");
  bdd y = m.New_var_last("y");
  bdd z = m.New_var_last("z");
  bdd w = m.New_var_last("w");
};

// Runs body while stderr is captured and returns what it wrote, so calls that only warn and go on
// can be checked by their message and their result.
std::string Captured(const std::function<void()>& body) {
  testing::internal::CaptureStderr();
  body();
  return testing::internal::GetCapturedStderr();
}

}  // namespace

TEST_F(ThreeVariables, CofactorsOnTheTopVariable) {
  EXPECT_EQ(m.Bdd_then(x), m.Bdd_one());
  EXPECT_EQ(m.Bdd_else(x), m.Bdd_zero());
  EXPECT_EQ(m.Bdd_then(m.Bdd_not(x)), m.Bdd_zero());
  EXPECT_EQ(m.Bdd_else(m.Bdd_not(x)), m.Bdd_one());
  bdd f = m.Bdd_or(x, y);
  EXPECT_EQ(m.Bdd_then(f), m.Bdd_one());
  EXPECT_EQ(m.Bdd_else(f), y);
  // A constant has no top variable to cofactor on, so the call ends the process with exit code 1
  // instead of returning; the death test runs it in a child process.
  EXPECT_EXIT(m.Bdd_then(m.Bdd_one()), testing::ExitedWithCode(1),
              "^ERROR in Bdd_then\\(\\): calling with a tautologic function!\n$");
  EXPECT_EXIT(m.Bdd_else(m.Bdd_zero()), testing::ExitedWithCode(1),
              "^ERROR in Bdd_else\\(\\): calling with a tautologic function!\n$");
}

TEST_F(ThreeVariables, TopVariable) {
  bdd f = m.Bdd_and(m.Bdd_not(y), z);
  EXPECT_EQ(m.Bdd_if(f), y);
  EXPECT_EQ(m.Bdd_if_id(f), 1);
  EXPECT_EQ(m.Id_var_by_bdd(f), 1);
  EXPECT_EQ(m.Bdd_if_index(f), 1);
  EXPECT_EQ(m.Index_var_by_bdd(f), 1);
  // Constants report -1 for both their top index and their top id.
  EXPECT_EQ(m.Bdd_if_index(m.Bdd_one()), -1);
  EXPECT_EQ(m.Bdd_if_id(m.Bdd_zero()), -1);
  bdd top;
  // On a constant, Bdd_if prints an out-of-range warning and still returns, giving the zero
  // function.
  EXPECT_EQ(Captured([&] { top = m.Bdd_if(m.Bdd_one()); }),
            "\ncalling bddpp_manager::Bdd_if() with bdd index= -1 :out of range!\n");
  EXPECT_EQ(top, m.Bdd_zero());
  bddpp_manager other;
  bdd a = other.New_var_last("a");
  int32_t id = 0, index = 0;
  // A bdd of another manager, or a default bdd, gives the error message and the value -3.
  EXPECT_EQ(Captured([&] { id = m.Bdd_if_id(a); }),
            "Error in bddpp_manager::Bdd_if_id(): bad Bdd manager or bdd not initialized!\n");
  EXPECT_EQ(id, -3);
  EXPECT_EQ(Captured([&] { index = m.Bdd_if_index(bdd()); }),
            "Error in bddpp_manager::Bdd_if_index(): bad Bdd manager or bdd not initialized!\n");
  EXPECT_EQ(index, -3);
}

TEST_F(ThreeVariables, VariablesAsFunctions) {
  // Index -1 is the constant's index and yields one; index nb_vars (4 here) is one past the last
  // variable and yields a default bdd.
  EXPECT_EQ(m.Bdd_var_by_index(-1), m.Bdd_one());
  EXPECT_EQ(m.Bdd_var_by_id(2), z);
  bdd r;
  EXPECT_EQ(Captured([&] { r = m.Bdd_var_by_index(m.nb_vars); }),
            "calling bddpp_manager::Bdd_var_by_index() with index= 4 :out of range!\n");
  EXPECT_EQ(r, bdd());
  EXPECT_EQ(Captured([&] { r = m.Bdd_var_by_id(-1); }),
            "calling bddpp_manager::Bdd_var_by_id() with id= -1 :out of range!\n");
  EXPECT_EQ(r, m.Bdd_zero());
  EXPECT_EQ(Captured([&] { r = m.Bdd_swap_vars(x, y, z); }),
            "bddpp_manager::Bdd_swap_vars(bdd f) A FAIRE\n");
  EXPECT_EQ(r, m.Bdd_zero());
  // after an insertion, by index and by id differ
  bdd v = m.New_var_before(0, "v");
  // v takes index 0 but the next free id, 4, and x moves from index 0 to index 1.
  EXPECT_EQ(m.Bdd_var_by_index(0), v);
  EXPECT_EQ(m.Bdd_var_by_id(4), v);
  EXPECT_EQ(m.Bdd_var_by_index(1), x);
}

TEST_F(ThreeVariables, SupportsAndDependence) {
  bdd v = m.New_var_before(0, "v");  // id 4, index 0
  bdd f = m.Bdd_or(m.Bdd_and(v, z), w);
  EXPECT_EQ(m.set_of_id_depend_on(f), (std::set<int32_t>{2, 3, 4}));
  // With v first, the order is v, x, y, z, w, so f's variables v, z and w sit at indexes 0, 3 and
  // 4 while their ids are 4, 2 and 3.
  EXPECT_EQ(m.set_of_index_depend_on(f), (std::set<int32_t>{0, 3, 4}));
  EXPECT_EQ(m.Bdd_depends_on(f, z), 1);
  // Dependence ignores polarity: the negated variable counts the same as the variable.
  EXPECT_EQ(m.Bdd_depends_on(f, m.Bdd_not(v)), 1);
  EXPECT_EQ(m.Bdd_depends_on(f, x), 0);
  EXPECT_EQ(m.Variable_awaited(f, 3), 1);
  EXPECT_EQ(m.Variable_awaited(f, 1), 0);
  // Out-of-range positions (nb_vars and -1) answer 0 rather than failing.
  EXPECT_EQ(m.Variable_awaited(f, m.nb_vars), 0);
  EXPECT_EQ(m.Variable_awaited(f, -1), 0);
  // Every slot starts at 7, so each one must be overwritten with 0 or 1; the result is read by
  // order index: v 1, x 0, y 0, z 1, w 1.
  std::vector<int> present(m.nb_vars, 7);
  m.Present_variables(f, present.data());
  EXPECT_EQ(present, (std::vector<int>{1, 0, 0, 1, 1}));
  // f and x xor z share z. x xor y shares nothing with f, and a constant has no variables to
  // share.
  EXPECT_EQ(m.exists_common_variables(f, m.Bdd_xor(x, z)), 1);
  EXPECT_EQ(m.exists_common_variables(f, m.Bdd_xor(x, y)), 0);
  EXPECT_EQ(m.exists_common_variables(f, m.Bdd_one()), 0);
  EXPECT_TRUE(m.set_of_id_depend_on(m.Bdd_zero()).empty());

  bddpp_manager other;
  bdd a = other.New_var_last("a");
  std::set<int32_t> s{1};
  EXPECT_EQ(Captured([&] { s = m.set_of_id_depend_on(a); }),
            "Warning: call  bddpp_manager::set_of_index_depend_on() with a bad manager\n");
  EXPECT_TRUE(s.empty());
  int d = 9;
  // A bdd of another manager makes the check report an error and answer 0.
  EXPECT_EQ(Captured([&] { d = m.Bdd_depends_on(a, x); }),
            "Error in bddpp_manager::Bdd_node_depends_on():  bad Bdd manager or bdd(s) not "
            "initialized!\n");
  EXPECT_EQ(d, 0);
}

TEST_F(ThreeVariables, Tests) {
  const bdd one = m.Bdd_one(), zero = m.Bdd_zero(), not_x = m.Bdd_not(x);
  // The expected answer of each predicate for f, in the order the loop checks them.
  struct Case {
    bdd f;
    int zero, one, tautology, is_one, is_zero, var, negvar, cube;
  };
  const Case cases[] = {
      {zero, 1, 0, 1, 0, 1, 0, 0, 1},
      {one, 0, 1, 1, 1, 0, 0, 0, 1},
      {x, 0, 0, 0, 0, 0, 1, 0, 1},
      {not_x, 0, 0, 0, 0, 0, 0, 1, 1},
      {m.Bdd_and(x, m.Bdd_not(y)), 0, 0, 0, 0, 0, 0, 0, 1},
      {m.Bdd_and(m.Bdd_not(x), m.Bdd_and(y, m.Bdd_not(w))), 0, 0, 0, 0, 0, 0, 0, 1},
      {m.Bdd_or(x, y), 0, 0, 0, 0, 0, 0, 0, 0},
      {m.Bdd_xor(x, y), 0, 0, 0, 0, 0, 0, 0, 0},
      {m.Bdd_nand(x, y), 0, 0, 0, 0, 0, 0, 0, 0},
  };
  int row = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(m.Bdd_is_zero_tautologic(c.f), c.zero) << row;
    EXPECT_EQ(m.Bdd_is_one_tautologic(c.f), c.one) << row;
    EXPECT_EQ(m.Bdd_is_tautology(c.f), c.tautology) << row;
    // The second argument picks the constant being tested: 1 for one, 0 for zero. With no
    // argument, either constant passes.
    EXPECT_EQ(m.Bdd_is_tautology(c.f, 1), c.is_one) << row;
    EXPECT_EQ(m.Bdd_is_tautology(c.f, 0), c.is_zero) << row;
    EXPECT_EQ(m.Bdd_is_var(c.f), c.var) << row;
    EXPECT_EQ(m.Bdd_is_negvar(c.f), c.negvar) << row;
    EXPECT_EQ(m.Bdd_is_cube(c.f), c.cube) << row;
    ++row;
  }
  // A default bdd is neither constant, in either form of the call.
  EXPECT_EQ(m.Bdd_is_tautology(bdd()), 0);
  EXPECT_EQ(m.Bdd_is_tautology(bdd(), 0), 0);
}

TEST_F(ThreeVariables, SizesAndDepthFirstNumbering) {
  // x counts its own node plus the constant, 2; x and y adds y's node, 3.
  EXPECT_EQ(m.Bdd_node_size(m.constant_node), 1);
  EXPECT_EQ(m.Bdd_size(x), 2);
  bdd f = m.Bdd_and(x, y);
  EXPECT_EQ(m.Bdd_size(f), 3);
  // preorder, then child first: the root 0, y's node 1, the constant 2
  EXPECT_EQ(f.node()->local_number(), 0);
  EXPECT_EQ(y.node()->local_number(), 1);
  EXPECT_EQ(m.constant_node->local_number(), 2);
  // Bdd_size leaves each node it numbered marked with 1.
  EXPECT_EQ(f.node()->mark(), 1u);
  // a node shared by both sides is numbered once
  bdd g = m.Bdd_ite(x, m.Bdd_and(y, z), m.Bdd_or(y, m.Bdd_and(y, z)));
  int32_t size = m.Bdd_size(g);
  // Marks are cleared so that Bdd_incremental_id walks g again instead of skipping it.
  m.Bdd_clear_marks(g);
  EXPECT_EQ(g.node()->mark(), 0u);
  // The result is the start value plus the number of nodes numbered, so starting at 10 it returns
  // 10 + size.
  EXPECT_EQ(m.Bdd_incremental_id(g.node(), 10), 10 + size);
  // Nodes already marked are skipped, so the start value comes back unchanged.
  EXPECT_EQ(m.Bdd_incremental_id(g.node(), 50), 50);  // already marked
  std::string err = Captured([&] { EXPECT_EQ(m.Bdd_incremental_id(nullptr, 4), 4); });
  EXPECT_EQ(err, "Warning: call bddpp_manager::Bdd_incremental_id() with null reference!\n");
  // The global clear also resets the constant node, which g's walk shares.
  m.Bdd_global_clear_marks();
  EXPECT_EQ(g.node()->mark(), 0u);
  EXPECT_EQ(m.constant_node->mark(), 0u);
}

TEST_F(ThreeVariables, ClearingMarksReachesNodesBelowClearOnes) {
  bdd f = m.Bdd_and(x, m.Bdd_and(y, z));
  m.Bdd_size(f);  // marks the three nodes and the constant
  // The root's mark is cleared by hand. A walk that stopped at nodes already clear would leave the
  // three nodes below it marked, and the checks below would fail.
  f.node()->set_mark(0);
  m.Bdd_clear_marks(f);
  EXPECT_EQ(f.node()->then_node->mark(), 0u);
  EXPECT_EQ(z.node()->mark(), 0u);
  EXPECT_EQ(m.constant_node->mark(), 0u);
}

TEST_F(ThreeVariables, LiteralsOfCubes) {
  // Filled with 5 so the checks show which slots the call wrote.
  std::vector<int> values(m.nb_vars, 5);
  std::list<int32_t> pos{7}, neg{7};
  // The zero function fixes no literal: every slot becomes 2 and both lists are left empty.
  m.Bdd_to_literals(m.Bdd_zero(), values.data());
  EXPECT_EQ(values, (std::vector<int>{2, 2, 2, 2}));
  m.Bdd_to_literals(m.Bdd_zero(), pos, neg);
  EXPECT_TRUE(pos.empty() && neg.empty());

  bdd cube = m.Bdd_and(m.Bdd_not(x), m.Bdd_and(y, m.Bdd_not(w)));
  m.Bdd_to_literals(cube, values.data());
  // Read by order index: x negative 0, y positive 1, z absent 2, w negative 0.
  EXPECT_EQ(values, (std::vector<int>{0, 1, 2, 0}));
  m.Bdd_to_literals(cube, pos, neg);
  // The {7} the lists held before is gone, so the call replaces their contents rather than
  // appending to them.
  EXPECT_EQ(pos, (std::list<int32_t>{1}));
  EXPECT_EQ(neg, (std::list<int32_t>{0, 3}));
  // Turning the literal array back into a bdd rebuilds the same cube.
  EXPECT_EQ(m.Literals_to_bdd(values.data()), cube);

  std::string err = Captured([&] { m.Bdd_to_literals(m.Bdd_or(x, y), values.data()); });
  EXPECT_EQ(err, "Warning 1: Bddpp_manager::Bdd_node_to_literals() not used with a cube ...\n");
  // The values are still written, here x 0 and y 1, an assignment that satisfies x or y.
  EXPECT_EQ(values, (std::vector<int>{0, 1, 2, 2}));
  err = Captured([&] { m.Bdd_to_literals(m.Bdd_xor(x, y), values.data()); });
  EXPECT_EQ(err.rfind("Warning 2: ", 0), 0u);
  err = Captured([&] { m.Bdd_to_literals(m.Bdd_not(m.Bdd_and(x, y)), values.data()); });
  EXPECT_EQ(err.rfind("Warning 3: ", 0), 0u);
  // A null node is warned about and the call returns without ending the process.
  err = Captured([&] { m.Bdd_node_to_literals(1, nullptr, values.data()); });
  EXPECT_EQ(err, "Warning: bddpp_manager::Bdd_node_to_literals() call with a NULL bdd node !\n");
  // The constant one ends the process with exit code 1, unlike zero, which gives all 2s.
  EXPECT_EXIT(m.Bdd_to_literals(m.Bdd_one(), values.data()), testing::ExitedWithCode(1),
              "^ERROR in  bddpp_manager::Bdd_node_to_literals\\(\\) :\nconstant 1 is not a "
              "literal ...\n$");
}

TEST_F(ThreeVariables, LiteralArraysToCubes) {
  std::vector<int> none{2, 2, 9, 2};
  // Any value other than 0 or 1, here 2 or 9, leaves its variable out, so the cube is one.
  EXPECT_EQ(m.Literals_to_bdd(none.data()), m.Bdd_one());
  std::vector<int> some{1, 2, 0, 2};
  EXPECT_EQ(m.Literals_to_bdd(some.data()), m.Bdd_and(x, m.Bdd_not(z)));
  bdd vars[3] = {x, y, z};
  // The value is read bit by bit: 5 is binary 101, so bit 0 sets x true, bit 1 sets y false and
  // bit 2 sets z true.
  EXPECT_EQ(m.Minterm(5, 3, vars), m.Bdd_and(m.Bdd_and(x, m.Bdd_not(y)), z));
  EXPECT_EQ(m.Minterm(0, 0, nullptr), m.Bdd_one());
  // A negative value gives the zero function rather than a cube.
  EXPECT_EQ(m.Minterm(-1, 3, vars), m.Bdd_zero());
}

// The covers' cubes are conjoined from their last literal up, so that the
// only nodes made are the cube's own (its suffixes), never a prefix.
TEST_F(ThreeVariables, CubeOfLiteralsMakesOnlyItsOwnNodes) {
  // Each case pairs the literals given as (id, polarity) with the same cube as an array by order
  // index, and the number of nodes its construction is expected to add.
  struct {
    std::vector<std::pair<int32_t, int>> literals;
    std::vector<int> values;  // by order index
    int32_t made;
  } cases[] = {
      {{}, {2, 2, 2, 2}, 0},
      {{{2, 0}}, {2, 2, 0, 2}, 0},
      {{{0, 1}, {1, 0}, {3, 1}}, {1, 0, 2, 1}, 2},
      {{{0, 0}, {1, 1}, {2, 0}, {3, 0}}, {0, 1, 0, 0}, 3},
  };
  for (const auto& c : cases) {
    // Counting the table before and after isolates the nodes this one cube adds. For x, not y, w:
    // w's node already exists, and only (not y and w) and x over it are new, so 2.
    const int32_t before = m.Bdd_total_size();
    const bdd cube = m.Bdd_cube_of_literals(c.literals);
    EXPECT_EQ(m.Bdd_total_size() - before, c.made) << c.literals.size() << " literals";
    EXPECT_EQ(cube, m.Literals_to_bdd(c.values.data()));
  }
}

TEST_F(ThreeVariables, PathSearchAndImplicants) {
  // The path that takes x's then branch reaches one at once, so the cube is x alone.
  EXPECT_EQ(m.Bdd_satisfy(m.Bdd_or(x, y)), x);
  bdd c = m.Bdd_and(m.Bdd_not(x), y);
  EXPECT_EQ(m.Bdd_satisfy(c), c);
  EXPECT_EQ(m.Bdd_satisfy(m.Bdd_one()), m.Bdd_one());
  EXPECT_EQ(m.Bdd_satisfy(m.Bdd_zero()), m.Bdd_zero());
  std::vector<int> values(m.nb_vars, 2);
  // The assignment found for x xor y is x 1 and y 0; z and w stay at 2, and the call returns 1.
  EXPECT_EQ(m.Bdd_OneSat(m.Bdd_xor(x, y).node(), m.Bdd_xor(x, y).link, values.data()), 1);
  EXPECT_EQ(values, (std::vector<int>{1, 0, 2, 2}));
  EXPECT_EXIT(m.Bdd_OneSat(nullptr, 1, values.data()), testing::ExitedWithCode(1),
              "^ERROR: call bddpp_manager::Bdd_OneSat\\(\\) with null reference\n$");

  bdd f = m.Bdd_or(m.Bdd_and(x, y), m.Bdd_and(m.Bdd_not(x), m.Bdd_and(z, w)));
  // x's then side needs only y, fewer variables than z and w on its else side, so x and y is
  // chosen.
  EXPECT_EQ(m.Bdd_one_implicant(f), m.Bdd_and(x, y));
  EXPECT_EQ(m.Bdd_one_implicant(m.Bdd_zero()), m.Bdd_zero());
  EXPECT_EQ(m.Bdd_one_implicant(m.Bdd_one()), m.Bdd_one());
  EXPECT_EQ(m.Bdd_one_implicant(m.Bdd_not(y)), m.Bdd_not(y));
  // the else side wins when its support is smaller
  bdd g = m.Bdd_ite(x, m.Bdd_and(y, m.Bdd_xor(z, w)), m.Bdd_not(w));
  // The then side needs y, z and w while the else side needs w alone.
  EXPECT_EQ(m.Bdd_one_implicant(g), m.Bdd_and(m.Bdd_not(x), m.Bdd_not(w)));
  bddpp_manager other;
  bdd a = other.New_var_last("a");
  EXPECT_EXIT(m.Bdd_one_implicant(a), testing::ExitedWithCode(1),
              "^ERROR in bddpp_manager::Bdd_one_implicant\\(\\):\n   bdd : adr manager= .*, is "
              "not allocated or associated with a bad BDD manager...\n$");
}

TEST_F(ThreeVariables, ImplicantsAndSatisfyingCubesOfRandomFunctions) {
  // A fixed seed makes the 50 rounds the same on every run.
  std::mt19937_64 rng(7);
  for (int round = 0; round < 50; ++round) {
    uint64_t t = rng() & All(4);
    // The zero function has no cube with a nonzero truth table, so it is skipped.
    if (t == 0) continue;
    bdd f = From_truth(m, t, 4);
    for (bdd cube : {m.Bdd_one_implicant(f), m.Bdd_satisfy(f)}) {
      EXPECT_EQ(m.Bdd_is_cube(cube), 1);
      uint64_t c = Truth(m, cube, 4);
      EXPECT_NE(c, 0u);
      // A cube whose truth table lies inside t implies f.
      EXPECT_EQ(c & ~t, 0u) << "not an implicant";
    }
  }
}

TEST_F(ThreeVariables, ThreeValuedEvaluation) {
  bdd f = m.Bdd_and(x, y);
  // 0 and 1 fix a variable and 2 leaves it unknown: with x at 0, x and y is 0 whatever y is.
  std::vector<int> values{0, 2, 2, 2};
  EXPECT_EQ(m.Bdd_eval_for_literal(f, values.data()), 0);
  values = {1, 2, 2, 2};
  // With x 1 and y unknown, the value depends on y, so the answer is 2.
  EXPECT_EQ(m.Bdd_eval_for_literal(f, values.data()), 2);
  values = {1, 1, 2, 2};
  EXPECT_EQ(m.Bdd_eval_for_literal(f, values.data()), 1);
  EXPECT_EQ(m.Bdd_eval_for_literal(m.Bdd_not(f), values.data()), 0);
  // against brute force: 2 exactly when the unknowns can change the value
  std::mt19937_64 rng(11);
  for (int round = 0; round < 60; ++round) {
    bdd g = From_truth(m, rng() & All(4), 4);
    std::vector<int> v(4);
    // Each variable is fixed at 0, fixed at 1, or left unknown (2), at random.
    for (int& e : v) e = static_cast<int>(rng() % 3);
    std::set<int> seen;
    for (uint32_t a = 0; a < 16; ++a) {
      bool fits = true;
      for (int k = 0; k < 4; ++k)
        if (v[k] != 2 && v[k] != static_cast<int>((a >> k) & 1u)) fits = false;
      if (fits) seen.insert(Value(m, g.link, g.node(), a));
    }
    // Both values reachable means the unknowns decide, giving 2; otherwise the single value
    // reached is the answer.
    int expected = seen.size() == 2 ? 2 : *seen.begin();
    EXPECT_EQ(m.Bdd_eval_for_literal(g, v.data()), expected);
    // Negation swaps 0 and 1 and keeps 2.
    EXPECT_EQ(m.Bdd_eval_for_literal(m.Bdd_not(g), v.data()), expected == 2 ? 2 : 1 - expected);
  }
  bddpp_manager other;
  // e is the fifth variable of the other manager, while m has four, and evaluating it in m ends
  // the process with exit code 1.
  bdd a = other.New_var_last("a"), b = other.New_var_last("b"), c = other.New_var_last("c"),
      d = other.New_var_last("d"), e = other.New_var_last("e");
  values = {2, 2, 2, 2};
  EXPECT_EXIT(m.Bdd_eval_for_literal(e, values.data()), testing::ExitedWithCode(1),
              "^error in bddpp_manager::Bdd_eval\\(\\): unknown bdd type ...\n$");
}

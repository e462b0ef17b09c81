// Tests of the LDD manager: rational variables, normalisation, the order of
// the constraint table and its BDD variables, table growth.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>
#include <vector>

#include "lddpp.h"

namespace {

g_rationnel q(int64_t n, uint64_t d = 1) { return g_rationnel(n, d); }

// The table as "name: text" entries joined by "; ", in table order.
String table_of(lddpp_manager& m) {
  String text;
  for (int32_t c = 0; c < m.ldd_constraint_number(); ++c) {
    if (c) text += "; ";
    text += m.bdd_manager.Name_var_by_index(c) + ":" + m.Constraint_by_index(c).str();
  }
  return text;
}

class ManagerTest : public ::testing::Test {
 protected:
  ManagerTest() {
    m.New_var_last("x");
    m.New_var_last("y");
  }
  // Registers coeffs < k; returns its table index.
  int add(std::vector<g_rationnel> coeffs, const g_rationnel& k) {
    coeffs.resize(static_cast<size_t>(m.variables_capacity()));
    return m.Find_index_or_create_ldd_constraint(coeffs.data(), k);
  }
  lddpp_manager m;
};

TEST_F(ManagerTest, Variables) {
  EXPECT_EQ(m.New_var_last("x"), 0);
  EXPECT_EQ(m.nb_variables(), 2);
  EXPECT_EQ(m.ID_variable_by_name("y"), 1);
  EXPECT_EQ(m.ID_variable_by_name("w"), -1);
  EXPECT_EQ(m.Name_variable_by_id(1), "y");
  EXPECT_EQ(m.Name_variable_by_id(2), "???");
  EXPECT_EQ(m.Name_variable_by_id(-1), "???");
}

TEST(ManagerConstruction, CapacityFollowsTheNameList) {
  std::list<String> names;
  for (int i = 0; i < 100; ++i) names.push_back("n" + std::to_string(i));
  lddpp_manager big(names);
  EXPECT_EQ(big.nb_variables(), 100);
  EXPECT_EQ(big.variables_capacity(), 100);
  EXPECT_EQ(big.ID_variable_by_name("n42"), 42);
  EXPECT_EQ(big.New_var_last("extra"), 100);
  EXPECT_EQ(big.variables_capacity(), 200);

  lddpp_manager small(std::list<String>{"a", "b"});
  EXPECT_EQ(small.variables_capacity(), 64);
  EXPECT_EQ(small.table_capacity(), 128);
  EXPECT_EQ(small.ldd_constraint_number(), 0);
}

TEST_F(ManagerTest, NormalisationKeepsTheSignOfTheFirstCoefficient) {
  EXPECT_EQ(add({q(2), q(4)}, q(6)), 0);
  EXPECT_EQ(table_of(m), "constrainT_0:x + 2*y < 3");
  // -2x - 4y < -6 is -x - 2y < -3, another constraint
  EXPECT_EQ(add({q(-2), q(-4)}, q(-6)), 0);
  EXPECT_EQ(table_of(m), "constrainT_1: - x + -2*y < -3; constrainT_0:x + 2*y < 3");
  // a rational first coefficient
  add({q(0), q(-1, 3)}, q(1, 2));
  EXPECT_EQ(m.Constraint_by_index(0).str(), " - y < (3/2)");
}

TEST_F(ManagerTest, EqualConstraintIsFoundNotCreated) {
  EXPECT_EQ(add({q(1)}, q(3)), 0);
  EXPECT_EQ(add({q(3)}, q(9)), 0);
  EXPECT_EQ(m.constraint_counter(), 1);
  EXPECT_EQ(m.ldd_constraint_number(), 1);
  EXPECT_EQ(m.bdd_manager.Nb_vars(), 1);
}

TEST_F(ManagerTest, InsertionFollowsTheTableOrder) {
  EXPECT_EQ(add({q(1)}, q(3)), 0);
  EXPECT_EQ(add({q(1)}, q(1)), 0);  // goes before x < 3
  EXPECT_EQ(table_of(m), "constrainT_1:x < 1; constrainT_0:x < 3");
  EXPECT_EQ(add({q(1)}, q(3)), 1);  // found at its new place
  EXPECT_EQ(add({q(1), q(1)}, q(0)), 2);
  EXPECT_EQ(add({q(0), q(1)}, q(9)), 2);
  EXPECT_EQ(add({q(-1)}, q(0)), 0);
  EXPECT_EQ(table_of(m),
            "constrainT_4: - x < 0; constrainT_1:x < 1; constrainT_0:x < 3; "
            "constrainT_3:y < 9; constrainT_2:x + y < 0");
  // the BDD order follows the table
  for (int32_t c = 0; c < m.ldd_constraint_number(); ++c)
    EXPECT_EQ(m.bdd_manager.Index_var_by_name(m.bdd_manager.Name_var_by_index(c)), c);
  EXPECT_EQ(m.bdd_manager.Index_var_by_name("constrainT_0"), 2);
}

TEST_F(ManagerTest, TableDoublesWhenFull) {
  for (int i = 0; i < 128; ++i) add({q(1)}, q(i));
  EXPECT_EQ(m.table_capacity(), 128);
  EXPECT_EQ(add({q(1)}, q(-1)), 0);
  EXPECT_EQ(m.table_capacity(), 256);
  EXPECT_EQ(m.ldd_constraint_number(), 129);
  EXPECT_EQ(m.Constraint_by_index(0).str(), "x < -1");
  EXPECT_EQ(m.Constraint_by_index(128).str(), "x < 127");
  EXPECT_EQ(m.bdd_manager.Name_var_by_index(0), "constrainT_128");
  EXPECT_EQ(add({q(1)}, q(64)), 65);
}

// The table must be the one that inserting each new constraint before the
// first entry it does not go after (generalized_greater) gives, whatever the
// mix of forms (many agree in count, first index and first coefficient),
// with abstracted atoms ahead of them, also once a form with no nonzero
// coefficient (NaN entries) has been inserted among them. Every view of the
// table (by index, by copy, as one array) shows that order.
TEST(ManagerOrder, TableIsTheInsertionOrderOfGeneralizedGreater) {
  for (const int zero_form_at : {-1, 0, 100, 300}) {
    lddpp_manager m;
    m.New_var_last("x");
    m.New_var_last("y");
    m.New_var_last("z");
    std::vector<ldd_constraint> expected;
    const auto add_atom = [&](const String& name) {
      const int p = m.Find_index_or_create_abstracted_ldd_constraint(name);
      size_t place = 0;
      while (place < expected.size() && !expected[place].is_linear()) ++place;
      EXPECT_EQ(static_cast<size_t>(p), place) << name;
      expected.insert(expected.begin() + static_cast<long>(place), m.Constraint_at(p));
    };
    add_atom("first_atom");
    uint32_t seed = 7;
    const auto next = [&seed](uint32_t n) {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 16) % n;
    };
    for (int step = 0; step < 600; ++step) {
      if (step == 250) add_atom("later_atom");
      std::vector<g_rationnel> form(static_cast<size_t>(m.variables_capacity()));
      if (step != zero_form_at)
        for (int v = 0; v < 3; ++v)
          form[v] = next(3) ? q(static_cast<int64_t>(next(5)) - 2, 1 + next(2)) : q(0);
      const g_rationnel k(static_cast<int64_t>(next(41)) - 20, 1 + next(3));
      const int32_t before = m.constraint_counter();
      const int p = m.Find_index_or_create_ldd_constraint(form.data(), k);
      ASSERT_GE(p, 0);
      const ldd_constraint entry = m.Constraint_by_index(p);
      if (m.constraint_counter() == before) {
        EXPECT_EQ(entry.str(), expected[static_cast<size_t>(p)].str()) << step;
        continue;
      }
      size_t place = 0;
      while (place < expected.size() && generalized_greater(entry, expected[place])) ++place;
      EXPECT_EQ(static_cast<size_t>(p), place) << step << ": " << entry.str();
      expected.insert(expected.begin() + static_cast<long>(place), entry);
    }
    ASSERT_EQ(static_cast<size_t>(m.ldd_constraint_number()), expected.size());
    const ldd_constraint* table = m.My_ldd_constraint_table();
    for (int32_t c = 0; c < m.ldd_constraint_number(); ++c) {
      const String text = expected[static_cast<size_t>(c)].str();
      EXPECT_EQ(m.Constraint_by_index(c).str(), text) << c;
      EXPECT_EQ(m.Constraint_at(c).str(), text) << c;
      EXPECT_EQ(table[c].str(), text) << c;
    }
  }
}

// The array view is made again after each change: an insertion ahead of
// the entries and a new rational variable (for which every entry reads 0).
TEST_F(ManagerTest, TableArrayFollowsInsertionsAndNewVariables) {
  add({q(1)}, q(3));
  EXPECT_EQ(m.My_ldd_constraint_table()[0].str(), "x < 3");
  add({q(1)}, q(1));
  const ldd_constraint* table = m.My_ldd_constraint_table();
  EXPECT_EQ(table[0].str(), "x < 1");
  EXPECT_EQ(table[1].str(), "x < 3");
  for (int i = 0; i < 64; ++i) m.New_var_last("v" + std::to_string(i));
  EXPECT_EQ(m.variables_capacity(), 128);
  table = m.My_ldd_constraint_table();
  EXPECT_EQ(table[1].str(), "x < 3");
  EXPECT_EQ(table[1].coeff(65), q(0));
  EXPECT_EQ(m.Constraint_at(1).coeff(0), q(1));
}

TEST_F(ManagerTest, ZeroFormIsStoredAsItsOwnConstraint) {
  EXPECT_EQ(add({}, q(3)), 0);
  EXPECT_EQ(m.Constraint_by_index(0).str(), " + NaN*x + NaN*y < +INFINITY");
  EXPECT_EQ(add({}, q(3)), 0);
  EXPECT_EQ(m.ldd_constraint_number(), 1);
}

TEST_F(ManagerTest, OverflowingNormalisationCreatesNothing) {
  g_rationnel_clear_overflow();
  // dividing by 1/3 makes the constant 3 * (2^63 - 1)
  EXPECT_EQ(add({q(1, 3)}, q(INT64_MAX)), -1);
  EXPECT_TRUE(g_rationnel_overflowed());
  EXPECT_EQ(m.ldd_constraint_number(), 0);
  EXPECT_EQ(m.constraint_counter(), 0);
  g_rationnel_clear_overflow();
}

TEST_F(ManagerTest, ConstraintByIndexOutOfRange) {
  testing::internal::CaptureStderr();
  const ldd_constraint none = m.Constraint_by_index(-1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "ERROR in lddpp_manager::Constraint_by_index(): index -1 out of range !\n");
  EXPECT_EQ(none.str(), "???");
}

TEST_F(ManagerTest, TopConstraint) {
  add({q(1)}, q(3));
  add({q(0), q(1)}, q(2));
  const ldd y2 = m.bdd_manager.Bdd_var_by_index(1);
  EXPECT_EQ(m.Top_constraint(y2).str(), "y < 2");
  EXPECT_EXIT(m.Top_constraint(ldd(m.bdd_manager.Bdd_one())), ::testing::ExitedWithCode(1),
              "error: calling lddpp_manager::Top_constraint\\(\\) with index -1\n");
}

TEST_F(ManagerTest, LinearForms) {
  g_rationnel* x = m.Ldd_linear_equation("x");
  g_rationnel* y = m.Ldd_linear_equation("y");
  g_rationnel* sum = m.Ldd_linear_equation_add(x, y);
  g_rationnel* diff = m.Ldd_linear_equation_sub(x, y);
  g_rationnel* neg = m.Ldd_linear_equation_neg(sum);
  g_rationnel* half = m.Ldd_linear_equation_const_mult(q(1, 2), diff);
  EXPECT_EQ(x[0], q(1));
  EXPECT_EQ(x[1], q(0));
  EXPECT_EQ(sum[1], q(1));
  EXPECT_EQ(diff[1], q(-1));
  EXPECT_EQ(neg[0], q(-1));
  EXPECT_EQ(half[1], q(-1, 2));
  EXPECT_EQ(half[63], q(0));
  for (g_rationnel* f : {x, y, sum, diff, neg, half}) delete[] f;
}

TEST_F(ManagerTest, UnknownVariableInALinearFormIsFatal) {
  EXPECT_EXIT(delete[] m.Ldd_linear_equation("w"), ::testing::ExitedWithCode(1),
              "LDD ERROR: \"w\" is not a known variable!\nawaited:\n\"x\"\n\"y\"\n");
}

TEST_F(ManagerTest, AbstractedAtomsGoAheadOfLinearConstraints) {
  EXPECT_EQ(m.Find_index_or_create_abstracted_ldd_constraint("a"), 0);
  EXPECT_EQ(add({q(1)}, q(3)), 1);
  EXPECT_EQ(m.Find_index_or_create_abstracted_ldd_constraint("b"), 1);
  EXPECT_EQ(m.Find_index_or_create_abstracted_ldd_constraint("a"), 0);
  EXPECT_EQ(table_of(m), "a:a; b:b; constrainT_0:x < 3");
  EXPECT_EQ(m.constraint_counter(), 1);
}

TEST_F(ManagerTest, AtomsAreFoundByName) {
  // an atom created after a linear constraint has a creation number that
  // differs from its table index; it must still be found, not added twice
  EXPECT_EQ(m.Find_index_or_create_abstracted_ldd_constraint("a"), 0);
  EXPECT_EQ(add({q(1)}, q(3)), 1);
  EXPECT_EQ(m.Find_index_or_create_abstracted_ldd_constraint("b"), 1);
  EXPECT_EQ(m.Find_index_or_create_abstracted_ldd_constraint("b"), 1);
  EXPECT_EQ(m.Find_index_or_create_abstracted_ldd_constraint("a"), 0);
  EXPECT_EQ(m.ldd_constraint_number(), 3);
  EXPECT_EQ(m.bdd_manager.Nb_vars(), 3);
  EXPECT_EQ(table_of(m), "a:a; b:b; constrainT_0:x < 3");
}

TEST_F(ManagerTest, AtomNamedLikeAConstraintVariableIsFatal) {
  add({q(1)}, q(3));
  EXPECT_EXIT(m.Find_index_or_create_abstracted_ldd_constraint("constrainT_0"),
              ::testing::ExitedWithCode(1),
              "error: LDD variable name \"constrainT_0\" already used ! aborting ...\n");
  m.Find_index_or_create_abstracted_ldd_constraint("constrainT_1");
  EXPECT_EXIT(add({q(1)}, q(5)), ::testing::ExitedWithCode(1),
              "error: LDD variable name \"constrainT_1\" already used ! aborting ...\n");
}

TEST_F(ManagerTest, ParseExpressionEntry) {
  int priority = 5, error = 7;
  testing::internal::CaptureStderr();
  ldd d = m.Parse_expression("", &priority, &error);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(error, 0);
  EXPECT_EQ(priority, 0);
  EXPECT_EQ(d.as_bdd(), m.bdd_manager.Bdd_zero());

  testing::internal::CaptureStderr();
  d = m.Parse_expression("(x < 3", &priority, &error);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "PARSING ERROR about expression: \"(x < 3\": bad parenthesing!\n");
  EXPECT_EQ(error, 1);
  EXPECT_EQ(d.as_bdd(), m.bdd_manager.Bdd_zero());
  EXPECT_EQ(m.ldd_constraint_number(), 0);

  d = m.Parse_expression("x < 3", &priority, &error);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(m.Bdd_print_sop_to_String(" or ", " and ", "not ", "", d, 1), "constrainT_0");
}

}  // namespace

// Ids sharing a hash (and hashes sharing a home slot) are all found, across
// the growths of the array.
TEST(HashToIdIndex, FindsEveryIdOfAHash) {
  hash_to_id_index index;
  EXPECT_EQ(index.Find(7, [](int32_t) { return true; }), -1);
  for (int32_t id = 0; id < 1000; ++id) index.Insert(static_cast<uint64_t>(id % 100) * 1024, id);
  for (int32_t id = 0; id < 1000; ++id)
    EXPECT_EQ(index.Find(static_cast<uint64_t>(id % 100) * 1024, [id](int32_t k) { return k == id; }),
              id);
  EXPECT_EQ(index.Find(5 * 1024, [](int32_t k) { return k == 6; }), -1);
  EXPECT_EQ(index.Find(100 * 1024, [](int32_t) { return true; }), -1);
}

// Entries taken out, the last entered first as a failed guard read takes
// its constraints back, and here and there: the ids left are all found,
// those taken out never, however the runs of the slots were shared, and
// an id entered again is found again.
TEST(HashToIdIndex, ErasedIdsGoAndTheOthersStay) {
  hash_to_id_index index;
  auto hash = [](int32_t id) { return static_cast<uint64_t>(id % 37) * 4096 + (id % 5 == 0 ? 63 : 0); };
  for (int32_t id = 0; id < 900; ++id) index.Insert(hash(id), id);
  std::vector<bool> erased(900, false);
  for (int32_t id = 899; id >= 600; --id) erased[static_cast<size_t>(id)] = true;
  for (int32_t id = 0; id < 600; id += 7) erased[static_cast<size_t>(id)] = true;
  for (int32_t id = 899; id >= 0; --id)
    if (erased[static_cast<size_t>(id)]) index.Erase(hash(id), id);
  index.Erase(hash(3), 1234);  // no such entry: nothing changes
  for (int32_t id = 0; id < 900; ++id)
    ASSERT_EQ(index.Find(hash(id), [id](int32_t k) { return k == id; }),
              erased[static_cast<size_t>(id)] ? -1 : id)
        << id;
  for (int32_t id = 600; id < 900; ++id) index.Insert(hash(id), id);
  for (int32_t id = 600; id < 900; ++id)
    ASSERT_EQ(index.Find(hash(id), [id](int32_t k) { return k == id; }), id) << id;
}

// Constraints that each go first (x < k, k falling) and each go last (k
// rising) give the same table: ordered by constant, every constraint named
// by its creation.
TEST(ManagerOrder, FallingAndRisingInsertionsGiveOneOrder) {
  const int n = 2000;
  for (const bool falling : {true, false}) {
    lddpp_manager m;
    m.New_var_last("x");
    std::vector<g_rationnel> form(static_cast<size_t>(m.variables_capacity()));
    form[0] = g_rationnel(1);
    for (int i = 0; i < n; ++i) {
      const int k = falling ? n - 1 - i : i;
      ASSERT_EQ(m.Find_index_or_create_ldd_constraint(form.data(), g_rationnel(k)),
                falling ? 0 : i);
    }
    ASSERT_EQ(m.ldd_constraint_number(), n);
    for (int p = 0; p < n; ++p) {
      EXPECT_EQ(m.Constraint_at(p).constant(), g_rationnel(p));
      const int created = falling ? n - 1 - p : p;
      EXPECT_EQ(m.bdd_manager.Name_var_by_index(p), "constrainT_" + std::to_string(created));
    }
  }
}

// Constraints in a shuffled order, most of them landing in the middle of
// the table, past the sizes at which the order is laid out anew: each
// index returned, and the whole table (texts and creation numbers) at
// times, match a plain list kept sorted by (count, first index, first
// coefficient, constant), a new entry going ahead of the entries it ties
// with. Constraints met again give their current index.
TEST(ManagerOrder, InsertionsInTheMiddleMatchAPlainList) {
  lddpp_manager m;
  m.New_var_last("x");
  m.New_var_last("y");
  struct entry {
    int count, first, first_coeff;
    int64_t constant;
    int created;
    String text;
    bool operator<(const entry& o) const {
      return std::tie(count, first, first_coeff, constant) <
             std::tie(o.count, o.first, o.first_coeff, o.constant);
    }
  };
  // the forms, each with its first coefficient 1 or -1: x, -x, y, x + y, x - 2y
  const struct {
    int x, y;
  } forms[] = {{1, 0}, {-1, 0}, {0, 1}, {1, 1}, {1, -2}};
  const int n = 12000;  // past the first new layout of the order, at 8,192
  std::vector<int> constants(n);
  for (int i = 0; i < n; ++i) constants[i] = i - n / 2;
  std::mt19937 random(31);
  std::shuffle(constants.begin(), constants.end(), random);
  std::vector<entry> plain;
  std::vector<std::pair<int, int>> made;  // (form, constant) of each creation
  const auto check_table = [&]() {
    ASSERT_EQ(m.ldd_constraint_number(), static_cast<int32_t>(plain.size()));
    for (size_t p = 0; p < plain.size(); ++p) {
      ASSERT_EQ(m.bdd_manager.Name_var_by_index(static_cast<int32_t>(p)),
                "constrainT_" + std::to_string(plain[p].created)) << p;
      ASSERT_EQ(m.Constraint_at(static_cast<int32_t>(p)).str(), plain[p].text) << p;
    }
  };
  for (int i = 0; i < n; ++i) {
    // one constraint in twenty is one made before
    const bool again = !made.empty() && random() % 20 == 0;
    const int created = again ? static_cast<int>(random() % made.size()) : -1;
    const auto [f, k] = again ? made[static_cast<size_t>(created)]
                              : std::make_pair(static_cast<int>(random() % 5), constants[i]);
    std::vector<g_rationnel> form(static_cast<size_t>(m.variables_capacity()));
    form[0] = q(forms[f].x);
    form[1] = q(forms[f].y);
    const int p = m.Find_index_or_create_ldd_constraint(form.data(), q(k));
    if (again) {
      const auto found = std::find_if(plain.begin(), plain.end(),
                                      [&](const entry& o) { return o.created == created; });
      ASSERT_EQ(p, found - plain.begin()) << i;
      continue;
    }
    entry e{(forms[f].x != 0) + (forms[f].y != 0), forms[f].x != 0 ? 0 : 1,
            forms[f].x != 0 ? forms[f].x : forms[f].y, k, 0, ""};
    const auto place = std::lower_bound(plain.begin(), plain.end(), e);
    ASSERT_EQ(p, place - plain.begin()) << i << ": " << m.Constraint_at(p).str();
    e.created = static_cast<int>(made.size());
    e.text = m.Constraint_at(p).str();
    plain.insert(place, e);
    made.emplace_back(f, k);
    if (i == 500 || i == 8500) {
      check_table();
      if (HasFatalFailure()) return;
    }
  }
  check_table();
}

// Tests of elementary linear constraints: construction, growth, texts,
// comparisons and the order of the constraint table.
#include <gtest/gtest.h>

#include <vector>

#include "lddpp.h"

namespace {

// Builds the rational n/d; with one argument it is the integer n.
g_rationnel q(int64_t n, uint64_t d = 1) { return g_rationnel(n, d); }

// A manager with the rational variables x, y and z.
class ConstraintTest : public ::testing::Test {
 protected:
  // The three variables are created in this order, so x, y and z have indices 0, 1 and 2, the
  // positions make() fills.
  ConstraintTest() {
    m.New_var_last("x");
    m.New_var_last("y");
    m.New_var_last("z");
  }
  // The constraint sum coeffs[i] * var_i < k (missing coefficients zero).
  ldd_constraint make(std::vector<g_rationnel> coeffs, const g_rationnel& k) {
    // Also cuts a longer vector to three, so a case can never pass more coefficients than the
    // manager has variables.
    coeffs.resize(3);
    return ldd_constraint(m, coeffs.data(), k);
  }
  lddpp_manager m;
};

TEST(ConstraintDetached, DefaultIsLinearWithoutManager) {
  const ldd_constraint c;
  EXPECT_EQ(c.ldd_manager(), nullptr);
  EXPECT_TRUE(c.is_linear());
  EXPECT_EQ(c.id(), -3);
  EXPECT_EQ(c.constant(), g_rationnel());
  EXPECT_EQ(c.str(), "???");
  const ldd_constraint copy(c);
  EXPECT_EQ(copy.ldd_manager(), nullptr);
  EXPECT_EQ(copy.str(), "???");
  EXPECT_EQ(c.first_coeff_id(), -1);
  EXPECT_EQ(c.coeff_number(), 0);
}

// After a first attach, the constraint reads as an empty form with constant zero. A second attach,
// even to the same manager, ends the process with code 1 and the message below, which EXPECT_EXIT
// checks in a child process.
TEST_F(ConstraintTest, AttachingTwiceIsFatalEvenToTheSameManager) {
  ldd_constraint c;
  c.define_ldd_manager(m);
  EXPECT_EQ(c.str(), " < 0");
  EXPECT_EXIT(c.define_ldd_manager(m), ::testing::ExitedWithCode(1),
              "error: lddpp_manager already define ! aborting ...\n");
}

TEST_F(ConstraintTest, Texts) {
  struct Case {
    std::vector<g_rationnel> coeffs;
    g_rationnel k;
    const char* text;
  };
  // The texts show the printing rules. A first coefficient of 1 prints the bare name, and -1
  // prints " - name". Later coefficients print "+ c*" even when c is negative (-2 gives "+ -2*y").
  // A fraction is printed in parentheses, a zero coefficient is skipped, and a denominator of zero
  // prints +INFINITY.
  const Case cases[] = {
      {{q(1), q(1, 2)}, q(2), "x + (1/2)*y < 2"},
      {{q(-1), q(-2)}, q(5), " - x + -2*y < 5"},
      {{q(3)}, q(-4), "3*x < -4"},
      {{q(2)}, q(0), "2*x < 0"},
      {{q(1, 2)}, q(0), " + (1/2)*x < 0"},
      {{q(0), q(-1)}, q(1), " - y < 1"},
      {{q(2), q(-1), q(1)}, q(-3, 4), "2*x - y + z < (-3/4)"},
      {{q(1), q(-3, 2)}, q(0), "x + (-3/2)*y < 0"},
      {{}, q(7), " < 7"},
      {{q(1)}, g_rationnel(1, 0u), "x < +INFINITY"},
  };
  // Each failing case is labelled with the text it expected.
  for (const Case& c : cases) EXPECT_EQ(make(c.coeffs, c.k).str(), c.text) << c.text;
}

// coeff_number counts the non-zero coefficients, and first_coeff_id is the index of the first of
// them, or -1 when there is none. For {0, 3, -1} these are 2 and 1.
TEST_F(ConstraintTest, CountsAndFirstIndex) {
  const ldd_constraint none = make({}, q(1));
  EXPECT_EQ(none.coeff_number(), 0);
  EXPECT_EQ(none.first_coeff_id(), -1);
  const ldd_constraint two = make({q(0), q(3), q(-1)}, q(1));
  EXPECT_EQ(two.coeff_number(), 2);
  EXPECT_EQ(two.first_coeff_id(), 1);
}

// alone_variable(i) holds only when variable i is the one variable with a non-zero coefficient.
TEST_F(ConstraintTest, AloneVariable) {
  const ldd_constraint only_y = make({q(0), q(2)}, q(1));
  EXPECT_TRUE(only_y.alone_variable(1));
  EXPECT_FALSE(only_y.alone_variable(0));
  EXPECT_FALSE(make({q(1), q(2)}, q(1)).alone_variable(1));
  // Indices outside 0..2 (here -1 and 3, the variable count) return false and print one warning
  // each; both warnings are captured together.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(only_y.alone_variable(-1));
  EXPECT_FALSE(only_y.alone_variable(3));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Warning: bad call of ldd_constraint::alone() with abnormal variable: -1\n"
            "Warning: bad call of ldd_constraint::alone() with abnormal variable: 3\n");
}

// Constraints are ordered first by coefficient count, then by the index of the first variable,
// then by the first coefficient, then by the constant.
TEST_F(ConstraintTest, TableOrder) {
  const ldd_constraint x3 = make({q(1)}, q(3));
  const ldd_constraint x5 = make({q(1)}, q(5));
  const ldd_constraint minus_x = make({q(-1)}, q(-3));
  const ldd_constraint x_plus_y = make({q(1), q(1)}, q(0));
  const ldd_constraint z10 = make({q(0), q(0), q(1)}, q(10));
  const ldd_constraint y0 = make({q(0), q(1)}, q(0));
  const ldd_constraint x_plus_half_y = make({q(1), q(1, 2)}, q(-7));
  // Against x_plus_half_y, the second coefficient of x_minus_y is smaller (-1 against 1/2), yet
  // the larger constant (2 against -7) still places it after.
  const ldd_constraint x_minus_y = make({q(1), q(-1)}, q(2));

  EXPECT_FALSE(generalized_greater(x3, x3));
  EXPECT_TRUE(generalized_greater(x5, x3));   // same form: larger constant after
  EXPECT_FALSE(generalized_greater(x3, x5));
  EXPECT_TRUE(generalized_greater(x_plus_y, z10));  // two variables after one
  EXPECT_FALSE(generalized_greater(z10, x_plus_y));
  EXPECT_TRUE(generalized_greater(z10, y0));  // higher first variable after
  EXPECT_FALSE(generalized_greater(y0, z10));
  EXPECT_TRUE(generalized_greater(x3, minus_x));  // first coefficient 1 after -1
  EXPECT_FALSE(generalized_greater(minus_x, x3));
  // equal count, first index and coefficient: the constant decides
  EXPECT_TRUE(generalized_greater(x_minus_y, x_plus_half_y));
  EXPECT_FALSE(generalized_greater(x_plus_half_y, x_minus_y));
}

TEST_F(ConstraintTest, Comparisons) {
  const ldd_constraint x3 = make({q(1)}, q(3));
  const ldd_constraint y3 = make({q(0), q(1)}, q(3));
  const ldd_constraint minus_x7 = make({q(-1)}, q(7));
  EXPECT_TRUE(x3 == make({q(1)}, q(3)));
  EXPECT_FALSE(x3 != make({q(1)}, q(3)));
  EXPECT_TRUE(x3 != y3);
  EXPECT_FALSE(x3 == y3);
  // Same form with constants 3 and 4 gives x3 < x4, while x3 < y3 is expected false although the
  // two constants are equal.
  EXPECT_TRUE(x3 < make({q(1)}, q(4)));
  EXPECT_FALSE(x3 < y3);
  EXPECT_TRUE(make({q(1)}, q(4)) > x3);
  // x < 3 and -x < 7 have different constants, yet they are expected to be opposite: their
  // coefficients are the negation of each other.
  EXPECT_TRUE(opposite_constraints(x3, minus_x7));
  EXPECT_FALSE(opposite_constraints(x3, y3));

  // Abstracted constraints are named Boolean atoms: not linear, printed as their name, and equal
  // only to the constraint at their own index.
  const int a = m.Find_index_or_create_abstracted_ldd_constraint("a");
  const int b = m.Find_index_or_create_abstracted_ldd_constraint("b");
  const ldd_constraint atom_a = m.Constraint_by_index(a);
  const ldd_constraint atom_b = m.Constraint_by_index(b);
  EXPECT_FALSE(atom_a.is_linear());
  EXPECT_EQ(atom_a.str(), "a");
  EXPECT_FALSE(x3 == atom_a);
  EXPECT_FALSE(atom_a == x3);
  EXPECT_TRUE(atom_a == m.Constraint_by_index(a));
  EXPECT_FALSE(atom_a == atom_b);
  EXPECT_FALSE(opposite_constraints(atom_a, atom_b));
}

// Each comparison across managers prints one warning. == gives false and != gives true, and a
// constraint with no manager compared with x3 warns in the same way.
TEST_F(ConstraintTest, DifferentManagersWarn) {
  lddpp_manager other;
  other.New_var_last("x");
  g_rationnel one[1] = {q(1)};
  const ldd_constraint foreign(other, one, q(3));
  const ldd_constraint x3 = make({q(1)}, q(3));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(x3 == foreign);
  EXPECT_TRUE(x3 != foreign);
  EXPECT_FALSE(x3 < foreign);
  EXPECT_FALSE(ldd_constraint() == x3);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "warning: problem about lddpp_manager\n"
            "warning: problem about lddpp_manager\n"
            "warning: problem about lddpp_manager\n"
            "warning: problem about lddpp_manager\n");
}

// The 64 variables fill a capacity of 64, and the 65th doubles it to 128.
TEST(ConstraintGrowth, CoefficientsSurviveCapacityDoubling) {
  lddpp_manager m;
  for (int i = 0; i < 64; ++i) m.New_var_last("v" + std::to_string(i));
  std::vector<g_rationnel> form(64);
  for (int i = 0; i < 64; ++i) form[i] = q(i + 1);
  // As the first constraint entered, the form gets table index 0.
  ASSERT_EQ(m.Find_index_or_create_ldd_constraint(form.data(), q(5)), 0);
  ldd_constraint standalone(m, form.data(), q(5));
  EXPECT_EQ(m.variables_capacity(), 64);

  EXPECT_EQ(m.New_var_last("v64"), 64);
  EXPECT_EQ(m.variables_capacity(), 128);
  // The table's constraint is read without an update call; the standalone one is read after
  // update(65). Both must give zero at the new index 64.
  standalone.update(65);
  for (const ldd_constraint& c : {m.Constraint_by_index(0), standalone}) {
    EXPECT_EQ(c.coeff(0), q(1));
    EXPECT_EQ(c.coeff(63), q(64));
    EXPECT_EQ(c.coeff(64), g_rationnel());
    EXPECT_EQ(c.coeff_number(), 64);
  }
  EXPECT_EQ(m.Constraint_by_index(0).str().substr(0, 16), "v0 + 2*v1 + 3*v2");
  EXPECT_EQ(Ldd_version(), "V 1.1.0");
}

// A constraint over two of a thousand variables: it reads as the dense
// form did (text, counts, comparisons, lookups), and its copies and the
// variables added later leave it alone.
TEST(ConstraintSparse, FewOfManyVariables) {
  lddpp_manager m;
  for (int i = 0; i < 1000; ++i) m.New_var_last("v" + std::to_string(i));
  // The form is sized to the capacity, not to the 1000 variables, so every slot the constraint may
  // read exists.
  std::vector<g_rationnel> form(static_cast<size_t>(m.variables_capacity()));
  form[417] = q(-3);
  form[998] = q(2);
  const int index = m.Find_index_or_create_ldd_constraint(form.data(), q(7));
  const ldd_constraint c = m.Constraint_by_index(index);
  EXPECT_EQ(c.coeff_number(), 2);
  EXPECT_EQ(c.first_coeff_id(), 417);
  EXPECT_EQ(c.coeff(417), q(-1));  // divided by |-3|
  EXPECT_EQ(c.coeff(998), g_rationnel(2, 3));
  EXPECT_EQ(c.coeff(0), g_rationnel());
  EXPECT_EQ(c.coeff(999), g_rationnel());
  EXPECT_EQ(c.named_coefficients().size(), 2u);
  // Normalised by |-3|, the coefficients become -1 and 2/3 and the constant becomes 7/3.
  EXPECT_EQ(c.str(), " - v417 + (2/3)*v998 < (7/3)");
  EXPECT_FALSE(c.alone_variable(417));

  // the same form again, and its multiples, are the same constraint
  EXPECT_EQ(m.Find_index_or_create_ldd_constraint(form.data(), q(7)), index);
  std::vector<g_rationnel> twice(form.size());
  twice[417] = q(-6);
  twice[998] = q(4);
  // Dividing by |-6| gives -1, 4/6 = 2/3 and 14/6 = 7/3, the same normalised constraint.
  EXPECT_EQ(m.Find_index_or_create_ldd_constraint(twice.data(), q(14)), index);
  // one more coefficient or another constant makes another
  std::vector<g_rationnel> more = form;
  more[500] = q(1);
  EXPECT_NE(m.Find_index_or_create_ldd_constraint(more.data(), q(7)), index);
  // The table holds two constraints: form and more.
  EXPECT_EQ(m.ldd_constraint_number(), 2);

  std::vector<g_rationnel> negated(form.size());
  negated[417] = q(1);
  negated[998] = g_rationnel(-2, 3);
  // Built outside the table, with negated coefficients; its constant 0 does not stop it from being
  // opposite to c.
  const ldd_constraint opposite(m, negated.data(), q(0));
  EXPECT_TRUE(opposite_constraints(c, opposite));
  // The other table entry is the form with the extra v500 coefficient.
  EXPECT_FALSE(opposite_constraints(c, m.Constraint_by_index(index == 0 ? 1 : 0)));

  // The later variable takes index 1000, and the copy reads a zero coefficient for it.
  EXPECT_EQ(m.New_var_last("late"), 1000);
  const ldd_constraint copy = c;
  EXPECT_TRUE(copy == c);
  EXPECT_EQ(copy.coeff(1000), g_rationnel());
  EXPECT_EQ(m.Constraint_by_index(index).str(), " - v417 + (2/3)*v998 < (7/3)");
}

}  // namespace

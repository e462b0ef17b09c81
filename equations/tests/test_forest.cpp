// Equations and the forest's tables: construction, registration, copies,
// lookups, removal, and the replacement of right members.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "Bddexpression.h"
#include "forest_testing.h"
#include "list_long.h"

namespace {

using Forest = forest_testing::Named_forest;

// Each pair is a variable count and the table length it must give: 0 and 1 variables give 1, 3 and
// 4 give 4, and 5 give 8, so the length is the count rounded up to a power of two, never below 1.
TEST(Forest, TableLengthFollowsTheVariableCount) {
  const int32_t counts[][2] = {{0, 1}, {1, 1}, {3, 4}, {4, 4}, {5, 8}};
  for (auto& c : counts) {
    bddpp_manager* m = new bddpp_manager();
    for (int32_t k = 0; k < c[0]; ++k) m->New_var_last("v" + std::to_string(k));
    Bddexpressionwood w(m);
    EXPECT_EQ(w.length, c[1]) << c[0];
    EXPECT_EQ(w.Nb_bdd_vars(), c[0]);
  }
}

// Room reserved in a forest with no variable yet: its tables take the
// variables without growing, and equations register as in a forest that
// grew; a forest that holds variables already is left to grow.
TEST(Forest, ReservedRoomHoldsTheVariablesAndEquations) {
  // Each case is the variables made first, the room reserved and the length expected right after:
  // {0, 5, 8} rounds 5 up to 8, while {2, 100, 2} keeps length 2 because the forest already held
  // variables.
  const int32_t cases[][3] = {{0, 5, 8}, {0, 1000, 1024}, {0, 3, 4}, {2, 100, 2}};
  for (auto& c : cases) {
    SCOPED_TRACE(std::to_string(c[0]) + " variables, room for " + std::to_string(c[1]));
    bddpp_manager* m = new bddpp_manager();
    for (int32_t k = 0; k < c[0]; ++k) m->New_var_last("v" + std::to_string(k));
    Bddexpressionwood w(m);
    w.Reserve_variables(c[1], 4 * static_cast<size_t>(c[1]));
    EXPECT_EQ(w.length, c[2]);
    // Filling the room from the existing count up to the reserved count; the length must then
    // cover all of them.
    for (int32_t k = c[0]; k < c[1]; ++k) w.New_var_last("v" + std::to_string(k));
    EXPECT_EQ(w.Nb_bdd_vars(), c[1]);
    EXPECT_GE(w.length, c[1]);
    // The constructor registers the equation v2 = v0 or v1 itself, so index 2 holds it and reads 0
    // and 1 each get reader 2.
    Bddexpression* e = new Bddexpression("v2", &w, m->Bdd_var_by_name("v2"),
                                         m->Bdd_or(m->Bdd_var_by_name("v0"),
                                                   m->Bdd_var_by_name("v1")), 0, 0);
    EXPECT_EQ(w.exp_by_index(2), e);
    EXPECT_EQ(w.users[0], std::set<int32_t>{2});
    EXPECT_EQ(w.users[1], std::set<int32_t>{2});
    EXPECT_EQ(forest_testing::Inconsistencies(w), "");
  }
}

// With a=0, b=1, x=2 and y=3, x = a and b reads {0, 1}, so users[0] and users[1] each hold 2.
TEST(Forest, RegistrationKeepsUsersAndIds) {
  Forest f({"a", "b", "x", "y"});
  Bddexpression* x = f.eq("x", f.m->Bdd_and(f.v("a"), f.v("b")));
  EXPECT_EQ(f.w.exp_number(), 1);
  EXPECT_EQ(x->dependances, (std::set<int32_t>{0, 1}));
  EXPECT_EQ(f.w.users[0], std::set<int32_t>{2});
  EXPECT_EQ(f.w.exp_by_index(2), x);
  EXPECT_EQ(f.w.exp_by_index(0), nullptr);  // an input: no equation, no message
  // The same equation again changes nothing; a second one replaces it.
  f.w.learn_expression(x);
  EXPECT_EQ(f.w.exp_number(), 1);
  Bddexpression* x2 = f.eq("x", f.v("b"));
  EXPECT_EQ(f.w.exp_number(), 1);
  EXPECT_EQ(f.w.exp_by_index(2), x2);
  EXPECT_TRUE(f.w.users[0].empty());
  EXPECT_EQ(f.w.users[1], std::set<int32_t>{2});
}

// A constant as left member is refused with the message, and the count stays zero, so the stack
// object is never owned by the forest.
TEST(Forest, RegistrationErrors) {
  Forest f({"a"});
  testing::internal::CaptureStderr();
  Bddexpression k("k", &f.w, f.m->Bdd_one(), f.v("a"), 0, 0);  // stays the caller's
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "INTERNAL ERROR in Bddexpressionwood::learn_expression():\n"
            "no left member in expression\n\n");
  EXPECT_EQ(f.w.exp_number(), 0);
}

// x sits at index 2 and w at 5; exp(n) walks the equations in index order, so exp(0) is x and
// exp(1) is w.
TEST(Forest, LookupsAndDiagnostics) {
  Forest f({"a", "b", "x", "y", "z", "w"});
  f.eq("x", f.v("a"));
  f.eq("w", f.v("b"));
  EXPECT_EQ(f.w.Index_exp_by_name("x"), 2);
  EXPECT_EQ(f.w.Index_exp_by_name("w"), 5);
  EXPECT_EQ(f.w.exp_by_name("w"), f.w.exp_by_index(5));
  EXPECT_EQ(f.w.exp_by_bddname("x"), f.w.exp_by_index(2));
  EXPECT_EQ(f.w.exp_by_bdd(f.v("w")), f.w.exp_by_index(5));
  EXPECT_EQ(f.w.Name_exp_by_index(2), "x");
  EXPECT_EQ(f.w.Bddname_exp_by_index(5), "w");
  EXPECT_EQ(f.w.exp(0), f.w.exp_by_index(2));
  EXPECT_EQ(f.w.exp(1), f.w.exp_by_index(5));
  EXPECT_EQ(f.w.exp(0), f.w.exp_by_index(2));
  // Each case pairs a failing lookup with its exact message; the list {2,5} is the indexes holding
  // equations, so exp(2) is past the two there are.
  struct Case {
    std::function<void()> call;
    const char* text;
  } cases[] = {
      {[&] { EXPECT_EQ(f.w.exp(2), nullptr); },
       "ERROR in Bddexpressionwood::exp(): 2 bad number ...\npossible: {2,5}\n"},
      {[&] { EXPECT_EQ(f.w.exp(-1), nullptr); },
       "ERROR in Bddexpressionwood::exp(): -1 bad number ...\npossible: {2,5}\n"},
      {[&] { EXPECT_EQ(f.w.exp_by_index(6), nullptr); },
       "ERROR in Bddexpressionwood::exp_by_index : id `6' not found!\n"},
      {[&] { EXPECT_EQ(f.w.exp_by_name("q"), nullptr); },
       "ERROR in Bddexpressionwood::exp_by_name : `q' not found!\n"},
      {[&] { EXPECT_EQ(f.w.Index_exp_by_name("q"), -1); },
       "ERROR in Bddexpressionwood::Index_exp_by_name : `q' not found!\n"},
      {[&] { EXPECT_EQ(f.w.exp_by_bddname("q"), nullptr); },
       "ERROR in Bddexpressionwood::exp_by_bddname : `q' not found!\n"},
      {[&] { EXPECT_EQ(f.w.Name_exp_by_index(9), ""); },
       "ERROR: in Bddexpressionwood::Name_exp_by_index(): index 9 not found!\n"},
  };
  // Capturing around each call alone so every message is matched by itself.
  for (auto& c : cases) {
    testing::internal::CaptureStderr();
    c.call();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.text);
  }
}

// Indexes are a=0, p=1, q=2, r=3, s=4; forgetting q shifts r to exp(1), and registering q again
// puts it back in index order, pushing r to exp(2).
TEST(Forest, ExpWalksFollowChanges) {
  Forest f({"a", "p", "q", "r", "s"});
  for (const char* n : {"p", "q", "r", "s"}) f.eq(n, f.v("a"));
  EXPECT_EQ(f.w.exp(1)->name, "q");
  f.w.forget_expression_by_bddid(2);
  EXPECT_EQ(f.w.exp(1)->name, "r");
  EXPECT_EQ(f.w.exp(2)->name, "s");
  f.eq("q", f.v("a"));
  EXPECT_EQ(f.w.exp(2)->name, "r");
}

// 2 variables plus 40 makes 42, which rounds to 64; the reader and the equation at index 1 survive
// the growth.
TEST(Forest, GrowthKeepsEntries) {
  Forest f({"a", "x"});
  f.eq("x", f.v("a"));
  for (int k = 0; k < 40; ++k) f.w.New_var_last("n" + std::to_string(k));
  EXPECT_EQ(f.w.Nb_bdd_vars(), 42);
  EXPECT_EQ(f.w.length, 64);
  EXPECT_EQ(f.w.users[0], std::set<int32_t>{1});
  EXPECT_EQ(f.w.exp_by_index(1)->name, "x");
  // n3 is the fourth added after a and x, so 2 + 3 = 5 comes back instead of a new variable.
  EXPECT_EQ(f.w.Index_new_var_last("n3"), 5);  // a known name: its index
}

// Indexes are a=0, x=1, y=2, k=3; x is read by y, so forgetting it does nothing, and 7 holds no
// equation.
TEST(Forest, ForgetAndClean) {
  Forest f({"a", "x", "y", "k"});
  f.eq("x", f.v("a"));
  f.eq("y", f.v("x"));
  f.eq("k", f.m->Bdd_one());
  testing::internal::CaptureStderr();
  f.w.forget_expression_by_bddid(1);  // read by y: nothing
  f.w.forget_expression_by_bddid(7);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Error in Bddexpressionwood::forget_expression_by_bddid(): \n7 value not found ...\n");
  EXPECT_NE(f.w.exp_by_index(1), nullptr);
  std::set<int32_t> keep;
  // With nothing kept, k (a constant nobody reads) is removed while x and y stay.
  f.w.clean(keep);  // the constant nobody reads goes
  EXPECT_EQ(f.w.exp_ids, (std::set<int32_t>{1, 2}));
  // Forgetting y resets its late date from 5 to 0 and takes reader 2 out of users[1].
  f.w.LateDate[2] = 5;
  f.w.forget_expression_by_bddid(2);
  EXPECT_EQ(f.w.exp_ids, std::set<int32_t>{1});
  EXPECT_TRUE(f.w.users[1].empty());
  EXPECT_EQ(f.w.LateDate[2], 0);
  // The absolute form removes x even though its reader entry in users[0] is not cleared.
  f.w.absolute_forget_expression_by_bddid(1);
  EXPECT_TRUE(f.w.exp_ids.empty());
  EXPECT_EQ(f.w.users[0], std::set<int32_t>{1});  // left behind on purpose
}

// A default equation has no forest, so the two setters only print their errors.
TEST(Equation, DetachedAndComparison) {
  Bddexpression d;
  std::ostringstream text;
  text << d;
  EXPECT_NE(text.str().find("> [type:0]- = ()"), String::npos) << text.str();
  EXPECT_EQ(d.getLateDate(), 0);
  testing::internal::CaptureStderr();
  d.setLateDate(3);
  d.setBddExp(bdd());
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "internal error in Bddexpression::setLateDate(): no wood found!\n"
            "In Bddexpression::setBddExp(): \n   no wood defined! Aborted  ...\n");
  Forest f({"a", "b", "x"});
  Bddexpression* x = f.eq("x", f.v("a"));
  // == ignores EarlyDate and the reads, as the cleared copy still compares equal, but a definition
  // makes the copy abstract and unequal.
  Bddexpression copy(*x);
  EXPECT_TRUE(copy == *x);
  EXPECT_EQ(f.w.exp_by_index(2), x);  // the copy is not registered
  copy.EarlyDate = 7;
  copy.dependances.clear();
  EXPECT_TRUE(copy == *x);
  copy.setExpDef("def");
  EXPECT_TRUE(copy != *x);
  EXPECT_EQ(copy.abstraction, 1);
  EXPECT_EQ(copy.debug_in_string(), "<x> x = awarning ABSTRACTION by def()!  weight: 1 usertype: 0");
  // The weight -1 is printed as 4294967295 by debug_in_string and as -1 by the stream operator.
  x->setW(-1);
  EXPECT_EQ(x->debug_in_string(), "<x> x = a  weight: 4294967295 usertype: 0");
  std::ostringstream line;
  line << *x;
  EXPECT_NE(line.str().find("[type:0]x = a  weight: -1 usertype: 0"), String::npos);
}

// Indexes are a=0, b=1, c=2, x=3; each replacement of the right member moves reader 3 from the old
// reads to the new ones.
TEST(Equation, RightMemberReplacementRelinksUsers) {
  Forest f({"a", "b", "c", "x"});
  Bddexpression* x = f.eq("x", f.v("a"));
  x->append_or_exp(f.v("b"));
  EXPECT_EQ(x->dependances, (std::set<int32_t>{0, 1}));
  EXPECT_EQ(f.w.users[1], std::set<int32_t>{3});
  x->setBddExp(f.v("c"));
  EXPECT_TRUE(f.w.users[0].empty());
  EXPECT_TRUE(f.w.users[1].empty());
  EXPECT_EQ(f.w.users[2], std::set<int32_t>{3});
  x->append_and_exp(f.v("a"));
  EXPECT_EQ(x->BddExp, f.m->Bdd_and(f.v("a"), f.v("c")));
  // Negation keeps the reads {0, 2} of a and c.
  x->append_not_exp();
  EXPECT_EQ(x->dependances, (std::set<int32_t>{0, 2}));
  EXPECT_EQ(f.w.users[0], std::set<int32_t>{3});
  // The extra arguments set the early date to 4 and the late date to 6 while relinking reader 3 to
  // b only.
  x->setBddExp(f.v("b"), 4, 6);
  EXPECT_EQ(x->EarlyDate, 4);
  EXPECT_EQ(x->getLateDate(), 6);
  EXPECT_EQ(f.w.users[1], std::set<int32_t>{3});
  EXPECT_TRUE(f.w.users[0].empty());
}

// x = a and x reads its own index 1, so x appears among its own readers.
TEST(Equation, SelfReadingEquationIsItsOwnReader) {
  Forest f({"a", "x"});
  f.eq("x", f.m->Bdd_and(f.v("a"), f.v("x")));
  EXPECT_EQ(f.w.users[1], std::set<int32_t>{1});
}

// The abstract form takes an index, readers {3}, reads {0} and definition F; the name comes from
// variable 2, and reader 3 is put in users[2].
TEST(Equation, AbstractForms) {
  Forest f({"a", "b", "x", "y"});
  std::set<int32_t> reads{0}, readers{3};
  new Bddexpression(2, &f.w, &readers, &reads, "F", 0, 0);
  Bddexpression* x = f.w.exp_by_index(2);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->name, "x");
  EXPECT_EQ(x->abstraction, 1);
  EXPECT_EQ(f.w.users[0], std::set<int32_t>{2});
  EXPECT_EQ(f.w.users[2], std::set<int32_t>{3});
  // With definition G the right member a gives no reads, the late date is 2, and the last argument
  // shows as usertype 1.
  new Bddexpression("y", &f.w, f.v("y"), f.v("a"), "G", 0, 2, 1);
  Bddexpression* y = f.w.exp_by_index(3);
  EXPECT_TRUE(y->dependances.empty());
  EXPECT_EQ(y->getLateDate(), 2);
  EXPECT_EQ(y->debug_in_string(), "<y> y = G()  weight: 1 usertype: 1");
}

}  // namespace

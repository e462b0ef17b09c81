// Instances of a forest taken into another one, by suffix or by renaming.
#include <gtest/gtest.h>

#include <memory>

#include "forest_testing.h"

using namespace forest_testing;

namespace {

// Inputs a, b, an unused c, and x = a.b of user type 1 with dates 2 and 3.
struct Other {
  // Forest holding the equation; its variables live in m, which the constructor hands to it.
  Bddexpressionwood w;
  bddpp_manager* m;
  // With no argument a fresh manager is made and passed to the other constructor, so the forest
  // and the tests' lookups through m use the same manager.
  Other() : Other(new bddpp_manager()) {}
  explicit Other(bddpp_manager* manager) : w(manager), m(manager) {
    // Variables are created in this order, so a, b, c and x get indices 0, 1, 2 and 3; the tests
    // rely on x being index 3.
    for (const char* n : {"a", "b", "c", "x"}) w.New_var_last(n);
    // The last three arguments are what the tests read back as EarlyDate 2, LateDate 3 and
    // UserType 1. The equation is reached afterwards through the forest (exp_ids holds 3), so the
    // pointer is not kept.
    new Bddexpression("x", &w, v("x"), m->Bdd_and(v("a"), v("b")), 2, 3, 1);
  }
  // Looks the name up in the manager, so with a shared manager it also finds copies such as a_1.
  bdd v(const String& n) { return m->Bdd_var_by_name(n); }
};

std::vector<String> Names(bddpp_manager* m) {
  std::vector<String> n;
  // Names come back in index order, so comparing these vectors also checks where each copy was
  // placed.
  for (int32_t i = 0; i < m->Nb_vars(); ++i) n.push_back(m->Name_var_by_index(i));
  return n;
}

// The copy computes over the copies of the inputs what the original
// computes over the inputs: `rename` gives the copy's name of a name.
template <class Rename>
void Same_instance(Random_forest& rf, Bddexpressionwood& into, Rename rename, uint32_t seed) {
  // Seeded generator: each call with the same seed draws the same 32 valuations.
  std::mt19937 r(seed);
  for (int k = 0; k < 32; ++k) {
    std::map<String, int> v = rf.Valuation(r), renamed;
    // The copy is evaluated over the same values, keyed by the copies' names.
    for (auto& [n, value] : v) renamed[rename(n)] = value;
    std::map<String, int> original = Evaluate(rf.w, v), copy = Evaluate(into, renamed);
    // at() throws if the copy lacks a renamed name, so a missing copy fails the test as well as a
    // wrong value.
    for (auto& [n, value] : original) EXPECT_EQ(copy.at(rename(n)), value) << n;
  }
}

}  // namespace

TEST(Include, SuffixWithSeparateManagers) {
  Other o;
  Bddexpressionwood w;
  w.New_var_last("p");
  String suffix = "_1";
  w.Include_wood_instance(o.w, suffix);
  // The copies follow p, and c, read by no equation, gets no copy; x_1 ends at index 3.
  EXPECT_EQ(Names(w.manager), (std::vector<String>{"p", "a_1", "b_1", "x_1"}));
  Bddexpression* x = w.exp_by_index(3);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->name, "x_1");
  EXPECT_EQ(w.manager->Print_sop_to_String("+", ".", "!", "", x->BddExp, 0), "a_1.b_1");
  EXPECT_EQ(x->EarlyDate, 2);
  EXPECT_EQ(x->getLateDate(), 3);
  EXPECT_EQ(x->UserType, 1);
  // Including keeps the source's level count, and the source forest stays consistent.
  EXPECT_EQ(w.Nb_level(), o.w.Nb_level());
  EXPECT_EQ(Inconsistencies(w), "");
  EXPECT_EQ(Inconsistencies(o.w), "");
}

TEST(Include, SuffixWithASharedManager) {
  std::unique_ptr<bddpp_manager> m(new bddpp_manager());
  Bddexpressionwood w(m.get());
  w.common_bdd_manager = 1;
  Other o(m.get());
  o.w.common_bdd_manager = 1;
  String suffix = "_1";
  w.Include_wood_instance(o.w, suffix);
  // In a shared manager the copies are appended after the source's own variables, so x_1 lands at
  // index 6; c still gets no copy.
  EXPECT_EQ(Names(w.manager), (std::vector<String>{"a", "b", "c", "x", "a_1", "b_1", "x_1"}));
  EXPECT_EQ(w.exp_by_index(6)->BddExp, w.manager->Bdd_and(o.v("a_1"), o.v("b_1")));
  EXPECT_EQ(w.exp_by_index(6)->UserType, 1);
  // The source keeps only its own equation, still a.b over the original inputs.
  EXPECT_EQ(o.w.exp_ids, std::set<int32_t>{3});
  EXPECT_EQ(o.w.exp_by_index(3)->BddExp, w.manager->Bdd_and(o.v("a"), o.v("b")));
  EXPECT_EQ(Inconsistencies(w), "");
  EXPECT_EQ(Inconsistencies(o.w), "");
}

TEST(Include, SuffixedNamesNeverTakeAVariableOfTheForest) {
  Other o;
  Bddexpressionwood w;
  w.New_var_last("a_1");
  String suffix = "_1";
  w.Include_wood_instance(o.w, suffix);
  // a_1 is already a variable of the forest, so a's copy takes the next free name, a_1_1, while b
  // and x keep the plain suffix.
  EXPECT_EQ(Names(w.manager), (std::vector<String>{"a_1", "a_1_1", "b_1", "x_1"}));
  EXPECT_EQ(w.manager->Print_sop_to_String("+", ".", "!", "", w.exp_by_index(3)->BddExp, 0),
            "a_1_1.b_1");
  // Twice: the second instance gets names of its own.
  w.Include_wood_instance(o.w, suffix);
  // A second include with the same suffix makes another equation, and every name it needs is
  // taken: x_1 becomes x_1_1, and a's copy skips a_1 and a_1_1 to get a_1_2.
  EXPECT_EQ(w.exp_number(), 2);
  EXPECT_EQ(w.exp_by_index(6)->name, "x_1_1");
  EXPECT_EQ(w.manager->Print_sop_to_String("+", ".", "!", "", w.exp_by_index(6)->BddExp, 0),
            "a_1_2.b_1_1");
  EXPECT_EQ(Inconsistencies(w), "");
}

TEST(Include, RenamingWithMissingNames) {
  Other o;
  o.w.LateDate[1] = 4;
  Bddexpressionwood w;
  std::map<String, String> renaming{{"a", "A"}, {"x", "X"}};
  testing::internal::CaptureStderr();
  w.Include_wood_instance(o.w, &renaming);
  std::string err = testing::internal::GetCapturedStderr();
  // An input missing from the map is only warned about; it is added to the map with an empty name
  // and keeps its own name, b.
  EXPECT_EQ(err, "Warning: no renaming for : b\n");
  EXPECT_EQ(renaming.count("b"), 1u);
  EXPECT_EQ(renaming["b"], "");
  EXPECT_EQ(Names(w.manager), (std::vector<String>{"A", "b", "X"}));
  // The late date recorded for index 1 in the source is carried over to the copy.
  EXPECT_EQ(w.LateDate[1], 4);
  EXPECT_EQ(w.exp_by_index(2)->name, "X");
  EXPECT_EQ(Inconsistencies(w), "");
  // Two names left out stay two variables.
  Other p;
  Bddexpressionwood v;
  v.New_var_last("a");
  std::map<String, String> only_x{{"x", "X"}};
  testing::internal::CaptureStderr();
  v.Include_wood_instance(p.w, &only_x);
  testing::internal::GetCapturedStderr();
  // An input left out of the map keeps its name unless the forest already has it: a is taken, so
  // it becomes a_1, while b stays b.
  EXPECT_EQ(Names(v.manager), (std::vector<String>{"a", "a_1", "b", "X"}));
  EXPECT_EQ(v.manager->Print_sop_to_String("+", ".", "!", "", v.exp_by_index(3)->BddExp, 0),
            "a_1.b");
}

TEST(Include, RenamingWithASharedManager) {
  std::unique_ptr<bddpp_manager> m(new bddpp_manager()), n(new bddpp_manager());
  Bddexpressionwood w(m.get());
  w.common_bdd_manager = 1;
  Other o(m.get());
  o.w.common_bdd_manager = 1;
  std::map<String, String> renaming{{"a", "A"}, {"b", "B"}, {"x", "X"}};
  testing::internal::CaptureStderr();
  w.Include_wood_instance(o.w, &renaming);
  // With a shared manager the include prints this notice on stderr.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "WOOD A INTEGRER avec meme Bdd_manager \n");
  EXPECT_EQ(w.exp_by_bddname("X")->BddExp, w.manager->Bdd_and(o.v("A"), o.v("B")));
  EXPECT_EQ(Inconsistencies(w), "");
  // A map that lacks an equation's variable ends the process.
  Bddexpressionwood v(n.get());
  v.common_bdd_manager = 1;
  Other p(n.get());
  p.w.common_bdd_manager = 1;
  std::map<String, String> partial{{"a", "A"}, {"b", "B"}};
  // A missing name for the equation's own variable ends the process with code 1, so it runs as a
  // death test.
  EXPECT_EXIT(v.Include_wood_instance(p.w, &partial), testing::ExitedWithCode(1),
              "Error: no renaming for : x\n");
}

TEST(Include, AbstractEquations) {
  for (int shared = 0; shared < 2; ++shared) {
    Bddexpressionwood w;
    Other o(shared ? w.manager : new bddpp_manager());
    if (shared) o.w.common_bdd_manager = 1;
    o.w.New_var_last("f");
    std::set<int32_t> reads{0, 3};
    // Abstract equation for f reading indices 0 and 3 (a and x) with definition g.
    Bddexpression* f = new Bddexpression(4, &o.w, reads, "g", 1, 0);
    f->setUserType(1);
    String suffix = "_i";
    w.Include_wood_instance(o.w, suffix);
    Bddexpression* copy = w.exp_by_bddname("f_i");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getExpDef(), "g");
    // The user type reaches the copy only when the managers differ; with a shared one it comes out
    // 0.
    EXPECT_EQ(copy->UserType, shared ? 0 : 1);
    // Reads are moved to the copies' indices, a_i and x_i.
    EXPECT_EQ(copy->dependances, (std::set<int32_t>{w.manager->Index_var_by_name("a_i"),
                                                    w.manager->Index_var_by_name("x_i")}));
    EXPECT_EQ(Inconsistencies(w), "");
  }
}

TEST(Include, RandomInstancesComputeTheSame) {
  for (int shared = 0; shared < 2; ++shared)
    for (uint32_t seed = 1; seed <= 10; ++seed) {
      Random_forest rf(seed, Shape());
      // Each seed is run with a manager shared with rf and with a separate one.
      Bddexpressionwood* w = shared ? new Bddexpressionwood(rf.m) : new Bddexpressionwood();
      w->common_bdd_manager = shared;
      rf.w.common_bdd_manager = shared;
      String suffix = "_k";
      w->Include_wood_instance(rf.w, suffix);
      ASSERT_EQ(Inconsistencies(*w), "");
      Same_instance(rf, *w, [](const String& n) { return n + "_k"; }, seed);
      std::map<String, String> renaming;
      for (int32_t i = 0; i < rf.m->Nb_vars(); ++i) {
        String n = rf.m->Name_var_by_index(i);
        // With a shared manager rf.m also holds the _k copies from the first include; they are
        // left out of the map so only the source's names get the r_ prefix.
        if (n.size() < 2 || n.substr(n.size() - 2) != "_k") renaming[n] = "r_" + n;
      }
      // Only the shared case prints the notice, so only it is captured.
      if (shared) testing::internal::CaptureStderr();
      w->Include_wood_instance(rf.w, &renaming);
      if (shared) testing::internal::GetCapturedStderr();
      ASSERT_EQ(Inconsistencies(*w), "");
      Same_instance(rf, *w, [](const String& n) { return "r_" + n; }, seed);
      delete w;
      rf.w.common_bdd_manager = 0;
    }
}

TEST(Include, IntoItself) {
  Other o;
  String suffix = "_1";
  o.w.Include_wood_instance(o.w, suffix);
  // Including a forest into itself appends copies to its own manager, giving two equations.
  EXPECT_EQ(Names(o.m), (std::vector<String>{"a", "b", "c", "x", "a_1", "b_1", "x_1"}));
  EXPECT_EQ(o.w.exp_number(), 2);
  EXPECT_EQ(o.w.exp_by_index(6)->BddExp, o.m->Bdd_and(o.v("a_1"), o.v("b_1")));
  EXPECT_EQ(Inconsistencies(o.w), "");
}

// Forest transformations on the forests of ISCAS'89 netlists read by the
// BLIF reader: outputs and next states keep their values on random inputs
// and states, and the tables stay consistent after each transformation.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>

#include "b_automaton.h"
#include "forest_testing.h"
#include "lex.blif.h"
#include "parse_blif.h"

using namespace forest_testing;

namespace {

// The scanner is built over the same stream as the parser's preparse pass and is restarted on that
// stream before the full parse. A nonzero parse result is only reported with the path, not fatal,
// so the automaton pointer is still handed to the caller, who owns it from here.
std::unique_ptr<b_automaton> Read(const std::string& path) {
  std::ifstream in(path, std::ios::in | std::ios::binary);
  std::ostringstream log, trace;
  blifFlexLexer scanner(&in, &log);
  class_blif_parser reader;
  reader.scanner = &scanner;
  reader.preparse(path.c_str());
  scanner.yyrestart(&in);
  EXPECT_EQ(reader.parse(trace, 0), 0) << path;
  return std::unique_ptr<b_automaton>(reader.automaton);
}

// Holds one netlist and 24 reference runs. The fixed seed makes the runs reproducible, and
// `before[k]` is what the untouched forest gives on `vals[k]`.
struct Netlist {
  std::unique_ptr<b_automaton> a;
  Bddexpressionwood* w;
  std::vector<String> free_names;  // state variables and inputs
  std::vector<String> kept;        // outputs and next states
  std::vector<std::map<String, int>> vals, before;
  explicit Netlist(const std::string& name, uint32_t seed) {
    a = Read(std::string(TEST_DATA_DIR "/iscas89/") + name + ".blif");
    // `w` is taken from the automaton, so `a` has to stay alive as long as `w` is used.
    w = a->wood_associee();
    bddpp_manager* m = w->manager;
    for (int32_t i = 0; i < m->Nb_vars(); ++i)
      if (!w->exp_table[i]) free_names.push_back(m->Name_var_by_index(i));
    kept = Of_type(*w, 1);
    EXPECT_FALSE(kept.empty());
    std::mt19937 r(seed);
    for (int k = 0; k < 24; ++k) {
      std::map<String, int> v;
      for (const String& n : free_names) v[n] = int(r() % 2);
      vals.push_back(v);
      // The reference values are taken before any transformation, so each later `Same` call
      // compares against the original forest.
      before.push_back(Evaluate(*w, v));
    }
  }
  // The outputs and next states of `forest` against the netlist's, where
  // `holds` accepts the valuation.
  void Same(Bddexpressionwood& forest, const std::function<bool(const std::map<String, int>&)>& holds,
            const std::string& what) {
    // Valuations rejected by `holds` are skipped. Each kept name must still be evaluated: a
    // missing one stops this check with ASSERT rather than reading a nonexistent entry through
    // `at`.
    for (size_t k = 0; k < vals.size(); ++k) {
      if (!holds(vals[k])) continue;
      std::map<String, int> now = Evaluate(forest, vals[k]);
      for (const String& o : kept) {
        ASSERT_TRUE(now.count(o)) << what << ": " << o << " is gone";
        EXPECT_EQ(now.at(o), before[k].at(o)) << what << ": " << o;
      }
    }
  }
};

const char* const Names[] = {"s27", "s208", "s298", "s344", "s386", "s526"};

bool Always(const std::map<String, int>&) { return true; }

}  // namespace

TEST(Netlists, Simplifications) {
  for (const char* name : Names) {
    SCOPED_TRACE(name);
    // User type 1 marks outputs and next states, so passing it keeps those equations through every
    // transformation.
    std::list<int> kept{1};
    {
      // Each block builds a fresh netlist with its own seed, so the three tests do not see each
      // other's changes.
      Netlist n(name, 1);
      n.w->constants_propagation(kept);
      ASSERT_EQ(Inconsistencies(*n.w), "");
      n.Same(*n.w, Always, "constants");
      n.w->suppress_wires(kept);
      ASSERT_EQ(Inconsistencies(*n.w), "");
      n.Same(*n.w, Always, "wires");
      // The count is taken before suppressing locals so the test can require that at least one
      // equation disappears.
      int32_t equations = n.w->exp_number();
      n.w->suppress_locals(kept);
      EXPECT_LT(n.w->exp_number(), equations);
      ASSERT_EQ(Inconsistencies(*n.w), "");
      n.Same(*n.w, Always, "locals");
      for (int32_t i : n.w->exp_ids)
        if (n.w->exp_table[i]->UserType != 1) {
          EXPECT_TRUE(n.w->users[i].empty() || n.w->exp_table[i]->dependances.empty());
        }
    }
    {
      Netlist n(name, 2);
      bddpp_manager* m = n.w->manager;
      // The care set is "first input is 0", so values are compared only on valuations where that
      // input is 0.
      String input = n.a->input_names.front();
      bdd x = m->Bdd_var_by_name(input);
      bdd care = m->Bdd_not(x);
      n.w->reduce_expressions(care, kept);
      ASSERT_EQ(Inconsistencies(*n.w), "");
      n.Same(*n.w, [&](const std::map<String, int>& v) { return v.at(input) == 0; }, "care");
    }
    {
      Netlist n(name, 3);
      // The loop walks every variable index and skips those without an equation, as well as type 1
      // equations.
      for (int32_t i = 0; i < n.w->Nb_bdd_vars(); ++i) {
        if (n.w->exp_table[i] && n.w->exp_table[i]->UserType != 1) n.w->useless_local(i);
      }
      ASSERT_EQ(Inconsistencies(*n.w), "");
      n.Same(*n.w, Always, "useless locals");
    }
  }
}

TEST(Netlists, InsertionCopiesInclusionAndLoops) {
  for (const char* name : Names) {
    SCOPED_TRACE(name);
    Netlist n(name, 4);
    // A variable is inserted at the middle index; values looked up by name must not change.
    n.w->New_var_before_by_index(n.w->Nb_bdd_vars() / 2, "inserted");
    ASSERT_EQ(Inconsistencies(*n.w), "");
    n.Same(*n.w, Always, "insertion");
    Bddexpressionwood copy(*n.w);
    ASSERT_EQ(Inconsistencies(copy), "");
    n.Same(copy, Always, "copy");
    Bddexpressionwood into;
    String suffix = "_u1";
    // Including the forest with a suffix renames every variable. The check therefore renames the
    // valuation keys and reads each kept output under its suffixed name.
    into.Include_wood_instance(*n.w, suffix);
    ASSERT_EQ(Inconsistencies(into), "");
    for (size_t k = 0; k < n.vals.size(); ++k) {
      std::map<String, int> renamed;
      for (auto& [v, value] : n.vals[k]) renamed[v + suffix] = value;
      std::map<String, int> now = Evaluate(into, renamed);
      for (const String& o : n.kept) EXPECT_EQ(now.at(o + suffix), n.before[k].at(o)) << o;
    }
    std::set<int32_t> inputs;
    for (const String& i : n.a->input_names) inputs.insert(n.w->manager->Index_var_by_name(i));
    int status = -1;
    // The levels are reset to 0 before breaking loops. On these netlists the test expects no
    // returned variables and a status of 1.
    n.w->update_nb_level(0);
    EXPECT_TRUE(n.w->loop_breaking(inputs, status).empty());
    EXPECT_EQ(status, 1);
    ASSERT_EQ(Inconsistencies(*n.w), "");
  }
}

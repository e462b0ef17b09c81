// The operations of the linear decision diagrams made to fail at every
// allocation and node limit (failure_injection.h): whatever failed, every
// later guard read and cover of the manager is the one a manager that never
// failed gives, nothing ends the process, and no node stays referenced.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "failure_injection.h"
#include "lddpp.h"

namespace {

using failure_injection::injector;
using failure_injection::row;

// Guards over x, y and z: the first read before the operation, the others
// after it, each making constraints of its own.
const char* const kGuards[] = {
    "(x < 3 and not (y < 1)) or (z < 9 and y >= 1) or (x + y > 4 and z < 9)",
    "(2 * x - z <= 1 and not (y < 1)) or (x + y > 4 and z >= 2) or (y - z == 3)",
    "(x > 7 or y + z < 5) and not (x - y >= 2 and z > 1) or (3 * z != 4)",
};

struct world {
  lddpp_manager m;
  std::vector<ldd> guards;

  world() {
    for (const char* name : {"x", "y", "z"}) m.New_var_last(name);
    guards.push_back(Read(kGuards[0]));
  }

  ldd Read(const String& text) {
    int priority = 0, error = 0;
    const ldd d = m.Parse_expression(text, &priority, &error);
    if (error) throw std::runtime_error("the guard \"" + text + "\" does not read");
    return d;
  }

  String Cover(const ldd& d, int mode) {
    return m.Print_sop_to_String_pref_suff(" or ", " and ", "not ", "", d, "", "", mode);
  }

  failure_injection::node_limit limit() {
    bddpp_manager& b = m.bdd_manager;
    return {[&b](long k) { b.Node_limit_for_function(k); }, [&b] { b.Set_node_limit(0); }};
  }

  // The later results: the guards not read yet, an atom, every guard's
  // cover at modes 0 and 1 (a row of covers covers again at its own), the table, and the nodes held
  // after a collection.
  std::string Later() {
    std::ostringstream out;
    {
      std::vector<ldd> all = guards;
      for (const char* text : kGuards) all.push_back(Read(text));
      all.push_back(Read("x - 2 * y < 6 and z > 1"));
      out << "atom at " << m.Find_index_or_create_abstracted_ldd_constraint("later") << '\n';
      for (const ldd& d : all)
        for (int mode = 0; mode <= 1; ++mode)
          out << "mode " << mode << ": " << Cover(d, mode) << '\n';
      out << "constraints " << m.ldd_constraint_number() << ", counter " << m.constraint_counter()
          << '\n';
      m.Ldd_stats(out);
    }
    m.bdd_manager.Bdd_gc();
    out << "nodes after a collection: " << m.bdd_manager.Unique_table_size() << '\n';
    return out.str();
  }
};

std::vector<row> Rows() {
  std::vector<row> rows;
  rows.push_back(
      {"Boolean atom creation", [](injector& inject) {
         world w;
         int index = -1;
         inject([&] { index = w.m.Find_index_or_create_abstracted_ldd_constraint("alarm"); });
         return "alarm at " + std::to_string(index) + '\n' + w.Later();
       }});
  for (int mode = 0; mode <= 3; ++mode) {
    rows.push_back(
        {"cover at mode " + std::to_string(mode), [mode](injector& inject) {
           world w;
           w.guards.push_back(w.Read(kGuards[1]));
           String text;
           failure_injection::node_limit limit = w.limit();
           inject([&] { text = w.Cover(w.guards[0], mode) + w.Cover(w.guards[1], mode); }, &limit);
           return text + '\n' + w.Later();
         }});
  }
  return rows;
}

// A guard read collects the nodes it left behind as it goes: a collection
// that runs out of memory stops the run with the BDD package's message,
// its documented end.
std::vector<row> Collecting_rows() {
  std::vector<row> rows;
  rows.push_back({"guard read making constraints", [](injector& inject) {
                    world w;
                    ldd d;
                    failure_injection::node_limit limit = w.limit();
                    inject([&] { d = w.Read(kGuards[1]); }, &limit);
                    w.guards.push_back(d);
                    return w.Later();
                  }});
  return rows;
}

class LddFailureSweep : public ::testing::TestWithParam<row> {};

TEST_P(LddFailureSweep, LaterResultsAreAFreshManagers) {
  // the long covers sampled: a few hundred points each
  failure_injection::sweep_options options;
  options.most_points = 100;
  failure_injection::Expect_clean_sweep(GetParam(), options);
}

INSTANTIATE_TEST_SUITE_P(Operations, LddFailureSweep, ::testing::ValuesIn(Rows()),
                         [](const auto& info) { return failure_injection::name_of(info.param); });

}  // namespace

namespace {

class LddCollectingFailureSweep : public ::testing::TestWithParam<row> {};

TEST_P(LddCollectingFailureSweep, StopTheRunOrLeaveTheManagerWhole) {
  failure_injection::sweep_options options;
  options.stops_run_with = "bddpp: out of memory, run stopped!\n";
  // each point in a process of its own
  options.most_points = 100;
  options.node_limits = 40;
  failure_injection::Expect_clean_sweep(GetParam(), options);
}

INSTANTIATE_TEST_SUITE_P(Operations, LddCollectingFailureSweep,
                         ::testing::ValuesIn(Collecting_rows()),
                         [](const auto& info) { return failure_injection::name_of(info.param); });

}  // namespace

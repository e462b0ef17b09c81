// The operations of the BDD package made to fail at every allocation and
// node limit (failure_injection.h): whatever failed, every later result of
// the manager is the one a manager that never failed gives, nothing ends
// the process, and no node stays referenced.
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bddpp.h"
#include "failure_injection.h"

namespace {

using failure_injection::injector;
using failure_injection::row;

// A manager with variables and functions of them, drawn from a fixed seed.
struct world {
  std::unique_ptr<bddpp_manager> owner = std::make_unique<bddpp_manager>();
  bddpp_manager& m = *owner;
  std::vector<bdd> x;
  std::vector<bdd> f;

  explicit world(int functions = 4, int variables = 6) {
    for (int i = 0; i < variables; ++i) x.push_back(m.New_var_last("a" + std::to_string(i)));
    std::mt19937 random(7);
    for (int k = 0; k < functions; ++k) {
      bdd sum = m.Bdd_zero();
      for (int c = 0; c < 4; ++c) {
        bdd cube = m.Bdd_one();
        for (int l = 0; l < 3; ++l) {
          const bdd& v = x[random() % x.size()];
          cube = m.Bdd_and(cube, random() % 2 ? v : m.Bdd_not(v));
        }
        sum = m.Bdd_or(sum, cube);
      }
      f.push_back(sum);
    }
  }

  failure_injection::node_limit limit() {
    return {[this](long k) { m.Node_limit_for_function(k); }, [this] { m.Set_node_limit(0); }};
  }
};

String Text(bddpp_manager& m, const bdd& f, int mode = 0) {
  return m.Print_sop_to_String(" or ", " and ", "not ", "", f, mode);
}

// The later results of a manager: its variables, its functions printed,
// operations on them, a new variable, and the nodes still
// held once the temporaries are gone and the manager has collected.
std::string Later(bddpp_manager& m, const std::vector<bdd>& functions) {
  std::ostringstream out;
  out << m.Nb_vars() << " variables:";
  for (int32_t i = 0; i < m.Nb_vars(); ++i) out << ' ' << m.Name_var_by_index(i);
  out << '\n';
  {
    std::vector<bdd> kept = functions;
    for (const bdd& f : functions) out << Text(m, f) << '\n';
    for (size_t i = 0; i + 1 < functions.size(); ++i) {
      out << "and " << Text(m, m.Bdd_and(functions[i], functions[i + 1])) << '\n';
      out << "xor " << Text(m, m.Bdd_xor(functions[i], functions[i + 1])) << '\n';
    }
    const bdd late = m.New_var_last("late" + std::to_string(m.Nb_vars()));
    const bdd before = m.New_var_before(0, "first" + std::to_string(m.Nb_vars()));
    if (!functions.empty())
      out << "with new variables " << Text(m, m.Bdd_or(m.Bdd_and(late, functions[0]), before))
          << '\n';
  }
  m.Bdd_gc();
  out << "nodes after a collection: " << m.Unique_table_size() << '\n';
  return out.str();
}

std::vector<row> Rows() {
  std::vector<row> rows;
  rows.push_back({"manager construction", [](injector& inject) {
                    std::unique_ptr<bddpp_manager> m;
                    inject([&] { m = std::make_unique<bddpp_manager>(); });
                    std::vector<bdd> x;
                    for (const char* name : {"p", "q", "r"}) x.push_back(m->New_var_last(name));
                    return Later(*m, {m->Bdd_xor(x[0], m->Bdd_and(x[1], x[2]))});
                  }});
  rows.push_back({"manager construction with the variables of another", [](injector& inject) {
                    world w;
                    std::unique_ptr<bddpp_manager> m;
                    inject([&] { m = std::make_unique<bddpp_manager>(&w.m); });
                    const bdd f = m->Bdd_or(m->Bdd_var_by_index(1), m->Bdd_var_by_index(5));
                    return Later(*m, {f}) + Later(w.m, w.f);
                  }});
  for (int where : {0, 1}) {
    rows.push_back(
        {where ? "variable creation before" : "variable creation last", [where](injector& inject) {
           // the 17th variable: every table of the variables grows
           world w(4, 16);
           bdd v;
           inject([&] { v = where ? w.m.New_var_before(3, "fresh") : w.m.New_var_last("fresh"); });
           w.f.push_back(w.m.Bdd_and(v, w.f[0]));
           return Later(w.m, w.f);
         }});
  }
  rows.push_back({"Boolean operations", [](injector& inject) {
                    world w;
                    std::vector<bdd> results;
                    failure_injection::node_limit limit = w.limit();
                    inject(
                        [&] {
                          results.clear();
                          results.push_back(w.m.Bdd_and(w.f[0], w.f[1]));
                          results.push_back(w.m.Bdd_or(w.f[1], w.m.Bdd_not(w.f[2])));
                          results.push_back(w.m.Bdd_xor(w.f[2], w.f[3]));
                          results.push_back(w.m.Bdd_ite(w.f[0], w.f[2], w.f[3]));
                        },
                        &limit);
                    return Later(w.m, results);
                  }});
  rows.push_back({"quantification and composition", [](injector& inject) {
                    world w;
                    std::vector<bdd> results;
                    failure_injection::node_limit limit = w.limit();
                    inject(
                        [&] {
                          results.clear();
                          results.push_back(w.m.Bdd_exist(w.f[0], w.x[2]));
                          results.push_back(w.m.Bdd_forall(w.f[1], w.x[5]));
                          results.push_back(w.m.Bdd_compose(w.f[2], w.x[3], w.f[3]));
                          std::vector<int32_t> map;
                          for (int32_t i = 0; i < 6; ++i) map.push_back((i + 3) % 6);
                          results.push_back(w.m.Bdd_replace_vars(w.f[3], map.data()));
                        },
                        &limit);
                    return Later(w.m, results);
                  }});
  // the printers at every mode: the failed call first, then every function
  // at every mode
  for (int mode = 0; mode <= 3; ++mode) {
    rows.push_back({"printers at mode " + std::to_string(mode), [mode](injector& inject) {
                      world w(1);
                      w.f.insert(w.f.begin(), w.m.Bdd_xnor(w.x[0], w.x[1]));
                      w.f.insert(w.f.begin(), w.m.Bdd_and(w.x[0], w.x[1]));
                      std::string printed;
                      failure_injection::node_limit limit = w.limit();
                      inject(
                          [&] {
                            printed.clear();
                            for (const bdd& f : w.f) printed += Text(w.m, f, mode) + '\n';
                            // a stream that cannot grow goes bad: the
                            // caller sees its failure as a throw
                            std::ostringstream out;
                            out.exceptions(std::ios::badbit);
                            w.m.Write_sop(out, " | ", " & ", "!", "", w.f[1], "(", ")", mode);
                            printed += out.str() + '\n';
                            std::list<bdd> cubes;
                            w.m.Bdd_sop(w.f[2], cubes, mode);
                            printed += std::to_string(cubes.size()) + " cubes\n";
                          },
                          &limit);
                      return printed + Later(w.m, w.f);
                    }});
  }
  rows.push_back({"expression parser under a node limit", [](injector& inject) {
                    world w(1);
                    // a sum of products of the variables, drawn from a fixed seed
                    std::mt19937 random(11);
                    String text;
                    for (int p = 0; p < 8; ++p) {
                      text += p ? " or (" : "(";
                      for (int l = 0; l < 4; ++l)
                        text += String(l ? " and " : "") + (random() % 2 ? "not " : "") + "a" +
                                std::to_string(random() % 6);
                      text += ")";
                    }
                    bdd parsed;
                    int error = 0;
                    failure_injection::node_limit limit = w.limit();
                    inject([&] { parsed = w.m.Parse_expression(text, &error); }, &limit);
                    int priority = 0;
                    inject([&] { w.m.Parse_expression(text, &priority, &error); });
                    return "error " + std::to_string(error) + '\n' + Later(w.m, {parsed});
                  }});
  rows.push_back({"supports", [](injector& inject) {
                    world w;
                    std::string ids;
                    inject([&] {
                      ids.clear();
                      for (const bdd& f : w.f)
                        for (int32_t id : w.m.set_of_id_depend_on(f))
                          ids += std::to_string(id) + ' ';
                    });
                    return ids + '\n' + Later(w.m, w.f);
                  }});
  return rows;
}

// The rows whose failure may end the run: a collection and a destruction,
// whose documented end, out of memory, is the package's message and
// status 1.
std::vector<row> Stopping_rows() {
  std::vector<row> rows;
  rows.push_back({"collection", [](injector& inject) {
                    world w(6);
                    // known supports: the collection gives theirs back
                    for (const bdd& f : w.f) w.m.set_of_id_depend_on(f);
                    w.f.resize(3);
                    inject([&] { w.m.Bdd_gc(); });
                    return Later(w.m, w.f);
                  }});
  rows.push_back({"manager destruction", [](injector& inject) {
                    {
                      world w(6);
                      for (const bdd& f : w.f) w.m.set_of_id_depend_on(f);
                      std::unique_ptr<bddpp_manager> doomed = std::move(w.owner);
                      w.x.clear();
                      w.f.clear();
                      inject([&] { doomed.reset(); });
                    }
                    world again;
                    for (const bdd& f : again.f) again.m.set_of_id_depend_on(f);
                    return Later(again.m, again.f);
                  }});
  return rows;
}

class BddFailureSweep : public ::testing::TestWithParam<row> {};

TEST_P(BddFailureSweep, LaterResultsAreAFreshManagers) {
  failure_injection::Expect_clean_sweep(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Operations, BddFailureSweep, ::testing::ValuesIn(Rows()),
                         [](const auto& info) { return failure_injection::name_of(info.param); });

class BddStoppingFailureSweep : public ::testing::TestWithParam<row> {};

TEST_P(BddStoppingFailureSweep, StopTheRunOrLeaveTheManagerWhole) {
  failure_injection::sweep_options options;
  options.stops_run_with = "bddpp: out of memory, run stopped!\n";
  // a destruction may ask for nothing: the runs without a failure alone
  failure_injection::Expect_clean_sweep(GetParam(), options, 2);
}

INSTANTIATE_TEST_SUITE_P(Operations, BddStoppingFailureSweep, ::testing::ValuesIn(Stopping_rows()),
                         [](const auto& info) { return failure_injection::name_of(info.param); });

}  // namespace

// The operations of the equation forest made to fail at every allocation
// (failure_injection.h): the registration of an equation and the BLIF
// reader that registers a netlist's. Whatever failed, the forest that
// follows is the one of a run that never failed, and nothing ends the
// process.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Bddexpression.h"
#include "b_automaton.h"
#include "failure_injection.h"
#include "lex.blif.h"
#include "parse_blif.h"

namespace {

using failure_injection::injector;
using failure_injection::row;

// The forest's equations, each a function printed, their dates, and the
// nodes held. (The netlist writers name nodes by their numbers, which a
// failed operation may have taken: the same forest may be written with
// other numbers.)
std::string Forest_text(Bddexpressionwood& w) {
  std::ostringstream out;
  bddpp_manager& m = *w.manager;
  for (int32_t i = 0; i < w.Nb_bdd_vars(); ++i) {
    out << m.Name_var_by_index(i);
    if (const Bddexpression* e = w.exp_table[static_cast<size_t>(i)])
      out << " = " << m.Print_sop_to_String(" or ", " and ", "not ", "", e->BddExp, 0);
    out << '\n';
  }
  w.compute_dates();
  out << w.Nb_level() << " date levels\n";
  m.Bdd_gc();
  out << "nodes after a collection: " << m.Unique_table_size() << '\n';
  return out.str();
}

// Equation k of a small forest: it reads the inputs and earlier equations.
bdd Right(bddpp_manager& m, int k) {
  bdd a = m.Bdd_var_by_index(k % 4), b = m.Bdd_var_by_index((k + 1) % (4 + k));
  bdd c = m.Bdd_var_by_index(k + 3 < 4 + k ? k + 3 : 0);
  return m.Bdd_or(m.Bdd_and(a, m.Bdd_not(b)), m.Bdd_xor(b, c));
}

void Register(Bddexpressionwood& w, int k) {
  bddpp_manager& m = *w.manager;
  new Bddexpression("e" + std::to_string(k), &w, m.Bdd_var_by_index(4 + k), Right(m, k), 0, 0);
}

// Reads the netlist into an automaton, as mesquel does.
std::unique_ptr<b_automaton> Read(const std::string& path) {
  std::ifstream in(path, std::ios::in | std::ios::binary);
  std::ostringstream log, trace, said;
  // what the reader says of its progress
  struct quiet {
    std::streambuf* kept;
    explicit quiet(std::ostream& to) : kept(std::cerr.rdbuf(to.rdbuf())) {}
    ~quiet() { std::cerr.rdbuf(kept); }
  } hush(said);
  blifFlexLexer scanner(&in, &log);
  class_blif_parser reader;
  reader.scanner = &scanner;
  reader.preparse(path.c_str());
  scanner.yyrestart(&in);
  if (reader.parse(trace, 0) != 0) throw std::runtime_error("the netlist does not read");
  std::unique_ptr<b_automaton> a(reader.automaton);
  reader.automaton = nullptr;
  return a;
}

std::vector<row> Rows() {
  std::vector<row> rows;
  rows.push_back({"registration of an equation", [](injector& inject) {
                    Bddexpressionwood w;
                    for (int k = 0; k < 4; ++k) w.New_var_last("i" + std::to_string(k));
                    for (int k = 0; k < 8; ++k) w.New_var_last("e" + std::to_string(k));
                    for (int k = 0; k < 5; ++k) Register(w, k);
                    inject([&] { Register(w, 5); });
                    for (int k = 6; k < 8; ++k) Register(w, k);
                    return Forest_text(w);
                  }});
  for (const char* netlist : {"../../examples/traffic.blif", "iscas89/s27.blif"}) {
    rows.push_back({std::string("BLIF reader on ") + std::filesystem::path(netlist).stem().string(),
                    [netlist](injector& inject) {
                      const std::string path = std::string(TEST_DATA_DIR "/") + netlist;
                      std::unique_ptr<b_automaton> a;
                      inject([&] { a = Read(path); });
                      return Forest_text(*a->wood_associee());
                    }});
  }
  return rows;
}

class ForestFailureSweep : public ::testing::TestWithParam<row> {};

TEST_P(ForestFailureSweep, LaterResultsAreAFreshForests) {
  failure_injection::Expect_clean_sweep(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Operations, ForestFailureSweep, ::testing::ValuesIn(Rows()),
                         [](const auto& info) { return failure_injection::name_of(info.param); });

}  // namespace

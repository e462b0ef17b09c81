// Helpers of the writer tests that run real tools: random forests whose
// equations read inputs and earlier equations (so that some read outputs
// and copies of variables), their values from the BDDs, and a way to run a
// program in a folder.
#ifndef EQUATIONS_TESTS_FOREST_TOOLS_H
#define EQUATIONS_TESTS_FOREST_TOOLS_H

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Bddexpression.h"
#include "tool_process.h"

namespace forest_tools {

namespace fs = std::filesystem;

// Variables i0 .. i<inputs-1> without equation, then e0 .. e<equations-1>,
// each a function of a few earlier variables (constants, copies and
// complements included), registered in a shuffled order and dated.
struct Random_forest {
  Bddexpressionwood w;
  int inputs, equations;
  Random_forest(std::mt19937& rng, int n_inputs = 4, int n_equations = 8)
      : inputs(n_inputs), equations(n_equations) {
    bddpp_manager* m = w.manager;
    for (int k = 0; k < inputs; ++k) w.New_var_last("i" + std::to_string(k));
    for (int k = 0; k < equations; ++k) w.New_var_last("e" + std::to_string(k));
    std::vector<bdd> rights;
    for (int k = 0; k < equations; ++k) {
      bdd f = rng() % 7 == 0 ? m->Bdd_one() : m->Bdd_zero();
      int reads = rng() % 5;
      for (int r = 0; r < reads; ++r) {
        bdd x = m->Bdd_var_by_index(int32_t(rng() % (inputs + k)));
        if (rng() % 3 == 0) x = m->Bdd_not(x);
        switch (rng() % 3) {
          case 0: f = m->Bdd_or(f, x); break;
          case 1: f = m->Bdd_xor(f, x); break;
          default: f = r == 0 ? x : m->Bdd_and(f, x); break;
        }
      }
      rights.push_back(f);
    }
    std::vector<int> order(static_cast<size_t>(equations));
    for (int k = 0; k < equations; ++k) order[size_t(k)] = k;
    std::shuffle(order.begin(), order.end(), rng);
    for (int k : order)
      new Bddexpression("e" + std::to_string(k), &w, m->Bdd_var_by_index(inputs + k),
                        rights[size_t(k)], 0, 0);
    w.compute_dates();
  }
  String Input(int k) const { return "i" + std::to_string(k); }
  String Equation(int k) const { return "e" + std::to_string(k); }
  // Every variable's value (by order index) under the inputs of the bits of
  // `assignment`, from the BDDs in emission order.
  std::vector<int> Values(uint32_t assignment) {
    std::vector<int> v(size_t(inputs + equations), 2);
    for (int k = 0; k < inputs; ++k) v[size_t(k)] = (assignment >> k) & 1;
    for (int32_t i : w.earliest_sort())
      v[size_t(i)] = w.manager->Bdd_eval_for_literal(w.exp_by_index(i)->BddExp, v.data());
    return v;
  }
  int Value(uint32_t assignment, int equation) {
    return Values(assignment)[size_t(inputs + equation)];
  }
};

using test_support::on_path;
using test_support::run_tool;

// The variable of that name.
inline bdd V(Bddexpressionwood& w, const String& n) { return w.manager->Bdd_var_by_name(n); }

// A small dated forest with the edge cases of the writers: a conjunction and
// its complement, a copy and a negated copy of an input, the constants.
struct Sample_forest {
  Bddexpressionwood w;
  Sample_forest() {
    for (const char* n : {"a", "b", "y", "x", "z", "c", "d", "k", "o"}) w.New_var_last(n);
    bddpp_manager* m = w.manager;
    bdd ab = m->Bdd_and(V(w, "a"), V(w, "b"));
    new Bddexpression("x", &w, V(w, "x"), ab, 0, 0);
    new Bddexpression("z", &w, V(w, "z"), m->Bdd_not(ab), 0, 0);
    new Bddexpression("c", &w, V(w, "c"), V(w, "y"), 0, 0);
    new Bddexpression("d", &w, V(w, "d"), m->Bdd_not(V(w, "y")), 0, 0);
    new Bddexpression("k", &w, V(w, "k"), m->Bdd_one(), 0, 0);
    new Bddexpression("o", &w, V(w, "o"), m->Bdd_zero(), 0, 0);
    w.compute_dates();
  }
};

// A fresh folder under the temporary directory, removed with the object.
struct Scratch {
  fs::path dir;
  explicit Scratch(const std::string& name)
      : dir(fs::temp_directory_path() / (name + "_" + std::to_string(getpid()))) {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~Scratch() { fs::remove_all(dir); }
  void Write(const std::string& file, const std::string& text) const {
    std::ofstream(dir / file) << text;
  }
};

}  // namespace forest_tools

#endif

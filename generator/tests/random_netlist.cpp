// random_netlist.cpp: random BLIF netlists for the differential tests.
#include "random_netlist.h"

#include <algorithm>
#include <random>
#include <set>
#include <vector>

namespace harness {

namespace {

// Names that some target reserves or that the framing of a file uses, names
// equal up to case and odd characters the scanner takes in a name.
const char* const odd_pool[] = {
    "int", "signal", "node", "module", "end", "Input", "Output", "Register", "local", "reset",
    "clk", "next", "S", "preS", "my_pre", "useless", "value", "get", "var", "tel", "pre", "bit",
    "begin", "process", "out", "in", "Next", "React", "main", "_x", "x_", "a__b", "A", "a",
    "@at", "q@1", "B", "b", "std", "x_def_node", "x_automaton", "x_node", "array_x_node",
    "x_thread", "x_H", "sc_sig", "SC_METHOD", "tick", "emit", "present", "Mealy", "true",
    "false", "bool", "NULL", "class", "this", "l", "L", "P_p", "GS_g", "p", "g", "_", "__",
    "u_1", "u_1_", "x_a", "v", "V", "and", "or", "not", "xor", "Reset_Automaton"};

}  // namespace

std::string random_netlist(uint32_t seed, std::size_t scale) {
  std::mt19937 random(seed);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };

  std::set<std::string> used;
  std::size_t plain = 0;
  auto fresh = [&]() {
    for (int tries = 0; tries < 8; ++tries) {
      const std::string name = odd_pool[pick(sizeof odd_pool / sizeof *odd_pool)];
      if (chance(60) && used.insert(name).second) return name;
    }
    std::string name;
    do name = "w" + std::to_string(plain++);
    while (!used.insert(name).second);
    return name;
  };

  const std::size_t ni = pick(5 * scale), nl = pick(4 * scale), nc = 1 + pick(8 * scale);
  std::vector<std::string> inputs, states, nexts, defined;
  for (std::size_t k = 0; k < ni; ++k) inputs.push_back(fresh());
  for (std::size_t k = 0; k < nl; ++k) states.push_back(fresh());
  // the signals readable by a cover: inputs, states and earlier covers
  std::vector<std::string> readable = inputs;
  readable.insert(readable.end(), states.begin(), states.end());
  std::string covers;
  for (std::size_t k = 0; k < nc; ++k) {
    const std::string name = fresh();
    const int shape = static_cast<int>(pick(10));
    std::vector<std::string> fanin;
    if (shape > 1 && !readable.empty()) {
      const std::size_t width = 1 + pick(std::min<std::size_t>(3 + scale, readable.size()));
      std::vector<std::string> pool = readable;
      std::shuffle(pool.begin(), pool.end(), random);
      fanin.assign(pool.begin(), pool.begin() + static_cast<long>(width));
    }
    covers += ".names";
    for (const std::string& f : fanin) covers += " " + f;
    covers += " " + name + "\n";
    if (shape == 0) {
      // a constant: "1", "0" or no row at all
      const int c = static_cast<int>(pick(3));
      if (c == 0) covers += "1\n";
      else if (c == 1) covers += "0\n";
    } else if (!fanin.empty() && chance(8)) {
      // a cover with inputs and no row: the constant 0
    } else {
      const char value = chance(30) ? '0' : '1';  // the OFF-set form or the ON-set form
      const std::size_t rows = 1 + pick(4);
      for (std::size_t r = 0; r < rows; ++r) {
        std::string row;
        for (std::size_t j = 0; j < fanin.size(); ++j) row += "01-"[pick(3)];
        if (value == '1' && row.size() > 1 && chance(10)) {
          // a short row: the missing input columns are don't cares and the
          // row counts as one with the output value 1
          covers += row.substr(0, 1 + pick(row.size() - 1)) + "\n";
          continue;
        }
        if (!row.empty() && chance(30)) {
          // blanks between the values are optional
          std::string spaced;
          for (char c : row) spaced += std::string(1, c) + " ";
          row = spaced;
        } else if (!row.empty()) {
          row += " ";
        }
        // an output value "-" counts as 1
        covers += row + (value == '1' && chance(10) ? '-' : value) + "\n";
      }
    }
    defined.push_back(name);
    readable.push_back(name);
  }
  // next-state signals: a cover, another latch's output (a chain) or a new
  // cover over anything
  for (std::size_t k = 0; k < nl; ++k) {
    if (k > 0 && chance(25)) {
      nexts.push_back(states[k - 1]);
      continue;
    }
    if (!defined.empty() && chance(60)) {
      nexts.push_back(defined[pick(defined.size())]);
      continue;
    }
    const std::string name = fresh();
    const std::string from = readable.empty() ? std::string() : readable[pick(readable.size())];
    if (from.empty()) covers += ".names " + name + "\n1\n";
    else covers += ".names " + from + " " + name + "\n0 1\n";
    nexts.push_back(name);
  }
  // outputs: covers, latch outputs, a copy of an input, a signal nothing drives
  std::vector<std::string> outputs;
  std::set<std::string> next_set(nexts.begin(), nexts.end());
  std::set<std::string> out_set;
  auto add_output = [&](const std::string& o) {
    if (next_set.count(o) || !out_set.insert(o).second) return;
    outputs.push_back(o);
  };
  for (const std::string& d : defined)
    if (chance(50)) add_output(d);
  for (const std::string& s : states)
    if (chance(40)) add_output(s);
  if (!inputs.empty() && chance(30)) {
    const std::string copy = fresh();
    covers += ".names " + inputs[pick(inputs.size())] + " " + copy + "\n1 1\n";
    add_output(copy);
  }
  if (chance(10)) add_output(fresh());
  if (outputs.empty() && !defined.empty() && !next_set.count(defined.back()))
    add_output(defined.back());

  std::string text = "# random netlist " + std::to_string(seed) + "\n.model random\n";
  if (!inputs.empty()) {
    text += ".inputs";
    for (const std::string& i : inputs) text += " " + i;
    text += "\n";
  }
  if (!outputs.empty()) {
    text += ".outputs";
    for (const std::string& o : outputs) text += " " + o;
    text += "\n";
  }
  for (std::size_t k = 0; k < nl; ++k)
    text += ".latch " + nexts[k] + " " + states[k] + " " + (chance(50) ? "1" : "0") + "\n";
  text += covers + ".end\n";
  return text;
}

}  // namespace harness

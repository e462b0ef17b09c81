// Netlists whose names no target takes as they are because of their length
// (1,100 characters, or two names alike in their first 1,000), base names
// that, with a signal after them, spell a macro, a type, a function or an
// enumeration constant of the C standard headers (INT and MAX give INT_MAX,
// uint8 and t give uint8_t, a global that a unit including <stdint.h>
// refuses) or a name ending in "_t", and signals named by C#'s contextual
// keywords. Every target still compiles with its real tool, the C file in
// one unit after every standard header, and computes what the netlist
// computes.
#include <gtest/gtest.h>

#include "end_to_end.h"
#include "required_tools.h"

namespace {

struct named_netlist {
  const char* title;
  std::string base;
  std::vector<std::string> inputs, outputs;
  std::string state, next;
};

// The outputs read two inputs and the state; the next state is the first
// input exclusive-or the state.
std::string netlist_text(const named_netlist& n) {
  std::string text = ".model m\n.inputs";
  for (const std::string& i : n.inputs) text += " " + i;
  text += "\n.outputs";
  for (const std::string& o : n.outputs) text += " " + o;
  text += "\n.latch " + n.next + " " + n.state + " 0\n";
  text += ".names " + n.inputs[0] + " " + n.state + " " + n.next + "\n10 1\n01 1\n";
  for (std::size_t j = 0; j < n.outputs.size(); ++j)
    text += ".names " + n.inputs[j % n.inputs.size()] + " " +
            n.inputs[(j + 1) % n.inputs.size()] + " " + n.state + " " + n.outputs[j] +
            "\n11- 1\n--1 1\n";
  return text + ".end\n";
}

std::vector<named_netlist> cases() {
  const std::string common(1000, 'a');
  return {
      {"macros of limits.h and stdint.h", "INT", {"MAX", "MIN", "WIDTH"}, {"LEAST8_MAX"},
       "FAST8_MIN", "PTR_MAX"},
      {"macros of iso646.h", "and", {"eq", "not"}, {"or"}, "xor", "eq_1"},
      {"macros of signal.h", "SIG", {"ERR", "DFL"}, {"IGN"}, "HOLD", "BLOCK"},
      {"types of stdint.h, names ending in _t", "uint8", {"a", "b"}, {"fast_t"}, "t",
       "least_t"},
      {"types of setjmp.h and stdio.h", "jmp", {"x", "y"}, {"fpos_t"}, "buf", "t"},
      {"enumeration of stdatomic.h, function of stdlib.h", "memory", {"a", "b"}, {"await"},
       "order", "order_relaxed"},
      {"functions of stdlib.h, contextual keywords of C#", "on",
       {"await", "async", "x"}, {"yield", "nameof"}, "exit", "var"},
      {"names of 1,100 characters",
       std::string(200, 'B'),
       {common + std::string(100, 'x'), common + std::string(100, 'y'), std::string(1100, 'i')},
       {std::string(1100, 'Q'), common + std::string(100, 'o')},
       std::string(1100, 'R'),
       common + std::string(100, 'n')},
  };
}

class identifier_limit_test : public testing::TestWithParam<named_netlist> {};

TEST_P(identifier_limit_test, every_target_compiles_and_computes) {
  REQUIRE_TOOLS("berkeley-abc");
  harness::scratch work("limits");
  harness::write_file(work.file("n.blif"), netlist_text(GetParam()));
  const std::vector<std::string> failures =
      e2e::check_netlist(work.file("n.blif"), GetParam().base, e2e::installed_targets(), 16);
  for (const std::string& f : failures) ADD_FAILURE() << f.substr(0, 3000);
}

INSTANTIATE_TEST_SUITE_P(names, identifier_limit_test, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<named_netlist>& info) {
                           return "case_" + std::to_string(info.index);
                         });

}  // namespace

// A design written in Verilog reaches the netlist subset mesquel reads the
// way the README tells a hardware user to get it there: yosys synthesises
// it into BLIF, its asynchronous resets made logic and its flip-flops plain
// latches, and berkeley-abc turns that into a netlist of covers and latches
// with short names, every latch starting at 0 (one that starts at 1 kept
// inverted). The generated C computes what the design computes (a model of
// each design written here, cycle by cycle), and every target computes what
// the netlist computes.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "end_to_end.h"
#include "harness.h"
#include "required_tools.h"
#include "target_checks.h"

namespace {

// The README's route as one shell command, the design's file, top module
// and base name put in (and async2sync left out where asked): each step's
// files removed first, the steps chained, berkeley-abc's file checked.
std::string route_command(const std::string& design, const std::string& top,
                          const std::string& base, bool async2sync = true) {
  const std::string netlist = base + ".blif";
  return "rm -f synthesised.blif " + netlist + " && yosys -p \"read_verilog " + design +
         "; synth -flatten -top " + top + (async2sync ? "; async2sync" : "") +
         "; dffunmap; opt_clean -purge; write_blif synthesised.blif\" && berkeley-abc -c "
         "\"read_blif synthesised.blif; strash; short_names; zero; write_blif " +
         netlist + "\" && test -s " + netlist + " && " + MESQUEL_PATH + " " + base + " -c";
}

// The type and clock of every latch of a BLIF file, as "re clk".
std::set<std::string> latch_kinds(const std::string& blif) {
  std::set<std::string> kinds;
  std::istringstream lines(blif);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty() || w[0] != ".latch") continue;
    kinds.insert(w.size() >= 5 ? w[3] + " " + w[4] : "no type nor clock");
  }
  return kinds;
}

// The designs cycle by cycle: their inputs in port order (clk first, which
// nothing reads), their outputs in port order, bus bits least significant
// first, as berkeley-abc names them pi0 ... and po0 ..., which sort in that
// order. The outputs are read before the clock edge of the cycle.
std::string bits(unsigned value, int width) {
  std::string text;
  for (int bit = 0; bit < width; ++bit) text += (value >> bit) & 1 ? '1' : '0';
  return text;
}

// counter4.v: q[0] .. q[3], carry from (clk, en); the count starts at 0.
harness::trace counter4_model(const harness::trace& inputs) {
  harness::trace outputs;
  unsigned q = 0;
  for (const std::string& cycle : inputs) {
    const bool en = cycle[1] == '1';
    outputs.push_back(bits(q, 4) + (en && q == 15 ? '1' : '0'));
    if (en) q = (q + 1) & 15;
  }
  return outputs;
}

// rotate4.v: q[0] .. q[3] from (clk, en); the register starts at 1010.
harness::trace rotate4_model(const harness::trace& inputs) {
  harness::trace outputs;
  unsigned r = 0xA;
  for (const std::string& cycle : inputs) {
    outputs.push_back(bits(r, 4));
    if (cycle[1] == '1') r = ((r << 1) | (r >> 3)) & 15;
  }
  return outputs;
}

// counter3_async_reset.v: q[0] .. q[2] from (clk, rst_n, en); a low rst_n
// clears the count within the cycle, before its edge.
harness::trace counter3_async_reset_model(const harness::trace& inputs) {
  harness::trace outputs;
  unsigned q = 0;
  for (const std::string& cycle : inputs) {
    if (cycle[1] == '0') q = 0;
    outputs.push_back(bits(q, 3));
    if (cycle[1] == '1' && cycle[2] == '1') q = (q + 1) & 7;
  }
  return outputs;
}

struct design_case {
  const char* file;  // under the test data folder
  const char* top;
  std::size_t inputs, outputs;
  harness::trace (*model)(const harness::trace&);
  std::size_t enable;  // the input held high three cycles in four
  std::size_t reset;   // the active-low reset input, low one cycle in eight; 0: none
  bool every_target;   // whether every target is checked against the netlist too
};

void PrintTo(const design_case& d, std::ostream* os) { *os << d.file; }

const design_case designs[] = {
    {"counter4.v", "counter4", 2, 5, counter4_model, 1, 0, true},
    // a register whose initial value holds ones
    {"rotate4.v", "rotate4", 2, 4, rotate4_model, 1, 0, false},
    // flip-flops with an asynchronous reset
    {"counter3_async_reset.v", "counter3_async_reset", 3, 3, counter3_async_reset_model, 2, 1,
     false},
};

class hardware_route : public testing::TestWithParam<design_case> {};

TEST_P(hardware_route, computes_the_design) {
  const design_case& d = GetParam();
  REQUIRE_TOOLS("yosys", "berkeley-abc", "gcc");
  harness::scratch work("hardware");
  const std::string design = std::string(TEST_DATA_DIR) + "/mesquel/" + d.file;
  const std::string base = "design";
  const harness::run_result route =
      harness::run({"sh", "-c", route_command(design, d.top, base)}, work.path());
  ASSERT_EQ(route.status, 0) << route.out << route.err;
  // the check the README gives: rising-edge flip-flops of one clock
  EXPECT_EQ(latch_kinds(harness::read_file(work.file("synthesised.blif"))),
            std::set<std::string>{"re clk"});
  // yosys' own netlist is outside the subset (bus bits, $ names)
  const harness::run_result refused =
      harness::run({MESQUEL_PATH, "synthesised", "-c"}, work.path());
  EXPECT_EQ(refused.status, 1);
  const harness::netlist_interface io = harness::read_interface(work.file(base + ".blif"));
  std::vector<std::string> inputs, outputs;
  for (std::size_t k = 0; k < d.inputs; ++k) inputs.push_back("pi" + std::to_string(k));
  for (std::size_t k = 0; k < d.outputs; ++k) outputs.push_back("po" + std::to_string(k));
  ASSERT_EQ(io.inputs, inputs);
  ASSERT_EQ(io.outputs, outputs);

  harness::trace stimuli = harness::random_inputs(d.inputs, 60, 7);
  for (std::size_t c = 0; c < stimuli.size(); ++c) {
    stimuli[c][d.enable] = c % 4 != 3 ? '1' : '0';
    if (d.reset) stimuli[c][d.reset] = c % 8 != 5 ? '1' : '0';
  }
  std::string error;
  const harness::trace got = checks::run_c(work.path(), base, d.inputs, d.outputs, stimuli, &error);
  ASSERT_TRUE(error.empty()) << error;
  const std::string difference = harness::compare(d.model(stimuli), got, io);
  EXPECT_TRUE(difference.empty()) << difference;

  if (!d.every_target) return;
  const std::vector<std::string> failures =
      e2e::check_netlist(work.file(base + ".blif"), base, e2e::installed_targets(), 40);
  for (const std::string& f : failures) ADD_FAILURE() << f.substr(0, 3000);
}

// A step that fails stops the route, over the files of an earlier run: a
// design that yosys refuses, and an asynchronous reset without async2sync,
// whose netlist berkeley-abc cannot read (it writes nothing and exits with
// 0). Neither the old synthesised netlist nor the old design.blif reaches
// mesquel, which writes no code.
TEST(hardware_route_failures, a_failed_step_stops_the_route) {
  REQUIRE_TOOLS("yosys", "berkeley-abc");
  struct failure {
    const char* what;
    const char* design;  // under the test data folder, or written here
    const char* top;
    bool async2sync;
    bool synthesised;  // whether yosys writes its netlist
  };
  const failure failures[] = {
      {"yosys refuses the design", nullptr, "broken", true, false},
      {"no async2sync", "counter3_async_reset.v", "counter3_async_reset", false, true},
  };
  for (const failure& f : failures) {
    harness::scratch work("hardware");
    const std::string old_netlist =
        harness::read_file(std::string(TEST_DATA_DIR) + "/mesquel/comb.blif");
    harness::write_file(work.file("synthesised.blif"), old_netlist);
    harness::write_file(work.file("design.blif"), old_netlist);
    std::string design = work.file("broken.v");
    if (f.design)
      design = std::string(TEST_DATA_DIR) + "/mesquel/" + f.design;
    else
      harness::write_file(design,
                          "module broken(input a, output b);\n  assign b = a &;\nendmodule\n");
    const harness::run_result route = harness::run(
        {"sh", "-c", route_command(design, f.top, "design", f.async2sync)}, work.path());
    EXPECT_NE(route.status, 0) << f.what << "\n" << route.out << route.err;
    EXPECT_FALSE(harness::file_exists(work.file("design.blif"))) << f.what;
    EXPECT_FALSE(harness::file_exists(work.file("design.c"))) << f.what;
    EXPECT_FALSE(harness::file_exists(work.file("design.log"))) << f.what;
    EXPECT_EQ(harness::file_exists(work.file("synthesised.blif")), f.synthesised) << f.what;
    if (f.synthesised) {
      EXPECT_NE(harness::read_file(work.file("synthesised.blif")), old_netlist) << f.what;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(designs, hardware_route, testing::ValuesIn(designs),
                         [](const testing::TestParamInfo<design_case>& info) {
                           return std::string(info.param.top);
                         });

}  // namespace

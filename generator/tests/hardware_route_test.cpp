// A design written in Verilog reaches the netlist subset mesquel reads the
// way a hardware user gets it there: yosys synthesises it into BLIF, and
// berkeley-abc turns that into a plain netlist of covers and latches with
// short names and latches that start at 0. The generated C computes what
// the design computes (a model of the counter written here), and every
// target computes what the netlist computes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "end_to_end.h"
#include "harness.h"
#include "required_tools.h"
#include "target_checks.h"

namespace {

// The counter of counter4.v, cycle by cycle: its inputs (clk, en) and its
// outputs (q[0] .. q[3], carry) as berkeley-abc names them, pi0 pi1 and
// po0 .. po4, which sort in that order. The outputs are read before the
// clock edge of the cycle.
harness::trace counter_model(const harness::trace& inputs) {
  harness::trace outputs;
  unsigned q = 0;
  for (const std::string& cycle : inputs) {
    const bool en = cycle[1] == '1';
    std::string out;
    for (int bit = 0; bit < 4; ++bit) out += (q >> bit) & 1 ? '1' : '0';
    out += en && q == 15 ? '1' : '0';
    outputs.push_back(out);
    if (en) q = (q + 1) & 15;
  }
  return outputs;
}

TEST(hardware_route, verilog_through_yosys_and_abc_computes_the_design) {
  REQUIRE_TOOLS("yosys", "berkeley-abc", "gcc");
  harness::scratch work("hardware");
  const std::string design = std::string(TEST_DATA_DIR) + "/mesquel/counter4.v";
  const harness::run_result yosys =
      harness::run({"yosys", "-q", "-p",
                    "read_verilog " + design +
                        "; synth -flatten -top counter4; dffunmap; opt_clean -purge; "
                        "write_blif synthesised.blif"},
                   work.path());
  ASSERT_EQ(yosys.status, 0) << yosys.out << yosys.err;
  // yosys' own netlist is outside the subset (bus bits, $ names)
  harness::run_result refused = harness::run({MESQUEL_PATH, "synthesised", "-c"}, work.path());
  EXPECT_EQ(refused.status, 1);
  const harness::run_result abc = harness::run(
      {"berkeley-abc", "-c",
       "read_blif synthesised.blif; strash; short_names; init -z; write_blif counter.blif"},
      work.path());
  ASSERT_EQ(abc.status, 0) << abc.out << abc.err;

  const harness::run_result mesquel = harness::run({MESQUEL_PATH, "counter", "-c"}, work.path());
  ASSERT_EQ(mesquel.status, 0) << mesquel.err;
  const harness::netlist_interface io = harness::read_interface(work.file("counter.blif"));
  ASSERT_EQ(io.inputs, (std::vector<std::string>{"pi0", "pi1"}));
  ASSERT_EQ(io.outputs, (std::vector<std::string>{"po0", "po1", "po2", "po3", "po4"}));
  // enabled most of the time, so that the count wraps around
  harness::trace inputs = harness::random_inputs(2, 60, 7);
  for (std::size_t c = 0; c < inputs.size(); ++c)
    if (c % 4 != 3) inputs[c][1] = '1';
  std::string error;
  const harness::trace got = checks::run_c(work.path(), "counter", 2, 5, inputs, &error);
  ASSERT_TRUE(error.empty()) << error;
  const std::string difference = harness::compare(counter_model(inputs), got, io);
  EXPECT_TRUE(difference.empty()) << difference;

  const std::vector<std::string> failures =
      e2e::check_netlist(work.file("counter.blif"), "counter", e2e::installed_targets(), 40);
  for (const std::string& f : failures) ADD_FAILURE() << f.substr(0, 3000);
}

}  // namespace

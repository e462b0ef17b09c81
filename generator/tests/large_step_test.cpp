// Netlists whose step is too large for one method of the .NET runtime: more
// signals than the 65,535 locals a method may hold, or more branching node
// lines than mono's compiler takes in one method (its stack overflows). The
// C# class runs under mono and computes what the netlist computes.
#include <gtest/gtest.h>

#include <string>

#include "end_to_end.h"
#include "harness.h"
#include "required_tools.h"

namespace {

// A chain of `gates` exclusive-or gates, each reading the gate before it and
// one of three inputs or one of the latches, which load gates along the
// chain; outputs read the chain's end and its middle and a latch. Every gate
// is a signal of its own, and each one's node lines branch.
std::string xor_chain(int gates) {
  const int latches = 8;
  std::string text = ".model chain\n.inputs a b c\n.outputs y m q\n";
  for (int l = 0; l < latches; ++l)
    text += ".latch g" + std::to_string((l + 1) * gates / (latches + 1)) + " l" +
            std::to_string(l) + " " + std::to_string(l % 2) + "\n";
  std::string previous = "a";
  for (int k = 0; k < gates; ++k) {
    const std::string other =
        k % 7 == 3 ? "l" + std::to_string(k % latches) : std::string(1, "abc"[k % 3]);
    const std::string gate = "g" + std::to_string(k);
    text += ".names " + previous + " " + other + " " + gate + "\n10 1\n01 1\n";
    previous = gate;
  }
  text += ".names " + previous + " y\n1 1\n";
  text += ".names g" + std::to_string(gates / 2) + " c m\n11 1\n";
  text += ".names l3 q\n0 1\n";
  return text + ".end\n";
}

struct large_step {
  const char* title;
  int gates;
};

class large_step_test : public testing::TestWithParam<large_step> {};

TEST_P(large_step_test, csharp_runs_under_mono_and_computes_the_netlist) {
  REQUIRE_TOOLS("berkeley-abc", "mcs", "mono");
  harness::scratch work("large_step");
  harness::write_file(work.file("chain.blif"), xor_chain(GetParam().gates));
  // berkeley-abc's reading of the netlist is the reference (gcc takes
  // minutes over a C function of this size)
  const std::vector<std::string> failures =
      e2e::check_netlist(work.file("chain.blif"), "chain", {e2e::target::csharp}, 12);
  for (const std::string& f : failures) ADD_FAILURE() << f.substr(0, 3000);
}

INSTANTIATE_TEST_SUITE_P(
    sizes, large_step_test,
    testing::Values(large_step{"66,000 signals: past the locals of one method", 66000},
                    large_step{"60,000 gates: past the branches mono compiles in one method",
                               60000}),
    [](const testing::TestParamInfo<large_step>& info) {
      return std::to_string(info.param.gates) + "_gates";
    });

}  // namespace

// Many random netlists through every target, compared cycle by cycle with
// the netlist oracle (the regular suite runs a few of the same test).
#include <gtest/gtest.h>

#include "end_to_end.h"
#include "random_netlist.h"

namespace {

class random_netlist_test : public testing::TestWithParam<uint32_t> {};

TEST_P(random_netlist_test, every_target_computes_what_the_netlist_computes) {
  if (!harness::on_path("berkeley-abc")) GTEST_SKIP() << "berkeley-abc is not installed";
  const uint32_t seed = GetParam();
  harness::scratch work("random");
  // every fourth netlist is five times larger
  const std::string text = harness::random_netlist(seed, seed % 4 == 0 ? 5 : 1);
  harness::write_file(work.file("random.blif"), text);
  const std::vector<e2e::target> targets = e2e::installed_targets();
  const char* levels[] = {"-O0", "-O1", "-O2"};
  // the base name "x" meets the framing names of the pool
  const std::vector<std::string> failures =
      e2e::check_netlist(work.file("random.blif"), "x", targets, 24, {levels[seed % 3]});
  for (const std::string& f : failures) ADD_FAILURE() << f << "\nnetlist:\n" << text;
}

// 40 netlists keep the whole test command within CI's half hour on two cores;
// widen the range for a longer hunt.
INSTANTIATE_TEST_SUITE_P(heavy_seeds, random_netlist_test, testing::Range<uint32_t>(100, 140));

}  // namespace

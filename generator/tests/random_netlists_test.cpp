// Random netlists through every target, compared cycle by cycle with the
// netlist oracle; the level changes with the seed. A few here, many more in
// the heavy sweep.
#include <gtest/gtest.h>

#include "end_to_end.h"
#include "random_netlist.h"

namespace {

class random_netlist_test : public testing::TestWithParam<uint32_t> {};

TEST_P(random_netlist_test, every_target_computes_what_the_netlist_computes) {
  if (!harness::on_path("berkeley-abc")) GTEST_SKIP() << "berkeley-abc is not installed";
  const uint32_t seed = GetParam();
  harness::scratch work("random");
  const std::string text = harness::random_netlist(seed);
  harness::write_file(work.file("random.blif"), text);
  const std::vector<e2e::target> targets = e2e::installed_targets();
  const char* levels[] = {"-O0", "-O1", "-O2"};
  // the base name "x" meets the framing names of the pool
  const std::vector<std::string> failures =
      e2e::check_netlist(work.file("random.blif"), "x", targets, 24, {levels[seed % 3]});
  for (const std::string& f : failures) ADD_FAILURE() << f << "\nnetlist:\n" << text;
}

INSTANTIATE_TEST_SUITE_P(seeds, random_netlist_test, testing::Range<uint32_t>(1, 9));

}  // namespace

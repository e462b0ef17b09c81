// Random netlists through every target, compared cycle by cycle with the
// netlist oracle; the level changes with the seed. A few here, many more in
// the heavy sweep.
#include <gtest/gtest.h>

#include "end_to_end.h"
#include "required_tools.h"

namespace {

class random_netlist_test : public testing::TestWithParam<uint32_t> {};

TEST_P(random_netlist_test, every_target_computes_what_the_netlist_computes) {
  REQUIRE_TOOLS("berkeley-abc");
  const uint32_t seed = GetParam();
  for (const std::string& f : e2e::check_random_netlist(seed, 1)) ADD_FAILURE() << f;
}

INSTANTIATE_TEST_SUITE_P(seeds, random_netlist_test, testing::Range<uint32_t>(1, 9));

}  // namespace

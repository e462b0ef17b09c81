// Many random netlists through every target, compared cycle by cycle with
// the netlist oracle (the regular suite runs a few of the same test).
#include <gtest/gtest.h>

#include "end_to_end.h"
#include "required_tools.h"

namespace {

class random_netlist_test : public testing::TestWithParam<uint32_t> {};

TEST_P(random_netlist_test, every_target_computes_what_the_netlist_computes) {
  REQUIRE_TOOLS("berkeley-abc");
  const uint32_t seed = GetParam();
  const std::size_t scale = seed % 4 == 0 ? 5 : 1;  // every fourth netlist is five times larger
  for (const std::string& f : e2e::check_random_netlist(seed, scale)) ADD_FAILURE() << f;
}

// 40 netlists keep the whole test command within CI's half hour on two cores;
// widen the range for a longer hunt.
INSTANTIATE_TEST_SUITE_P(heavy_seeds, random_netlist_test, testing::Range<uint32_t>(100, 140));

}  // namespace

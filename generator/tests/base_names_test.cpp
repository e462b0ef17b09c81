// Base names that no target takes as an identifier as they are: reserved
// words of each target, names of the netlist's own signals and of the
// framing, and file names with blanks, quotes, dots and a leading digit. The
// files keep the name; every target still compiles and computes what the
// netlist computes.
#include <gtest/gtest.h>

#include <algorithm>

#include "end_to_end.h"
#include "required_tools.h"

namespace {

class base_name_test : public testing::TestWithParam<const char*> {};

TEST_P(base_name_test, every_target_compiles_and_computes) {
  REQUIRE_TOOLS("berkeley-abc");
  std::vector<e2e::target> targets = e2e::installed_targets();
  // no include can name a SystemC header whose name holds a double quote or
  // a control character: mesquel refuses that target (see the command-line
  // tests)
  const std::string base = GetParam();
  if (std::any_of(base.begin(), base.end(),
                  [](char c) { return c == '"' || static_cast<unsigned char>(c) < 0x20; }))
    targets.erase(std::find(targets.begin(), targets.end(), e2e::target::systemc));
  const std::vector<std::string> failures = e2e::check_netlist(
      std::string(TEST_DATA_DIR) + "/mesquel/odd_names.blif", GetParam(), targets, 24);
  for (const std::string& f : failures) ADD_FAILURE() << f;
}

INSTANTIATE_TEST_SUITE_P(names, base_name_test,
                         testing::Values("int", "Entity", "ABC", "my_pre", "1x", "q\"x' <y>|z.w",
                                         "mod\xc3\xa8le \xe6\x97\xa5\xff\x01"));

}  // namespace

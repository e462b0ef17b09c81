// Every ISCAS'89 netlist through every target, compared with the netlist
// cycle by cycle (a long run: labelled heavy, left out of the sanitizer
// build). The C target of the largest netlists also shows that the node
// array does not live on the stack.
#include <gtest/gtest.h>

#include <filesystem>

#include "end_to_end.h"
#include "required_tools.h"

namespace {

std::vector<std::string> iscas_netlists() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(TEST_DATA_DIR) + "/iscas89"))
    if (entry.path().extension() == ".blif") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

class iscas_sweep : public testing::TestWithParam<std::string> {};

TEST_P(iscas_sweep, every_target_computes_what_the_netlist_computes) {
  REQUIRE_TOOLS("berkeley-abc");
  const std::vector<e2e::target> targets = e2e::installed_targets();
  const std::string name = GetParam();
  const std::vector<std::string> failures = e2e::check_netlist(
      std::string(TEST_DATA_DIR) + "/iscas89/" + name + ".blif", name, targets, 30);
  for (const std::string& f : failures) ADD_FAILURE() << f.substr(0, 3000);
}

INSTANTIATE_TEST_SUITE_P(iscas89, iscas_sweep, testing::ValuesIn(iscas_netlists()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace

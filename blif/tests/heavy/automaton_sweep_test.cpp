// Every ISCAS'89 netlist: read, written and read again, berkeley-abc proves
// the written netlist equivalent to the original; the automaton's step
// agrees with abc's simulation. One test per netlist.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "automaton_ops_tools.h"
#include "required_tools.h"

using namespace automaton_ops;

namespace {

std::vector<std::string> netlists() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(TEST_DATA_DIR "/iscas89"))
        if (e.path().extension() == ".blif")
            names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

class AutomatonSweep : public testing::TestWithParam<std::string> {};

TEST_P(AutomatonSweep, WrittenNetlistIsEquivalentAndStepAgreesWithAbc) {
    REQUIRE_TOOLS("berkeley-abc");
    const std::string path = std::string(TEST_DATA_DIR "/iscas89/") + GetParam() + ".blif";
    EXPECT_EQ(round_trip(path), "");
    read_result r = read_file(path);
    ASSERT_TRUE(r.automaton);
    EXPECT_EQ(compare_steps_with_abc(path, *r.automaton, 64, 17, own_step), "");
}

INSTANTIATE_TEST_SUITE_P(Iscas89, AutomatonSweep, testing::ValuesIn(netlists()),
                         [](const testing::TestParamInfo<std::string>& p) { return p.param; });

}  // namespace

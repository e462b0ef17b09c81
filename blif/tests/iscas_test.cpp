// The reader against berkeley-abc: every ISCAS'89 netlist reads into an
// automaton whose equations give, on random inputs and latch values, the
// outputs and next states that abc's simulation of the netlist gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "abc_oracle.h"
#include "required_tools.h"

namespace {

std::vector<std::string> netlists(const std::string& folder) {
    std::vector<std::string> paths;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().extension() == ".blif")
            paths.push_back(e.path().string());
    std::sort(paths.begin(), paths.end());
    return paths;
}

TEST(BlifAgainstAbc, EveryIscas89Netlist) {
    REQUIRE_TOOLS("berkeley-abc");
    const std::vector<std::string> paths = netlists(TEST_DATA_DIR "/iscas89");
    ASSERT_EQ(paths.size(), 31u);
    uint64_t seed = 1;
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_EQ(blif_test::compare_with_abc(path, 40, seed++), "");
    }
}

// The oracle sees a difference: the automaton of s27 against abc's
// simulation of s27 with one cover changed.
TEST(BlifAgainstAbc, OracleSeesADifference) {
    REQUIRE_TOOLS("berkeley-abc");
    const std::string original = TEST_DATA_DIR "/iscas89/s27.blif";
    std::ifstream in(original);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t row = text.find(".names G0 G14\n0 1");
    ASSERT_NE(row, std::string::npos);
    text.replace(row, 18, ".names G0 G14\n1 1");
    const std::string changed = blif_test::temp_path("s27_changed.blif");
    std::ofstream(changed) << text;
    EXPECT_NE(blif_test::compare_with_abc(original, 40, 7, changed), "");
    std::remove(changed.c_str());
}

// Ordinary netlists that use one signal in two roles: latch outputs that
// are primary outputs, latch inputs that are primary inputs, primary
// outputs or other latches' outputs, latches sharing an input, signals
// never defined.
TEST(BlifAgainstAbc, SignalsInTwoRoles) {
    REQUIRE_TOOLS("berkeley-abc");
    const std::vector<std::string> paths = netlists(TEST_DATA_DIR "/blif/ordinary");
    ASSERT_FALSE(paths.empty());
    uint64_t seed = 100;
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_EQ(blif_test::compare_with_abc(path, 64, seed++), "");
    }
}

}  // namespace

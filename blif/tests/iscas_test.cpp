// The reader against berkeley-abc: every ISCAS'89 netlist reads into an
// automaton whose equations give, on random inputs and latch values, the
// outputs and next states that abc's simulation of the netlist gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "abc_oracle.h"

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
    ASSERT_TRUE(blif_test::on_path("berkeley-abc")) << "berkeley-abc is not on PATH";
    const std::vector<std::string> paths = netlists(TEST_DATA_DIR "/iscas89");
    ASSERT_EQ(paths.size(), 31u);
    uint64_t seed = 1;
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_EQ(blif_test::compare_with_abc(path, 40, seed++), "");
    }
}

// Ordinary netlists that use one signal in two roles: latch outputs that
// are primary outputs, latch inputs that are primary inputs, primary
// outputs or other latches' outputs, latches sharing an input, signals
// never defined.
TEST(BlifAgainstAbc, SignalsInTwoRoles) {
    ASSERT_TRUE(blif_test::on_path("berkeley-abc")) << "berkeley-abc is not on PATH";
    const std::vector<std::string> paths = netlists(TEST_DATA_DIR "/blif/ordinary");
    ASSERT_FALSE(paths.empty());
    uint64_t seed = 100;
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_EQ(blif_test::compare_with_abc(path, 64, seed++), "");
    }
}

}  // namespace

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

// ISCAS'89 netlists as berkeley-abc writes them (long .inputs and .outputs
// lines continued with "\", blank lines between sections) read into
// automata that compute what the original netlists compute.
TEST(BlifAgainstAbc, NetlistsAsAbcWritesThem) {
    REQUIRE_TOOLS("berkeley-abc");
    uint64_t seed = 200;
    for (const std::string name : {"s27", "s208", "s1196"}) {
        SCOPED_TRACE(name);
        const std::string original = TEST_DATA_DIR "/iscas89/" + name + ".blif";
        const std::string written = blif_test::temp_path(name + "_abc.blif");
        const std::string out = blif_test::temp_path(name + "_abc.txt");
        ASSERT_EQ(blif_test::run_program({"berkeley-abc", "-c",
                                          "read_blif " + original + "; strash; write_blif " + written},
                                         out),
                  0);
        std::ifstream in(written);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (name == "s1196") {
            EXPECT_NE(text.find(" \\\n"), std::string::npos) << "no continued line";
        }
        EXPECT_EQ(blif_test::compare_with_abc(written, 40, seed++, original), "");
        std::remove(written.c_str());
        std::remove(out.c_str());
    }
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

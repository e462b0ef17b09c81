// Readers of different threads: each read has its own reader, scanner and
// manager, and nothing else.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "blif_test_util.h"

namespace {

// Reads a few netlists one after the other, every other one with its trace
// lines, and gives for each what a caller sees of the read: its result, the
// automaton written back as BLIF and the size of its manager, what the
// scanner copied and the trace.
std::vector<std::string> Read_netlists(const std::vector<const char*>& names) {
    std::vector<std::string> seen;
    int debug = 0;
    for (const char* name : names) {
        blif_test::read_result r =
            blif_test::read_file(std::string(TEST_DATA_DIR "/iscas89/") + name + ".blif", debug);
        std::ostringstream text;
        text << name << ' ' << r.result << '\n';
        if (r.automaton) {
            r.automaton->sort();
            r.automaton->BLIF_put(text, 0, "B");
            text << r.automaton->manager_associe()->Bdd_total_size() << '\n';
        }
        text << r.echoed << r.trace;
        seen.push_back(text.str());
        debug = 1 - debug;
    }
    return seen;
}

// Two threads read netlists side by side: each gets what it gets when the
// reads run one thread after the other. Under the thread sanitizer, a race
// fails the run.
TEST(Threads, NetlistsReadInTwoThreads) {
    const std::vector<const char*> one_names = {"s27", "s298", "s386", "s27"};
    const std::vector<const char*> two_names = {"s344", "s27", "s420", "s208"};
    const std::vector<std::string> first = Read_netlists(one_names);
    const std::vector<std::string> second = Read_netlists(two_names);
    for (int round = 0; round < 2; ++round) {
        std::vector<std::string> a, b;
        std::thread one([&] { a = Read_netlists(one_names); });
        std::thread two([&] { b = Read_netlists(two_names); });
        one.join();
        two.join();
        EXPECT_EQ(a, first) << "round " << round;
        EXPECT_EQ(b, second) << "round " << round;
    }
}

}  // namespace

// The ways a torvane run can end early: a reader of its output that has
// gone, and memory that runs out at any allocation (the qel scanner's
// buffers included). Each ends with status 1 (or 0) and a message, never
// by a signal, and leaves no new file.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "allocation_sweep.h"
#include "closed_reader.h"
#include "tool_process.h"

namespace {

namespace fs = std::filesystem;

const std::string cruise = std::string(TEST_DATA_DIR) + "/../../examples/cruise.qel";
const std::vector<std::string> torvane_on_cruise = {TORVANE_PATH, "cruise", "-t", "out"};

// A folder of this test, removed with the object.
struct folder {
  fs::path path;
  explicit folder(const std::string& tag)
      : path(fs::path(::testing::TempDir()) / (tag + "_" + std::to_string(getpid()))) {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~folder() { fs::remove_all(path); }
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// The constraints listed on the standard output go to a pipe whose reader
// has gone: status 1, no temporary left, the files whole. (The error stream
// of a run that goes well says nothing: closed, it changes nothing.)
TEST(TorvaneExits, ClosedReaderFailsTheRunAndLeavesTheFilesWhole) {
  folder whole("torvane_exits_whole");
  fs::copy_file(cruise, whole.path / "cruise.qel");
  ASSERT_EQ(test_support::run_tool(whole.path.string(), torvane_on_cruise), 0);
  folder other("torvane_exits_stream");
  for (const int fd : {1, 2}) {
    SCOPED_TRACE(fd);
    folder work("torvane_exits_work");
    fs::copy_file(cruise, work.path / "cruise.qel");
    const int status = closed_reader::run(torvane_on_cruise, work.path.string(), fd,
                                          (other.path / ("stream" + std::to_string(fd))).string());
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), fd == 1 ? 1 : 0);
    EXPECT_EQ(work.files(), whole.files());
    for (const std::string& name : work.files())
      EXPECT_TRUE(allocation_sweep::read_all(work.path / name) ==
                  allocation_sweep::read_all(whole.path / name))
          << name;
  }
  EXPECT_NE(allocation_sweep::read_all(other.path / "stream1")
                .find("cannot write the standard output: " + std::string(strerror(EPIPE))),
            std::string::npos)
      << allocation_sweep::read_all(other.path / "stream1");
}

// Every allocation of a run on the cruise controller failed once alone, and
// from there on. (Not under the sanitizers, whose allocators the preloaded
// library cannot stand in for.)
TEST(TorvaneExits, EveryAllocationFailingEndsWithTheMessage) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' allocators are not replaced";
#else
  folder work("torvane_exits_sweep");
  allocation_sweep::run r{torvane_on_cruise, cruise, FAIL_ALLOCATIONS_PATH,
                          "torvane: out of memory, run stopped!\n"};
  long runs = 0;
  const std::vector<std::string> faults = allocation_sweep::faults(r, work.path, &runs);
  EXPECT_GT(runs, 1000);
  for (std::size_t i = 0; i < faults.size() && i < 20; ++i) ADD_FAILURE() << faults[i];
  EXPECT_EQ(faults.size(), 0u);
#endif
}

}  // namespace

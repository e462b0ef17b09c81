// The ways a mesquel run can end early: a reader of its output that has
// gone, and memory that runs out at any allocation. Each ends with status
// 1 (or 0) and a message, never by a signal, and leaves no new file.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "allocation_sweep.h"
#include "closed_reader.h"
#include "harness.h"

namespace {

const std::string traffic = std::string(TEST_DATA_DIR) + "/../../examples/traffic.blif";
const std::vector<std::string> every_target = {"-zuv", "-lustre", "-esterel", "-qv",  "-c",
                                               "-cs",  "-vhdl",   "-systemc", "-doc", "-latex"};

std::vector<std::string> mesquel_on_traffic() {
  std::vector<std::string> argv = {MESQUEL_PATH, "traffic"};
  argv.insert(argv.end(), every_target.begin(), every_target.end());
  return argv;
}

// Standard output (the Lustre writer's count of locals) or error stream
// (the reader's progress lines) on a pipe whose reader has gone: status 1,
// no temporary left, the targets whole.
TEST(mesquel_exits, closed_reader_fails_the_run_and_leaves_the_targets_whole) {
  harness::scratch whole("exits");
  std::filesystem::copy_file(traffic, whole.file("traffic.blif"));
  ASSERT_EQ(harness::run(mesquel_on_traffic(), whole.path()).status, 0);
  for (const int fd : {1, 2}) {
    SCOPED_TRACE(fd);
    harness::scratch work("exits");
    harness::scratch other("exits");
    std::filesystem::copy_file(traffic, work.file("traffic.blif"));
    const int status =
        closed_reader::run(mesquel_on_traffic(), work.path(), fd, other.file("stream"));
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(harness::files_in(work.path()), harness::files_in(whole.path()));
    for (const std::string& name : harness::files_in(work.path()))
      EXPECT_TRUE(harness::read_file(work.file(name)) == harness::read_file(whole.file(name)))
          << name;
    if (fd == 1) {
      // the error stream still works: it says why
      EXPECT_NE(harness::read_file(other.file("stream"))
                    .find("cannot write the standard output: " + std::string(strerror(EPIPE))),
                std::string::npos)
          << harness::read_file(other.file("stream"));
    }
  }
}

// Every allocation of a run with every target failed once alone, and from
// there on. (Not under the sanitizers, whose allocators the preloaded
// library cannot stand in for.)
TEST(mesquel_exits, every_allocation_failing_ends_with_the_message) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' allocators are not replaced";
#else
  harness::scratch work("exits");
  allocation_sweep::run r{mesquel_on_traffic(), traffic, FAIL_ALLOCATIONS_PATH,
                          "mesquel: out of memory, run stopped!\n"};
  long runs = 0;
  const std::vector<std::string> faults = allocation_sweep::faults(r, work.path(), &runs);
  EXPECT_GT(runs, 1000);
  for (std::size_t i = 0; i < faults.size() && i < 20; ++i) ADD_FAILURE() << faults[i];
  EXPECT_EQ(faults.size(), 0u);
#endif
}

}  // namespace

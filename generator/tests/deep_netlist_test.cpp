// Netlists whose functions are deeper than the stack: a cover of thousands
// of inputs is a cube of as many levels, which the conjunctions that read it
// and the walks that write it go down one level at a time. The runs go in a
// child process whose main stack is limited to 256 KB, which holds some
// 1,500 such levels.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace {

using stack_run = harness::run_result;

stack_run run_with_stack(const std::vector<std::string>& args, const std::string& dir,
                         rlim_t bytes) {
  return harness::run_mesquel_limited(args, dir, RLIMIT_STACK, bytes);
}

}  // namespace

// A single row over 2,500 inputs whose names sort in cover order, each
// literal landing below the cube read so far: through every target with the
// disjoint cover, and through C with the widened one (every target at that
// level takes long under the sanitizers). Each run ends with
// status 0 and the cube in full.
TEST(deep_netlists, cover_deeper_than_the_stack_goes_through_every_target) {
  const int n = 2500;
  std::string names;
  for (int i = 0; i < n; ++i) {
    std::string number = std::to_string(i);
    names += " x" + std::string(5 - number.size(), '0') + number;
  }
  harness::scratch work("deep");
  harness::write_file(work.file("x.blif"), ".model deep\n.inputs" + names +
                                               "\n.outputs y\n.names" + names + " y\n" +
                                               std::string(n, '1') + " 1\n.end\n");
  std::string lustre = "y = x00000";
  for (int i = 1; i < n; ++i) {
    std::string number = std::to_string(i);
    lustre += " and x" + std::string(5 - number.size(), '0') + number;
  }
  stack_run r = run_with_stack({"x", "-lustre", "-esterel", "-qv", "-c", "-cs", "-vhdl",
                                "-systemc", "-doc", "-latex", "-O0"},
                               work.path(), rlim_t(256) << 10);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(harness::read_file(work.file("x.lus")).find(lustre + ";"), std::string::npos);
  r = run_with_stack({"x", "-c", "-O1"}, work.path(), rlim_t(256) << 10);
  ASSERT_EQ(r.status, 0) << r.err;
  // one statement per node of the cube, the last input's at the bottom
  EXPECT_NE(harness::read_file(work.file("x.c")).find("= x_x02498 && x_def_node["), std::string::npos);
}

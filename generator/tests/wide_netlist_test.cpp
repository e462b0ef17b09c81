// Netlists whose covers are wide or whose sums of products are huge: read
// in memory proportional to the netlist, refused when a cover is too large
// to print, and ended cleanly when memory runs out. The runs go in a child
// process under an address-space limit.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "harness.h"

namespace {

using limited_run = harness::run_result;

limited_run run_limited(const std::vector<std::string>& args, const std::string& dir,
                        rlim_t bytes) {
  return harness::run_mesquel_limited(args, dir, RLIMIT_AS, bytes);
}

// One cover of a single row over n inputs whose names sort in cover order:
// each literal lands below the cube built so far.
std::string one_row_cover(int n) {
  std::string names;
  for (int i = 0; i < n; ++i) {
    std::string number = std::to_string(i);
    names += " x" + std::string(5 - number.size(), '0') + number;
  }
  return ".model wide\n.inputs" + names + "\n.outputs y\n.names" + names + " y\n" +
         std::string(n, '1') + " 1\n.end\n";
}

// One cover of `rows` random rows over n inputs, with don't cares, from a
// fixed seed: small as a netlist, huge as a sum of products.
std::string many_rows_cover(int rows, int n, unsigned seed) {
  std::string names;
  for (int i = 0; i < n; ++i) names += " x" + std::to_string(i);
  std::string text = ".model many\n.inputs" + names + "\n.outputs y\n.names" + names + " y\n";
  std::mt19937 random(seed);
  for (int r = 0; r < rows; ++r) {
    for (int i = 0; i < n; ++i) text += "01-"[random() % 3];
    text += " 1\n";
  }
  return text + ".end\n";
}

#if defined(__SANITIZE_ADDRESS__)
#define SKIP_UNDER_ADDRESS_SANITIZER() GTEST_SKIP() << "no address space limit under the address sanitizer"
#else
#define SKIP_UNDER_ADDRESS_SANITIZER() (void)0
#endif

const std::vector<std::string> every_target = {"-lustre", "-esterel", "-qv", "-c", "-cs",
                                               "-vhdl", "-systemc", "-doc", "-latex"};

// A cube of 2,000 literals, each below the others, makes some two million
// nodes as it is read and again in each disjoint cover: collected as they
// come, they fit in a few hundred megabytes of address space, heap reserve
// included, through every target.
TEST(wide_netlists, one_row_cover_goes_through_every_target) {
  SKIP_UNDER_ADDRESS_SANITIZER();
  const int n = 2000;
  harness::scratch work("wide");
  harness::write_file(work.file("x.blif"), one_row_cover(n));
  std::vector<std::string> args = {"x"};
  args.insert(args.end(), every_target.begin(), every_target.end());
  const limited_run r = run_limited(args, work.path(), rlim_t(400) << 20);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string lustre = harness::read_file(work.file("x.lus"));
  std::string body = "y = x00000";
  for (int i = 1; i < n; ++i) {
    std::string number = std::to_string(i);
    body += " and x" + std::string(5 - number.size(), '0') + number;
  }
  EXPECT_NE(lustre.find(body + ";\n"), std::string::npos);
  for (const char* file : {"x.strl", "x.qv", "x.c", "x.h", "x.cs", "x.vhd", "x_sc.cc", "x_sc.h",
                           "x.doc", "x.tex"})
    EXPECT_TRUE(harness::file_exists(work.file(file))) << file;
}

// The text of equation y in a Lustre file: from "y = " to its ";".
std::string lustre_equation(const std::string& text) {
  const size_t at = text.find("\ny = ");
  if (at == std::string::npos) return std::string();
  return text.substr(at + 1, text.find(';', at) - at);
}

// A cover past the bound of its level steps down, equation by equation, to
// the level below, named on the error stream with the level written; the
// run goes on with status 0 and the text is that of the lower level. Here
// the expansion tree of level 2 would keep a cube at each of the 2,000
// depths of a one-row cover (level 1 written), and 100 random rows over 40
// inputs are past the bounds of levels 2 and 1 (level 0 written).
TEST(wide_netlists, covers_step_down_a_level_at_a_time) {
  SKIP_UNDER_ADDRESS_SANITIZER();
  struct step_case {
    std::string netlist;
    int written;
  };
  const std::vector<step_case> cases = {{one_row_cover(2000), 1},
                                        {many_rows_cover(100, 40, 7), 0}};
  for (const step_case& c : cases) {
    harness::scratch work("wide");
    harness::write_file(work.file("x.blif"), c.netlist);
    limited_run r = run_limited({"x", "-lustre", "-O" + std::to_string(c.written)}, work.path(),
                                rlim_t(1) << 30);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string lower = lustre_equation(harness::read_file(work.file("x.lus")));
    ASSERT_FALSE(lower.empty());
    harness::write_file(work.file("x.tex"), "an older text\n");
    r = run_limited({"x", "-lustre", "-latex", "-O2"}, work.path(), rlim_t(1) << 30);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string note = "the sum of products of equation \"y\" is too large to print at "
                             "level 2: written at level " + std::to_string(c.written) + "\n";
    // one line for the equation, however many targets print it
    const size_t first = r.err.find(note);
    EXPECT_NE(first, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(note, first + 1), std::string::npos) << r.err;
    EXPECT_EQ(lustre_equation(harness::read_file(work.file("x.lus"))), lower);
    EXPECT_NE(harness::read_file(work.file("x.tex")).find("\\end{document}"), std::string::npos);
  }
}

// Twelve inputs and ten rows (57 nodes): written at level 2 by every
// sum-of-products target, with no word on the error stream.
TEST(wide_netlists, small_random_cover_is_written_at_level_2) {
  harness::scratch work("wide");
  harness::write_file(work.file("x.blif"),
                      ".model r\n.inputs i0 i1 i2 i3 i4 i5 i6 i7 i8 i9 i10 i11\n.outputs y\n"
                      ".names i0 i1 i2 i3 i4 i5 i6 i7 i8 i9 i10 i11 y\n"
                      "-0---0----1- 1\n----11-11--- 1\n-000--11--0- 1\n110---0-1--- 1\n"
                      "-1---0-1-1-- 1\n-----10--1-1 1\n0-1-1-01-00- 1\n1---0--0011- 1\n"
                      "-----01010-0 1\n1--11110--1- 1\n.end\n");
  const limited_run r = run_limited({"x", "-lustre", "-esterel", "-qv", "-systemc", "-doc",
                                     "-latex", "-O2"},
                                    work.path(), RLIM_INFINITY);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("too large"), std::string::npos) << r.err;
  for (const char* file : {"x.lus", "x.strl", "x.qv", "x_sc.cc", "x.doc", "x.tex"})
    EXPECT_TRUE(harness::file_exists(work.file(file))) << file;
}

// A function that would keep more nodes than the bound taken from the
// memory (set small here through the environment) stops the read: the
// cover's output and the line of its .names are named, status 1, no
// target written.
TEST(wide_netlists, function_past_the_node_bound_stops_the_read) {
  harness::scratch work("wide");
  harness::write_file(work.file("x.blif"), many_rows_cover(60, 30, 7));
  setenv("TORVANE_MESQUEL_NODE_BOUND", "2000", 1);
  const limited_run r = run_limited({"x", "-c", "-lustre"}, work.path(), RLIM_INFINITY);
  unsetenv("TORVANE_MESQUEL_NODE_BOUND");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("the function of a cover needs more than 2000 BDD nodes"),
            std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Found Signal: \"y\" on line 4"), std::string::npos) << r.err;
  EXPECT_FALSE(harness::file_exists(work.file("x.c")));
  EXPECT_FALSE(harness::file_exists(work.file("x.lus")));
  // under the bound that the memory gives, the same netlist is written
  const limited_run whole = run_limited({"x", "-c"}, work.path(), RLIM_INFINITY);
  EXPECT_EQ(whole.status, 0) << whole.err;
}

// Memory that runs out while a target is written ends the run with the
// message and status 1; that target's file is removed (an older one
// included), the targets written before stay whole.
TEST(wide_netlists, out_of_memory_leaves_no_half_written_target) {
  SKIP_UNDER_ADDRESS_SANITIZER();
  harness::scratch work("wide");
  harness::write_file(work.file("x.blif"), many_rows_cover(500, 49, 7));
  ASSERT_EQ(run_limited({"x", "-c"}, work.path(), RLIM_INFINITY).status, 0);
  const std::string c_text = harness::read_file(work.file("x.c"));
  harness::write_file(work.file("x.doc"), "an older text\n");
  const limited_run r = run_limited({"x", "-c", "-doc", "-O2"}, work.path(), rlim_t(200) << 20);
  EXPECT_EQ(r.status, 1);
  const std::string message = "mesquel: out of memory, run stopped!\n";
  ASSERT_GE(r.err.size(), message.size()) << r.err;
  EXPECT_EQ(r.err.substr(r.err.size() - message.size()), message) << r.err;
  EXPECT_FALSE(harness::file_exists(work.file("x.doc")));
  EXPECT_EQ(harness::read_file(work.file("x.c")), c_text);

  // so little memory that not even the netlist can be read (the program
  // starts, loading no toolkit, and reads in some 24 MB of address space)
  const limited_run starved = run_limited({"x", "-c"}, work.path(), rlim_t(16) << 20);
  EXPECT_EQ(starved.status, 1);
  EXPECT_NE(starved.err.find(message), std::string::npos) << starved.err;
}

}  // namespace

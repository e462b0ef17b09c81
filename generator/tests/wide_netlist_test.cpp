// Netlists whose covers are wide or whose sums of products are huge: read
// in memory proportional to the netlist, refused when a cover is too large
// to print, and ended cleanly when memory runs out. The runs go in a child
// process under an address-space limit.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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

// Input i's name, x00000 to x99999: the names sort as the numbers do.
std::string padded_name(int i) {
  const std::string number = std::to_string(i);
  return "x" + std::string(5 - number.size(), '0') + number;
}

// One cover of a single row over n inputs whose names sort in cover order:
// each literal lands below the cube built so far.
using harness::files_in;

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

// The same with each literal absent `absent` times in a hundred: far more
// disjoint cubes for the same netlist.
std::string sparse_rows_cover(int rows, int n, unsigned seed, unsigned absent = 50) {
  std::string names;
  for (int i = 0; i < n; ++i) names += " x" + std::to_string(i);
  std::string text = ".model sparse\n.inputs" + names + "\n.outputs y\n.names" + names + " y\n";
  std::mt19937 random(seed);
  for (int r = 0; r < rows; ++r) {
    for (int i = 0; i < n; ++i) text += random() % 100 < absent ? '-' : "01"[random() % 2];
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
// the prime cover of 400 random rows over 16 inputs is past the bound of
// level 2 (level 1 written); a cover of 2,000 inputs in one row, or of 100
// rows over 40 inputs, is written at level 2.
TEST(wide_netlists, covers_step_down_a_level_at_a_time) {
  SKIP_UNDER_ADDRESS_SANITIZER();
  struct step_case {
    std::string netlist;
    int written;
  };
  const std::vector<step_case> cases = {{many_rows_cover(400, 16, 7), 1},
                                        {one_row_cover(2000), 2},
                                        {many_rows_cover(100, 40, 7), 2}};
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
    if (c.written == 2) {
      EXPECT_EQ(r.err.find("too large"), std::string::npos) << r.err;
    } else {
      // one line for the equation, however many targets print it
      const size_t first = r.err.find(note);
      EXPECT_NE(first, std::string::npos) << r.err;
      EXPECT_EQ(r.err.find(note, first + 1), std::string::npos) << r.err;
    }
    EXPECT_EQ(lustre_equation(harness::read_file(work.file("x.lus"))), lower);
    EXPECT_NE(harness::read_file(work.file("x.tex")).find("\\end{document}"), std::string::npos);
  }
}

// A cover that steps down is named once for all the targets, by the
// netlist's own name: y is read by z here, so that SystemC writes it
// through a member of another name.
TEST(wide_netlists, stepped_down_cover_is_named_once_as_the_netlist_names_it) {
  std::string netlist = many_rows_cover(400, 16, 7);
  netlist.replace(netlist.find(".outputs y"), 10, ".outputs y z");
  netlist.insert(netlist.find(".end"), ".names y x0 z\n11 1\n");
  harness::scratch work("wide");
  harness::write_file(work.file("x.blif"), netlist);
  const std::string note = "the sum of products of equation \"y\" is too large to print at "
                           "level 2: written at level 1\n";
  for (const std::vector<std::string>& targets :
       {std::vector<std::string>{"-systemc"}, every_target}) {
    std::vector<std::string> args = {"x", "-O2"};
    args.insert(args.end(), targets.begin(), targets.end());
    const limited_run r = run_limited(args, work.path(), RLIM_INFINITY);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(note), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("too large", r.err.find("too large") + 1), std::string::npos) << r.err;
    EXPECT_NE(harness::read_file(work.file("x_sc.cc")).find("y_1 = "), std::string::npos);
  }
}

// The lines of an error stream that name a file that cannot be written.
std::vector<std::string> cannot_write_lines(const std::string& err) {
  std::vector<std::string> lines;
  for (size_t at = err.find("cannot write file "); at != std::string::npos;
       at = err.find("cannot write file ", at + 1))
    lines.push_back(err.substr(at, err.find('\n', at) - at));
  return lines;
}

// The line that names a target refused for the cover of y.
std::string refused_line(const std::string& file, const std::string& levels_tried) {
  return "cannot write file " + file + ": the sum of products of equation \"y\" is too large "
         "to print at " + levels_tried;
}

// Covers that level 0 cannot print: every target that prints them is
// refused, named and removed (an older file goes with it), before any cube
// is taken, so in a small address space; the C target, which prints no
// cover, is written, and the run ends with status 1. 200 rows over 49
// inputs, half the literals absent (a 10 KB netlist): 730,000 disjoint
// cubes of 34 literals, whose chains pass the bound eight times over; 500
// rows, 40 in a hundred absent: some 300,000 cubes whose chains pass it
// less than eight times, but whose chain nodes pass it four times (taking
// them, cube after cube, fills some 120 MB before the bound stops it).
// Asked at level 2, the message names the three levels tried.
TEST(wide_netlists, cover_past_level_0_is_refused_before_its_cubes) {
  struct refused_case {
    int rows;
    unsigned absent;
    rlim_t space;
    const char* level;
    const char* levels_tried;
  };
  for (const refused_case& c :
       {refused_case{200, 50, rlim_t(192) << 20, "-O0", "level 0"},
        refused_case{500, 40, rlim_t(64) << 20, "-O0", "level 0"},
        refused_case{200, 50, rlim_t(192) << 20, "-O2", "levels 2, 1 and 0"}}) {
    const std::string what = std::to_string(c.rows) + " rows, " + c.level;
    harness::scratch work("wide");
    harness::write_file(work.file("x.blif"), sparse_rows_cover(c.rows, 49, 1, c.absent));
    harness::write_file(work.file("x.lus"), "an older text\n");
#if defined(__SANITIZE_ADDRESS__)
    const rlim_t space = RLIM_INFINITY;
#else
    const rlim_t space = c.space;
#endif
    const limited_run r =
        run_limited({"x", "-c", "-lustre", "-doc", c.level}, work.path(), space);
    EXPECT_EQ(r.status, 1) << what;
    EXPECT_EQ(cannot_write_lines(r.err),
              (std::vector<std::string>{refused_line("x.lus", c.levels_tried),
                                        refused_line("x.doc", c.levels_tried)}))
        << what << r.err;
    EXPECT_NE(harness::read_file(work.file("x.c")).find("void x_automaton("), std::string::npos)
        << what;
    EXPECT_EQ(files_in(work.path()), (std::vector<std::string>{"x.blif", "x.c", "x.h", "x.log"}))
        << what;
  }
}

// The or of n inputs written as n rows of one literal each, the names of
// the inputs sorting in cover order.
std::string or_rows_cover(int n) {
  std::string names;
  for (int i = 0; i < n; ++i) names += " " + padded_name(i);
  std::string text = ".model wide\n.inputs" + names + "\n.outputs y\n.names" + names + " y\n";
  for (int i = 0; i < n; ++i) text += std::string(i, '-') + '1' + std::string(n - i - 1, '-') + " 1\n";
  return text + ".end\n";
}

// Its disjoint cover in Lustre: the k-th cube is input k with every input
// before it negated, n (n + 3) / 2 cubes and literals in all.
std::string or_rows_equation(int n) {
  std::string text = "y = ";
  for (int k = 0; k < n; ++k) {
    if (k > 0) text += " or ";
    for (int i = 0; i < k; ++i) text += "not " + padded_name(i) + " and ";
    text += padded_name(k);
  }
  return text + ";";
}

// A disjoint cover is written at level 0 when what it prints fits the bound
// (2^22, a unit a cube and a literal), however its cubes are taken, and
// refused only past it. The or of n one-literal rows prints n (n + 3) / 2
// units, so up to 2,894 rows: taking the cubes of 550 rows one by one makes
// more nodes than the bound on the way; the chains of 600 and 1,000 rows
// pass the bound eight times over; the chain nodes of 2,000 rows pass it;
// 3,000 rows (4.5 million units) are refused before their first cube.
TEST(wide_netlists, or_of_one_literal_rows_is_written_while_its_text_fits) {
  for (const int n : {550, 600, 1000, 2000, 3000}) {
    const bool fits = int64_t(n) * (n + 3) / 2 <= int64_t(1) << 22;
    harness::scratch work("wide");
    harness::write_file(work.file("x.blif"), or_rows_cover(n));
    const limited_run r = run_limited({"x", "-lustre", "-O0"}, work.path(), RLIM_INFINITY);
    if (fits) {
      EXPECT_EQ(r.status, 0) << n << " rows: " << r.err;
      EXPECT_EQ(r.err.find("too large"), std::string::npos) << n << " rows: " << r.err;
      EXPECT_TRUE(lustre_equation(harness::read_file(work.file("x.lus"))) == or_rows_equation(n))
          << n << " rows";
    } else {
      EXPECT_EQ(r.status, 1) << n << " rows";
      EXPECT_EQ(cannot_write_lines(r.err),
                std::vector<std::string>{refused_line("x.lus", "level 0")})
          << n << " rows: " << r.err;
      EXPECT_FALSE(harness::file_exists(work.file("x.lus"))) << n << " rows";
    }
  }
}

// Its expanded cover in Lustre: one cube a row, each one input.
std::string or_inputs_equation(int n) {
  std::string text = "y = ";
  for (int k = 0; k < n; ++k) text += (k > 0 ? " or " : "") + padded_name(k);
  return text + ";";
}

// The expanded cover of the same or is its n inputs, one cube each, some
// 8 n characters: written at level 1 as asked, for every n. Each literal
// of a disjoint cube is tried from where the literals above it, as
// decided, lead in the diagram, not from its top through the literals
// already dropped: some n^2 steps in all, where from the top they were
// n^3 / 6 and passed level 1's bound from 1,200 rows on (the cover then
// stepped down to level 0, megabytes of text).
TEST(wide_netlists, or_of_one_literal_rows_is_written_at_level_1) {
  for (const int n : {1000, 1200, 1500}) {
    harness::scratch work("wide");
    harness::write_file(work.file("x.blif"), or_rows_cover(n));
    const limited_run r = run_limited({"x", "-lustre", "-O1"}, work.path(), RLIM_INFINITY);
    EXPECT_EQ(r.status, 0) << n << " rows: " << r.err;
    EXPECT_EQ(r.err.find("too large"), std::string::npos) << n << " rows: " << r.err;
    EXPECT_TRUE(lustre_equation(harness::read_file(work.file("x.lus"))) == or_inputs_equation(n))
        << n << " rows";
  }
}

// A refused cover refuses the targets that print covers (Lustre, Esterel,
// qv, SystemC, doc, LaTeX), each named once in the order of the targets
// and removed with both files of a pair; the others (C, C#, VHDL, and the
// empty ZUV file) are written whatever their place in that order. 100 rows
// over 49 inputs, half the literals absent: refused at level 0 in a tenth
// of a second.
TEST(wide_netlists, refused_cover_removes_only_the_targets_that_print_it) {
  struct target {
    const char* option;
    std::vector<std::string> files;
    bool prints_covers;
  };
  const std::vector<target> targets = {
      {"-zuv", {"x.ba"}, false},        {"-lustre", {"x.lus"}, true},
      {"-esterel", {"x.strl"}, true},   {"-qv", {"x.qv"}, true},
      {"-c", {"x.c", "x.h"}, false},    {"-cs", {"x.cs"}, false},
      {"-vhdl", {"x.vhd"}, false},      {"-systemc", {"x_sc.cc", "x_sc.h"}, true},
      {"-doc", {"x.doc"}, true},        {"-latex", {"x.tex"}, true}};
  struct mix_case {
    std::vector<std::string> options;
    bool older_files;  // every file of the targets there before the run
  };
  const std::vector<mix_case> cases = {
      {{"-lustre", "-c"}, true},
      {{"-lustre", "-c"}, false},
      {{"-c", "-cs", "-vhdl", "-lustre", "-esterel"}, true},
      {{"-latex", "-doc", "-systemc", "-qv", "-zuv", "-vhdl"}, true},
      {{"-systemc", "-cs"}, false},
      {{"-cs", "-vhdl"}, true}};
  const std::string netlist = sparse_rows_cover(100, 49, 1);
  for (const mix_case& c : cases) {
    std::string what;
    for (const std::string& option : c.options) what += option + " ";
    what += c.older_files ? "(older files)" : "(no older files)";
    harness::scratch work("wide");
    harness::write_file(work.file("x.blif"), netlist);
    std::vector<std::string> args = {"x"}, refused, expected_files = {"x.blif", "x.log"};
    for (const target& t : targets) {
      if (std::find(c.options.begin(), c.options.end(), t.option) == c.options.end()) continue;
      args.push_back(t.option);
      if (t.prints_covers) refused.push_back(refused_line(t.files[0], "level 0"));
      for (const std::string& file : t.files) {
        if (c.older_files) harness::write_file(work.file(file), "an older text\n");
        if (!t.prints_covers) expected_files.push_back(file);
      }
    }
    std::sort(expected_files.begin(), expected_files.end());
    const limited_run r = run_limited(args, work.path(), RLIM_INFINITY);
    EXPECT_EQ(r.status, refused.empty() ? 0 : 1) << what << r.err;
    EXPECT_EQ(cannot_write_lines(r.err), refused) << what << r.err;
    EXPECT_EQ(files_in(work.path()), expected_files) << what;
    for (const std::string& file : expected_files)
      EXPECT_NE(harness::read_file(work.file(file)), "an older text\n") << what << file;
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

// A cover of twelve inputs and forty rows whose prime cover, worked out as
// written, passed the bound of level 2 and stepped down to level 1: now
// written at level 2 with no word on the error stream, its text the cover
// of the algorithm cube for cube (here the expanded cover, shorter than the
// prime cover).
TEST(wide_netlists, cover_of_forty_rows_is_written_at_level_2) {
  const std::vector<std::string> rows = {
      "000-101-1--1",
      "-0-00---1---",
      "--0---00-0-1",
      "-0011-0--101",
      "101000-001-1",
      "00-10-001100",
      "-1-00-00--11",
      "0--10-000-1-",
      "11000010--10",
      "0-1-11011111",
      "1--1-0010-00",
      "01-100000-0-",
      "00-11--01001",
      "--0-00100---",
      "-100-011--11",
      "-010111-1001",
      "01-1-00---1-",
      "--110-00-010",
      "11-00---11-1",
      "10-01---1011",
      "-000-1--1110",
      "-0-10101-10-",
      "-01---1001-0",
      "10-00010--01",
      "0-0-1-00-000",
      "1-10-11-01--",
      "1-111-0-0010",
      "-00-1---1-00",
      "0---0100-1--",
      "--01-1-100--",
      "-00-10-11-0-",
      "1001--1-0111",
      "-0011-00-100",
      "-1-1000-0---",
      "---111-0---1",
      "1-0-1111-110",
      "1-0--11-11-0",
      "--000-00-101",
      "--01-10011--",
      "-0000010001-",
  };
  const std::vector<std::string> cubes = {
      "i0 and i10 and not i11 and not i2 and not i3 and not i4 and not i5 and i6 and not i7",
      "i0 and i11 and not i3 and not i4 and i8 and i9",
      "i0 and not i1 and i10 and i11 and not i2 and i3 and i6 and not i8 and i9",
      "i0 and not i1 and i10 and i11 and not i3 and i8 and not i9",
      "i0 and i10 and not i11 and i2 and i3 and i4 and not i6 and not i8 and not i9",
      "i0 and i10 and not i11 and not i2 and i4 and i5 and i6 and i7 and i9",
      "i0 and not i1 and not i10 and i11 and not i3 and not i4 and not i5 and i6 and not i7",
      "i0 and not i1 and i11 and i2 and not i3 and not i4 and not i5 and not i7 and i9",
      "not i1 and not i10 and i3 and not i4 and i5 and not i6 and i7 and i9",
      "i0 and i2 and not i3 and i5 and i6 and not i8 and i9",
      "not i1 and not i10 and not i2 and i3 and i4 and not i6 and not i7 and i9",
      "i0 and not i11 and not i2 and i5 and i6 and i8 and i9",
      "i0 and not i10 and not i11 and i3 and not i5 and not i6 and i7 and not i8",
      "i1 and i10 and i11 and not i3 and not i4 and not i6 and not i7",
      "i1 and i10 and i11 and not i2 and not i3 and not i5 and i6 and i7",
      "not i0 and i1 and i10 and i3 and not i5 and not i6",
      "i1 and i3 and not i4 and not i5 and not i6 and not i8",
      "not i0 and i10 and i11 and i2 and i4 and i5 and not i6 and i7 and i8 and i9",
      "i10 and not i11 and i2 and i3 and not i4 and not i6 and not i7 and not i9",
      "not i2 and i3 and i5 and not i6 and not i7 and i8 and i9",
      "not i0 and i10 and i3 and not i4 and not i6 and not i7 and not i8",
      "not i1 and not i11 and not i2 and not i3 and i5 and i8 and i9",
      "not i0 and not i1 and not i10 and i11 and i3 and i4 and not i7 and i8 and not i9",
      "not i1 and not i10 and i11 and i2 and not i3 and i5 and i6 and i8 and not i9",
      "i11 and i3 and i4 and i5 and not i7",
      "not i1 and not i10 and i11 and not i2 and i3 and i4 and not i6 and i9",
      "not i0 and not i1 and i11 and not i2 and i4 and not i5 and i6 and i8",
      "i11 and not i2 and not i6 and not i7 and not i9",
      "not i10 and i11 and not i2 and not i3 and not i4 and not i6 and not i7",
      "not i1 and not i11 and i2 and i6 and not i7 and not i8 and i9",
      "not i1 and not i10 and not i2 and i4 and not i5 and i7 and i8",
      "not i2 and i3 and i5 and i7 and not i8 and not i9",
      "not i2 and not i4 and not i5 and i6 and not i7 and not i8",
      "not i0 and not i1 and not i10 and not i11 and not i4 and not i6 and not i7 and i8 and i9",
      "not i1 and not i10 and not i11 and not i2 and i4 and i8",
      "not i0 and not i10 and not i2 and i4 and not i6 and not i7 and not i9",
      "not i0 and not i4 and i5 and not i6 and not i7 and i9",
      "not i1 and not i3 and not i4 and i8",
  };
  std::string netlist =
      ".model r\n.inputs i0 i1 i2 i3 i4 i5 i6 i7 i8 i9 i10 i11\n.outputs y\n"
      ".names i0 i1 i2 i3 i4 i5 i6 i7 i8 i9 i10 i11 y\n";
  for (const std::string& row : rows) netlist += row + " 1\n";
  netlist += ".end\n";
  std::string expected = "y = ";
  for (size_t k = 0; k < cubes.size(); ++k) expected += (k ? " or " : "") + cubes[k];
  expected += ";";
  harness::scratch work("wide");
  harness::write_file(work.file("x.blif"), netlist);
  const limited_run r = run_limited({"x", "-lustre", "-O2"}, work.path(), RLIM_INFINITY);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("written at level"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("too large"), std::string::npos) << r.err;
  EXPECT_EQ(lustre_equation(harness::read_file(work.file("x.lus"))), expected);
}

// A function that would keep more nodes than the bound taken from the
// memory (set small here through the environment) stops the read: the
// cover's output and the line of its .names are named, status 1, no
// target written.
TEST(wide_netlists, function_past_the_node_bound_stops_the_read) {
  harness::scratch work("wide");
  harness::write_file(work.file("x.blif"), many_rows_cover(60, 30, 7));
  setenv("TORVANE_MESQUEL_NODE_BOUND", "200", 1);
  const limited_run r = run_limited({"x", "-c", "-lustre"}, work.path(), RLIM_INFINITY);
  unsetenv("TORVANE_MESQUEL_NODE_BOUND");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("the function of a cover needs more than 200 BDD nodes"),
            std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Found Signal: \"y\" on line 4"), std::string::npos) << r.err;
  // once, with no display to show it in
  EXPECT_EQ(r.err.find("needs more than", r.err.find("needs more than") + 1), std::string::npos)
      << r.err;
  EXPECT_FALSE(harness::file_exists(work.file("x.c")));
  EXPECT_FALSE(harness::file_exists(work.file("x.lus")));
  // under the bound that the memory gives, the same netlist is written
  const limited_run whole = run_limited({"x", "-c"}, work.path(), RLIM_INFINITY);
  EXPECT_EQ(whole.status, 0) << whole.err;
}

// Memory that runs out while a target is written ends the run with the
// message and status 1; that target's new file is removed (an older one
// stays as it was), the targets written before stay whole.
TEST(wide_netlists, out_of_memory_leaves_no_half_written_target) {
  SKIP_UNDER_ADDRESS_SANITIZER();
  harness::scratch work("wide");
  harness::write_file(work.file("x.blif"), many_rows_cover(500, 49, 7));
  ASSERT_EQ(run_limited({"x", "-c"}, work.path(), RLIM_INFINITY).status, 0);
  const std::string c_text = harness::read_file(work.file("x.c"));
  harness::write_file(work.file("x_sc.cc"), "an older text\n");
  // (64 MB: the C target fits in some 24 MB, the SystemC target, whose
  // disjoint cover of this function is written after it, needs some 130 MB)
  const limited_run r = run_limited({"x", "-c", "-systemc"}, work.path(), rlim_t(64) << 20);
  EXPECT_EQ(r.status, 1);
  const std::string message = "mesquel: out of memory, run stopped!\n";
  ASSERT_GE(r.err.size(), message.size()) << r.err;
  EXPECT_EQ(r.err.substr(r.err.size() - message.size()), message) << r.err;
  EXPECT_EQ(harness::read_file(work.file("x_sc.cc")), "an older text\n");
  EXPECT_FALSE(harness::file_exists(work.file("x_sc.h")));
  EXPECT_EQ(harness::read_file(work.file("x.c")), c_text);
  EXPECT_EQ(files_in(work.path()),
            (std::vector<std::string>{"x.blif", "x.c", "x.h", "x.log", "x_sc.cc"}));

  // so little memory that not even the netlist can be read (the program
  // starts, loading no toolkit, and reads in some 24 MB of address space)
  const limited_run starved = run_limited({"x", "-c"}, work.path(), rlim_t(16) << 20);
  EXPECT_EQ(starved.status, 1);
  EXPECT_NE(starved.err.find(message), std::string::npos) << starved.err;
}

}  // namespace

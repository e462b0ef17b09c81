// The command line of mesquel: messages, exit statuses, the files a run
// writes and leaves alone, and the runs that must write no target.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "harness.h"
#include "required_tools.h"

namespace {

using harness::run;
using harness::run_result;

const std::string data = std::string(TEST_DATA_DIR) + "/mesquel/";

run_result mesquel(const std::vector<std::string>& args, const std::string& dir) {
  std::vector<std::string> argv = {MESQUEL_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return run(argv, dir);
}

void copy_netlist(const std::string& name, const std::string& dir, const std::string& as) {
  std::filesystem::copy_file(data + name, dir + "/" + as + ".blif");
}

using harness::files_in;

TEST(mesquel_cli, usage_help_and_version) {
  harness::scratch work("cli");
  run_result r = mesquel({}, work.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("missing input filename in parameter !"), std::string::npos);
  r = mesquel({"-h"}, work.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("        mesquel: target generation from blif\n"), std::string::npos);
  EXPECT_NE(r.err.find("      -latex : generate a doc file in latex format"), std::string::npos);
  r = mesquel({"-v", "whatever"}, work.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("mesquel : version  1.0.1"), std::string::npos);
  EXPECT_TRUE(files_in(work.path()).empty());
}

TEST(mesquel_cli, unknown_option_opens_no_file) {
  harness::scratch work("cli");
  copy_netlist("comb.blif", work.path(), "x");
  for (const char* option : {"-h", "-C", "lustre", "-O3"}) {
    const run_result r = mesquel({"x", "-c", option}, work.path());
    EXPECT_EQ(r.status, 1) << option;
    EXPECT_NE(r.err.find(std::string("`") + option +
                         "' unknown option: try mesquel -h to known the list ..."),
              std::string::npos)
        << r.err;
  }
  EXPECT_EQ(files_in(work.path()), std::vector<std::string>{"x.blif"});
}

TEST(mesquel_cli, base_name_alone_writes_the_log_only) {
  harness::scratch work("cli");
  copy_netlist("comb.blif", work.path(), "x");
  const run_result r = mesquel({"x"}, work.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(files_in(work.path()), (std::vector<std::string>{"x.blif", "x.log"}));
}

TEST(mesquel_cli, every_option_writes_its_files) {
  harness::scratch work("cli");
  copy_netlist("state_output.blif", work.path(), "x");
  const run_result r = mesquel({"x", "-zuv", "-lustre", "-esterel", "-qv", "-c", "-cs", "-vhdl",
                                "-systemc", "-doc", "-latex", "-awaited", "-O2"},
                               work.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(files_in(work.path()),
            (std::vector<std::string>{"x.ba", "x.blif", "x.c", "x.cs", "x.doc", "x.h", "x.log",
                                      "x.lus", "x.qv", "x.strl", "x.tex", "x.vhd", "x_sc.cc",
                                      "x_sc.h"}));
  EXPECT_TRUE(harness::read_file(work.file("x.ba")).empty());
  EXPECT_NE(r.err.find("to do !\n"), std::string::npos);
  EXPECT_NE(r.err.find("A REVOIR ...\n"), std::string::npos);
  EXPECT_NE(r.out.find("nb_var locale detecte: "), std::string::npos);
}

TEST(mesquel_cli, last_level_counts_and_repeated_options_write_once) {
  harness::scratch work("cli");
  copy_netlist("constants.blif", work.path(), "x");
  ASSERT_EQ(mesquel({"x", "-doc", "-doc", "-O2", "-O0"}, work.path()).status, 0);
  const std::string twice = harness::read_file(work.file("x.doc"));
  ASSERT_EQ(mesquel({"x", "-doc"}, work.path()).status, 0);
  EXPECT_EQ(twice, harness::read_file(work.file("x.doc")));
  EXPECT_NE(twice.find("module: x\n"), std::string::npos);
}

TEST(mesquel_cli, missing_netlist_leaves_an_empty_log) {
  harness::scratch work("cli");
  const run_result r = mesquel({"x", "-c"}, work.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("file x.blif not found"), std::string::npos);
  EXPECT_EQ(files_in(work.path()), std::vector<std::string>{"x.log"});
  EXPECT_TRUE(harness::read_file(work.file("x.log")).empty());
}

// A netlist path that is a folder is a netlist not found.
TEST(mesquel_cli, netlist_that_is_a_folder_is_not_found) {
  harness::scratch work("cli");
  std::filesystem::create_directory(work.file("x.blif"));
  const run_result r = mesquel({"x", "-c"}, work.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("file x.blif not found"), std::string::npos) << r.err;
  EXPECT_FALSE(harness::file_exists(work.file("x.c")));
}

// A log that cannot be opened (a folder) or written (a full disk) fails the
// run, is named, and no target is written. The netlist's carriage returns
// are what the scanner writes to the log.
TEST(mesquel_cli, unwritable_log_fails) {
  const bool full_disk = std::filesystem::exists("/dev/full");
  for (const bool folder : {true, false}) {
    if (!folder && !full_disk) continue;
    harness::scratch work("cli");
    std::ofstream(work.file("x.blif"), std::ios::binary)
        << ".model m\r\n.inputs a\r\n.outputs x\r\n.names a x\r\n0 1\r\n.end\r\n";
    if (folder)
      std::filesystem::create_directory(work.file("x.log"));
    else
      std::filesystem::create_symlink("/dev/full", work.file("x.log"));
    const run_result r = mesquel({"x", "-c", "-lustre"}, work.path());
    EXPECT_EQ(r.status, 1) << folder;
    EXPECT_NE(r.err.find("cannot write file x.log"), std::string::npos) << r.err;
    EXPECT_FALSE(harness::file_exists(work.file("x.c"))) << folder;
    EXPECT_FALSE(harness::file_exists(work.file("x.lus"))) << folder;
  }
}

// A netlist that is not read to its end, or that has no emission order,
// fails the run and writes no target.
TEST(mesquel_cli, rejected_netlists_write_no_target) {
  struct rejected {
    const char* file;
    const char* message;
  };
  const rejected cases[] = {
      {"syntax_error.blif", "parsing error in file x.blif"},
      {"inconsistent.blif", "sets of inputs and outputs are not exclusive"},
      {"outside_subset.blif", " --> Found Signal: \"a[0]\" on line 3\n"},
      {"cycle.blif", "combinational cycle"},
  };
  for (const rejected& c : cases) {
    harness::scratch work("cli");
    copy_netlist(c.file, work.path(), "x");
    const run_result r = mesquel({"x", "-c", "-lustre", "-vhdl"}, work.path());
    EXPECT_EQ(r.status, 1) << c.file;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.file << ": " << r.err;
    EXPECT_EQ(files_in(work.path()), (std::vector<std::string>{"x.blif", "x.log"})) << c.file;
    // only a syntax error adds the parsing error message to the reader's own
    EXPECT_EQ(r.err.find("parsing error in file") != std::string::npos,
              std::string(c.file) == "syntax_error.blif")
        << c.file << ": " << r.err;
  }
}

// Netlists as yosys writes them leave the subset that mesquel reads: the
// run fails with a message naming the first word outside it (a name of a
// bus bit or of yosys' own signals, a .subckt) and its line, and writes no
// target.
TEST(mesquel_cli, netlists_as_yosys_writes_them_are_refused) {
  REQUIRE_TOOLS("yosys");
  struct design {
    const char* verilog;
    const char* script;  // before write_blif
    const char* first;   // the first word outside the subset
  };
  const design designs[] = {
      {"module top(input clk, input a, output reg q);\n"
       "  always @(posedge clk) q <= q ^ a;\nendmodule\n",
       "proc", ".subckt"},
      {"module top(input clk, input a, output reg q);\n"
       "  always @(posedge clk) q <= q ^ a;\nendmodule\n",
       "synth -top top", "$0\\q[0:0]"},
      {"module top(input clk, input [3:0] a, output reg [3:0] q);\n"
       "  always @(posedge clk) q <= q ^ a;\nendmodule\n",
       "synth -top top", "a[0]"},
  };
  for (const design& d : designs) {
    harness::scratch work("cli");
    harness::write_file(work.file("top.v"), d.verilog);
    const run_result y = harness::run(
        {"yosys", "-q", "-p",
         std::string("read_verilog top.v; ") + d.script + "; write_blif -impltf x.blif"},
        work.path());
    ASSERT_EQ(y.status, 0) << y.err;
    // the line of the word's first appearance
    std::istringstream lines(harness::read_file(work.file("x.blif")));
    std::size_t line_no = 0, found = 0;
    for (std::string line; found == 0 && std::getline(lines, line);) {
      ++line_no;
      std::istringstream words(line);
      for (std::string w; found == 0 && words >> w;)
        if (w == d.first) found = line_no;
    }
    ASSERT_NE(found, 0u) << d.first;
    const run_result r = mesquel({"x", "-c", "-vhdl"}, work.path());
    EXPECT_EQ(r.status, 1) << d.script;
    EXPECT_NE(r.err.find(std::string(": \"") + d.first + "\" on line " + std::to_string(found) + "\n"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(harness::file_exists(work.file("x.c")));
    EXPECT_FALSE(harness::file_exists(work.file("x.vhd")));
  }
}

TEST(mesquel_cli, combinational_cycle_names_its_equations) {
  harness::scratch work("cli");
  copy_netlist("cycle.blif", work.path(), "x");
  const run_result r = mesquel({"x", "-c"}, work.path());
  EXPECT_EQ(r.status, 1);
  const std::string line = r.err.substr(r.err.find("combinational cycle"));
  for (const char* name : {" w", " y", " z"})
    EXPECT_NE(line.find(name), std::string::npos) << line;
  EXPECT_EQ(line.find(" a"), std::string::npos) << line;
}

// Two cycles, each read by a chain of gates, and a gate reading both
// chains: the report names the members of the cycles and nothing that is
// only downstream of them.
TEST(mesquel_cli, combinational_cycles_behind_chains_name_only_their_members) {
  harness::scratch work("cli");
  std::string blif = ".model chains\n.inputs a\n.outputs o\n";
  blif += ".names a y x\n11 1\n.names x y\n0 1\n";  // x and y read each other
  blif += ".names p q\n1 1\n.names q a p\n1- 1\n-1 1\n";  // and so do p and q
  for (const char* cycle : {"x", "q"}) {
    std::string prev = cycle;
    for (int k = 0; k < 50; ++k) {
      const std::string gate = prev + "_" + std::to_string(k);
      blif += ".names " + prev + " " + gate + "\n0 1\n";
      prev = gate;
    }
  }
  blif += ".names x_0 q_49 o\n11 1\n.end\n";
  harness::write_file(work.file("x.blif"), blif);
  const run_result r = mesquel({"x", "-c"}, work.path());
  EXPECT_EQ(r.status, 1);
  const size_t at = r.err.find("combinational cycle in file x.blif through:");
  ASSERT_NE(at, std::string::npos) << r.err;
  std::istringstream line(r.err.substr(at, r.err.find('\n', at) - at));
  std::vector<std::string> words{std::istream_iterator<std::string>(line), {}};
  std::vector<std::string> names(words.begin() + 6, words.end());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"p", "q", "x", "y"})) << r.err;
}

// An output file that cannot be written fails the run, names the file and
// leaves no part of the target behind.
TEST(mesquel_cli, unwritable_target_fails_and_leaves_nothing) {
  harness::scratch work("cli");
  copy_netlist("comb.blif", work.path(), "x");
  std::filesystem::create_directory(work.file("x.h"));  // the C header cannot be opened
  const run_result r = mesquel({"x", "-lustre", "-c", "-vhdl"}, work.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("x.h"), std::string::npos) << r.err;
  EXPECT_FALSE(harness::file_exists(work.file("x.c")));
  EXPECT_FALSE(harness::file_exists(work.file("x.vhd")));
  EXPECT_TRUE(harness::file_exists(work.file("x.lus")));  // written before, whole
}

// A run over the files of an earlier, larger run leaves exactly what a run
// into an empty folder writes: the old files are written over in place and
// their old tails are cut off.
TEST(mesquel_cli, rerun_over_larger_files_leaves_only_the_new_texts) {
  const std::vector<std::string> every = {"x",  "-zuv", "-lustre", "-esterel", "-qv", "-c",
                                          "-cs", "-vhdl", "-systemc", "-doc", "-latex"};
  harness::scratch fresh("cli"), reused("cli");
  copy_netlist("comb.blif", fresh.path(), "x");
  ASSERT_EQ(mesquel(every, fresh.path()).status, 0);
  std::filesystem::copy_file(std::string(TEST_DATA_DIR) + "/iscas89/s1423.blif",
                             reused.file("x.blif"));
  ASSERT_EQ(mesquel(every, reused.path()).status, 0);
  std::filesystem::remove(reused.file("x.blif"));
  copy_netlist("comb.blif", reused.path(), "x");
  ASSERT_EQ(mesquel(every, reused.path()).status, 0);
  ASSERT_EQ(files_in(reused.path()), files_in(fresh.path()));
  for (const std::string& name : files_in(fresh.path()))
    EXPECT_EQ(harness::read_file(reused.file(name)), harness::read_file(fresh.file(name))) << name;
}

// A target path that is a folder of the user's stays a folder: the failed
// run removes only what it wrote.
TEST(mesquel_cli, failed_target_leaves_a_folder_in_its_place) {
  harness::scratch work("cli");
  copy_netlist("comb.blif", work.path(), "x");
  std::filesystem::create_directory(work.file("x.lus"));
  std::filesystem::create_directory(work.file("x_sc.h"));
  run_result r = mesquel({"x", "-lustre"}, work.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot write file x.lus"), std::string::npos) << r.err;
  EXPECT_TRUE(std::filesystem::is_directory(work.file("x.lus")));
  r = mesquel({"x", "-systemc"}, work.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(std::filesystem::is_directory(work.file("x_sc.h")));
  EXPECT_FALSE(harness::file_exists(work.file("x_sc.cc")));
}

// A target that opens but cannot be written to its end (a full disk) fails
// the run, and none of the target's files stays.
TEST(mesquel_cli, target_on_a_full_disk_fails) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  harness::scratch work("cli");
  copy_netlist("comb.blif", work.path(), "x");
  std::filesystem::create_symlink("/dev/full", work.file("x.h"));
  const run_result r = mesquel({"x", "-c", "-lustre"}, work.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot write file x.h"), std::string::npos) << r.err;
  EXPECT_FALSE(harness::file_exists(work.file("x.c")));
  EXPECT_TRUE(harness::file_exists(work.file("x.lus")));
}

// A folder that does not exist: nothing is written, the run fails.
TEST(mesquel_cli, base_name_in_a_missing_folder_fails) {
  harness::scratch work("cli");
  const run_result r = mesquel({"nowhere/x", "-c"}, work.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("file nowhere/x.blif not found"), std::string::npos) << r.err;
}

// A base name that is a path: the files go there, the identifiers take its
// last component.
TEST(mesquel_cli, base_name_path) {
  harness::scratch work("cli");
  std::filesystem::create_directory(work.file("sub"));
  copy_netlist("comb.blif", work.path() + "/sub", "adder");
  const run_result r = mesquel({"sub/adder", "-c", "-systemc", "-vhdl", "-lustre"}, work.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string c = harness::read_file(work.file("sub/adder.c"));
  EXPECT_NE(c.find("void adder_automaton(int adder_a, int adder_b, int adder_cin, int *adder_cout, "
                   "int *adder_sum)"),
            std::string::npos)
      << c;
  EXPECT_NE(harness::read_file(work.file("sub/adder_sc.cc")).find("#include \"adder_sc.h\""),
            std::string::npos);
  EXPECT_NE(harness::read_file(work.file("sub/adder.vhd")).find("entity adder is"),
            std::string::npos);
  EXPECT_EQ(harness::read_file(work.file("sub/adder.lus")).rfind("node adder(a, b, cin: bool)", 0),
            0u);
}

}  // namespace

namespace {

// A base name is a file name: whatever it holds, it only ever reaches the
// files as an identifier made from it, as escaped text, or as a broken file
// name, never as a line of code.
TEST(mesquel_cli, base_name_cannot_inject_code) {
  harness::scratch work("cli");
  const std::string base = "inj\n#error boom\n-- x\n\\end{document}";
  copy_netlist("comb.blif", work.path(), base);
  const run_result r = mesquel({base, "-lustre", "-esterel", "-qv", "-c", "-cs", "-vhdl", "-latex"},
                               work.path());
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* suffix : {".lus", ".strl", ".qv", ".c", ".h", ".cs", ".vhd", ".tex"}) {
    const std::string text = harness::read_file(work.file(base + suffix));
    ASSERT_FALSE(text.empty()) << suffix;
    EXPECT_EQ(text.find("\n#error boom"), std::string::npos) << suffix;
    if (std::string(suffix) == ".vhd") {
      EXPECT_EQ(text.find("\n-- x"), std::string::npos);
    }
    if (std::string(suffix) == ".tex") {
      EXPECT_EQ(text.find("\n\\end{document}}"), std::string::npos);
    }
  }
}

// The SystemC implementation includes its header by file name: a base name
// with a line end or a double quote cannot be named in an include, and the
// run fails without writing that pair (the targets before it are whole).
TEST(mesquel_cli, systemc_header_that_no_include_can_name) {
  for (const std::string base : {"inj\n#error boom", "q\"x"}) {
    harness::scratch work("cli");
    copy_netlist("comb.blif", work.path(), base);
    const run_result r = mesquel({base, "-systemc", "-latex", "-c"}, work.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write file " + base + "_sc.cc"), std::string::npos) << r.err;
    EXPECT_FALSE(harness::file_exists(work.file(base + "_sc.cc")));
    EXPECT_FALSE(harness::file_exists(work.file(base + "_sc.h")));
    EXPECT_FALSE(harness::file_exists(work.file(base + ".tex")));  // after it in the order
    EXPECT_TRUE(harness::file_exists(work.file(base + ".c")));     // before it
  }
}

}  // namespace

namespace {

// The writers run in one fixed order whatever the order of the options: the
// covers of the earlier ones number the nodes that the later ones print.
TEST(mesquel_cli, writers_run_in_a_fixed_order) {
  std::string first_c, first_vhd;
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"-O2", "-lustre", "-esterel", "-c", "-vhdl"},
        std::vector<std::string>{"-vhdl", "-c", "-esterel", "-O2", "-lustre"}}) {
    harness::scratch work("cli");
    std::filesystem::copy_file(std::string(TEST_DATA_DIR) + "/iscas89/s298.blif", work.file("x.blif"));
    std::vector<std::string> args = {"x"};
    args.insert(args.end(), options.begin(), options.end());
    ASSERT_EQ(mesquel(args, work.path()).status, 0);
    const std::string c = harness::read_file(work.file("x.c"));
    const std::string vhd = harness::read_file(work.file("x.vhd"));
    if (first_c.empty()) {
      first_c = c;
      first_vhd = vhd;
    } else {
      EXPECT_EQ(c, first_c);
      EXPECT_EQ(vhd, first_vhd);
    }
  }
}

}  // namespace

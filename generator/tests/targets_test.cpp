// Every target of small netlists of our own and of a few ISCAS'89 netlists,
// compiled by its real tool (gcc, mcs and mono, ghdl under VHDL-93c and
// 2008, g++ with SystemC, pdflatex) or read by the evaluators of Lustre,
// Esterel and qv, and compared cycle by cycle with the netlist simulated
// from berkeley-abc's reading of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>

#include "end_to_end.h"
#include "latex_lines.h"
#include "target_checks.h"
#include "required_tools.h"

namespace {

struct netlist_case {
  const char* path;  // under the test data folder
  const char* base;  // the base name given to mesquel
};

const netlist_case small_netlists[] = {
    {"/mesquel/state_output.blif", "state_output"},
    {"/mesquel/constants.blif", "constants"},
    {"/mesquel/comb.blif", "comb"},
    {"/mesquel/no_outputs.blif", "no_outputs"},
    {"/mesquel/no_inputs.blif", "no_inputs"},
    {"/mesquel/no_io.blif", "no_io"},
    // names no target takes as they are, under a base name none takes either
    {"/mesquel/odd_names.blif", "2odd.names-x"},
    // names that the languages' compilers and libraries keep for themselves
    {"/mesquel/library_names.blif", "library_names"},
    // LaTeX's special characters in the base name
    {"/mesquel/odd_names.blif", "w_x&y%z#$a{b}c~d^e\\f"},
    // the bundled example
    {"/../../examples/traffic.blif", "traffic"},
    {"/iscas89/s27.blif", "s27"},
    {"/iscas89/s208.blif", "s208"},
    {"/iscas89/s298.blif", "s298"},
    // outputs that other covers read
    {"/iscas89/s344.blif", "s344"},
};

class target_test : public testing::TestWithParam<std::tuple<netlist_case, e2e::target>> {};

TEST_P(target_test, computes_what_the_netlist_computes) {
  const auto [netlist, t] = GetParam();
  REQUIRE_TOOLS("berkeley-abc");
  REQUIRE_TOOLS(e2e::tools_of(t));
  const std::vector<std::string> failures = e2e::check_netlist(
      std::string(TEST_DATA_DIR) + netlist.path, netlist.base, {t}, 60);
  for (const std::string& f : failures) ADD_FAILURE() << f;
}

INSTANTIATE_TEST_SUITE_P(
    netlists, target_test,
    testing::Combine(testing::ValuesIn(small_netlists), testing::ValuesIn(e2e::all_targets())),
    [](const testing::TestParamInfo<target_test::ParamType>& info) {
      std::string name = std::get<0>(info.param).path;
      name = name.substr(name.rfind('/') + 1);
      name = name.substr(0, name.find('.')) + "_" + std::to_string(info.index) + "_" +
             std::string(e2e::target_option(std::get<1>(info.param))).substr(1);
      for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

// The optimisation levels change the sum-of-products covers, never what they
// compute.
TEST(target_levels, every_level_computes_the_same) {
  REQUIRE_TOOLS("berkeley-abc");
  REQUIRE_TOOLS(e2e::tools_of(e2e::target::systemc));
  for (const char* level : {"-O1", "-O2"}) {
    const std::vector<std::string> failures =
        e2e::check_netlist(std::string(TEST_DATA_DIR) + "/iscas89/s298.blif", "s298",
                           {e2e::target::lustre, e2e::target::esterel, e2e::target::qv, e2e::target::systemc},
                           60, {level});
    for (const std::string& f : failures) ADD_FAILURE() << level << ": " << f;
  }
}

// Netlists as berkeley-abc writes them (long lines continued with "\",
// blank lines between sections): every target computes what the original
// netlist computes.
TEST(target_abc_written, every_target_computes_what_the_original_computes) {
  REQUIRE_TOOLS("berkeley-abc");
  std::vector<e2e::target> targets = e2e::installed_targets();
  targets.erase(std::find(targets.begin(), targets.end(), e2e::target::latex));
  for (const std::string name : {"s27", "s1196"}) {
    harness::scratch work("abc_written");
    const std::string original = std::string(TEST_DATA_DIR) + "/iscas89/" + name + ".blif";
    const std::string written = work.file(name + ".blif");
    ASSERT_EQ(harness::run({"berkeley-abc", "-c",
                            "read_blif " + original + "; strash; write_blif " + written},
                           work.path())
                  .status,
              0);
    // abc's own reading of what it wrote is the original netlist's behaviour
    const harness::netlist_interface io = harness::read_interface(original);
    const harness::trace inputs = harness::random_inputs(io.inputs.size(), 30, 99);
    std::string error;
    const harness::trace expected = harness::oracle(original, io, inputs, &error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(harness::compare(expected, harness::oracle(written, io, inputs, &error), io), "");
    ASSERT_EQ(error, "");
    for (const std::string& f : e2e::check_netlist(written, name, targets, 30))
      ADD_FAILURE() << name << ": " << f;
  }
}

// The length of the longest line of a text, its end left out.
std::size_t longest_line(const std::string& text) {
  std::size_t longest = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    longest = std::max(longest, end - start);
    start = end + 1;
  }
  return longest;
}

// Runs mesquel's LaTeX target on `netlist`, written as `base`.blif, at
// `level`: it succeeds, its lines stay within the bound, and pdflatex
// compiles what it wrote.
void expect_latex_compiles(const std::string& base, const std::string& netlist,
                           const std::string& level) {
  harness::scratch work("latex_" + base);
  harness::write_file(work.file(base + ".blif"), netlist);
  std::vector<std::string> args = {MESQUEL_PATH, base, "-latex"};
  if (!level.empty()) args.push_back(level);
  const harness::run_result r = harness::run(args, work.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_LE(longest_line(harness::read_file(work.file(base + ".tex"))),
            latex_line_breaker::default_line_bound);
#if !defined(__SANITIZE_ADDRESS__)  // the plain build's pass compiles the same file
  EXPECT_EQ(checks::compile_latex(work.path(), base), "");
#endif
}

// A parity's cover is as long as covers get for its inputs: every minterm
// of odd weight, one line of 217,097 characters at 12 inputs, a paragraph
// past TeX's main memory at 14. Each compiles at every level, in lines
// within the bound.
class latex_parity_test : public testing::TestWithParam<std::tuple<int, std::string>> {};

TEST_P(latex_parity_test, compiles) {
  const auto [inputs, level] = GetParam();
  REQUIRE_TOOLS("pdflatex");
  std::string names;
  for (int i = 0; i < inputs; ++i) names += " i" + std::to_string(i);
  std::string netlist = ".model parity\n.inputs" + names + "\n.outputs o\n.names" + names + " o\n";
  for (uint32_t minterm = 0; minterm < (1u << inputs); ++minterm) {
    if (__builtin_popcount(minterm) % 2 == 0) continue;
    for (int i = 0; i < inputs; ++i) netlist += minterm >> i & 1 ? '1' : '0';
    netlist += " 1\n";
  }
  netlist += ".end\n";
  expect_latex_compiles("parity", netlist, level);
}

INSTANTIATE_TEST_SUITE_P(parities, latex_parity_test,
                         testing::Combine(testing::Values(12, 13, 14),
                                          testing::Values(std::string("-O0"), std::string("-O1"),
                                                          std::string("-O2"))),
                         [](const testing::TestParamInfo<latex_parity_test::ParamType>& info) {
                           return "inputs_" + std::to_string(std::get<0>(info.param)) + "_" +
                                  std::get<1>(info.param).substr(1);
                         });

// One product as wide as covers make it: its lines of text and of print
// end between its literals. A cube of 1,500 negated names of 150
// characters was one line of 243,011 characters, and one row over 20,000
// inputs one of 360,011 (the reading alone takes some 10 s, the whole run
// some 40 s). Each compiles, in lines within the bound.
struct wide_product_case {
  const char* name;
  int inputs;
  std::size_t name_length;
};

void PrintTo(const wide_product_case& c, std::ostream* out) { *out << c.name; }

class latex_wide_product_test : public testing::TestWithParam<wide_product_case> {};

TEST_P(latex_wide_product_test, compiles) {
  const wide_product_case c = GetParam();
  REQUIRE_TOOLS("pdflatex");
  std::string names;
  for (int i = 0; i < c.inputs; ++i) {
    const std::string number = std::to_string(i);
    names += " x" + std::string(c.name_length - 1 - number.size(), '0') + number;
  }
  const std::string netlist = ".model wide\n.inputs" + names + "\n.outputs y\n.names" + names +
                              " y\n" + std::string(c.inputs, '0') + " 1\n.end\n";
  expect_latex_compiles("wide", netlist, "");
}

INSTANTIATE_TEST_SUITE_P(products, latex_wide_product_test,
                         testing::Values(wide_product_case{"long_names", 1500, 150},
                                         wide_product_case{"many_inputs", 20000, 6}),
                         [](const testing::TestParamInfo<wide_product_case>& info) {
                           return std::string(info.param.name);
                         });

// Formulas past what TeX holds in one paragraph: the or of 1,200
// one-literal rows at level 0 (its last products of some 1,200 literals, a
// page of them past TeX's main memory when a product was one line), and one
// product of 600 names of 80 underscores, each some 150 words of TeX's
// memory (48,000 of them were one paragraph of some 7 million words). Their
// products end lines and paragraphs between literals, and they compile.
TEST(latex_long_formulas, compile) {
  REQUIRE_TOOLS("pdflatex");
  struct formula_case {
    const char* name;
    std::vector<std::string> inputs;
    std::vector<std::string> rows;
    const char* level;
  };
  formula_case cases[] = {{"or_rows", {}, {}, "-O0"}, {"underscores", {}, {}, ""}};
  for (int i = 0; i < 1200; ++i) {
    cases[0].inputs.push_back("x" + std::to_string(i));
    cases[0].rows.push_back(std::string(i, '-') + '1' + std::string(1200 - i - 1, '-'));
  }
  for (int i = 0; i < 600; ++i) cases[1].inputs.push_back(std::string(80, '_') + std::to_string(i));
  cases[1].rows.push_back(std::string(600, '1'));
  for (const formula_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string names;
    for (const std::string& name : c.inputs) names += " " + name;
    std::string netlist = ".model long\n.inputs" + names + "\n.outputs y\n.names" + names + " y\n";
    for (const std::string& row : c.rows) netlist += row + " 1\n";
    expect_latex_compiles(c.name, netlist + ".end\n", c.level);
  }
}

}  // namespace

// The per-node emitters' output run by the real tools on random functions
// of up to ten variables: gcc compiles and runs the array and array-free C
// forms, ghdl analyses, elaborates and runs the VHDL signal form (VHDL-93c
// and VHDL-2008), and berkeley-abc proves the BLIF blocks (and the BLIF
// table rows) equivalent to a plain minterm table of the same functions.
// Every value is compared with Bdd_eval_for_literal on every assignment.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bddpp_internal.h"
#include "required_tools.h"
#include "tool_process.h"

namespace {

namespace fs = std::filesystem;

using test_support::on_path;
using test_support::run_tool;

// A fresh directory of this test.
fs::path Work_dir(const std::string& name) {
  fs::path dir = fs::temp_directory_path() /
                 ("bdd_emit_" + name + "_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

void Write(const fs::path& file, const std::string& text) {
  std::ofstream out(file);
  out << text;
}

// Ten variables x0 .. x9, created so that creation ids and order indexes
// differ; random functions over the first `vars` of them.
struct Functions {
  static constexpr int kVars = 10;
  bddpp_manager m;
  std::vector<bdd> x;
  std::vector<bdd> functions;
  std::vector<int> sizes;  // variables each function may read

  Functions() {
    x.resize(kVars);
    for (int k = 0; k < kVars; ++k) {
      const String name = "x" + std::to_string(k);
      x[k] = k % 3 == 2 ? m.New_var_before(0, name) : m.New_var_last(name);
    }
    std::mt19937 rng(2024);
    const int counts[] = {1, 3, 5, 7, 10, 10};
    for (int vars : counts) {
      std::vector<bdd> pool;
      for (int k = 0; k < vars; ++k) pool.push_back(rng() % 2 ? x[k] : m.Bdd_not(x[k]));
      for (int step = 0; step < 3 * vars; ++step) {
        bdd f = pool[rng() % pool.size()], g = pool[rng() % pool.size()];
        switch (rng() % 4) {
          case 0: pool.push_back(m.Bdd_and(f, g)); break;
          case 1: pool.push_back(m.Bdd_or(f, g)); break;
          case 2: pool.push_back(m.Bdd_xor(f, g)); break;
          default: pool.push_back(m.Bdd_not(m.Bdd_and(f, m.Bdd_not(g)))); break;
        }
      }
      functions.push_back(pool.back());
      sizes.push_back(vars);
    }
    functions.push_back(m.Bdd_one());
    functions.push_back(m.Bdd_not(x[4]));
    sizes.push_back(0);
    sizes.push_back(kVars);
  }

  // The literal array of assignment s: x_k gets bit k.
  std::vector<int> Assignment(uint32_t s) const {
    std::vector<int> values(m.nb_vars);
    for (int k = 0; k < kVars; ++k)
      values[m.Index_var_by_name("x" + std::to_string(k))] = (s >> k) & 1u;
    return values;
  }
  // f's values on every assignment of the ten variables, as '0' and '1'.
  std::string Expected(const bdd& f) {
    std::string text;
    for (uint32_t s = 0; s < (1u << kVars); ++s) {
      std::vector<int> values = Assignment(s);
      text += m.Bdd_eval_for_literal(f, values.data()) == 1 ? '1' : '0';
    }
    return text;
  }
};

std::string Variable_list(const char* separator) {
  std::string text;
  for (int k = 0; k < Functions::kVars; ++k)
    text += (k ? separator : "") + std::string("x") + std::to_string(k);
  return text;
}

// A C program that prints one line of values per function, the statements
// of `body` computing the nodes for every assignment; `value(i)` reads the
// value of function i.
template <class Value>
std::string C_program(Functions& t, const std::string& declarations, const std::string& body,
                      Value value) {
  std::ostringstream c;
  c << "#include <stdio.h>\n"
    << "struct inputs { int " << Variable_list(", ") << "; };\n"
    << "int main(void) {\n"
    << declarations << "  static char out[" << t.functions.size() << "][1025];\n"
    << "  for (unsigned s = 0; s < 1024u; ++s) {\n"
    << "    struct inputs in;\n";
  for (int k = 0; k < Functions::kVars; ++k)
    c << "    int x" << k << " = (s >> " << k << ") & 1u; in.x" << k << " = x" << k << ";\n";
  c << "    (void)in;\n" << body;
  for (size_t i = 0; i < t.functions.size(); ++i)
    c << "    out[" << i << "][s] = (" << value(i) << ") ? '1' : '0';\n";
  c << "  }\n";
  for (size_t i = 0; i < t.functions.size(); ++i) c << "  puts(out[" << i << "]);\n";
  c << "  return 0;\n}\n";
  return c.str();
}

void Expect_c_runs(Functions& t, const std::string& name, const std::string& program) {
  const fs::path dir = Work_dir(name);
  Write(dir / "emitted.c", program);
  std::string output;
  ASSERT_EQ(run_tool(dir, {"gcc", "-std=c99", "-Wall", "-o", "emitted", "emitted.c"}, &output), 0)
      << output;
  ASSERT_EQ(run_tool(dir, {"./emitted"}, &output), 0) << output;
  std::ostringstream expected;
  for (const bdd& f : t.functions) expected << t.Expected(f) << "\n";
  EXPECT_TRUE(output == expected.str()) << "the compiled code computes other values";
  fs::remove_all(dir);
}

}  // namespace

TEST(EmitTools, CArrayFormComputesTheFunctions) {
  REQUIRE_TOOLS("gcc");
  Functions t;
  t.m.Bdd_global_clear_marks();
  std::ostringstream body;
  for (const bdd& f : t.functions)
    t.m.Print_node_for_eval(" || ", " && ", "!", "", "", "", "0", ";", "    n", body, f.node());
  const std::string declarations =
      "  static int n[" + std::to_string(t.m.Bdd_total_size()) + "];\n";
  std::string program = C_program(t, declarations, body.str(), [&](size_t i) {
    const bdd& f = t.functions[i];
    return std::string(f.link == 1 ? "" : "!") + "n[" + std::to_string(f.node()->global_id) + "]";
  });
  Expect_c_runs(t, "c_array", program);
}

TEST(EmitTools, CArraylessFormWithVariablePrefixComputesTheFunctions) {
  REQUIRE_TOOLS("gcc");
  Functions t;
  t.m.Bdd_global_clear_marks();
  std::ostringstream body;
  for (const bdd& f : t.functions)
    t.m.Print_node_for_eval_arrayless(" || ", " && ", "!", "", "in.", "", "0", ";", "    ",
                                      "node", body, f.node());
  std::string declarations;
  for (int32_t g = 1; g < t.m.Bdd_total_size(); ++g)
    declarations += "  int node_" + std::to_string(g) + " = 0; (void)node_" + std::to_string(g) + ";\n";
  std::string program = C_program(t, declarations, body.str(), [&](size_t i) {
    const bdd& f = t.functions[i];
    return std::string(f.link == 1 ? "" : "!") + "node_" + std::to_string(f.node()->global_id);
  });
  Expect_c_runs(t, "c_arrayless", program);
}

TEST(EmitTools, VhdlSignalFormComputesTheFunctions) {
  REQUIRE_TOOLS("ghdl");
  Functions t;
  t.m.Bdd_global_clear_marks();
  std::ostringstream inputs, nodes;
  for (int k = 0; k < Functions::kVars; ++k)
    t.m.Print_node_for_eval_VHDL_input("", "", "s", inputs, "x" + std::to_string(k));
  for (const bdd& f : t.functions) t.m.Print_node_for_eval_VHDL("s", nodes, f.node());
  std::ostringstream v;
  v << "library ieee;\nuse ieee.std_logic_1164.all;\n\n"
    << "entity tb is\nend tb;\n\n"
    << "architecture sim of tb is\n"
    << "  type node_array is array (0 to " << t.m.Bdd_total_size() - 1 << ") of std_logic;\n"
    << "  signal s : node_array;\n"
    << "  signal " << Variable_list(", ") << " : std_logic := '0';\n"
    << "  function bit_of(a : natural; k : natural) return std_logic is\n"
    << "  begin\n    if (a / 2**k) mod 2 = 1 then return '1'; else return '0'; end if;\n"
    << "  end bit_of;\n";
  for (size_t i = 0; i < t.functions.size(); ++i)
    v << "  constant expect" << i << " : string(1 to 1024) := \"" << t.Expected(t.functions[i])
      << "\";\n";
  v << "begin\n" << inputs.str() << nodes.str()
    << "  check : process\n  begin\n    for a in 0 to 1023 loop\n";
  for (int k = 0; k < Functions::kVars; ++k)
    v << "      x" << k << " <= bit_of(a, " << k << ");\n";
  v << "      wait for 1 ns;\n";
  for (size_t i = 0; i < t.functions.size(); ++i) {
    const bdd& f = t.functions[i];
    const std::string value = f.vhdl_node_name("s"), expected = "expect" + std::to_string(i) + "(a + 1)";
    // neither 'U' nor any other value than the expected '0' or '1' passes
    v << "      assert (" << value << " = '1' and " << expected << " = '1') or (" << value
      << " = '0' and " << expected << " = '0')\n"
      << "        report \"MISMATCH " << i << "\" severity failure;\n";
  }
  v << "    end loop;\n    report \"CHECKED\";\n    wait;\n  end process;\nend sim;\n";
  for (const char* standard : {"--std=93c", "--std=08"}) {
    SCOPED_TRACE(standard);
    const fs::path dir = Work_dir(std::string("vhdl") + (standard[6] == '9' ? "93" : "08"));
    Write(dir / "tb.vhd", v.str());
    std::string output;
    ASSERT_EQ(run_tool(dir, {"ghdl", "-a", standard, "tb.vhd"}, &output), 0) << output;
    ASSERT_EQ(run_tool(dir, {"ghdl", "-e", standard, "tb"}, &output), 0) << output;
    ASSERT_EQ(run_tool(dir, {"ghdl", "-r", standard, "tb"}, &output), 0) << output;
    EXPECT_NE(output.find("CHECKED"), std::string::npos) << output;
    EXPECT_EQ(output.find("MISMATCH"), std::string::npos) << output;
    fs::remove_all(dir);
  }
}

TEST(EmitTools, BlifBlocksAndRowsAreEquivalentToTheMintermTables) {
  // Debian's name for abc, or abc's own.
  const std::string abc = !on_path("berkeley-abc") && on_path("abc") ? "abc" : "berkeley-abc";
  REQUIRE_TOOLS(abc);
  Functions t;
  const size_t count = t.functions.size();
  std::string outputs;
  for (size_t i = 0; i < count; ++i) outputs += " f" + std::to_string(i);
  const std::string head = ".inputs " + Variable_list(" ") + "\n.outputs" + outputs + "\n";
  // the reference: one minterm row per assignment where the function is 1
  std::ostringstream reference;
  reference << ".model reference\n" << head;
  for (size_t i = 0; i < count; ++i) {
    std::string values = t.Expected(t.functions[i]);
    reference << ".names " << Variable_list(" ") << " f" << i << "\n";
    for (uint32_t s = 0; s < 1024; ++s) {
      if (values[s] != '1') continue;
      for (int k = 0; k < Functions::kVars; ++k) reference << ((s >> k) & 1u);
      reference << " 1\n";
    }
  }
  reference << ".end\n";
  // the node blocks, each output a buffer or an inverter of its root
  t.m.Bdd_global_clear_marks();
  std::ostringstream blocks;
  blocks << ".model blocks\n" << head;
  for (size_t i = 0; i < count; ++i) {
    const bdd& f = t.functions[i];
    t.m.Print_node_for_eval_BLIF("", "", "n", blocks, f.node());
    blocks << ".names n_" << f.node()->global_id << " f" << i << "\n"
           << (f.link == 1 ? "1 1" : "0 1") << "\n";
  }
  blocks << ".end\n";
  // the table rows of every cover mode, the outputs as variables of the manager
  std::ostringstream rows;
  rows << ".model rows\n" << head;
  for (size_t i = 0; i < count; ++i) {
    bdd output = t.m.New_var_last("f" + std::to_string(i));
    t.m.BLIF_print(rows, output, t.functions[i], static_cast<int>(i % 3));
  }
  rows << ".end\n";
  const fs::path dir = Work_dir("blif");
  Write(dir / "reference.blif", reference.str());
  Write(dir / "blocks.blif", blocks.str());
  Write(dir / "rows.blif", rows.str());
  for (const char* candidate : {"blocks.blif", "rows.blif"}) {
    SCOPED_TRACE(candidate);
    std::string output;
    ASSERT_EQ(run_tool(dir, {abc, "-c", std::string("cec reference.blif ") + candidate}, &output), 0)
        << output;
    EXPECT_NE(output.find("Networks are equivalent"), std::string::npos) << output;
  }
  fs::remove_all(dir);
}

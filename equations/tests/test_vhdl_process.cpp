// The VHDL process form: the texts of the edge cases, and on random
// forests with a register ghdl runs a test bench (VHDL-93c and VHDL-2008)
// that fails on an undefined output and checks every output after reset
// and after each clock edge against the BDDs.
#include <gtest/gtest.h>

#include <sstream>

#include "Bddexpression.h"
#include "forest_tools.h"
#include "list_String.h"
#include "required_tools.h"

namespace {

using namespace forest_tools;


TEST(VhdlProcess, EmptyListsAndClockStatementsAlone) {
  Bddexpressionwood w;
  w.New_var_last("a");
  std::list<String> none, clocks{"q <= d"};
  std::ostringstream empty, clocked;
  w.Put_vhdl_drune(empty, "s", none, none, none, none);
  w.Put_vhdl_drune(clocked, "s", none, none, none, clocks);
  EXPECT_EQ(empty.str(),
            "process (reset,clk)\nbegin\n  if (reset = '0') then \n"
            "  elsif ( clk'event and clk='1') then \n   end if;\nend process;\n\n"
            "-- actualisation\n");
  EXPECT_EQ(clocked.str(),
            "process (reset,clk)\nbegin\n  if (reset = '0') then \n"
            "  elsif ( clk'event and clk='1') then \n    q <= d;\n   end if;\nend process;\n\n"
            "-- actualisation\n");
}

// Inputs a, b, y; the output x = a.b, z = not (a.b), c = y and r = x.
// Global ids: 1 the constant, 2 .. 8 the variables, 9 the node of a.b.
TEST(VhdlProcess, SharedNodesCopiesAndAnOutputReadBack) {
  Bddexpressionwood w;
  for (const char* n : {"a", "b", "y", "x", "z", "c", "r"}) w.New_var_last(n);
  bddpp_manager* m = w.manager;
  bdd ab = m->Bdd_and(V(w, "a"), V(w, "b"));
  new Bddexpression("x", &w, V(w, "x"), ab, 0, 0);
  new Bddexpression("z", &w, V(w, "z"), m->Bdd_not(ab), 0, 0);
  new Bddexpression("c", &w, V(w, "c"), V(w, "y"), 0, 0);
  new Bddexpression("r", &w, V(w, "r"), V(w, "x"), 0, 0);
  w.compute_dates();
  std::list<String> inputs{"a", "b", "y", "nothing"}, outputs{"x"}, resets{"q <= '0'"},
      clocks{"q <= d"};
  std::ostringstream out;
  w.Put_vhdl_drune(out, "s", inputs, outputs, resets, clocks);
  // x is read by r: its own element carries its value too.
  EXPECT_EQ(out.str(),
            "process (reset,clk)\nbegin\n  if (reset = '0') then \n"
            "    q <= '0';\n"
            "      s(2) <= '0';\n      s(3) <= '0';\n      s(4) <= '0';\n"
            "  elsif ( clk'event and clk='1') then \n"
            "    q <= d;\n"
            "      s(2) <= a;\n      s(3) <= b;\n      s(4) <= y;\n"
            "   end if;\nend process;\n\n-- actualisation\n"
            "      x <= s(9);\n"
            "      s(1) <= '1';\n"
            "      s(9) <= (s(2) and s(3)) or (not s(2) and not s(1));\n"
            "      -- final output evaluation of x in process\n"
            "      s(5) <= s(9);\n"
            "      s(6) <= not s(9);\n"
            "      s(7) <= s(4);\n"
            "      s(8) <= s(5);\n");
  // Without a reader, the output has the comment line alone.
  w.forget_expression_by_bddid(6);
  std::ostringstream alone;
  w.exp_by_index(3)->put_vhdl_drune(alone, "s", outputs);
  EXPECT_EQ(alone.str(), "      -- final output evaluation of x in process");
}

// Inputs i0 .. i3 are ports; i4 is a register q whose next value is e0,
// set by the caller's reset and clock statements.
TEST(VhdlProcess, GhdlRunsTheProcessAfterResetAndOnRandomInputs) {
  REQUIRE_TOOLS("ghdl");
  Scratch scratch("equations_vhdl_process");
  std::mt19937 rng(31);
  for (int n = 0; n < 3; ++n) {
    Random_forest f(rng, 5, 8);
    bddpp_manager* m = f.w.manager;
    const int ports = 4;
    auto element = [&](const String& name) {
      return "s(" + std::to_string(m->Bdd_var_by_name(name).top_node->Global_id()) + ")";
    };
    std::list<String> inputs, outputs;
    for (int k = 0; k < ports; ++k) inputs.push_back(f.Input(k));
    for (int k = 1; k < f.equations; ++k)
      if (k == f.equations - 1 || rng() % 2) outputs.push_back(f.Equation(k));
    std::list<String> resets{element("i4") + " <= '0'"},
        clocks{element("i4") + " <= " + element("e0")};
    std::ostringstream body;
    f.w.Put_vhdl_drune(body, "s", inputs, outputs, resets, clocks);

    std::ostringstream v;
    v << "library ieee;\nuse ieee.std_logic_1164.all;\n"
      << "entity forest is\n  port(i0, i1, i2, i3, reset, clk: in std_logic";
    for (const String& o : outputs) v << ";\n       " << o << ": out std_logic";
    v << ");\nend forest;\n\narchitecture rtl of forest is\n"
      << "type array_node is array (0 to " << m->Bdd_total_size() - 1 << ") of std_logic;\n"
      << "signal s : array_node;\nbegin\n"
      << body.str() << "end rtl;\n\n";
    v << "library ieee;\nuse ieee.std_logic_1164.all;\n"
      << "entity bench is end bench;\n\narchitecture run of bench is\n"
      << "signal i0, i1, i2, i3, reset, clk: std_logic;\n";
    for (const String& o : outputs) v << "signal " << o << ": std_logic;\n";
    v << "begin\n  dut: entity work.forest port map(i0, i1, i2, i3, reset, clk";
    for (const String& o : outputs) v << ", " << o;
    v << ");\n  process\n  begin\n"
      << "    i0 <= '1'; i1 <= '1'; i2 <= '1'; i3 <= '1';\n"
      << "    reset <= '0'; clk <= '0'; wait for 1 ns;\n"
      << "    reset <= '1'; wait for 1 ns;\n";
    // The model: registered inputs and q are 0 after reset; on a rising
    // edge q takes e0 of the registered values and the inputs are sampled.
    uint32_t registered = 0;
    auto check = [&](const String& when) {
      std::vector<int> want = f.Values(registered);
      for (const String& o : outputs) {
        int i = m->Index_var_by_name(o);
        v << "    assert " << o << " = '0' or " << o << " = '1' report \"" << o
          << " undefined " << when << "\" severity failure;\n"
          << "    assert " << o << " = '" << want[size_t(i)] << "' report \"" << o
          << " wrong " << when << "\" severity failure;\n";
      }
    };
    check("after reset");
    for (int step = 0; step < 12; ++step) {
      uint32_t a = rng() % 16;
      for (int k = 0; k < ports; ++k) v << "    i" << k << " <= '" << ((a >> k) & 1) << "';\n";
      v << "    wait for 1 ns; clk <= '1'; wait for 1 ns; clk <= '0'; wait for 1 ns;\n";
      uint32_t q = uint32_t(f.Value(registered, 0));
      registered = a | (q << 4);
      check("at step " + std::to_string(step));
    }
    v << "    report \"bench done\";\n    wait;\n  end process;\nend run;\n";
    scratch.Write("forest.vhd", v.str());
    for (const char* standard : {"--std=93c", "--std=08"}) {
      std::string output;
      ASSERT_EQ(run_tool(scratch.dir, {"ghdl", "-a", standard, "forest.vhd"}, &output), 0)
          << standard << "\n" << output << v.str();
      ASSERT_EQ(run_tool(scratch.dir, {"ghdl", "-e", standard, "bench"}, &output), 0) << output;
      ASSERT_EQ(run_tool(scratch.dir, {"ghdl", "-r", standard, "bench"}, &output), 0)
          << standard << "\n" << output << v.str();
      EXPECT_NE(output.find("bench done"), std::string::npos) << output;
    }
  }
}

}  // namespace

// The framing texts of every target, as they stand in the files mesquel
// writes for small netlists (what the compilers and simulations of
// targets_test.cpp cannot see: the exact layout).
#include <gtest/gtest.h>

#include <filesystem>

#include "harness.h"

namespace {

// One check: mesquel is run on the netlist with the option, and the file named by the netlist's
// base name plus the suffix must contain text verbatim, blanks and line breaks included; comb with
// ".h" reads comb.h.
struct framing_case {
  const char* netlist;  // under tests/data/mesquel, given as the base name
  const char* option;
  const char* file;     // suffix of the file written
  const char* text;     // a part of it
};

// Several cases may check the same file, each for a separate fragment, and each runs mesquel
// afresh. The netlists are an ordinary module (comb: inputs a, b, cin, outputs cout, sum), one
// without inputs, one without outputs but with a register s, and one with constants; the fragments
// show how the headers of the first three differ, such as the Lustre parameter useless when there
// are no inputs.
const framing_case cases[] = {
    // Lustre
    {"comb", "-lustre", ".lus",
     "node comb(a, b, cin: bool)\n     returns (cout, sum: bool);\n\n\nlet\n\n  /* internal "
     "definitions */\n"},
    {"comb", "-lustre", ".lus", "\ntel\n\n"},
    {"no_inputs", "-lustre", ".lus", "node no_inputs(useless : bool)\n"},
    {"no_outputs", "-lustre", ".lus",
     "node no_outputs(a: bool)\n\n\nvar s, n: bool;\nlet\n  s= true-> pre(n);\n\n"},
    {"constants", "-lustre", ".lus", "\none = true;\n"},
    {"constants", "-lustre", ".lus", "\nzero = false;\n"},
    // Esterel
    {"comb", "-esterel", ".strl",
     "module comb:\ninput a, \n       b, \n       cin;\noutput cout, \n        sum;\n\n\n  loop\n    [\n"
     "  present ["},
    {"comb", "-esterel", ".strl", "  end present\n  ||\n  present ["},
    {"comb", "-esterel", ".strl", "  end present\n\n    ]\n  each tick\n\nend module\n\n"},
    {"no_outputs", "-esterel", ".strl",
     "module no_outputs:\ninput a;\n\n\nsignal s, n in\n\n  [\n    emit s;\n    run my_pre "
     "[signal n / S,   s / preS]\n  ]\n  ||\n\n  loop\n"},
    {"no_outputs", "-esterel", ".strl", "end signal\nend module\n\n"},
    // qv
    {"comb", "-qv", ".qv", "module comb:\nInput: a, b, cin;\nOutput: cout, sum;\n\n\nMealy Machine\n\n"},
    {"no_inputs", "-qv", ".qv", "Register: c0_state : 0 : n0,\nc1_state : 0 : n1,\nc2_state : 1 : n2;\n\n"},
    {"comb", "-qv", ".qv", "\nend\n\n"},
    // documentation
    {"comb", "-doc", ".doc",
     "module: comb\n\nEntree(s) booleenne(s): a, b, cin\n\nSortie(s) booleenne(s): cout, sum\n\n"
     "Registre(s):\n\nEquation(s):\n"},
    {"no_inputs", "-doc", ".doc", "Aucune Entree ...\n\n"},
    {"no_outputs", "-doc", ".doc", "Aucune Sortie ...\n\nRegistre(s):\n - svaleur initiale: true, "
                                   "prochaine valeur: n\n\n"},
    {"comb", "-doc", ".doc", "fin de la documentation ...\n\n"},
    // C
    {"comb", "-c", ".c",
     "void comb_reset_automaton(int comb_a, int comb_b, int comb_cin, int *comb_cout, int "
     "*comb_sum)\n{\n}\n\nvoid comb_automaton(int comb_a, int comb_b, int comb_cin, int *comb_cout, "
     "int *comb_sum)\n{\n  static int comb_def_node["},
    {"comb", "-c", ".c", "\n  /* internal definitions */\n"},
    {"comb", "-c", ".h",
     "extern void comb_reset_automaton(int comb_a, int comb_b, int comb_cin, int *comb_cout, int "
     "*comb_sum);\n\nextern void comb_automaton("},
    {"no_outputs", "-c", ".c",
     "int no_outputs_s,\n    no_outputs_n;\n\nvoid no_outputs_reset_automaton(int no_outputs_a)\n{\n"
     "  no_outputs_s= !0;\n}\n"},
    {"no_outputs", "-c", ".c", "  /* internal transitions */\n  no_outputs_s= no_outputs_n;\n\n}\n\n"},
    // C#
    {"comb", "-cs", ".cs", " using System; \n"},
    {"comb", "-cs", ".cs",
     " public class comb\n {\n//....................................................................."
     "........\n// private attributs:\n"},
    {"comb", "-cs", ".cs",
     " public bool P_a\n {\n\n   get {\n   return a;\n\n      }\n\n   set {\n     if (value != a){\n"
     "        a = value;\n\n      }\n    }\n  }\n\n"},
    {"comb", "-cs", ".cs", "     if (value !=  sum){\n       sum = value;\n\n"},
    {"no_outputs", "-cs", ".cs", "  no_outputs_s = !false;\n\n }\n"},
    {"no_outputs", "-cs", ".cs", "// No output ...\n\n\n"},
    // VHDL
    {"comb", "-vhdl", ".vhd",
     "LIBRARY ieee;\nUSE ieee.std_logic_1164.all;\nentity comb is\n  port(a, b, cin,  reset, clk: in "
     "std_logic;\n       cout, sum: out std_logic);\nend comb;\n\narchitecture comb_a of comb is\n"
     "TYPE array_comb_node IS ARRAY ("},
    {"comb", "-vhdl", ".vhd", "begin\n-- state and output computation\nprocess (reset,clk)\n"},
    {"no_outputs", "-vhdl", ".vhd", "  port(a,  reset, clk: in std_logic);\nend no_outputs;\n"},
    {"no_outputs", "-vhdl", ".vhd", "signal s : std_logic;\nsignal n : std_logic;\n"},
    {"no_outputs", "-vhdl", ".vhd", "      s <= '1';\n"},
    {"no_outputs", "-vhdl", ".vhd", "      s <= n;\n"},
    // SystemC
    {"comb", "-systemc", "_sc.h",
     "#ifndef comb_H\n#define comb_H\n\n#include <systemc.h>\n\nSC_MODULE(comb)\n{\n    // Port "
     "Declaration\n    sc_in<bool> a;\n"},
    {"comb", "-systemc", "_sc.h",
     "    SC_CTOR(comb)\n    {\n      SC_METHOD(comb_thread);\n      sensitive(a);\n"},
    {"comb", "-systemc", "_sc.cc",
     "#include <systemc.h>\n#include \"comb_sc.h\"\n\n// Processes\nvoid comb::comb_thread()\n{\n"
     "  // state and output computation\n  if (reset == !false){\n    cout = false;\n"},
    {"no_outputs", "-systemc", "_sc.cc", "    s = !false;\n  }\n  else if ( clk.event()){ \n"},
    {"no_outputs", "-systemc", "_sc.cc", "    s = n;\n  }\n};\n"},
    // LaTeX
    {"comb", "-latex", ".tex",
     "\\begin{document}\n{\\bf \\noindent The mesquel developers}\\\\\n\\vspace{1cm}\n"
     "\\begin{center}\n{\\huge module: comb}\n\\end{center}\n\\section{Entr\\'ee(s) "
     "bool\\'eenne(s):} \n\\begin{itemize}\n\\item $a$: \n"},
    {"no_outputs", "-latex", ".tex",
     "\\item $s$ valeur initiale: $true$, nouvelle valeur sur front: $n$\n"},
};

// A fixture with no state of its own; each case arrives through GetParam.
class framing_test : public testing::TestWithParam<framing_case> {};

// Each case gets a scratch folder of its own, so a file left by an earlier case can never satisfy
// the search.
TEST_P(framing_test, file_holds_the_text) {
  const framing_case& c = GetParam();
  harness::scratch work("framing");
  // mesquel runs in the scratch folder and is given only the base name, so the netlist is copied
  // there under that name with .blif.
  std::filesystem::copy_file(std::string(TEST_DATA_DIR) + "/mesquel/" + c.netlist + ".blif",
                             work.file(std::string(c.netlist) + ".blif"));
  // The option alone picks the target; "-c" writes both the .c and the .h files checked above.
  const harness::run_result r = harness::run({MESQUEL_PATH, c.netlist, c.option}, work.path());
  // A failed run stops the case here, showing mesquel's error output, instead of searching a file
  // that may not exist.
  ASSERT_EQ(r.status, 0) << r.err;
  // The file read is the base name followed by the suffix: no_outputs with "_sc.cc" gives
  // no_outputs_sc.cc.
  const std::string text = harness::read_file(work.file(std::string(c.netlist) + c.file));
  // A search, not an equality: the fragment may stand anywhere in the file, and on failure both
  // the fragment and the whole file are printed.
  EXPECT_NE(text.find(c.text), std::string::npos) << "expected:\n" << c.text << "\nin:\n" << text;
}

// Every entry of cases becomes one test of the suite targets; with no name generator they are
// named by their index.
INSTANTIATE_TEST_SUITE_P(targets, framing_test, testing::ValuesIn(cases));

}  // namespace

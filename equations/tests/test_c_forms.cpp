// Node-sharing C, C# and Arduino forms: the texts of the edge cases, the
// reads of variables that are written through a pointer (C) or that are
// outputs (Arduino), and on random forests the C bodies and an Arduino
// sketch (with a header standing in for the board) compiled by gcc and
// run, the C# bodies compiled by mcs and run by mono, every value compared
// with the BDDs.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "Bddexpression.h"
#include "forest_tools.h"
#include "list_String.h"
#include "required_tools.h"

namespace {

using namespace forest_tools;


// Inputs a, b, y; x = a.b, u = y, v = not (a.b). Global ids: 1 the
// constant, 2 .. 7 the variables, 8 the node of a.b.
struct Small {
  Bddexpressionwood w;
  Small() {
    for (const char* n : {"a", "b", "y", "x", "u", "v"}) w.New_var_last(n);
    bddpp_manager* m = w.manager;
    bdd ab = m->Bdd_and(V(w, "a"), V(w, "b"));
    new Bddexpression("x", &w, V(w, "x"), ab, 0, 0);
    new Bddexpression("u", &w, V(w, "u"), V(w, "y"), 0, 0);
    new Bddexpression("v", &w, V(w, "v"), m->Bdd_not(ab), 0, 0);
    w.compute_dates();
  }
};

TEST(CForms, CAndCsharpTexts) {
  Small s;
  // x and u are written through pointers, so Put_c assigns them as *x and *u, while v, which is
  // not listed, gets a plain assignment.
  std::list<String> pointers{"x", "u"};
  std::ostringstream c;
  s.w.Put_c(c, "n", pointers);
  // Node 3 stands for b and n[1] for the constant. The shared a.b node is n[8], an if-then-else on
  // a: with a=1, b=1 it gives 1 && 1 = 1; with a=0 it gives 1 && !n[1] = 0. x copies n[8] and v
  // reads it negated, so the node is written once.
  EXPECT_EQ(c.str(),
            "  n[3]= b;\n   n[1]= !0;\n  n[8]= a && n[3] || !a && !n[1];\n  *x= n[8];\n"
            "  *u= y;\n"
            "   v= !n[8];\n");
  // The last argument sets the indent. 4 puts four spaces before each line, while 0, 2 and the
  // default all give two spaces, as the checks below require.
  std::ostringstream zero, two, four, plain;
  s.w.Put_csharp(zero, "n", 0);
  s.w.Put_csharp(two, "n", 2);
  s.w.Put_csharp(four, "n", 4);
  s.w.Put_csharp(plain, "n");
  EXPECT_EQ(four.str(),
            "    n[3]= b;\n    n[1]= !false;\n    n[8]= a && n[3] || !a && !n[1];\n    x= n[8];\n"
            "    u= y;\n"
            "    v= !n[8];\n");
  EXPECT_EQ(zero.str(),
            "  n[3]= b;\n  n[1]= !false;\n  n[8]= a && n[3] || !a && !n[1];\n  x= n[8];\n"
            "  u= y;\n"
            "  v= !n[8];\n");
  EXPECT_EQ(two.str(), zero.str());
  EXPECT_EQ(plain.str(), zero.str());
  std::ostringstream prefixed, prefixed_zero, none;
  // The prefix "s." and suffix "_v" wrap every variable name but not the node array, and an indent
  // of 3 gives three spaces.
  s.w.Put_csharp(prefixed, "n", "s.", "_v", 3);
  s.w.Put_csharp(prefixed_zero, "n", "s.", "_v");
  s.w.Put_csharp(none, "n", -1);
  EXPECT_EQ(prefixed.str(),
            "   n[3]= s.b_v;\n   n[1]= !false;\n   n[8]= s.a_v && n[3] || !s.a_v && !n[1];\n"
            "   s.x_v= n[8];\n"
            "   s.u_v= s.y_v;\n"
            "   s.v_v= !n[8];\n");
  // Only the first line is checked: without an indent argument the prefixed form indents by two,
  // like the plain default.
  EXPECT_EQ(prefixed_zero.str().substr(0, 14), "  n[3]= s.b_v;");
  // With a negative indent the first line starts with no leading space.
  EXPECT_EQ(none.str().substr(0, 6), "n[3]= ");
}

TEST(CForms, ArduinoTexts) {
  Small s;
  std::list<String> outputs{"u", "v"};
  // calls is indexed by variable index, six entries for a, b, y, x, u, v. Only u (index 4) is 1,
  // so u gets an if/else over u_true() and u_false(). v, at 0, gets a single call v() guarded by
  // its right member.
  int calls[6] = {0, 0, 0, 0, 1, 0};
  std::ostringstream ino;
  // Outputs get no assignment; their value only drives the calls. x, not an output, is written as
  // B_x with the "B_" prefix.
  s.w.Put_ino_grafcet(ino, "n", outputs, "B_", "", calls);
  EXPECT_EQ(ino.str(),
            "  n[3]= B_b;\n   n[1]= !0;\n  n[8]= B_a && n[3] || !B_a && !n[1];\n   B_x= n[8];\n"
            "  if(B_y)\n  {\n     u_true();\n  }\n  else\n  {\n     u_false();\n  }\n\n"
            "  if(!n[8])\n  {\n     v();\n  }\n\n");
}

// x = not a, r = x, s = not x: the readers of x when x is written through
// a pointer (C) or is an output (Arduino).
TEST(CForms, ReadsOfPointerVariablesAndOfOutputs) {
  Bddexpressionwood w;
  for (const char* n : {"a", "x", "r", "s"}) w.New_var_last(n);
  bddpp_manager* m = w.manager;
  new Bddexpression("x", &w, V(w, "x"), m->Bdd_not(V(w, "a")), 0, 0);
  new Bddexpression("r", &w, V(w, "r"), V(w, "x"), 0, 0);
  new Bddexpression("s", &w, V(w, "s"), m->Bdd_not(V(w, "x")), 0, 0);
  w.compute_dates();
  // x is the pointer variable for Put_c and the only output for Put_ino_grafcet.
  std::list<String> x{"x"};
  int calls[4] = {0, 0, 0, 0};
  std::ostringstream c, ino;
  w.Put_c(c, "n", x);
  w.Put_ino_grafcet(ino, "n", x, "B_", "", calls);
  // In C, r reads x through (*x). s first copies (*x) into node n[3] and then negates it.
  EXPECT_EQ(c.str(), "  n[2]= a;\n  *x= !n[2];\n   r= (*x);\n  n[3]= (*x);\n   s= !n[3];\n");
  // x has no variable in the sketch, so its readers get its right member inlined as (!n[2]).
  EXPECT_EQ(ino.str(),
            "  n[2]= B_a;\n  if(!n[2])\n  {\n     x();\n  }\n\n"
            "   B_r= (!n[2]);\n"
            "  n[3]= (!n[2]);\n   B_s= !n[3];\n");
}

// An equation without right member: Put_c still ends its line, the
// Arduino form writes nothing for it.
TEST(CForms, EquationWithoutRightMember) {
  Bddexpressionwood w;
  for (const char* n : {"a", "q", "x"}) w.New_var_last(n);
  // q (index 1) is given only the set of variables it reads, {0}, and a definition name, with no
  // BDD right member.
  new Bddexpression(1, &w, std::set<int32_t>{0}, "def_q", 0, 0);
  new Bddexpression("x", &w, V(w, "x"), V(w, "a"), 0, 0);
  w.compute_dates();
  std::list<String> none;
  int calls[3] = {0, 0, 0};
  std::ostringstream c, ino;
  w.Put_c(c, "n", none);
  w.Put_ino_grafcet(ino, "n", none, "B_", "", calls);
  EXPECT_EQ(c.str(), "\n   x= a;\n");
  EXPECT_EQ(ino.str(), "   B_x= B_a;\n");
}

// ---------------------------------------------------------------------------
// Real compilers

// What the program must print for forest f: one line per input assignment,
// the value of every equation.
String Expected(Random_forest& f) {
  // Assignment a runs from 0 to 2^inputs - 1, with bit k as input k, as in Values. With 4 inputs
  // that is 16 lines, each holding one 0/1 digit per equation.
  std::ostringstream out;
  for (uint32_t a = 0; a < (1u << f.inputs); ++a) {
    std::vector<int> v = f.Values(a);
    for (int k = 0; k < f.equations; ++k) out << v[size_t(f.inputs + k)];
    out << "\n";
  }
  return out.str();
}

TEST(CForms, CBodiesWithPointersComputeTheEquationsWithGcc) {
  REQUIRE_TOOLS("gcc");
  Scratch scratch("equations_c_forms");
  std::mt19937 rng(7);
  std::ostringstream program, expected;
  program << "#include <stdio.h>\n";
  const int forests = 6;
  // The vector owns each forest until the test ends.
  std::vector<std::unique_ptr<Random_forest>> all;
  for (int n = 0; n < forests; ++n) {
    all.emplace_back(new Random_forest(rng));
    Random_forest& f = *all.back();
    std::list<String> pointers;
    for (int k = 0; k < f.equations; ++k)
      if (rng() % 2) pointers.push_back(f.Equation(k));
    std::ostringstream body;
    f.w.Put_c(body, "node", pointers);
    // The pointer variables are parameters; the others are locals.
    program << "static void step" << n << "(unsigned a";
    for (const String& p : pointers) program << ", int *" << p;
    // The node array is sized by the manager's Bdd_total_size, the bound the test relies on for
    // the node ids the body writes.
    program << ") {\n  int node[" << f.w.manager->Bdd_total_size() << "];\n";
    // Inputs are unpacked from the bits of a, in the same order as Random_forest::Values.
    for (int k = 0; k < f.inputs; ++k)
      program << "  int " << f.Input(k) << " = (a >> " << k << ") & 1;\n";
    for (int k = 0; k < f.equations; ++k)
      if (!item_in(pointers, f.Equation(k))) program << "  int " << f.Equation(k) << ";\n";
    program << body.str() << "  printf(\"";
    for (int k = 0; k < f.equations; ++k) program << "%d";
    program << "\\n\"";
    for (int k = 0; k < f.equations; ++k)
      program << ", " << (item_in(pointers, f.Equation(k)) ? "*" : "") << f.Equation(k);
    // The cast keeps node used when the body writes no node.
    program << ");\n  (void)node;\n}\n";
    program << "static void run" << n << "(void) {\n";
    // Pointer targets start at 2, a value no equation yields. An equation the body left unwritten
    // on the first step would therefore print 2 and fail the comparison.
    for (const String& p : pointers) program << "  int " << p << " = 2;\n";
    program << "  for (unsigned a = 0; a < " << (1u << f.inputs) << "; ++a) step" << n << "(a";
    for (const String& p : pointers) program << ", &" << p;
    program << ");\n}\n";
    expected << Expected(f);
  }
  program << "int main(void) {\n";
  for (int n = 0; n < forests; ++n) program << "  run" << n << "();\n";
  program << "  return 0;\n}\n";
  scratch.Write("bodies.c", program.str());
  std::string output;
  // -Wno-parentheses is needed because the bodies mix && and || without parentheses. The
  // unused-variable flags cover locals that the body writes but never reads.
  ASSERT_EQ(run_tool(scratch.dir,
                     {"gcc", "-std=c99", "-Wall", "-Wextra", "-Werror", "-Wno-parentheses",
                      "-Wno-unused-variable", "-Wno-unused-but-set-variable", "-o", "bodies",
                      "bodies.c"},
                     &output),
            0)
      << output << program.str();
  // The single run prints the lines of every forest in the order of main, which is the order in
  // which expected was built.
  ASSERT_EQ(run_tool(scratch.dir, {"./bodies"}, &output), 0);
  EXPECT_EQ(output, expected.str()) << program.str();
}

// The sketch as the Arduino writer frames it: the inputs and the locals
// are variables of loop(), the outputs only drive the board's functions,
// which the header records.
TEST(CForms, ArduinoSketchComputesTheEquationsWithGcc) {
  REQUIRE_TOOLS("g++");
  Scratch scratch("equations_ino");
  std::mt19937 rng(29);
  for (int n = 0; n < 4; ++n) {
    Random_forest f(rng);
    std::list<String> outputs;
    std::vector<int> calls(size_t(f.inputs + f.equations), 0);
    for (int k = 0; k < f.equations; ++k)
      if (k == f.equations - 1 || rng() % 2) {
        outputs.push_back(f.Equation(k));
        // calls is indexed by variable index, so equation k sits at inputs + k.
        calls[size_t(f.inputs + k)] = int(rng() % 2);
      }
    std::ostringstream board, sketch;
    // The header gives each input a function returning bit k of board_inputs. Each output gets an
    // out_ record that its call(s) set.
    board << "// Stands in for the board: inputs from a word, outputs recorded.\n"
          << "static unsigned board_inputs;\n";
    for (int k = 0; k < f.inputs; ++k)
      board << "static int " << f.Input(k) << "(void) { return (board_inputs >> " << k
            << ") & 1; }\n";
    for (const String& o : outputs) {
      board << "static int out_" << o << ";\n";
      // The index of the output's variable selects its entry in calls.
      int i = f.w.manager->Index_var_by_name(o);
      if (calls[size_t(i)] == 1)
        board << "static void " << o << "_true(void) { out_" << o << " = 1; }\n"
              << "static void " << o << "_false(void) { out_" << o << " = 0; }\n";
      else
        board << "static void " << o << "(void) { out_" << o << " = 1; }\n";
    }
    std::ostringstream body;
    f.w.Put_ino_grafcet(body, "B_def_node", outputs, "B_", "", calls.data());
    // One int declaration holds the B_ locals of the non-output equations and then of the inputs;
    // first decides whether a separator is needed.
    sketch << "#include <stdio.h>\n#include \"board.h\"\n\nvoid loop()\n{\n  int ";
    bool first = true;
    for (int k = 0; k < f.equations; ++k)
      if (!item_in(outputs, f.Equation(k)))
        sketch << (first ? "" : ",\n      ") << "B_" << f.Equation(k), first = false;
    for (int k = 0; k < f.inputs; ++k)
      sketch << (first ? "" : ",\n      ") << "B_" << f.Input(k), first = false;
    sketch << ";\n\n  int B_def_node[" << f.w.manager->Bdd_total_size() << "];\n\n"
           << "  /* inputs reading */\n";
    for (int k = 0; k < f.inputs; ++k)
      sketch << "  B_" << f.Input(k) << "=" << f.Input(k) << "();\n";
    // The body reads inputs through the B_ prefix and writes its nodes into B_def_node.
    sketch << "\n  /* internal definitions */\n" << body.str() << "\n";
    // What the run prints: every equation, outputs from the board.
    sketch << "  printf(\"";
    for (int k = 0; k < f.equations; ++k) sketch << "%d";
    sketch << "\\n\"";
    // Outputs are printed from the board's records and the other equations from the B_ locals.
    for (int k = 0; k < f.equations; ++k)
      sketch << ", " << (item_in(outputs, f.Equation(k)) ? "out_" : "B_") << f.Equation(k);
    sketch << ");\n  (void)B_def_node;\n}\n\nint main()\n{\n"
           << "  for (board_inputs = 0; board_inputs < " << (1u << f.inputs)
           << "; ++board_inputs) {\n";
    // Records are reset before each loop(): a single-call output only ever sets 1, so an output
    // whose equation is 0 must keep 0 from the reset.
    for (const String& o : outputs) sketch << "    out_" << o << " = 0;\n";
    sketch << "    loop();\n  }\n  return 0;\n}\n";
    // Both files are rewritten for each forest before it is compiled.
    scratch.Write("board.h", board.str());
    scratch.Write("sketch.cpp", sketch.str());
    std::string output;
    // -Wno-unused-function covers board functions the body never calls.
    ASSERT_EQ(run_tool(scratch.dir,
                       {"g++", "-Wall", "-Wextra", "-Werror", "-Wno-parentheses",
                        "-Wno-unused-variable", "-Wno-unused-but-set-variable",
                        "-Wno-unused-function", "-o", "sketch", "sketch.cpp"},
                       &output),
              0)
        << output << sketch.str();
    ASSERT_EQ(run_tool(scratch.dir, {"./sketch"}, &output), 0);
    EXPECT_EQ(output, Expected(f)) << sketch.str();
  }
}

TEST(CForms, CsharpBodiesComputeTheEquationsWithMono) {
  REQUIRE_TOOLS("mcs", "mono");
  Scratch scratch("equations_cs");
  std::mt19937 rng(13);
  std::ostringstream program, expected;
  program << "using System;\n\nclass Forests\n{\n";
  const int forests = 4;
  std::vector<std::unique_ptr<Random_forest>> all;
  for (int n = 0; n < forests; ++n) {
    all.emplace_back(new Random_forest(rng));
    Random_forest& f = *all.back();
    // Plain form: every variable a local of the method.
    std::ostringstream plain, prefixed;
    // The plain form uses an indent of 4. The prefixed form reads and writes every variable as a
    // field of st, with no suffix.
    f.w.Put_csharp(plain, "node", 4);
    f.w.Put_csharp(prefixed, "node", "st.", "", 4);
    // State has one public bool field per input and per equation, for the prefixed form.
    program << "  class State" << n << "\n  {\n";
    for (int k = 0; k < f.inputs; ++k) program << "    public bool " << f.Input(k) << ";\n";
    for (int k = 0; k < f.equations; ++k) program << "    public bool " << f.Equation(k) << ";\n";
    program << "  }\n\n";
    // Form 0 uses locals and form 1 the fields of a fresh State. Both print the same line, so the
    // expectation is added once per form.
    for (int form = 0; form < 2; ++form) {
      program << "  static void Run" << n << "_" << form << "(uint a)\n  {\n"
              << "    bool[] node = new bool[" << f.w.manager->Bdd_total_size() << "];\n";
      String v = form ? "st." : "";
      if (form) {
        program << "    State" << n << " st = new State" << n << "();\n";
      } else {
        // C# requires locals to be assigned before they are read. Inputs are set just below, and
        // the body must assign each equation before the Console.Write calls.
        for (int k = 0; k < f.equations; ++k) program << "    bool " << f.Equation(k) << ";\n";
        for (int k = 0; k < f.inputs; ++k) program << "    bool " << f.Input(k) << ";\n";
      }
      for (int k = 0; k < f.inputs; ++k)
        program << "    " << v << f.Input(k) << " = ((a >> " << k << ") & 1) == 1;\n";
      program << (form ? prefixed.str() : plain.str());
      for (int k = 0; k < f.equations; ++k)
        program << "    Console.Write(" << v << f.Equation(k) << " ? 1 : 0);\n";
      program << "    Console.WriteLine();\n  }\n\n";
      // The expectations come out as forest n form 0, then form 1. Main calls the runs in the same
      // order, each over all 2^inputs assignments.
      expected << Expected(f);
    }
  }
  program << "  static void Main()\n  {\n";
  for (int n = 0; n < forests; ++n)
    for (int form = 0; form < 2; ++form)
      program << "    for (uint a = 0; a < " << (1u << all[size_t(n)]->inputs) << "; ++a) Run" << n
              << "_" << form << "(a);\n";
  program << "  }\n}\n";
  scratch.Write("forests.cs", program.str());
  std::string output;
  ASSERT_EQ(run_tool(scratch.dir, {"mcs", "-out:forests.exe", "forests.cs"}, &output), 0)
      << output << program.str();
  // The output of mono replaces the compiler's text in output before the comparison.
  ASSERT_EQ(run_tool(scratch.dir, {"mono", "forests.exe"}, &output), 0) << output;
  EXPECT_EQ(output, expected.str()) << program.str();
}

}  // namespace

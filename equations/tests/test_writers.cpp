// Equation body writers: the text of every target on a small forest at
// each level, the edge cases, and what the bodies compute: on random
// forests the sum-of-products bodies (every level) are evaluated by a small
// evaluator and the C bodies compiled by gcc and run on every input, each
// value compared with the BDD of the equation.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "Bddexpression.h"
#include "forest_tools.h"
#include "list_String.h"
#include "required_tools.h"


namespace {

using forest_tools::V;

namespace fs = std::filesystem;


// Inputs a, b, c; x = a + b, y = x, o_1 = (a + b).c, k = 1, z = not y.
struct Small {
  // The forest under test; every test or case builds its own Small, so covers noted, marks and
  // given-up covers from one writing never carry into another.
  Bddexpressionwood w;
  // Registers all eight variables first, then the five equations, then calls compute_dates once
  // all equations exist.
  Small() {
    // The order of New_var_last fixes the global ids seen in NodeSharingTexts: 1 is the constant,
    // then a 2, b 3, c 4, x 5, y 6, o_1 7, k 8, z 9; the BDD nodes built later take 10 and up.
    for (const char* n : {"a", "b", "c", "x", "y", "o_1", "k", "z"}) w.New_var_last(n);
    bddpp_manager* m = w.manager;
    // x is a or b; at level 0 the writers print it as the path form "a or not a and b", at levels
    // 1 and 2 as "a or b".
    new Bddexpression("x", &w, V(w, "x"), m->Bdd_or(V(w, "a"), V(w, "b")), 0, 0);
    // y's right member is the variable of x, not its function, so every writer prints the copy "y
    // = x" rather than repeating a + b.
    new Bddexpression("y", &w, V(w, "y"), V(w, "x"), 0, 0);
    // o_1 carries an underscore, which the LaTeX text must escape as o\_1.
    new Bddexpression("o_1", &w, V(w, "o_1"),
                      m->Bdd_and(m->Bdd_or(V(w, "a"), V(w, "b")), V(w, "c")), 0, 0);
    // The constant one, written "1", "tick" in Esterel and B_node[1] in C.
    new Bddexpression("k", &w, V(w, "k"), m->Bdd_one(), 0, 0);
    // z negates y's variable: "not y", "! y" and \overline{y} in the texts below.
    new Bddexpression("z", &w, V(w, "z"), m->Bdd_not(V(w, "y")), 0, 0);
    // The texts list k first although it is registered fourth, so the order written is not the
    // order of registration.
    w.compute_dates();
  }
};

// Each case pairs a writer and a level with the exact text expected; level 7 gives the same text
// as level 0, and levels 1 and 2 agree on this forest.
TEST(Writers, SumOfProductsTexts) {
  struct Case {
    int level;
    // Receives the forest, the stream and the case's level.
    std::function<void(Bddexpressionwood&, std::ostream&, int)> put;
    const char* text;
  } cases[] = {
      {0, [](Bddexpressionwood& w, std::ostream& o, int l) { w.Put_basic_doc(o, l); },
       "k = 1;\nx = a or not a and b;\no_1 = a and c or not a and b and c;\ny = x;\n"
       "z = not y;\n"},
      {1, [](Bddexpressionwood& w, std::ostream& o, int l) { w.Put_basic_doc(o, l); },
       "k = 1;\nx = a or b;\no_1 = a and c or b and c;\ny = x;\nz = not y;\n"},
      {2, [](Bddexpressionwood& w, std::ostream& o, int l) { w.Put_basic_doc(o, l); },
       "k = 1;\nx = a or b;\no_1 = a and c or b and c;\ny = x;\nz = not y;\n"},
      {7, [](Bddexpressionwood& w, std::ostream& o, int l) { w.Put_basic_doc(o, l); },
       "k = 1;\nx = a or not a and b;\no_1 = a and c or not a and b and c;\ny = x;\n"
       "z = not y;\n"},
      {1, [](Bddexpressionwood& w, std::ostream& o, int l) { w.Put_systemc(o, l); },
       "    k <= 1;\n    x <= a || b;\n    o_1 <= a && c || b && c;\n    y <= x;\n"
       "    z <= ! y;\n"},
      {0, [](Bddexpressionwood& w, std::ostream& o, int l) { w.Put_systemc(o, l); },
       "    k <= 1;\n    x <= a || ! a && b;\n    o_1 <= a && c || ! a && b && c;\n"
       "    y <= x;\n    z <= ! y;\n"},
      {1, [](Bddexpressionwood& w, std::ostream& o, int l) { w.Put_latex(o, l); },
       "\\begin{itemize}\n\\item $k = 1$\n\\item $x = a + b$\n"
       "\\item $o\\_1 = a.\\allowbreak c + b.\\allowbreak c$\n"
       "\\item $y = x$\n\\item $z = \\overline{y}$\n\\end{itemize}\n"},
      {1, [](Bddexpressionwood& w, std::ostream& o, int l) { w.Put_esterel(o, l); },
       "  present [tick] then\n    emit k\n  end present\n  ||\n"
       "  present [a or b] then\n    emit x\n  end present\n  ||\n"
       "  present [a and c or b and c] then\n    emit o_1\n  end present\n  ||\n"
       "  present [x] then\n    emit y\n  end present\n  ||\n"
       "  present [not y] then\n    emit z\n  end present\n"},
  };
  // A fresh Small for each case, so no state left by an earlier writing changes the text.
  for (auto& c : cases) {
    Small s;
    std::ostringstream out;
    c.put(s.w, out, c.level);
    // The level is streamed on failure, since several cases share a writer.
    EXPECT_EQ(out.str(), c.text) << c.level;
  }
}

// A cover past the bound of the level asked steps down once for every
// writer: the first one that prints it notes the equation with the level
// written, by its variable, and the next ones print that level straight
// away, whether or not the manager's cover memo still holds the first
// cover. A cover given up names its equation's variable.
TEST(Writers, CoverLevelIsDecidedOncePerEquation) {
  // 2^40 leaves the first two bounds out of reach; only the third bound, 1, limits the covers, so
  // every cover asked at level 2 is written at level 1.
  const int64_t unbounded = int64_t(1) << 40;
  // The second pass resets the manager's caches between writers, showing the level decided does
  // not rest on the cover memo.
  for (const bool memo_emptied : {false, true}) {
    Small s;
    bddpp_manager* m = s.w.manager;
    m->Set_cover_level_bounds(unbounded, unbounded, 1);
    // Put_basic_doc comes first and last, so the same writer is also checked once the decisions
    // are already taken.
    const std::function<void(std::ostream&, int)> writers[] = {
        [&](std::ostream& o, int l) { s.w.Put_basic_doc(o, l); },
        [&](std::ostream& o, int l) { s.w.Put_systemc(o, l); },
        [&](std::ostream& o, int l) { s.w.Put_esterel(o, l); },
        [&](std::ostream& o, int l) { s.w.Put_latex(o, l); },
        [&](std::ostream& o, int l) { s.w.Put_basic_doc(o, l); },
    };
    std::vector<String> stepped_down;
    for (const auto& write : writers) {
      std::ostringstream asked, lower;
      // Asked at level 2, past the bound.
      write(asked, 2);
      // A null node means no cover was given up.
      EXPECT_FALSE(s.w.cover_given_up_for.node());
      // Every step recorded must say asked 2, written 1; the variable names are gathered to check
      // which equations stepped down.
      for (const auto& down : s.w.covers_stepped_down) {
        EXPECT_EQ(down.asked, 2);
        EXPECT_EQ(down.written, 1);
        stepped_down.push_back(m->Name_var_by_bdd(down.var));
      }
      // Cleared after each writer, so entries found next belong to the next writer; the expected
      // list holds each equation once, so only the first writer may add any.
      s.w.covers_stepped_down.clear();
      // The level-1 text must match the level-2 one, proving the stepped-down cover is exactly the
      // level-1 cover.
      write(lower, 1);
      EXPECT_EQ(asked.str(), lower.str());
      if (memo_emptied) m->Set_caches(true);
    }
    // x, o_1, y and z in the order written; k, the constant, never appears.
    EXPECT_EQ(stepped_down, (std::vector<String>{"x", "o_1", "y", "z"})) << memo_emptied;
  }
  // With every bound at 1, level 2 cannot step down to a cover in bounds, so the cover is given
  // up.
  Small s;
  s.w.manager->Set_cover_level_bounds(1, 1, 1);
  std::ostringstream out;
  s.w.Put_basic_doc(out, 2);
  // x is the first equation after the constant k, so it is the one given up.
  EXPECT_EQ(s.w.manager->Name_var_by_bdd(s.w.cover_given_up_for), "x");
  // k's line is whole; writing stops right after "x = ", with no right member and no semicolon.
  EXPECT_EQ(out.str(), "k = 1;\nx = ");
}

// A cover given up is decided once as well: the next writers asking the
// same level name the same equation at once and write nothing of their
// body (their target is refused whatever they write); asked at another
// level, the cover is a new question.
TEST(Writers, GivenUpCoverIsDecidedOnce) {
  // Every bound is 1, as at the end of the test above.
  Small s;
  bddpp_manager* m = s.w.manager;
  m->Set_cover_level_bounds(1, 1, 1);
  std::ostringstream first;
  // The first writer gives up on x and writes "k = 1;\nx = " as shown above.
  s.w.Put_basic_doc(first, 2);
  ASSERT_EQ(m->Name_var_by_bdd(s.w.cover_given_up_for), "x");
  // The same level asked by the other writers and by Put_basic_doc again.
  const std::function<void(std::ostream&)> writers[] = {
      [&](std::ostream& o) { s.w.Put_systemc(o, 2); },
      [&](std::ostream& o) { s.w.Put_esterel(o, 2); },
      [&](std::ostream& o) { s.w.Put_latex(o, 2); },
      [&](std::ostream& o) { s.w.Put_basic_doc(o, 2); },
  };
  for (const auto& write : writers) {
    std::ostringstream out;
    write(out);
    // The given-up variable stays x for each later writer.
    EXPECT_EQ(m->Name_var_by_bdd(s.w.cover_given_up_for), "x");
    // Unlike the first writing, not even k's line is written.
    EXPECT_EQ(out.str(), "");
  }
  std::ostringstream other_level;
  // Level 0 is asked afresh instead of reusing the level-2 decision; under these bounds it ends
  // with x given up too.
  s.w.Put_systemc(other_level, 0);
  EXPECT_EQ(m->Name_var_by_bdd(s.w.cover_given_up_for), "x");
  // This writer closes the empty member with ";", where the basic documentation stopped at "x = ".
  EXPECT_EQ(other_level.str(), "    k <= 1;\n    x <= ;");
}

// C and VHDL texts of Small, where BDD nodes get array slots and equations that are copies or
// constants use variables directly.
TEST(Writers, NodeSharingTexts) {
  Small s;
  // Only o_1 is an output; resets and updates are caller statements placed into the process as
  // given.
  std::list<String> outputs{"o_1"}, inputs{"a", "b", "c"}, resets{"s <= '0'"},
      updates{"s <= n"};
  std::ostringstream c;
  // With o_1 an output, C writes it through a pointer, *B_o_1; the others are plain assignments
  // prefixed B_.
  s.w.Put_c(c, "B_node", outputs, "B_", "");
  // The constant's line and each shared node once, before its first use.
  EXPECT_EQ(c.str(),
            "   B_node[1]= !0;\n"
            "   B_k= B_node[1];\n"
            "  B_node[3]= B_b;\n"
            "  B_node[10]= B_a && B_node[1] || !B_a && B_node[3];\n"
            "   B_x= B_node[10];\n"
            "  B_node[4]= B_c;\n"
            "  B_node[11]= B_b && B_node[4] || !B_b && !B_node[1];\n"
            "  B_node[12]= B_a && B_node[4] || !B_a && B_node[11];\n"
            "  *B_o_1= B_node[12];\n"
            "   B_y= B_x;\n"
            "  B_node[6]= B_y;\n"
            "   B_z= !B_node[6];\n");
  // Put_vhdl, unlike Put_vhdl_drune, adds a falling-edge branch where outputs are assigned and
  // updates run.
  std::ostringstream v;
  // Inputs a, b, c are sampled on the rising edge into B_node(2..4); o_1 and the reset statement
  // are cleared on reset.
  s.w.Put_vhdl(v, "B_node", inputs, outputs, resets, updates);
  EXPECT_EQ(v.str(),
            "process (reset,clk)\nbegin\n  if (reset = '0') then \n"
            "    o_1 <= '0';\n    s <= '0';\n"
            "      B_node(2) <= '0';\n      B_node(3) <= '0';\n      B_node(4) <= '0';\n"
            "  elsif ( clk'event and clk='1') then \n"
            "      B_node(2) <= a;\n      B_node(3) <= b;\n      B_node(4) <= c;\n"
            "  elsif ( clk'event and clk='0') then \n"
            "      o_1 <= B_node(12);\n    s <= n;\n"
            "   end if;\nend process;\n\n-- actualisation\n"
            "      B_node(1) <= '1';\n"
            "      k <= B_node(1);\n"
            "      B_node(10) <= (B_node(2) and B_node(1)) or (not B_node(2) and B_node(3));\n"
            "      x <= B_node(10);\n"
            "      B_node(11) <= (B_node(3) and B_node(4)) or (not B_node(3) and not B_node(1));\n"
            "      B_node(12) <= (B_node(2) and B_node(4)) or (not B_node(2) and B_node(11));\n"
            "      -- final output evaluation of o_1 in process\n"
            "      y <= x;\n"
            "      z <= not B_node(6);\n"
            "      B_node(5) <= x;\n"
            "      B_node(6) <= y;\n");
}

// Only a variable and no equation: the text writers print nothing, while LaTeX and VHDL keep their
// frames.
TEST(Writers, EmptyForestAndConstantZero) {
  {
    Bddexpressionwood w;
    w.New_var_last("a");
    std::list<String> none;
    std::ostringstream doc, sc, est, tex, c, vhdl;
    w.Put_basic_doc(doc, 1);
    w.Put_systemc(sc, 1);
    w.Put_esterel(est, 1);
    w.Put_latex(tex, 1);
    w.Put_c(c, "A", none, "P_", "");
    w.Put_vhdl(vhdl, "s", none, none, none, none);
    // Joined, the four texts are checked empty in one assertion.
    EXPECT_EQ(doc.str() + sc.str() + est.str() + c.str(), "");
    EXPECT_EQ(tex.str(), "\\begin{itemize}\n\\end{itemize}\n");
    // Even without any statement both clock branches are written.
    EXPECT_EQ(vhdl.str(),
              "process (reset,clk)\nbegin\n  if (reset = '0') then \n"
              "  elsif ( clk'event and clk='1') then \n"
              "  elsif ( clk'event and clk='0') then \n"
              "   end if;\nend process;\n\n-- actualisation\n");
  }
  // A single equation whose right member is constant zero.
  Bddexpressionwood w;
  w.New_var_last("q");
  new Bddexpression("q", &w, V(w, "q"), w.manager->Bdd_zero(), 0, 0);
  std::list<String> none;
  std::ostringstream doc, est, c;
  w.Put_basic_doc(doc, 0);
  // Esterel has no literal false; zero is written as "not tick", the negation of the constant used
  // for one.
  w.Put_esterel(est, 2);
  w.Put_c(c, "A", none, "P_", "");
  EXPECT_EQ(doc.str(), "q = 0;\n");
  EXPECT_EQ(est.str(), "  present [not tick] then\n    emit q\n  end present\n");
  // C has no zero node either: slot 1 holds !0 and zero is written as its negation.
  EXPECT_EQ(c.str(), "   A[1]= !0;\n   P_q= !A[1];\n");
}

// f = a.not b + not c; both covers have two cubes, and the cube order is what tells them apart.
TEST(Writers, LevelTwoKeepsThePrimeCoverOnEqualCounts) {
  Bddexpressionwood w;
  for (const char* n : {"a", "b", "c", "x"}) w.New_var_last(n);
  bddpp_manager* m = w.manager;
  bdd f = m->Bdd_or(m->Bdd_and(V(w, "a"), m->Bdd_not(V(w, "b"))), m->Bdd_not(V(w, "c")));
  new Bddexpression("x", &w, V(w, "x"), f, 0, 0);
  std::ostringstream one, two;
  w.Put_basic_doc(one, 1);
  w.Put_basic_doc(two, 2);
  // Both covers have two cubes: level 2 keeps the prime cover.
  EXPECT_EQ(one.str(), "x = a and not b or not c;\n");
  EXPECT_EQ(two.str(), "x = not c or a and not b;\n");
}

// ---------------------------------------------------------------------------
// What the bodies compute

// Random forests over inputs i0 .. i3: equations e0 .. e7, each a function
// of a few inputs and earlier equations, registered in a shuffled order.
using forest_tools::Random_forest;
// Four inputs give 16 assignments, so each body is checked on its whole truth table; Values puts
// inputs first and equations after, hence the index kInputs + k.
constexpr int kInputs = 4, kEquations = 8;  // the random forests' defaults

// Evaluates documentation lines "x = cube or cube;" in their order.
std::map<String, int> Evaluate_doc(const String& text, std::map<String, int> values) {
  // values is taken by copy and returned with every equation added; each line is read in order, so
  // a name used before its own line counts as a failure.
  std::istringstream lines(text);
  String line;
  while (std::getline(lines, line)) {
    size_t eq = line.find(" = ");
    EXPECT_NE(eq, String::npos) << line;
    EXPECT_EQ(line.back(), ';') << line;
    // For "x = a or b;" (11 chars) eq is 1 and sum is substr(4, 6), "a or b": the name, " = " and
    // the final ';' are dropped.
    String name = line.substr(0, eq), sum = line.substr(eq + 3, line.size() - eq - 4);
    int value = 0;
    size_t start = 0;
    // The sum splits on " or " into cubes and each cube on " and " into literals; a product is 1
    // when all its literals hold, and the value is the OR of the products.
    while (start <= sum.size()) {
      size_t end = sum.find(" or ", start);
      String cube = sum.substr(start, end == String::npos ? String::npos : end - start);
      int product = 1;
      size_t s = 0;
      while (s <= cube.size()) {
        size_t e = cube.find(" and ", s);
        String literal = cube.substr(s, e == String::npos ? String::npos : e - s);
        // A prefix test: only a leading "not " negates the literal.
        bool negative = literal.rfind("not ", 0) == 0;
        if (negative) literal = literal.substr(4);
        int x;
        // The constants print as 0 and 1, as in "k = 1" and "q = 0".
        if (literal == "0" || literal == "1") {
          x = literal == "1";
        } else {
          auto known = values.find(literal);
          EXPECT_NE(known, values.end()) << "used before it is computed: " << literal;
          // An unknown name counts as 0 after the failure, so the parse still ends.
          x = known == values.end() ? 0 : known->second;
        }
        product &= negative ? !x : x;
        if (e == String::npos) break;
        // Skips the five characters of " and ".
        s = e + 5;
      }
      value |= product;
      if (end == String::npos) break;
      // Skips the four characters of " or ". Example: "o_1 = a and c or not a and b and c" with
      // a=0, b=1, c=1 gives 0 | 1 = 1.
      start = end + 4;
    }
    values[name] = value;
  }
  return values;
}

// 40 random forests, three levels, 16 inputs each: every sum-of-products body must give each
// equation's BDD value.
TEST(Writers, SumOfProductsBodiesComputeTheEquations) {
  std::mt19937 rng(11);
  for (int round = 0; round < 40; ++round) {
    Random_forest f(rng);
    for (int level : {0, 1, 2}) {
      std::ostringstream doc;
      f.w.Put_basic_doc(doc, level);
      for (uint32_t a = 0; a < 16; ++a) {
        std::map<String, int> inputs;
        // Bit k of a is input ik.
        for (int k = 0; k < kInputs; ++k)
          inputs["i" + std::to_string(k)] = (a >> k) & 1;
        std::map<String, int> got = Evaluate_doc(doc.str(), inputs);
        std::vector<int> want = f.Values(a);
        for (int k = 0; k < kEquations; ++k)
          ASSERT_EQ(got["e" + std::to_string(k)], want[size_t(kInputs + k)])
              << "round " << round << " level " << level << "\n" << doc.str();
      }
    }
  }
}

using forest_tools::run_tool;

// Builds one C program with one run function per forest, compiles it with gcc and compares its
// printed values with the BDDs.
TEST(Writers, CBodiesComputeTheEquationsWithGcc) {
  REQUIRE_TOOLS("gcc");
  // The process id keeps concurrent runs from sharing a directory.
  fs::path dir = fs::temp_directory_path() / ("equations_c_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::mt19937 rng(5);
  std::ostringstream program, expected;
  program << "#include <stdio.h>\n";
  const int forests = 30;
  std::vector<std::unique_ptr<Random_forest>> all;
  for (int n = 0; n < forests; ++n) {
    all.emplace_back(new Random_forest(rng));
    Random_forest& f = *all.back();
    // The prefix Fn_ keeps the names of the 30 forests apart in one file.
    String p = "F" + std::to_string(n) + "_";
    // The node array is Bdd_total_size long, so every global id written is a valid index.
    program << "static void run" << n << "(unsigned a) {\n  int " << p << "node["
            << f.w.manager->Bdd_total_size() << "];\n  int ";
    for (int k = 0; k < kInputs; ++k) program << p << "i" << k << ", ";
    for (int k = 0; k < kEquations; ++k)
      program << p << "e" << k << (k + 1 < kEquations ? ", " : ";\n");
    // The last equation is an output, reached through a pointer.
    String last = "e" + std::to_string(kEquations - 1);
    // Put_c writes the output as *Fn_e7=; a pointer to the local e7 lets that store land in the
    // variable printed.
    program << "  int *" << p << last << "_out = &" << p << last << ";\n";
    for (int k = 0; k < kInputs; ++k)
      program << "  " << p << "i" << k << " = (a >> " << k << ") & 1;\n";
    std::list<String> outputs{last};
    std::ostringstream body;
    f.w.Put_c(body, p + "node", outputs, p, "");
    // The pointer form of the output: *P_e7 stands for the value.
    String text = body.str();
    String star = "*" + p + last + "=";
    size_t at = text.find(star);
    ASSERT_NE(at, String::npos) << text;
    // For n = 3, "*F3_e7=" becomes "*F3_e7_out=".
    text.replace(at, star.size(), "*" + p + last + "_out=");
    program << text;
    // One line of eight digits per call, e0 to e7.
    program << "  printf(\"";
    for (int k = 0; k < kEquations; ++k) program << "%d";
    program << "\\n\"";
    for (int k = 0; k < kEquations; ++k) program << ", " << p << "e" << k;
    program << ");\n}\n";
    // The expected text follows main's order: forests outer, inputs 0 to 15 inner.
    for (uint32_t a = 0; a < 16; ++a) {
      std::vector<int> v = f.Values(a);
      for (int k = 0; k < kEquations; ++k)
        expected << v[size_t(kInputs + k)];
      expected << "\n";
    }
  }
  program << "int main(void) {\n";
  for (int n = 0; n < forests; ++n)
    program << "  for (unsigned a = 0; a < 16; ++a) run" << n << "(a);\n";
  program << "  return 0;\n}\n";
  std::ofstream(dir / "bodies.c") << program.str();
  std::string output;
  // -Werror is kept, with the warnings the bodies' unparenthesised && inside || and their unused
  // slots would raise turned off.
  ASSERT_EQ(run_tool(dir, {"gcc", "-std=c99", "-Wall", "-Werror", "-Wno-unused-variable", "-Wno-parentheses", "-Wno-unused-but-set-variable",
                           "-o", "bodies", "bodies.c"},
                     &output),
            0)
      << output << program.str();
  ASSERT_EQ(run_tool(dir, {"./bodies"}, &output), 0);
  // The whole output is compared, so a wrong digit or a missing line fails.
  EXPECT_EQ(output, expected.str());
  fs::remove_all(dir);
}

}  // namespace

namespace {

// The VHDL process and bodies of random forests inside an entity, run by
// ghdl on every input (VHDL-93c and VHDL-2008): every output must carry
// the value of its equation's BDD.
// The count of the C body's statement lines and branching lines taken from
// the nodes is what a count of the written lines gives: on random forests
// (larger ones share nodes between equations, written once), the small
// forest with its copies and constants, and a forest with equations left
// without a right member.
TEST(Writers, CBodyCountsAreThoseOfTheWrittenLines) {
  // Counts what was written: a line ending in ';' is a statement, a line holding "||" is a
  // branching one.
  auto written = [](Bddexpressionwood& w, int64_t& statements, int64_t& branching) {
    std::list<String> outputs;
    std::ostringstream c;
    w.Put_c(c, "P_node", outputs, "P_", "");
    std::istringstream lines(c.str());
    // Reset here, since the lambda is called again on the same variables.
    statements = branching = 0;
    for (String line; std::getline(lines, line);) {
      if (!line.empty() && line.back() == ';') ++statements;
      if (line.find("||") != String::npos) ++branching;
    }
  };
  auto check = [&](Bddexpressionwood& w, const String& what) {
    // -1 starts every count, so a count left untouched cannot pass as zero.
    int64_t statements = -1, branching = -1, counted = -1, counted_branching = -1;
    written(w, statements, branching);
    w.Count_c(counted, counted_branching);
    EXPECT_EQ(counted, statements) << what;
    EXPECT_EQ(counted_branching, branching) << what;
    // the count leaves the marks as a writing does: the body written after
    // it is the same
    int64_t again = -1, again_branching = -1;
    // A second writing must give the same statement count, so Count_c left the marks as a writing
    // does.
    written(w, again, again_branching);
    EXPECT_EQ(again, statements) << what;
  };
  std::mt19937 rng(11);
  for (int n = 0; n < 20; ++n) {
    // Sizes alternate between 4 and 8 and 9 and 40; the larger forests share nodes between
    // equations, written once.
    Random_forest f(rng, n % 2 ? 4 : 9, n % 2 ? 8 : 40);
    check(f.w, "random forest " + std::to_string(n));
  }
  Small s;
  check(s.w, "small forest");
  Bddexpressionwood partial;
  for (const char* n : {"a", "b", "q", "x"}) partial.New_var_last(n);
  // The other constructor, with index 2, the set {0} and "def_q", gives q an equation without a
  // right member.
  new Bddexpression(2, &partial, std::set<int32_t>{0}, "def_q", 0, 0);
  new Bddexpression("x", &partial, V(partial, "x"),
                    partial.manager->Bdd_xor(V(partial, "a"), V(partial, "b")), 0, 0);
  partial.compute_dates();
  check(partial, "forest with an equation without right member");
}

// Each random forest's Put_vhdl body runs inside an entity under ghdl, all 16 inputs asserted
// against the BDDs.
TEST(Writers, VhdlBodiesComputeTheEquationsWithGhdl) {
  REQUIRE_TOOLS("ghdl");
  std::mt19937 rng(23);
  for (int n = 0; n < 6; ++n) {
    Random_forest f(rng);
    std::list<String> inputs, outputs, none;
    std::vector<int> is_output(kEquations);
    for (int k = 0; k < kInputs; ++k) inputs.push_back("i" + std::to_string(k));
    for (int k = 0; k < kEquations; ++k) {
      // The last equation is always an output; each other one is an output at random.
      is_output[k] = k == kEquations - 1 || rng() % 2;
      if (is_output[k]) outputs.push_back("e" + std::to_string(k));
    }
    std::ostringstream body;
    f.w.Put_vhdl(body, "node", inputs, outputs, none, none);
    std::ostringstream v;
    v << "library ieee;\nuse ieee.std_logic_1164.all;\n"
      << "entity forest is\n  port(i0, i1, i2, i3, reset, clk: in std_logic;\n";
    bool first = true;
    // The comma operator sets first to false after the first port, so only that port is indented
    // and the rest are comma-separated.
    for (const String& o : outputs) v << (first ? "       " : ", ") << o, first = false;
    v << ": out std_logic);\nend forest;\n"
      << "architecture rtl of forest is\n"
      << "type array_node is array (" << f.w.manager->Bdd_total_size()
      << " downto 0) of std_logic;\n";
    for (int k = 0; k < kEquations; ++k)
      if (!is_output[k]) v << "signal e" << k << " : std_logic;\n";
    v << "signal node : array_node;\nbegin\n" << body.str() << "end rtl;\n\n";
    v << "library ieee;\nuse ieee.std_logic_1164.all;\n"
      << "entity bench is end bench;\narchitecture run of bench is\n"
      << "signal i0, i1, i2, i3, reset, clk: std_logic;\n";
    for (const String& o : outputs) v << "signal " << o << " : std_logic;\n";
    v << "begin\n  dut: entity work.forest port map(i0, i1, i2, i3, reset, clk";
    for (const String& o : outputs) v << ", " << o;
    // Reset is pulsed low before any input is set.
    v << ");\n  process\n  begin\n    reset <= '0'; clk <= '0'; wait for 1 ns;\n"
      << "    reset <= '1'; wait for 1 ns;\n";
    for (uint32_t a = 0; a < 16; ++a) {
      for (int k = 0; k < kInputs; ++k)
        v << "    i" << k << " <= '" << ((a >> k) & 1) << "';\n";
      // Outputs are assigned on the falling edge, as NodeSharingTexts shows, so each assert
      // follows a full clock pulse and a settling wait.
      v << "    wait for 1 ns; clk <= '1'; wait for 1 ns; clk <= '0'; wait for 1 ns;\n";
      std::vector<int> want = f.Values(a);
      for (int k = 0; k < kEquations; ++k)
        if (is_output[k])
          v << "    assert e" << k << " = '" << want[size_t(kInputs + k)]
            << "' report \"e" << k << " wrong on input " << a << "\" severity failure;\n";
    }
    v << "    wait;\n  end process;\nend run;\n";
    for (const char* standard : {"--std=93c", "--std=08"}) {
      // A fresh directory per forest and standard, named with the process id and the forest
      // number.
      fs::path dir = fs::temp_directory_path() /
                     ("equations_vhdl_" + std::to_string(getpid()) + "_" + std::to_string(n));
      fs::remove_all(dir);
      fs::create_directories(dir);
      std::ofstream(dir / "forest.vhd") << v.str();
      std::string output;
      ASSERT_EQ(run_tool(dir, {"ghdl", "-a", standard, "forest.vhd"}, &output), 0)
          << output << v.str();
      ASSERT_EQ(run_tool(dir, {"ghdl", "-e", standard, "bench"}, &output), 0) << output;
      // An assert of severity failure ends the run with a failing status, making this check fail.
      ASSERT_EQ(run_tool(dir, {"ghdl", "-r", standard, "bench"}, &output), 0)
          << standard << "\n" << output << v.str();
      fs::remove_all(dir);
    }
  }
}

}  // namespace

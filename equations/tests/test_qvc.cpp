// Compiled qvc forms and the dependence table on a small hand-checked
// forest, with the caller's numbering and selection.
#include <gtest/gtest.h>

#include <sstream>

#include "Bddexpression.h"

namespace {

bdd V(Bddexpressionwood& w, const String& n) { return w.manager->Bdd_var_by_name(n); }

// Inputs a, b; x = a.b, z = not (a.b), k = 0, y = z.a (indices 0 .. 5).
struct Fixture {
  Bddexpressionwood w;
  Fixture() {
    for (const char* n : {"a", "b", "x", "z", "k", "y"}) w.New_var_last(n);
    bddpp_manager* m = w.manager;
    bdd ab = m->Bdd_and(V(w, "a"), V(w, "b"));
    new Bddexpression("x", &w, V(w, "x"), ab, 0, 0);
    new Bddexpression("z", &w, V(w, "z"), m->Bdd_not(ab), 0, 0);
    new Bddexpression("k", &w, V(w, "k"), m->Bdd_zero(), 0, 0);
    new Bddexpression("y", &w, V(w, "y"), m->Bdd_and(V(w, "z"), V(w, "a")), 0, 0);
    w.compute_dates();
  }
};

// Node list shared by the three equations x, z and y: X = a ? b : 0
// (local 0) over b's node (1) and the constant (2), and Y = a ? z : 0 (3)
// over z's node (4).
const char* const node_list =
    "5\n"
    "0: 10:1:2,-1\n"
    "1: 11:2:2,-1\n"
    "2: -1:-3:-3,1\n"
    "3: 10:4:2,-1\n"
    "4: 13:2:2,-1\n"
    "expressions:\n";

TEST(Qvc, AllThreeVersionsWithComments) {
  Fixture f;
  int32_t numbering[] = {10, 11, 12, 13, 14, 15};
  std::ostringstream v030, v204, now;
  f.w.Put_qvc_0_3_0(v030, numbering, 1, 1);
  f.w.Put_qvc_2_0_4(v204, numbering, 1);
  f.w.Put_qvc(now, numbering, 1);
  EXPECT_EQ(v030.str(),
            "// expression 2:  x= a and b;\n1 0\n10 11 12:\n1 1  1;\n\n"
            "// expression 3:  z= not b or not a;\n1 1\n10 11 13:\n- 0  1,\n0 -  1;\n\n"
            "// expression 4:  k= 0;\n0 0\n14:\n0;\n\n"
            "// expression 5:  y= a and z;\n2 0\n10 13 15:\n1 1  1;\n\n");
  // z names x's root complemented; the constant zero is the constant
  // node with link -1.
  EXPECT_EQ(v204.str(), String(node_list) +
                            "// expression 2:  x= a and b;\n1 0 12:0,1\n"
                            "// expression 3:  z= not b or not a;\n1 1 13:0,-1\n"
                            "// expression 4:  k= 0;\n0 0 14:2,-1\n"
                            "// expression 5:  y= a and z;\n2 0 15:3,1\n");
  // The doc comments come after the node list has marked every node.
  EXPECT_EQ(now.str(), String(node_list) +
                           "// expression 2:   x= node_8;\n1 0 12:0,1,(10 11 )\n"
                           "// expression 3:   z= !node_8;\n1 1 13:0,-1,(10 11 )\n"
                           "// expression 4:   k= false;\n0 0 14:2,-1,()\n"
                           "// expression 5:   y= node_9;\n2 0 15:3,1,(10 13 )\n");
}

TEST(Qvc, ExcludedEquationsAndNoComments) {
  Fixture f;
  int32_t numbering[] = {10, 11, 12, 13, 14, -1};
  std::ostringstream v030, v204, now, quiet030, quiet204, quiet;
  f.w.Put_qvc_0_3_0(v030, numbering, 0, 1);
  f.w.Put_qvc_2_0_4(v204, numbering, 1);
  f.w.Put_qvc(now, numbering, 1);
  f.w.Put_qvc_0_3_0(quiet030, numbering, 0, 0);
  f.w.Put_qvc_2_0_4(quiet204, numbering, 0);
  f.w.Put_qvc(quiet, numbering, 0);
  // Level 0 gives z the disjoint cover.
  EXPECT_EQ(v030.str(),
            "// expression 2:  x= a and b;\n1 0\n10 11 12:\n1 1  1;\n\n"
            "// expression 3:  z= a and not b or not a;\n1 1\n10 11 13:\n1 0  1,\n0 -  1;\n\n"
            "// expression 4:  k= 0;\n0 0\n14:\n0;\n\n"
            "// no generate expression about:5:  y= a and z;\n\n");
  // y's nodes are not in the list any more.
  const String three = "3\n0: 10:1:2,-1\n1: 11:2:2,-1\n2: -1:-3:-3,1\nexpressions:\n";
  EXPECT_EQ(v204.str(), three +
                            "// expression 2:  x= a and b;\n1 0 12:0,1\n"
                            "// expression 3:  z= not b or not a;\n1 1 13:0,-1\n"
                            "// expression 4:  k= 0;\n0 0 14:2,-1\n"
                            "// no generate expression about:5:  y= a and z;\n\n");
  // y's node is defined in its comment, on a line that stays a comment.
  EXPECT_EQ(now.str(), three +
                           "// expression 2:   x= node_8;\n1 0 12:0,1,(10 11 )\n"
                           "// expression 3:   z= !node_8;\n1 1 13:0,-1,(10 11 )\n"
                           "// expression 4:   k= false;\n0 0 14:2,-1,()\n"
                           "// no generate expression about:5:   node_5:= z;\n"
                           "//   node_9:= a & node_5 | !a & !node_1;\n"
                           "//   y= node_9;\n\n");
  EXPECT_EQ(quiet030.str(),
            "1 0\n10 11 12:\n1 1  1;\n\n1 1\n10 11 13:\n1 0  1,\n0 -  1;\n\n0 0\n14:\n0;\n\n");
  EXPECT_EQ(quiet204.str(), three + "1 0 12:0,1\n1 1 13:0,-1\n0 0 14:2,-1\n");
  EXPECT_EQ(quiet.str(),
            three + "1 0 12:0,1,(10 11 )\n1 1 13:0,-1,(10 11 )\n0 0 14:2,-1,()\n");
}

TEST(Qvc, EmptyForestAndMissingRightMember) {
  Bddexpressionwood w;
  w.New_var_last("a");
  int32_t numbering[] = {3};
  std::ostringstream v030, v204, now;
  w.Put_qvc_0_3_0(v030, numbering, 1, 1);
  w.Put_qvc_2_0_4(v204, numbering, 1);
  w.Put_qvc(now, numbering, 1);
  EXPECT_EQ(v030.str(), "");
  EXPECT_EQ(v204.str(), "0\nexpressions:\n");
  EXPECT_EQ(now.str(), "0\nexpressions:\n");

  // An equation without right member: -3 for its node and its link.
  Bddexpression e(&w);
  e.BddVar = w.manager->Bdd_var_by_index(0);
  e.EarlyDate = 2;
  std::ostringstream line, table;
  e.put_qvc(line, numbering);
  e.put_qvc_0_3_0(table, numbering, 1);
  EXPECT_EQ(line.str(), "2 0 3:-3,-3,()");
  EXPECT_EQ(table.str(), "");
}

TEST(Qva, BothReferencesWithAShownSet) {
  Fixture f;
  f.w.exp_by_index(3)->setExpDef("nand2");
  // y is left out; z and x share a number.
  int32_t numbering[] = {10, 11, 12, 12, 14, -1};
  std::set<int32_t> shown{0, 1, 2, 3, 5};
  std::ostringstream file, def;
  f.w.Put_qva(file, numbering, shown, 0, "prog");
  f.w.Put_qva(def, numbering, shown, 7);
  EXPECT_EQ(file.str(),
            "10 : {}:1, {-1,12}:2[\"prog.qvc:10\"];\n"
            "11 : {}:1, {-1,12}:2[\"prog.qvc:11\"];\n"
            "12 : {10,11}:2, {}:0[\"prog.qvc:12\"];\n"
            "12 : {10,11}:2, {-1}:1[\"prog.qvc:12\"];\n"
            "14 : {}:2, {}:0[\"prog.qvc:14\"];\n");
  EXPECT_EQ(def.str(),
            "10 : {}:1, {-1,12}:2;\n"
            "11 : {}:1, {-1,12}:2;\n"
            "12 : {10,11}:2, {}:0;\n"
            "12 : {10,11}:2, {-1}:1[\"nand2\"];\n"
            "14 : {}:2, {}:0;\n");
  // An empty shown set: empty sets, the paths on the whole forest.
  std::ostringstream none;
  f.w.Put_qva(none, numbering, {}, 0);
  EXPECT_EQ(none.str(),
            "10 : {}:1, {}:2;\n11 : {}:1, {}:2;\n12 : {}:2, {}:0;\n12 : {}:2, {}:1[\"nand2\"];\n"
            "14 : {}:2, {}:0;\n");
}

}  // namespace

// BLIF blocks, the array form and the decision-tree dump: the texts of the
// edge cases, and on random forests berkeley-abc proves the node-sharing
// BLIF equivalent to a BLIF of the same equations written as covers.
#include <gtest/gtest.h>

#include <sstream>

#include "Bddexpression.h"
#include "forest_tools.h"
#include "required_tools.h"

namespace {

using namespace forest_tools;


// Inputs a, b, y; x = a.b, z = not (a.b), c = y, d = not y, k = 1, o = 0
// (indices 0 .. 8; global ids: 1 the constant, 2 .. 10 the variables).
using Small = Sample_forest;

TEST(Blif, SharedNodesCopiesAndConstants) {
  Small s;
  std::ostringstream out;
  s.w.Put_blif(out, "n");
  // Emission order: the constants k and o at date 0, then by index.
  String want;
  for (int32_t i : s.w.earliest_sort()) want += std::to_string(i) + " ";
  EXPECT_EQ(want, "7 8 3 4 5 6 ");
  EXPECT_EQ(out.str(),
            ".names n_1\n1\n\n"
            ".names n_1 k\n1 1\n\n"
            ".names n_1 o\n0 1\n\n"
            ".names b n_3\n1 1\n\n"
            ".names a n_3 n_1 n_11\n11- 1\n0-0 1\n\n"
            ".names n_11 x\n1 1\n\n"
            ".names n_11 z\n0 1\n\n"
            ".names y c\n1 1\n\n"
            ".names y n_4\n1 1\n\n"
            ".names n_4 d\n0 1\n\n");
  // A second call defines every node again.
  std::ostringstream again;
  s.w.Put_blif(again, "n");
  EXPECT_EQ(again.str(), out.str());
  // Keep nothing: one empty line per index of the emission order.
  int none[9] = {0}, some[9] = {0, 0, 0, 0, 1, 0, 0, 1, 0};
  std::ostringstream kept_none, kept_some;
  s.w.Put_blif(kept_none, "n", none);
  s.w.Put_blif(kept_some, "n", some);
  EXPECT_EQ(kept_none.str(), "\n\n\n\n\n\n");
  EXPECT_EQ(kept_some.str(),
            ".names n_1\n1\n\n.names n_1 k\n1 1\n\n\n\n"
            ".names b n_3\n1 1\n\n.names a n_3 n_1 n_11\n11- 1\n0-0 1\n\n"
            ".names n_11 z\n0 1\n\n\n\n");
}

TEST(Blif, ArrayAndTreeForms) {
  Small s;
  std::ostringstream cat;
  s.w.Put_cat(cat, "s", 1);
  EXPECT_EQ(cat.str(),
            "   s[7]= 1;\n"
            "   s[8]= 0;\n"
            "   s[3]= s[0] && s[1];\n"
            "   s[4]= !s[1] || !s[0];\n"
            "   s[5]= s[2];\n"
            "   s[6]= !s[2];\n");
  std::ostringstream tree, negated;
  s.w.exp_by_index(3)->put_tree(tree);
  s.w.exp_by_index(4)->put_tree(negated);
  EXPECT_EQ(tree.str(),
            "x=\nif a (node: 0,index: 0)\n  b (node: 1,index: 1)\nelse (not a)\n  not(\n"
            "      1 (node: 2,index: -1)\n     )\n");
  EXPECT_EQ(negated.str(),
            "z=\nnot(\n     if a (node: 0,index: 0)\n       b (node: 1,index: 1)\n"
            "     else (not a)\n       not(\n           1 (node: 2,index: -1)\n          )\n"
            "   )\n");
}

// The forest written as covers, one ".names" block per equation.
String Cover_blif(Random_forest& f) {
  std::ostringstream out;
  out << ".model covers\n.inputs";
  for (int k = 0; k < f.inputs; ++k) out << " " << f.Input(k);
  out << "\n.outputs";
  for (int k = 0; k < f.equations; ++k) out << " " << f.Equation(k);
  out << "\n";
  for (int32_t i : f.w.earliest_sort()) {
    Bddexpression* e = f.w.exp_by_index(i);
    f.w.manager->BLIF_print(out, e->BddVar, e->BddExp, 1);
  }
  out << ".end\n";
  return out.str();
}

String Node_blif(Random_forest& f) {
  std::ostringstream out;
  out << ".model nodes\n.inputs";
  for (int k = 0; k < f.inputs; ++k) out << " " << f.Input(k);
  out << "\n.outputs";
  for (int k = 0; k < f.equations; ++k) out << " " << f.Equation(k);
  out << "\n";
  f.w.Put_blif(out, "node");
  out << ".end\n";
  return out.str();
}

TEST(Blif, AbcProvesTheNodeBlocksEquivalentToTheCovers) {
  REQUIRE_TOOLS("berkeley-abc");
  Scratch scratch("equations_blif");
  std::mt19937 rng(41);
  for (int n = 0; n < 5; ++n) {
    Random_forest f(rng);
    scratch.Write("nodes.blif", Node_blif(f));
    scratch.Write("covers.blif", Cover_blif(f));
    std::string output;
    ASSERT_EQ(run_tool(scratch.dir, {"berkeley-abc", "-c", "cec nodes.blif covers.blif"}, &output),
              0)
        << output;
    EXPECT_NE(output.find("Networks are equivalent"), std::string::npos)
        << output << Node_blif(f) << Cover_blif(f);
  }
  // A wrong block is caught: the proof is not a formality.
  Random_forest f(rng);
  String broken = Node_blif(f);
  size_t row = broken.find("11- 1");
  ASSERT_NE(row, String::npos);
  broken.replace(row, 5, "10- 1");
  scratch.Write("nodes.blif", broken);
  scratch.Write("covers.blif", Cover_blif(f));
  std::string output;
  run_tool(scratch.dir, {"berkeley-abc", "-c", "cec nodes.blif covers.blif"}, &output);
  EXPECT_EQ(output.find("Networks are equivalent"), std::string::npos) << output;
}

}  // namespace

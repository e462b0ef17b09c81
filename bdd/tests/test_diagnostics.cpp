// Diagnostics the internal-error report relies on: structure checks, the
// debug listing of a manager and the indented structure dumps.
#include <gtest/gtest.h>

#include <sstream>

#include "bddpp_internal.h"

TEST(Diagnostics, ListingOfANewManager) {
  bddpp_manager m;
  std::ostringstream out;
  m.Bdd_stats(out);
  std::string text = out.str();
  // The eight skips past "adress: " to the first character of the address, and the replace runs up
  // to the next space, so only the address becomes "@" and " Version: ..." stays in place.
  size_t at = text.find("adress: ") + 8;  // the address itself varies
  text.replace(at, text.find(' ', at) - at, "@");
  EXPECT_EQ(text,
            "BDD MANAGER statistics:\n"
            "memory adress: @ Version: 4.7\n"
            "bdd constant number: 1\n"
            "-: 1 --> -1\n"
            "bdd variables number: 0\n"
            "\n"
            "Map:\n"
            "global id: sign = var_index then_node else_node else_link_type (refs number)\n"
            "Finaly:\n"
            "Map Nodes number: 0 --> useless: 0\n"
            "Global references number: 0\n"
            "number of garbage collector calls: 0\n" +
                std::string(46, '-') + "\n");
  // The manager's version and the free function's both give the same text the listing writes after
  // "Version: ".
  EXPECT_EQ(m.Bdd_version(), "4.7");
  EXPECT_EQ(Bdd_version(), "4.7");
}

TEST(Diagnostics, ListingOfNodes) {
  bddpp_manager m;
  bdd a = m.New_var_last("a"), b = m.New_var_last("b");
  // New_var_before(0, "c") puts c ahead of a in the order, so the listing shows c at index 0 with
  // id 2 and a at index 1 keeping id 0.
  m.New_var_before(0, "c");
  {
    bdd f = m.Bdd_and(a, b);  // kept by no handle once the block ends, like c
  }
  std::ostringstream out;
  m.Bdd_stats(out);
  const std::string text = out.str();
  EXPECT_NE(text.find("bdd variables number: 3\nIndex (Id): name --> signature\n"
                      "0(2): c --> " +
                      std::to_string((int64_t(2) << 41) | (1 << 21) | (1 << 1)) + "\n1(0): a --> "),
            std::string::npos);
  // the conjunction: variable 0, then child b (global id 3), else the constant
  const int64_t sig = (int64_t(0) << 41) | (int64_t(3) << 21) | (int64_t(1) << 1);
  // The conjunction's node is listed with its signature and children, then dumped as a tree whose
  // else branch is the complemented constant, and closed by a line of 43 dashes.
  EXPECT_NE(text.find("5: " + std::to_string(sig) + " = 0 3 1 inverse (0)\n"
                      "if a (node: 5,index: 1)\n  b (node: 3,index: 2)\nelse (not a)\n  not(\n"
                      "      1 (node: 1,index: -1)\n     )\n" +
                      std::string(43, '-') + "\n"),
            std::string::npos);
  // The expected counts are four map nodes, two of them useless, and three global references.
  EXPECT_NE(text.find("Map Nodes number: 4 --> useless: 2\nGlobal references number: 3\n"),
            std::string::npos);
}

TEST(Diagnostics, StructureDumpWithSharing) {
  bddpp_manager m;
  bdd a = m.New_var_last("a"), b = m.New_var_last("b");
  bdd f = m.Bdd_and(a, b);
  // Marks are cleared, nodes are numbered from 0, and marks are cleared again, so the dump starts
  // from unmarked nodes and prints the local numbers 0, 1 and 2 seen below.
  m.Bdd_clear_marks(f);
  m.Bdd_incremental_id(f.node(), 0);
  m.Bdd_clear_marks(f);
  std::ostringstream out;
  m.Print_bdd_structure_loc(out, 0, f.node());
  EXPECT_EQ(out.str(),
            "if a (node: 0,index: 0)\n  b (node: 1,index: 1)\nelse (not a)\n  not(\n"
            "      1 (node: 2,index: -1)\n     )\n");
  // a node met again is written as already found
  bddpp_manager n;
  // The order x, w, y, z gives indexes 0 to 3, which the dump's index fields show.
  bdd x = n.New_var_last("x"), w = n.New_var_last("w"), y = n.New_var_last("y"),
      z = n.New_var_last("z");
  bdd yz = n.Bdd_and(y, z);
  // yz is reached under both x and w, so the dump writes it in full the first time and only
  // "already found node: 1" the second.
  bdd g = n.Bdd_ite(x, yz, n.Bdd_and(w, yz));
  n.Bdd_clear_marks(g);
  n.Bdd_incremental_id(g.node(), 0);
  n.Bdd_clear_marks(g);
  std::ostringstream dump;
  n.Print_bdd_structure_loc(dump, 0, g.node());
  EXPECT_EQ(dump.str(),
            "if x (node: 0,index: 0)\n"
            "  if y (node: 1,index: 2)\n    z (node: 2,index: 3)\n  else (not y)\n    not(\n"
            "        1 (node: 3,index: -1)\n       )\n"
            "else (not x)\n"
            "  if w (node: 4,index: 1)\n    already found node: 1\n"
            "  else (not w)\n    not(\n        1 (node: 3,index: -1)\n       )\n");
  std::ostringstream stars;
  n.Chars('*', 3, stars);
  // A negative count writes nothing, so the stream holds exactly the three stars of the first
  // call.
  n.Chars('*', -2, stars);
  EXPECT_EQ(stars.str(), "***");
}

TEST(Diagnostics, StructureChecks) {
  bddpp_manager m;
  bdd a = m.New_var_last("a"), b = m.New_var_last("b"), c = m.New_var_last("c");
  bdd f = m.Bdd_xor(m.Bdd_and(a, b), c);
  EXPECT_EQ(m.Bdd_is_correct(f), 1);
  EXPECT_EQ(m.Bdd_is_correct(m.Bdd_zero()), 1);
  // A null handle is not walked: it gives 0 and a warning on stderr, which is captured so the
  // exact text can be compared.
  testing::internal::CaptureStderr();
  EXPECT_EQ(m.Bdd_is_correct(bdd()), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Warning: call  bddpp_manager::Bdd_is_correct() with a null reference!\n");
  // a child above its parent in the order is not correct
  bdd bc = m.Bdd_and(b, c);
  bdd_node* n = bc.node();
  bdd_node* saved = n->then_node;
  // b's node gets a then child a, which lies above b in the order, and then itself, and both fail;
  // the saved child is put back so the diagram is whole again, and the check passes once more.
  n->then_node = a.node();
  EXPECT_EQ(n->is_correct(), 0);
  n->then_node = n;
  EXPECT_EQ(n->is_correct(), 0);
  n->then_node = saved;
  EXPECT_EQ(n->is_correct(), 1);
}

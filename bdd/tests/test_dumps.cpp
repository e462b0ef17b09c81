// Structure dumps, node lists, compiled-table rows, renaming and the
// remaining diagnostics of the manager.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <list>
#include <sstream>
#include <string>

#include "bddpp_internal.h"

namespace {

// What a C stdio writer wrote, read back.
template <class Write>
std::string File_text(Write write) {
  // tmpfile opens an unnamed update file, and the flush and rewind after the writer runs let fgetc
  // read back every byte written, from the start.
  FILE* file = std::tmpfile();
  write(file);
  std::fflush(file);
  std::rewind(file);
  std::string text;
  for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  std::fclose(file);
  return text;
}

// Each test gets its own manager with a at index 0, b at index 1 and their conjunction ab.
class Dumps : public testing::Test {
 protected:
  bddpp_manager m;
  bdd a = m.New_var_last("a"), b = m.New_var_last("b");
  bdd ab = m.Bdd_and(a, b);
};

}  // namespace

TEST_F(Dumps, StructureOfAFunction) {
  // ab is numbered 0, b 1 and the constant 2, and the else branch of a is the complemented
  // constant.
  const std::string tree =
      "if a (node: 0,index: 0)\n"
      "  b (node: 1,index: 1)\n"
      "else (not a)\n"
      "  not(\n"
      "      1 (node: 2,index: -1)\n"
      "     )\n";
  std::ostringstream out;
  m.Print_bdd_structure(out, ab);
  EXPECT_EQ(out.str(), tree);
  // The FILE* overload writes the same text as the stream overload.
  EXPECT_EQ(File_text([&](FILE* f) { m.Print_bdd_structure(f, ab); }), tree);
  // The numbers the dump gave stay readable afterwards through local_number.
  EXPECT_EQ(ab.node()->local_number(), 0);
  EXPECT_EQ(b.node()->local_number(), 1);
  // a complemented function: "not(" at 0 and the root at 5
  std::ostringstream negated;
  m.Print_bdd_structure(negated, m.Bdd_not(ab));
  // For the complement, "not(" opens the dump, the tree sits five spaces in, and a closing
  // parenthesis ends it.
  EXPECT_EQ(negated.str().substr(0, 10), "not(\n     ");
  EXPECT_EQ(negated.str().substr(negated.str().size() - 5), "   )\n");
}

TEST_F(Dumps, SharedNodesAndGlobalTree) {
  bdd c = m.New_var_last("c");
  bdd bc = m.Bdd_xor(b, c);
  // bc and its complement share one node, reached through both branches of f.
  bdd f = m.Bdd_ite(a, bc, m.Bdd_not(bc));  // the xor node below both sides
  std::ostringstream out;
  m.Print_bdd_structure(out, f);
  const std::string text = out.str();
  // f's then cofactor is bc's node, and its local number is the one the dump cites on meeting the
  // node a second time.
  const int32_t shared = m.Bdd_then(f).node()->local_number();
  EXPECT_NE(text.find("already found node: " + std::to_string(shared) + "\n"), std::string::npos)
      << text;
  // the global tree writes the shared node twice in full, by global id
  m.Bdd_global_clear_marks();
  std::ostringstream global;
  m.Print_bdd_global_structure_loc(global, 0, f.node());
  const std::string id = "(node: " + std::to_string(bc.node()->global_id) + ",index: 1)";
  size_t first = global.str().find(id);
  ASSERT_NE(first, std::string::npos) << global.str();
  // A second match, searched for after the first one, shows that the shared node was written in
  // full twice.
  EXPECT_NE(global.str().find(id, first + 1), std::string::npos);
  // the file form labels the index ",global index: "
  std::string file = File_text([&](FILE* x) { m.Print_bdd_global_structure_loc(x, 2, ab.node()); });
  EXPECT_EQ(file, "  if a (node: " + std::to_string(ab.node()->global_id) +
                      ",global index: 0)\n    b (node: 3,global index: 1)\n  else (not a)\n"
                      "    not(\n        1 (node: 1,global index: -1)\n       )\n");
  std::ostringstream chars;
  m.Chars('*', 3, chars);
  m.Chars('*', -1, chars);
  EXPECT_EQ(chars.str(), "***");
}

TEST_F(Dumps, NodeLists) {
  const int32_t identity[] = {0, 1, 2};
  std::ostringstream one;
  m.Print_bdd_by_nodes_list(one, m.Bdd_one());
  // The lone node listed is the constant, with index -1 and -3 in both child places.
  EXPECT_EQ(one.str(), "nombre de noeud trouves: 1\n0: -1:-3:-3,1\n");
  std::ostringstream list;
  m.Print_bdds_list_by_nodes_list(list, std::list<bdd>{ab}, identity);
  // With an index table, the list opens with the node count, and each line gives a node's number,
  // index, the numbers of its two children and a link value; ab points to b's number 1 and the
  // constant's 2.
  EXPECT_EQ(list.str(), "3\n0: 0:1:2,-1\n1: 1:2:2,-1\n2: -1:-3:-3,1\n");
  // mapped indexes; the constant keeps -1
  const int32_t shifted[] = {10, 20};
  std::ostringstream mapped;
  // The table maps each variable index, a to 10 and b to 20, while the constant keeps -1; this
  // overload writes no count line.
  m.Print_bdd_by_nodes_list(mapped, ab, shifted);
  EXPECT_EQ(mapped.str(), "0: 10:1:2,-1\n1: 20:2:2,-1\n2: -1:-3:-3,1\n");
  // two functions sharing b: b listed once, under the first
  std::ostringstream two;
  // Without a table the output opens with the variable names, the null handle adds no node, and
  // numbering follows first appearance, so b falls under a or b and ab's node comes last as 3.
  m.Print_bdds_list_by_nodes_list(two, std::list<bdd>{m.Bdd_or(a, b), ab, bdd()});
  EXPECT_EQ(two.str(),
            "bdd_vars: \na,b;\nbdd_nodes: \n0: 0:1:2,1\n1: -1:-3:-3,1\n2: 1:1:1,-1\n"
            "3: 0:2:1,-1\n");
  // The numbers given by the latest list stay on the nodes.
  EXPECT_EQ(ab.node()->local_number(), 3);
  std::ostringstream none;
  m.Print_bdds_list_by_nodes_list(none, std::list<bdd>{}, identity);
  EXPECT_EQ(none.str(), "0\n");
  std::ostringstream line;
  Print_bdd_node(line, b.node());
  // A null node writes nothing, so the stream holds only b's entry, with no newline.
  Print_bdd_node(line, nullptr);
  EXPECT_EQ(line.str(), "2: 1:1:1,-1");
  std::ostringstream address;
  m.Print_bdd_node_with_adress(address, m.constant_node);
  // This form puts the node's address, in hex, where the number would go.
  EXPECT_TRUE(testing::Matches(testing::ContainsRegex("^0x[0-9a-f]+: -1:-3:-3,1$"))(address.str()))
      << address.str();
}

TEST_F(Dumps, TableRows) {
  bddpp_manager n;
  bdd b2 = n.New_var_last("b"), y = n.New_var_last("y");
  // Inserting a before index 0 makes the order a, b, y while a's id comes after the others.
  bdd a2 = n.New_var_before(0, "a");  // order a, b, y
  bdd f = n.Bdd_and(a2, n.Bdd_not(b2));
  std::ostringstream blif, qvc, one_blif, one_qvc;
  // A BLIF row lists inputs in order, then the output value, so a set and b cleared gives the row
  // "10 1".
  n.BLIF_print(blif, y, f, 0);
  EXPECT_EQ(blif.str(), ".names  a b y\n10 1\n");
  const int32_t numbers[] = {3, 5, 7};  // by order index
  // QVC names variables by the numbers in the table, taken by order index: a 3, b 5, y 7.
  n.QVC_print(qvc, numbers, y, f, 0);
  EXPECT_EQ(qvc.str(), "3 5 7:\n1 0  1;\n");
  n.BLIF_print(one_blif, y, n.Bdd_one(), 1);
  EXPECT_EQ(one_blif.str(), ".names  y\n1\n");
  n.QVC_print(one_qvc, numbers, y, n.Bdd_one(), 2);
  EXPECT_EQ(one_qvc.str(), "7:\n1;\n");
  std::ostringstream zero, several, negated, general;
  n.BLIF_print(zero, y, n.Bdd_zero(), 0);
  // Constant zero writes a single row "0".
  EXPECT_EQ(zero.str(), ".names  y\n0\n");
  n.BLIF_print(several, y, n.Bdd_or(a2, b2), 0);
  // The rows are disjoint: a with b free, then not a and b.
  EXPECT_EQ(several.str(), ".names  a b y\n1- 1\n01 1\n");
  n.BLIF_print(negated, y, n.Bdd_not(a2), 0);
  EXPECT_EQ(negated.str(), ".names  a y\n0 1\n");
  n.PLA_print_pref_suff(general, y, n.Bdd_or(a2, b2), "<", ">", "[", "]", "|", ".", ",", 1);
  // Each name is wrapped in "<" and ">", the header in brackets, each literal is followed by ",",
  // rows are split by "|" and the text ends with "."; with 1 as the last argument the rows 1- and
  // -1 overlap, unlike the BLIF rows written with 0.
  EXPECT_EQ(general.str(), "[<a> <b> <y>]1,-, 1|-,1, 1.");
}

TEST(Renaming, NamesAndLookups) {
  bddpp_manager m;
  bdd a = m.New_var_last("a"), b = m.New_var_last("_b");
  m.New_var_last("c_");
  m.New_var_last("x.y");
  testing::internal::CaptureStderr();
  // The first rename succeeds; the second is refused because alpha already exists, and the third
  // because a no longer does, each warning on stderr and changing nothing.
  m.Rename_var("alpha", "a");
  m.Rename_var("alpha", "_b");
  m.Rename_var("beta", "a");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "in bdd_manager::Rename_var(): WARNING alpha ALREADY DEFINED !\n"
            "renaming process aborted ...\n"
            "in bdd_manager::Rename_var(): WARNING a NOT FOUND !\n"
            "renaming process aborted ...\n");
  EXPECT_EQ(m.Name_var_by_id(0), "alpha");
  EXPECT_EQ(m.Bdd_var_by_name("a"), a);
  EXPECT_EQ(m.Id_var_by_name("alpha"), -1);
  EXPECT_EQ(m.Print_sop_to_String(" + ", ".", "!", "", m.Bdd_and(a, b), 0), "alpha._b");
  // Only a name that begins with an underscore gets a "v" prefix, so "c_" keeps its name.
  m.No_begin_underscore_name();
  EXPECT_EQ(m.Name_var_by_id(1), "v_b");
  EXPECT_EQ(m.Name_var_by_id(2), "c_");
  m.Replace_char_in_all_names('.', '_');
  EXPECT_EQ(m.Name_var_by_id(3), "x_y");
  // A variable can be renamed by order index or by id; here both calls name the same variables the
  // lookups below check.
  m.Change_name_by_index(1, "b");
  m.Change_name_by_id(2, "c");
  EXPECT_EQ(m.Name_var_by_index(1), "b");
  EXPECT_EQ(m.Name_var_by_id(2), "c");
  EXPECT_EQ(m.Bdd_var_by_name("_b"), b);
  const String texts[] = {"ab", "c"};
  EXPECT_EQ(String_table_memory_size(texts, 2), 30);
  EXPECT_EQ(String_table_memory_size(texts, 0), 0);
  EXPECT_EQ(m.Max_number_of_terms(), 1000000);
}

TEST(Renaming, ObsoleteOperations) {
  bddpp_manager m;
  bdd a = m.New_var_last("a");
  std::ostringstream handle;
  // The handle's streamed text is captured first, because Bdd_free's warning ends with it.
  handle << a;
  testing::internal::CaptureStderr();
  m.Bdd_var_reorder();
  // These operations only warn: Bdd_dup returns its argument, and Bdd_var_reorder and Bdd_free
  // leave the manager as it was.
  EXPECT_EQ(m.Bdd_dup(a), a);
  m.Bdd_free(a);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "bddpp_manager::Bdd_var_reorder(void) A FAIRE\n"
            "Warning: bddpp_manager::Bdd_dup() is became useless ...\n"
            "Warning: bddpp_manager::Bdd_free() is now became useless\n" +
                handle.str() + "\n");
}

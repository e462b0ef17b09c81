// Tests of the LDD printers: the statistics dump, the structure print and the
// product and sum-of-products texts, on diagrams read by the guard parser.
#include <gtest/gtest.h>

#include <sstream>

#include "lddpp.h"

namespace {

// A manager over the rational variables x, y and z.
class LddPrint : public ::testing::Test {
 protected:
  // Declares x, y and z in that order, so each constraint text below writes its terms in that
  // order, as in "x + 2*z".
  LddPrint() {
    for (const char* name : {"x", "y", "z"}) m.New_var_last(name);
  }
  ldd guard(const String& text) {
    // A guard that fails to parse fails the test through EXPECT_EQ, but its diagram is still
    // returned and the later expectations run on it.
    int priority = 0, error = 0;
    const ldd d = m.Parse_expression(text, &priority, &error);
    EXPECT_EQ(error, 0) << text;
    return d;
  }
  String structure(const ldd& d) {
    // Gathers the whole tree that Basic_print_ldd_structure writes into one string, so that a test
    // compares it in a single check.
    std::ostringstream out;
    m.Basic_print_ldd_structure(out, d);
    return out.str();
  }
  String sop(const ldd& d, int mode, const char* not_prefix = "not ", const char* not_suffix = "",
             const char* prefix = "", const char* suffix = "") {
    // Only the separators " or " and " and " are fixed here; the not-texts go around each
    // bracketed literal and the prefix and suffix go inside the brackets, as SumOfProducts shows.
    return m.Print_sop_to_String_pref_suff(" or ", " and ", not_prefix, not_suffix, d, prefix,
                                           suffix, mode);
  }
  // Each test gets a new fixture and so a new manager, and constraint numbering starts over in
  // each one.
  lddpp_manager m;
};

TEST_F(LddPrint, StructureOfAConjunction) {
  EXPECT_EQ(structure(guard("x < 3 and y < 2")),
            "if x < 3\n"
            "  if y < 2\n"
            "    TRUE\n"
            "  else (not (y < 2))\n"
            "    FALSE\n"
            "else (not (x < 3))\n"
            "  FALSE\n");
}

TEST_F(LddPrint, StructureFollowsComplementsAndRepeatsSharedNodes) {
  // the complement flag of the handle and of the else edges is followed
  EXPECT_EQ(structure(guard("not (x < 3 and y > 2)")),
            "if x < 3\n"
            "  if  - y < -2\n"
            "    FALSE\n"
            "  else (not ( - y < -2))\n"
            "    TRUE\n"
            "else (not (x < 3))\n"
            "  TRUE\n");
  // the node of y < 2 is reached twice and printed twice
  EXPECT_EQ(structure(guard("x < 3 xor y < 2")),
            "if x < 3\n"
            "  if y < 2\n"
            "    FALSE\n"
            "  else (not (y < 2))\n"
            "    TRUE\n"
            "else (not (x < 3))\n"
            "  if y < 2\n"
            "    TRUE\n"
            "  else (not (y < 2))\n"
            "    FALSE\n");
}

TEST_F(LddPrint, StructureOfConstants) {
  EXPECT_EQ(structure(guard("true")), "TRUE\n");
  std::ostringstream out;
  // At indent 4 this writes four blanks and FALSE with no newline, whereas the top-level print
  // above ends its line.
  m.internal_basic_print_ldd_structure(out, 4, guard("false"));
  EXPECT_EQ(out.str(), "    FALSE");
  std::ostringstream placeholder;
  m.Real_print_ldd_structure(placeholder, guard("x < 1"));
  EXPECT_EQ(placeholder.str(), "lddpp_manager::Real_print_ldd_structure() : TO DO!\n");
  std::ostringstream chars;
  // Chars writes the character count times; a count of zero or below writes nothing, so the stream
  // holds only "***".
  m.Chars('*', 3, chars);
  m.Chars('-', 0, chars);
  m.Chars('-', -2, chars);
  EXPECT_EQ(chars.str(), "***");
}

TEST_F(LddPrint, SumOfProducts) {
  const ldd d = guard("x < 3 or y < 2");
  // the disjoint cover gives the cubes {x < 3} and {not x < 3, y < 2}
  EXPECT_EQ(sop(d, 0), "(x < 3) or not (x < 3) and (y < 2)");
  // Mode 1 drops the literal not (x < 3) that the disjoint cover of mode 0 keeps, so each cube is
  // one constraint.
  EXPECT_EQ(sop(d, 1), "(x < 3) or (y < 2)");
  // not-texts around the brackets, prefix and suffix inside them
  EXPECT_EQ(sop(guard("x >= 3"), 1, "!(", ")"), "!((x < 3))");
  EXPECT_EQ(sop(guard("x < 3"), 1, "!(", ")", "[", "]"), "([x < 3])");
  // a constraint text that begins with a blank keeps it
  EXPECT_EQ(sop(guard("x > 3 and not x + 2 * z < 1"), 1),
            "( - x < -3) and not (x + 2*z < 1)");
  for (int mode : {0, 1}) {
    EXPECT_EQ(sop(guard("false"), mode), "0") << mode;
    EXPECT_EQ(sop(guard("true"), mode), "1") << mode;
  }

  std::ostringstream out;
  // Print_sop writes the same mode-1 cover to a stream, with the caller's separators and
  // not-prefix.
  m.Print_sop(" | ", " & ", "!", "", out, d, 1);
  EXPECT_EQ(out.str(), "(x < 3) | (y < 2)");

  // y >= 2 is read as the complement of y < 2, so it prints as a negated literal; "<" and ">" go
  // inside the brackets.
  EXPECT_EQ(m.Print_product_to_String_pref_suff(" & ", "~", "", guard("x < 3 and y >= 2"), "<",
                                                ">"),
            "(<x < 3>) & ~(<y < 2>)");
  EXPECT_EQ(m.Print_product_to_String_pref_suff(" & ", "~", "", guard("false"), "", ""), "0");
  EXPECT_EQ(m.Print_product_to_String_pref_suff(" & ", "~", "", guard("true"), "", ""), "1");
}

TEST_F(LddPrint, FixedCoversNeedFourConstraints) {
  // Mode 3 matches functions of the first four constraints against fixed
  // covers; with fewer constraints every function gets its mode-2 cover.
  const ldd d = guard("x < 3 or y < 2");
  // Only x < 3 and y < 2 are variables here, fewer than the four that mode 3 needs before it uses
  // its fixed covers.
  ASSERT_EQ(m.bdd_manager.Nb_vars(), 2);
  EXPECT_EQ(sop(d, 3), sop(d, 2));
  EXPECT_EQ(sop(d, 3), "(x < 3) or (y < 2)");
  EXPECT_EQ(sop(guard("x < 3 and not y < 2"), 3), "(x < 3) and not (y < 2)");
  EXPECT_EQ(sop(guard("false"), 3), "0");
  EXPECT_EQ(sop(guard("true"), 3), "1");
  std::list<ldd> cubes;
  // Ldd_sop in mode 3 falls back the same way, giving the two cubes of the mode-2 text.
  m.Ldd_sop(d, cubes, 3);
  EXPECT_EQ(cubes.size(), 2u);
}

TEST_F(LddPrint, CoverIsAppendedToTheList) {
  const ldd first = guard("z < 0");
  // The list starts with one cube, so the size of three shows that Ldd_sop appends after it and
  // does not clear the list.
  std::list<ldd> cubes{first};
  m.Ldd_sop(guard("x < 3 or y < 2"), cubes, 1);
  ASSERT_EQ(cubes.size(), 3u);
  EXPECT_EQ(cubes.front(), first);
  String texts;
  for (const ldd& cube : cubes)
    texts += m.Print_product_to_String_pref_suff(" and ", "not ", "", cube, "", "") + ";";
  EXPECT_EQ(texts, "(z < 0);(x < 3);(y < 2);");
  // a zero function appends nothing in mode 0
  m.Ldd_sop(guard("false"), cubes, 0);
  EXPECT_EQ(cubes.size(), 3u);
}

TEST(LddStats, ManagerWithoutConstraints) {
  // The names in the list become rational variables 0 and 1 in order; no constraint exists yet, so
  // both counts are 0 and the constraints table is empty.
  lddpp_manager m(std::list<String>{"speed", "dist"});
  std::ostringstream out;
  m.Ldd_stats(out);
  EXPECT_EQ(out.str(),
            "LDD manager statistics:\n"
            "number of bdd variables (elementary constraints and specific vars): 0 vs 0\n"
            "number of unabstracted constraints: 0\n"
            "maximum number of elementary constraints: 128\n"
            "number of rationnal variables: 2\n"
            "maximum number of rationnal variables: 64\n"
            "\n"
            "variables table:\n"
            "0: speed\n"
            "1: dist\n"
            "\n"
            "constraints table:\n"
            "\n");
}

TEST(LddStats, ConstraintsAndAtoms) {
  lddpp_manager m;
  m.New_var_last("x");
  m.New_var_last("y");
  int priority = 0, error = 0;
  // x + y > 2 is stored as " - x - y < -2", so the parse adds two linear constraints.
  m.Parse_expression("x < 3 and x + y > 2", &priority, &error);
  ASSERT_EQ(error, 0);
  // The atom is made after the parse, yet the table below lists it at index 0, with the linear
  // constraints moved to 1 and 2.
  m.Find_index_or_create_abstracted_ldd_constraint("go");
  std::ostringstream out;
  m.Ldd_stats(out);
  EXPECT_EQ(out.str(),
            "LDD manager statistics:\n"
            "number of bdd variables (elementary constraints and specific vars): 3 vs 3\n"
            "number of unabstracted constraints: 2\n"
            "maximum number of elementary constraints: 128\n"
            "number of rationnal variables: 2\n"
            "maximum number of rationnal variables: 64\n"
            "\n"
            "variables table:\n"
            "0: x\n"
            "1: y\n"
            "\n"
            "constraints table:\n"
            "0: go : abstracted\n"
            "1: x < 3 : unabstracted with 1 variables\n"
            "2:  - x - y < -2 : unabstracted with 2 variables\n"
            "\n");
  // the printers write an atom by its name
  EXPECT_EQ(m.Print_sop_to_String_pref_suff(" or ", " and ", "not ", "",
                                            m.bdd_manager.Bdd_var_by_name("go"), "", "", 1),
            "(go)");
}

}  // namespace

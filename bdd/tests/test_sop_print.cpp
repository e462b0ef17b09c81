// Product and cover text printers, with the operator texts of the targets.

#include "bddpp_internal.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Fixture whose manager holds a, b and c, created in that order at order indexes 0, 1 and 2; the
// cases below rely on that order.
class Printer : public ::testing::Test {
protected:
    bddpp_manager m;
    bdd a, b, c;

    void SetUp() override {
        a = m.New_var_last("a");
        b = m.New_var_last("b");
        c = m.New_var_last("c");
    }
    bdd AND(const bdd& x, const bdd& y) { return m.Bdd_and(x, y); }
    bdd OR(const bdd& x, const bdd& y) { return m.Bdd_or(x, y); }
    bdd NOT(const bdd& x) { return m.Bdd_not(x); }
    // Arguments run: text between cubes, text between literals, then the prefix and suffix around
    // a negated variable, then the function and the cover mode. Here the negation suffix is empty.
    String guard(const bdd& f, int mode) {
        return m.Print_sop_to_String(" or ", " and ", "not ", "", f, mode);
    }
};

TEST_F(Printer, GuardTexts) {
    struct Case {
        bdd f;
        int mode;
        const char* text;
    };
    // In mode 0, a or b prints each path to one as a cube, giving "a or not a and b". Modes 1 and
    // 2 give "a or b" here. Constants print as "0" and "1" in every mode.
    const Case cases[] = {
        {AND(a, NOT(b)), 0, "a and not b"},  {AND(a, NOT(b)), 1, "a and not b"},
        {AND(a, NOT(b)), 2, "a and not b"},  {OR(a, b), 0, "a or not a and b"},
        {OR(a, b), 1, "a or b"},             {OR(a, b), 2, "a or b"},
        {m.Bdd_zero(), 0, "0"},              {m.Bdd_zero(), 1, "0"},
        {m.Bdd_zero(), 2, "0"},              {m.Bdd_one(), 0, "1"},
        {m.Bdd_one(), 1, "1"},               {m.Bdd_one(), 2, "1"},
        {OR(a, AND(NOT(b), c)), 1, "a or not b and c"},
    };
    // Streaming the expected text names the failing case in the test output.
    for (const Case& k : cases) EXPECT_EQ(guard(k.f, k.mode), k.text) << k.text;
}

TEST_F(Printer, OperatorTextsOfTargets) {
    bdd cube = AND(a, NOT(b));
    // The negation prefix and suffix wrap the variable name, so the product a and not b prints as
    // "a.\overline{b}".
    EXPECT_EQ(m.Print_product_to_String(".", "\\overline{", "}", cube), "a.\\overline{b}");
    EXPECT_EQ(m.Print_product_to_String(" && ", "! ", "", cube), "a && ! b");
    EXPECT_EQ(m.Print_sop_to_String(" + ", ".", "\\overline{", "}", OR(a, b), 0),
              "a + \\overline{a}.b");
    // The pref_suff forms add a prefix and suffix around every variable name, inside the negation
    // texts: "not(" + "P" + "a" + "Q" + ")".
    EXPECT_EQ(m.Print_product_to_String_pref_suff(" & ", "not(", ")", NOT(a), "P", "Q"),
              "not(PaQ)");
    EXPECT_EQ(m.Print_sop_to_String_pref_suff(" | ", " & ", "~", "'", OR(a, b), "<", ">", 0),
              "<a> | ~<a>' & <b>");
    // A product of a constant prints the bare constant, with no separators.
    EXPECT_EQ(m.Print_product_to_String(" and ", "not ", "", m.Bdd_zero()), "0");
    EXPECT_EQ(m.Print_product_to_String(" and ", "not ", "", m.Bdd_one()), "1");
}

// b is created first, then a is placed before index 0. Literals follow the variable order, a
// before b, not the order of creation or of the operands.
TEST_F(Printer, LiteralsFollowTheOrderNotTheCreation) {
    bddpp_manager n;
    bdd y = n.New_var_last("b");
    bdd x = n.New_var_before(0, "a");
    bdd cube = n.Bdd_and(y, n.Bdd_not(x));
    EXPECT_EQ(n.Print_product_to_String(" and ", "not ", "", cube), "not a and b");
    EXPECT_EQ(n.Print_sop_to_String(" or ", " and ", "not ", "", n.Bdd_or(y, x), 0),
              "a or not a and b");
}

// The "|" markers show that each stream form writes only its text, with no newline or separator
// after it.
TEST_F(Printer, StreamFormsWriteTheTextAlone) {
    std::ostringstream out;
    m.Print_product(" and ", "not ", "", out, AND(a, NOT(b)));
    out << "|";
    m.Print_product_pref_suff(" and ", "not ", "", out, NOT(c), "[", "]");
    out << "|";
    m.Print_sop(" or ", " and ", "not ", "", out, OR(a, b), 1);
    out << "|";
    m.Print_sop_pref_suff(" or ", " and ", "not ", "", out, OR(a, b), "x.", "", 0);
    EXPECT_EQ(out.str(), "a and not b|not [c]|a or b|x.a or not x.a and x.b");
}

TEST_F(Printer, EsterelAndVhdlConditions) {
    for (int mode : {0, 1, 2}) {
        // Constants get their own texts: "not tick" and "tick", or "'0'" and "'1'", whatever the
        // mode.
        EXPECT_EQ(m.Print_sop_to_ESTEREL_String(m.Bdd_zero(), mode), "not tick");
        EXPECT_EQ(m.Print_sop_to_ESTEREL_String(m.Bdd_one(), mode), "tick");
        EXPECT_EQ(m.Print_sop_to_VHDL_String(m.Bdd_zero(), mode), "'0'");
        EXPECT_EQ(m.Print_sop_to_VHDL_String(m.Bdd_one(), mode), "'1'");
    }
    EXPECT_EQ(m.Print_sop_to_ESTEREL_String(OR(a, b), 0), "a or not a and b");
    EXPECT_EQ(m.Print_sop_to_VHDL_String(AND(a, NOT(b)), 1), "a and not b");
    // The VHDL form puts each cube in parentheses when there are several; the single cube on the
    // line above prints without them.
    EXPECT_EQ(m.Print_sop_to_VHDL_String(OR(a, AND(NOT(b), c)), 1), "(a) or (not b and c)");
}

TEST_F(Printer, ArrayElementPrinters) {
    std::ostringstream out;
    bdd f = OR(AND(a, b), NOT(c));  // mode 1 cover: [a b, !c]
    // Each variable prints as the array name indexed by its order position, so a, b and c become
    // x[0], x[1] and x[2].
    m.Print_cat_sop(" || ", " && ", "!", "", out, f, "x", 1);
    EXPECT_EQ(out.str(), "x[0] && x[1] || !x[2]");

    out.str("");
    m.Print_cat_product(" & ", "not(", ")", out, AND(NOT(a), c), "in");
    out << ";";
    m.Print_cat_sop(" || ", " && ", "!", "", out, m.Bdd_zero(), "x", 0);
    out << ";";
    m.Print_cat_sop(" || ", " && ", "!", "", out, m.Bdd_one(), "x", 2);
    out << ";";
    m.Print_cat_product(" & ", "!", "", out, m.Bdd_zero(), "x");
    EXPECT_EQ(out.str(), "not(in[0]) & in[2];0;1;0");
}

TEST_F(Printer, NumberedProduct) {
    const std::map<int32_t, int> numbers{{0, 10}, {1, 3}, {2, 7}};
    struct Case {
        bdd cube;
        int offset;
        bool flag;
        const char* text;
    };
    // The expected texts show how a negated variable maps its number d: d - offset when d is above
    // the offset, otherwise d + offset. So not a gives 10 - 5 = 5, not c gives 7 - 5 = 2, and not
    // b gives 3 + 5 = 8. With the flag set, a and c read 20 and 17 instead of 10 and 7.
    const Case cases[] = {
        {AND(AND(a, NOT(b)), c), 5, false, "10,8,7"},
        {AND(AND(a, NOT(b)), c), 5, true, "20,8,17"},
        {AND(NOT(a), NOT(c)), 5, false, "5,2"},
        {NOT(b), 3, false, "6"},  // d equal to the offset: d + offset
        {m.Bdd_zero(), 5, true, "0"},
        {m.Bdd_one(), 5, true, "1"},
    };
    for (const Case& k : cases) {
        std::ostringstream out;
        m.Print_cat_product(out, k.cube, numbers, k.offset, k.flag);
        EXPECT_EQ(out.str(), k.text);
    }
    std::ostringstream out;
    // c sits at index 2, which has no entry in the map, so the call exits with code 1 after
    // printing the message.
    EXPECT_EXIT(m.Print_cat_product(out, AND(a, c), {{0, 1}}, 0, false),
                ::testing::ExitedWithCode(1),
                "\\*\\*\\*\\*error:print_cat_product:2 is not a valid index \n");
}

TEST_F(Printer, DebugPrinter) {
    std::ostringstream out;
    Print_debug_bdd(out, OR(a, b));
    out << "|";
    Print_debug_bdd(out, m.Bdd_zero());
    out << "|";
    // A default-constructed bdd prints nothing at all, so the output ends with the last "|".
    Print_debug_bdd(out, bdd());
    EXPECT_EQ(out.str(), "a + !a . b|0|");
}

TEST_F(Printer, NotACubeGivesTheLiteralsOfItsPath) {
    testing::internal::CaptureStderr();
    // a or b is not a cube. The printer warns on stderr and prints the literals of one path, "not
    // a and b".
    String text = m.Print_product_to_String(" and ", "not ", "", OR(a, b));
    String err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(text, "not a and b");
    EXPECT_EQ(err, "Warning 1: Bddpp_manager::Bdd_node_to_literals() not used with a cube ...\n");
}

}  // namespace

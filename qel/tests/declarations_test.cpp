// The declaration element classes.
#include <gtest/gtest.h>

#include <sstream>

#include "qel_norm.h"

namespace {

// Renders a value through its stream operator, so the tests can compare the printed text.
template <class T>
String printed(const T& v) {
    std::ostringstream os;
    os << v;
    return os.str();
}

TEST(QelDeclarationVariables, DefaultsComparisonAndPrinter) {
    const qel_declaration_variables d;
    // A default declaration holds "?" as both its type and its name.
    EXPECT_EQ(d.typev(), "?");
    EXPECT_EQ(d.nom(), "?");
    const qel_declaration_variables c("bool", "constraint_0");
    EXPECT_EQ(c.typev(), "bool");
    EXPECT_EQ(c.nom(), "constraint_0");

    const qel_declaration_variables xi("int", "x"), xb("bool", "x");
    EXPECT_NE(xi, xb);
    // Ordering compares names first and types only on a tie: both x entries tie on name, and
    // "bool" < "int" makes xb the smaller.
    EXPECT_TRUE(xb < xi);
    EXPECT_FALSE(xi < xb);
    EXPECT_TRUE(qel_declaration_variables("z", "a") < xb);  // the name decides first
    EXPECT_EQ(printed(xi), "x : int");
}

TEST(QelDeclarationConstants, PairListLaterWinsAndBadIndexIgnored) {
    const String type = "int", name = "c";
    // Pairs map a slot index to a text. Slot 1 is set twice and the later "4" wins; index 7 lies
    // outside the six slots and is dropped.
    const std::list<std::pair<int, String>> pairs = {{1, "3"}, {7, "9"}, {1, "4"}};
    const qel_declaration_constants c(&type, &name, &pairs);
    EXPECT_EQ(c.value(1), "4");
    for (int k : {0, 2, 3, 4, 5})
        EXPECT_EQ(c.value(k), "") << k;
    // The printer shows slot 0 right after "=", then slots 1 to 5 under the labels c, vhdl, nusmv,
    // lustre and esterel.
    EXPECT_EQ(printed(c), "int c = \"\" c= \"4\" vhdl= \"\" nusmv= \"\" lustre= \"\" esterel= \"\"");
    const String values[6] = {"", "4", "", "", "", ""};
    EXPECT_EQ(c, qel_declaration_constants(type, name, values));
}

TEST(QelDeclarationConstants, ValueOutOfRangeReportsAndChangesNothing) {
    qel_declaration_constants c("int", "c");
    testing::internal::CaptureStderr();
    EXPECT_EQ(c.value(6), "???");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "internal error in qel_declaration_constants::value(int)! \n");
    testing::internal::CaptureStderr();
    c.value(-1, "x");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "internal error in qel_declaration_constants::value(int,String)! \n");
    EXPECT_EQ(c, qel_declaration_constants("int", "c"));
}

TEST(QelDeclarationFunctions, Printer) {
    // Parameter types print comma-separated with no spaces, and an empty list gives "()".
    EXPECT_EQ(printed(qel_declaration_functions("bool", "f", {"int", "int"})), "bool f(int,int)");
    EXPECT_EQ(printed(qel_declaration_functions("bool", "f", {})), "bool f()");
    EXPECT_NE(qel_declaration_functions("bool", "f", {"int"}),
              qel_declaration_functions("bool", "f", {"int", "int"}));
}

TEST(QelDeclarationProgs, EqualityIgnoresTheLists) {
    const qel_declaration_progs a("p", "f", "m", {qel_declaration_variables("bool", "i")}, {}, {});
    const qel_declaration_progs b("p", "f", "m", {}, {}, {qel_declaration_variables("bool", "o")});
    // Equality and printing use only the three leading texts, so differing signal lists still
    // compare equal.
    EXPECT_EQ(a, b);
    EXPECT_NE(a, qel_declaration_progs("p", "g", "m", {}, {}, {}));
    EXPECT_EQ(printed(a), "p: f: m");
}

TEST(QelDeclarationPres, TwoNamesGiveNoInitialConstant) {
    const String pre = "p", actual = "s";
    const qel_declaration_pres p(&pre, &actual);
    // When built from two names only, a pre gets "---" as its initial constant.
    EXPECT_EQ(p.initialname(), "---");
    EXPECT_EQ(printed(p), "p s --- ");
}

TEST(QelRunInstance, DefaultAndPrinter) {
    const qel_run_instance r;
    // The printer writes the ident, a space and the renaming; with an empty renaming the line ends
    // in two spaces.
    EXPECT_EQ(r.ident(), -1);
    EXPECT_EQ(r.renaming(), "");
    EXPECT_EQ(printed(r), "-1  ");
}

TEST(QelRunInstance, RenamingSignal) {
    struct Case {
        const char* renaming;
        const char* formal;
        const char* actual;
    };
    // Each case gives a renaming list, the name looked up and the name expected back; items are
    // comma-separated pairs joined by a backslash.
    const Case cases[] = {
        {"a\\x,b\\y", "y", "b"},
        {"a\\x,b\\y", "x", "a"},
        {"a\\x,b\\y", "z", "z"},
        {"b\\y", "b", "b"},       // found at position 0
        {"c\\d,x\\w", "x", "c"},  // found on the actual side of the second item
        {"ab", "b", "b"},         // not a whole word
        {"a,x", "x", "x"},        // no backslash before it
    };
    for (const Case& c : cases)
        EXPECT_EQ(qel_run_instance(0, c.renaming).renaming_signal(c.formal), c.actual)
            << c.renaming << " " << c.formal;
}

}  // namespace

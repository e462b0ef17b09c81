// Expression checker: error positions, bracket depth and the token trace.
#include <gtest/gtest.h>

#include "Stringexp.h"

namespace {

// A checker over operands a, b, operators "+" (infix) and "not" (prefix) and
// the brackets "(" ")".
expressions_checker small_language()
{
    expressions_checker checker;
    checker.add_variable("a");
    checker.add_variable("b");
    checker.add_operator("+", 2);
    checker.add_operator("not", 1);
    checker.add_factor("(", ")");
    return checker;
}

// Returns the result of check(text) and stores its trace.
int checked(expressions_checker& checker, const String& text, String* trace = nullptr)
{
    testing::internal::CaptureStderr();
    const int result = checker.check(text);
    const String lines = testing::internal::GetCapturedStderr();
    if (trace != nullptr)
        *trace = lines;
    return result;
}

struct Case {
    const char* text;
    int expected;
};

TEST(ExpressionChecker, ErrorPositions)
{
    const Case cases[] = {
        {"a + b", 0},       {"not a", 0}, {"( a + b )", 0}, {"not ( a )", 0}, {"a + b ", 0},
        {"( ( a ) + not b )", 0},         {"", 2},          {"   ", 3},       {"a +", 6},
        {"a b", 5},         {"+ a", 3},   {"a )", 3},       {"( a", 5},       {"12 + a", 4},
        {"not", 6},         {"( )", 5},   {"a + ( b", 9},   {"( a + )", 9},  {"a ) b", 3},
        {"a+b", 0},         {"a ( b )", 5},
    };
    for (const Case& c : cases) {
        expressions_checker checker = small_language();
        EXPECT_EQ(checked(checker, c.text), c.expected) << '"' << c.text << '"';
    }
}

TEST(ExpressionChecker, AcceptNumbersAfterDeclaredTokens)
{
    const Case cases[] = {
        {"12 + a", 0}, {"not a", 0}, {"( a )", 0}, {"x + 3.5", 0}, {"a 1", 5},
        {"( )", 5},  // the closer is read as a number, so the bracket stays open
    };
    for (const Case& c : cases) {
        expressions_checker checker = small_language();
        checker.accept_numbers();
        EXPECT_EQ(checked(checker, c.text), c.expected) << '"' << c.text << '"';
    }
}

TEST(ExpressionChecker, OperatorArities)
{
    expressions_checker checker = small_language();
    checker.add_operator("not", 2);    // a second declaration keeps arity 1
    checker.add_operator("?", 3);      // refused wherever it stands
    EXPECT_EQ(checked(checker, "not a"), 0);
    EXPECT_EQ(checked(checker, "a not b"), 7);
    EXPECT_EQ(checked(checker, "? a"), 3);
    EXPECT_EQ(checked(checker, "a ? b"), 5);
}

TEST(ExpressionChecker, AnyCloserEndsAnyOpener)
{
    expressions_checker checker = small_language();
    checker.add_factor("[", "]");
    EXPECT_EQ(checked(checker, "( a ]"), 0);
    EXPECT_EQ(checked(checker, "[ a + ( b ) )"), 0);
}

TEST(ExpressionChecker, TraceLines)
{
    expressions_checker checker = small_language();
    String trace;
    EXPECT_EQ(checked(checker, "a + b", &trace), 0);
    EXPECT_EQ(trace, "tok=a state=2\ntok=+ state=1\ntok=b state=2\ntok= state=3\n");

    // an opener is traced after the lines of its level
    EXPECT_EQ(checked(checker, "( a ) + b", &trace), 0);
    EXPECT_EQ(trace, "tok=a state=2\ntok=) state=3\ntok=( state=2\ntok=+ state=1\ntok=b state=2\n"
                     "tok= state=3\n");

    // an error inside a level ends every enclosing level
    EXPECT_EQ(checked(checker, "( ( a b", &trace), 9);
    EXPECT_EQ(trace, "tok=a state=2\ntok=b state=4\ntok=( state=4\ntok=( state=4\n");

    EXPECT_EQ(checked(checker, "a + ", &trace), 7);  // the final blank is a token
    EXPECT_EQ(trace, "tok=a state=2\ntok=+ state=1\ntok=  state=4\n");
}

TEST(ExpressionChecker, RecCheckReturnsTheRestAfterALevel)
{
    expressions_checker checker = small_language();
    int depth = 0, error = 0, position = 1;
    testing::internal::CaptureStderr();
    const String rest = checker.rec_check("a ) + b", &depth, &error, &position);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(rest, " + b");
    EXPECT_EQ(depth, -1);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(position, 3);
}

TEST(ExpressionChecker, DeepNestingNeedsNoCallStack)
{
    expressions_checker checker = small_language();
    String text;
    const int levels = 20000;
    for (int i = 0; i < levels; ++i)
        text += "( ";
    text += "a";
    for (int i = 0; i < levels; ++i)
        text += " )";
    EXPECT_EQ(checked(checker, text), 0);
    EXPECT_NE(checked(checker, text + " )"), 0);
}

TEST(ExpressionChecker, StringtypeIsAlwaysTwo)
{
    EXPECT_EQ(Stringtype(""), 2);
    EXPECT_EQ(Stringtype("12"), 2);
}

}  // namespace

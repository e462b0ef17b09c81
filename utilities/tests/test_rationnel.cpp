// Exact rationals: normal form, infinities and NaN, arithmetic without
// silent overflow, order, text, and exact decimal constants.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>

#include "g_rationnel.h"

namespace {

// kMin's magnitude, 2^63, has no positive int64, while kUMax can hold it as a denominator; the
// tests lean on both edges.
const int64_t kMin = std::numeric_limits<int64_t>::min();
const int64_t kMax = std::numeric_limits<int64_t>::max();
const uint64_t kUMax = std::numeric_limits<uint64_t>::max();

// A zero denominator marks the infinities by the numerator's sign, and 0/0 is NaN.
const g_rationnel kPlusInf(1, 0);
const g_rationnel kMinusInf(-1, 0);
const g_rationnel kNaN(0, 0);

g_rationnel q(int64_t n, uint64_t d) { return g_rationnel(n, d); }
String text(const g_rationnel& r) { return g_rationnel2S(r); }

// Clears the overflow flag around each test.
class Rational : public testing::Test {
protected:
    // The overflow flag is sticky and shared by every operation, so each test starts with it
    // lowered; otherwise an earlier test's overflow would fail the checks that it stays down.
    void SetUp() override { g_rationnel_clear_overflow(); }
};

TEST_F(Rational, ConstructionNormalisesAndPrints)
{
    struct Case {
        int64_t n;
        uint64_t d;
        int64_t num;
        uint64_t den;
        const char* text;
    };
    // The constructor divides by the gcd and keeps the sign in the numerator: 6/4 becomes 3/2 and
    // kMin/2^63 becomes -1/1. kMin/kUMax stays as is because kUMax is odd and kMin is a power of
    // two. Whole numbers print without parentheses, and any nonzero n over 0 becomes ±1/0.
    const Case cases[] = {
        {6, 4, 3, 2, "(3/2)"},
        {0, 7, 0, 1, "0"},
        {-6, 3, -2, 1, "-2"},
        {-3, 4, -3, 4, "(-3/4)"},
        {5, 0, 1, 0, "+INFINITY"},
        {-5, 0, -1, 0, "-INFINITY"},
        {0, 0, 0, 0, "NaN"},
        {0, uint64_t{1} << 32, 0, 1, "0"},
        {int64_t{3} << 40, uint64_t{1} << 41, 3, 2, "(3/2)"},
        {kMin, 2, kMin / 2, 1, "-4611686018427387904"},
        {kMin, uint64_t{1} << 63, -1, 1, "-1"},
        {kMin, kUMax, kMin, kUMax, "(-9223372036854775808/18446744073709551615)"},
    };
    for (const Case& c : cases) {
        const g_rationnel r(c.n, c.d);
        EXPECT_EQ(r.numerateur(), c.num) << c.text;
        EXPECT_EQ(r.denominateur(), c.den) << c.text;
        EXPECT_EQ(text(r), c.text);
        std::ostringstream os;
        os << r;
        EXPECT_EQ(os.str(), c.text);
    }
    EXPECT_EQ(g_rationnel(1, 0u), kPlusInf);  // the open bounds of the guard tool
    EXPECT_EQ(g_rationnel(-1, 0u), kMinusInf);
    EXPECT_EQ(text(g_rationnel()), "0");
    EXPECT_EQ(text(g_rationnel(int64_t{-7})), "-7");
    EXPECT_FALSE(g_rationnel_overflowed());
}

TEST_F(Rational, SettersAndAssignmentsNormalise)
{
    g_rationnel r(1, 4u);
    // Setters renormalise: 1/4 with numerator 6 is 6/4, that is 3/2; then a zero denominator under
    // a positive numerator gives +INFINITY.
    r.numerateur(6);
    EXPECT_EQ(r, q(3, 2));
    r.denominateur(uint64_t{0});
    EXPECT_EQ(r, kPlusInf);
    r = -3;
    EXPECT_EQ(r, q(-3, 1));
    r = 0.5;
    EXPECT_EQ(r, q(1, 2));
    // kMin is assigned exactly, with no negation on the way.
    r = int64_t{kMin};
    EXPECT_EQ(r.numerateur(), kMin);
}

TEST_F(Rational, ArithmeticIncludingInfinitiesAndNaN)
{
    struct Case {
        g_rationnel result;
        const char* expected;
    };
    // Special values follow sign rules: an infinity times a negative flips its sign, a finite
    // value over an infinity is 0, and inf*0, inf-inf, inf+(-inf) and 0/0 are NaN. Plain int64
    // operands work on either side of each operator.
    const Case cases[] = {
        {q(1, 2) + q(1, 3), "(5/6)"},
        {q(1, 2) - q(1, 2), "0"},
        {q(1, 2) / q(-1, 4), "-2"},
        {3 / q(-1, 2), "-6"},
        {g_rationnel(1) / g_rationnel(0), "+INFINITY"},
        {g_rationnel(-1) / g_rationnel(0), "-INFINITY"},
        {g_rationnel(0) / g_rationnel(0), "NaN"},
        {q(3, 4) / kPlusInf, "0"},
        {kPlusInf * -3, "-INFINITY"},
        {kPlusInf * 0, "NaN"},
        {kMinusInf * kMinusInf, "+INFINITY"},
        {kPlusInf + q(5, 2), "+INFINITY"},
        {q(5, 2) - kPlusInf, "-INFINITY"},
        {q(5, 2) - kNaN, "NaN"},
        {kPlusInf - kMinusInf, "+INFINITY"},
        {kPlusInf - kNaN, "+INFINITY"},
        {kPlusInf - kPlusInf, "NaN"},
        {kPlusInf + kMinusInf, "NaN"},
        {kPlusInf + kPlusInf, "+INFINITY"},
        {2 - kPlusInf, "-INFINITY"},
        {kMinusInf - 2, "-INFINITY"},
        {q(1, 3) * q(3, 5), "(1/5)"},
        {q(2, 3) * 3, "2"},
        {int64_t{-2} * q(1, 4), "(-1/2)"},
        {q(1, 2) / -2, "(-1/4)"},
        {q(1, 2) / int64_t{3}, "(1/6)"},
        {int64_t{1} / q(-2, 3), "(-3/2)"},
        {q(1, 2) + 1, "(3/2)"},
        {1 + q(1, 2), "(3/2)"},
        {q(1, 2) - int64_t{1}, "(-1/2)"},
        {1 - q(1, 3), "(2/3)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(c.result), c.expected);
    EXPECT_FALSE(g_rationnel_overflowed());
}

TEST_F(Rational, ExactWhereIntermediatesLeave64Bits)
{
    // The products and sums below leave 64 bits before reduction; the
    // results fit and are exact.
    const g_rationnel big(kMax, 2u);
    // kMax/2 + kMax/2 sums numerators to 2*kMax before reduction, beyond int64, yet reduces to
    // kMax/1 exactly.
    EXPECT_EQ(big + big, g_rationnel(kMax));
    EXPECT_EQ(q(int64_t{1} << 40, 3) * q(3, uint64_t{1} << 40), g_rationnel(1));
    EXPECT_EQ(q(1, uint64_t{1} << 40) / q(1, uint64_t{1} << 40), g_rationnel(1));
    // 1/kMin is -1/2^63: the magnitude fits the unsigned denominator though not int64.
    EXPECT_EQ(g_rationnel(1) / g_rationnel(kMin), q(-1, uint64_t{1} << 63));
    EXPECT_EQ(q(1, kUMax) - q(1, kUMax), g_rationnel(0));
    EXPECT_FALSE(g_rationnel_overflowed());
}

TEST_F(Rational, OverflowGivesNaNAndRaisesTheStickyFlag)
{
    // Each result here has no 64-bit form: kMax+1, a denominator of 2^80, or |kMin| = 2^63 as a
    // numerator; each gives NaN and raises the flag.
    const g_rationnel too_big[] = {
        g_rationnel(kMax) + 1,
        g_rationnel(kMin) - 1,
        g_rationnel(kMax) * 2,
        q(1, uint64_t{1} << 40) * q(1, uint64_t{1} << 40),
        q(kMax, kUMax) - q(1, 2),  // -1/(2^65 - 2)
        g_rationnel_abs(g_rationnel(kMin)),
        g_rationnel(kMin) / -1,
        0 - g_rationnel(kMin),
    };
    for (const g_rationnel& r : too_big) {
        EXPECT_EQ(r, kNaN);
    }
    EXPECT_TRUE(g_rationnel_overflowed());

    g_rationnel_clear_overflow();
    EXPECT_FALSE(g_rationnel_overflowed());
    g_rationnel x = g_rationnel(kMax) + 1;
    // Only g_rationnel_clear_overflow lowers the flag; a later exact result leaves it raised.
    x = q(1, 2) + q(1, 2);  // a later exact operation keeps the flag
    EXPECT_EQ(x, g_rationnel(1));
    EXPECT_TRUE(g_rationnel_overflowed());
}

TEST_F(Rational, OrderNeverOverflows)
{
    // NaN equals itself here; against a finite value every order test is false, yet -INFINITY <
    // NaN < +INFINITY. Comparisons cross-multiply exactly, so no operand raises the flag.
    EXPECT_TRUE(q(1, 3) < q(1, 2));
    EXPECT_TRUE(kPlusInf > g_rationnel(10));
    EXPECT_FALSE(g_rationnel(10) < kNaN);
    EXPECT_FALSE(g_rationnel(10) > kNaN);
    EXPECT_FALSE(g_rationnel(10) <= kNaN);
    EXPECT_FALSE(kNaN >= g_rationnel(10));
    EXPECT_TRUE(kMinusInf < kNaN);
    EXPECT_TRUE(kNaN < kPlusInf);
    EXPECT_TRUE(kNaN <= kNaN);
    EXPECT_FALSE(kNaN < kNaN);
    EXPECT_TRUE(kMinusInf < g_rationnel(kMin));
    EXPECT_TRUE(g_rationnel(kMin) <= g_rationnel(kMin));
    EXPECT_TRUE(g_rationnel(kMax) >= q(kMax - 1, 1));
    EXPECT_TRUE(kNaN == kNaN);
    EXPECT_TRUE(kNaN != g_rationnel(0));
    // cross products of 127 bits
    EXPECT_TRUE(q(kMax, kUMax) < q(1, 2));
    EXPECT_TRUE(q(kMin, kUMax) < q(-1, 2));
    EXPECT_TRUE(q(kMax, kUMax - 1) > q(kMax - 1, kUMax));
    EXPECT_FALSE(g_rationnel_overflowed());
}

TEST_F(Rational, RandomSmallValuesAgreeWithLongDouble)
{
    // The fixed seed makes every run draw the same values. Numerators within ±1000 and
    // denominators up to 1000 keep every result far inside 64 bits, so the identities must hold
    // exactly and the order must match long double.
    std::mt19937 random(7);
    std::uniform_int_distribution<int64_t> numerator(-1000, 1000);
    std::uniform_int_distribution<uint64_t> denominator(1, 1000);
    for (int i = 0; i < 2000; ++i) {
        const g_rationnel a(numerator(random), denominator(random));
        const g_rationnel b(numerator(random), denominator(random));
        EXPECT_EQ((a + b) - b, a);
        EXPECT_EQ(a < b, a.flottant() < b.flottant());
        EXPECT_EQ(a >= b, a.flottant() >= b.flottant());
        // Denominators are never negative, so the sign of a-b sits in its numerator.
        EXPECT_EQ(a < b, (a - b).numerateur() < 0);
        // With b zero, (a*b)/b would be 0/0, which is NaN.
        if (b != g_rationnel(0)) {
            EXPECT_EQ((a * b) / b, a);
        }
        EXPECT_NEAR(static_cast<double>((a * b).flottant()),
                    static_cast<double>(a.flottant() * b.flottant()), 1e-9);
    }
    EXPECT_FALSE(g_rationnel_overflowed());
}

TEST_F(Rational, FromDecimalIsExact)
{
    struct Case {
        const char* text;
        char separator;
        const char* expected;
    };
    // Parsing is exact: "1.5e-3" is 15 over 10^4, reduced to 3/2000. The caller picks the
    // separator, and leading blanks and any number of trailing fraction zeros are accepted.
    const Case cases[] = {
        {"2.5", '.', "(5/2)"},
        {"200.5", '.', "(401/2)"},
        {"1.5e-3", '.', "(3/2000)"},
        {"-12.25", '.', "(-49/4)"},
        {"0", '.', "0"},
        {"0.0", '.', "0"},
        {"-0.0", '.', "0"},
        {"0.5", '.', "(1/2)"},
        {"-0.5", '.', "(-1/2)"},
        {"1e5", '.', "100000"},
        {"1E+5", '.', "100000"},
        {"25e-1", '.', "(5/2)"},
        {"  7", '.', "7"},
        {"100", '.', "100"},
        {"0.1", '.', "(1/10)"},
        {"1.50000000000000000000000000000000000000000000", '.', "(3/2)"},
        {"0.0000001", '.', "(1/10000000)"},
        {"123456789012345678.9", '.', "(1234567890123456789/10)"},
        {"9223372036854775807", '.', "9223372036854775807"},
        {"-9223372036854775808", '.', "-9223372036854775808"},
        {"1e-19", '.', "(1/10000000000000000000)"},
        {"1,5", ',', "(3/2)"},
    };
    for (const Case& c : cases) {
        bool ok = false;
        const g_rationnel r = g_rationnel_from_decimal(c.text, c.separator, &ok);
        EXPECT_TRUE(ok) << c.text;
        EXPECT_EQ(text(r), c.expected) << c.text;
    }
    EXPECT_FALSE(g_rationnel_overflowed());
    // The ok pointer may be null when the caller does not need it.
    EXPECT_EQ(g_rationnel_from_decimal("2.5", '.', nullptr), q(5, 2));
}

TEST_F(Rational, FromDecimalLongExponentsMeetLongFractions)
{
    // The exponent takes back the power of a fraction of a million digits.
    struct Case {
        String text;
        const char* expected;
    };
    // 0.(1000049 zeros)1 is 10^-1000050, and e1000050 brings it back to 1: neither part fits
    // alone, but their combination does, so the exponent must be applied before the value is
    // bounded.
    const Case cases[] = {
        {"0." + String(1000049, '0') + "1e1000050", "1"},
        {"0." + String(1000049, '0') + "25e1000050", "(5/2)"},
        {"-" + String(1, '5') + String(1000000, '0') + "e-1000001", "(-1/2)"},
    };
    for (const Case& c : cases) {
        bool ok = false;
        EXPECT_EQ(text(g_rationnel_from_decimal(c.text, '.', &ok)), c.expected) << c.text.size();
        EXPECT_TRUE(ok);
    }
    EXPECT_FALSE(g_rationnel_overflowed());
}

TEST_F(Rational, FromDecimalRefusesMalformedTexts)
{
    // Refused: no digit on one side of the separator, leading zeros in the integer part or the
    // exponent, "-0", a plus sign, trailing blanks, the wrong separator. Each gives NaN and ok
    // false but leaves the flag down.
    for (const char* bad : {"", " ", "-", "-0", "5.", ".5", "00", "1e05", "1e", "+5", "1,5", "abc", "5 ", "1.2.3"}) {
        bool ok = true;
        EXPECT_EQ(g_rationnel_from_decimal(bad, '.', &ok), kNaN) << bad;
        EXPECT_FALSE(ok) << bad;
    }
    EXPECT_FALSE(g_rationnel_overflowed());
}

TEST_F(Rational, FromDecimalBeyond64BitsIsRefusedAndFlagged)
{
    // These texts are well formed but need more than 64 bits: 2^63 as a numerator, or 10^20 as a
    // denominator, beyond kUMax, while 1e-19 fits. Unlike malformed text they raise the flag, so
    // it is cleared before each.
    for (const char* big : {"9223372036854775808", "1e19", "-9223372036854775809", "1e-20",
                            "123456789012345678901234567890123456789012345", "1e99999999999"}) {
        g_rationnel_clear_overflow();
        bool ok = true;
        EXPECT_EQ(g_rationnel_from_decimal(big, '.', &ok), kNaN) << big;
        EXPECT_FALSE(ok) << big;
        EXPECT_TRUE(g_rationnel_overflowed()) << big;
    }
}

TEST_F(Rational, FromFloatingValueApproximates)
{
    struct Case {
        long double x;
        const char* expected;
    };
    // Infinities and NaN of long double map to the matching special values.
    const Case cases[] = {
        {0.5, "(1/2)"},     {1.5, "(3/2)"},      {0.3, "(19/64)"},    {0.1, "(3/32)"},
        {-0.5, "(-1/2)"},   {127.9, "127"},      {128.0, "+INFINITY"}, {1000.0, "+INFINITY"},
        {2.0, "(85/42)"},   {2.5, "(53/21)"},    {10.0, "(116/11)"},  {100.0, "126"},
        {0.0, "0"},         {-1.5, "(-3/2)"},    {-1000.0, "-INFINITY"}, {1e300, "+INFINITY"},
        {std::numeric_limits<long double>::infinity(), "+INFINITY"},
        {-std::numeric_limits<long double>::infinity(), "-INFINITY"},
        {std::numeric_limits<long double>::quiet_NaN(), "NaN"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(g_rationnel(c.x)), c.expected) << static_cast<double>(c.x);
    EXPECT_EQ(g_rationnel(0.5), q(1, 2));  // double form
    EXPECT_EQ(g_rationnel(-1e300), kMinusInf);
}

TEST_F(Rational, IntegerPartAndFloatingValue)
{
    // entier truncates toward zero: -7/2 gives -3. (kMin+1)/kUMax lies between -1 and 0, so it
    // gives 0.
    EXPECT_EQ(q(-7, 2).entier(), -3);
    EXPECT_EQ(q(7, 2).entier(), 3);
    EXPECT_EQ(kPlusInf.entier(), 255);
    EXPECT_EQ(kMinusInf.entier(), 0);
    EXPECT_EQ(kNaN.entier(), 0);
    EXPECT_EQ(q(kMin + 1, kUMax).entier(), 0);
    EXPECT_EQ(q(3, 4).flottant(), 0.75L);
    EXPECT_TRUE(std::isinf(kPlusInf.flottant()) && kPlusInf.flottant() > 0);
    EXPECT_TRUE(std::isnan(kMinusInf.flottant()));
    EXPECT_TRUE(std::isnan(kNaN.flottant()));
}

TEST_F(Rational, DivisorsAndMultiples)
{
    // pgcd(n, 0) is n and ppcm with a zero is 0. ppcm(2^63, 3) is 3*2^63, beyond uint64, so it
    // gives 0 and raises the flag, which is then cleared.
    EXPECT_EQ(pgcd(12, 18), 6u);
    EXPECT_EQ(pgcd(7, 0), 7u);
    EXPECT_EQ(pgcd(0, 0), 0u);
    EXPECT_EQ(ppcm(4, 6), 12u);
    EXPECT_EQ(ppcm(0, 5), 0u);
    EXPECT_EQ(ppcm(0, 0), 0u);
    EXPECT_FALSE(g_rationnel_overflowed());
    EXPECT_EQ(ppcm(uint64_t{1} << 63, 3), 0u);
    EXPECT_TRUE(g_rationnel_overflowed());
    g_rationnel_clear_overflow();

    // The rational pgcd takes gcd(4, 10)/gcd(9, 3) = 2/3 and the ppcm takes lcm(4, 10)/lcm(9, 3) =
    // 20/9; signs are dropped. With +INFINITY as 1/0, pgcd gives gcd(1, 1)/gcd(0, 0) = 1/0.
    EXPECT_EQ(g_rationnel_pgcd(q(4, 9), q(-10, 3)), q(2, 3));
    EXPECT_EQ(g_rationnel_ppcm(q(4, 9), q(-10, 3)), q(20, 9));
    EXPECT_EQ(g_rationnel_ppcm(g_rationnel(0), g_rationnel(0)), g_rationnel(0));
    EXPECT_EQ(g_rationnel_pgcd(kPlusInf, kPlusInf), kPlusInf);
    EXPECT_EQ(g_rationnel_ppcm(kPlusInf, q(1, 2)), kPlusInf);  // ppcm(0, 2) is 0
    EXPECT_EQ(g_rationnel_abs(kMinusInf), kPlusInf);
    EXPECT_EQ(g_rationnel_abs(q(-3, 4)), q(3, 4));
    EXPECT_EQ(g_rationnel_abs(kNaN), kNaN);
    EXPECT_FALSE(g_rationnel_overflowed());
}

}  // namespace

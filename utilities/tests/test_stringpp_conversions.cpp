// Tests of the number readers and writers, case folding, checks and edit distance.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include "Stringpp.h"

namespace {

// Text and the value every reader under test must give for it; the int64_t field holds results of
// each reader width, and the same row type serves the hex and binary tables below.
struct IntCase {
  const char* text;
  int64_t expected;
};

TEST(StringppReaders, DecimalReadersTakeEveryCharacterAsADigit) {
  // Each byte counts as its code minus 48, and the total is multiplied by ten before each later
  // byte. So "12a" gives (1*10+2)*10+49 = 169, "+5" gives -5*10+5 = -45 and " 5" gives -16*10+5 =
  // -155. An empty text or a lone '-' gives 0.
  const IntCase cases[] = {
      {"", 0},        {"-", 0},       {"-12", -12},     {"007", 7},
      {"12a", 169},   {"+5", -45},    {" 5", -155},     {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
  };
  // All three widths must agree on these rows, since every expected value fits in 32 bits.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Stoi(c.text), c.expected);
    EXPECT_EQ(Stol(c.text), c.expected);
    EXPECT_EQ(Stoll(c.text), c.expected);
  }
  // A non-ASCII byte counts as its signed value minus 48.
  EXPECT_EQ(Stoi("1\xE9"), 10 + (-23 - 48));
}

TEST(StringppReaders, IntegerReadersWrapAroundTheirWidth) {
  // One past INT32_MAX wraps to INT32_MIN and 2^32 wraps to 0; Stol is expected to wrap at 32 bits
  // too, so 2^32 + 1 gives 1.
  EXPECT_EQ(Stoi("2147483648"), INT32_MIN);
  EXPECT_EQ(Stoi("4294967296"), 0);
  EXPECT_EQ(Stol("4294967297"), 1);
  // Stoll wraps at 64 bits: 2^63 comes back as INT64_MIN, and negating INT64_MIN leaves it
  // unchanged.
  EXPECT_EQ(Stoll("9223372036854775808"), INT64_MIN);
  EXPECT_EQ(Stoll("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(Stoll("12345678901"), 12345678901LL);
  // Nine hex digits: the leading one is shifted out of the 32-bit result, leaving 0x23456789.
  EXPECT_EQ(Stouhex("123456789"), 0x23456789u);
  // Long texts of garbage must still give a value, without overflow traps.
  EXPECT_EQ(Stoi(String(1000, 'z')), Stoi(String(1000, 'z')));
}

TEST(StringppReaders, HexadecimalAndBinaryReaders) {
  EXPECT_EQ(Stouhex("ff"), 255u);
  EXPECT_EQ(Stouhex("0x1F"), 31u);
  EXPECT_EQ(Stouhex(""), 0u);
  EXPECT_EQ(Stouhex("FFFFFFFF"), 0xFFFFFFFFu);

  // The top bit of the digits read is the sign, four bits per digit. One digit "f" is -1 and "8"
  // is -8, two digits "80" give 128-256 = -128, and seven f's give 2^28-1-2^28 = -1.
  const IntCase signed_hex[] = {
      {"f", -1}, {"7f", 127}, {"80", -128}, {"ffffffff", -1}, {"", 0},
      {"7fffffff", INT32_MAX}, {"fffffff", -1}, {"8", -8}, {":", -16},
  };
  for (const auto& c : signed_hex) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Stoshex(c.text), c.expected);
  }

  EXPECT_EQ(Stoubin("101"), 5u);
  EXPECT_EQ(Stoubin(""), 0u);
  EXPECT_EQ(Stoubin("2"), 2u);  // unchecked: a "2" is a digit worth 2
  // Same rule in base 2: a leading 1 subtracts 2^n for n digits, so "1011" is 11-16 = -5 and "110"
  // is 6-8 = -2, while a leading 0 keeps the value positive.
  const IntCase signed_bin[] = {
      {"0101", 5}, {"1", -1}, {"1011", -5}, {"", 0}, {"10", -2}, {"101", -3}, {"110", -2}, {"0", 0},
  };
  for (const auto& c : signed_bin) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Stosbin(c.text), c.expected);
  }
}

TEST(StringppReaders, StohexUsesTheSuffixOrFallsBackToDecimalWithATrace) {
  testing::internal::CaptureStderr();
  // With the suffix, the text before it is read as 32-bit hex, so "ffffffffh" is -1 and a lone
  // suffix is 0; this path writes nothing to stderr.
  EXPECT_EQ(Stohex("ffh", "h"), 255);
  EXPECT_EQ(Stohex("1ah", "h"), 26);
  EXPECT_EQ(Stohex("h", "h"), 0);
  EXPECT_EQ(Stohex("ffffffffh", "h"), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  // Without the suffix the text is read as signed decimal, and each such read writes one trace
  // line to stderr.
  testing::internal::CaptureStderr();
  EXPECT_EQ(Stohex("12", "h"), 12);
  EXPECT_EQ(Stohex("-7", "h"), -7);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Decimal Conversion 12\nDecimal Conversion -7\n");
}

TEST(StringppReaders, StoloruhexReadsFromThePrefixOn) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(Stoloruhex("0x", "0x1F"), 31);
  // Reading starts at the prefix wherever it stands, so the "ab" before it is skipped; without a
  // prefix the text is read as decimal, and unlike Stohex no trace is written.
  EXPECT_EQ(Stoloruhex("0x", "ab0x10"), 16);
  EXPECT_EQ(Stoloruhex("0x", "42"), 42);
  EXPECT_EQ(Stoloruhex("0x", "-42"), -42);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(StringppReaders, StoaCopiesWithATerminatingZero) {
  String text("a\0b", 3);
  // The copy keeps the embedded zero and adds one more terminator, four bytes for a three-byte
  // String; unique_ptr<char[]> releases it with delete[].
  std::unique_ptr<char[]> copy(Stoa(text));
  EXPECT_EQ(copy[0], 'a');
  EXPECT_EQ(copy[1], '\0');
  EXPECT_EQ(copy[2], 'b');
  EXPECT_EQ(copy[3], '\0');
  std::unique_ptr<char[]> empty(Stoa(""));
  EXPECT_EQ(empty[0], '\0');
}

// The number automaton: one table for what it accepts, shared by both checks.
struct DoubleCase {
  const char* text;
  char separator;
  bool accepted;
  double value;  // what Stod gives
};

TEST(StringppNumberAutomaton, AcceptsAndReadsExactlyItsLanguage) {
  // Accepted: optional leading blanks, an optional '-', an integer part that is "0" or starts with
  // 1-9, an optional separator followed by at least one digit, and an exponent e or E with an
  // optional sign and a first digit 1-9. Only the given separator counts, and "-0", "0e5", "1e0"
  // and trailing blanks are refused.
  const DoubleCase cases[] = {
      {"0", '.', true, 0},          {"3", '.', true, 3},         {"-3", '.', true, -3},
      {"0.5", '.', true, 0.5},      {"-0.5", '.', true, -0.5},   {"12.25", '.', true, 12.25},
      {"1e5", '.', true, 1e5},      {"1E+5", '.', true, 1e5},    {"2.5e-3", '.', true, 0.0025},
      {"   7", '.', true, 7},       {"-12.25", '.', true, -12.25}, {"1e3", '.', true, 1000},
      {"1e10", '.', true, 1e10},    {"1,5", ',', true, 1.5},     {"0,25", ',', true, 0.25},
      {"", '.', false, 0},          {" ", '.', false, 0},        {"-", '.', false, 0},
      {"-0", '.', false, 0},        {"00", '.', false, 0},       {"01", '.', false, 0},
      {".5", '.', false, 0},        {"5.", '.', false, 0},       {"5 ", '.', false, 0},
      {"+5", '.', false, 0},        {"1,5", '.', false, 0},      {"0e5", '.', false, 0},
      {"1e0", '.', false, 0},       {"1e05", '.', false, 0},     {"1e", '.', false, 0},
      {"1e+", '.', false, 0},       {"1.2.3", '.', false, 0},    {"1.5", ',', false, 0},
      {"abc", '.', false, 0},       {"- 1", '.', false, 0},      {"1 2", '.', false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(String("\"") + c.text + "\" with " + c.separator);
    EXPECT_EQ(checkdouble(c.text, c.separator), c.accepted);
    // Every refused text in this table reads as 0 through Stod.
    EXPECT_DOUBLE_EQ(Stod(c.text, c.separator), c.value);
  }
}

// 2^32 must not pass through a 32-bit integer on the way. Exponents far outside the double range
// must end at infinity, keeping the sign, or at zero.
TEST(StringppNumberAutomaton, StodBeyondThirtyTwoBitsAndHugeExponents) {
  EXPECT_DOUBLE_EQ(Stod("4294967296", '.'), 4294967296.0);
  EXPECT_DOUBLE_EQ(Stod("0.1234567890123", '.'), 0.1234567890123);
  // A huge exponent ends quickly with an infinite value or zero.
  EXPECT_TRUE(std::isinf(Stod("1e999999999999999999", '.')));
  EXPECT_EQ(Stod("1e-999999999999999999", '.'), 0.0);
  EXPECT_EQ(Stod("-1e-999999999", '.'), 0.0);
  EXPECT_TRUE(std::isinf(Stod("-1e5000", '.')));
  EXPECT_LT(Stod("-1e5000", '.'), 0);
  EXPECT_DOUBLE_EQ(Stod("1e308", '.'), 1e308);
}

TEST(StringppNumberAutomaton, StodOfThousandsOfDigitsStaysFinite) {
  // Texts the automaton accepts, with more digits than a long double can
  // gather: the value must still come out, never NaN or a wrong infinity.
  struct LongCase {
    String text;
    double value;
  };
  // 5000 ones after "0." converge to 1/9, and 5000 nines converge to -1. "1" with 5000 zeros and
  // e-4990 nets 10^5000 * 10^-4990 = 1e10, so the exponent must apply to the scale of all digits
  // read. Adding a 400-digit fraction to 2*10^400 and scaling by e-400 leaves 2.
  const LongCase cases[] = {
      {"0." + String(5000, '1'), 1.0 / 9},
      {"-0." + String(5000, '9'), -1.0},
      {"1" + String(5000, '0') + "e-4990", 1e10},
      {"2" + String(400, '0') + "." + String(400, '5') + "e-400", 2.0},
      {"1" + String(5000, '0'), std::numeric_limits<double>::infinity()},
      {"1" + String(4000, '0') + "e1000000000000000000000", std::numeric_limits<double>::infinity()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 12));
    // ASSERT ends the test at the first text the automaton refuses, since Stod reads refused texts
    // as 0.
    ASSERT_TRUE(checkdouble(c.text, '.'));
    EXPECT_DOUBLE_EQ(Stod(c.text, '.'), c.value);
  }
}

// Expected text first, then the writer's output, computed when the table is built.
struct TextCase {
  const char* expected;
  String actual;
};

TEST(StringppWriters, IntegerWriters) {
  // unslongbyS writes base 8 with the letters A to H for 0 to 7, so 8 is "BA" and 63 = 7*8+7 is
  // "HH". The fixed-width writers keep only their low bits: bin8toS(256) and hex2toS(4096) give
  // all zeros, and -1 gives all ones.
  const TextCase cases[] = {
      {"0", unslong2S(0)},
      {"4294967295", unslong2S(UINT32_MAX)},
      {"18446744073709551615", unslonglong2S(UINT64_MAX)},
      {"-5", long2S(-5)},
      {"-2147483648", long2S(INT32_MIN)},
      {"2147483647", long2S(INT32_MAX)},
      {"-1", longlong2S(-1)},
      {"-9223372036854775808", longlong2S(INT64_MIN)},
      {"A", unslongbyS(0)},
      {"BA", unslongbyS(8)},
      {"HH", unslongbyS(63)},
      {"00000101", bin8toS(5)},
      {"00000000", bin8toS(256)},
      {"11111111", bin8toS(-1)},
      {"a", hex1toS(10)},
      {"0", hex1toS(16)},
      {"ff", hex2toS(255)},
      {"00", hex2toS(4096)},
      {"ffff", hex4toS(-1)},
      {"000000ff", hex8toS(255)},
      {"ffffffff", hex8toS(-1)},
      {"80000000", hex8toS(INT32_MIN)},
      {"x", ctoS('x')},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
  // A zero character still yields a one-character String, not an empty one.
  EXPECT_EQ(ctoS('\0'), String(1, '\0'));
}

TEST(StringppWriters, FixedPointRoundsHalfDownAndAlwaysWritesThePoint) {
  // Ties round down (2.5 with no places is "2."), and negative places act as zero (0.75 gives
  // "1."). The minus sign is kept when -0.001 rounds to zero, but not for -0.0. Integer parts
  // beyond 32 bits still print in full.
  const TextCase cases[] = {
      {"3.14", dtoS(3.14159, 2)},
      {"2.", dtoS(2.5, 0)},
      {"3.", dtoS(3.2, 0)},
      {"4.", dtoS(3.7, 0)},
      {"-1.5", dtoS(-1.5, 1)},
      {"2.00", dtoS(1.9999, 2)},
      {"0.050", dtoS(0.05, 3)},
      {"-0.00", dtoS(-0.001, 2)},
      {"0.", dtoS(0, 0)},
      {"0.000", dtoS(0, 3)},
      {"0.", dtoS(-0.0, 0)},
      {"1.", dtoS(0.75, -3)},
      {"123456789.125000000", dtoS(123456789.125, 9)},
      {"2147483648.5", dtoS(2147483648.5, 1)},
      {"-12345678901.25", dtoS(-12345678901.25, 2)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
  // Out of contract but defined: no undefined conversions.
  EXPECT_EQ(dtoS(std::numeric_limits<double>::quiet_NaN(), 2), "nan");
  EXPECT_EQ(dtoS(-std::numeric_limits<double>::infinity(), 2), "-inf");
  EXPECT_EQ(dtoS(1e20, 2), "100000000000000000000.00");
  // The place count is capped at 18: "0." plus 18 digits makes 20 characters for 40 requested.
  EXPECT_EQ(dtoS(0.5, 40).size(), 2u + 18u);
}

TEST(StringppCaseFolding, FoldsAsciiAndTheAccentTables) {
  // upcase drops bytes above 7F, while upcase_accent maps them to unaccented capitals.
  EXPECT_EQ(upcase("h\xE9llo"), "HLLO");
  EXPECT_EQ(upcase_accent("h\xE9llo"), "HELLO");
  EXPECT_EQ(upcase_accent("\xE8\xEA\xE0\xE2\xF4\xE7\x8C\xFF!"), "EEAAOCI!");
  EXPECT_EQ(upcase_accent2("\xC3\xA9l\xC3\xA8ve"), "ELEVE");
  // downcase changes only A-Z; digits and a byte above 7F pass through.
  EXPECT_EQ(downcase("B\xC0z1"), "b\xC0z1");
  EXPECT_EQ(upcase("a-z_09"), "A-Z_09");

  // upcase_accent2 reads two-byte sequences; the rows after the first fix how it treats unknown,
  // cut or stray bytes.
  const TextCase pairs[] = {
      {"OOIIEEECAAI", upcase_accent2("\xC3\xB6\xC3\xB4\xC3\xAE\xC3\xAD\xC3\xAB\xC3\xA9\xC3\xA8"
                                     "\xC3\xA7\xC3\xA4\xC3\xA1\xC4\xB1")},
      {"E", upcase_accent2("\xC4\xC3\xA9")},  // C4 then a C3 pair
      {"X", upcase_accent2("\xC3\xBFX")},     // unknown pair: both bytes dropped
      {"XY", upcase_accent2("X\xC4zY")},      // C4 eats the next byte
      {"A", upcase_accent2("a\xC3")},         // lead byte at the end dropped
      {"AB", upcase_accent2("a\xE9" "b")},    // lone byte above 7F dropped
  };
  for (const auto& c : pairs) EXPECT_EQ(c.actual, c.expected);
}

struct CheckCase {
  const char* text;
  bool expected;
};

TEST(StringppChecks, NumberShapes) {
  // Unsigned and signed decimal need at least one digit, and the signed check allows only a single
  // leading '-'.
  const CheckCase uints[] = {{"", false}, {"0", true}, {"007", true}, {"-1", false}, {"1a", false}};
  for (const auto& c : uints) EXPECT_EQ(checkuint(c.text), c.expected) << c.text;

  const CheckCase ints[] = {{"", false}, {"-", false}, {"-12", true}, {"12", true}, {"--1", false}, {"+1", false}};
  for (const auto& c : ints) EXPECT_EQ(checkint(c.text), c.expected) << c.text;

  // Intel hex needs hex digits, in either case, then a single final lowercase 'h'; a lone "h"
  // passes, while a capital "H" or a doubled suffix fails.
  const CheckCase intel[] = {{"h", true},   {"0ffh", true}, {"ah", true}, {"0FFh", true},
                             {"0FFH", false}, {"12", false}, {"", false}, {"xh", false}, {"1hh", false}};
  for (const auto& c : intel) EXPECT_EQ(checkhexintel(c.text), c.expected) << c.text;

  // Unlike the decimal checks, hex and binary accept the empty text, and hex refuses a 0x prefix.
  const CheckCase hex[] = {{"", true}, {"09afAF", true}, {"g", false}, {"0x1", false}};
  for (const auto& c : hex) EXPECT_EQ(checkhex(c.text), c.expected) << c.text;

  const CheckCase bin[] = {{"", true}, {"0101", true}, {"012", false}};
  for (const auto& c : bin) EXPECT_EQ(checkbin(c.text), c.expected) << c.text;

  // Only the first byte is looked at, and empty text is false.
  EXPECT_TRUE(beginbynumber("1a"));
  EXPECT_FALSE(beginbynumber("a1"));
  EXPECT_FALSE(beginbynumber(""));
}

TEST(StringppChecks, CharacterClasses) {
  // est_lc accepts letters, digits and "_.,@", and refuses blanks, tab, signs, brackets and bytes
  // above 7F.
  for (char c : String("AZaz09_.,@")) EXPECT_TRUE(est_lc(c)) << c;
  for (char c : String(" -+()\t\xE9\x80\xFF")) EXPECT_FALSE(est_lc(c)) << int(c);

  // Bytes at the edges of the accepted ranges; the refused list below holds their neighbours, such
  // as D7, D8, F7, F8 and FE.
  const unsigned letters[] = {'A', 'z', 0xB5, 0xC0, 0xD6, 0xD9, 0xDF, 0xF6, 0xF9, 0xFD, 0xFF};
  for (unsigned b : letters) EXPECT_TRUE(check_ISO_8859_1_alphabetical_letter(static_cast<char>(b))) << b;
  const unsigned others[] = {'0', '_', '@', 0xB4, 0xBF, 0xD7, 0xD8, 0xF7, 0xF8, 0xFE};
  for (unsigned b : others) EXPECT_FALSE(check_ISO_8859_1_alphabetical_letter(static_cast<char>(b))) << b;
}

TEST(StringppChecks, Names) {
  struct NameCase {
    const char* text;
    bool plain, underscore;
  };
  // A plain name starts with a letter and may hold letters, digits and underscores, even doubled
  // ones, but may not end in an underscore. The second check also allows leading underscores,
  // though a lone "_" fails. Both refuse bytes above 7F.
  const NameCase cases[] = {
      {"a_b", true, true},  {"A1", true, true},   {"x", true, true},    {"a", true, true},
      {"a_", false, false}, {"1a", false, false}, {"a-b", false, false}, {"_a", false, true},
      {"_", false, false},  {"", false, false},   {"__a", false, true},  {"a__1", true, true},
      {"a\xE9" "b", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(checkvarname(c.text), c.plain) << c.text;
    EXPECT_EQ(checkvarname_with_pre_underscore(c.text), c.underscore) << c.text;
  }
}

TEST(StringppDistance, Levenshtein) {
  // Two substitutions and one insertion; case counts, so "Abc" to "abc" costs 1.
  EXPECT_EQ(levenshtein("kitten", "sitting"), 3);
  EXPECT_EQ(levenshtein("", "abc"), 3);
  EXPECT_EQ(levenshtein("abc", ""), 3);
  EXPECT_EQ(levenshtein("same", "same"), 0);
  EXPECT_EQ(levenshtein("Abc", "abc"), 1);
  EXPECT_EQ(levenshtein("flaw", "lawn"), 2);

  testing::internal::CaptureStderr();
  // 998 characters on each side is still computed, with nothing written to stderr.
  EXPECT_EQ(levenshtein(String(998, 'a'), String(998, 'b')), 998);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  // At 999 characters on either side the result is -1, and each such call writes one line to
  // stderr.
  testing::internal::CaptureStderr();
  EXPECT_EQ(levenshtein(String(999, 'a'), "a"), -1);
  EXPECT_EQ(levenshtein("a", String(999, 'a')), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "chaines trop grandes!\nchaines trop grandes!\n");
}

}  // namespace

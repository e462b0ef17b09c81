// Tests of searching, cutting, the tokenizer, records, substitutions and trims.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "Stringpp.h"

namespace {

// Input, separator, the token expected, and what must remain after it.
struct TokenCase {
  const char* text;
  char separator;
  const char* token;
  const char* rest;
};

// Leading separators are skipped, and a run of letters, digits and "_.,@" is one token unless the
// separator is one of those bytes. A '-' followed by a digit starts a number of digits and dots
// that stops at 'e'. Any other byte, including one above 7F, is a one-byte token, and text of
// separators only gives a single separator.
const TokenCase kTokenCases[] = {
    {"  ab c", ' ', "ab", " c"},
    {" c", ' ', "c", ""},
    {"x+y", ' ', "x", "+y"},
    {"+y", ' ', "+", "y"},
    {"a-3", ' ', "a", "-3"},
    {"-3.5e2", ' ', "-3.5", "e2"},
    {"-a", ' ', "-", "a"},
    {"- 3", ' ', "-", " 3"},
    {"a.b,c", ' ', "a.b,c", ""},
    {"(a)", ' ', "(", "a)"},
    {"   ", ' ', " ", ""},
    {"", ' ', "", ""},
    {"a,b", ',', "a", ",b"},
    {",,,", ',', ",", ""},
    {"x_1@y  z", ' ', "x_1@y", "  z"},
    {"-12", ' ', "-12", ""},
    {"-1.2.3x", ' ', "-1.2.3", "x"},
    {"-1.5", '.', "-1", ".5"},
    {"..a", '.', "a", ""},
    {"<=", ' ', "<", "="},
    {"\xE9t\xE9", ' ', "\xE9", "t\xE9"},
};

TEST(StringppTokenizer, TokensAndRests) {
  for (const auto& c : kTokenCases) {
    SCOPED_TRACE(String("\"") + c.text + "\" sep '" + c.separator + "'");
    // Starting from junk shows that the rest is always overwritten, even when it becomes empty.
    String rest = "junk";
    EXPECT_EQ(next_Stringtoken(c.text, c.separator, &rest), c.token);
    EXPECT_EQ(rest, c.rest);

    // The cursor form starts at pos and leaves it where the rest begins.
    std::size_t pos = 0;
    String text = c.text;
    EXPECT_EQ(next_Stringtoken(text, c.separator, pos), c.token);
    EXPECT_EQ(text.substr(pos), c.rest);
  }
}

TEST(StringppTokenizer, RestMayBeTheTextItselfAndMayBeNull) {
  String text = "alpha + -2.5*(b)";
  std::vector<String> tokens;
  // Input and rest are the same String here, so each call must read the text before the rest is
  // written. The loop stops on the empty token or on the single blank given for trailing blanks.
  for (String token = next_Stringtoken(text, ' ', &text); !token.empty() && token != " ";
       token = next_Stringtoken(text, ' ', &text))
    tokens.push_back(token);
  EXPECT_EQ(tokens, (std::vector<String>{"alpha", "+", "-2.5", "*", "(", "b", ")"}));
  EXPECT_EQ(text, "");
  // A null rest pointer is accepted, and only the token comes back.
  EXPECT_EQ(next_Stringtoken("q r", ' ', static_cast<String*>(nullptr)), "q");
}

// Splits text into every token of both forms, until the empty token.
std::vector<String> tokens_by_rest(String text, char separator) {
  std::vector<String> out;
  for (;;) {
    String token = next_Stringtoken(text, separator, &text);
    out.push_back(token);
    // Stops after the empty token or once nothing is left, so the last token is still kept.
    if (token.empty() || text.empty()) break;
  }
  return out;
}

std::vector<String> tokens_by_cursor(const String& text, char separator) {
  std::vector<String> out;
  std::size_t pos = 0;
  for (;;) {
    String token = next_Stringtoken(text, separator, pos);
    out.push_back(token);
    if (token.empty() || pos >= text.size()) break;
  }
  // The cursor must never pass the end of the text.
  EXPECT_LE(pos, text.size());
  return out;
}

TEST(StringppTokenizer, CursorFormGivesTheSameTokensAsTheRestForm) {
  // The fixed seed makes the 2000 random texts the same on each run. The alphabet mixes word
  // bytes, signs, tab and a byte above 7F, and the separator cycles through ',', ' ' and '.'.
  std::mt19937 random(12345);
  const String alphabet = " -.,_@aZ09+()<=&\t\xE9";
  for (int round = 0; round < 2000; ++round) {
    String text;
    std::size_t length = random() % 24;
    for (std::size_t i = 0; i < length; ++i) text.push_back(alphabet[random() % alphabet.size()]);
    char separator = round % 3 == 0 ? ',' : (round % 3 == 1 ? ' ' : '.');
    ASSERT_EQ(tokens_by_rest(text, separator), tokens_by_cursor(text, separator))
        << "\"" << text << "\" sep '" << separator << "'";
  }
}

TEST(StringppTokenizer, CursorFormWalksLongTexts) {
  // A long guard, cut token by token from one cursor.
  String text;
  for (int i = 0; i < 20000; ++i) text += "x" + std::to_string(i) + " < -3.5 and ";
  std::size_t pos = 0, count = 0;
  while (!next_Stringtoken(text, ' ', pos).empty()) ++count;
  // Each repeat gives xN, "<", "-3.5" and "and", 4 tokens, so 80000 in all plus the trailing
  // blank.
  EXPECT_EQ(count, 20000u * 4 + 1);  // the final run of blanks gives one " " token
}

TEST(StringppSearch, FindContainsAndCount) {
  EXPECT_EQ(find("abc", "c"), 2);
  EXPECT_EQ(find("abc", "d"), -1);
  // An empty needle is found at 0, even in empty text.
  EXPECT_EQ(find("abc", ""), 0);
  EXPECT_EQ(find("", ""), 0);
  EXPECT_EQ(find("a<other>b", "<other>"), 1);
  EXPECT_TRUE(contains("abc", ""));
  EXPECT_TRUE(contains("", ""));
  EXPECT_TRUE(contains("abc", "bc"));
  EXPECT_FALSE(contains("abc", "cb"));
  EXPECT_EQ(char_occurences("((a)(b)", '('), 3);
  EXPECT_EQ(char_occurences("", '('), 0);
}

TEST(StringppSearch, FindTokenUsesItsOwnWordCharacters) {
  struct Case {
    const char* text;
    const char* word;
    int expected;
  };
  // A match needs a non-word byte or an end of the text on both sides: '_' and bytes above 7F
  // count as word bytes here, while '.', '+' and '@' do not. In "cb b" the first b is refused, and
  // the search goes on to 3.
  const Case cases[] = {
      {"a+b", "b", 2},      {"ab", "b", -1},     {"a.b", "b", 2},   {"x_y", "y", -1},
      {"a.b", "a b", 0},    {"b", "b", 0},       {"", "b", -1},     {"\xE9t\xE9 t", "t", 4},
      {"x@y", "y", 2},      {"a+b", "a+b", -1},  {"b b", "b", 0},   {"cb b", "b", 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(find_token(c.text, c.word), c.expected) << c.text << " / " << c.word;
    EXPECT_EQ(contains_token(c.text, c.word), c.expected >= 0) << c.text << " / " << c.word;
  }
}

TEST(StringppCutting, BeforeAfterAtAndBdelete) {
  // my_at takes the half-open range [begin, end), clamped to the text: a negative begin acts as 0,
  // and a begin at or past the end gives empty.
  EXPECT_EQ(my_at("hello", 1, 3), "el");
  EXPECT_EQ(my_at("hi", 1, 10), "i");
  EXPECT_EQ(my_at("hi", 2, 10), "");
  EXPECT_EQ(my_at("hi", 1, 1), "");
  EXPECT_EQ(my_at("hi", -3, 1), "h");
  // my_after keeps the bytes from the index on, and my_before keeps the first n bytes, each
  // clamped to the text.
  EXPECT_EQ(my_after("hi", 5), "");
  EXPECT_EQ(my_after("hi", 1), "i");
  EXPECT_EQ(my_after("hi", -1), "hi");
  EXPECT_EQ(my_before("hi", -1), "");
  EXPECT_EQ(my_before("hi", 0), "");
  EXPECT_EQ(my_before("hi", 5), "hi");
  EXPECT_EQ(my_before("hello", 2), "he");
  // The first and last byte are dropped, so texts shorter than three bytes become empty.
  EXPECT_EQ(bdelete("(x)"), "x");
  EXPECT_EQ(bdelete("ab"), "");
  EXPECT_EQ(bdelete("a"), "");
  EXPECT_EQ(bdelete(""), "");
}

TEST(StringppRecords, SplitAtFirstLastOrAnyOfSeveralSeparators) {
  struct Case {
    const char* text;
    const char* record;
    const char* rest;
  };
  // At the first separator the text splits into record and rest; with no separator the whole text
  // is the record and the rest is empty.
  const Case firsts[] = {{"a,b,c", "a", "b,c"}, {"abc", "abc", ""}, {",x", "", "x"},
                         {"x,", "x", ""},       {"", "", ""},       {",", "", ""}};
  for (const auto& c : firsts) {
    String rest = "junk";
    EXPECT_EQ(next_record(c.text, ',', rest), c.record) << c.text;
    EXPECT_EQ(rest, c.rest) << c.text;
  }
  // last_record cuts at the last separator instead.
  const Case lasts[] = {{"a/b/c", "a/b", "c"}, {"/x", "", "x"}, {"abc", "abc", ""}, {"x/", "x", ""}, {"", "", ""}};
  for (const auto& c : lasts) {
    String rest = "junk";
    EXPECT_EQ(last_record(c.text, '/', rest), c.record) << c.text;
    EXPECT_EQ(rest, c.rest) << c.text;
  }

  String rest;
  char found = '?';
  // Whichever listed separator comes first ends the record and is reported in found; with none,
  // found is set to a blank.
  EXPECT_EQ(next_record("a;b,c", ";,", rest, found), "a");
  EXPECT_EQ(rest, "b,c");
  EXPECT_EQ(found, ';');
  EXPECT_EQ(next_record("ab,c;d", ";,", rest, found), "ab");
  EXPECT_EQ(rest, "c;d");
  EXPECT_EQ(found, ',');
  found = '?';
  EXPECT_EQ(next_record("abc", ";,", rest, found), "abc");
  EXPECT_EQ(rest, "");
  EXPECT_EQ(found, ' ');
  found = '?';
  EXPECT_EQ(next_record("", ";,", rest, found), "");
  EXPECT_EQ(found, ' ');
}

TEST(StringppRecords, RestMayBeTheTextItself) {
  String text = "a,b,c";
  // The text may double as the rest, in all three record forms.
  EXPECT_EQ(next_record(text, ',', text), "a");
  EXPECT_EQ(text, "b,c");
  EXPECT_EQ(last_record(text, ',', text), "b");
  EXPECT_EQ(text, "c");
  char found;
  text = "x;y";
  EXPECT_EQ(next_record(text, ";", text, found), "x");
  EXPECT_EQ(text, "y");
}

TEST(StringppRecords, CursorFormWalksTheSameRecords) {
  const char* texts[] = {"a,b,c", "abc", ",x", "x,", ",,", "a,,b"};
  for (const char* t : texts) {
    String text = t, rest = t;
    std::size_t pos = 0;
    // Rest form and cursor form are compared record by record; ",," and "a,,b" hold empty records
    // between separators.
    do {
      String record_by_rest = next_record(rest, ',', rest);
      EXPECT_EQ(next_record(text, ',', pos), record_by_rest) << t;
      EXPECT_EQ(text.substr(pos), rest) << t;
    } while (!rest.empty());
    // At the end the cursor sits exactly at the end of the text.
    EXPECT_EQ(pos, text.size()) << t;
  }
}

TEST(StringppSubstitutions, PatternsCharactersAndWholeWords) {
  struct Case {
    String actual;
    const char* expected;
  };
  // substitute_string replaces left to right without overlap ("aaa" gives "ba") and never rescans
  // inserted text; an empty pattern changes nothing. For substitute_token, unlike find_token, '.'
  // counts as a word byte and a byte above 7F counts as a boundary.
  const Case cases[] = {
      {substitute_string("a_b_", "_", "\\_"), "a\\_b\\_"},
      {substitute_string("aaa", "aa", "b"), "ba"},
      {substitute_string("abc", "bcd", "x"), "abc"},
      {substitute_string("abab", "ab", "abab"), "abababab"},
      {substitute_string("abc", "", "x"), "abc"},
      {substitute_string("", "a", "x"), ""},
      {substitute_char("a.b.c", '.', "::"), "a::b::c"},
      {substitute_char("a.b", '.', ""), "ab"},
      {substitute_char("a.b.c", '.', '/'), "a/b/c"},
      {substitute_token("a+b", "a", "X"), "X+b"},
      {substitute_token("ab+a", "a", "X"), "ab+X"},
      {substitute_token("a.b", "a", "X"), "a.b"},
      {substitute_token("aa", "a", "X"), "aa"},
      {substitute_token("a a", "a", "X"), "X X"},
      {substitute_token("x+x", "x", "xx"), "xx+xx"},
      {substitute_token("ba+a", "a", "X"), "ba+X"},
      {substitute_token("a", "", "X"), "a"},
      {substitute_token("v\xE9 v", "v", "X"), "X\xE9 X"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(StringppTrims, OnlyTheSpaceCharacterIsTrimmed) {
  // Only ' ' is trimmed; tab and newline stay.
  EXPECT_EQ(cancel_begin_end_spaces("  a b  "), "a b");
  EXPECT_EQ(cancel_begin_end_spaces("   "), "");
  EXPECT_EQ(cancel_begin_end_spaces(""), "");
  EXPECT_EQ(cancel_begin_end_spaces("\ta \n"), "\ta \n");
  EXPECT_EQ(cancel_begin_end_spaces(" x"), "x");
  // The ends are trimmed first, then each inner space is replaced, so two spaces give two marks.
  EXPECT_EQ(clever_substitute_space("  a b  c ", '_'), "a_b__c");
  EXPECT_EQ(clever_substitute_space("   ", '_'), "");
  EXPECT_EQ(clever_substitute_space("a\tb", '_'), "a\tb");
}

}  // namespace

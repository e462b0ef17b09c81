// The expression parser against a small independent reader of the same
// language (recursive descent over truth tables of three variables): on
// mutated texts both must accept the same texts with the same function,
// and refuse the others with the zero function and a non-zero error. The
// texts that once found a fault are kept in tests/data/bdd and run first.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bddpp_internal.h"
#include "parse_exp_bdd.h"

namespace {

// Truth table over a, b, c (bit m: a = bit 0 of m, b = bit 1, c = bit 2).
constexpr uint8_t kA = 0xAA, kB = 0xCC, kC = 0xF0;

// Recursive descent of the expression language; tokens as the scanner cuts
// them, the whole text one expression.
class Reference {
 public:
  // Reads the first token at once, so that Read finds token_ and kind_ already set for the start
  // of the text.
  explicit Reference(const std::string& text) : rest_(text) { Next(); }

  // Whether the text is accepted by the two-argument form; value gets its
  // function, priority its prefix.
  bool Read(uint8_t& value, int32_t& priority) {
    priority = 0;
    // The priority prefix: "1" gives 1, "other" or "default" give -1, and any other token must
    // pass Is_name and checkuint before Stol converts it. "0" is a reserved word, so Is_name
    // refuses it and "< 0 > a" is refused; "00" is not reserved, so it goes through checkuint and
    // Stol.
    if (token_ == "<") {
      Next();
      if (token_ == "1") {
        priority = 1;
      } else if (token_ == "other" || token_ == "default") {
        priority = -1;
      } else if (Is_name(token_) && checkuint(token_)) {
        priority = Stol(token_);
      } else {
        return false;
      }
      Next();
      if (token_ != ">") return false;
      Next();
    }
    // The whole text must be one expression: after the disjunction the next token has to be End,
    // so "a b" is refused.
    if (!Disjunction(value)) return false;
    return kind_ == End;
  }

 private:
  // Other covers names, the constants 0 and 1, and "<" or ">" met outside the prefix.
  enum Kind { End, Or, Xor, Xnor, And, Not, Open, Close, Other };
  std::string rest_, token_;
  Kind kind_ = End;
  // Counts the tokens taken. A token made only of blanks ends the text once something has been
  // read, but as the first token it stays Other, so "   " reaches Factor as an unknown name and is
  // refused.
  int read_ = 0;

  // True for any token that is not a reserved word, bracket or operator sign.
  static bool Is_name(const std::string& t) {
    static const char* const words[] = {"(", "[", ")", "]", "<", ">", "and", "AND", ".", "&",
                                        "or", "OR", "+", "|", "not", "NOT", "!", "~", "xor",
                                        "XOR", "xnor", "XNOR", "0", "1"};
    return std::find(std::begin(words), std::end(words), t) == std::end(words);
  }
  void Next() {
    String rest;
    token_ = next_Stringtoken(rest_, ' ', &rest);
    rest_ = rest;
    bool blanks = !token_.empty() && token_.find_first_not_of(' ') == std::string::npos;
    // An empty token from the scanner means the text is used up.
    if (token_.empty() || (blanks && read_ > 0)) {
      kind_ = End;
      token_.clear();
      return;
    }
    ++read_;
    const std::string& t = token_;
    if (t == "or" || t == "OR" || t == "+" || t == "|") kind_ = Or;
    else if (t == "xor" || t == "XOR") kind_ = Xor;
    else if (t == "xnor" || t == "XNOR") kind_ = Xnor;
    else if (t == "and" || t == "AND" || t == "." || t == "&") kind_ = And;
    else if (t == "not" || t == "NOT" || t == "!" || t == "~") kind_ = Not;
    else if (t == "(" || t == "[") kind_ = Open;
    else if (t == ")" || t == "]") kind_ = Close;
    else kind_ = Other;
  }
  // Or, xor and xnor share one level and combine left to right, below and: "a xor b xnor c" reads
  // as (a xor b) xnor c.
  bool Disjunction(uint8_t& v) {
    if (!Conjunction(v)) return false;
    while (kind_ == Or || kind_ == Xor || kind_ == Xnor) {
      Kind op = kind_;
      Next();
      uint8_t w;
      if (!Conjunction(w)) return false;
      // Xnor is the complement of xor: with kA = 0xAA and kB = 0xCC, xor gives 0x66 and xnor gives
      // 0x99.
      v = op == Or ? (v | w) : op == Xor ? (v ^ w) : static_cast<uint8_t>(~(v ^ w));
    }
    return true;
  }
  bool Conjunction(uint8_t& v) {
    if (!Factor(v)) return false;
    while (kind_ == And) {
      Next();
      uint8_t w;
      if (!Factor(w)) return false;
      v &= w;
    }
    return true;
  }
  bool Factor(uint8_t& v) {
    switch (kind_) {
      case Open:
        Next();
        // Open and Close each cover both bracket shapes, so a pairing by shape is not checked
        // here; Check compares the counts of '(' and ')' before Read is used.
        if (!Disjunction(v) || kind_ != Close) return false;
        Next();
        return true;
      case Not:
        Next();
        // Not takes a single factor, so "not a and b" is (not a) and b, and "not not a" recurses.
        if (!Factor(v)) return false;
        v = static_cast<uint8_t>(~v);
        return true;
      case Other:
        // Only the constants and a, b, c have values; any other name, and a stray "<" or ">",
        // refuses the text.
        if (token_ == "0") v = 0;
        else if (token_ == "1") v = 0xFF;
        else if (token_ == "a") v = kA;
        else if (token_ == "b") v = kB;
        else if (token_ == "c") v = kC;
        else if (token_ == "<" || token_ == ">") return false;
        else return false;  // a name of no variable
        Next();
        return true;
      default:
        return false;
    }
  }
};

// Walks f once for each of the 8 assignments, multiplying in the link of every else edge taken.
// Assignment s is true when the product is 1 at the terminal, and then bit s of the table is set.
uint8_t Truth(const bddpp_manager& m, const bdd& f) {
  uint8_t table = 0;
  for (uint32_t s = 0; s < 8; ++s) {
    int32_t link = f.link;
    const bdd_node* n = f.top_node;
    while (n->var_id != -1) {
      // The bit is chosen by the variable's order index, so a, b and c, entered last in that
      // order, read bits 0, 1 and 2 as kA, kB and kC expect.
      if ((s >> m.id_to_index[n->var_id]) & 1u) {
        n = n->then_node;
      } else {
        link *= n->else_link;
        n = n->else_node;
      }
    }
    if (link == 1) table |= static_cast<uint8_t>(1u << s);
  }
  return table;
}

// Parses text with both forms and compares with the reference; returns
// false (with a gtest failure) on a difference.
bool Check(bddpp_manager& m, const std::string& text) {
  uint8_t expected = 0;
  int32_t priority = 0;
  // The parser's own refusals, a '/' or unbalanced round brackets, are applied before the
  // reference is asked.
  bool pre_checks = text.find('/') == std::string::npos &&
                    std::count(text.begin(), text.end(), '(') ==
                        std::count(text.begin(), text.end(), ')');
  bool accepted = !text.empty() && pre_checks && Reference(text).Read(expected, priority);
  // The -7 values show whether the parser wrote error or priority at all.
  int error = -7, got_priority = -7;
  testing::internal::CaptureStderr();
  bdd two = m.Parse_expression(text, &error);
  int error3 = -7;
  bdd three = m.Parse_expression(text, &got_priority, &error3);
  std::string messages = testing::internal::GetCapturedStderr();
  // On empty text the two-argument form leaves error untouched and returns zero.
  if (text.empty()) {
    EXPECT_EQ(error, -7);
    return two == m.Bdd_zero();
  }
  // The two-argument form refuses a prefix unless its priority is 0, as in "< 00 > a" or a text
  // with no prefix.
  bool two_accepted = accepted && priority == 0;
  EXPECT_EQ(error == 0, two_accepted) << '"' << text << "\" " << messages;
  EXPECT_EQ(error3 == 0, accepted) << '"' << text << "\" " << messages;
  if (two_accepted) EXPECT_EQ(Truth(m, two), expected) << '"' << text << '"';
  else EXPECT_EQ(two, m.Bdd_zero()) << '"' << text << '"';
  if (accepted) {
    EXPECT_EQ(Truth(m, three), expected) << '"' << text << '"';
    EXPECT_EQ(got_priority, priority) << '"' << text << '"';
  } else {
    EXPECT_EQ(three, m.Bdd_zero()) << '"' << text << '"';
    EXPECT_EQ(got_priority, 0) << '"' << text << '"';
    EXPECT_FALSE(messages.empty()) << '"' << text << '"';
  }
  // False once any failure is recorded, which stops the mutation loop at the first differing text.
  return !testing::Test::HasFailure();
}

std::vector<std::string> Fixtures() {
  std::ifstream in(TEST_DATA_DIR "/bdd/parser_texts.txt");
  std::vector<std::string> texts;
  // Lines starting with '#' are skipped.
  for (std::string line; std::getline(in, line);)
    if (line.rfind("#", 0) != 0) texts.push_back(line);
  return texts;
}

}  // namespace

TEST(ParseFuzz, FixturesMatchTheReference) {
  bddpp_manager m;
  m.New_var_last("a");
  m.New_var_last("b");
  m.New_var_last("c");
  std::vector<std::string> texts = Fixtures();
  // A missing data file gives an empty list, and this check fails on it.
  ASSERT_GT(texts.size(), 10u);
  for (const std::string& text : texts) Check(m, text);
}

TEST(ParseFuzz, MutatedTextsMatchTheReference) {
  bddpp_manager m;
  m.New_var_last("a");
  m.New_var_last("b");
  m.New_var_last("c");
  // Besides the language's tokens, the pieces include a tab, a high byte and a NUL, to reach the
  // scanner's edge cases.
  const std::vector<std::string> pieces = {
      "a", "b", "c", "d", " ", " ", "(", ")", "[", "]", "<", ">", "and", "or", "not", "xor",
      "xnor", "AND", "OR", "NOT", "XOR", "XNOR", ".", "&", "+", "|", "!", "~", "0", "1", "2",
      "00", "other", "default", "-", "-1", "/", "a.b", ",", "@", "And", "\t", "\xe9",
      std::string(1, '\0')};
  std::vector<std::string> corpus = Fixtures();
  std::mt19937 rng(99);
  for (int round = 0; round < 4000; ++round) {
    std::string text = corpus[rng() % corpus.size()];
    int edits = 1 + static_cast<int>(rng() % 3);
    for (int e = 0; e < edits; ++e) {
      size_t at = text.empty() ? 0 : rng() % (text.size() + 1);
      const std::string& piece = pieces[rng() % pieces.size()];
      // The edits are an insertion, a deletion of one to three characters, or an insertion padded
      // with blanks so the piece stands as its own token.
      switch (rng() % 3) {
        case 0: text.insert(at, piece); break;
        case 1: if (!text.empty()) text.erase(std::min(at, text.size() - 1), 1 + rng() % 3); break;
        default: text.insert(at, " " + piece + " "); break;
      }
    }
    if (text.size() > 120) text.resize(120);
    if (!Check(m, text)) return;
    // Every seventh mutated text joins the corpus, so later rounds also mutate earlier mutants.
    if (round % 7 == 0) corpus.push_back(text);
  }
}

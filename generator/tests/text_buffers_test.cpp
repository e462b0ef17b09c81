// The writers' text containers: the name set and the stream that rewrites
// lines.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "latex_lines.h"
#include "line_map_sink.h"
#include "text_set.h"

namespace {

TEST(text_set, keeps_each_text_once_in_the_order_added) {
  text_set set;
  std::set<String> reference;
  std::vector<String> order;
  // enough texts for several rehashes, with repeats and look-alikes
  for (int i = 0; i < 5000; ++i) {
    const String text = (i % 3 == 0 ? "g" : "G") + std::to_string(i % 1700);
    const bool added = reference.insert(text).second;
    EXPECT_EQ(set.insert(text), added) << text;
    if (added) order.push_back(text);
  }
  EXPECT_EQ(set.list(), order);
  for (const String& text : {String("g0"), String("G1"), String("g1"), String(""), String("G1700")})
    EXPECT_EQ(set.contains(text), reference.count(text) == 1) << text;
  EXPECT_TRUE(set.insert(""));
  EXPECT_TRUE(set.contains(""));
  EXPECT_FALSE(set.insert(""));
}

TEST(text_set, reserve_keeps_what_is_there) {
  text_set set;
  set.insert("a");
  set.insert("b");
  set.reserve(1000);
  EXPECT_TRUE(set.contains("a"));
  EXPECT_FALSE(set.insert("b"));
  EXPECT_TRUE(set.insert("c"));
  EXPECT_EQ(set.list(), (std::vector<String>{"a", "b", "c"}));
}

// Each line rewritten as a plain rewrite of the whole text would give it,
// whatever the pieces it is written in.
TEST(line_map_sink, rewrites_each_line_whatever_the_pieces) {
  const auto upper_b = [](std::string_view line, String& out) {
    for (char c : line) out += c == 'b' ? 'B' : c;
    if (line.empty()) out += "<empty>";
  };
  String text;  // lines of every length, empty ones, long ones, no end at the last
  for (int i = 0; i < 20000; ++i) text += String(i % 5000 == 0 ? 70000 : i % 13, 'a' + i % 3) + "\n";
  text += "last b";
  String expected;
  std::size_t at = 0;
  for (std::size_t end; (end = text.find('\n', at)) != String::npos; at = end + 1) {
    upper_b(std::string_view(text).substr(at, end - at), expected);
    expected += '\n';
  }
  upper_b(std::string_view(text).substr(at), expected);

  for (std::size_t piece : {std::size_t(1), std::size_t(7), std::size_t(4096), text.size()}) {
    std::ostringstream to;
    line_map_sink out(to, upper_b);
    for (std::size_t k = 0; k < text.size(); k += piece)
      if (piece == 1) out << text[k];
      else out << std::string_view(text).substr(k, piece);
    out.finish();
    EXPECT_EQ(to.str(), expected) << "pieces of " << piece;
  }
}

// The LaTeX lines, with small bounds: a line that would pass the bound ends
// at its last blank that TeX reads as a blank anyway, or after its last "."
// between literals of a formula in no group, and a long formula ends its
// paragraph at a " + " or after a ".\allowbreak" of a formula in no group.
TEST(latex_line_breaker, ends_lines_and_paragraphs_where_tex_reads_the_same) {
  struct breaker_case {
    const char* text;
    const char* broken;
  };
  const breaker_case cases[] = {
      // lines of 8 characters at most, ended at their last place; a line
      // with no place within the bound ends at its first one
      {"aaaaaaaa bbb ccc dddddddddd e\n", "aaaaaaaa\nbbb ccc\ndddddddddd\ne\n"},
      // a product ends a line after its "." in a formula in no group, not
      // in text, in a group, nor where a blank or the line's end follows
      {"$x = a.\\overline{b}.cc.d.e$\n", "$x = a.\n\\overline{b}.\ncc.d.e$\n"},
      {"$aaaaaaa.bbbbbbb.cc$ ddd.eeeeee.f\n", "$aaaaaaa.\nbbbbbbb.\ncc$\nddd.eeeeee.f\n"},
      {"$\\mbox{aaa.bbb.ccc}.ddddd.$\n", "$\\mbox{aaa.bbb.ccc}.\nddddd.$\n"},
      {"$aaaaaaaa. b\\.cccccc$\n", "$aaaaaaaa.\nb\\.cccccc$\n"},
      // no line end in a name, a control word, a control space, a comment,
      // nor where only blanks follow or precede (they would leave a blank
      // line)
      {"abcdefghijklmnop\\ x\\overline{zz} q\n", "abcdefghijklmnop\\ x\\overline{zz}\nq\n"},
      {"%comment and more\n", "%comment and more\n"},
      {"aaaaaaaaa   \nbbbbbbbbb  c\n", "aaaaaaaaa   \nbbbbbbbbb \nc\n"},
      {" aaaaaaaaaa b\n  aaaaaaaaa\n", " aaaaaaaaaa\nb\n  aaaaaaaaa\n"},
      // a formula's paragraphs once 12 characters of it are written:
      // only at " + " in math, in no group, and not at an escaped dollar
      {"$x = a.b + c.d + e + f$ + g + h\n", "$x = a.b\n+ c.d +$\n\n$e + f$\n+ g + h\n"},
      {"$\\mbox{a + b + c + d + e}$\n", "$\\mbox{a\n+ b + c\n+ d +\ne}$\n"},
      {"\\$ a + b + c + d + e + f\n", "\\$ a + b\n+ c + d\n+ e + f\n"},
      // and at the blank after a product's ".\allowbreak", where TeX may end
      // a line anyway
      {"$x = aaa.\\allowbreak bbb.\\allowbreak c.\\allowbreak d$\n",
       "$x =\naaa.\n\\allowbreak$\n\n$bbb.\n\\allowbreak$\n\n$c.\n\\allowbreak$\n\n$d$\n"},
      // an underscore of a name costs as much as 25 characters
      {"$\\_ + a + b$\n", "$\\_ +$\n\n$a + b$\n"},
  };
  for (const breaker_case& c : cases) {
    std::ostringstream to;
    latex_line_breaker breaker;
    breaker.line_bound = 8;
    breaker.paragraph_bound = 12 * latex_line_breaker::char_cost;
    line_map_sink out(to, breaker);
    out << c.text;
    out.finish();
    EXPECT_EQ(to.str(), c.broken) << c.text;
  }
}

}  // namespace

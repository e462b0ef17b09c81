// latex_lines.h: the LaTeX document's lines kept within what TeX reads.
#ifndef LATEX_LINES_H
#define LATEX_LINES_H

#include <cstddef>
#include <string_view>

#include "Stringpp.h"

// A line map (line_map_sink.h) that keeps a LaTeX text's lines short and its
// formulas' paragraphs small, changing nothing of what TeX typesets but the
// places where a very long formula's paragraphs end.
//
// TeX reads a line whole into a buffer (pdflatex's holds 200,000 characters)
// and a paragraph whole into its main memory (5,000,000 words, of which
// LaTeX and the document's packages and fonts take some 1,850,000). A
// formula's characters take at most some 6 words each there (a sum of
// one-letter names: 23 words for "a + "; an overlined literal and its
// separator, 46 to 47 words for 25 to 30 characters), but an underscore of
// a name (\_) some 140 to 150: it is typeset in math in each of the four
// styles. A paragraph's cost is therefore counted as 6 words a character and
// 150 an underscore (`char_cost`, `underscore_cost`). A line that would pass
// `line_bound` characters is therefore ended at its last place where a line
// end reads as nothing more than what is there: a blank that TeX reads as a
// blank anyway (one outside a comment, not the blank of a control space,
// with a character other than a blank before it on the line and no blank
// after it: a line end there would leave a blank line, which ends the
// paragraph), which the line end replaces, or the point after
// the "." between two literals of a product, inside a formula and in no
// group (a line end reads as a blank, which a formula ignores). The names'
// own characters and the control words have no such place; a line with none
// within the bound ends at its first one after it. Inside a formula ($...$,
// in no group), a sum's " + " past `paragraph_bound` words from the
// formula's start, or from its last such end, closes the formula and its
// paragraph and opens the next ones there ("+$", a blank line, "$"), the
// sum then reading on; so does the blank after the ".\allowbreak" between
// two literals of a product (".\allowbreak$", a blank line, "$"), where TeX
// may end a line anyway, so that a product longer than the bound is cut too.
//
// The state (math, groups, comment) is kept from one line to the next.
struct latex_line_breaker {
  static constexpr std::size_t default_line_bound = 1000;
  // words of a paragraph, some 100,000 characters of a formula without
  // underscores: with the lines of a page (some 50 lines of 17 cm) and the
  // output routine's copy of the page, a run stays within some 3,000,000
  // words
  static constexpr std::size_t default_paragraph_bound = 600000;
  static constexpr std::size_t char_cost = 6;
  static constexpr std::size_t underscore_cost = 150;

  std::size_t line_bound = default_line_bound;
  std::size_t paragraph_bound = default_paragraph_bound;

  void operator()(std::string_view line, String& text) {
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    bool escaped = false;  // the character follows a backslash
    bool comment = false;
    std::size_t line_start = text.size();  // of the line written, in `text`
    std::size_t end_at = none;  // the last place where that line may end
    bool end_on_blank = false;  // the place is a blank the end replaces
    std::size_t last_text = none;  // the last character written that is no blank
    for (std::size_t at = 0; at < line.size(); ++at) {
      const char c = line[at];
      if (math) formula += escaped && c == '_' ? underscore_cost - char_cost : char_cost;
      const bool followed = at + 1 < line.size() && line[at + 1] != ' ' && line[at + 1] != '\t';
      const bool blank_end = !comment && !escaped && c == ' ' && followed;
      const bool paragraph_end = blank_end && math && depth == 0 && formula >= paragraph_bound &&
                                 (ends_with(line, at, " +") || ends_with(line, at, product_break));
      // a blank that may end the line is written first: ending there keeps
      // the line one character shorter
      if ((!blank_end || paragraph_end) && end_at != none && text.size() - line_start >= line_bound) {
        if (end_on_blank) {
          text[end_at] = '\n';
        } else {
          text.insert(end_at, 1, '\n');
          if (last_text != none && last_text >= end_at) ++last_text;
        }
        line_start = end_at + 1;
        end_at = none;
      }
      if (c != ' ' && c != '\t') last_text = text.size();
      if (comment) {
        text += c;
        continue;
      }
      if (escaped) {
        escaped = false;
        text += c;
        continue;
      }
      switch (c) {
        case '\\': escaped = true; break;
        case '%': comment = true; break;
        case '$':
          math = !math;
          formula = 0;
          break;
        case '{': ++depth; break;
        case '}':
          if (depth > 0) --depth;
          break;
        case '.':
          if (math && depth == 0 && followed) {
            text += c;
            end_at = text.size();
            end_on_blank = false;
            continue;
          }
          break;
        case ' ':
          if (!blank_end) break;
          if (paragraph_end) {
            text += "$\n\n$";
            line_start = text.size() - 1;
            last_text = line_start;
            end_at = none;
            formula = 0;
            continue;
          }
          // not where only blanks precede it: the line would be blank
          if (last_text != none && last_text >= line_start) {
            end_at = text.size();
            end_on_blank = true;
          }
          break;
        default: break;
      }
      text += c;
    }
  }

private:
  // the separator of a product's literals, after which TeX may end a line
  static constexpr std::string_view product_break = ".\\allowbreak";

  // whether line[0, at) ends with `tail`
  static bool ends_with(std::string_view line, std::size_t at, std::string_view tail) {
    return at >= tail.size() && line.substr(at - tail.size(), tail.size()) == tail;
  }

  bool math = false;
  std::size_t depth = 0;    // of the groups open
  std::size_t formula = 0;  // words of the formula, from its start or last paragraph end
};

#endif

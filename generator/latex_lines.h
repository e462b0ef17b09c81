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
// and a paragraph whole into its main memory (5,000,000 words, some seven
// per character of a formula of overlined literals). A line past
// `line_bound` characters is therefore ended at its next blank that TeX
// reads as a blank anyway: one outside a comment, not the blank of a
// control space, with no blank after it (a line end after a blank would
// leave a blank line, which ends the paragraph). The names' own characters
// and the control words have none. Inside a formula ($...$, in no group), a
// sum's " + " past `paragraph_bound` characters from the formula's start,
// or from its last such end, closes the formula and its paragraph and opens
// the next ones there ("+$", a blank line, "$"), the sum then reading on.
//
// The state (math, groups, comment) is kept from one line to the next.
struct latex_line_breaker {
  static constexpr std::size_t default_line_bound = 1000;
  static constexpr std::size_t default_paragraph_bound = 100000;

  std::size_t line_bound = default_line_bound;
  std::size_t paragraph_bound = default_paragraph_bound;

  void operator()(std::string_view line, String& text) {
    bool escaped = false;  // the character follows a backslash
    bool comment = false;
    std::size_t column = 0;  // of the line written, from its last end
    for (std::size_t at = 0; at < line.size(); ++at) {
      const char c = line[at];
      ++column;
      if (math) ++formula;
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
        case ' ': {
          const bool followed = at + 1 < line.size() && line[at + 1] != ' ' && line[at + 1] != '\t';
          if (!followed) break;
          if (math && depth == 0 && formula >= paragraph_bound && at >= 2 && line[at - 1] == '+' &&
              line[at - 2] == ' ') {
            text += "$\n\n$";
            column = 1;
            formula = 0;
            continue;
          }
          if (column > line_bound) {
            text += '\n';
            column = 0;
            continue;
          }
          break;
        }
        default: break;
      }
      text += c;
    }
  }

private:
  bool math = false;
  std::size_t depth = 0;    // of the groups open
  std::size_t formula = 0;  // characters of the formula, from its start or last paragraph end
};

#endif

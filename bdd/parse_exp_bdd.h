// parse_exp_bdd.h: the Boolean expression parser of the BDD package.
//
// `bddpp_manager::Parse_expression` reads a text such as "<2> a and not (b
// or c)" over the manager's variable names. The hand-written scanner
// `exp_bddlex` cuts the text with `next_Stringtoken` (blank separator), the
// LALR(1) parser `exp_bddparse` (generated from parse_exp_bdd.y) builds the
// function. Operators, loosest first: or, xor and xnor ("or", "OR", "+",
// "|", "xor", "XOR", "xnor", "XNOR", left to right); and ("and", "AND", ".",
// "&"); not ("not", "NOT", "!", "~", one factor). Brackets "(" ")" or "["
// "]"; constants "0" and "1"; any other word is a variable name. The whole
// text must be one expression: anything after it but blanks is an error.
#ifndef PARSE_EXP_BDD_H
#define PARSE_EXP_BDD_H

#include <cstddef>
#include <cstdint>

#include "Stringpp.h"
#include "bddpp.h"

// One parse. The scanner and the grammar actions reach it as the parser's
// argument: every piece of a parse's state is in this object, so parses of
// different threads (on managers of their own) run side by side.
class class_exp_bdd_parser {
public:
  explicit class_exp_bdd_parser(bddpp_manager* m);
  ~class_exp_bdd_parser();
  class_exp_bdd_parser(const class_exp_bdd_parser&) = delete;
  class_exp_bdd_parser& operator=(const class_exp_bdd_parser&) = delete;

  // Parses text; returns exp_bddparse's code (0 success, 1 syntax or
  // semantic error, 2 parser stack exhausted).
  int parse(const String& text);
  bdd bddexpression() const;  // a copy of the result (empty before success)
  int32_t prio() const { return priority; }

  bddpp_manager* manager;
  String input;     // the text being read
  std::size_t cursor = 0;  // where the text still to be read begins in input
  String token;     // the text of the last token read
  int32_t priority; // the priority prefix's value, 0 without one
  bdd* result;      // owned; null until a parse succeeds
  int32_t tokens_read = 0;
};

// The parser over the parse's input.
int exp_bddparse(class_exp_bdd_parser& parser);

#endif

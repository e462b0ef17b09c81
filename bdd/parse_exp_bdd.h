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
#include <utility>

#include "Stringpp.h"
#include "bddpp.h"

// A value of the parse stack (a function or a name), linked into the list
// of the values its parse owns.
template <class T>
struct exp_bdd_value {
  T value;
  exp_bdd_value* previous;
  exp_bdd_value* next;
};

// The values one parse has made and not yet freed: a value belongs to the
// list from the moment it is made, so whatever way the parse ends, the
// list frees those left when it goes.
template <class T>
class exp_bdd_values {
public:
  exp_bdd_values() = default;
  ~exp_bdd_values() {
    while (first) Free(first);
  }
  exp_bdd_values(const exp_bdd_values&) = delete;
  exp_bdd_values& operator=(const exp_bdd_values&) = delete;

  // A new value, owned by the list (value is freed when that fails).
  exp_bdd_value<T>* Make(T value) {
    exp_bdd_value<T>* v = new exp_bdd_value<T>{std::move(value), nullptr, first};
    if (first) first->previous = v;
    first = v;
    return v;
  }
  void Free(exp_bdd_value<T>* v) noexcept {
    if (!v) return;
    (v->previous ? v->previous->next : first) = v->next;
    if (v->next) v->next->previous = v->previous;
    delete v;
  }

private:
  exp_bdd_value<T>* first = nullptr;
};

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

  // The parse stacks' memory when they grow past their first room (the
  // parser's YYMALLOC and YYFREE): a block the parse object frees when it
  // goes, if the parse has not (an exception passed through it). Memory
  // that runs out is as for operator new (see Allocate_or_run_out).
  void* Stack_take(std::size_t bytes);
  void Stack_give_back(void* block) noexcept;

  bddpp_manager* manager;
  String input;            // the text being read
  std::size_t cursor = 0;  // where the text still to be read begins in input
  String token;            // the text of the last token read
  int32_t priority;        // the priority prefix's value, 0 without one
  bdd result;              // empty until a parse succeeds
  int32_t tokens_read = 0;
  // the values on the parse stack
  exp_bdd_values<bdd> functions;
  exp_bdd_values<String> names;

private:
  void* stack_blocks[2] = {nullptr, nullptr};  // the old block and the new one while it grows
};

// The parser over the parse's input.
int exp_bddparse(class_exp_bdd_parser& parser);

#endif

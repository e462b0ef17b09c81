// parse_exp_bdd.cpp: the scanner of Boolean expressions, the parser object
// and the manager's entry points Parse_expression.
#include "parse_exp_bdd.h"

#include <algorithm>
#include <iostream>

#include "out_of_memory.h"
#include "parse_exp_bdd_parser.hh"

class_exp_bdd_parser::class_exp_bdd_parser(bddpp_manager* m) : manager(m), priority(0) {}

class_exp_bdd_parser::~class_exp_bdd_parser() {
  for (void* block : stack_blocks) Free_allocated(block);
}

void* class_exp_bdd_parser::Stack_take(std::size_t bytes) {
  void*& slot = stack_blocks[stack_blocks[0] ? 1 : 0];
  slot = Allocate_or_run_out(bytes);
  return slot;
}

void class_exp_bdd_parser::Stack_give_back(void* block) noexcept {
  for (void*& slot : stack_blocks)
    if (slot == block) slot = nullptr;
  Free_allocated(block);
}

int class_exp_bdd_parser::parse(const String& text) {
  input = text;
  cursor = 0;
  tokens_read = 0;
  return exp_bddparse(*this);
}

bdd class_exp_bdd_parser::bddexpression() const { return result; }

void exp_bdderror(class_exp_bdd_parser& /*parser*/, const char* message) {
  std::cerr << message << "\n";
}

namespace {

struct Keyword {
  const char* text;
  int token;
};

// Token texts in the order they are compared; any other text is a name.
const Keyword keywords[] = {
    {"(", EXP_BDD_OPEN},        {"[", EXP_BDD_OPEN},         {")", EXP_BDD_CLOSE},
    {"]", EXP_BDD_CLOSE},       {"<", EXP_BDD_OPEN_ANGLE},   {">", EXP_BDD_CLOSE_ANGLE},
    {"and", EXP_BDD_AND},       {"AND", EXP_BDD_AND},        {".", EXP_BDD_AND},
    {"&", EXP_BDD_AND},         {"or", EXP_BDD_OR},          {"OR", EXP_BDD_OR},
    {"+", EXP_BDD_OR},          {"|", EXP_BDD_OR},           {"not", EXP_BDD_NOT},
    {"NOT", EXP_BDD_NOT},       {"!", EXP_BDD_NOT},          {"~", EXP_BDD_NOT},
    {"xor", EXP_BDD_XOR},       {"XOR", EXP_BDD_XOR},        {"xnor", EXP_BDD_XNOR},
    {"XNOR", EXP_BDD_XNOR},     {"0", EXP_BDD_ZERO},         {"1", EXP_BDD_ONE},
};

}  // namespace

// Reads the next token of the parse's input and moves its cursor past it;
// the text is never copied, so a parse takes time linear in its length.
// Blanks only separate; the blanks that end a text after its first token
// end it like its end.
int exp_bddlex(EXP_BDDSTYPE* value, class_exp_bdd_parser& parser) {
  class_exp_bdd_parser* p = &parser;
  p->token = next_Stringtoken(p->input, ' ', p->cursor);
  if (p->token.empty()) return 0;
  bool blanks_only = std::all_of(p->token.begin(), p->token.end(), [](char c) { return c == ' '; });
  if (blanks_only && p->tokens_read > 0) return 0;
  ++p->tokens_read;
  for (const Keyword& k : keywords)
    if (p->token == k.text) return k.token;
  value->text = p->names.Make(p->token);
  return EXP_BDD_NAME;
}

// ---------------------------------------------------------------------------
// Entry points

namespace {

// Parses text for m; priority is null for the two-argument form.
bdd Parse(bddpp_manager* m, const String& text, int* priority, int* error) {
  if (priority) *priority = 0;
  if (text.empty()) return m->Bdd_zero();
  const String quoted = "PARSING ERROR about expression: \"" + text + "\"";
  // A text refused before it reaches the parser is reported as an error too:
  // a failed call never leaves the caller believing it succeeded.
  if (text.find('/') != String::npos) {
    std::cerr << quoted << ": / char detection!\n";
    if (error) *error = 1;
    return m->Bdd_zero();
  }
  if (std::count(text.begin(), text.end(), '(') != std::count(text.begin(), text.end(), ')')) {
    std::cerr << quoted << ": bad parenthesing!\n";
    if (error) *error = 1;
    return m->Bdd_zero();
  }
  class_exp_bdd_parser parser(m);
  int code = parser.parse(text);
  if (error) *error = code;
  if (code != 0) {
    std::cerr << quoted << "\n";
    return m->Bdd_zero();
  }
  if (priority) {
    *priority = parser.prio();
    return parser.bddexpression();
  }
  if (parser.prio() != 0) {
    // The two-argument form takes no priority: the call fails, visibly.
    std::cerr << quoted << ": unknown symbols '<' and '>' \n";
    if (error) *error = 1;
    return m->Bdd_zero();
  }
  return parser.bddexpression();
}

}  // namespace

bdd bddpp_manager::Parse_expression(const String& text, int* error) {
  return Parse(this, text, nullptr, error);
}

bdd bddpp_manager::Parse_expression(const String& text, int* priority, int* error) {
  return Parse(this, text, priority, error);
}

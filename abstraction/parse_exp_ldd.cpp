// parse_exp_ldd.cpp: the parser object and the lexer of guard texts.
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <utility>

#include "out_of_memory.h"
#include "parse_exp_ldd.h"
#include "parse_exp_ldd.tab.h"

namespace {

// The fixed texts of the guard language and their token codes.
const std::unordered_map<String, int>& fixed_tokens() {
  static const std::unordered_map<String, int> table = {
      {"or", TOKEN_OR},       {"OR", TOKEN_OR},       {"|", TOKEN_OR},
      {"and", TOKEN_AND},     {"AND", TOKEN_AND},     {"&", TOKEN_AND},
      {"xor", TOKEN_XOR},     {"XOR", TOKEN_XOR},     {"xnor", TOKEN_XNOR},
      {"XNOR", TOKEN_XNOR},   {"not", TOKEN_NOT},     {"NOT", TOKEN_NOT},
      {"!", TOKEN_NOT},       {"~", TOKEN_NOT},       {"*", TOKEN_MULT},
      {"+", TOKEN_PLUS},      {"-", TOKEN_MOINS},     {"(", TOKEN_PAR_OUVRANTE},
      {"[", TOKEN_PAR_OUVRANTE}, {")", TOKEN_PAR_FERMANTE}, {"]", TOKEN_PAR_FERMANTE},
      {"=", TOKEN_EGAL},      {"<", TOKEN_INF},       {">", TOKEN_SUP},
      {"true", TOKEN_TRUE},   {"TRUE", TOKEN_TRUE},   {"false", TOKEN_FALSE},
      {"FALSE", TOKEN_FALSE},
  };
  return table;
}

// Value of one digit in base 16 (the callers have checked the digit).
unsigned digit_value(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  return static_cast<unsigned>(c - 'A' + 10);
}

// Reads the digits of text in the given base into *magnitude; false when the
// value exceeds limit.
bool read_magnitude(const String& digits, unsigned base, uint64_t limit, uint64_t* magnitude) {
  uint64_t value = 0;
  for (char c : digits) {
    const uint64_t d = digit_value(c);
    if (value > (limit - d) / base) return false;
    value = value * base + d;
  }
  *magnitude = value;
  return true;
}

}  // namespace

// The parser asks for a token only between reductions, when every diagram
// of its stack is held by a handle: a collection point.
int exp_lddlex(EXP_LDDSTYPE* /*value*/, class_exp_ldd_parser& parser) {
  parser.manager()->Collect_if_grown();
  return parser.next_token();
}

class_exp_ldd_parser::class_exp_ldd_parser(lddpp_manager* manager) : manager_(manager) {}

class_exp_ldd_parser::~class_exp_ldd_parser() = default;

int class_exp_ldd_parser::parse(const String& text) {
  text_ = text;
  position_ = 0;
  token_.clear();
  result_.reset();
  out_of_range_ = false;
  g_rationnel_clear_overflow();
  clear_values();
  // a parse that ends by an exception takes back the constraints it made
  // (see lddpp_manager::Parse_expression), once its values let go of their
  // diagrams
  const lddpp_manager::read_mark mark = manager_->mark_for_read();
  int code = 0;
  try {
    code = exp_lddparse(*this);
  } catch (...) {
    clear_values();
    result_.reset();
    manager_->take_back_read(mark);
    throw;
  }
  clear_values();
  if (code != 0) result_.reset();
  return code;
}

void class_exp_ldd_parser::clear_values() {
  booleans.Clear();
  terms.Clear();
  forms.Clear();
  constants.Clear();
}

void* class_exp_ldd_parser::allocate_stack(std::size_t bytes) {
  stack_blocks_.reserve(stack_blocks_.size() + 1);
  // a stack that cannot grow for want of memory ends as operator new does
  void* block = Allocate_or_run_out(bytes);
  stack_blocks_.emplace_back(block);
  return block;
}

void class_exp_ldd_parser::free_stack(void* block) {
  for (auto& kept : stack_blocks_)
    if (kept.get() == block) {
      kept.swap(stack_blocks_.back());
      stack_blocks_.pop_back();
      return;
    }
}

ldd class_exp_ldd_parser::lddexpression() const { return result_ ? *result_ : ldd(); }

int class_exp_ldd_parser::next_token() {
  // the cursor moves once the token is whole
  std::size_t end = position_;
  String token = next_Stringtoken(text_, ' ', end);
  token_ = std::move(token);
  position_ = end;
  // the end of the text, or only blanks after the guard
  if (token_.empty() || token_ == " ") return 0;
  const auto fixed = fixed_tokens().find(token_);
  if (fixed != fixed_tokens().end()) return fixed->second;
  if (checkint(token_)) return TOKEN_DECINT;
  if (checkdouble(token_, '.') || checkdouble(token_, ',')) return TOKEN_DECDOUBLE;
  // a declared name is a name even when it also reads as a hexadecimal number
  if (manager_->ID_variable_by_name(token_) >= 0) return TOKEN_INTEGER_NAME;
  if (manager_->bdd_manager.Id_var_by_name(token_) >= 0) return TOKEN_BOOLEAN_NAME;
  if (checkhexintel(token_)) return TOKEN_HEXINT;
  return TOKEN_STRING;
}

bool class_exp_ldd_parser::token_constant(int code, g_rationnel* value) const {
  const uint64_t int64_max = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  uint64_t magnitude = 0;
  if (code == TOKEN_DECINT) {
    const bool negative = token_[0] == '-';
    if (!read_magnitude(token_.substr(negative ? 1 : 0), 10, int64_max + (negative ? 1 : 0),
                        &magnitude))
      return false;
    // -2^63 is the one magnitude that only the negative side holds
    *value = g_rationnel(negative ? static_cast<int64_t>(0 - magnitude)
                                  : static_cast<int64_t>(magnitude));
    return true;
  }
  if (code == TOKEN_HEXINT) {
    if (!read_magnitude(token_.substr(0, token_.find('h')), 16, int64_max, &magnitude))
      return false;
    *value = g_rationnel(static_cast<int64_t>(magnitude));
    return true;
  }
  const char separator = checkdouble(token_, '.') ? '.' : ',';
  bool ok = true;
  const g_rationnel decimal = g_rationnel_from_decimal(token_, separator, &ok);
  if (ok) *value = decimal;
  return ok;
}

String debug_exp_lddlex(int code) {
  static const char* const names[] = {
      "TOKEN_OR",          "TOKEN_AND",          "TOKEN_XOR:",          "TOKEN_XNOR",
      "TOKEN_IMPL",        "TOKEN_FNOT",         "TOKEN_NOT",           "TOKEN_MULT",
      "TOKEN_PLUS",        "TOKEN_MOINS",        "TOKEN_PAR_OUVRANTE",  "TOKEN_PAR_FERMANTE",
      "TOKEN_EGAL",        "TOKEN_INF",          "TOKEN_SUP",           "TOKEN_TRUE",
      "TOKEN_FALSE",       "TOKEN_INTEGER_NAME", "TOKEN_BOOLEAN_NAME",  "TOKEN_STRING",
      "TOKEN_HEXINT",      "TOKEN_DECINT",       "TOKEN_DECDOUBLE"};
  if (code == 0) return "null";
  if (code >= TOKEN_OR && code <= TOKEN_DECDOUBLE) return names[code - TOKEN_OR];
  return "???";
}

/* parse_exp_ldd.y: grammar of torvane's guards.
 *
 * Precedence rises from bool_sum (or, "+", xor, xnor) through bool_product
 * (and, "*") to prefix not; operators of one level associate to the left.
 * A comparison is a linear form, one or two operator tokens and a constant;
 * each one becomes one or two elementary constraints "form < constant" of
 * the current parser's manager. A guard must make up the whole text.
 *
 * The values are held by the parser object, the stack holds their numbers:
 * Boolean symbols an ldd, or_terms a list of diagrams, linear symbols a
 * linear form (array of the manager's capacity), numeric_constant a
 * rational. An action drops the values it does not pass on; a number or a
 * coefficient leaving the 64-bit range aborts the parse. What a parse
 * leaves held (an error, an abort, an exception thrown through it) goes
 * with the parser object, and so does its stack once it has outgrown its
 * first room (YYMALLOC, YYFREE). The parser is pure: the lexer, the actions
 * and the stack's allocation reach the parser object as its argument.
 */

%code requires {
#include "g_rationnel.h"
#include "lddpp.h"
class class_exp_ldd_parser;
}

%code {
#include <iostream>

#include "parse_exp_ldd.h"

int exp_lddlex(EXP_LDDSTYPE* value, class_exp_ldd_parser& parser);

#define YYMALLOC(bytes) parser.allocate_stack(bytes)
#define YYFREE(block) parser.free_stack(block)

namespace {

lddpp_manager& manager(class_exp_ldd_parser& parser) { return *parser.manager(); }

// The values of the parse by their numbers, and what keeps and drops them.
ldd& boolean_of(class_exp_ldd_parser& parser, int number) { return parser.booleans[number]; }
std::vector<bdd>& terms_of(class_exp_ldd_parser& parser, int number) {
  return parser.terms[number];
}
const g_rationnel* form_of(class_exp_ldd_parser& parser, int number) {
  return parser.forms[number].get();
}
const g_rationnel& constant_of(class_exp_ldd_parser& parser, int number) {
  return parser.constants[number];
}
int keep_boolean(class_exp_ldd_parser& parser, const bdd& f) {
  return parser.booleans.Keep(ldd(f));
}
// A form that the manager has just made with new[].
int keep_form(class_exp_ldd_parser& parser, g_rationnel* form) {
  std::unique_ptr<g_rationnel[]> held(form);
  return parser.forms.Keep(std::move(held));
}
// The value of the constant token read last, of that code; -1 when it
// leaves the 64-bit range.
int keep_constant(class_exp_ldd_parser& parser, int code) {
  g_rationnel value;
  if (!parser.token_constant(code, &value)) return -1;
  return parser.constants.Keep(value);
}
void drop_boolean(class_exp_ldd_parser& parser, int number) { parser.booleans.Drop(number); }
void drop_form(class_exp_ldd_parser& parser, int number) { parser.forms.Drop(number); }
void drop_constant(class_exp_ldd_parser& parser, int number) { parser.constants.Drop(number); }

// The literal of the constraint form < k, registered with the manager, or
// the constant it is when the terms of the form cancel; false when its
// normalisation leaves the 64-bit range.
bool constraint_literal(class_exp_ldd_parser& parser, const g_rationnel* form, const g_rationnel& k,
                        bdd& literal) {
  bool holds = false;
  if (manager(parser).Constant_comparison(form, k, &holds)) {
    bddpp_manager& m = manager(parser).bdd_manager;
    literal = holds ? m.Bdd_one() : m.Bdd_zero();
    return true;
  }
  const int index = manager(parser).Find_index_or_create_ldd_constraint(form, k);
  if (index < 0) return false;
  literal = manager(parser).bdd_manager.Bdd_var_by_index(index);
  return true;
}

// The literal of -form < -k; false on overflow.
bool opposite_literal(class_exp_ldd_parser& parser, const g_rationnel* form, const g_rationnel& k,
                      bdd& literal) {
  const std::unique_ptr<g_rationnel[]> negated(
      manager(parser).Ldd_linear_equation_const_mult(g_rationnel(-1), form));
  const g_rationnel minus_k = k * g_rationnel(-1);
  return !g_rationnel_overflowed() && constraint_literal(parser, negated.get(), minus_k, literal);
}

// Both literals of one comparison, form < k registered first; false on
// overflow.
bool both_literals(class_exp_ldd_parser& parser, const g_rationnel* form, const g_rationnel& k,
                   bdd& below, bdd& above) {
  return constraint_literal(parser, form, k, below) && opposite_literal(parser, form, k, above);
}

// The disjunction (or conjunction) of the terms, paired off round by round:
// a long "or" (or "and") of comparisons whose constraints each go last in
// the order costs n log n nodes this way, where adding them one by one to
// the result so far rebuilds it each time. The terms left are held between
// rounds, which are collection points.
template <typename Join>
bdd paired_off(class_exp_ldd_parser& parser, std::vector<bdd>& terms, Join join) {
  while (terms.size() > 1) {
    size_t kept = 0;
    for (size_t k = 0; k < terms.size(); k += 2)
      if (k + 1 < terms.size()) {
        terms[kept++] = join(terms[k], terms[k + 1]);
        manager(parser).Charge_reading();
      } else {
        terms[kept++] = terms[k];
      }
    terms.resize(kept);
    manager(parser).Collect_if_grown();
  }
  return terms.front();
}
bdd disjunction(class_exp_ldd_parser& parser, std::vector<bdd>& terms) {
  bddpp_manager& m = manager(parser).bdd_manager;
  return paired_off(parser, terms, [&m](const bdd& a, const bdd& b) { return m.Bdd_or(a, b); });
}
bdd conjunction(class_exp_ldd_parser& parser, std::vector<bdd>& terms) {
  bddpp_manager& m = manager(parser).bdd_manager;
  return paired_off(parser, terms, [&m](const bdd& a, const bdd& b) { return m.Bdd_and(a, b); });
}

}  // namespace

/* End the parse when a number or a coefficient leaves the 64-bit range
 * (what the stack or the action holds goes with the parser object). */
#define VALUE_IN_RANGE(ok)                 \
  do {                                     \
    if (!(ok)) {                           \
      parser.set_out_of_range(); \
      YYABORT;                             \
    }                                      \
  } while (0)
#define FORM_IN_RANGE() VALUE_IN_RANGE(!g_rationnel_overflowed())
}

%define api.prefix {exp_ldd}
%define api.pure full
%parse-param {class_exp_ldd_parser& parser}
%lex-param {class_exp_ldd_parser& parser}

/* The numbers of the values, which the parser object holds. */
%union {
  int boolean;
  int terms;
  int form;
  int constant;
}

%token TOKEN_OR 258
%token TOKEN_AND 259
%token TOKEN_XOR 260
%token TOKEN_XNOR 261
%token TOKEN_IMPL 262
%token TOKEN_FNOT 263
%token TOKEN_NOT 264
%token TOKEN_MULT 265
%token TOKEN_PLUS 266
%token TOKEN_MOINS 267
%token TOKEN_PAR_OUVRANTE 268
%token TOKEN_PAR_FERMANTE 269
%token TOKEN_EGAL 270
%token TOKEN_INF 271
%token TOKEN_SUP 272
%token TOKEN_TRUE 273
%token TOKEN_FALSE 274
%token TOKEN_INTEGER_NAME 275
%token TOKEN_BOOLEAN_NAME 276
%token TOKEN_STRING 277
%token TOKEN_HEXINT 278
%token TOKEN_DECINT 279
%token TOKEN_DECDOUBLE 280

%type <boolean> bool_sum bool_product bool_factor bool_atom
%type <terms> or_terms and_factors
%type <form> linear_form linear_monomial linear_atom
%type <constant> numeric_constant

%start guard

%%

guard
  : bool_sum { parser.set_result(boolean_of(parser, $1)); drop_boolean(parser, $1); }
  ;

bool_sum
  : or_terms
      {
        const bdd sum = disjunction(parser, terms_of(parser, $1));
        parser.terms.Drop($1);
        $$ = keep_boolean(parser, sum);
      }
  ;

/* The terms whose disjunction the sum so far is: "or" and "+" add one, "xor"
 * and "xnor" (left-associative with them) make the sum so far one term. */
or_terms
  : or_terms TOKEN_OR bool_product
      {
        terms_of(parser, $1).push_back(boolean_of(parser, $3).as_bdd());
        drop_boolean(parser, $3);
        $$ = $1;
      }
  | or_terms TOKEN_PLUS bool_product
      {
        terms_of(parser, $1).push_back(boolean_of(parser, $3).as_bdd());
        drop_boolean(parser, $3);
        $$ = $1;
      }
  | or_terms TOKEN_XOR bool_product
      {
        const bdd sum = disjunction(parser, terms_of(parser, $1));
        const bdd term = manager(parser).bdd_manager.Bdd_xor(sum, boolean_of(parser, $3).as_bdd());
        manager(parser).Charge_reading();
        terms_of(parser, $1).assign(1, term);
        drop_boolean(parser, $3);
        $$ = $1;
      }
  | or_terms TOKEN_XNOR bool_product
      {
        const bdd sum = disjunction(parser, terms_of(parser, $1));
        const bdd term = manager(parser).bdd_manager.Bdd_xnor(sum, boolean_of(parser, $3).as_bdd());
        manager(parser).Charge_reading();
        terms_of(parser, $1).assign(1, term);
        drop_boolean(parser, $3);
        $$ = $1;
      }
  | bool_product
      {
        std::vector<bdd> first{boolean_of(parser, $1).as_bdd()};
        drop_boolean(parser, $1);
        $$ = parser.terms.Keep(std::move(first));
      }
  ;

bool_product
  : and_factors
      {
        const bdd product = conjunction(parser, terms_of(parser, $1));
        parser.terms.Drop($1);
        $$ = keep_boolean(parser, product);
      }
  ;

/* The factors whose conjunction the product is: "and" and "*" add one. */
and_factors
  : and_factors TOKEN_AND bool_factor
      {
        terms_of(parser, $1).push_back(boolean_of(parser, $3).as_bdd());
        drop_boolean(parser, $3);
        $$ = $1;
      }
  | and_factors TOKEN_MULT bool_factor
      {
        terms_of(parser, $1).push_back(boolean_of(parser, $3).as_bdd());
        drop_boolean(parser, $3);
        $$ = $1;
      }
  | bool_factor
      {
        std::vector<bdd> first{boolean_of(parser, $1).as_bdd()};
        drop_boolean(parser, $1);
        $$ = parser.terms.Keep(std::move(first));
      }
  ;

bool_factor
  : TOKEN_PAR_OUVRANTE bool_sum TOKEN_PAR_FERMANTE { $$ = $2; }
  | TOKEN_NOT bool_factor
      {
        const bdd negation = manager(parser).bdd_manager.Bdd_not(boolean_of(parser, $2).as_bdd());
        drop_boolean(parser, $2);
        $$ = keep_boolean(parser, negation);
      }
  | bool_atom
  ;

bool_atom
  : linear_form TOKEN_INF numeric_constant
      {
        bdd literal;
        const bool ok =
            constraint_literal(parser, form_of(parser, $1), constant_of(parser, $3), literal);
        drop_form(parser, $1); drop_constant(parser, $3);
        VALUE_IN_RANGE(ok);
        $$ = keep_boolean(parser, literal);
      }
  | linear_form TOKEN_SUP numeric_constant
      {
        bdd literal;
        const bool ok =
            opposite_literal(parser, form_of(parser, $1), constant_of(parser, $3), literal);
        drop_form(parser, $1); drop_constant(parser, $3);
        VALUE_IN_RANGE(ok);
        $$ = keep_boolean(parser, literal);
      }
  | linear_form TOKEN_SUP TOKEN_EGAL numeric_constant
      {
        bdd below;
        const bool ok =
            constraint_literal(parser, form_of(parser, $1), constant_of(parser, $4), below);
        drop_form(parser, $1); drop_constant(parser, $4);
        VALUE_IN_RANGE(ok);
        $$ = keep_boolean(parser, manager(parser).bdd_manager.Bdd_not(below));
      }
  | linear_form TOKEN_INF TOKEN_EGAL numeric_constant
      {
        bdd above;
        const bool ok =
            opposite_literal(parser, form_of(parser, $1), constant_of(parser, $4), above);
        drop_form(parser, $1); drop_constant(parser, $4);
        VALUE_IN_RANGE(ok);
        $$ = keep_boolean(parser, manager(parser).bdd_manager.Bdd_not(above));
      }
  | linear_form TOKEN_EGAL TOKEN_EGAL numeric_constant
      {
        bdd below, above;
        const bool ok =
            both_literals(parser, form_of(parser, $1), constant_of(parser, $4), below, above);
        drop_form(parser, $1); drop_constant(parser, $4);
        VALUE_IN_RANGE(ok);
        bddpp_manager& m = manager(parser).bdd_manager;
        const bdd not_below = m.Bdd_not(below);
        const bdd not_above = m.Bdd_not(above);
        $$ = keep_boolean(parser, m.Bdd_and(not_below, not_above));
      }
  | linear_form TOKEN_NOT TOKEN_EGAL numeric_constant
      {
        bdd below, above;
        const bool ok =
            both_literals(parser, form_of(parser, $1), constant_of(parser, $4), below, above);
        drop_form(parser, $1); drop_constant(parser, $4);
        VALUE_IN_RANGE(ok);
        $$ = keep_boolean(parser, manager(parser).bdd_manager.Bdd_or(below, above));
      }
  | TOKEN_BOOLEAN_NAME
      { $$ = keep_boolean(parser, manager(parser).bdd_manager.Bdd_var_by_name(parser.token())); }
  | TOKEN_TRUE { $$ = keep_boolean(parser, manager(parser).bdd_manager.Bdd_one()); }
  | TOKEN_FALSE { $$ = keep_boolean(parser, manager(parser).bdd_manager.Bdd_zero()); }
  ;

linear_form
  : linear_form TOKEN_PLUS linear_monomial
      {
        $$ = keep_form(parser, manager(parser).Ldd_linear_equation_add(form_of(parser, $1),
                                                                       form_of(parser, $3)));
        drop_form(parser, $1); drop_form(parser, $3);
        FORM_IN_RANGE();
      }
  | linear_form TOKEN_MOINS linear_monomial
      {
        $$ = keep_form(parser, manager(parser).Ldd_linear_equation_sub(form_of(parser, $1),
                                                                       form_of(parser, $3)));
        drop_form(parser, $1); drop_form(parser, $3);
        FORM_IN_RANGE();
      }
  | TOKEN_MOINS linear_monomial
      {
        $$ = keep_form(parser, manager(parser).Ldd_linear_equation_neg(form_of(parser, $2)));
        drop_form(parser, $2);
        FORM_IN_RANGE();
      }
  | linear_monomial
  ;

linear_monomial
  : numeric_constant TOKEN_MULT linear_atom
      {
        $$ = keep_form(parser, manager(parser).Ldd_linear_equation_const_mult(
                                   constant_of(parser, $1), form_of(parser, $3)));
        drop_constant(parser, $1); drop_form(parser, $3);
        FORM_IN_RANGE();
      }
  | linear_atom
  ;

linear_atom
  : TOKEN_PAR_OUVRANTE linear_form TOKEN_PAR_FERMANTE { $$ = $2; }
  | TOKEN_INTEGER_NAME
      { $$ = keep_form(parser, manager(parser).Ldd_linear_equation(parser.token())); }
  ;

numeric_constant
  : TOKEN_DECINT { $$ = keep_constant(parser, TOKEN_DECINT); VALUE_IN_RANGE($$ >= 0); }
  | TOKEN_DECDOUBLE { $$ = keep_constant(parser, TOKEN_DECDOUBLE); VALUE_IN_RANGE($$ >= 0); }
  | TOKEN_HEXINT { $$ = keep_constant(parser, TOKEN_HEXINT); VALUE_IN_RANGE($$ >= 0); }
  ;

%%

void exp_ldderror(class_exp_ldd_parser& /*parser*/, const char* message) {
  std::cerr << message << std::endl;
}

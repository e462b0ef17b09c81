/* parse_exp_ldd.y: grammar of torvane's guards.
 *
 * Precedence rises from bool_sum (or, "+", xor, xnor) through bool_product
 * (and, "*") to prefix not; operators of one level associate to the left.
 * A comparison is a linear form, one or two operator tokens and a constant;
 * each one becomes one or two elementary constraints "form < constant" of
 * the current parser's manager. A guard must make up the whole text.
 *
 * Values live on the parser stack and are owned there: Boolean symbols hold
 * an ldd, linear symbols a linear form (new[] array of the manager's
 * capacity), numeric_constant a rational. An action releases what it does
 * not pass on; a number or a coefficient leaving the 64-bit range aborts
 * the parse.
 */

%code requires {
#include "g_rationnel.h"
#include "lddpp.h"
}

%code {
#include <iostream>

#include "parse_exp_ldd.h"

int exp_lddlex(EXP_LDDSTYPE* value);

namespace {

lddpp_manager& manager() { return *pexp_ldd_parser->manager(); }

// The literal of the constraint form < k, registered with the manager; none
// when its normalisation leaves the 64-bit range.
ldd* constraint_literal(const g_rationnel* form, const g_rationnel& k) {
  const int index = manager().Find_index_or_create_ldd_constraint(form, k);
  if (index < 0) return nullptr;
  return new ldd(manager().bdd_manager.Bdd_var_by_index(index));
}

// The literal of -form < -k; none on overflow.
ldd* opposite_literal(const g_rationnel* form, const g_rationnel& k) {
  g_rationnel* negated = manager().Ldd_linear_equation_const_mult(g_rationnel(-1), form);
  const g_rationnel minus_k = k * g_rationnel(-1);
  ldd* literal = g_rationnel_overflowed() ? nullptr : constraint_literal(negated, minus_k);
  delete[] negated;
  return literal;
}

// Both literals of one comparison, form < k registered first; false (both
// released) on overflow.
bool both_literals(const g_rationnel* form, const g_rationnel& k, ldd*& below, ldd*& above) {
  below = constraint_literal(form, k);
  above = below ? opposite_literal(form, k) : nullptr;
  if (above) return true;
  delete below;
  below = nullptr;
  return false;
}

ldd* boolean(const bdd& f) { return new ldd(f); }

// The disjunction of the terms, paired off round by round: a long "or" of
// comparisons whose constraints each go last in the order costs n log n
// nodes this way, where adding them one by one to the disjunction so far
// rebuilds it each time. The terms left are held between rounds, which are
// collection points.
bdd disjunction(std::vector<bdd>& terms) {
  bddpp_manager& m = manager().bdd_manager;
  while (terms.size() > 1) {
    size_t kept = 0;
    for (size_t k = 0; k < terms.size(); k += 2)
      terms[kept++] = k + 1 < terms.size() ? m.Bdd_or(terms[k], terms[k + 1]) : terms[k];
    terms.resize(kept);
    manager().Collect_if_grown();
  }
  return terms.front();
}

}  // namespace

/* End the parse when a number or a coefficient leaves the 64-bit range:
 * a value that is none, or a linear form computed with overflow (released
 * here, as no stack entry holds it yet). */
#define VALUE_IN_RANGE(value)              \
  do {                                     \
    if (!(value)) {                        \
      pexp_ldd_parser->set_out_of_range(); \
      YYABORT;                             \
    }                                      \
  } while (0)
#define FORM_IN_RANGE(form)                \
  do {                                     \
    if (g_rationnel_overflowed()) {        \
      delete[] (form);                     \
      pexp_ldd_parser->set_out_of_range(); \
      YYABORT;                             \
    }                                      \
  } while (0)
}

%define api.prefix {exp_ldd}
%define api.pure full

%union {
  ldd* boolean;
  std::vector<bdd>* terms;
  g_rationnel* form;
  g_rationnel* constant;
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
%type <terms> or_terms
%type <form> linear_form linear_monomial linear_atom
%type <constant> numeric_constant

%destructor { delete $$; } <boolean>
%destructor { delete $$; } <terms>
%destructor { delete[] $$; } <form>
%destructor { delete $$; } <constant>

%start guard

%%

guard
  : bool_sum { pexp_ldd_parser->set_result($1); }
  ;

bool_sum
  : or_terms { $$ = boolean(disjunction(*$1)); delete $1; }
  ;

/* The terms whose disjunction the sum so far is: "or" and "+" add one, "xor"
 * and "xnor" (left-associative with them) make the sum so far one term. */
or_terms
  : or_terms TOKEN_OR bool_product { $1->push_back($3->as_bdd()); delete $3; $$ = $1; }
  | or_terms TOKEN_PLUS bool_product { $1->push_back($3->as_bdd()); delete $3; $$ = $1; }
  | or_terms TOKEN_XOR bool_product
      {
        const bdd sum = disjunction(*$1);
        $1->assign(1, manager().bdd_manager.Bdd_xor(sum, $3->as_bdd()));
        delete $3;
        $$ = $1;
      }
  | or_terms TOKEN_XNOR bool_product
      {
        const bdd sum = disjunction(*$1);
        $1->assign(1, manager().bdd_manager.Bdd_xnor(sum, $3->as_bdd()));
        delete $3;
        $$ = $1;
      }
  | bool_product { $$ = new std::vector<bdd>{$1->as_bdd()}; delete $1; }
  ;

bool_product
  : bool_product TOKEN_AND bool_factor
      { $$ = boolean(manager().bdd_manager.Bdd_and($1->as_bdd(), $3->as_bdd())); delete $1; delete $3; }
  | bool_product TOKEN_MULT bool_factor
      { $$ = boolean(manager().bdd_manager.Bdd_and($1->as_bdd(), $3->as_bdd())); delete $1; delete $3; }
  | bool_factor
  ;

bool_factor
  : TOKEN_PAR_OUVRANTE bool_sum TOKEN_PAR_FERMANTE { $$ = $2; }
  | TOKEN_NOT bool_factor
      { $$ = boolean(manager().bdd_manager.Bdd_not($2->as_bdd())); delete $2; }
  | bool_atom
  ;

bool_atom
  : linear_form TOKEN_INF numeric_constant
      { $$ = constraint_literal($1, *$3); delete[] $1; delete $3; VALUE_IN_RANGE($$); }
  | linear_form TOKEN_SUP numeric_constant
      { $$ = opposite_literal($1, *$3); delete[] $1; delete $3; VALUE_IN_RANGE($$); }
  | linear_form TOKEN_SUP TOKEN_EGAL numeric_constant
      {
        ldd* below = constraint_literal($1, *$4);
        delete[] $1; delete $4;
        VALUE_IN_RANGE(below);
        $$ = boolean(manager().bdd_manager.Bdd_not(below->as_bdd()));
        delete below;
      }
  | linear_form TOKEN_INF TOKEN_EGAL numeric_constant
      {
        ldd* above = opposite_literal($1, *$4);
        delete[] $1; delete $4;
        VALUE_IN_RANGE(above);
        $$ = boolean(manager().bdd_manager.Bdd_not(above->as_bdd()));
        delete above;
      }
  | linear_form TOKEN_EGAL TOKEN_EGAL numeric_constant
      {
        ldd *below, *above;
        const bool ok = both_literals($1, *$4, below, above);
        delete[] $1; delete $4;
        VALUE_IN_RANGE(ok);
        bddpp_manager& m = manager().bdd_manager;
        const bdd not_below = m.Bdd_not(below->as_bdd());
        const bdd not_above = m.Bdd_not(above->as_bdd());
        $$ = boolean(m.Bdd_and(not_below, not_above));
        delete below; delete above;
      }
  | linear_form TOKEN_NOT TOKEN_EGAL numeric_constant
      {
        ldd *below, *above;
        const bool ok = both_literals($1, *$4, below, above);
        delete[] $1; delete $4;
        VALUE_IN_RANGE(ok);
        $$ = boolean(manager().bdd_manager.Bdd_or(below->as_bdd(), above->as_bdd()));
        delete below; delete above;
      }
  | TOKEN_BOOLEAN_NAME
      { $$ = boolean(manager().bdd_manager.Bdd_var_by_name(pexp_ldd_parser->token())); }
  | TOKEN_TRUE { $$ = boolean(manager().bdd_manager.Bdd_one()); }
  | TOKEN_FALSE { $$ = boolean(manager().bdd_manager.Bdd_zero()); }
  ;

linear_form
  : linear_form TOKEN_PLUS linear_monomial
      { $$ = manager().Ldd_linear_equation_add($1, $3); delete[] $1; delete[] $3; FORM_IN_RANGE($$); }
  | linear_form TOKEN_MOINS linear_monomial
      { $$ = manager().Ldd_linear_equation_sub($1, $3); delete[] $1; delete[] $3; FORM_IN_RANGE($$); }
  | TOKEN_MOINS linear_monomial
      { $$ = manager().Ldd_linear_equation_neg($2); delete[] $2; FORM_IN_RANGE($$); }
  | linear_monomial
  ;

linear_monomial
  : numeric_constant TOKEN_MULT linear_atom
      { $$ = manager().Ldd_linear_equation_const_mult(*$1, $3); delete $1; delete[] $3; FORM_IN_RANGE($$); }
  | linear_atom
  ;

linear_atom
  : TOKEN_PAR_OUVRANTE linear_form TOKEN_PAR_FERMANTE { $$ = $2; }
  | TOKEN_INTEGER_NAME { $$ = manager().Ldd_linear_equation(pexp_ldd_parser->token()); }
  ;

numeric_constant
  : TOKEN_DECINT { $$ = pexp_ldd_parser->token_constant(TOKEN_DECINT); VALUE_IN_RANGE($$); }
  | TOKEN_DECDOUBLE { $$ = pexp_ldd_parser->token_constant(TOKEN_DECDOUBLE); VALUE_IN_RANGE($$); }
  | TOKEN_HEXINT { $$ = pexp_ldd_parser->token_constant(TOKEN_HEXINT); VALUE_IN_RANGE($$); }
  ;

%%

void exp_ldderror(const char* message) {
  std::cerr << message << std::endl;
}

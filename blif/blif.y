/* The grammar of BLIF netlists. Each rule writes its trace line (rule,
   alternative, text) when the reader's debug flag is 1. The names of the
   netlist come from the reader's pre-scan; the rules check what they read
   against it, turn every cover into an equation of the forest, store every
   latch's initial value and build the automaton at .end. A netlist the
   reader refuses ends the parse at once (result 3). */

%code requires {
struct blif_signal;
}

%code {
#include <iostream>
#include "parse_blif.h"

namespace {

// Writes the trace line of a rule on the current reader's trace stream.
void write_trace(int rule, int alternative, std::string_view text) {
    class_blif_parser& r = *pblif_parser;
    blif_debuger_law(rule, alternative, String(text), r.debug, *r.trace);
}

// The trace line of a rule, only when the reader asks for trace lines: the
// test is all that a reduction pays otherwise.
inline void trace(int rule, int alternative, std::string_view text) {
    const class_blif_parser& r = *pblif_parser;
    if (r.trace && r.debug == 1)
        write_trace(rule, alternative, text);
}

}  // namespace
}

%define api.prefix {blif}
%define parse.error verbose

/* Names are the reader's records of them; the name lists and the rows of
   the cover being read live in the reader. */
%union {
    int ival;
    blif_signal* name;
}

%token BLIF_END 0 "$end"
%token TOKEN_NL 258
%token TOKEN_model 259
%token TOKEN_inputs 260
%token TOKEN_outputs 261
%token TOKEN_latch 262
%token TOKEN_names 263
%token TOKEN_end 264
%token TOKEN_ZERO 265
%token TOKEN_ONE 266
%token TOKEN_indif 267
%token TOKEN_ident 268

%type <name> ident next_var actual_var nom_circuit
%type <ival> value initial_value

%start boolean_automaton

%%

marker
    : %empty
        { if (!pblif_parser->declarations_ready())
              YYABORT; }
    ;

boolean_automaton
    : marker nom_declaration input_declarations output_declarations equations_list TOKEN_end
        { trace(1, 1, "definition finale");
          if (!pblif_parser->finish())
              YYABORT; }
    ;

nom_declaration
    : TOKEN_model nom_circuit
        { trace(2, 1, "definition nom declaration"); }
    ;

input_declarations
    : %empty { trace(3, 1, "definition liste inputs vide"); }
    | TOKEN_inputs ident_list
        { trace(3, 2, "definition liste inputs");
          pblif_parser->declared_inputs(); }
    ;

output_declarations
    : %empty { trace(4, 1, "definition liste output vide"); }
    | TOKEN_outputs ident_list
        { trace(4, 2, "definition liste output");
          pblif_parser->declared_outputs(); }
    ;

ident_list
    : ident
        { trace(5, 1, "creation liste ident");
          pblif_parser->first_name($1); }
    | ident_list ident
        { trace(5, 2, "ajout ident liste");
          pblif_parser->next_name($2); }
    ;

ident
    : TOKEN_ident
        { $$ = pblif_parser->signal_of(pblif_parser->token_text);
          trace(6, 1, pblif_parser->token_text); }
    ;

equations_list
    : %empty { trace(7, 1, "equation booleenne gen seule"); }
    | equations_list equation { trace(7, 2, "ajout equation gen liste"); }
    ;

equation
    : equation_latch { trace(8, 1, "equation de latch"); }
    | equation_bool { trace(8, 1, "equation boolenne"); }
    ;

equation_latch
    : TOKEN_latch next_var actual_var initial_value
        { trace(9, 1, "def equation latch");
          if (!pblif_parser->latch($2, $3, $4))
              YYABORT; }
    ;

equation_bool
    : declaration_bool TOKEN_NL prod_list TOKEN_NL
        { trace(10, 1, "def equation bool");
          if (!pblif_parser->cover())
              YYABORT; }
    | declaration_bool TOKEN_NL
        { trace(10, 2, "def equation bool restreinte");
          if (!pblif_parser->cover())
              YYABORT; }
    ;

declaration_bool
    : TOKEN_names ident_list
        { trace(11, 1, "def declaration bool");
          pblif_parser->begin_rows(); }
    ;

next_var
    : ident { trace(12, 1, "def var suivante"); $$ = $1; }
    ;

actual_var
    : ident { trace(13, 1, "def var actuelle"); $$ = $1; }
    ;

initial_value
    : TOKEN_ZERO { trace(14, 1, "valeur initiale 0"); $$ = 0; }
    | TOKEN_ONE { trace(14, 2, "valeur initiale 1"); $$ = 1; }
    ;

prod_list
    : prod { trace(15, 1, "premier produit"); }
    | prod_list TOKEN_NL prod { trace(15, 2, "OR produit"); }
    ;

prod
    : value_list
        { trace(16, 1, "produit");
          pblif_parser->end_row(); }
    ;

value_list
    : value
        { trace(17, 1, " liste de var a 1 element");
          pblif_parser->row_value($1); }
    | value_list value
        { trace(17, 2, " add var liste");
          pblif_parser->row_value($2); }
    ;

value
    : TOKEN_ZERO { trace(18, 1, "operateur ``0 logique''"); $$ = 0; }
    | TOKEN_ONE { trace(18, 2, "operateur ``1 logique''"); $$ = 1; }
    | TOKEN_indif { trace(18, 3, "indiferent detecte :"); $$ = 2; }
    ;

nom_circuit
    : ident { trace(19, 1, "nom circuit"); $$ = $1; }
    ;

%%

/* The grammar of BLIF netlists. Each rule writes its trace line (rule,
   alternative, text) when the reader's debug flag is 1. The names of the
   netlist come from the reader's pre-scan; the rules check what they read
   against it, turn every cover into an equation of the forest, store every
   latch's initial value and build the automaton at .end. A netlist the
   reader refuses ends the parse at once (result 3). */

%code requires {
#include <list>
#include "Stringpp.h"
}

%code {
#include <iostream>
#include "parse_blif.h"

namespace {

// Writes the trace line of a rule on the current reader's trace stream.
void trace(int rule, int alternative, const String& text) {
    class_blif_parser& r = *pblif_parser;
    if (r.trace)
        blif_debuger_law(rule, alternative, text, r.debug, *r.trace);
}

}  // namespace
}

%define api.prefix {blif}
%define parse.error verbose

%union {
    int ival;
    String* str;
    std::list<String>* names;
    std::list<int>* row;
    std::list<std::list<int>>* rows;
}

%destructor { delete $$; } <str> <names> <row> <rows>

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

%type <str> ident next_var actual_var initial_value nom_circuit
%type <names> ident_list declaration_bool
%type <rows> prod_list
%type <row> prod value_list
%type <ival> value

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
        { trace(2, 1, "definition nom declaration"); delete $2; }
    ;

input_declarations
    : %empty { trace(3, 1, "definition liste inputs vide"); }
    | TOKEN_inputs ident_list
        { trace(3, 2, "definition liste inputs");
          pblif_parser->declared_inputs(*$2);
          delete $2; }
    ;

output_declarations
    : %empty { trace(4, 1, "definition liste output vide"); }
    | TOKEN_outputs ident_list
        { trace(4, 2, "definition liste output");
          pblif_parser->declared_outputs(*$2);
          delete $2; }
    ;

ident_list
    : ident
        { trace(5, 1, "creation liste ident");
          $$ = new std::list<String>;
          $$->push_back(std::move(*$1));
          delete $1; }
    | ident_list ident
        { trace(5, 2, "ajout ident liste");
          $$ = $1;
          $$->push_back(std::move(*$2));
          delete $2; }
    ;

ident
    : TOKEN_ident
        { $$ = new String(pblif_parser->token_text);
          trace(6, 1, *$$); }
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
          const bool kept = pblif_parser->latch(*$2, *$3, *$4);
          delete $2;
          delete $3;
          delete $4;
          if (!kept)
              YYABORT; }
    ;

equation_bool
    : declaration_bool TOKEN_NL prod_list TOKEN_NL
        { trace(10, 1, "def equation bool");
          const bool kept = pblif_parser->cover(*$1, *$3);
          delete $1;
          delete $3;
          if (!kept)
              YYABORT; }
    | declaration_bool TOKEN_NL
        { trace(10, 2, "def equation bool restreinte");
          std::list<std::list<int>> no_rows;
          const bool kept = pblif_parser->cover(*$1, no_rows);
          delete $1;
          if (!kept)
              YYABORT; }
    ;

declaration_bool
    : TOKEN_names ident_list { trace(11, 1, "def declaration bool"); $$ = $2; }
    ;

next_var
    : ident { trace(12, 1, "def var suivante"); $$ = $1; }
    ;

actual_var
    : ident { trace(13, 1, "def var actuelle"); $$ = $1; }
    ;

initial_value
    : TOKEN_ZERO { trace(14, 1, "valeur initiale 0"); $$ = new String("0"); }
    | TOKEN_ONE { trace(14, 2, "valeur initiale 1"); $$ = new String("1"); }
    ;

prod_list
    : prod
        { trace(15, 1, "premier produit");
          $$ = new std::list<std::list<int>>;
          $$->push_back(std::move(*$1));
          delete $1; }
    | prod_list TOKEN_NL prod
        { trace(15, 2, "OR produit");
          $$ = $1;
          $$->push_back(std::move(*$3));
          delete $3; }
    ;

prod
    : value_list { trace(16, 1, "produit"); $$ = $1; }
    ;

value_list
    : value
        { trace(17, 1, " liste de var a 1 element");
          $$ = new std::list<int>;
          $$->push_back($1); }
    | value_list value
        { trace(17, 2, " add var liste");
          $$ = $1;
          $$->push_back($2); }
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

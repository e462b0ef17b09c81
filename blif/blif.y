/* The grammar of BLIF netlists. Each rule writes its trace line (rule,
   alternative, text) when the reader's debug flag is 1. The names of the
   netlist come from the reader's pre-scan; the rules check what they read
   against it, turn every cover into an equation of the forest, store every
   latch's initial value and build the automaton at .end. A netlist the
   reader refuses ends the parse at once (result 3). The parser is pure:
   its state is on its own stack and in the reader it is given, which holds
   the scanner, so that readers of different threads parse side by side. */

%code requires {
struct blif_signal;
class class_blif_parser;
}

%code provides {
// The next token code from the reader's scanner (0 at the end).
int bliflex(BLIFSTYPE* value, class_blif_parser& reader);
// The grammar's error report: the message and a line end on the standard
// error stream, then the message in an alert window.
void bliferror(class_blif_parser& reader, const char* message);
}

%code {
#include <iostream>
#include "parse_blif.h"
#include "out_of_memory.h"
/* the parser's stacks grow as memory that runs out ends the run */
#define YYMALLOC Allocate_or_run_out
#define YYFREE Free_allocated

namespace {

// Writes the trace line of a rule on the reader's trace stream.
void write_trace(const class_blif_parser& r, int rule, int alternative, std::string_view text) {
    blif_debuger_law(rule, alternative, String(text), r.debug, *r.trace);
}

// The trace line of a rule, only when the reader asks for trace lines: the
// test is all that a reduction pays otherwise.
inline void trace(const class_blif_parser& r, int rule, int alternative, std::string_view text) {
    if (r.trace && r.debug == 1)
        write_trace(r, rule, alternative, text);
}

}  // namespace
}

%define api.prefix {blif}
%define api.pure full
%parse-param {class_blif_parser& reader}
%lex-param {class_blif_parser& reader}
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
        { if (!reader.declarations_ready())
              YYABORT; }
    ;

boolean_automaton
    : marker nom_declaration input_declarations output_declarations equations_list TOKEN_end
        { trace(reader, 1, 1, "definition finale");
          if (!reader.finish())
              YYABORT; }
    ;

nom_declaration
    : TOKEN_model nom_circuit
        { trace(reader, 2, 1, "definition nom declaration"); }
    ;

input_declarations
    : %empty { trace(reader, 3, 1, "definition liste inputs vide"); }
    | TOKEN_inputs ident_list
        { trace(reader, 3, 2, "definition liste inputs");
          reader.declared_inputs(); }
    ;

output_declarations
    : %empty { trace(reader, 4, 1, "definition liste output vide"); }
    | TOKEN_outputs ident_list
        { trace(reader, 4, 2, "definition liste output");
          reader.declared_outputs(); }
    ;

ident_list
    : ident
        { trace(reader, 5, 1, "creation liste ident");
          reader.first_name($1); }
    | ident_list ident
        { trace(reader, 5, 2, "ajout ident liste");
          reader.next_name($2); }
    ;

ident
    : TOKEN_ident
        { $$ = reader.signal_of(reader.token_text);
          trace(reader, 6, 1, reader.token_text); }
    ;

equations_list
    : %empty { trace(reader, 7, 1, "equation booleenne gen seule"); }
    | equations_list equation { trace(reader, 7, 2, "ajout equation gen liste"); }
    ;

equation
    : equation_latch { trace(reader, 8, 1, "equation de latch"); }
    | equation_bool { trace(reader, 8, 1, "equation boolenne"); }
    ;

equation_latch
    : TOKEN_latch next_var actual_var initial_value
        { trace(reader, 9, 1, "def equation latch");
          if (!reader.latch($2, $3, $4))
              YYABORT; }
    ;

equation_bool
    : declaration_bool TOKEN_NL prod_list TOKEN_NL
        { trace(reader, 10, 1, "def equation bool");
          if (!reader.cover())
              YYABORT; }
    | declaration_bool TOKEN_NL
        { trace(reader, 10, 2, "def equation bool restreinte");
          if (!reader.cover())
              YYABORT; }
    ;

declaration_bool
    : TOKEN_names ident_list
        { trace(reader, 11, 1, "def declaration bool");
          reader.begin_rows(); }
    ;

next_var
    : ident { trace(reader, 12, 1, "def var suivante"); $$ = $1; }
    ;

actual_var
    : ident { trace(reader, 13, 1, "def var actuelle"); $$ = $1; }
    ;

initial_value
    : TOKEN_ZERO { trace(reader, 14, 1, "valeur initiale 0"); $$ = 0; }
    | TOKEN_ONE { trace(reader, 14, 2, "valeur initiale 1"); $$ = 1; }
    ;

prod_list
    : prod { trace(reader, 15, 1, "premier produit"); }
    | prod_list TOKEN_NL prod { trace(reader, 15, 2, "OR produit"); }
    ;

prod
    : value_list
        { trace(reader, 16, 1, "produit");
          reader.end_row(); }
    ;

value_list
    : value
        { trace(reader, 17, 1, " liste de var a 1 element");
          reader.row_value($1); }
    | value_list value
        { trace(reader, 17, 2, " add var liste");
          reader.row_value($2); }
    ;

value
    : TOKEN_ZERO { trace(reader, 18, 1, "operateur ``0 logique''"); $$ = 0; }
    | TOKEN_ONE { trace(reader, 18, 2, "operateur ``1 logique''"); $$ = 1; }
    | TOKEN_indif { trace(reader, 18, 3, "indiferent detecte :"); $$ = 2; }
    ;

nom_circuit
    : ident { trace(reader, 19, 1, "nom circuit"); $$ = $1; }
    ;

%%

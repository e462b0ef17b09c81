/* Boolean expressions over the variable names of one BDD manager. Each
   value (a function or a name) is made by the parse object, which owns it
   until a rule frees it: a syntax error frees the values left on the parse
   stack through the destructors below, and the parse object frees those
   still left when it goes, however the parse ended (an exception passing
   through the parser included); so do the parse stacks. The start rule
   needs the end of the text: anything after a complete expression is a
   syntax error. The parser is pure: its state is on its own stack and in
   the parse object it is given, so that parses of different threads run
   side by side. */

%code requires {
#include <cstdint>
#include "Stringpp.h"
#include "bddpp.h"
class class_exp_bdd_parser;
template <class T>
struct exp_bdd_value;
}

%code provides {
// The number of the next token of the parse (0 at the end); a name's text
// in value.
int exp_bddlex(EXP_BDDSTYPE* value, class_exp_bdd_parser& parser);
// Writes the message and a line end on the error stream.
void exp_bdderror(class_exp_bdd_parser& parser, const char* message);
}

%code {
#include <iostream>
#include "parse_exp_bdd.h"
/* the parser's stacks are the parse object's (see Stack_take) */
#define YYMALLOC(bytes) parser.Stack_take(bytes)
#define YYFREE(block) parser.Stack_give_back(block)

namespace {

// Whether a string of decimal digits is a value a priority can hold (at
// most 2^31 - 1): a longer number would wrap around to another priority.
bool fits_priority(const String& digits) {
    const size_t first = digits.find_first_not_of('0');
    if (first == String::npos)
        return true;
    const size_t length = digits.size() - first;
    return length < 10 || (length == 10 && digits.compare(first, length, "2147483647") <= 0);
}

// Takes both operands, returns the new value.
exp_bdd_value<bdd>* combine(class_exp_bdd_parser& parser,
                            bdd (bddpp_manager::*op)(const bdd&, const bdd&),
                            exp_bdd_value<bdd>* f, exp_bdd_value<bdd>* g) {
    exp_bdd_value<bdd>* r = parser.functions.Make((parser.manager->*op)(f->value, g->value));
    parser.functions.Free(f);
    parser.functions.Free(g);
    return r;
}

}  // namespace
}

%define api.prefix {exp_bdd}
%define api.pure full
%parse-param {class_exp_bdd_parser& parser}
%lex-param {class_exp_bdd_parser& parser}

%union {
    exp_bdd_value<bdd>* function;
    exp_bdd_value<String>* text;
    int32_t priority;
}

%token EXP_BDD_END 0 "end of expression"
%token EXP_BDD_OR 258
%token EXP_BDD_AND 259
%token EXP_BDD_XOR 260
%token EXP_BDD_XNOR 261
%token EXP_BDD_REDUCE 262
%token EXP_BDD_NOT 264
%token EXP_BDD_OPEN 265
%token EXP_BDD_CLOSE 266
%token EXP_BDD_OPEN_ANGLE 267
%token EXP_BDD_CLOSE_ANGLE 268
%token <text> EXP_BDD_NAME 269
%token EXP_BDD_ZERO 270
%token EXP_BDD_ONE 271

%type <function> disjunction conjunction factor
%type <priority> prefix priority

%destructor { parser.functions.Free($$); } <function>
%destructor { parser.names.Free($$); } <text>

%start expression

%%

expression
    : prefix disjunction
        {
            parser.priority = $1;
            parser.result = $2->value;
            parser.functions.Free($2);
        }
    ;

prefix
    : %empty { $$ = 0; }
    | EXP_BDD_OPEN_ANGLE priority EXP_BDD_CLOSE_ANGLE { $$ = $2; }
    ;

priority
    : EXP_BDD_ONE { $$ = 1; }
    | EXP_BDD_ZERO
        {
            std::cerr << "parsing error in expression: \"0\" is not a correct priority value ...\n";
            YYABORT;
        }
    | EXP_BDD_NAME
        {
            const String name = std::move($1->value);
            parser.names.Free($1);
            if (name == "other" || name == "default") {
                $$ = -1;
            } else if (checkuint(name) && fits_priority(name)) {
                $$ = Stol(name);
            } else {
                std::cerr << "parsing error in expression: name \"" << name
                          << "\" is not a correct priority value ...\n";
                YYABORT;
            }
        }
    ;

disjunction
    : disjunction EXP_BDD_OR conjunction { $$ = combine(parser, &bddpp_manager::Bdd_or, $1, $3); }
    | disjunction EXP_BDD_XOR conjunction { $$ = combine(parser, &bddpp_manager::Bdd_xor, $1, $3); }
    | disjunction EXP_BDD_XNOR conjunction { $$ = combine(parser, &bddpp_manager::Bdd_xnor, $1, $3); }
    | conjunction { $$ = $1; }
    ;

conjunction
    : conjunction EXP_BDD_AND factor { $$ = combine(parser, &bddpp_manager::Bdd_and, $1, $3); }
    | conjunction EXP_BDD_REDUCE factor { $$ = combine(parser, &bddpp_manager::Bdd_reduce, $1, $3); }
    | factor { $$ = $1; }
    ;

factor
    : EXP_BDD_OPEN disjunction EXP_BDD_CLOSE { $$ = $2; }
    | EXP_BDD_NOT factor
        {
            $$ = parser.functions.Make(parser.manager->Bdd_not($2->value));
            parser.functions.Free($2);
        }
    | EXP_BDD_NAME
        {
            const String name = std::move($1->value);
            parser.names.Free($1);
            if (parser.manager->Id_var_by_name(name) < 0) {
                std::cerr << "parsing error in expression: name \"" << name
                          << "\" not identificated ...\n";
                YYABORT;
            }
            $$ = parser.functions.Make(parser.manager->Bdd_var_by_name(name));
        }
    | EXP_BDD_ZERO { $$ = parser.functions.Make(parser.manager->Bdd_zero()); }
    | EXP_BDD_ONE { $$ = parser.functions.Make(parser.manager->Bdd_one()); }
    ;

%%

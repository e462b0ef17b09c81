/* The grammar of qel text. Each rule writes its trace line into the log
   (law, alternative, text) and builds its value; the header rule creates the
   file object, the body rules fill it and the start rule checks and
   completes it. Token codes are declared in ascending order: the expected
   tokens of a syntax error are listed in that order. The parser is pure:
   its state is on its own stack and in the reader it is given, which holds
   the scanner, so that readers of different threads parse side by side.
   Each value of the parse stack (a name, a list, a declaration) is made by
   the reader, which owns it until a rule frees it: a syntax error frees
   the values left on the stack through the destructors below, and the
   reader frees those still left when it goes, however the read ended (an
   exception passing through the parser included); so do the parse stacks
   and the file object under construction. */

%code requires {
#include <list>
#include <utility>
#include "qel_norm.h"
class class_qel_parser;
template <class T>
struct qel_value;
}

%code provides {
// The next token code from the reader's scanner (0 at the end).
int qellex(QELSTYPE* value, class_qel_parser& reader);
// Writes the message and a line end on stderr.
void qelerror(class_qel_parser& reader, const char* message);
}

%code {
#include <cfloat>
#include <cstdlib>
#include <iostream>
#include "parse_qel.h"
/* the parser's stacks are the reader's (see Stack_take) */
#define YYMALLOC Qel_stack_take
#define YYFREE Qel_stack_give_back

namespace {

// Writes the trace line of a rule on the reader's log.
void trace(const class_qel_parser& reader, int law, int alternative, const String& text) {
    qel_debuger_law(law, alternative, text, reader.trace, *reader.log);
}

// The text of the token read last.
const String& token(const class_qel_parser& reader) { return reader.token_text; }

// The value of a number token, saturated to the signed 32-bit range.
int32_t number_value(const String& text) {
    const bool negative = !text.empty() && text[0] == '-';
    int64_t v = 0;
    for (size_t i = negative ? 1 : 0; i < text.size(); ++i) {
        v = v * 10 + (text[i] - '0');
        if (v > int64_t(INT32_MAX) + 1)
            break;
    }
    if (negative)
        v = -v;
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

// A number token as a coordinate: its whole decimal value (finite).
double integer_coordinate(const String& text) {
    double v = std::strtod(text.c_str(), nullptr);
    if (v > DBL_MAX)
        return DBL_MAX;
    if (v < -DBL_MAX)
        return -DBL_MAX;
    return v;
}

// A new value of the parse stack, owned by the reader.
template <class T, class... A>
qel_value<T>* make(class_qel_parser& reader, A&&... arguments) {
    return reader.values.Make<T>(std::forward<A>(arguments)...);
}

// Frees a value of the parse stack (none for null).
void release(class_qel_parser& reader, qel_parse_value* v) noexcept { reader.values.Free(v); }

// Takes a value off the parse stack: returns it and frees its holder.
template <class T>
T take(class_qel_parser& reader, qel_value<T>* v) {
    return reader.values.Take(v);
}

// The value held, null for a missing section.
template <class T>
const T* held(const qel_value<T>* v) {
    return v ? &v->value : nullptr;
}

// A string token without its double quotes.
qel_value<String>* unquoted(class_qel_parser& reader, const String& text) {
    qel_value<String>* v = make<String>(reader);
    String& s = v->value;
    s.reserve(text.size());
    for (char c : text)
        if (c != '"')
            s.push_back(c);
    return v;
}

using strings = qel_value<std::list<String>>;
using variable_list = qel_value<std::list<qel_declaration_variables>>;

// Builds the file object from the header's lists (null for a missing
// section), makes it the reader's result and frees the lists.
void make_file(class_qel_parser& reader, qel_value<String>* module, int kind, strings* types,
               variable_list* inputs, variable_list* sensors, variable_list* outputs,
               variable_list* locals, variable_list* variables,
               qel_value<std::list<qel_declaration_progs>>* runs,
               qel_value<std::list<qel_declaration_functions>>* functions,
               qel_value<std::list<qel_declaration_constants>>* constants,
               qel_value<std::list<qel_declaration_pres>>* pres, strings* actions) {
    reader.result.reset(new qel_tpen_fichier(
        held(module), kind, held(types), held(inputs), held(sensors), held(outputs),
        held(locals), held(variables), held(runs), held(functions), held(constants), held(pres),
        held(actions)));
    release(reader, module);
    release(reader, types);
    release(reader, inputs);
    release(reader, sensors);
    release(reader, outputs);
    release(reader, locals);
    release(reader, variables);
    release(reader, runs);
    release(reader, functions);
    release(reader, constants);
    release(reader, pres);
    release(reader, actions);
}

// Checks every index the text gave against the tables: run and action
// indices of the states, source and target states, kinds and action indices
// of the transitions. Reports the first index out of range on stderr and
// returns false; true when all are in range.
bool indices_in_range(const class_qel_parser& reader, qel_tpen_fichier& f) {
    const int states = f.nbr_etats(), runs = f.nbr_progs_externes(), actions = f.nbr_actions();
    auto report = [&reader](const String& what) {
        std::cerr << "index out of range in " << reader.path << ": " << what << std::endl;
    };
    auto actions_ok = [&](const std::list<int>& l, const String& owner) {
        for (int a : l)
            if (a < 0 || a >= actions) {
                report(owner + " names action " + std::to_string(a) + " (the file has " +
                       std::to_string(actions) + " actions)");
                return false;
            }
        return true;
    };
    const qel_tpen_etat* st = f.ma_table_etats();
    for (int i = 0; i < states; ++i) {
        const String owner = "state " + std::to_string(i);
        const int r = st[i].mon_ident_run();
        if (r != -1 && (r < 0 || r >= runs)) {
            report(owner + " names run " + std::to_string(r) + " (the file has " +
                   std::to_string(runs) + " runs)");
            return false;
        }
        if (!actions_ok(st[i].mes_actions(), owner))
            return false;
    }
    const qel_tpen_transition* tr = f.ma_table_transitions();
    for (int j = 0; j < f.nbr_transitions(); ++j) {
        const String owner = "transition " + std::to_string(j);
        const int ends[2] = {tr[j].mon_ident_etat_amont(), tr[j].mon_ident_etat_aval()};
        const char* const end_names[2] = {" comes from state ", " goes to state "};
        for (int e = 0; e < 2; ++e)
            if (ends[e] != -1 && (ends[e] < 0 || ends[e] >= states)) {
                report(owner + end_names[e] + std::to_string(ends[e]) + " (the file has " +
                       std::to_string(states) + " states)");
                return false;
            }
        const int kind = tr[j].mon_type_trans();
        if (kind < 0 || kind > 3) {
            report(owner + " has kind " + std::to_string(kind) + " (kinds are 0 to 3)");
            return false;
        }
        if (!actions_ok(tr[j].mes_actions(), owner))
            return false;
    }
    return true;
}

}  // namespace
}

%define api.prefix {qel}
%define api.pure full
%parse-param {class_qel_parser& reader}
%lex-param {class_qel_parser& reader}
%define parse.error verbose
/* Lookahead correction: a token is checked against the whole stack before
   any default reduction runs on it, so a syntax error lists exactly the
   tokens admitted at that point and no rule is reduced (and traced) on a
   token that the error then refuses. */
%define parse.lac full

%union {
    int32_t ival;
    double dval;
    qel_value<String>* str;
    qel_value<std::list<String>>* strlist;
    qel_value<qel_declaration_variables>* var;
    qel_value<std::list<qel_declaration_variables>>* varlist;
    qel_value<qel_declaration_progs>* prog;
    qel_value<std::list<qel_declaration_progs>>* proglist;
    qel_value<qel_declaration_functions>* func;
    qel_value<std::list<qel_declaration_functions>>* funclist;
    qel_value<qel_declaration_constants>* cst;
    qel_value<std::list<qel_declaration_constants>>* cstlist;
    qel_value<std::pair<int, String>>* assign;
    qel_value<std::list<std::pair<int, String>>>* assignlist;
    qel_value<qel_declaration_pres>* pre;
    qel_value<std::list<qel_declaration_pres>>* prelist;
    qel_value<qel_run_instance>* run;
    qel_value<qel_tpen_etat>* state;
    qel_value<std::list<qel_tpen_etat>>* statelist;
    qel_value<qel_tpen_transition>* trans;
    qel_value<std::list<qel_tpen_transition>>* translist;
    qel_value<std::list<int>>* intlist;
    qel_value<std::list<double>>* dlist;
}

%destructor { release(reader, $$); } <str> <strlist> <var> <varlist> <prog> <proglist> <func>
%destructor { release(reader, $$); } <funclist> <cst> <cstlist> <assign> <assignlist> <pre>
%destructor { release(reader, $$); } <prelist> <run> <state> <statelist> <trans> <translist>
%destructor { release(reader, $$); } <intlist> <dlist>

%token QEL_END 0 "$end"
%token BASIC_MODEL_TOKEN 258
%token PAR_AUTOMATA_MODEL_TOKEN 259
%token PALLIDO_MODEL_TOKEN 260
%token SYNCCHARTS_MODEL_TOKEN 261
%token QV_VHDL_ASSIGN_TOKEN 262
%token QV_C_ASSIGN_TOKEN 263
%token QV_NUSMV_ASSIGN_TOKEN 264
%token QV_LUSTRE_ASSIGN_TOKEN 265
%token QV_ESTEREL_ASSIGN_TOKEN 266
%token N_S_TOKEN 267
%token F_S_TOKEN 268
%token DEUX_POINTS_TOKEN 269
%token VIRGULE_TOKEN 270
%token POINT_VIRGULE_TOKEN 271
%token NAME_TOKEN 272
%token TYPE_TOKEN 273
%token INPUT_TOKEN 274
%token SENSOR_TOKEN 275
%token OUTPUT_TOKEN 276
%token LOCAL_TOKEN 277
%token PRE_TOKEN 278
%token UNDEF_TOKEN 279
%token VARIABLE_TOKEN 280
%token RUN_TOKEN 281
%token FUNCTION_TOKEN 282
%token CONSTANT_TOKEN 283
%token ACTION_TOKEN 284
%token STAR_TOKEN 285
%token TRANSITION_TOKEN 286
%token ENCAPSULATION_TOKEN 287
%token TO_TOKEN 288
%token FROM_TOKEN 289
%token BY_TOKEN 290
%token SLASH_TOKEN 291
%token PAR_OUVRANTE_TOKEN 292
%token PAR_FERMANTE_TOKEN 293
%token NUMBER_TOKEN 294
%token DNUMBER_TOKEN 295
%token WORD_TOKEN 296
%token STRING_TOKEN 297

%type <ival> modele type_etat ident action_associe
%type <dval> coord xpos_etat ypos_etat
%type <str> nom_module identword typeinoutput mot chaine nom_etat chaine_condition_recep
%type <strlist> def_types liste_types liste_mots def_actions liste_actions
%type <varlist> def_inputs liste_inoutput def_sensors def_outputs def_locals def_variables
%type <var> inoutput
%type <proglist> def_runs liste_runs
%type <prog> run_entite
%type <funclist> def_functions liste_functions
%type <func> function_entite
%type <cstlist> def_constants liste_constants
%type <cst> constant_entite
%type <assignlist> assign_value_list
%type <assign> s_assign
%type <prelist> def_pres liste_pres
%type <pre> pre_entite
%type <statelist> liste_stars
%type <state> star
%type <run> instance_run
%type <intlist> l_actions_associes
%type <translist> liste_transitions
%type <trans> transition
%type <dlist> liste_points

%start synccharts

%%

synccharts
    : entete corps
        { trace(reader, 1, 1, "synccharts cree");
          qel_tpen_fichier& f = *reader.result;
          if (!indices_in_range(reader, f))
              YYABORT;
          f.normalise_diametre_etats();
          f.update_simple_connexite();
          f.raj_pre_post_transitions(); }
    ;

entete
    : NAME_TOKEN nom_module DEUX_POINTS_TOKEN modele POINT_VIRGULE_TOKEN def_types def_inputs
      def_sensors def_outputs def_locals def_variables def_runs def_functions def_constants
      def_pres def_actions
        { trace(reader, 2, 1, "entete et table bdd cree");
          make_file(reader, $2, $4, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16); }
    | NAME_TOKEN nom_module DEUX_POINTS_TOKEN modele POINT_VIRGULE_TOKEN def_types def_inputs
      def_sensors def_outputs def_locals def_variables def_runs def_functions def_constants
      def_actions
        { trace(reader, 2, 2, "entete et table bdd cree version anterieur a 3.6.0");
          make_file(reader, $2, $4, $6, $7, $8, $9, $10, $11, $12, $13, $14, nullptr, $15); }
    | NAME_TOKEN nom_module DEUX_POINTS_TOKEN modele POINT_VIRGULE_TOKEN def_types def_inputs
      def_sensors def_outputs def_locals def_variables def_runs def_functions def_constants
        { trace(reader, 2, 3, "entete et table bdd cree syntaxe anterieure a 1.3.0");
          std::cerr << "Construction de la table des actions a partir de celle des outputs..."
                    << std::endl;
          strings* actions = make<std::list<String>>(reader);
          for (const auto& o : $9->value)
              actions->value.push_back(o.nom());
          make_file(reader, $2, $4, $6, $7, $8, $9, $10, $11, $12, $13, $14, nullptr, actions); }
    | NAME_TOKEN nom_module DEUX_POINTS_TOKEN modele POINT_VIRGULE_TOKEN def_inputs def_outputs
      def_locals def_runs
        { trace(reader, 2, 4, "entete et table bdd cree syntaxe V0");
          make_file(reader, $2, $4, nullptr, $6, nullptr, $7, $8, nullptr, $9, nullptr, nullptr,
                    nullptr, nullptr); }
    ;

nom_module
    : mot { $$ = $1; }
    ;

modele
    : NUMBER_TOKEN
        { trace(reader, 3, 1, token(reader));
          const int32_t n = number_value(token(reader));
          $$ = n > 0 ? (n < INT32_MAX ? n + 1 : n) : n; }
    | BASIC_MODEL_TOKEN { trace(reader, 3, 2, token(reader)); $$ = 0; }
    | PAR_AUTOMATA_MODEL_TOKEN { trace(reader, 3, 3, token(reader)); $$ = 1; }
    | PALLIDO_MODEL_TOKEN { trace(reader, 3, 4, token(reader)); $$ = 2; }
    | SYNCCHARTS_MODEL_TOKEN { trace(reader, 3, 5, token(reader)); $$ = 3; }
    ;

def_types
    : TYPE_TOKEN liste_types POINT_VIRGULE_TOKEN
        { trace(reader, 4, 1, "definition de la liste des types"); $$ = $2; }
    ;

def_inputs
    : INPUT_TOKEN liste_inoutput POINT_VIRGULE_TOKEN
        { trace(reader, 5, 1, "definition de la liste des inputs"); $$ = $2; }
    ;

liste_inoutput
    : %empty
        { trace(reader, 6, 1, "liste inoutput vide"); $$ = make<std::list<qel_declaration_variables>>(reader); }
    | inoutput
        { trace(reader, 6, 2, "liste inoutput a un element");
          $$ = make<std::list<qel_declaration_variables>>(reader);
          $$->value.push_back(take(reader, $1)); }
    | liste_inoutput VIRGULE_TOKEN inoutput
        { trace(reader, 6, 3, "ajoute inoutput liste"); $$ = $1; $$->value.push_back(take(reader, $3)); }
    ;

inoutput
    : identword DEUX_POINTS_TOKEN typeinoutput
        { trace(reader, 7, 1, "input/output bool");
          $$ = make<qel_declaration_variables>(reader, &$3->value, &$1->value);
          release(reader, $1);
          release(reader, $3); }
    ;

liste_types
    : %empty { trace(reader, 8, 1, "liste types vide"); $$ = make<std::list<String>>(reader); }
    | mot
        { trace(reader, 8, 2, "liste types a un element");
          $$ = make<std::list<String>>(reader);
          $$->value.push_back(take(reader, $1)); }
    | liste_types VIRGULE_TOKEN mot
        { trace(reader, 8, 3, "ajoute type liste"); $$ = $1; $$->value.push_back(take(reader, $3)); }
    ;

identword
    : mot { $$ = $1; }
    ;

typeinoutput
    : mot { $$ = $1; }
    | %empty { $$ = make<String>(reader); }
    ;

mot
    : WORD_TOKEN { trace(reader, 9, 1, token(reader)); $$ = make<String>(reader, token(reader)); }
    ;

def_sensors
    : SENSOR_TOKEN liste_inoutput POINT_VIRGULE_TOKEN
        { trace(reader, 10, 1, "definition de la liste des sensors"); $$ = $2; }
    ;

def_outputs
    : OUTPUT_TOKEN liste_inoutput POINT_VIRGULE_TOKEN
        { trace(reader, 11, 1, "definition de la liste des outputs"); $$ = $2; }
    ;

def_locals
    : LOCAL_TOKEN liste_inoutput POINT_VIRGULE_TOKEN
        { trace(reader, 12, 1, "definition de la liste des locals"); $$ = $2; }
    ;

def_variables
    : VARIABLE_TOKEN liste_inoutput POINT_VIRGULE_TOKEN
        { trace(reader, 13, 1, "definition de la liste des variables"); $$ = $2; }
    ;

def_runs
    : RUN_TOKEN liste_runs POINT_VIRGULE_TOKEN
        { trace(reader, 14, 1, "definition de la liste des runs"); $$ = $2; }
    ;

liste_runs
    : %empty { trace(reader, 15, 1, "liste run vide"); $$ = make<std::list<qel_declaration_progs>>(reader); }
    | run_entite
        { trace(reader, 15, 2, "liste run a un element");
          $$ = make<std::list<qel_declaration_progs>>(reader);
          $$->value.push_back(take(reader, $1));
          *reader.log << "REGLE FINIE\n"; }
    | liste_runs VIRGULE_TOKEN run_entite
        { trace(reader, 15, 3, "ajoute run liste"); $$ = $1; $$->value.push_back(take(reader, $3)); }
    ;

run_entite
    : chaine DEUX_POINTS_TOKEN mot
        { trace(reader, 16, 1, "creation d'un run (syntaxe desuette)");
          String file_name;
          const String path = last_record($1->value, '/', file_name);
          const std::list<qel_declaration_variables> none;
          $$ = make<qel_declaration_progs>(reader, path, file_name, $3->value, none, none, none);
          release(reader, $1);
          release(reader, $3); }
    | chaine DEUX_POINTS_TOKEN mot DEUX_POINTS_TOKEN mot
        { trace(reader, 16, 2, "creation d'un run (syntaxe desuette)");
          const std::list<qel_declaration_variables> none;
          $$ = make<qel_declaration_progs>(reader, $1->value, $3->value, $5->value, none, none,
                                           none);
          release(reader, $1);
          release(reader, $3);
          release(reader, $5); }
    | chaine DEUX_POINTS_TOKEN mot DEUX_POINTS_TOKEN mot DEUX_POINTS_TOKEN def_inputs
      def_sensors def_outputs
        { trace(reader, 16, 3, "creation d'un run");
          $$ = make<qel_declaration_progs>(reader, &$1->value, &$3->value, &$5->value, &$7->value,
                                           &$8->value, &$9->value);
          release(reader, $1);
          release(reader, $3);
          release(reader, $5);
          release(reader, $7);
          release(reader, $8);
          release(reader, $9); }
    ;

def_functions
    : FUNCTION_TOKEN liste_functions POINT_VIRGULE_TOKEN
        { trace(reader, 17, 1, "definition de la liste des fonctions"); $$ = $2; }
    ;

liste_functions
    : %empty
        { trace(reader, 18, 1, "liste fonction vide"); $$ = make<std::list<qel_declaration_functions>>(reader); }
    | function_entite
        { trace(reader, 18, 2, "liste fonction a un element");
          $$ = make<std::list<qel_declaration_functions>>(reader);
          $$->value.push_back(take(reader, $1)); }
    | liste_functions VIRGULE_TOKEN function_entite
        { trace(reader, 18, 3, "ajoute fonction liste"); $$ = $1; $$->value.push_back(take(reader, $3)); }
    ;

function_entite
    : mot mot PAR_OUVRANTE_TOKEN liste_mots PAR_FERMANTE_TOKEN
        { trace(reader, 19, 1, "creation d'une fonction");
          $$ = make<qel_declaration_functions>(reader, &$1->value, &$2->value, &$4->value);
          release(reader, $1);
          release(reader, $2);
          release(reader, $4); }
    ;

def_constants
    : CONSTANT_TOKEN liste_constants POINT_VIRGULE_TOKEN
        { trace(reader, 20, 1, "definition de la liste des constantes"); $$ = $2; }
    ;

liste_constants
    : %empty
        { trace(reader, 21, 1, "liste constante vide"); $$ = make<std::list<qel_declaration_constants>>(reader); }
    | constant_entite
        { trace(reader, 21, 2, "liste constante a un element");
          $$ = make<std::list<qel_declaration_constants>>(reader);
          $$->value.push_back(take(reader, $1)); }
    | liste_constants VIRGULE_TOKEN constant_entite
        { trace(reader, 21, 3, "ajoute constante liste"); $$ = $1; $$->value.push_back(take(reader, $3)); }
    ;

constant_entite
    : mot mot assign_value_list
        { trace(reader, 22, 1, "creation d'une constante");
          $$ = make<qel_declaration_constants>(reader, &$1->value, &$2->value, &$3->value);
          release(reader, $1);
          release(reader, $2);
          release(reader, $3); }
    ;

assign_value_list
    : %empty
        { trace(reader, 23, 1, "liste d'assignation vide"); $$ = make<std::list<std::pair<int, String>>>(reader); }
    | assign_value_list s_assign
        { trace(reader, 23, 2, "ajout assignation liste"); $$ = $1; $$->value.push_back(take(reader, $2)); }
    ;

s_assign
    : chaine
        { trace(reader, 24, 1, "construction assignation"); $$ = make<std::pair<int, String>>(reader, 0, take(reader, $1)); }
    | QV_VHDL_ASSIGN_TOKEN chaine
        { trace(reader, 24, 2, "construction assignation VHDL");
          $$ = make<std::pair<int, String>>(reader, 2, take(reader, $2)); }
    | QV_C_ASSIGN_TOKEN chaine
        { trace(reader, 24, 3, "construction assignation C"); $$ = make<std::pair<int, String>>(reader, 1, take(reader, $2)); }
    | QV_NUSMV_ASSIGN_TOKEN chaine
        { trace(reader, 24, 4, "construction assignation NUSMV");
          $$ = make<std::pair<int, String>>(reader, 3, take(reader, $2)); }
    | QV_LUSTRE_ASSIGN_TOKEN chaine
        { trace(reader, 24, 5, "construction assignation LUSTRE");
          $$ = make<std::pair<int, String>>(reader, 4, take(reader, $2)); }
    | QV_ESTEREL_ASSIGN_TOKEN chaine
        { trace(reader, 24, 6, "construction assignation ESTEREL");
          $$ = make<std::pair<int, String>>(reader, 5, take(reader, $2)); }
    ;

def_pres
    : PRE_TOKEN liste_pres POINT_VIRGULE_TOKEN
        { trace(reader, 25, 1, "definition de la liste des pres"); $$ = $2; }
    ;

liste_pres
    : %empty { trace(reader, 26, 1, "liste pres vide"); $$ = make<std::list<qel_declaration_pres>>(reader); }
    | pre_entite
        { trace(reader, 26, 2, "liste pres a un element");
          $$ = make<std::list<qel_declaration_pres>>(reader);
          $$->value.push_back(take(reader, $1)); }
    | liste_pres VIRGULE_TOKEN pre_entite
        { trace(reader, 26, 3, "ajoute pre liste"); $$ = $1; $$->value.push_back(take(reader, $3)); }
    ;

pre_entite
    : mot mot mot
        { trace(reader, 27, 1, "creation d'un pre");
          $$ = make<qel_declaration_pres>(reader, &$1->value, &$2->value, &$3->value);
          release(reader, $1);
          release(reader, $2);
          release(reader, $3); }
    | mot mot UNDEF_TOKEN
        { trace(reader, 27, 2, "creation d'un pre");
          $$ = make<qel_declaration_pres>(reader, &$1->value, &$2->value);
          release(reader, $1);
          release(reader, $2); }
    ;

def_actions
    : ACTION_TOKEN liste_actions POINT_VIRGULE_TOKEN
        { trace(reader, 28, 1, "definition de la liste des actions"); $$ = $2; }
    ;

liste_actions
    : %empty { trace(reader, 29, 1, "liste action vide"); $$ = make<std::list<String>>(reader); }
    | chaine
        { trace(reader, 29, 2, "liste action a un element");
          $$ = make<std::list<String>>(reader);
          $$->value.push_back(take(reader, $1)); }
    | liste_actions VIRGULE_TOKEN chaine
        { trace(reader, 29, 3, "ajoute action liste"); $$ = $1; $$->value.push_back(take(reader, $3)); }
    ;

liste_mots
    : %empty { trace(reader, 30, 1, "liste mots vide"); $$ = make<std::list<String>>(reader); }
    | mot
        { trace(reader, 30, 2, "liste mots a un element");
          $$ = make<std::list<String>>(reader);
          $$->value.push_back(take(reader, $1)); }
    | liste_mots VIRGULE_TOKEN mot
        { trace(reader, 30, 3, "ajoute mot liste"); $$ = $1; $$->value.push_back(take(reader, $3)); }
    ;

chaine
    : STRING_TOKEN { trace(reader, 31, 1, token(reader)); $$ = unquoted(reader, token(reader)); }
    ;

corps
    : def_stars def_transitions { trace(reader, 32, 1, "corps cree"); }
    | flag_encapsulation { trace(reader, 32, 2, "mode encapsulation"); }
    ;

def_stars
    : STAR_TOKEN liste_stars POINT_VIRGULE_TOKEN
        { trace(reader, 33, 1, "definition table etat");
          reader.result->parse_etats($2->value);
          release(reader, $2); }
    ;

liste_stars
    : %empty { trace(reader, 34, 1, "generation liste vide"); $$ = make<std::list<qel_tpen_etat>>(reader); }
    | star
        { trace(reader, 34, 2, "generation liste a un etat");
          $$ = make<std::list<qel_tpen_etat>>(reader);
          $$->value.push_back(take(reader, $1)); }
    | liste_stars VIRGULE_TOKEN star
        { trace(reader, 34, 3, "ajoute etat liste"); $$ = $1; $$->value.push_back(take(reader, $3)); }
    ;

star
    : type_etat nom_etat xpos_etat ypos_etat DEUX_POINTS_TOKEN instance_run DEUX_POINTS_TOKEN
      l_actions_associes
        { trace(reader, 35, 1, "genere etat");
          $$ = make<qel_tpen_etat>(reader, $1, &$2->value, &$3, &$4, &$6->value, &$8->value);
          release(reader, $2);
          release(reader, $6);
          release(reader, $8); }
    | type_etat nom_etat xpos_etat ypos_etat
        { trace(reader, 35, 2, "genere etat");
          const qel_run_instance none;
          $$ = make<qel_tpen_etat>(reader, $1, &$2->value, &$3, &$4, &none, nullptr);
          release(reader, $2); }
    ;

xpos_etat
    : coord { trace(reader, 36, 1, token(reader)); $$ = $1; }
    ;

ypos_etat
    : coord { trace(reader, 37, 1, token(reader)); $$ = $1; }
    ;

type_etat
    : N_S_TOKEN { trace(reader, 38, 1, "etat de type Normal Star"); $$ = 1; }
    | F_S_TOKEN { trace(reader, 38, 2, "etat de type Final Star"); $$ = 2; }
    ;

nom_etat
    : chaine { trace(reader, 39, 1, "nom etat detecte"); $$ = $1; }
    ;

instance_run
    : ident { trace(reader, 40, 1, "ident run"); $$ = make<qel_run_instance>(reader, $1, String()); }
    | ident chaine
        { trace(reader, 40, 2, "ident run avec renommage");
          $$ = make<qel_run_instance>(reader, $1, $2->value);
          release(reader, $2); }
    ;

l_actions_associes
    : %empty
        { trace(reader, 41, 1, "generation liste vide d'actions associee"); $$ = make<std::list<int>>(reader); }
    | l_actions_associes action_associe
        { trace(reader, 41, 2, "ajoute action liste (actions associees)"); $$ = $1; $$->value.push_back($2); }
    ;

action_associe
    : ident { trace(reader, 42, 1, "reconnaissance action associee"); $$ = $1; }
    ;

def_transitions
    : TRANSITION_TOKEN liste_transitions POINT_VIRGULE_TOKEN
        { trace(reader, 43, 1, "definition table transition");
          reader.result->parse_transitions($2->value);
          release(reader, $2); }
    ;

liste_transitions
    : %empty
        { trace(reader, 44, 1, "generation liste de transition vide");
          $$ = make<std::list<qel_tpen_transition>>(reader); }
    | transition
        { trace(reader, 44, 2, "ajoute transition liste");
          $$ = make<std::list<qel_tpen_transition>>(reader);
          $$->value.push_back(take(reader, $1)); }
    | liste_transitions VIRGULE_TOKEN transition
        { trace(reader, 44, 3, "ajoute transition liste"); $$ = $1; $$->value.push_back(take(reader, $3)); }
    ;

transition
    : FROM_TOKEN ident TO_TOKEN ident TYPE_TOKEN ident BY_TOKEN liste_points DEUX_POINTS_TOKEN
      coord coord ident chaine_condition_recep SLASH_TOKEN l_actions_associes
        { trace(reader, 45, 1, "genere transition avec receptivite");
          $$ = make<qel_tpen_transition>(reader, $2, $4, $6, &$8->value, &$10, &$11, $12,
                                         &$13->value, &$15->value);
          release(reader, $8);
          release(reader, $13);
          release(reader, $15); }
    | FROM_TOKEN ident TO_TOKEN ident BY_TOKEN liste_points DEUX_POINTS_TOKEN
      coord coord ident chaine_condition_recep SLASH_TOKEN l_actions_associes
        { trace(reader, 45, 2, "genere transition avec receptivite");
          $$ = make<qel_tpen_transition>(reader, $2, $4, 0, &$6->value, &$8, &$9, $10,
                                         &$11->value, &$13->value);
          release(reader, $6);
          release(reader, $11);
          release(reader, $13); }
    | FROM_TOKEN ident TO_TOKEN ident TYPE_TOKEN ident BY_TOKEN liste_points DEUX_POINTS_TOKEN
      coord coord chaine_condition_recep SLASH_TOKEN l_actions_associes
        { trace(reader, 45, 3, "genere transition avec receptivite (compatibilite)");
          $$ = make<qel_tpen_transition>(reader, $2, $4, $6, &$8->value, &$10, &$11, 0,
                                         &$12->value, &$14->value);
          release(reader, $8);
          release(reader, $12);
          release(reader, $14); }
    | FROM_TOKEN ident TO_TOKEN ident BY_TOKEN liste_points DEUX_POINTS_TOKEN
      coord coord chaine_condition_recep SLASH_TOKEN l_actions_associes
        { trace(reader, 45, 4, "genere transition avec receptivite (compatibilite)");
          $$ = make<qel_tpen_transition>(reader, $2, $4, 0, &$6->value, &$8, &$9, 0,
                                         &$10->value, &$12->value);
          release(reader, $6);
          release(reader, $10);
          release(reader, $12); }
    ;

ident
    : NUMBER_TOKEN { trace(reader, 46, 1, token(reader)); $$ = number_value(token(reader)); }
    ;

chaine_condition_recep
    : STRING_TOKEN { trace(reader, 47, 1, token(reader)); $$ = unquoted(reader, token(reader)); }
    ;

liste_points
    : %empty { trace(reader, 48, 1, "liste vide"); $$ = make<std::list<double>>(reader); }
    | liste_points coord VIRGULE_TOKEN coord
        { trace(reader, 48, 2, "ajout point liste points");
          $$ = $1;
          $$->value.push_back($2);
          $$->value.push_back($4); }
    ;

coord
    : NUMBER_TOKEN { trace(reader, 49, 1, token(reader)); $$ = integer_coordinate(token(reader)); }
    | DNUMBER_TOKEN { trace(reader, 49, 2, token(reader)); $$ = Stod(token(reader), '.'); }
    ;

flag_encapsulation
    : ENCAPSULATION_TOKEN POINT_VIRGULE_TOKEN
        { trace(reader, 50, 1, "mode encapsulation");
          reader.result->set_encapsulation(); }
    ;

%%

// b_automaton.h: the Boolean automaton of a synchronous circuit.
//
// State variables (register outputs), one next-state variable per state
// variable (register inputs), inputs, outputs and local signals are Boolean
// variables of one BDD manager; the outputs, next-state variables and locals
// are defined by equations held in an equation forest over that manager.
//
// `b_autom_dec`, the declarations, creates the manager, the forest and one
// variable per name, in the order state, next-state, inputs, outputs,
// locals, which fixes every variable's order index:
//   state variable i      i                      (0 <= i < ns)
//   next-state variable i ns + i
//   input i               2*ns + i
//   output i              2*ns + ni + i
//   local i               2*ns + ni + no + i
// The names of the five tables must be pairwise distinct (the BLIF reader
// makes them so): a name given twice is refused, since the manager would
// make no second variable for it and every later index would move.
//
// `b_automaton` takes over the tables and the forest of a `b_autom_dec`,
// keeps one initial value per state variable, an assertion and an
// invariant, marks the equations of the next-state variables and outputs
// (user type 1) and dates the forest for the writers (`sort`).
#ifndef B_AUTOMATON_H
#define B_AUTOMATON_H

#include <cstdint>
#include <fstream>
#include <list>
#include <ostream>
#include <set>
#include <vector>

#include "Bddexpression.h"
#include "Stringpp.h"
#include "bddpp.h"

class b_autom_dec {
public:
    // The reader's form: state and next-state tables in list order, the
    // input, output and local tables in the ascending byte order of the
    // sets. Lists of different sizes: "Parameters error in
    // b_autom_dec::b_autom_dec(sets)" on the standard error stream and exit
    // status 1; the same for a name given twice (the message then names it).
    b_autom_dec(const std::list<String>& states, const std::list<String>& next_states,
                const std::set<String>& inputs, const std::set<String>& outputs,
                const std::set<String>& locals);
    // The reader's tables as given (it sorts the input, output and local
    // names itself); the messages are those of the set form.
    b_autom_dec(std::vector<String>&& states, std::vector<String>&& next_states,
                std::vector<String>&& inputs, std::vector<String>&& outputs,
                std::vector<String>&& locals);
    // The same with all five tables in list order ("...(lists)").
    b_autom_dec(const std::list<String>& states, const std::list<String>& next_states,
                const std::list<String>& inputs, const std::list<String>& outputs,
                const std::list<String>& locals);
    // Destroys the forest (and its manager) unless an automaton took it.
    ~b_autom_dec();
    b_autom_dec(const b_autom_dec&) = delete;
    b_autom_dec& operator=(const b_autom_dec&) = delete;

    // A new local variable of that name, last in the order; nothing when the
    // manager already has a variable of that name.
    void add_ident(const String& name);

    bddpp_manager* manager_associe() const;
    Bddexpressionwood* wood_associee() const { return forest; }
    int32_t ident_associe(const bdd& v) const;          // the variable's index
    int32_t ident_associe(const String& name) const;    // -1 for an unknown name
    bdd bdd_ident_associe(const String& name) const;    // the variable's function
    String nom_ident_associe(const bdd& v) const;       // the variable's name

    std::vector<String> state_names;
    std::vector<String> next_state_names;
    std::vector<String> input_names;
    std::vector<String> output_names;
    std::vector<String> local_names;
    int ns, ni, no, nl;
    Bddexpressionwood* forest;

private:
    void create_variables(const char* form);
};

class b_automaton {
public:
    // Takes the tables, counts and forest of d (d keeps empty tables and no
    // forest), copies init[0 .. ns - 1], the assertion and the invariant,
    // and gives the equations of the next-state variables and outputs the
    // user type 1.
    b_automaton(b_autom_dec* d, const int* init, const bdd& assertion, const bdd& invariant);
    // Releases the handles, then the forest and with it the manager.
    ~b_automaton();
    b_automaton(const b_automaton&) = delete;
    b_automaton& operator=(const b_automaton&) = delete;

    // Sets the forest's flag of a shared manager (kept after the forest).
    void set_common_bdd_manager(int v);
    // User type 1 on the equation of every next-state variable and output.
    void keep_outputs_registers_equations();

    bddpp_manager* manager_associe() const;
    Bddexpressionwood* wood_associee() const { return forest; }
    int32_t ident_associe(const bdd& v) const;
    int32_t ident_associe(const String& name) const;
    bdd bdd_ident_associe(const String& name) const;
    String nom_ident_associe(const bdd& v) const;
    String nom_associe(long i) const;                     // name of the variable at index i
    bdd bdd_exp_ident_associe(const String& name) const;  // its right member; empty without one

    int nb_state_vars() const { return ns; }
    int nb_inputs() const { return ni; }
    int nb_outputs() const { return no; }
    int nb_locals() const { return nl; }
    int nb_equ_def() const;                // equations of the forest
    Bddexpression* equ_def(int n) const;   // the n-th in index order

    // Entry i of a table; "?" and a line on the standard error stream
    // ("dans b_automaton::nom_input() : indice hors limite !") out of range.
    String nom_state_var(int i) const;
    String nom_next_state_var(int i) const;
    String nom_input(int i) const;
    String nom_output(int i) const;
    String nom_local(int i) const;
    // Position of the first entry equal to the name; -1 when absent.
    int num_input(const String& name) const;
    int num_output(const String& name) const;
    int num_local(const String& name) const;
    // Renames entry i of a table only (the variable keeps its name).
    void change_nom_input(int i, const String& name);
    void change_nom_output(int i, const String& name);
    // Complements the equation of output i.
    void reverse_output(int i);
    // The assertion becomes the parsed text; the constant 1 and "Error in
    // parsing assertion ..." on the standard error stream after a syntax
    // error.
    void change_assertion(const String& text);

    // Sum-of-products text (" or ", " and ", " not ") of f in that cover mode.
    String bddtoString(const bdd& f, int mode) const;
    // Writes the same (with "not ") on s and flushes s.
    void putbdd(const bdd& f, std::ostream& s, int mode) const;

    std::list<String> state_vars_list() const;
    std::list<String> next_state_vars_list() const;
    std::list<String> inputs_list() const;
    std::list<String> outputs_list() const;
    std::list<String> locals_list() const;

    // Dates the forest anew; returns the indices of the equations caught in
    // a combinational cycle.
    std::list<int32_t> sort();


    // --- Further writers, step evaluation and analysis, clean-up and loop
    // removal, composition (b_automaton_blif_writer.cpp,
    // b_automaton_arduino.cpp, b_automaton_step.cpp, b_automaton_cleanup.cpp,
    // b_automaton_compose.cpp).

    // The whole automaton as a BLIF netlist that the reader reads back
    // (model name B; the int is not used). The forest must be dated.
    void BLIF_put(std::ostream& out, int unused, const String& B) const;
    // The same for the variables whose keep entry (by index) is 1: kept
    // inputs, every output, kept latches, kept equations.
    void BLIF_restrict_put(std::ostream& out, int unused, const String& B,
                           const int* keep) const;
    // An Arduino sketch running the automaton in loop(); the outputs named
    // in single_call are driven by name(), the others by name_true() and
    // name_false(). The forest must be dated.
    void INO_put_grafcet(std::ostream& out, int unused, const String& B,
                         std::list<String>& single_call);

    // Initial state: value of state variable i (2 and a warning out of
    // range), a valuation (2 past the state part), a cube.
    int valeur_initiale_state_var(int i) const;
    void etat_init(int* valuation) const;
    bdd bdd_etat_init();
    // Three-valued value of the assertion on a valuation.
    int verifie_assertion(int* valuation);
    // One step on a valuation (0 false, 1 true, 2 undetermined); 1 when
    // every equation got a value, the state part of next then holding the
    // next state. A nonzero report flag shows the errors in a message window.
    int evaluation_etat_suivant(int* current, int report, int* next);
    // The next state (a cube over the state variables) and in *outputs the
    // output cube under a condition; undecided variables stay free.
    bdd evaluation_etat_suivant(bdd& condition, int unused, bdd* outputs);
    // Every case of the condition that decides all the equations: path
    // conditions, next-state cubes, output cubes; returns the count.
    int evaluation_etats_suivants(bdd& condition, bdd* paths, bdd* next_states,
                                  bdd* outputs);
    // Existential or universal elimination of the inputs from the equations.
    void forget_exist_inputs();
    void forget_forall_inputs();
    // Input conditions under which, in the state, every equation that index
    // depends on is constant; the older form on a whole condition.
    std::list<bdd> sensibilite_entrees(bdd state, long index);
    std::list<bdd> old_sensibilite_entrees(bdd condition);
    // Next-state variables, outputs and locals without an equation.
    std::list<String> identify_undef_variables();
    // f copied into the target manager, variable at index i going to the
    // variable at index map[i] there (each node copied once per call).
    bdd bdd_isomorphe(bddpp_manager* target, bdd f, int* map);

    // Drops the equations the outputs do not need (through the registers
    // too); returns the use marks by index (the caller's), null without
    // variables.
    int* useless_clean();
    // Breaks the combinational cycles by expansion on the inputs; the
    // created variables become locals. 1 when no cycle is left.
    int make_sortable(int trace, int dump, std::fstream& out);

    // The synchronous product of n automata, each variable prefixed by its
    // automaton's prefix, connected outputs feeding connected inputs.
    b_automaton(int n, b_automaton** automata, String* prefixes, int nc,
                class b_automaton_connector* connectors);

    std::vector<String> state_names;
    std::vector<String> next_state_names;
    std::vector<String> input_names;
    std::vector<String> output_names;
    std::vector<String> local_names;
    int ns, ni, no, nl;
    int nb_levels;
    Bddexpressionwood* forest;
    std::vector<int> initial_values;
    bdd assertion;
    bdd invariant;
};

// The textual dump: state, inputs, outputs, locals, initial, definitions,
// assertion and invariant sections.
std::ostream& operator<<(std::ostream& s, b_automaton& a);

// --- Composition and equivalence observers (b_automaton_compose.cpp,
// b_automaton_observer.cpp, b_automaton_cleanup.cpp).

// One link of a composition: output from_output of automaton
// from_automaton feeds input to_input of automaton to_automaton (positions
// in the composition's array; -1 by default).
class b_automaton_connector {
public:
    b_automaton_connector() : from_automaton(-1), from_output(-1), to_automaton(-1), to_input(-1) {}
    b_automaton_connector(int fa, int fo, int ta, int ti)
        : from_automaton(fa), from_output(fo), to_automaton(ta), to_input(ti) {}
    b_automaton_connector(const b_automaton_connector&) = default;
    b_automaton_connector& operator=(const b_automaton_connector& o) {
        from_automaton = o.from_automaton;
        from_output = o.from_output;
        to_automaton = o.to_automaton;
        to_input = o.to_input;
        return *this;
    }
    int from_automaton, from_output, to_automaton, to_input;
};

// "fa:fo --> ta:ti" and a line end.
std::ostream& operator<<(std::ostream& s, const b_automaton_connector& c);

// The composite of a and b, every input of one fed by the output of the same
// name of the other (prefixes "inst0", "inst1"); null when either is null.
b_automaton* merge(b_automaton* a, b_automaton* b);

// The observer of two automata's common outputs: inputs
// "equiv_observer_autom1_" x and "equiv_observer_autom2_" x per common
// output x, one output "equiv", true while each pair agrees. Stores the
// connector count and a new connector array (the caller's).
b_automaton* equiv_observer(std::list<String>& outputs1, std::list<String>& outputs2,
                            int* count, b_automaton_connector** connectors);
// The composite of a, b and their observer ("autom1", "autom2",
// "observer"); null when either is null.
b_automaton* observateur_equivalence(b_automaton* a, b_automaton* b);

// Marks (depth first) every variable that the equation of index reads,
// directly or not; 1 when it marked one.
int internal_use_detection(Bddexpressionwood* w, int* marks, int index);

#endif

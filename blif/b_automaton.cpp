// The Boolean automaton: its declarations, its accessors, the dating of its
// forest and its textual dump.
#include <cstdlib>
#include <iostream>
#include <memory>
#include <utility>

#include "b_automaton.h"

// ---------------------------------------------------------------------------
// Declarations

namespace {

// Copies any iterable of String into a vector in iteration order: ascending order for a std::set,
// list order for a std::list.
template <class C>
std::vector<String> table_of(const C& names) {
    return std::vector<String>(names.begin(), names.end());
}

}  // namespace

// The five tables are filled before create_variables runs, so it can check their sizes and count
// them; the counts ns, ni, no and nl are set only there.
b_autom_dec::b_autom_dec(const std::list<String>& states, const std::list<String>& next_states,
                         const std::set<String>& inputs, const std::set<String>& outputs,
                         const std::set<String>& locals)
    : state_names(table_of(states)), next_state_names(table_of(next_states)),
      input_names(table_of(inputs)), output_names(table_of(outputs)),
      local_names(table_of(locals)), forest(nullptr) {
    // "sets" only names this form in the error messages.
    create_variables("sets");
}

b_autom_dec::b_autom_dec(std::vector<String>&& states, std::vector<String>&& next_states,
                         std::vector<String>&& inputs, std::vector<String>&& outputs,
                         std::vector<String>&& locals)
    : state_names(std::move(states)), next_state_names(std::move(next_states)),
      input_names(std::move(inputs)), output_names(std::move(outputs)),
      local_names(std::move(locals)), forest(nullptr) {
    create_variables("sets");
}

b_autom_dec::b_autom_dec(const std::list<String>& states, const std::list<String>& next_states,
                         const std::list<String>& inputs, const std::list<String>& outputs,
                         const std::list<String>& locals)
    : state_names(table_of(states)), next_state_names(table_of(next_states)),
      input_names(table_of(inputs)), output_names(table_of(outputs)),
      local_names(table_of(locals)), forest(nullptr) {
    // Same steps as the set form; only the word in the messages differs.
    create_variables("lists");
}

// Checks the tables, sets the counts, then makes one manager variable per name in the order state,
// next-state, inputs, outputs, locals. That order fixes the indices: with two state names, one
// input and one output, the states get 0 and 1, the next-state names 2 and 3, the input 4 and the
// output 5.
void b_autom_dec::create_variables(const char* form) {
    // A state without its next-state partner would shift every later index, so the process stops
    // before anything is allocated.
    if (state_names.size() != next_state_names.size()) {
        std::cerr << "Parameters error in b_autom_dec::b_autom_dec(" << form << ")" << std::endl;
        std::exit(1);
    }
    // The int counts are what the index arithmetic (2*ns + ni + ...) uses everywhere else.
    ns = static_cast<int>(state_names.size());
    ni = static_cast<int>(input_names.size());
    no = static_cast<int>(output_names.size());
    nl = static_cast<int>(local_names.size());
    // The manager, then the forest, are owned here until the variables are
    // made: a construction that fails frees them.
    std::unique_ptr<bddpp_manager> manager(new bddpp_manager());
    std::unique_ptr<Bddexpressionwood> made(new Bddexpressionwood(manager.get()));
    // From here the forest, not this scope, is the one that frees the manager.
    manager.release();
    forest = made.get();
    // Total length of all names, for example 3 for "a" and "bc", given with the variable count so
    // the forest can reserve room once.
    size_t name_bytes = 0;
    for (const std::vector<String>* table :
         {&state_names, &next_state_names, &input_names, &output_names, &local_names})
        for (const String& name : *table)
            name_bytes += name.size();
    // One variable per entry of every table; for ns=2, ni=1, no=1, nl=0 that is 6.
    forest->Reserve_variables(2 * ns + ni + no + nl, name_bytes);
    for (const std::vector<String>* table :
         {&state_names, &next_state_names, &input_names, &output_names, &local_names})
        for (const String& name : *table) {
            // A name the manager already has does not add a variable, so an unchanged count is how
            // a duplicate is seen.
            const int32_t before = forest->manager->Nb_vars();
            forest->New_var_last(name);
            if (forest->manager->Nb_vars() == before) {
                // A second variable of that name cannot exist: every later
                // index would be off by one.
                std::cerr << "Parameters error in b_autom_dec::b_autom_dec(" << form
                          << "): name \"" << name << "\" given twice" << std::endl;
                std::exit(1);
            }
        }
    // The forest now belongs to this object; its destructor frees it unless an automaton takes it
    // first.
    made.release();
}

// After an automaton took the forest the pointer is null, and deleting null does nothing.
b_autom_dec::~b_autom_dec() { delete forest; }

// Keeps local_names and nl in step with the manager: a known name adds neither a table entry nor a
// variable.
void b_autom_dec::add_ident(const String& name) {
    if (forest->manager->Index_var_by_name(name) >= 0)
        return;
    local_names.push_back(name);
    ++nl;
    forest->New_var_last(name);
}

// Null once an automaton has taken the forest.
bddpp_manager* b_autom_dec::manager_associe() const { return forest ? forest->manager : nullptr; }

// These lookups dereference the forest, so they need it still present, that is, before an
// automaton takes it.
int32_t b_autom_dec::ident_associe(const bdd& v) const {
    return forest->manager->Index_var_by_bdd(v);
}

int32_t b_autom_dec::ident_associe(const String& name) const {
    return forest->manager->Index_var_by_name(name);
}

bdd b_autom_dec::bdd_ident_associe(const String& name) const {
    return forest->manager->Bdd_var_by_name(name);
}

String b_autom_dec::nom_ident_associe(const bdd& v) const {
    return forest->manager->Name_var_by_bdd(v);
}

// ---------------------------------------------------------------------------
// Automaton

b_automaton::b_automaton(b_autom_dec* d, const int* init, const bdd& assertion_,
                         const bdd& invariant_)
    : ns(d->ns), ni(d->ni), no(d->no), nl(d->nl), nb_levels(0), forest(nullptr),
      initial_values(init, init + d->ns), assertion(assertion_), invariant(invariant_) {
    // The declarations are taken over once nothing can fail: a failed
    // construction leaves them whole, with their forest.
    state_names.swap(d->state_names);
    // Swapping, rather than copying, leaves d's tables empty, which is the state the header
    // promises for d.
    next_state_names.swap(d->next_state_names);
    input_names.swap(d->input_names);
    output_names.swap(d->output_names);
    local_names.swap(d->local_names);
    // The forest pointer moves too; clearing d's pointer keeps d's destructor from deleting it.
    forest = d->forest;
    d->forest = nullptr;
    // d's zero counts now agree with its emptied tables.
    d->ns = d->ni = d->no = d->nl = 0;
    keep_outputs_registers_equations();
}

// The assertion and invariant are nodes of the forest's manager, so they are released while that
// manager still exists.
b_automaton::~b_automaton() {
    assertion = bdd();
    invariant = bdd();
    if (forest) {
        // A zero flag means the manager is not kept as shared, so deleting the forest frees the
        // manager too.
        forest->common_bdd_manager = 0;
        delete forest;
    }
}

void b_automaton::set_common_bdd_manager(int v) {
    if (forest)
        forest->common_bdd_manager = v;
}

// Next-state variable i is at index ns + i and output i at 2*ns + ni + i; with ns=2, ni=1, no=1
// the marked indices are 2, 3 and 5.
void b_automaton::keep_outputs_registers_equations() {
    if (!forest)
        return;
    Bddexpression** table = forest->Exp_table();
    const int32_t n = forest->Nb_bdd_vars();
    // Skips any index past the forest's table and any variable without an equation.
    auto mark = [&](int32_t i) {
        if (i >= 0 && i < n && table[i])
            table[i]->setUserType(1);
    };
    for (int i = 0; i < ns; ++i)
        mark(ns + i);
    for (int i = 0; i < no; ++i)
        mark(2 * ns + ni + i);
}

bddpp_manager* b_automaton::manager_associe() const { return forest ? forest->manager : nullptr; }

int32_t b_automaton::ident_associe(const bdd& v) const {
    return forest->manager->Index_var_by_bdd(v);
}

int32_t b_automaton::ident_associe(const String& name) const {
    return forest->manager->Index_var_by_name(name);
}

bdd b_automaton::bdd_ident_associe(const String& name) const {
    return forest->manager->Bdd_var_by_name(name);
}

String b_automaton::nom_ident_associe(const bdd& v) const {
    return forest->manager->Name_var_by_bdd(v);
}

// The long index is narrowed to the manager's 32-bit index.
String b_automaton::nom_associe(long i) const {
    return forest->manager->Name_var_by_index(static_cast<int32_t>(i));
}

// Gives an empty bdd when there is no forest, the name is unknown (index -1), or the variable has
// no equation.
bdd b_automaton::bdd_exp_ident_associe(const String& name) const {
    if (!forest)
        return bdd();
    const int32_t i = forest->manager->Index_var_by_name(name);
    if (i < 0 || i >= forest->Nb_bdd_vars() || !forest->Exp_table()[i])
        return bdd();
    return forest->Exp_table()[i]->BddExp;
}

int b_automaton::nb_equ_def() const { return forest ? forest->exp_number() : 0; }

Bddexpression* b_automaton::equ_def(int n) const { return forest ? forest->exp(n) : nullptr; }

namespace {

// The operation name only labels the message; an out-of-range index gives "?" instead of failing.
String entry(const std::vector<String>& table, int i, const char* operation) {
    if (i < 0 || i >= static_cast<int>(table.size())) {
        std::cerr << "dans b_automaton::" << operation << "() : indice hors limite !" << std::endl;
        return "?";
    }
    return table[i];
}

// Linear search; with repeated names the lowest position wins.
int position(const std::vector<String>& table, const String& name) {
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i] == name)
            return static_cast<int>(i);
    return -1;
}

// An out-of-range index only prints the message and leaves the table unchanged.
void rename(std::vector<String>& table, int i, const String& name, const char* operation) {
    if (i < 0 || i >= static_cast<int>(table.size())) {
        std::cerr << "dans b_automaton::" << operation << "() : indice hors limite !" << std::endl;
        return;
    }
    table[i] = name;
}

}  // namespace

String b_automaton::nom_state_var(int i) const { return entry(state_names, i, "nom_state_var"); }
String b_automaton::nom_next_state_var(int i) const {
    return entry(next_state_names, i, "nom_next_state_var");
}
String b_automaton::nom_input(int i) const { return entry(input_names, i, "nom_input"); }
String b_automaton::nom_output(int i) const { return entry(output_names, i, "nom_output"); }
String b_automaton::nom_local(int i) const { return entry(local_names, i, "nom_local"); }

int b_automaton::num_input(const String& name) const { return position(input_names, name); }
int b_automaton::num_output(const String& name) const { return position(output_names, name); }
int b_automaton::num_local(const String& name) const { return position(local_names, name); }

// Only the table entry changes; the manager variable keeps its old name, so name lookups through
// the manager still need the old name.
void b_automaton::change_nom_input(int i, const String& name) {
    rename(input_names, i, name, "change_nom_input");
}

void b_automaton::change_nom_output(int i, const String& name) {
    rename(output_names, i, name, "change_nom_output");
}

// Output i's equation is at index 2*ns + ni + i; an index outside 0..no-1, or a missing forest,
// does nothing.
void b_automaton::reverse_output(int i) {
    if (forest && i >= 0 && i < no)
        forest->append_not_expression(2 * ns + ni + i);
}

// After a parse error the assertion becomes the constant 1, so it no longer restricts anything;
// the earlier assertion is lost either way.
void b_automaton::change_assertion(const String& text) {
    if (!forest)
        return;
    int error = 0;
    bdd parsed = forest->manager->Parse_expression(text, &error);
    if (error) {
        std::cerr << "Error in parsing assertion ..." << std::endl;
        assertion = forest->manager->Bdd_one();
        return;
    }
    assertion = parsed;
}

String b_automaton::bddtoString(const bdd& f, int mode) const {
    // The separators differ from putbdd's only in " not " having a leading space.
    return forest->manager->Print_sop_to_String(" or ", " and ", " not ", "", f, mode);
}

void b_automaton::putbdd(const bdd& f, std::ostream& s, int mode) const {
    forest->manager->Print_sop(" or ", " and ", "not ", "", s, f, mode);
    s.flush();
}

// Each list is a fresh copy; changing it leaves the automaton's tables unchanged.
std::list<String> b_automaton::state_vars_list() const {
    return std::list<String>(state_names.begin(), state_names.end());
}
std::list<String> b_automaton::next_state_vars_list() const {
    return std::list<String>(next_state_names.begin(), next_state_names.end());
}
std::list<String> b_automaton::inputs_list() const {
    return std::list<String>(input_names.begin(), input_names.end());
}
std::list<String> b_automaton::outputs_list() const {
    return std::list<String>(output_names.begin(), output_names.end());
}
std::list<String> b_automaton::locals_list() const {
    return std::list<String>(local_names.begin(), local_names.end());
}

// Every equation's early and late dates and the level count are reset first, so compute_dates
// starts from zero; its result becomes nb_levels, and loop_detection then reports the cycles.
std::list<int32_t> b_automaton::sort() {
    if (!forest)
        return std::list<int32_t>();
    // Every equation in index order, by one walk of the table.
    Bddexpression** table = forest->Exp_table();
    const int32_t n = forest->Nb_bdd_vars();
    for (int32_t i = 0; i < n; ++i)
        if (table[i]) {
            table[i]->EarlyDate = 0;
            table[i]->setLateDate(0);
        }
    forest->update_nb_level(0);
    nb_levels = forest->compute_dates();
    return forest->loop_detection();
}

std::ostream& operator<<(std::ostream& s, b_automaton& a) {
    auto names = [&](const char* title, const std::vector<String>& table) {
        if (table.empty())
            return;
        s << title;
        for (size_t i = 0; i < table.size(); ++i)
            s << (i ? ", " : "") << table[i];
        s << ";\n\n";
        s.flush();
    };
    // Each state entry is written as state name, next-state name and initial value, such as
    // "q:q_next:0".
    if (a.ns > 0) {
        s << "state ";
        for (int i = 0; i < a.ns; ++i)
            s << (i ? ", " : "") << a.state_names[i] << ":" << a.next_state_names[i] << ":"
              << a.initial_values[i];
        s << ";\n\n";
        s.flush();
    }
    names("inputs ", a.input_names);
    names("outputs ", a.output_names);
    names("locals ", a.local_names);

    Bddexpressionwood* w = a.forest;
    // The equations in index order, by one walk of the table.
    std::vector<Bddexpression*> equations;
    if (w) {
        Bddexpression** table = w->Exp_table();
        for (int32_t i = 0; i < w->Nb_bdd_vars(); ++i)
            if (table[i])
                equations.push_back(table[i]);
    }
    s << "initial \n";
    // Pairs the first ns collected equations, in index order, with the initial values by position,
    // stopping early when there are fewer equations than state variables.
    for (int i = 0; i < a.ns && i < static_cast<int>(equations.size()); ++i)
        s << a.bddtoString(equations[i]->BddVar, 2) << "' = " << a.initial_values[i] << "\n";
    s << "\n";
    s.flush();
    if (!equations.empty()) {
        s << "definitions\n";
        // Each equation is written as its variable's text, " = ", then its right member in cover
        // mode 2.
        for (Bddexpression* e : equations) {
            s << a.bddtoString(e->BddVar, 2) << " = ";
            a.putbdd(e->BddExp, s, 2);
            s << ";\n";
        }
        s << "\n";
        s.flush();
    }
    auto condition = [&](const char* title, const bdd& f) {
        // An empty handle, such as a default-constructed bdd, leaves out the whole section.
        if (!f.node())
            return;
        s << title << a.bddtoString(f, 2) << ";\n\n";
        s.flush();
    };
    condition("assertion ", a.assertion);
    condition("invariant ", a.invariant);
    return s;
}

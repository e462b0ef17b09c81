// The qel file object: construction, model kind, accessors, searches,
// connected components and the modification signature.
#include <sys/time.h>

#include <deque>
#include <iostream>

#include "qel_norm.h"

namespace {

// Returns a vector holding copies of the list's elements in order.
template <class T>
std::vector<T> to_table(const std::list<T>* l) {
    // A null list gives an empty table, so each optional declaration list may be absent. Element
    // order is kept, so index i in the table is the i-th element of the list, which is the index
    // the readers and searches below use.
    return l ? std::vector<T>(l->begin(), l->end()) : std::vector<T>();
}

// Empties a table and releases its storage.
template <class T>
void release(std::vector<T>& v) {
    // Swapping with an empty temporary frees the storage, which clear() would keep. The tables
    // emptied by def_modele, clear and the efface_ methods therefore hold no memory afterwards.
    std::vector<T>().swap(v);
}

// Writes the two diagnostic lines of an indexed read out of range.
void out_of_range(const char* first, const String& second) {
    // Each indexed reader below writes its own method name on the first line and the detail on the
    // second, then returns a fallback value instead of throwing.
    std::cerr << first << '\n' << second << '\n';
}

// "IDENT " n " HORS LIMITE"
String ident_hors_limite(int i) { return "IDENT " + std::to_string(i) + " HORS LIMITE"; }

// "IDENT " n " DEMANDE"
String ident_demande(int i) { return "IDENT " + std::to_string(i) + " DEMANDE"; }

// The negative test comes before the cast to size_t, where -1 would become a huge value. Example:
// a table of 3 accepts 0, 1 and 2, and rejects -1 and 3.
template <class T>
bool in_table(const std::vector<T>& v, int i) {
    return i >= 0 && static_cast<size_t>(i) < v.size();
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction

qel_tpen_fichier::qel_tpen_fichier() {
    // Every new object gets a fresh signature. The transition table is reserved to
    // transition_capacity_, so appending up to that many transitions never reallocates it.
    change_modif_signature();
    transitions_.reserve(static_cast<size_t>(transition_capacity_));
}

// The defaulted copy copies every table and keeps the source's signature.
qel_tpen_fichier::qel_tpen_fichier(const qel_tpen_fichier& o) = default;

// Copy-and-swap: the copy is made first, so a copy that throws leaves *this untouched.
// Self-assignment skips the copy.
qel_tpen_fichier& qel_tpen_fichier::operator=(const qel_tpen_fichier& o) {
    if (this != &o) {
        qel_tpen_fichier copy(o);
        swap_tables(copy);
    }
    return *this;
}

// Exchanges every member that assignment must carry; a member missing from this list would keep
// its old value after operator=. Being noexcept, the exchange cannot fail once the copy has
// succeeded.
void qel_tpen_fichier::swap_tables(qel_tpen_fichier& o) noexcept {
    states_.swap(o.states_);
    std::swap(transition_capacity_, o.transition_capacity_);
    transitions_.swap(o.transitions_);
    components_.swap(o.components_);
    types_.swap(o.types_);
    inputs_.swap(o.inputs_);
    outputs_.swap(o.outputs_);
    locals_.swap(o.locals_);
    variables_.swap(o.variables_);
    sensors_.swap(o.sensors_);
    runs_.swap(o.runs_);
    functions_.swap(o.functions_);
    constants_.swap(o.constants_);
    pres_.swap(o.pres_);
    actions_.swap(o.actions_);
    module_.swap(o.module_);
    std::swap(model_, o.model_);
    std::swap(encapsulated_, o.encapsulated_);
    std::swap(signature_, o.signature_);
}

// Each list pointer may be null and gives an empty table, but module is dereferenced and must not
// be null. kind is stored as given, without the table pruning that def_modele does.
qel_tpen_fichier::qel_tpen_fichier(const String* module, int kind, const std::list<String>* types,
                                   const std::list<qel_declaration_variables>* inputs,
                                   const std::list<qel_declaration_variables>* sensors,
                                   const std::list<qel_declaration_variables>* outputs,
                                   const std::list<qel_declaration_variables>* locals,
                                   const std::list<qel_declaration_variables>* variables,
                                   const std::list<qel_declaration_progs>* runs,
                                   const std::list<qel_declaration_functions>* functions,
                                   const std::list<qel_declaration_constants>* constants,
                                   const std::list<qel_declaration_pres>* pres,
                                   const std::list<String>* actions)
    : types_(to_table(types)), inputs_(to_table(inputs)), outputs_(to_table(outputs)),
      locals_(to_table(locals)), variables_(to_table(variables)), sensors_(to_table(sensors)),
      runs_(to_table(runs)), functions_(to_table(functions)), constants_(to_table(constants)),
      pres_(to_table(pres)), actions_(to_table(actions)), module_(*module), model_(kind) {
    change_modif_signature();
    transitions_.reserve(static_cast<size_t>(transition_capacity_));
}

qel_tpen_fichier::~qel_tpen_fichier() = default;

// ---------------------------------------------------------------------------
// Model, name, signature

void qel_tpen_fichier::def_modele(int kind) {
    // The signature changes even when kind equals the current model. Kinds 0 and 1 drop locals,
    // variables, sensors and pres. Kind 2 folds variables into locals and sensors into inputs.
    // Kind 3 drops pres. Any other kind only sets model_.
    change_modif_signature();
    switch (kind) {
    case 0:
    case 1:
        release(locals_);
        release(variables_);
        release(sensors_);
        release(pres_);
        break;
    case 2: {
        // both tables made before either is changed
        auto joined = [](const std::vector<qel_declaration_variables>& a,
                         const std::vector<qel_declaration_variables>& b) {
            std::vector<qel_declaration_variables> j;
            j.reserve(a.size() + b.size());
            j.insert(j.end(), a.begin(), a.end());
            j.insert(j.end(), b.begin(), b.end());
            return j;
        };
        // Example: locals [a, b] with variables [c] become locals [a, b, c]; inputs [i] with
        // sensors [s] become inputs [i, s]. If building either table throws, nothing has been
        // changed yet.
        std::vector<qel_declaration_variables> locals = joined(locals_, variables_);
        std::vector<qel_declaration_variables> inputs = joined(inputs_, sensors_);
        // Swaps and releases cannot throw, so the four table changes below complete together.
        locals_.swap(locals);
        release(variables_);
        inputs_.swap(inputs);
        release(sensors_);
        break;
    }
    case 3:
        release(pres_);
        break;
    default:
        break;
    }
    // model_ is set last, once the tables match the new kind.
    model_ = kind;
}

void qel_tpen_fichier::def_nom_module(const String& name) {
    change_modif_signature();
    module_ = name;
}

// The signature is the time of day within a 365-day year, in microseconds,
// wrapped to 32 bits.
void qel_tpen_fichier::change_modif_signature() {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    const int32_t s = static_cast<int32_t>(tv.tv_sec);
    const int32_t u = static_cast<int32_t>(tv.tv_usec);
    const int32_t r = s % 31536000;
    // Unsigned arithmetic keeps the wrap defined. Example: s = 2 * 31536000 + 100 and u = 5 give r
    // = 100 and a signature of 100000005. Two calls in the same microsecond, or exactly 365 days
    // apart, give the same value.
    signature_ = static_cast<int32_t>(static_cast<uint32_t>(r) * 1000000u + static_cast<uint32_t>(u));
}

// ---------------------------------------------------------------------------
// Connected components

// Breadth-first from the smallest unvisited state; the neighbours of a state
// are the sources of its incoming transitions, then the targets of its
// outgoing ones, each in transition index order.
void qel_tpen_fichier::update_simple_connexite() {
    // For models 0 and -1, components_ is left as it was, not cleared.
    if (model_ == 0 || model_ == -1)
        return;
    components_ = connected_components();
}

std::list<std::list<int>> qel_tpen_fichier::connected_components() const {
    // The adjacency tables are indexed by state, so a transition whose source or target is not a
    // state index is skipped. Such a transition joins no component and reads nothing out of range.
    const int n = nbr_etats();
    std::vector<std::vector<int>> incoming(static_cast<size_t>(n)), outgoing(static_cast<size_t>(n));
    for (const qel_tpen_transition& t : transitions_) {
        const int s = t.mon_ident_etat_amont(), d = t.mon_ident_etat_aval();
        if (!is_state(s) || !is_state(d))
            continue;
        // Each transition is recorded in both directions, so direction is ignored and the
        // components are weakly connected.
        incoming[static_cast<size_t>(d)].push_back(s);
        outgoing[static_cast<size_t>(s)].push_back(d);
    }
    std::vector<bool> seen(static_cast<size_t>(n), false);
    std::list<std::list<int>> result;
    std::deque<int> queue;
    // Example: 4 states with transitions 0→1 and 2→1. From 0, the outgoing edge queues 1; state
    // 1's incoming edges give 0 (already seen) and 2. The result is [[0, 1, 2], [3]]: every state
    // lands in exactly one component, and isolated states form components of their own.
    for (int i = 0; i < n; ++i) {
        if (seen[static_cast<size_t>(i)])
            continue;
        std::list<int> component;
        queue.push_back(i);
        // A state is marked when it is queued, not when it is popped, so it enters the queue at
        // most once even when several neighbours reach it.
        seen[static_cast<size_t>(i)] = true;
        while (!queue.empty()) {
            const int s = queue.front();
            queue.pop_front();
            component.push_back(s);
            for (const auto* neighbours : {&incoming[static_cast<size_t>(s)], &outgoing[static_cast<size_t>(s)]})
                for (int x : *neighbours)
                    if (!seen[static_cast<size_t>(x)]) {
                        seen[static_cast<size_t>(x)] = true;
                        queue.push_back(x);
                    }
        }
        result.push_back(std::move(component));
    }
    return result;
}

// ---------------------------------------------------------------------------
// Indexed reads

String qel_tpen_fichier::nom_input(int i) const {
    // Out-of-range and negative indices go to stderr and give "?". The name and type readers for
    // inputs, outputs and locals all follow this pattern.
    if (!in_table(inputs_, i)) {
        out_of_range("PROBLEME DANS L'UTILISATION DE 'nom_input()':", "AUCUNE VARIABLE DE CE TYPE");
        return "?";
    }
    return inputs_[static_cast<size_t>(i)].nom();
}

String qel_tpen_fichier::type_input(int i) const {
    if (!in_table(inputs_, i)) {
        out_of_range("PROBLEME DANS L'UTILISATION DE 'type_input()':", ident_hors_limite(i));
        return "?";
    }
    return inputs_[static_cast<size_t>(i)].typev();
}

String qel_tpen_fichier::nom_output(int i) const {
    if (!in_table(outputs_, i)) {
        out_of_range("PROBLEME DANS L'UTILISATION DE 'nom_output()':", ident_hors_limite(i));
        return "?";
    }
    return outputs_[static_cast<size_t>(i)].nom();
}

String qel_tpen_fichier::type_output(int i) const {
    if (!in_table(outputs_, i)) {
        out_of_range("PROBLEME DANS L'UTILISATION DE 'type_output()':", "IDENT HORS LIMITE");
        return "?";
    }
    return outputs_[static_cast<size_t>(i)].typev();
}

String qel_tpen_fichier::nom_local(int i) const {
    if (!in_table(locals_, i)) {
        out_of_range("PROBLEME DANS L'UTILISATION DE 'nom_local()':", ident_hors_limite(i));
        return "?";
    }
    return locals_[static_cast<size_t>(i)].nom();
}

String qel_tpen_fichier::type_local(int i) const {
    if (!in_table(locals_, i)) {
        out_of_range("PROBLEME DANS L'UTILISATION DE 'type_local()':", "IDENT HORS LIMITE");
        return "?";
    }
    return locals_[static_cast<size_t>(i)].typev();
}

// runs_ holds the external programs. These three readers return, for one entry, its module name,
// its file name and its path.
String qel_tpen_fichier::nom_module_prog_externe(int i) const {
    if (!in_table(runs_, i)) {
        out_of_range("PROBLEME DANS L'UTILISATION DE 'nom_module_prog_externe()':",
                     ident_hors_limite(i));
        return "?";
    }
    return runs_[static_cast<size_t>(i)].nom_module();
}

String qel_tpen_fichier::nom_fichier_prog_externe(int i) const {
    if (!in_table(runs_, i)) {
        out_of_range("PROBLEME DANS L'UTILISATION DE 'nom_fichier_prog_externe()':",
                     ident_hors_limite(i));
        return "?";
    }
    return runs_[static_cast<size_t>(i)].nom_fichier();
}

String qel_tpen_fichier::chemin_prog_externe(int i) const {
    if (!in_table(runs_, i)) {
        out_of_range("PROBLEME DANS L'UTILISATION DE 'chemin_prog_externe()':", ident_hors_limite(i));
        return "?";
    }
    return runs_[static_cast<size_t>(i)].chemin();
}

String qel_tpen_fichier::action(int i) const {
    if (!in_table(actions_, i)) {
        out_of_range("PROBLEME DANS L'UTILISATION DE 'action()':", ident_hors_limite(i));
        return "?";
    }
    return actions_[static_cast<size_t>(i)];
}

// State and transition readers return "" rather than "?" on a bad index.
String qel_tpen_fichier::nom_etat(int i) const {
    if (!in_table(states_, i)) {
        out_of_range("PROBLEME DANS L'UTILISATION DE 'nom_etat()':", ident_demande(i));
        return "";
    }
    return states_[static_cast<size_t>(i)].mon_nom();
}

String qel_tpen_fichier::receptivite_transition(int i) const {
    if (!in_table(transitions_, i)) {
        out_of_range("PROBLEME DANS L'UTILISATION DE 'receptivite_transition()':", ident_demande(i));
        return "";
    }
    return transitions_[static_cast<size_t>(i)].ma_receptivite();
}

// An unknown state gives 0, the same answer as a state with no actions.
int qel_tpen_fichier::nbr_actions(int state) const {
    if (!in_table(states_, state)) {
        out_of_range("PROBLEME DANS L'UTILISATION DE `nbr_actions()':",
                     "IDENT ETAT " + std::to_string(state) + " DEMANDE");
        return 0;
    }
    return static_cast<int>(states_[static_cast<size_t>(state)].mes_actions().size());
}

// ---------------------------------------------------------------------------
// Searches

namespace {

// Index of the first signal of the table with that name, or -1.
int find_signal(const std::vector<qel_declaration_variables>& table, const String& name) {
    // A linear scan in which the first match wins when names repeat. ident_action and ident_etat
    // below scan the same way.
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].nom() == name)
            return static_cast<int>(i);
    return -1;
}

}  // namespace

int qel_tpen_fichier::ident_output(const String& name) const { return find_signal(outputs_, name); }

int qel_tpen_fichier::ident_local(const String& name) const { return find_signal(locals_, name); }

int qel_tpen_fichier::ident_action(const String& text) const {
    for (size_t i = 0; i < actions_.size(); ++i)
        if (actions_[i] == text)
            return static_cast<int>(i);
    return -1;
}

int qel_tpen_fichier::ident_etat(const String& name) const {
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].mon_nom() == name)
            return static_cast<int>(i);
    return -1;
}

// Searches by module name only. When the name is absent, the signature changes and an entry is
// appended, built from "." and the name given twice, with three empty lists. The returned index is
// that of the appended entry, so a later call with the same name finds it and adds nothing.
int qel_tpen_fichier::ident_et_add_prog_externe(const String& name) {
    for (size_t i = 0; i < runs_.size(); ++i)
        if (runs_[i].nom_module() == name)
            return static_cast<int>(i);
    change_modif_signature();
    const std::list<qel_declaration_variables> none;
    runs_.emplace_back(String("."), name, name, none, none, none);
    return nbr_progs_externes() - 1;
}

// ---------------------------------------------------------------------------
// Other reads and edits

void qel_tpen_fichier::add_type(const String& type) {
    // The signature changes even when the type is already present and nothing is added. Types stay
    // unique and in order of first addition.
    change_modif_signature();
    for (const String& t : types_)
        if (t == type)
            return;
    types_.push_back(type);
}

// The set sorts the names and merges duplicates.
std::set<String> qel_tpen_fichier::ens_entrees(const String& type) const {
    std::set<String> names;
    for (const auto& v : inputs_)
        if (v.typev() == type)
            names.insert(v.nom());
    return names;
}

// Only the exact type text "bool" counts.
int qel_tpen_fichier::nbr_inputs_bool() const {
    int n = 0;
    for (const auto& v : inputs_)
        if (v.typev() == "bool")
            ++n;
    return n;
}

// A sink is a state that is the source of no transition; a self-loop counts as an exit. Example: 3
// states with transitions 0→1 and 1→0 give the sinks [2].
std::list<int> qel_tpen_fichier::liste_etats_puits() const {
    std::vector<bool> has_exit(states_.size(), false);
    for (const auto& t : transitions_)
        if (is_state(t.mon_ident_etat_amont()))
            has_exit[static_cast<size_t>(t.mon_ident_etat_amont())] = true;
    std::list<int> sinks;
    for (size_t i = 0; i < has_exit.size(); ++i)
        if (!has_exit[i])
            sinks.push_back(static_cast<int>(i));
    return sinks;
}

// Predecessors come from the state's own pre list, not from a scan of transitions_, so the result
// is right only while those lists match the table. Stale indices are skipped, and two transitions
// from the same source give that source twice.
std::list<int> qel_tpen_fichier::ident_etats_pre(int state) const {
    std::list<int> result;
    if (!is_state(state))
        return result;
    for (int t : states_[static_cast<size_t>(state)].mes_transitions_pre())
        if (in_table(transitions_, t)) {
            const int s = transitions_[static_cast<size_t>(t)].mon_ident_etat_amont();
            if (is_state(s))
                result.push_back(s);
        }
    return result;
}

// The successors mirror ident_etats_pre, read through the post list and the targets.
std::list<int> qel_tpen_fichier::ident_etats_post(int state) const {
    std::list<int> result;
    if (!is_state(state))
        return result;
    for (int t : states_[static_cast<size_t>(state)].mes_transitions_post())
        if (in_table(transitions_, t)) {
            const int d = transitions_[static_cast<size_t>(t)].mon_ident_etat_aval();
            if (is_state(d))
                result.push_back(d);
        }
    return result;
}

// In every guard, each occurrence of the signal's name as a token is rewritten to "1". The
// signature changes even when no guard holds the name.
void qel_tpen_fichier::element_neutre_transitions(const qel_declaration_variables& signal) {
    change_modif_signature();
    const String name = signal.nom();
    all_or_nothing([&name](qel_tpen_fichier& f) {
        for (auto& t : f.transitions_)
            t.modif_receptivite(substitute_token(t.ma_receptivite(), name, "1"));
    });
}

void qel_tpen_fichier::efface_table_inputs() {
    // The signature changes only when there was something to remove.
    if (!inputs_.empty())
        change_modif_signature();
    release(inputs_);
}

void qel_tpen_fichier::efface_table_locals() {
    if (!locals_.empty())
        change_modif_signature();
    release(locals_);
}

// Like the array conversion it stands for, the table is first made of
// default states (each drawing a generated name), then assigned.
// The table is made aside: when it cannot be, the names drawn are put back.
void qel_tpen_fichier::parse_etats(const std::list<qel_tpen_etat>& states) {
    // Example: a list of 3 states draws 3 generated names while the default states are built. If
    // an assignment throws, the generator is set back, so the next attempt draws the same names.
    // states_ is replaced only after every element is assigned, so a failure leaves it as it was.
    const qel_norm_names_drawn names_before = qel_norm_names_drawn_now();
    try {
        std::vector<qel_tpen_etat> table(states.size());
        size_t i = 0;
        for (const auto& s : states)
            table[i++] = s;
        states_ = std::move(table);
    } catch (...) {
        qel_norm_names_drawn_restore(names_before);
        throw;
    }
}

void qel_tpen_fichier::parse_transitions(const std::list<qel_tpen_transition>& transitions) {
    const size_t n = transitions.size();
    // The capacity never shrinks. Example: with a capacity of 100, 30 transitions reserve 100,
    // while 150 raise it to 150.
    const int32_t capacity =
        n >= static_cast<size_t>(transition_capacity_) ? static_cast<int32_t>(n) : transition_capacity_;
    std::vector<qel_tpen_transition> table;
    table.reserve(static_cast<size_t>(capacity));
    table.assign(transitions.begin(), transitions.end());
    transitions_ = std::move(table);
    // The recorded capacity changes only after the table is installed, so a failed reserve or copy
    // leaves both members as they were.
    transition_capacity_ = capacity;
}

void qel_tpen_fichier::clear() {
    // This must be computed before clearing. The signature changes only when transitions or states
    // existed, so clearing only declarations keeps it. transitions_ keeps its reserved capacity,
    // and module_ and model_ are kept.
    const bool removed = !transitions_.empty() || !states_.empty();
    transitions_.clear();
    release(states_);
    components_.clear();
    release(types_);
    release(inputs_);
    release(outputs_);
    release(locals_);
    release(variables_);
    release(sensors_);
    release(runs_);
    release(functions_);
    release(constants_);
    release(pres_);
    release(actions_);
    if (removed)
        change_modif_signature();
}

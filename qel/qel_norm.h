// qel_norm.h: one qel automaton file in memory.
//
// The declaration element classes (constants, functions, runs, signals,
// pres, run instances), the states and transitions of the graph, and the
// file object `qel_tpen_fichier` that owns every table, with its editing
// operations and its qel writer. Elements refer to each other by their
// 0-based index in the file object's tables; -1 means none.
#ifndef QEL_NORM_H
#define QEL_NORM_H

#include <cstdint>
#include <list>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

#include "Stringpp.h"
#include "list_int.h"
#include "qel_identifiers.h"

class qel_tpen_fichier;

// ---------------------------------------------------------------------------
// Declaration element classes

// One declared signal or variable: a type text and a name.
class qel_declaration_variables {
public:
    qel_declaration_variables();  // type "?", name "?"
    qel_declaration_variables(const String* type, const String* name);
    qel_declaration_variables(const String& type, const String& name);

    bool operator==(const qel_declaration_variables& o) const;
    bool operator!=(const qel_declaration_variables& o) const;
    // Orders by name, then by type (byte-wise).
    bool operator<(const qel_declaration_variables& o) const;

    String nom() const { return name_; }
    String typev() const { return type_; }

    // Writes "name: type" (no line end).
    void put_qel(std::ostream& os) const;
    // Writes the signal as qv text: the name, then ": " and the type unless
    // the type is "pure" (no line end).
    void put_qv(std::ostream& os) const;

private:
    String type_;
    String name_;
};

// One declared constant: type, name and six value texts (0 default, 1 C,
// 2 VHDL, 3 NuSMV, 4 Lustre, 5 Esterel); an empty text means no value.
class qel_declaration_constants {
public:
    static const int nbr_values = 6;

    qel_declaration_constants();  // type "?", name "?"
    qel_declaration_constants(const String& type, const String& name);
    qel_declaration_constants(const String& type, const String& name,
                              const String values[nbr_values]);
    qel_declaration_constants(const String* type, const String* name, const String* values);
    // Values from (index, text) pairs in list order; a later pair for the
    // same index wins and pairs with an index outside 0..5 are ignored.
    qel_declaration_constants(const String* type, const String* name,
                              const std::list<std::pair<int, String>>* assignments);

    bool operator==(const qel_declaration_constants& o) const;
    bool operator!=(const qel_declaration_constants& o) const;

    String typev() const { return type_; }
    String name() const { return name_; }
    // Value k; "???" and an internal error line on stderr when k is outside 0..5.
    String value(int k) const;
    void typev(const String& t) { type_ = t; }
    void name(const String& n) { name_ = n; }
    // Sets value k; nothing but an internal error line when k is outside 0..5.
    void value(int k, const String& v);

    void put_qel(std::ostream& os) const;
    // Writes the constant as qv text: type, name and each value that is not
    // empty with its target word (no line end). A constant with an empty
    // type or name writes nothing but an error line on stderr.
    void put_qv(std::ostream& os) const;

private:
    String type_;
    String name_;
    String values_[nbr_values];
};

// One declared function: name, result type and argument types.
class qel_declaration_functions {
public:
    qel_declaration_functions();  // name "?", result "?", no arguments
    qel_declaration_functions(const String& result, const String& name,
                              const std::list<String>& arguments);
    qel_declaration_functions(const String* result, const String* name,
                              const std::list<String>* arguments);

    bool operator==(const qel_declaration_functions& o) const;
    bool operator!=(const qel_declaration_functions& o) const;

    String name() const { return name_; }
    String result() const { return result_; }
    std::list<String> arguments() const { return arguments_; }
    void name(const String& n) { name_ = n; }
    void result(const String& r) { result_ = r; }
    // All or nothing: the list is copied, then takes the place of the old.
    void arguments(const std::list<String>& a) {
        std::list<String> copy(a);
        arguments_.swap(copy);
    }

    void put_qel(std::ostream& os) const;
    // Writes the Esterel declaration: name "(" argument types ")" ": " result.
    std::ostream& put_strl5(std::ostream& os) const;

private:
    String name_;
    String result_;
    std::list<String> arguments_;
};

// One run: an external module defined in a qel file of its own, with its
// input, sensor and output lists.
class qel_declaration_progs {
public:
    qel_declaration_progs();  // "?" texts, empty lists
    qel_declaration_progs(const String* path, const String* file_name, const String* module,
                          const std::list<qel_declaration_variables>* inputs,
                          const std::list<qel_declaration_variables>* sensors,
                          const std::list<qel_declaration_variables>* outputs);
    qel_declaration_progs(const String& path, const String& file_name, const String& module,
                          const std::list<qel_declaration_variables>& inputs,
                          const std::list<qel_declaration_variables>& sensors,
                          const std::list<qel_declaration_variables>& outputs);

    // Path, file name and module name only; the lists are not compared.
    bool operator==(const qel_declaration_progs& o) const;
    bool operator!=(const qel_declaration_progs& o) const;

    String nom_module() const { return module_; }
    String nom_fichier() const { return file_name_; }
    String chemin() const { return path_; }
    std::list<qel_declaration_variables> my_inputs_list() const { return inputs_; }
    std::list<qel_declaration_variables> my_outputs_list() const { return outputs_; }

    // Writes the run with its own Input, Sensor and Output sections; the
    // sensors of the run are not written.
    void put_qel(std::ostream& os) const;
    // Writes the run as qv text: the quoted path, ": ", the file name, ": ",
    // the module name (no line end).
    void put_qv(std::ostream& os) const;

private:
    String module_;
    String file_name_;
    String path_;
    std::list<qel_declaration_variables> inputs_;
    std::list<qel_declaration_variables> sensors_;
    std::list<qel_declaration_variables> outputs_;
};

// One pre declaration: pre name, the signal it follows and its initial
// constant ("---" for none).
class qel_declaration_pres {
public:
    qel_declaration_pres();  // three empty texts
    qel_declaration_pres(const String& pre, const String& actual, const String& initial);
    qel_declaration_pres(const String* pre, const String* actual);  // initial "---"
    qel_declaration_pres(const String* pre, const String* actual, const String* initial);

    bool operator==(const qel_declaration_pres& o) const;
    bool operator!=(const qel_declaration_pres& o) const;

    String prename() const { return pre_; }
    String actualname() const { return actual_; }
    String initialname() const { return initial_; }
    void prename(const String& s) { pre_ = s; }
    void actualname(const String& s) { actual_ = s; }
    void initialname(const String& s) { initial_ = s; }

    void put_qel(std::ostream& os) const;
    // Writes the pre as qv text: pre name, " : ", actual name and, when there
    // is an initial constant, " $ " and its name (no line end).
    void put_qv(std::ostream& os) const;

private:
    String pre_;
    String actual_;
    String initial_;
};

// The run started in a state: index in the run table (-1 for none) and the
// renaming text, items "actual\formal" separated by commas.
class qel_run_instance {
public:
    qel_run_instance();  // -1, empty renaming
    qel_run_instance(int ident, const String& renaming);

    bool operator==(const qel_run_instance& o) const;
    bool operator!=(const qel_run_instance& o) const;

    int32_t ident() const { return ident_; }
    String renaming() const { return renaming_; }
    void ident(int i) { ident_ = i; }
    void renaming(const String& r) { renaming_ = r; }

    // The actual name under which the formal signal of the run is known here.
    String renaming_signal(const String& formal) const;

private:
    int32_t ident_;
    String renaming_;
};

std::ostream& operator<<(std::ostream& os, const qel_declaration_constants& c);
std::ostream& operator<<(std::ostream& os, const qel_declaration_functions& f);
std::ostream& operator<<(std::ostream& os, const qel_declaration_progs& p);
std::ostream& operator<<(std::ostream& os, const qel_declaration_variables& v);
std::ostream& operator<<(std::ostream& os, const qel_declaration_pres& p);
std::ostream& operator<<(std::ostream& os, const qel_run_instance& r);

// ---------------------------------------------------------------------------
// States and transitions

// Returns a new name of 16 capital letters drawn from the private 15-bit
// generator of state names (fixed seed: the same names on every run; one
// sequence for each thread).
String qel_norm_genere_nom();
// Where this thread's generator of state names stands, and putting it back
// there: an operation that fails puts back the names it drew, so that the
// names drawn after it are those drawn had it never run.
using qel_norm_names_drawn = uint32_t;
qel_norm_names_drawn qel_norm_names_drawn_now();
void qel_norm_names_drawn_restore(qel_norm_names_drawn where);

// One state: kind (1 normal, 2 final), position, diameter, name (possibly
// empty) with a generated name for use when it is, incoming and outgoing
// transition indices, a run instance and action indices.
class qel_tpen_etat {
public:
    qel_tpen_etat();
    qel_tpen_etat(int kind, const String* name, double x, double y, const qel_run_instance& run,
                  const std::list<int>* actions);
    qel_tpen_etat(int kind, const String* name, const double* x, const double* y,
                  const qel_run_instance* run, const std::list<int>* actions);

    // Kinds, positions, names, run instances or action lists differ.
    bool operator!=(const qel_tpen_etat& o) const;

    String mon_nom() const { return name_; }
    String un_nom() const { return name_.empty() ? generated_name_ : name_; }
    String convert_type() const;  // "NS", "FS" or ""
    double ma_posx() const { return x_; }
    double ma_posy() const { return y_; }
    double mon_diametre() const { return diameter_; }
    void change_ma_posx(double x) { x_ = x; }
    void change_ma_posy(double y) { y_ = y; }
    void change_mon_diametre(double d) { diameter_ = d; }
    void replace_nom(const String& name) { name_ = name; }

    std::list<int> mes_transitions_post() const { return post_; }
    std::list<int> mes_transitions_pre() const { return pre_; }
    void add_post_transition(int t) { post_.push_back(t); }
    void add_pre_transition(int t) { pre_.push_back(t); }
    void sup_post_transition(int t) { post_.remove(t); }
    void sup_pre_transition(int t) { pre_.remove(t); }
    void clear_pre_post_transitions();

    int32_t mon_ident_run() const { return run_.ident(); }
    String mes_renomages_param_run() const { return run_.renaming(); }
    void translate_ident_run(int offset);
    String renaming_signal_run_instance(const String& name) const;

    std::list<int> mes_actions() const { return actions_; }
    void add_action(int a) { actions_.push_back(a); }
    void efface_actions() { actions_.clear(); }
    bool existe_action(int a) const;
    // True when one of the state's actions has the text in the action table;
    // traces each action visited on stderr.
    bool existe_action(const String* action_table, const String& text) const;
    // Replaces old by new; the list comes out reversed.
    void replace_action(int old_index, int new_index);
    // Adds offset to every action index; the list comes out reversed.
    void translate_ident_actions(int offset);

    // Writes the state as a qel Star entry (no line end).
    void put_qel(std::ostream& os, const qel_tpen_fichier& file) const;
    // Writes the state as qv text (no line end); runs and actions are looked
    // up in the given tables of `nbr_runs` and `nbr_actions` entries.
    void put_qv(std::ostream& os, const qel_declaration_progs* runs, int nbr_runs,
                const String* actions, int nbr_actions) const;
    // Writes the state's XFig objects (circle, name, run, actions), each
    // line ended.
    void put_xfig(std::ostream& os, const qel_declaration_progs* runs, int nbr_runs,
                  const String* actions, int nbr_actions) const;

    friend std::ostream& operator<<(std::ostream& os, const qel_tpen_etat& s);

private:
    int32_t kind_;
    double x_, y_;
    double diameter_;
    String name_;
    String generated_name_;
    std::list<int> post_;
    std::list<int> pre_;
    qel_run_instance run_;
    std::list<int> actions_;
};

// One transition: kind (0 weak, 1 strong, 2 suspend, 3 normal termination),
// priority, guard, label position, bend points (x, y pairs), action indices,
// source and target state indices (-1 for none).
class qel_tpen_transition {
public:
    qel_tpen_transition();
    qel_tpen_transition(int source, int target, double label_x, double label_y);
    qel_tpen_transition(int source, int target, int kind, const std::list<double>& points,
                        double label_x, double label_y);
    qel_tpen_transition(int source, int target, int kind, const std::list<double>* points,
                        const double* label_x, const double* label_y, int priority,
                        const String* guard, const std::list<int>* actions);
    qel_tpen_transition(int source, int target, int kind, double label_x, double label_y,
                        int priority, const String& guard, const std::list<int>& actions);

    int32_t mon_type_trans() const { return kind_; }
    void modif_type_trans(int k) { kind_ = k; }
    int32_t ma_priorite() const { return priority_; }
    void modif_priorite(int p) { priority_ = p; }
    String ma_receptivite() const { return guard_; }
    void modif_receptivite(const String& g) { guard_ = g; }
    double posx_receptivite() const { return label_x_; }
    double posy_receptivite() const { return label_y_; }
    void modif_coords_condition(double x, double y) { label_x_ = x; label_y_ = y; }
    int32_t mon_ident_etat_amont() const { return source_; }
    void modif_ident_etat_amont(int s) { source_ = s; }
    int32_t mon_ident_etat_aval() const { return target_; }
    void modif_ident_etat_aval(int t) { target_ = t; }
    bool est_initiale() const { return source_ == -1; }
    void translate_ident_etats(int offset);

    std::list<int> mes_actions() const { return actions_; }
    // All or nothing: the list is copied, then takes the place of the old.
    void modif_actions(const std::list<int>& a) {
        std::list<int> copy(a);
        actions_.swap(copy);
    }
    void add_actions(const std::list<int>& a);
    bool existe_action(int a) const;
    bool existe_action(const String* action_table, const String& text) const;
    void replace_action(int old_index, int new_index);
    void translate_ident_actions(int offset);

    std::list<double> liste_positions() const { return points_; }
    // Moves bend point n (0-based); two error lines on stderr when there is none.
    void modif_coords_point(int n, double x, double y);
    void modif_coords_premier_point(double dx, double dy);
    void modif_coords_dernier_point(double dx, double dy);
    void translation_points(double dx, double dy);
    void add_point(double x, double y);
    // Lays the bend points and the label on the segment between the states.
    void aligne_points(const qel_tpen_etat* states);

    double posxmax() const;
    double posymax() const;
    double posxmin() const;
    double posymin() const;
    // 1 when the guard holds "/", else 0 when its brackets balance, else 2.
    int test_syntaxe_receptivite() const;

    // Writes the transition as a qel Transition entry (no line end).
    void put_qel(std::ostream& os, int model_kind) const;
    // Writes the transition as qv text (no line end); states and actions are
    // looked up in the given tables.
    void put_qv(std::ostream& os, const qel_tpen_etat* states, int nbr_states,
                const String* actions, int nbr_actions) const;
    // Writes the transition's XFig polyline and its text object; the text
    // line is left without its line end. Nothing for a transition with no
    // point to draw.
    void put_xfig(std::ostream& os, const qel_tpen_etat* states, int nbr_states,
                  const String* actions, int nbr_actions) const;

private:
    int32_t kind_;
    int32_t priority_;
    String guard_;
    double label_x_, label_y_;
    std::list<double> points_;
    std::list<int> actions_;
    int32_t source_, target_;
};

// ---------------------------------------------------------------------------
// The file object

class qel_tpen_fichier {
public:
    qel_tpen_fichier();
    qel_tpen_fichier(const qel_tpen_fichier& o);
    // All or nothing: a copy that throws leaves the object as it was.
    qel_tpen_fichier& operator=(const qel_tpen_fichier& o);
    // The reader's constructor; note that sensors come second here.
    qel_tpen_fichier(const String* module, int kind, const std::list<String>* types,
                     const std::list<qel_declaration_variables>* inputs,
                     const std::list<qel_declaration_variables>* sensors,
                     const std::list<qel_declaration_variables>* outputs,
                     const std::list<qel_declaration_variables>* locals,
                     const std::list<qel_declaration_variables>* variables,
                     const std::list<qel_declaration_progs>* runs,
                     const std::list<qel_declaration_functions>* functions,
                     const std::list<qel_declaration_constants>* constants,
                     const std::list<qel_declaration_pres>* pres,
                     const std::list<String>* actions);
    virtual ~qel_tpen_fichier();

    // Model kind: -1 undefined, 0 basic, 1 par_automata, 2 pallido, 3 synccharts.
    virtual int mon_modele() const { return model_; }
    // Sets the model kind and reshapes the declaration tables for it.
    virtual void def_modele(int kind);

    String mon_nom_module() const { return module_; }
    void def_nom_module(const String& name);
    void set_encapsulation() { encapsulated_ = 1; }
    int encapsulated() const { return encapsulated_; }
    void change_modif_signature();
    int32_t modif_signature() const { return signature_; }

    void raj_pre_post_transitions() { internal_raj_pre_post_transitions(); }
    // Recomputes the connected components (left alone for models 0 and -1).
    void update_simple_connexite();
    const std::list<std::list<int>>& composantes_connexes() const { return components_; }

    // Counts.
    int nbr_types() const { return count(types_); }
    int nbr_inputs() const { return count(inputs_); }
    int nbr_outputs() const { return count(outputs_); }
    int nbr_locals() const { return count(locals_); }
    int nbr_progs_externes() const { return count(runs_); }
    int nbr_actions() const { return count(actions_); }
    int nbr_etats() const { return count(states_); }
    int nbr_transitions() const { return count(transitions_); }
    int capacite_transitions() const { return transition_capacity_; }

    // Live tables: valid until that table changes; null when empty.
    String* ma_table_types() { return live(types_); }
    qel_declaration_variables* ma_table_inputs() { return live(inputs_); }
    qel_declaration_variables* ma_table_outputs() { return live(outputs_); }
    qel_declaration_variables* ma_table_locals() { return live(locals_); }
    qel_declaration_progs* ma_table_progs_externes() { return live(runs_); }
    String* ma_table_actions() { return live(actions_); }
    qel_tpen_etat* ma_table_etats() { return live(states_); }
    qel_tpen_transition* ma_table_transitions() { return live(transitions_); }

    // Indexed reads: out of range, two lines on stderr and a neutral result.
    String nom_input(int i) const;
    String type_input(int i) const;
    String nom_output(int i) const;
    String type_output(int i) const;
    String nom_local(int i) const;
    String type_local(int i) const;
    String nom_module_prog_externe(int i) const;
    String nom_fichier_prog_externe(int i) const;
    String chemin_prog_externe(int i) const;
    String action(int i) const;
    String nom_etat(int i) const;
    String receptivite_transition(int i) const;
    int nbr_actions(int state) const;

    // Searches by name: first match, -1 when none.
    int ident_output(const char* name) const { return ident_output(String(name)); }
    int ident_output(const String& name) const;
    int ident_local(const char* name) const { return ident_local(String(name)); }
    int ident_local(const String& name) const;
    int ident_action(const String& text) const;
    int ident_etat(const String& name) const;
    // Index of the run of that module name, appending one when there is none.
    int ident_et_add_prog_externe(const String& name);

    void add_type(const char* type) { add_type(String(type)); }
    void add_type(const String& type);
    std::set<String> ens_entrees(const String& type) const;
    int nbr_inputs_bool() const;
    std::list<int> liste_etats_puits() const;
    std::list<int> ident_etats_pre(int state) const;
    std::list<int> ident_etats_post(int state) const;
    // Replaces every whole-word occurrence of the signal's name in the guards by "1".
    void element_neutre_transitions(const qel_declaration_variables& signal);
    void efface_table_inputs();
    void efface_table_locals();
    void parse_etats(const std::list<qel_tpen_etat>& states);
    void parse_transitions(const std::list<qel_tpen_transition>& transitions);
    void clear();

    // Editing.
    void add_fin_etat(const qel_tpen_etat& state);
    void add_fin_transition(const qel_tpen_transition& transition);
    void add_fin_input(const qel_declaration_variables& d);
    void add_fin_local(const qel_declaration_variables& d);
    void add_fin_output(const qel_declaration_variables& d);
    void add_fin_pre(const qel_declaration_pres& p);
    void add_fin_action(const String& text);
    void add_fin_progs_externes(const qel_declaration_progs& p);
    void add_bootstate();
    void internal_raj_pre_post_transitions();
    void sup_etat(int s);
    void sup_transition(int t);
    void sup_output(int o);
    void sup_action(int a);
    void replace_transition(int t, const qel_tpen_transition& transition);
    void replace_action(int old_index, int new_index);
    void normalise_diametre_etats();
    void homogenise_boucles_etat(int s);
    void internal_raj_actions();

    // Writes the object as qel text into the file, with `module` as the
    // module name of its header. Returns true when the file was written;
    // false, with a line on stderr naming the file, when it could not be
    // (a model kind below 0 writes nothing and returns false).
    bool put_qel(const String& file_name, const String& module) const;
    // Writes the qel text on a stream; false when the model kind is below 0.
    bool put_qel(std::ostream& os, const String& module) const;

    // Table dump: every table of the file with French labels, on the stream.
    void put(std::ostream& os) const;

    // Guard checks. `expression_valide` tells whether a guard is well formed
    // over the declared names (a check of structure: undeclared names pass).
    // `test_determinisme` reports, state by state, the input situations in
    // which no transition can fire (basic and par_automata models) and those
    // in which two can; 1 when it found nothing. The auto-completion form
    // reads the priorities from the guard texts, reports non-determinism on
    // stderr and completes each incomplete state with a self-loop. The
    // covers of the findings step down from level 2 to 1 to 0 past their
    // bounds (noted on stderr); a finding whose disjoint cover passes its
    // bound is reported without its text, and a self-loop whose guard would
    // pass it is not added (the result is then 0). The texts of one call
    // share one budget of work as well: a finding asked for once it is
    // spent is named without its text (its state, and the two transitions
    // of an overlap by their indices in the table); the self-loops' guards
    // count against it but are written whatever it holds.
    // The diagrams that the checks build for one state (its guards
    // restricted by those that take precedence, their disjunction and
    // their pairs' conjunctions) have a node budget: a state past it is
    // named as not checked, "too large" (and not completed, in the
    // auto-completion form, when its gap was not worked out), the result
    // is 0, and the check goes on with the next state.
    bool expression_valide(const String& guard) const;
    int test_determinisme(String& report) const;
    int test_determinisme_avec_auto_completion();
    // For tests: sets the node budget of one state's diagrams in the checks
    // of every file object (0 or less: the default); returns the one before.
    static int64_t set_state_node_budget(int64_t nodes);

    // Declaration checks, 1 when they find nothing. The first reads the qel
    // file of every run and compares its inputs and outputs with the run's;
    // the second reports names declared in two signal families and pres that
    // do not agree with their signal's type or initial constant.
    int test_external_progs_io(String& report) const;
    int test_exclusion_ES_et_coherence_type_definition_pre(String& report) const;

    // Esterel writer: the automaton as one Esterel v5 module named `module`,
    // each state under an Esterel identifier made from its name. Returns
    // false, with a line on stderr naming the file, when the file could not
    // be written, or when the module name or a signal is not an Esterel
    // identifier (the file is then left as it was).
    bool put_strl5(const String& file_name, const String& module) const;
    // Writes the block of state s of component j of the module, the states
    // written under `names` (by state index).
    void put_strl5_handling_star(std::ostream& os, int s, int j, const String& module,
                                 const std::vector<String>& names) const;
    // The transition indices in priority order: 0, 1, 2, ..., then -1;
    // equal priorities keep their order.
    std::list<int> sort_transitions_list(const std::list<int>& transitions) const;

    // qv writer: the automaton as a qv module named `module`, each state
    // under a qv identifier made from its name; false, with a line on
    // stderr, when the file could not be written, or when the module name, a
    // signal or a pre is not a qv identifier (the file is then left as it was).
    bool put_qv(const String& file_name, const String& module) const;

    // XFig writer: the drawing as an XFig 3.2 file (the module name is not
    // used); false, with a line on stderr, when it could not be written.
    bool put_xfig(const String& file_name, const String& module) const;
    // Extents of the drawing: largest state x (at least 0) plus 10, and
    // largest state y (at least 0).
    double largueur_max() const;
    double hauteur_max() const;
    // Connected components: their number, the states of the n-th (empty when
    // there is none), and the extents of each in component order.
    int nombre_SC() const;
    std::list<int> SC_liste_etats(int n) const;
    std::list<double> SC_xmax() const;
    std::list<double> SC_ymax() const;
    std::list<double> SC_xmin() const;
    std::list<double> SC_ymin() const;

private:
    // Makes the change on a copy of the object, then takes the copy's
    // tables in place of its own: a change that throws leaves the object as
    // it was (and puts back the state names it drew).
    template <class Change>
    void all_or_nothing(Change change);
    // Exchanges every table and field with o's; asks for nothing.
    void swap_tables(qel_tpen_fichier& o) noexcept;
    // The connected components of the graph as it stands.
    std::list<std::list<int>> connected_components() const;

    // Writes the qv component module of component j, whose states are
    // `component`, with the state table `states` (the states under the
    // names the file writes).
    void put_qv_component(std::ostream& os, const String& module, int j,
                          const std::list<int>& component,
                          const std::vector<qel_tpen_etat>& states) const;
    // For the Esterel and qv writers: whether a name that the writer would
    // write as it is (the module name, a signal, a pre in qv) cannot be
    // written in the language, or a signal has the name of one of
    // `framing`, the module's own signals; the first such name is reported
    // on stderr with the file that is not written. Then the identifiers of
    // the states by state index, none written like one of `signals`.
    bool refuses_names(qel_language language, const String& file_name, const String& module,
                       const std::set<String>& framing) const;
    std::vector<String> written_state_names(qel_language language,
                                            const std::set<String>& signals) const;

    template <class T>
    static int count(const std::vector<T>& v) { return static_cast<int>(v.size()); }
    template <class T>
    static T* live(std::vector<T>& v) { return v.empty() ? nullptr : v.data(); }
    // True when i is a state index.
    bool is_state(int i) const { return i >= 0 && i < nbr_etats(); }

    std::vector<qel_tpen_etat> states_;
    int32_t transition_capacity_ = 8;
    std::vector<qel_tpen_transition> transitions_;
    std::list<std::list<int>> components_;
    std::vector<String> types_;
    std::vector<qel_declaration_variables> inputs_, outputs_, locals_, variables_, sensors_;
    std::vector<qel_declaration_progs> runs_;
    std::vector<qel_declaration_functions> functions_;
    std::vector<qel_declaration_constants> constants_;
    std::vector<qel_declaration_pres> pres_;
    std::vector<String> actions_;
    String module_;
    int32_t model_ = -1;
    int32_t encapsulated_ = 0;
    int32_t signature_ = 0;
};

template <class Change>
void qel_tpen_fichier::all_or_nothing(Change change) {
    const qel_norm_names_drawn names_before = qel_norm_names_drawn_now();
    try {
        qel_tpen_fichier next(*this);
        change(next);
        swap_tables(next);
    } catch (...) {
        qel_norm_names_drawn_restore(names_before);
        throw;
    }
}

// ---------------------------------------------------------------------------
// Writers' helpers

// Esterel: the table whose priorities `compare_prio` reads, set by
// `sort_transitions_list` before each sort.
extern const qel_tpen_transition* table_transitions_prio;
// True when transition a goes before transition b in priority order.
bool compare_prio(int a, int b);
// The Esterel expression of a guard: "#" becomes "immediate ", a priority at
// its head ("<" digits, "other" or "default" ">") is dropped, a text with a
// connective goes between "[" and "]", "1" becomes "tick".
String strl5_recept(const String& guard);

// qv: true when the guard holds "#", "<", ">", "<=", ">=", "==" or "!=".
bool data_QV_expression(const String& guard);

// XFig: moves the point (*px, *py) by r toward (ox, oy), snapping nearly
// vertical and nearly horizontal segments.
void frontieres_corrections(double ox, double oy, double r, double* px, double* py);

#endif

// Bddexpression.h: Boolean equations held as BDDs in an equation forest.
//
// A `Bddexpression` gives one variable of a BDD manager a function (its
// right member, a `bdd` of the same manager), or, when it is abstract, a
// call of a named definition. A `Bddexpressionwood` holds every equation of
// one automaton over one manager, indexed by the order index of the defined
// variable, with the readers of every variable (the users table) and the
// late dates; it dates the equations by causality and writes their bodies
// in the syntax of every target.
//
// Indices are order indices of the forest's manager (0 at the top of the
// order); the abstract constructors alone take a variable by creation id.
// A forest owns the equations registered in it: register only equations
// created with `new`.
#ifndef BDDEXPRESSION_H
#define BDDEXPRESSION_H

#include <cstdint>
#include <iosfwd>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Stringpp.h"
#include "bddpp.h"
#include "index_set.h"

class Bddexpressionwood;

// Scratch that a forest lends to its walks and writers (see
// scratch_lease.h), and what frees it.
struct path_reach;
namespace statement_gather {
struct gathered;
}
struct forest_scratch_free {
  void operator()(path_reach* p) const;
  void operator()(statement_gather::gathered* p) const;
};

class Bddexpression {
public:
  Bddexpressionwood* wood;           // null for a detached equation
  String name;                       // the equation's own name
  bdd BddVar;                        // the defined variable (positive literal)
  int abstraction;                   // 1: the right member is ExpDef()
  String ExpDef;                     // name of the abstract definition
  bdd BddExp;                        // the right member
  int32_t W;                         // weight, 1 on construction
  index_set dependances;             // indices the right member reads
  int32_t EarlyDate;                 // level counted from the inputs
  int UserType;                      // 1: output or register equation

  // Detached and abstract, or attached to F without being registered.
  Bddexpression();
  explicit Bddexpression(Bddexpressionwood* F);
  // Ordinary equations: registered in F (when given), then the late date.
  Bddexpression(const String& name, Bddexpressionwood* F, const bdd& var, const bdd& exp,
                int32_t early, int32_t late);
  Bddexpression(const String& name, Bddexpressionwood* F, const bdd& var, const bdd& exp,
                int32_t early, int32_t late, int user_type);
  Bddexpression(Bddexpressionwood* F, const bdd& var, const bdd& exp, int32_t early,
                int32_t late);  // named after the variable
  // Ordinary when exp_def is empty, else abstract with no reads.
  Bddexpression(const String& name, Bddexpressionwood* F, const bdd& var, const bdd& exp,
                const String& exp_def, int32_t early, int32_t late, int user_type);
  // Abstract equations of the variable of creation id `id`, with the given
  // reads and (for the pointer forms) the given readers.
  Bddexpression(int32_t id, Bddexpressionwood* F, std::set<int32_t>* readers,
                std::set<int32_t>* reads, int32_t early, int32_t late);
  Bddexpression(int32_t id, Bddexpressionwood* F, std::set<int32_t>* readers,
                std::set<int32_t>* reads, const String& exp_def, int32_t early, int32_t late);
  Bddexpression(int32_t id, Bddexpressionwood* F, const std::set<int32_t>& reads,
                const String& exp_def, int32_t early, int32_t late);

  // Copies (not registered): in the same forest, into another forest over
  // the same variables, and into a target forest where it is registered.
  Bddexpression(const Bddexpression& src);
  Bddexpression(Bddexpression& src);
  Bddexpression(Bddexpressionwood* F, const Bddexpression& src);
  Bddexpression(Bddexpressionwood* source, Bddexpressionwood* target, const Bddexpression& src);
  Bddexpression& operator=(const Bddexpression& src);
  Bddexpression& operator=(Bddexpression& src);
  ~Bddexpression() = default;

  // Accessors.
  int getUserType() const { return UserType; }
  void setUserType(int t) { UserType = t; }
  int32_t getW() const { return W; }
  void setW(int32_t w) { W = w; }
  void setAbstraction(int a) { abstraction = a; }
  String getExpDef() const { return ExpDef; }
  void setExpDef(const String& d);
  String my_bddname() const;
  int32_t getLateDate() const;
  void setLateDate(int32_t d);
  void setBddexpressionwood(Bddexpressionwood* F);

  // Dependences.
  void internal_build_dependances();
  void internal_build_dependances(bddpp_manager* m);
  void build_normal_dependances();
  std::set<int32_t> set_of_index_used_variables() const;  // reads and own index
  void add_specific_var_dependance(int32_t d);

  // Members of a detached equation.
  void setBddVar(bddpp_manager* m, const bdd& f);
  void setBddExp(bddpp_manager* m, const bdd& f);

  // Right member of an attached equation (the users table follows).
  void setBddExp(const bdd& f);
  void append_or_exp(const bdd& f);
  void append_and_exp(const bdd& f);
  void setBddExp(const bdd& f, int32_t early, int32_t late);
  void append_not_exp();

  // "<name> x = sum  weight: W usertype: T".
  String debug_in_string() const;

  // Body writers of one equation (the forest writers frame them); the
  // append forms add the same text to a string.
  void append_basic_doc(String& text, int level) const;
  void append_esterel(String& text, int level) const;
  void append_systemc(String& text, int level) const;
  void append_latex(String& text, int level) const;
  void put_basic_doc(std::ostream& out, int level) const;
  void put_esterel(std::ostream& out, int level) const;
  void put_systemc(std::ostream& out, int level) const;
  void put_latex(std::ostream& out, int level) const;
  void put_c(std::ostream& out, const String& array, std::list<String>& outputs,
             const String& prefix, const String& suffix) const;
  void put_vhdl(std::ostream& out, const String& array, std::list<String>& outputs) const;
  // The same with the names of the outputs in a hash set, which a forest
  // writer builds once for all its equations.
  using name_set = std::unordered_set<String>;
  void put_c(std::ostream& out, const String& array, const name_set& outputs,
             const String& prefix, const String& suffix) const;
  void put_vhdl(std::ostream& out, const String& array, const name_set& outputs) const;
  // The same appended to `text`: the forest writers gather their bodies in
  // memory. The cover forms write `text` on to `out` and empty it when a
  // cover makes it long (see bddpp_manager::Write_sop).
  void put_basic_doc(String& text, std::ostream& out, int level) const;
  void put_esterel(String& text, std::ostream& out, int level) const;
  void put_systemc(String& text, std::ostream& out, int level) const;
  void put_latex(String& text, std::ostream& out, int level) const;
  void put_c(String& text, const String& array, const name_set& outputs, const String& prefix,
             const String& suffix) const;
  void put_vhdl(String& text, const String& array, const name_set& outputs) const;

  // --- Loop breaking: splits the equation on the variable at index a into
  // a copy for a true and a copy for a false; -3 twice when nothing is done.
  void Shannon_expand(int32_t a, int32_t& out_true, int32_t& out_false);

  // Further writers of one equation: compiled qvc lines, BLIF blocks, array
  // and tree forms, node-sharing Lustre, doc, C, C#, Arduino and VHDL
  // process forms. Numberings are indexed by variable index; node names
  // carry global ids. None of them ends its last line.
  void put_qvc_0_3_0(std::ostream& out, const int32_t* numbering, int level) const;
  void put_qvc_2_0_4(std::ostream& out, const int32_t* numbering) const;
  void put_qvc(std::ostream& out, const int32_t* numbering) const;
  void put_lustre_compatibilite(std::ostream& out, int level) const;
  void put_blif(std::ostream& out, const String& prefix) const;
  void put_cat(std::ostream& out, const String& array, int level) const;
  void put_tree(std::ostream& out) const;
  void put_lustre(std::ostream& out, const String& prefix) const;
  void put_lustre_arrayless(std::ostream& out, const String& prefix) const;
  void put_doc(std::ostream& out, const String& prefix) const;
  // Sets table[g] for every node the Lustre forms define for this equation
  // (entries at `length` or beyond are left alone; a negative length: no
  // bound).
  void Lustre_writing_node_used(int* table) const;
  void Lustre_writing_node_used(int* table, int length) const;
  void put_c(std::ostream& out, const String& array, std::list<String>& pointers) const;
  void put_csharp(std::ostream& out, const String& array, int indent) const;
  void put_csharp(std::ostream& out, const String& array) const;
  void put_csharp(std::ostream& out, const String& array, const String& prefix,
                  const String& suffix, int indent) const;
  void put_csharp(std::ostream& out, const String& array, const String& prefix,
                  const String& suffix) const;
  void put_ino_grafcet(std::ostream& out, const String& array, std::list<String>& outputs,
                       const String& prefix, const String& suffix, const int* calls) const;
  void put_vhdl_drune(std::ostream& out, const String& s, std::list<String>& outputs) const;

private:
  friend class Bddexpressionwood;
  bool Writable() const;  // a forest, a variable and a right member
  // The common part of the ordinary constructors with a forest.
  void Attach_ordinary(const bdd& var, const bdd& exp, int32_t late);
  void Store_late_date(int32_t late);
  void Copy_from(const Bddexpression& src);
  // The order indices the right member (or f, when given) reads in m now.
  void Read_dependances(bddpp_manager* m, index_set& reads, const bdd* f = nullptr) const;
  void Replace_right_member(int operation, const bdd& f);
};

bool operator==(const Bddexpression& a, const Bddexpression& b);
bool operator!=(const Bddexpression& a, const Bddexpression& b);
std::ostream& operator<<(std::ostream& out, const Bddexpression& e);

class Bddexpressionwood {
public:
  int common_bdd_manager;                  // nonzero: the manager is shared
  bddpp_manager* manager;
  std::set<int32_t> exp_ids;               // indices that have an equation;
                                           // a change goes with exp_ids_changed()
  int32_t nb_bdd_vars;                     // indices the tables cover
  int32_t length;                          // capacity of the tables
  std::vector<Bddexpression*> exp_table;   // by index, null: no equation
  std::vector<index_set> users;            // by index: who reads it
  std::vector<int32_t> LateDate;           // by index
  int32_t nb_level;                        // date levels; 0: undated

  Bddexpressionwood();
  // Takes m over; when the construction fails, m stays with the caller.
  explicit Bddexpressionwood(bddpp_manager* m);
  ~Bddexpressionwood();

  // Readers of the members.
  int32_t exp_number() const { return static_cast<int32_t>(exp_ids.size()); }
  int32_t Nb_bdd_vars() const { return nb_bdd_vars; }
  int32_t Nb_level() const { return nb_level; }
  Bddexpression** Exp_table() { return exp_table.data(); }
  void update_nb_level(int32_t v) { nb_level = v; }
  // To be called after a change of exp_ids made outside the operations of
  // the forest (exp(n) goes on from the position it found last).
  void exp_ids_changed() { ++ids_stamp_; }

  // Variables.
  void update_bdd_vars();
  // Room for `count` variables in all, made at once in the manager (whose
  // names take `name_bytes` bytes) and in the tables, which double
  // otherwise as the variables come.
  void Reserve_variables(int32_t count, size_t name_bytes);
  bdd New_var_last(const String& name);
  int32_t Index_new_var_last(const String& name);

  // Registration.
  void learn_expression(Bddexpression* e);
  void learn_abstract_expression(Bddexpression* e, std::set<int32_t>* readers = nullptr);

  // Lookups.
  Bddexpression* exp_by_index(int32_t i);
  Bddexpression* exp_by_bdd(const bdd& x);
  Bddexpression* exp_by_bddname(const String& s);
  Bddexpression* exp_by_name(const String& s);
  int32_t Index_exp_by_name(const String& s);
  String Name_exp_by_index(int32_t i);
  String Name_exp_by_bdd(const bdd& x);
  String Bddname_exp_by_index(int32_t i);
  String Bddname_exp_by_bdd(const bdd& x);
  Bddexpression* exp(int n);
  void append_not_expression(int32_t i);

  // Removal and clean-up.
  void forget_expression_by_bddid(int32_t i);
  void absolute_forget_expression_by_bddid(int32_t i);
  void clean(std::set<int32_t>& keep);
  void clean(std::list<int32_t>& keep);

  // Whole forest.
  void internal_global_build_dependances();
  std::set<int32_t> Set_of_index_used_variables();

  // Diagnostics: the statistics block (levels and emission orders), then,
  // for the stream printer, every variable with its equation and dates.
  void stat(std::ostream& out) const;

  // Causality dates and emission order.
  int32_t compute_dates();
  int32_t compute_dates(std::list<int32_t>& ids);
  void early_propagation(int32_t i, int32_t depth);
  void late_propagation(int32_t i, int32_t depth);
  std::list<int32_t> loop_detection();
  std::list<int32_t> earliest_sort() const;
  // The indices of earliest_sort() in a vector.
  std::vector<int32_t> emission_order() const;
  std::list<int32_t> latest_sort() const;
  // The names of the equations that lie on a combinational cycle (each
  // reads itself through other equations), by ascending index.
  std::list<String> cycle_names();

  // Critical paths and dependence closures.
  std::set<int32_t> up_dependances(int32_t i, int32_t depth, std::set<int32_t>& acc);
  std::set<int32_t> down_dependances(int32_t i, int32_t depth, std::set<int32_t>& acc);
  int32_t up_critical_path(int32_t i, int32_t depth, int32_t w);
  int32_t down_critical_path(int32_t i, int32_t depth, int32_t w);
  // Composes the equation of i into its readers and leaves i unread.
  void useless_local(int32_t i);

  // Body writers: every equation in emission order.
  // The sum-of-products writers stream each cover cube by cube. An
  // equation's level is decided once for all of them: a cover that stepped
  // down to a lower level (see bddpp_manager::Set_cover_level_bounds) is
  // appended to covers_stepped_down, and the next writers asking the same
  // level of the same right member ask the level written straight away.
  // When the manager gives a cover up (past its level-0 bound), the writer
  // stops after that equation and keeps its variable in cover_given_up_for
  // (emptied at its start); that is decided too: a next writer asking the
  // same level, whose body would hold the same cover, names the same
  // equation at once and writes nothing. Both name the variables by their
  // handles, so that the caller names them after the writer's renaming of
  // the variables ends; it empties covers_stepped_down.
  void Put_basic_doc(std::ostream& out, int level);
  void Put_esterel(std::ostream& out, int level);
  void Put_systemc(std::ostream& out, int level);
  void Put_latex(std::ostream& out, int level);
  struct stepped_down_cover {
    bdd var;      // the variable the equation defines
    int asked;    // the level asked
    int written;  // the level written
  };
  bdd cover_given_up_for;
  std::vector<stepped_down_cover> covers_stepped_down;
  void Put_c(std::ostream& out, const String& array, std::list<String>& outputs,
             const String& prefix, const String& suffix);
  // The statement lines of Put_c's body (the nodes' and the equations'),
  // and those of them that branch, counted without writing them. Put_c's
  // own count agrees when no variable's name holds a line end or "|",
  // whatever the array, prefix and suffix texts made of identifiers.
  void Count_c(int64_t& statements, int64_t& branching);
  void Put_vhdl(std::ostream& out, const String& array, std::list<String>& inputs,
                std::list<String>& outputs, std::list<String>& resets,
                std::list<String>& updates);

  // --- Variable insertion, forest copies, simplifications, loop breaking,
  // instance inclusion and diagnostics.

  // A new variable inside the order (before or after a variable), the
  // tables renumbered; returns its literal.
  bdd New_var_before_by_bdd(const bdd& x, const String& name);
  bdd New_var_before_by_index(int32_t i, const String& name);
  bdd New_var_after_by_bdd(const bdd& x, const String& name);
  bdd New_var_after_by_index(int32_t i, const String& name);
  // Renumbers the tables after the manager inserted one variable at index s.
  void update_bdd_vars(int32_t s);
  // Copies of a whole forest (with its own copy of the manager's variables,
  // or on the same manager when it is shared).
  explicit Bddexpressionwood(Bddexpressionwood* src);
  Bddexpressionwood(const Bddexpressionwood& src);
  Bddexpressionwood(Bddexpressionwood& src);
  Bddexpressionwood& operator=(const Bddexpressionwood& src);
  Bddexpressionwood& operator=(Bddexpressionwood& src);

  // Simplifications; an equation whose user type is in `kept` is never
  // deleted by the operation that takes the list.
  void constants_propagation(std::list<int>& kept);
  void constants_propagation();
  int global_tautology();
  void suppress_locals(std::list<int>& kept);
  void suppress_locals();
  void suppress_local(int32_t i);
  void suppress_wires(std::list<int>& kept);
  void suppress_wires();
  void reduce_expressions(const bdd& care, std::list<int>& kept);
  void reduce_expressions(const bdd& care);
  void reduce_expressions_when_var_forgotten_by_exist_op(int32_t i);
  void reduce_expressions_when_var_forgotten_by_forall_op(int32_t i);
  bdd reduce_proposition_by_assertion();
  int32_t reduce_proposition_by_variable();

  // Expands the looping equations on candidate variables until no cycle is
  // left; returns the created variables, status 1 when no cycle is left.
  std::set<int32_t> loop_breaking(std::set<int32_t> candidates, int& status);

  // Takes in a copy of every equation of `other` under new names (each name
  // followed by suffix, or renamed through the map).
  void Include_wood_instance(Bddexpressionwood& other, String& suffix);
  void Include_wood_instance(Bddexpressionwood& other, std::map<String, String>* renaming);

  // Diagnostics: the dependence tree of one variable, and the readers
  // table checked against the equations' reads (on the error stream).
  void stat_early_dep(std::ostream& out, int32_t v);
  void internal_stat_early_dep(std::ostream& out, int32_t v, int depth,
                               std::list<int32_t>& visited);
  void coherence_dependances_check(std::ostream& out) const;

  // Further forest writers. The compiled qvc forms and the dependence
  // table go by ascending variable index and write the variables under the
  // caller's numbering (-1, or any negative number for the table: left
  // out); the others go by emission order and share the decision nodes of
  // the right members, each node defined once per call.
  void Put_qvc_0_3_0(std::ostream& out, const int32_t* numbering, int level, int comments);
  void Put_qvc_2_0_4(std::ostream& out, const int32_t* numbering, int comments);
  void Put_qvc(std::ostream& out, const int32_t* numbering, int comments);
  void Put_qva(std::ostream& out, const int32_t* numbering, const std::set<int32_t>& shown,
               int unused, String file);
  void Put_qva(std::ostream& out, const int32_t* numbering, const std::set<int32_t>& shown,
               int unused);
  void Put_blif(std::ostream& out, const String& prefix);
  void Put_blif(std::ostream& out, const String& prefix, const int* keep);
  void Put_cat(std::ostream& out, const String& array, int level);
  void Put_lustre(std::ostream& out, const String& prefix);
  void Put_lustre_arrayless(std::ostream& out, const String& prefix);
  void Put_doc(std::ostream& out, const String& prefix);
  // Sets table[0 .. length - 1] to 0, then to 1 at the global id of every
  // node that the Lustre forms define.
  void Lustre_writing_node_used(int length, int* table);
  void delete_prefixe_names(const String& prefix);
  void Put_c(std::ostream& out, const String& array, std::list<String>& pointers);
  void Put_csharp(std::ostream& out, const String& array, int indent);
  void Put_csharp(std::ostream& out, const String& array);
  void Put_csharp(std::ostream& out, const String& array, const String& prefix,
                  const String& suffix, int indent);
  void Put_csharp(std::ostream& out, const String& array, const String& prefix,
                  const String& suffix);
  void Put_ino_grafcet(std::ostream& out, const String& array, std::list<String>& outputs,
                       const String& prefix, const String& suffix, const int* calls);
  void Put_vhdl_drune(std::ostream& out, const String& s, std::list<String>& inputs,
                      std::list<String>& outputs, std::list<String>& resets,
                      std::list<String>& clocks);

private:
  // --- Helpers of the block above.
  // base itself when no variable of the manager is named so, else the
  // first of base "_1", base "_2" ... that none is.
  String Free_var_name(const String& base) const;
  // The manager's current names, while an operation that creates many
  // variables runs (null otherwise: Free_var_name then scans the names).
  std::unordered_set<std::string>* current_names_ = nullptr;
  void Keep_current_names(std::unordered_set<std::string>& names);
  // The tables, put back as they were when an inclusion fails.
  struct tables_kept;
  void Put_back(tables_kept& kept) noexcept;
  void Copy_forest(const Bddexpressionwood& src);
  void Swap_contents(Bddexpressionwood& o) noexcept;
  struct insertion;
  void Prepare_insertion(int32_t s, insertion& next);
  void Commit_insertion(int32_t s, insertion& next);
  void Release_all();
  bool Suppressible(int32_t i) const;
  void Suppress_equation(int32_t i);
  void Reduce_all(int operation, const bdd& f, std::list<int>& kept);
  void Include(Bddexpressionwood& other, const String* suffix,
               std::map<String, String>* renaming);
  void Include_steps(Bddexpressionwood& other, const String* suffix,
                     std::map<String, String>* renaming);

  // The levels decided for the covers that stepped down or were given up,
  // by equation: the right member and the level asked they were decided
  // for, and the level written (-1: given up).
  struct cover_decision {
    bdd function;
    int asked;
    int written;
  };
  std::unordered_map<const Bddexpression*, cover_decision> cover_decisions_;
  int Cover_level(const Bddexpression* e, int level) const;
  bool Cover_given_up(const Bddexpression* e, int level);
  bool Cover_given_up_before(int level);
  // Lets go of the covers' handles, before the manager goes.
  void Forget_covers();
  // Scratch kept from call to call, lent to one call at a time: the marks
  // of the critical paths' walks, the stream on which the writers gather
  // an equation's statements.
  std::unique_ptr<path_reach, forest_scratch_free> reach_scratch_;
  std::unique_ptr<statement_gather::gathered, forest_scratch_free> gathered_scratch_;

  friend class Bddexpression;
  // Equations that left the table without being destroyed (replaced by a
  // registration, dropped by clean): destroyed with the forest.
  std::unordered_set<Bddexpression*> retired_;
  // Changes of exp_ids, and where exp(n) found its last equation.
  uint64_t ids_stamp_ = 0;
  uint64_t rank_stamp_ = 0;
  size_t rank_size_ = 0;
  int rank_n_ = -1;
  int32_t rank_index_ = 0;

  void Allocate_tables(int32_t count, const char* who);
  void Grow_tables(int32_t count);
  void Register(Bddexpression* e, std::set<int32_t>* readers, bool abstract_form);
  void Retire(Bddexpression* e);
  bool Has_equation(int32_t i) const {
    return i >= 0 && i < nb_bdd_vars && exp_table[i] != nullptr;
  }
  // Dating: one pass in topological order; false when the forest has a
  // cycle or its dates reach the bound of the propagation.
  bool Date_in_topological_order();
  void Date_step(int32_t i, bool incremental);
};

std::ostream& operator<<(std::ostream& out, const Bddexpressionwood& w);

// Dates the forest: w->compute_dates().
int32_t PERT(Bddexpressionwood* w);

// --- Older dating of an array of equations by relaxation (PERT).
int32_t PERT_original_version(int32_t count, Bddexpression** eqs);
int32_t PERT_original_version(int32_t count, Bddexpression* eqs);
int learn_upstream_dependance(int32_t n, int32_t* E, Bddexpression& e, int* cycle);
int learn_downstream_dependance(int32_t n, int32_t* L, Bddexpression& e, int* cycle);
int32_t normalise_min_min(int32_t n, int32_t* E, int32_t* L);
// Writes "name:level " for the first count variables of m.
void affiche_level(int32_t count, bddpp_manager* m, const int32_t* levels);

// table[x] for every x of s.
std::set<int32_t> set_reencoding(const std::set<int32_t>& s, const int32_t* table);

#endif

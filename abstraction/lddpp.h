// lddpp.h: linear decision diagrams.
//
// An elementary constraint (ldd_constraint) is the strict inequality
// c_1 * x_1 + ... + c_n * x_n < k over the rational variables of one
// manager, or an abstracted Boolean atom. The manager (lddpp_manager) keeps
// its constraints in a table ordered by generalized_greater and makes each
// entry one Boolean variable of its BDD manager, table index = BDD order
// index; a linear decision diagram (ldd) is then simply a BDD of that
// manager.
#ifndef LDDPP_H
#define LDDPP_H

#include <cstdint>
#include <deque>
#include <list>
#include <ostream>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Stringpp.h"
#include "bddpp.h"
#include "g_rationnel.h"

class lddpp_manager;

// Thrown by the mode-1 cover of a diagram when working it out would take
// more steps than the manager's cover step bound.
class cover_too_large : public std::runtime_error {
 public:
  cover_too_large() : std::runtime_error("the cover of the diagram is too large") {}
};

// Counts the steps of one cover against a bound; Spend throws
// cover_too_large once they pass it. Nothing wraps: a bound below zero is
// zero, a negative count spends nothing, and the steps left never go below
// zero.
class cover_step_budget {
 public:
  explicit cover_step_budget(int64_t bound) : left_(bound > 0 ? bound : 0) {}
  void Spend(int64_t steps) {
    if (steps <= 0) return;
    if (steps > left_) {
      left_ = 0;
      throw cover_too_large();
    }
    left_ -= steps;
  }
  // The steps that may still be spent without passing the bound.
  int64_t Left() const { return left_; }

 private:
  int64_t left_;
};

// Ids by a 64-bit hash of what they stand for, in one array with linear
// probing (at most half full): a lookup reads one or two neighbouring slots
// instead of list nodes spread over the heap. Several ids may share a hash;
// the caller tells which one it looks for.
class hash_to_id_index {
 public:
  // The first id entered with this hash for which is_it(id) is true; -1
  // when there is none.
  template <class Predicate>
  int32_t Find(uint64_t hash, Predicate is_it) const {
    if (slots_.empty()) return -1;
    for (size_t i = hash & mask(); slots_[i].id >= 0; i = (i + 1) & mask())
      if (slots_[i].hash == hash && is_it(slots_[i].id)) return slots_[i].id;
    return -1;
  }
  void Insert(uint64_t hash, int32_t id);  // id >= 0
  // Takes out the entry of that hash and id, if there is one; asks for no
  // memory.
  void Erase(uint64_t hash, int32_t id) noexcept;
  // Room for one more id: the next Insert then asks for no memory. A
  // refusal leaves the index as it was.
  void Make_room_for_one();

 private:
  struct slot {
    uint64_t hash = 0;
    int32_t id = -1;  // -1: empty
  };
  size_t mask() const { return slots_.size() - 1; }
  void place(const slot& entry);
  std::vector<slot> slots_;  // a power of two of them, or none
  size_t used_ = 0;
};

// One elementary constraint: sum of coeffs[i] * x_i < constant (id -3), or an
// abstracted Boolean atom (id >= 0). Only the coefficients of the variables
// it names (the nonzero ones) are kept, so that its size does not grow with
// the manager's variables. A default-constructed constraint is detached: no
// manager and no coefficient.
class ldd_constraint {
 public:
  ldd_constraint();
  explicit ldd_constraint(lddpp_manager& m);
  ldd_constraint(lddpp_manager& m, const g_rationnel* c, const g_rationnel& k);
  ldd_constraint(const ldd_constraint& other) = default;
  ldd_constraint& operator=(const ldd_constraint& other) = default;
  ldd_constraint(ldd_constraint&& other) noexcept = default;
  ldd_constraint& operator=(ldd_constraint&& other) noexcept = default;
  ~ldd_constraint() = default;

  // Attaches a detached constraint to m; a second attachment is fatal.
  void define_ldd_manager(lddpp_manager& m);
  // Kept for the callers that give a constraint room for n variables: new
  // variables read zero without it.
  void update(int n);

  int32_t coeff_number() const;    // count of nonzero coefficients
  int32_t first_coeff_id() const;  // first nonzero index, -1 when none
  bool alone_variable(int v) const;
  String str() const;              // the text of the constraint

  lddpp_manager* ldd_manager() const { return manager_; }
  bool is_linear() const { return id_ == -3; }
  // Coefficient of variable i (zero for a detached constraint or a variable
  // it does not name).
  const g_rationnel& coeff(int i) const;
  // The nonzero coefficients, by ascending variable index.
  const std::vector<std::pair<int32_t, g_rationnel>>& named_coefficients() const {
    return coeffs_;
  }
  const g_rationnel& constant() const { return constant_; }
  int32_t id() const { return id_; }
  void set_id(int32_t id) { id_ = id; }

 private:
  int32_t attached_variables() const;  // the manager's variable count, 0 if detached

  lddpp_manager* manager_ = nullptr;
  std::vector<std::pair<int32_t, g_rationnel>> coeffs_;
  g_rationnel constant_;
  int32_t id_ = -3;
};

bool operator==(const ldd_constraint& a, const ldd_constraint& b);
bool operator!=(const ldd_constraint& a, const ldd_constraint& b);
bool operator<(const ldd_constraint& a, const ldd_constraint& b);
bool operator>(const ldd_constraint& a, const ldd_constraint& b);
// The order of the constraint table: true when a goes after b.
bool generalized_greater(const ldd_constraint& a, const ldd_constraint& b);
// True when a's coefficients are b's times -1 (constants not compared).
bool opposite_constraints(const ldd_constraint& a, const ldd_constraint& b);
String Ldd_version();

// Value handle of one linear decision diagram: one bdd of the manager.
class ldd {
 public:
  ldd() = default;
  ldd(const bdd& f) : function_(f) {}
  const bdd& as_bdd() const { return function_; }
  bool operator==(const ldd& o) const { return function_ == o.function_; }
  bool operator!=(const ldd& o) const { return function_ != o.function_; }

 private:
  bdd function_;
};

// The linear decision diagram manager. Linear forms are arrays of
// variables_capacity() rationals allocated with new[]; the caller owns them.
//
// The constraint table is kept as two parts: each constraint is stored once,
// at the creation number (variable id) of its BDD variable, and never moves;
// the order of the table is the BDD variable order, which the BDD manager
// keeps both ways (order index <-> variable id), in chunks that let an
// insertion anywhere move some square root of the entries' count of ids.
// An insertion therefore moves no constraint, and a known constraint is
// found by a hash lookup of its normalised form.
class lddpp_manager {
 public:
  bddpp_manager bdd_manager;  // variables = the constraints, in table order

  lddpp_manager();
  explicit lddpp_manager(const std::list<String>& names);
  lddpp_manager(const lddpp_manager&) = delete;
  lddpp_manager& operator=(const lddpp_manager&) = delete;
  ~lddpp_manager() = default;

  int32_t nb_variables() const { return nb_variables_; }
  int32_t variables_capacity() const { return variables_capacity_; }
  int32_t ldd_constraint_number() const { return nb_constraints_; }
  int32_t constraint_counter() const { return constraint_counter_; }
  // The room of the table as if it were one array doubled when full: 128,
  // then 256 from the 129th constraint on, and so on.
  int32_t table_capacity() const { return table_capacity_; }
  bddpp_manager* Associated_bdd_manager() { return &bdd_manager; }
  // Table entry `index` (BDD order index), 0 <= index < ldd_constraint_number();
  // the reference stays valid for the manager's life.
  const ldd_constraint& Constraint_at(int32_t index) const {
    return constraint_of_variable(bdd_manager.Index_to_id(index));
  }
  // The table as one array in order: a copy made on the first call after a
  // change, valid until the next insertion or new rational variable.
  const ldd_constraint* My_ldd_constraint_table() const;

  // Rational variables. New_var_last gives the index of the variable of
  // that name, appending it when new (every constraint then reads 0 for it);
  // ID_variable_by_name gives -1 for an unknown name, Name_variable_by_id
  // "???" for an index out of range.
  int New_var_last(const String& name);
  int ID_variable_by_name(const String& name) const;
  String Name_variable_by_id(long i) const;

  // Linear forms; each result is a new array of variables_capacity() entries
  // owned by the caller, computed over the first nb_variables() entries of
  // the arguments (the others are zero in every form). An entry that leaves
  // the 64-bit range is "NaN" and raises the sticky overflow flag of
  // g_rationnel (g_rationnel_overflowed).
  g_rationnel* Ldd_linear_equation(const String& name);
  g_rationnel* Ldd_linear_equation_const_mult(const g_rationnel& k, const g_rationnel* v);
  g_rationnel* Ldd_linear_equation_add(const g_rationnel* a, const g_rationnel* b);
  g_rationnel* Ldd_linear_equation_sub(const g_rationnel* a, const g_rationnel* b);
  g_rationnel* Ldd_linear_equation_neg(const g_rationnel* v);

  // Constraints and diagrams.
  // Whether every coefficient of form is zero: form < k is then no
  // constraint but the constant 0 < k, given in *holds.
  bool Constant_comparison(const g_rationnel* form, const g_rationnel& k, bool* holds) const;
  // Table index of form < k once normalised, inserted when new; -1, with
  // nothing inserted, when the overflow flag of g_rationnel is raised after
  // the normalisation (callers clear it before their computation). The
  // form has a coefficient other than zero (see Constant_comparison).
  int Find_index_or_create_ldd_constraint(const g_rationnel* form, const g_rationnel& k);
  // Table index of the Boolean atom of that name, created ahead of the
  // linear constraints when new. An atom and the variable of a linear
  // constraint ("constrainT_" and its number) cannot share a name: the one
  // created second ends the process with a message.
  int Find_index_or_create_abstracted_ldd_constraint(const String& name);
  // A copy of table entry i; a detached constraint (and a message) when i is
  // out of range.
  ldd_constraint Constraint_by_index(int i) const;
  // A copy of the entry of d's top variable; fatal for a constant d.
  ldd_constraint Top_constraint(const ldd& d);
  // Bdd_ite and Bdd_to_literals of the BDD manager on the diagrams.
  ldd Ldd_ite(int sign, long index, const ldd& if_true, const ldd& if_false);
  void Ldd_to_literals(const ldd& d, std::list<int32_t>& positives,
                       std::list<int32_t>& negatives);
  // The diagram of a guard text; the zero function and a nonzero *error when
  // it does not parse (a message on the standard error stream). The
  // constraints read before a syntax error stay in the table. A read that
  // ends by an exception (out of memory, a node limit, cover_too_large)
  // takes back what it made before it passes the exception on: the
  // constraints it created leave the table, with their BDD variables and
  // the nodes over them, and the counter and the steps of the last reading
  // are as before it, so that the constraints created next take the
  // numbers they would have taken had it never run. The collections it ran
  // stay run.
  ldd Parse_expression(const String& text, int* priority, int* error);
  // The sum-of-products text of d over the constraint variable names.
  void Bdd_print_sop(const char* or_text, const char* and_text, const char* not_prefix,
                     const char* not_suffix, std::ostream& out, const ldd& d, int mode);
  String Bdd_print_sop_to_String(const char* or_text, const char* and_text,
                                 const char* not_prefix, const char* not_suffix,
                                 const ldd& d, int mode);

  // Reports and printers that write the constraints themselves (ldd_print.cpp).
  // The statistics dump of the manager: counts, variables and constraints.
  void Ldd_stats(std::ostream& out);
  // f as an indented if/else tree of constraint texts ("TRUE", "FALSE" at
  // the leaves), every shared sub-diagram in full each time it is reached;
  // the internal form writes no line end after its last line.
  void Basic_print_ldd_structure(std::ostream& out, const ldd& f);
  void internal_basic_print_ldd_structure(std::ostream& out, int indent, const ldd& f);
  void Real_print_ldd_structure(std::ostream& out, const ldd& f);  // placeholder line
  void Chars(char c, int n, std::ostream& out);  // c, n times
  // One product: each literal "(" prefix constraint suffix ")", in order
  // index order, joined by and_text, a negative one inside not_prefix and
  // not_suffix; "0" and "1" for the constants.
  String Print_product_to_String_pref_suff(const char* and_text, const char* not_prefix,
                                           const char* not_suffix, const ldd& cube,
                                           const char* prefix, const char* suffix);
  // The products of f's cover (Bdd_sop in that mode) joined by or_text; "0"
  // for an empty cover. Print_sop writes it with no prefix and suffix and
  // no line end.
  String Print_sop_to_String_pref_suff(const char* or_text, const char* and_text,
                                       const char* not_prefix, const char* not_suffix,
                                       const ldd& f, const char* prefix, const char* suffix,
                                       int mode);
  void Print_sop(const char* or_text, const char* and_text, const char* not_prefix,
                 const char* not_suffix, std::ostream& out, const ldd& f, int mode);
  // Appends the cubes of f's cover to cubes (what the list held stays).
  void Ldd_sop(const ldd& f, std::list<ldd>& cubes, int mode);

  // Collection of the BDD nodes that no handle holds (ldd_cover.cpp and
  // lddpp.cpp). The guard parser (between reductions), the covers of the
  // printers (between their steps) and the tool (between guards) call
  // Collect_if_grown: once the nodes made since the last collection
  // outnumber both the threshold and the nodes that collection kept, or
  // the peak size of the process has grown since by the room of threshold
  // nodes or an eighth (what the supports of nodes take is seen there
  // only), the BDD manager collects (Bdd_gc). A collection frees only
  // nodes that no handle and no kept node refers to, and gives no id
  // twice, so no diagram held by a handle changes; the caller of an
  // operation that may collect must hold every diagram it needs afterwards
  // in a handle. A threshold of 0 (or less) never collects.
  static constexpr int64_t default_collection_threshold = int64_t(1) << 17;
  void Set_collection_threshold(int64_t nodes) { collection_threshold_ = nodes; }
  int64_t Collection_threshold() const { return collection_threshold_; }
  void Collect_if_grown();
  // The cover of f in that mode, as Bdd_sop of the BDD manager gives it
  // (the list is cleared first); the mode-1 cover is computed here, on
  // lists of literals, and throws cover_too_large when it would take more
  // than Cover_step_bound steps (a step is one literal or function that any
  // of its walks reads or writes, the widening of each cube included: the
  // bound keeps a cover within seconds and memory of the order of the
  // bound).
  void Cover(const bdd& f, std::list<bdd>& cubes, int mode);
  // It also throws it when its distinct cubes would hold more than
  // Cover_literal_bound literals (some 8 bytes each).
  static constexpr int64_t default_cover_step_bound = int64_t(1) << 30;
  // The nodes that reading a guard makes (Parse_expression: its
  // conjunctions, disjunctions and negations, temporaries included) count
  // against the same bound, each node as Reading_node_steps steps: a
  // reading that passes the bound alone throws cover_too_large at the join
  // that passes it, and the next mode-1 cover (that of the guard read)
  // starts with the steps of the reading spent.
  static constexpr int64_t Reading_node_steps = 16;
  // Called by the guard parser after each join: throws cover_too_large once
  // the nodes made since the reading began pass the bound.
  void Charge_reading();
  static constexpr int64_t default_cover_literal_bound = int64_t(1) << 24;
  void Set_cover_bounds(int64_t steps, int64_t literals) {
    cover_step_bound_ = steps;
    cover_literal_bound_ = literals;
  }
  int64_t Cover_step_bound() const { return cover_step_bound_; }
  int64_t Cover_literal_bound() const { return cover_literal_bound_; }
  // The number of cubes of f's disjoint cover (mode 0) and the literals
  // they hold together, read on f's diagram without listing the cubes
  // (ldd_cover.cpp); each count stops at Disjoint_cover_size_cap. The
  // mode-1 cover widens each of those cubes, so a cover whose disjoint
  // cubes alone pass the step bound is refused before any is listed.
  struct disjoint_cover_size {
    uint64_t cubes = 0;
    uint64_t literals = 0;
  };
  static constexpr uint64_t Disjoint_cover_size_cap = uint64_t(1) << 62;
  disjoint_cover_size Disjoint_cover_size(const bdd& f);

  // Bounds and simplifications along the paths of a diagram (ldd_simplify.cpp).
  // Bounds of rational variable `index` over the values where f is true,
  // from the constraints on that variable alone, a strict bound being moved
  // inward by eps; +INFINITY / -INFINITY where nothing bounds it, upper <
  // lower when f is zero. Each node is visited once per call.
  void bornes(const ldd& f, int index, g_rationnel eps, g_rationnel* upper, g_rationnel* lower);
  // The bounds of node n's function (hi, lo) and of its complement
  // (hi_not, lo_not).
  void internal_bornes(bdd_node* n, int index, g_rationnel eps, g_rationnel& hi,
                       g_rationnel& lo, g_rationnel& hi_not, g_rationnel& lo_not);
  // f without the tests that a test above already decides: High_imply on
  // the then side (L < k1 above L < k2, k1 < k2), Low_imply where both sides
  // agree once the lower test is decided; exclusion_then and exclusion_else
  // where the node's test and the child's top test have opposite forms.
  // Each keeps the function of f under the constraints' meaning; a
  // sub-diagram is simplified once per call.
  ldd High_imply(const ldd& f);
  ldd Low_imply(const ldd& f);
  ldd exclusion_then(const ldd& f);
  ldd exclusion_else(const ldd& f);

 private:
  g_rationnel* new_form() const;  // a zero form of the current capacity
  // The table index at which fresh goes: the first entry it does not go
  // after (generalized_greater), nb_constraints when there is none; found by
  // a walk when the table is unordered or is to become so (see
  // unordered_table_).
  int insertion_place(const ldd_constraint& fresh, bool unordered) const;
  // The constraint of BDD variable `id`; a detached one for a variable that
  // this manager did not make.
  const ldd_constraint& constraint_of_variable(int32_t id) const;
  // The entries that a new constraint takes in the tables by variable,
  // asked for before its BDD variable (the next id) is made.
  void make_room_for_next_variable();

  // What generalized_greater reads of a constraint of the table, in one
  // small record per BDD variable, so that the binary search for the place
  // of a new constraint reads no coefficient vector. Between constraints
  // of this manager whose values are all finite, generalized_greater is the
  // lexicographic order of these fields: equal coefficients imply equal
  // count, first index and first coefficient, and wherever those three are
  // equal each of its rules that can decide compares the constants.
  struct order_key {
    int32_t count = 0;         // coeff_number()
    int32_t first = -1;        // first_coeff_id()
    g_rationnel first_coeff;   // coeff(first), zero when there is none
    g_rationnel constant;
  };
  static order_key order_key_of(const ldd_constraint& c);
  // The order key of BDD variable `id` (that of a detached constraint for a
  // variable that this manager did not make).
  const order_key& order_key_of_variable(int32_t id) const;
  // generalized_greater(a, b) for finite constraints of this manager.
  static bool goes_after(const order_key& a, const order_key& b);
  // The id of the BDD variable just made for a constraint (its handle and
  // name); ends the process when there is none.
  int32_t variable_id(const bdd& variable, const String& name);
  // Enters c, of order key `key`, as the constraint of the BDD variable `id`
  // just made for it and counts it in the table, in the room made by
  // make_room_for_next_variable.
  void add_to_table(int32_t id, ldd_constraint c, order_key key) noexcept;
  // What a guard read changes in the table, noted before it begins, and
  // the taking back of a read that failed: the constraints of the BDD
  // variables that the BDD manager dropped leave the table (the last made
  // first), and what they counted goes back to what was noted.
  struct read_mark {
    bddpp_manager::undo_mark variables;
    int32_t nb_constraints = 0;
    int32_t constraint_counter = 0;
    int32_t table_capacity = 0;
    bool unordered_table = false;
  };
  friend class class_exp_ldd_parser;
  read_mark mark_for_read() const;
  void take_back_read(const read_mark& mark) noexcept;

  int32_t nb_variables_ = 0;
  int32_t variables_capacity_ = 64;
  std::vector<String> variable_names_;
  int32_t nb_constraints_ = 0;
  int32_t constraint_counter_ = 0;
  int32_t table_capacity_ = 128;
  // The constraints by BDD variable id; a deque, so that growing it moves
  // no constraint and references stay valid.
  std::deque<ldd_constraint> constraint_by_variable_;
  std::vector<order_key> order_key_by_variable_;
  // The ordered copy that My_ldd_constraint_table gives, and whether it is
  // up to date.
  mutable std::vector<ldd_constraint> table_copy_;
  mutable bool table_copy_valid_ = false;
  // Set once a constraint with a coefficient or constant that is not finite
  // is inserted: the table order is then no longer a sorted order, and the
  // place of a new constraint is found by a walk instead of a binary search.
  bool unordered_table_ = false;

  // The mode-1 cover (ldd_cover.cpp): as cubes, and as the literals
  // (order index, value 1 or 0) of each cube in ascending order index.
  using cover_cube = std::vector<std::pair<int32_t, int>>;
  void Expanded_cover(const bdd& f, std::list<bdd>& cubes);
  void Expanded_cover_literals(const bdd& f, std::vector<cover_cube>& cubes);
  int64_t cover_step_bound_ = default_cover_step_bound;
  // The reading under way: the manager's node count when it began; the
  // steps of the last reading, which the next mode-1 cover spends first.
  int64_t reading_start_ = 0;
  int64_t reading_steps_ = 0;
  int64_t reading_steps_so_far() const;
  int64_t cover_literal_bound_ = default_cover_literal_bound;
  // Scratch arrays of the cover by the rank of a variable among those of
  // the diagram covered, kept between covers: they are back to their
  // neutral value (absent, -1, 0) after each use, and a cover touches only
  // as many entries as its diagram has variables.
  std::vector<int8_t> scratch_values_;
  std::vector<int8_t> scratch_in_implicant_;
  std::vector<int8_t> scratch_cube_;
  std::vector<uint32_t> scratch_positive_;
  std::vector<uint32_t> scratch_negative_;

  // Collection: the threshold, the total size of the BDD manager after the
  // last collection and the nodes that collection kept.
  int64_t collection_threshold_ = default_collection_threshold;
  int64_t size_at_collection_ = 0;
  int64_t kept_at_collection_ = 0;
  int64_t peak_at_collection_ = 0;  // peak resident bytes of the process
  int calls_since_memory_check_ = 0;

  // Lookups that the table order does not give: variable name -> index,
  // and hash of a normalised linear constraint -> the ids of the BDD
  // variables of the constraints with that hash (one, but for collisions).
  std::unordered_map<String, int32_t> variable_index_;
  hash_to_id_index variables_by_hash_;
  // Scratch buffer of Find_index_or_create_ldd_constraint: the normalised
  // form.
  std::vector<g_rationnel> normalised_scratch_;
};

#endif

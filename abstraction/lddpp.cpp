// lddpp.cpp: the linear decision diagram manager: rational variables, linear
// forms, the ordered constraint table and the guard-text entry.
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <utility>

#include "lddpp.h"
#include "parse_exp_ldd.h"
#include "saturating.h"

namespace {

const int32_t initial_variables_capacity = 64;

// How many calls of Collect_if_grown go by between two reads of the peak
// size of the process.
const int calls_between_memory_checks = 64;

// The largest resident size of the process so far, in bytes.
int64_t peak_resident_bytes() {
  struct rusage usage;
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  return int64_t(usage.ru_maxrss) * 1024;
}

// Mixes the fields of r into the hash h (the finaliser of splitmix64 on
// each field).
uint64_t mix_rational(uint64_t h, const g_rationnel& r) {
  for (const uint64_t field : {static_cast<uint64_t>(r.numerateur()), r.denominateur()}) {
    uint64_t z = h ^ (field + 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    h = z ^ (z >> 31);
  }
  return h;
}

// The hash of the linear constraint coeffs[0 .. n - 1] < k: the constant,
// then the coefficients up to the last nonzero one (so that it does not
// change when variables are added).
uint64_t constraint_hash(const g_rationnel* coeffs, int32_t n, const g_rationnel& k) {
  const g_rationnel zero;
  while (n > 0 && coeffs[n - 1] == zero) --n;
  uint64_t h = mix_rational(0, k);
  for (int32_t i = 0; i < n; ++i) h = mix_rational(h, coeffs[i]);
  return h;
}

// The hash of a linear constraint of the table, as constraint_hash gives
// it for its dense form.
uint64_t constraint_hash(const ldd_constraint& c) {
  const g_rationnel zero;
  uint64_t h = mix_rational(0, c.constant());
  int32_t i = 0;
  for (const auto& [index, coeff] : c.named_coefficients()) {
    for (; i < index; ++i) h = mix_rational(h, zero);
    h = mix_rational(h, coeff);
    ++i;
  }
  return h;
}

// True when c is the linear constraint coeffs[0 .. n - 1] < k, every
// numerator and denominator equal.
bool same_constraint(const ldd_constraint& c, const g_rationnel* coeffs, int32_t n,
                     const g_rationnel& k) {
  if (!c.is_linear() || c.constant() != k) return false;
  // the coefficients c names, then the zeros of the others, in one pass
  const auto& named = c.named_coefficients();
  const g_rationnel zero;
  size_t next = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (next < named.size() && named[next].first == i) {
      if (named[next++].second != coeffs[i]) return false;
    } else if (zero != coeffs[i]) {
      return false;
    }
  }
  return true;
}

// Ends the process: an atom and a constraint cannot share a variable name,
// or the table and the BDD variables would no longer match.
[[noreturn]] void name_taken(const String& name) {
  std::cerr << "error: LDD variable name \"" << name << "\" already used ! aborting ..."
            << std::endl;
  std::exit(1);
}

}  // namespace

// ---------------------------------------------------------------------------
// The index of ids by hash

void hash_to_id_index::Make_room_for_one() {
  if (2 * (used_ + 1) <= slots_.size()) return;
  // the larger array is made before anything moves: a refusal leaves the
  // index as it was
  std::vector<slot> old(slots_.empty() ? 64 : 2 * slots_.size());
  old.swap(slots_);
  for (const slot& entry : old)
    if (entry.id >= 0) place(entry);
}

void hash_to_id_index::Insert(uint64_t hash, int32_t id) {
  Make_room_for_one();
  place(slot{hash, id});
  ++used_;
}

// The entries after the gap in its run move back into it when their home
// allows it (deletion in linear probing), so that every search still finds
// its ids.
void hash_to_id_index::Erase(uint64_t hash, int32_t id) noexcept {
  if (slots_.empty()) return;
  size_t gap = hash & mask();
  while (slots_[gap].id >= 0 && !(slots_[gap].hash == hash && slots_[gap].id == id))
    gap = (gap + 1) & mask();
  if (slots_[gap].id < 0) return;
  for (size_t j = (gap + 1) & mask(); slots_[j].id >= 0; j = (j + 1) & mask()) {
    const size_t home = slots_[j].hash & mask();
    if (((j - home) & mask()) >= ((j - gap) & mask())) {
      slots_[gap] = slots_[j];
      gap = j;
    }
  }
  slots_[gap] = slot{};
  --used_;
}

void hash_to_id_index::place(const slot& entry) {
  size_t i = entry.hash & mask();
  while (slots_[i].id >= 0) i = (i + 1) & mask();
  slots_[i] = entry;
}

// ---------------------------------------------------------------------------
// Construction

lddpp_manager::lddpp_manager()
    : variable_names_(static_cast<size_t>(initial_variables_capacity)) {}

lddpp_manager::lddpp_manager(const std::list<String>& names)
    : nb_variables_(static_cast<int32_t>(names.size())),
      variables_capacity_(names.size() <= static_cast<size_t>(initial_variables_capacity)
                              ? initial_variables_capacity
                              : static_cast<int32_t>(names.size())),
      variable_names_(names.begin(), names.end()) {
  variable_names_.resize(static_cast<size_t>(variables_capacity_));
  for (int32_t i = 0; i < nb_variables_; ++i) variable_index_.emplace(variable_names_[i], i);
}

// ---------------------------------------------------------------------------
// Rational variables

int lddpp_manager::New_var_last(const String& name) {
  const auto found = variable_index_.find(name);
  if (found != variable_index_.end()) return found->second;
  // what may fail first (the room, the name's copy, its index entry), then
  // steps that cannot: a failure leaves the manager as it was
  if (nb_variables_ == variables_capacity_) {
    variable_names_.resize(2 * static_cast<size_t>(variables_capacity_));
    variables_capacity_ *= 2;
  }
  String copy = name;
  variable_index_.emplace(name, nb_variables_);
  variable_names_[nb_variables_] = std::move(copy);
  table_copy_valid_ = false;
  return nb_variables_++;
}

int lddpp_manager::ID_variable_by_name(const String& name) const {
  const auto found = variable_index_.find(name);
  return found == variable_index_.end() ? -1 : found->second;
}

String lddpp_manager::Name_variable_by_id(long i) const {
  if (i < 0 || i >= nb_variables_) return "???";
  return variable_names_[static_cast<size_t>(i)];
}

// ---------------------------------------------------------------------------
// Linear forms

g_rationnel* lddpp_manager::new_form() const {
  return new g_rationnel[static_cast<size_t>(variables_capacity_)];
}

g_rationnel* lddpp_manager::Ldd_linear_equation(const String& name) {
  g_rationnel* form = new_form();
  bool known = false;
  for (int32_t i = 0; i < nb_variables_; ++i) {
    if (variable_names_[i] == name) {
      form[i] = g_rationnel(1);
      known = true;
    }
  }
  if (!known) {
    delete[] form;
    std::cerr << "LDD ERROR: \"" << name << "\" is not a known variable!" << std::endl;
    std::cerr << "awaited:" << std::endl;
    for (int32_t i = 0; i < nb_variables_; ++i)
      std::cerr << "\"" << variable_names_[i] << "\"" << std::endl;
    std::exit(1);
  }
  return form;
}

g_rationnel* lddpp_manager::Ldd_linear_equation_const_mult(const g_rationnel& k,
                                                           const g_rationnel* v) {
  g_rationnel* form = new_form();
  for (int32_t i = 0; i < nb_variables_; ++i) form[i] = v[i] * k;
  return form;
}

g_rationnel* lddpp_manager::Ldd_linear_equation_add(const g_rationnel* a, const g_rationnel* b) {
  g_rationnel* form = new_form();
  for (int32_t i = 0; i < nb_variables_; ++i) form[i] = a[i] + b[i];
  return form;
}

g_rationnel* lddpp_manager::Ldd_linear_equation_sub(const g_rationnel* a, const g_rationnel* b) {
  g_rationnel* form = new_form();
  for (int32_t i = 0; i < nb_variables_; ++i) form[i] = a[i] - b[i];
  return form;
}

g_rationnel* lddpp_manager::Ldd_linear_equation_neg(const g_rationnel* v) {
  g_rationnel* form = new_form();
  for (int32_t i = 0; i < nb_variables_; ++i) form[i] = v[i] * -1;
  return form;
}

// ---------------------------------------------------------------------------
// The constraint table

const ldd_constraint& lddpp_manager::constraint_of_variable(int32_t id) const {
  static const ldd_constraint detached;
  if (id < 0 || static_cast<size_t>(id) >= constraint_by_variable_.size()) return detached;
  return constraint_by_variable_[static_cast<size_t>(id)];
}

int32_t lddpp_manager::variable_id(const bdd& variable, const String& name) {
  const int32_t id = bdd_manager.Id_var_by_bdd(variable);
  // no variable: the BDD manager holds the name without one
  if (id < 0 || id >= bdd_manager.Nb_vars()) name_taken(name);
  return id;
}

void lddpp_manager::make_room_for_next_variable() {
  const size_t size = static_cast<size_t>(bdd_manager.Nb_vars()) + 1;
  if (constraint_by_variable_.size() < size) constraint_by_variable_.resize(size);
  if (order_key_by_variable_.size() < size) order_key_by_variable_.resize(size);
}

void lddpp_manager::add_to_table(int32_t id, ldd_constraint c, order_key key) noexcept {
  order_key_by_variable_[static_cast<size_t>(id)] = std::move(key);
  constraint_by_variable_[static_cast<size_t>(id)] = std::move(c);
  if (nb_constraints_ == table_capacity_) table_capacity_ *= 2;
  ++nb_constraints_;
  table_copy_valid_ = false;
}

const ldd_constraint* lddpp_manager::My_ldd_constraint_table() const {
  if (!table_copy_valid_) {
    table_copy_.clear();
    table_copy_.reserve(static_cast<size_t>(nb_constraints_));
    for (int32_t i = 0; i < nb_constraints_; ++i) table_copy_.push_back(Constraint_at(i));
    table_copy_valid_ = true;
  }
  return table_copy_.data();
}

lddpp_manager::order_key lddpp_manager::order_key_of(const ldd_constraint& c) {
  order_key key;
  key.count = c.coeff_number();
  key.first = c.first_coeff_id();
  if (key.first >= 0) key.first_coeff = c.coeff(key.first);
  key.constant = c.constant();
  return key;
}

const lddpp_manager::order_key& lddpp_manager::order_key_of_variable(int32_t id) const {
  static const order_key none;
  if (id < 0 || static_cast<size_t>(id) >= order_key_by_variable_.size()) return none;
  return order_key_by_variable_[static_cast<size_t>(id)];
}

bool lddpp_manager::goes_after(const order_key& a, const order_key& b) {
  if (a.count != b.count) return a.count > b.count;
  if (a.first != b.first) return a.first > b.first;
  if (a.first_coeff != b.first_coeff) return a.first_coeff > b.first_coeff;
  return a.constant > b.constant;
}

// While every coefficient and constant is finite, generalized_greater orders
// constraints by (nonzero count, first nonzero index, first coefficient,
// constant), a strict weak order, and insertion at the first entry that the
// new constraint does not go after keeps the table sorted by it: a binary
// search then finds the place that the walk would. A "NaN" compares neither
// below nor above a finite value, which breaks that order: the place is
// then found by the walk itself.
int lddpp_manager::insertion_place(const ldd_constraint& fresh, bool unordered) const {
  if (unordered) {
    int32_t p = 0;
    while (p < nb_constraints_ && generalized_greater(fresh, Constraint_at(p))) ++p;
    return p;
  }
  const order_key key = order_key_of(fresh);
  int32_t low = 0, high = nb_constraints_;  // the place is in low .. high
  while (low < high) {
    const int32_t middle = low + (high - low) / 2;
    if (goes_after(key, order_key_of_variable(bdd_manager.Index_to_id(middle))))
      low = middle + 1;
    else
      high = middle;
  }
  return low;
}

bool lddpp_manager::Constant_comparison(const g_rationnel* form, const g_rationnel& k,
                                        bool* holds) const {
  const g_rationnel zero;
  for (int32_t i = 0; i < nb_variables_; ++i)
    if (form[i] != zero) return false;
  *holds = zero < k;
  return true;
}

int lddpp_manager::Find_index_or_create_ldd_constraint(const g_rationnel* form,
                                                       const g_rationnel& k) {
  const g_rationnel zero;
  g_rationnel divisor;
  for (int32_t i = 0; i < nb_variables_; ++i) {
    if (form[i] != zero) {
      divisor = g_rationnel_abs(form[i]);
      break;
    }
  }
  // the scratch buffers are members: a guard looks up many constraints
  std::vector<g_rationnel>& normalised = normalised_scratch_;
  normalised.resize(static_cast<size_t>(nb_variables_));
  for (int32_t i = 0; i < nb_variables_; ++i) normalised[i] = form[i] / divisor;
  const g_rationnel constant = k / divisor;
  if (g_rationnel_overflowed()) return -1;

  const uint64_t hash = constraint_hash(normalised.data(), nb_variables_, constant);
  const int32_t known = variables_by_hash_.Find(hash, [&](int32_t id) {
    return same_constraint(constraint_of_variable(id), normalised.data(), nb_variables_, constant);
  });
  if (known >= 0) return bdd_manager.Id_to_index(known);

  // Everything the new entry needs is asked for before its BDD variable is
  // made, since a variable cannot be taken back: a failure before it leaves
  // the manager as it was (the next new constraint takes the same name),
  // and nothing after it can fail.
  ldd_constraint fresh(*this, normalised.data(), constant);
  order_key key = order_key_of(fresh);
  const String name = "constrainT_" + unslong2S(static_cast<uint32_t>(constraint_counter_));
  if (bdd_manager.Index_var_by_name(name) >= 0) name_taken(name);
  bool unordered = unordered_table_ || !constant.finite();
  for (int32_t i = 0; i < nb_variables_; ++i)
    if (!normalised[i].finite()) unordered = true;
  const int p = insertion_place(fresh, unordered);
  make_room_for_next_variable();
  variables_by_hash_.Make_room_for_one();
  const bdd variable = p < nb_constraints_ ? bdd_manager.New_var_before(p, name)
                                           : bdd_manager.New_var_last(name);
  const int32_t id = variable_id(variable, name);
  variables_by_hash_.Insert(hash, id);
  add_to_table(id, std::move(fresh), std::move(key));
  unordered_table_ = unordered;
  ++constraint_counter_;
  return p;
}

int lddpp_manager::Find_index_or_create_abstracted_ldd_constraint(const String& name) {
  // An atom is found by its name (table index = BDD order index); its
  // creation number, which later insertions ahead of it leave behind, is no
  // guide.
  const int32_t known = bdd_manager.Index_var_by_name(name);
  if (known >= 0) {
    if (!Constraint_at(known).is_linear()) return known;
    name_taken(name);
  }
  // the atom goes before the first linear constraint, last when there is none
  int p = nb_constraints_;
  if (constraint_counter_ != 0) {
    p = nb_constraints_ - 1;
    for (int32_t i = 0; i < nb_constraints_; ++i) {
      if (Constraint_at(i).is_linear()) {
        p = i;
        break;
      }
    }
  }
  // what the entry needs first, then the variable (see above)
  ldd_constraint atom(*this);
  atom.set_id(p);
  order_key key = order_key_of(atom);
  make_room_for_next_variable();
  const bdd variable = constraint_counter_ != 0 ? bdd_manager.New_var_before(p, name)
                                                : bdd_manager.New_var_last(name);
  add_to_table(variable_id(variable, name), std::move(atom), std::move(key));
  return p;
}

ldd_constraint lddpp_manager::Constraint_by_index(int i) const {
  if (i < 0 || i >= nb_constraints_) {
    std::cerr << "ERROR in lddpp_manager::Constraint_by_index(): index " << i << " out of range !"
              << std::endl;
    return ldd_constraint();
  }
  return Constraint_at(i);
}

ldd_constraint lddpp_manager::Top_constraint(const ldd& d) {
  const int32_t index = bdd_manager.Index_var_by_bdd(d.as_bdd());
  if (index < 0) {
    std::cerr << "error: calling lddpp_manager::Top_constraint() with index " << index
              << std::endl;
    std::exit(1);
  }
  return Constraint_at(index);
}

ldd lddpp_manager::Ldd_ite(int sign, long index, const ldd& if_true, const ldd& if_false) {
  return bdd_manager.Bdd_ite(sign, static_cast<int32_t>(index), if_true.as_bdd(),
                             if_false.as_bdd());
}

void lddpp_manager::Ldd_to_literals(const ldd& d, std::list<int32_t>& positives,
                                    std::list<int32_t>& negatives) {
  bdd_manager.Bdd_to_literals(d.as_bdd(), positives, negatives);
}

// ---------------------------------------------------------------------------
// Guards and printers

ldd lddpp_manager::Parse_expression(const String& text, int* priority, int* error) {
  *priority = 0;
  ldd result = bdd_manager.Bdd_zero();
  if (text.empty()) {
    *error = 0;
    return result;
  }
  if (char_occurences(text, '(') != char_occurences(text, ')')) {
    std::cerr << "PARSING ERROR about expression: \"" << text << "\": bad parenthesing!"
              << std::endl;
    *error = 1;
    return result;
  }
  // the parse takes back the constraints of a read that ends by an
  // exception; the steps of the last reading are put back here
  const int64_t reading_start = reading_start_, reading_steps = reading_steps_;
  try {
    class_exp_ldd_parser parser(this);
    reading_start_ = bdd_manager.Bdd_total_size();
    reading_steps_ = 0;
    *error = parser.parse(text);
    reading_steps_ = *error == 0 ? reading_steps_so_far() : 0;
    if (*error != 0) {
      std::cerr << "PARSING ERROR about expression: \"" << text << "\"";
      if (parser.out_of_range()) std::cerr << ": number out of the 64-bit range!";
      std::cerr << std::endl;
      return result;
    }
    result = parser.lddexpression();
  } catch (...) {
    reading_start_ = reading_start;
    reading_steps_ = reading_steps;
    throw;
  }
  *priority = 0;
  return result;
}

lddpp_manager::read_mark lddpp_manager::mark_for_read() const {
  read_mark mark;
  mark.variables = bdd_manager.Undo_mark();
  mark.nb_constraints = nb_constraints_;
  mark.constraint_counter = constraint_counter_;
  mark.table_capacity = table_capacity_;
  mark.unordered_table = unordered_table_;
  return mark;
}

// A read creates no atom: each variable it made is one linear constraint.
void lddpp_manager::take_back_read(const read_mark& mark) noexcept {
  const int32_t made = bdd_manager.Nb_vars();
  const int32_t left = bdd_manager.Undo_to(mark.variables);
  for (int32_t id = made - 1; id >= left; --id) {
    if (static_cast<size_t>(id) >= constraint_by_variable_.size()) continue;
    ldd_constraint& c = constraint_by_variable_[static_cast<size_t>(id)];
    if (c.is_linear()) {
      variables_by_hash_.Erase(constraint_hash(c), id);
      --constraint_counter_;
    }
    c = ldd_constraint();
    order_key_by_variable_[static_cast<size_t>(id)] = order_key();
    --nb_constraints_;
  }
  if (left == mark.variables.variables) {
    table_capacity_ = mark.table_capacity;
    unordered_table_ = mark.unordered_table;
  } else {
    // a variable still held keeps its constraint, and those made before it
    while (table_capacity_ / 2 >= nb_constraints_ && table_capacity_ / 2 >= mark.table_capacity)
      table_capacity_ /= 2;
  }
  table_copy_valid_ = false;
}

int64_t lddpp_manager::reading_steps_so_far() const {
  const int64_t made = std::max<int64_t>(int64_t(bdd_manager.Bdd_total_size()) - reading_start_, 0);
  return saturating::mul(made, Reading_node_steps);
}

void lddpp_manager::Charge_reading() {
  if (reading_steps_so_far() > std::max<int64_t>(cover_step_bound_, 0)) throw cover_too_large();
}

void lddpp_manager::Bdd_print_sop(const char* or_text, const char* and_text,
                                  const char* not_prefix, const char* not_suffix,
                                  std::ostream& out, const ldd& d, int mode) {
  out << Bdd_print_sop_to_String(or_text, and_text, not_prefix, not_suffix, d, mode);
}

// The text of Print_sop_to_String of the BDD manager, over the cover that
// Cover gives: the product texts of the cubes joined by or_text, "0" for an
// empty cover. The mode-1 cover is printed from its literals: no node is
// made for its cubes.
String lddpp_manager::Bdd_print_sop_to_String(const char* or_text, const char* and_text,
                                              const char* not_prefix, const char* not_suffix,
                                              const ldd& d, int mode) {
  const bdd& f = d.as_bdd();
  std::vector<String> products;
  if (mode == 1 && f.manager_ref() == &bdd_manager && f.node() != nullptr &&
      f.node() != bdd_manager.Bdd_node_one()) {
    std::vector<cover_cube> cubes;
    Expanded_cover_literals(f, cubes);
    for (const cover_cube& cube : cubes) {
      String product;
      for (const auto& [index, value] : cube) {
        if (!product.empty()) product += and_text;
        if (value == 0) product += not_prefix;
        product += bdd_manager.Name_var_by_index(index);
        if (value == 0) product += not_suffix;
      }
      products.push_back(cube.empty() ? String("1") : product);
    }
  } else {
    std::list<bdd> cubes;
    Cover(f, cubes, mode);
    for (const bdd& cube : cubes)
      products.push_back(
          bdd_manager.Print_product_to_String(and_text, not_prefix, not_suffix, cube));
  }
  if (products.empty()) return "0";
  // the products first, so that the text is allocated once at its size
  size_t size = 0;
  for (const String& product : products) size += product.size() + std::strlen(or_text);
  String text;
  text.reserve(size);
  for (size_t k = 0; k < products.size(); ++k) {
    if (k) text += or_text;
    text += products[k];
  }
  return text;
}

// Nodes are not the whole memory that diagrams hold: the BDD manager keeps
// the support of each node it has been asked about, and a chain of n nodes
// over n variables holds n (n + 1) / 2 variable ids. The peak size of the
// process is therefore watched too, every few calls.
void lddpp_manager::Collect_if_grown() {
  if (collection_threshold_ <= 0) return;
  const int64_t made = int64_t(bdd_manager.Bdd_total_size()) - size_at_collection_;
  bool due = made >= std::max(collection_threshold_, kept_at_collection_);
  if (!due && ++calls_since_memory_check_ >= calls_between_memory_checks) {
    calls_since_memory_check_ = 0;
    const int64_t grown = peak_resident_bytes() - peak_at_collection_;
    due = grown >= std::max(collection_threshold_ * int64_t(sizeof(bdd_node)),
                            peak_at_collection_ / 8);
  }
  if (!due) return;
  bdd_manager.Bdd_gc();
  size_at_collection_ = bdd_manager.Bdd_total_size();
  kept_at_collection_ = static_cast<int64_t>(bdd_manager.Unique_table_size());
  peak_at_collection_ = peak_resident_bytes();
  calls_since_memory_check_ = 0;
}

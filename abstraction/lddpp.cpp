// lddpp.cpp: the linear decision diagram manager: rational variables, linear
// forms, the ordered constraint table and the guard-text entry.
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <utility>

#include "bddpp_tables.h"
#include "lddpp.h"
#include "parse_exp_ldd.h"

namespace {

const int32_t initial_variables_capacity = 64;
const int32_t initial_table_capacity = 128;

// How many calls of Collect_if_grown go by between two reads of the peak
// size of the process.
const int calls_between_memory_checks = 64;

// The largest resident size of the process so far, in bytes.
int64_t peak_resident_bytes() {
  struct rusage usage;
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  return int64_t(usage.ru_maxrss) * 1024;
}

// Appends the bytes of r to key.
void append_rational(std::string& key, const g_rationnel& r) {
  const int64_t n = r.numerateur();
  const uint64_t d = r.denominateur();
  key.append(reinterpret_cast<const char*>(&n), sizeof n);
  key.append(reinterpret_cast<const char*>(&d), sizeof d);
}

// The lookup key of the linear constraint coeffs[0 .. n - 1] < k: the
// constant, then the coefficients up to the last nonzero one (so that a key
// does not change when variables are added).
std::string constraint_key(const g_rationnel* coeffs, int32_t n, const g_rationnel& k) {
  const g_rationnel zero;
  while (n > 0 && coeffs[n - 1] == zero) --n;
  std::string key;
  key.reserve(static_cast<size_t>(n + 1) * 16);
  append_rational(key, k);
  for (int32_t i = 0; i < n; ++i) append_rational(key, coeffs[i]);
  return key;
}

// Ends the process: an atom and a constraint cannot share a variable name,
// or the table and the BDD variables would no longer match.
[[noreturn]] void name_taken(const String& name) {
  std::cerr << "error: LDD variable name \"" << name << "\" already used ! aborting ..."
            << std::endl;
  std::exit(1);
}

}  // namespace

lddpp_manager::lddpp_manager()
    : variable_names_(static_cast<size_t>(initial_variables_capacity)),
      constraint_table_(static_cast<size_t>(initial_table_capacity)),
      serial_at_slot_(static_cast<size_t>(initial_table_capacity), -1) {
  for (ldd_constraint& slot : constraint_table_) slot.define_ldd_manager(*this);
}

lddpp_manager::lddpp_manager(const std::list<String>& names)
    : nb_variables_(static_cast<int32_t>(names.size())),
      variables_capacity_(names.size() <= static_cast<size_t>(initial_variables_capacity)
                              ? initial_variables_capacity
                              : static_cast<int32_t>(names.size())),
      variable_names_(names.begin(), names.end()),
      constraint_table_(static_cast<size_t>(initial_table_capacity)),
      serial_at_slot_(static_cast<size_t>(initial_table_capacity), -1) {
  variable_names_.resize(static_cast<size_t>(variables_capacity_));
  for (int32_t i = 0; i < nb_variables_; ++i) variable_index_.emplace(variable_names_[i], i);
  for (ldd_constraint& slot : constraint_table_) {
    slot.define_ldd_manager(*this);
    slot.update(nb_variables_);
  }
}

// ---------------------------------------------------------------------------
// Rational variables

int lddpp_manager::New_var_last(const String& name) {
  const auto found = variable_index_.find(name);
  if (found != variable_index_.end()) return found->second;
  if (nb_variables_ == variables_capacity_) {
    variables_capacity_ *= 2;
    variable_names_.resize(static_cast<size_t>(variables_capacity_));
  }
  variable_names_[nb_variables_] = name;
  variable_index_.emplace(name, nb_variables_);
  for (ldd_constraint& slot : constraint_table_) slot.update(nb_variables_ + 1);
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

void lddpp_manager::open_table_slot(int p) {
  if (nb_constraints_ == table_capacity()) {
    // new slots are detached, as the table's own growth leaves them
    constraint_table_.resize(constraint_table_.size() * 2);
    serial_at_slot_.resize(constraint_table_.size(), -1);
  }
  for (int q = nb_constraints_; q > p; --q) {
    constraint_table_[q] = std::move(constraint_table_[q - 1]);
    serial_at_slot_[q] = serial_at_slot_[q - 1];
    if (serial_at_slot_[q] >= 0) slot_of_serial_[serial_at_slot_[q]] = q;
  }
  serial_at_slot_[p] = -1;
}

// While every coefficient and constant is finite, generalized_greater orders
// constraints by (nonzero count, first nonzero index, first coefficient,
// constant), a strict weak order, and insertion at the first entry that the
// new constraint does not go after keeps the table sorted by it: a binary
// search then finds the place that the walk would. A "NaN" compares neither
// below nor above a finite value, which breaks that order.
int lddpp_manager::insertion_place(const ldd_constraint& fresh) const {
  const auto goes_after = [&fresh](const ldd_constraint& entry) {
    return generalized_greater(fresh, entry);
  };
  const ldd_constraint* first = constraint_table_.data();
  const ldd_constraint* last = first + nb_constraints_;
  if (unordered_table_) return static_cast<int>(std::find_if_not(first, last, goes_after) - first);
  return static_cast<int>(std::partition_point(first, last, goes_after) - first);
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
  std::vector<g_rationnel> normalised(static_cast<size_t>(variables_capacity_));
  for (int32_t i = 0; i < nb_variables_; ++i) normalised[i] = form[i] / divisor;
  const g_rationnel constant = k / divisor;
  if (g_rationnel_overflowed()) return -1;

  std::string key = constraint_key(normalised.data(), nb_variables_, constant);
  const auto found = serial_by_key_.find(key);
  if (found != serial_by_key_.end()) return slot_of_serial_[found->second];

  const ldd_constraint fresh(*this, normalised.data(), constant);
  const String name = "constrainT_" + unslong2S(static_cast<uint32_t>(constraint_counter_));
  if (bdd_manager.Index_var_by_name(name) >= 0) name_taken(name);
  if (!constant.finite()) unordered_table_ = true;
  for (int32_t i = 0; i < nb_variables_; ++i)
    if (!normalised[i].finite()) unordered_table_ = true;
  const int p = insertion_place(fresh);
  if (p < nb_constraints_) {
    open_table_slot(p);
    bdd_manager.New_var_before(p, name);
  } else {
    open_table_slot(p);  // grows a full table
    bdd_manager.New_var_last(name);
  }
  constraint_table_[p] = fresh;
  serial_at_slot_[p] = constraint_counter_;
  slot_of_serial_.push_back(p);
  serial_by_key_.emplace(std::move(key), constraint_counter_);
  ++nb_constraints_;
  ++constraint_counter_;
  return p;
}

int lddpp_manager::Find_index_or_create_abstracted_ldd_constraint(const String& name) {
  // An atom is found by its name (table index = BDD order index); its
  // creation number, which later insertions ahead of it leave behind, is no
  // guide.
  const int32_t known = bdd_manager.Index_var_by_name(name);
  if (known >= 0) {
    if (!constraint_table_[known].is_linear()) return known;
    name_taken(name);
  }
  int p;
  if (constraint_counter_ != 0) {
    p = nb_constraints_ - 1;
    for (int32_t i = 0; i < nb_constraints_; ++i) {
      if (constraint_table_[i].is_linear()) {
        p = i;
        break;
      }
    }
    bdd_manager.New_var_before(p, name);
  } else {
    bdd_manager.New_var_last(name);
    p = nb_constraints_;
  }
  open_table_slot(p);
  ldd_constraint atom(*this);
  atom.set_id(p);
  constraint_table_[p] = atom;
  ++nb_constraints_;
  return p;
}

ldd_constraint lddpp_manager::Constraint_by_index(int i) const {
  if (i < 0 || i >= nb_constraints_) {
    std::cerr << "ERROR in lddpp_manager::Constraint_by_index(): index " << i << " out of range !"
              << std::endl;
    return ldd_constraint();
  }
  return constraint_table_[i];
}

ldd_constraint lddpp_manager::Top_constraint(const ldd& d) {
  const int32_t index = bdd_manager.Index_var_by_bdd(d.as_bdd());
  if (index < 0) {
    std::cerr << "error: calling lddpp_manager::Top_constraint() with index " << index
              << std::endl;
    std::exit(1);
  }
  return constraint_table_[index];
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
  class_exp_ldd_parser parser(this);
  *error = parser.parse(text);
  if (*error != 0) {
    std::cerr << "PARSING ERROR about expression: \"" << text << "\"";
    if (parser.out_of_range()) std::cerr << ": number out of the 64-bit range!";
    std::cerr << std::endl;
    return result;
  }
  result = parser.lddexpression();
  *priority = 0;
  return result;
}

void lddpp_manager::Bdd_print_sop(const char* or_text, const char* and_text,
                                  const char* not_prefix, const char* not_suffix,
                                  std::ostream& out, const ldd& d, int mode) {
  out << Bdd_print_sop_to_String(or_text, and_text, not_prefix, not_suffix, d, mode);
}

// The text of Print_sop_to_String of the BDD manager, over the cover that
// Cover gives: the product texts of the cubes joined by or_text, "0" for an
// empty cover.
String lddpp_manager::Bdd_print_sop_to_String(const char* or_text, const char* and_text,
                                              const char* not_prefix, const char* not_suffix,
                                              const ldd& d, int mode) {
  std::list<bdd> cubes;
  Cover(d.as_bdd(), cubes, mode);
  if (cubes.empty()) return "0";
  String text;
  for (auto cube = cubes.begin(); cube != cubes.end(); ++cube) {
    if (cube != cubes.begin()) text += or_text;
    text += bdd_manager.Print_product_to_String(and_text, not_prefix, not_suffix, *cube);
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
  kept_at_collection_ = static_cast<int64_t>(bdd_manager.unique_table->Size());
  peak_at_collection_ = peak_resident_bytes();
  calls_since_memory_check_ = 0;
}

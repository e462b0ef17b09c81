// ldd_constraint.cpp: elementary linear constraints, their order and text.
#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "lddpp.h"

namespace {

const g_rationnel& zero_rational() {
  static const g_rationnel zero;
  return zero;
}

// Writes the manager-mismatch warning; true when a and b cannot be compared.
bool managers_differ(const ldd_constraint& a, const ldd_constraint& b) {
  if (a.ldd_manager() != nullptr && a.ldd_manager() == b.ldd_manager()) return false;
  std::cerr << "warning: problem about lddpp_manager" << std::endl;
  return true;
}

// Calls visit(a.coeff(i), b.coeff(i)) for each variable i that either
// constraint names, in ascending order, while it returns true; the others
// read zero in both. True when every call did.
template <class Visit>
bool each_named_pair(const ldd_constraint& a, const ldd_constraint& b, Visit visit) {
  const auto& x = a.named_coefficients();
  const auto& y = b.named_coefficients();
  size_t i = 0, j = 0;
  while (i < x.size() || j < y.size()) {
    if (j == y.size() || (i < x.size() && x[i].first < y[j].first)) {
      if (!visit(x[i].second, zero_rational())) return false;
      ++i;
    } else if (i == x.size() || y[j].first < x[i].first) {
      if (!visit(zero_rational(), y[j].second)) return false;
      ++j;
    } else {
      if (!visit(x[i].second, y[j].second)) return false;
      ++i;
      ++j;
    }
  }
  return true;
}

// True when a and b have equal coefficients over the variables of a's manager.
bool same_coefficients(const ldd_constraint& a, const ldd_constraint& b) {
  return each_named_pair(a, b, [](const g_rationnel& x, const g_rationnel& y) { return !(x != y); });
}

}  // namespace

ldd_constraint::ldd_constraint() = default;

ldd_constraint::ldd_constraint(lddpp_manager& m) : manager_(&m) {}

// Only the nonzero entries of c are kept, in ascending variable order, so coeffs_ stays sorted by
// variable as coeff's binary search and each_named_pair's merge require; c must hold
// nb_variables() entries.
ldd_constraint::ldd_constraint(lddpp_manager& m, const g_rationnel* c, const g_rationnel& k)
    : manager_(&m), constant_(k) {
  for (int32_t i = 0; i < m.nb_variables(); ++i)
    if (c[i] != zero_rational()) coeffs_.emplace_back(i, c[i]);
}

int32_t ldd_constraint::attached_variables() const {
  return manager_ ? manager_->nb_variables() : 0;
}

// Binary search on the sorted coeffs_; a variable the constraint does not name reads as the shared
// zero, so the returned reference is always valid.
const g_rationnel& ldd_constraint::coeff(int i) const {
  const auto found = std::lower_bound(
      coeffs_.begin(), coeffs_.end(), i,
      [](const std::pair<int32_t, g_rationnel>& entry, int index) { return entry.first < index; });
  if (found == coeffs_.end() || found->first != i) return zero_rational();
  return found->second;
}

// A constraint can be bound to a manager only once: a second call ends the process; binding a
// linear constraint also clears its coefficients and resets its constant.
void ldd_constraint::define_ldd_manager(lddpp_manager& m) {
  if (manager_) {
    std::cerr << "error: lddpp_manager already define ! aborting ..." << std::endl;
    std::exit(1);
  }
  manager_ = &m;
  if (is_linear()) {
    coeffs_.clear();
    constant_ = g_rationnel();
  }
}

// A variable added to the manager reads zero in every constraint: the
// coefficients kept are those of the variables the constraint names.
void ldd_constraint::update(int) {}

// Reads 0 for a constraint without a manager, whatever coeffs_ holds.
int32_t ldd_constraint::coeff_number() const {
  return manager_ ? static_cast<int32_t>(coeffs_.size()) : 0;
}

int32_t ldd_constraint::first_coeff_id() const {
  return manager_ && !coeffs_.empty() ? coeffs_.front().first : -1;
}

// An index outside the manager's variables only warns and answers false; otherwise true just when
// v is the single variable named.
bool ldd_constraint::alone_variable(int v) const {
  if (!is_linear()) return false;
  if (v < 0 || v >= attached_variables()) {
    std::cerr << "Warning: bad call of ldd_constraint::alone() with abnormal variable: " << v
              << std::endl;
    return false;
  }
  return coeffs_.size() == 1 && coeffs_.front().first == v;
}

// Terms follow ascending variable order; coefficients 1 and -1 print bare names. E.g. {x:1, y:-1,
// z:3} with constant 5 gives "x - y + 3*z < 5"; a first coefficient of -1 starts the text with " -
// ".
String ldd_constraint::str() const {
  if (!manager_) return "???";
  if (!is_linear()) return id_ >= 0 ? manager_->bdd_manager.Name_var_by_index(id_) : "TRUE";
  const g_rationnel one(1), minus_one(-1);
  String text;
  for (const auto& [i, c] : coeffs_) {
    const String name = manager_->Name_variable_by_id(i);
    if (c == one) {
      text += text.empty() ? name : " + " + name;
    } else if (c > one) {
      text += (text.empty() ? "" : " + ") + g_rationnel2S(c) + "*" + name;
    } else if (c == minus_one) {
      text += " - " + name;
    } else {
      text += " + " + g_rationnel2S(c) + "*" + name;
    }
  }
  return text + " < " + g_rationnel2S(constant_);
}

// Checked in order: a shared manager, the same kind, then id for non-linear ones, or coefficients
// and constant for linear ones.
bool operator==(const ldd_constraint& a, const ldd_constraint& b) {
  if (managers_differ(a, b)) return false;
  if (a.is_linear() != b.is_linear()) return false;
  if (!a.is_linear()) return a.id() == b.id();
  return same_coefficients(a, b) && a.constant() == b.constant();
}

bool operator!=(const ldd_constraint& a, const ldd_constraint& b) {
  if (managers_differ(a, b)) return true;
  if (a.is_linear() != b.is_linear()) return true;
  if (!a.is_linear()) return a.id() != b.id();
  return !(same_coefficients(a, b) && a.constant() == b.constant());
}

// Only linear constraints with identical coefficients are ordered, by constant alone; any other
// pair is neither < nor >, so this is a partial order.
bool operator<(const ldd_constraint& a, const ldd_constraint& b) {
  if (managers_differ(a, b)) return false;
  if (!a.is_linear() || !b.is_linear()) return false;
  return same_coefficients(a, b) && a.constant() < b.constant();
}

bool operator>(const ldd_constraint& a, const ldd_constraint& b) {
  if (managers_differ(a, b)) return false;
  if (!a.is_linear() || !b.is_linear()) return false;
  return same_coefficients(a, b) && a.constant() > b.constant();
}

// Breaks the ties of > and < to give a full order: more named coefficients, then a higher first
// variable, then its coefficient, then the constant. E.g. x + y < 1 against x < 3: neither is < or
// > the other, 2 named beats 1, so true.
bool generalized_greater(const ldd_constraint& a, const ldd_constraint& b) {
  if (a > b) return true;
  if (a < b) return false;
  const int32_t count_a = a.coeff_number(), count_b = b.coeff_number();
  if (count_a != count_b) return count_a > count_b;
  const int32_t first_a = a.first_coeff_id(), first_b = b.first_coeff_id();
  if (first_a != first_b) return first_a > first_b;
  // A first variable of -1 means neither names any, so only the constants decide.
  if (first_a >= 0) {
    if (a.coeff(first_a) > b.coeff(first_a)) return true;
    if (a.coeff(first_a) != b.coeff(first_a)) return false;
  }
  return a.constant() > b.constant();
}

// Each coefficient of a must be the negation of b's, over the variables either one names; the
// constants are not compared, so x - y < 2 and -x + y < 7 count as opposite.
bool opposite_constraints(const ldd_constraint& a, const ldd_constraint& b) {
  if (!a.ldd_manager() || a.ldd_manager() != b.ldd_manager()) return false;
  if (!a.is_linear() || !b.is_linear()) return false;
  return each_named_pair(a, b, [](const g_rationnel& x, const g_rationnel& y) {
    return !(x != y * -1);
  });
}

String Ldd_version() { return "V 1.1.0"; }

// ldd_constraint.cpp: elementary linear constraints, their order and text.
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

// True when a and b have equal coefficients over the variables of a's manager.
bool same_coefficients(const ldd_constraint& a, const ldd_constraint& b) {
  const int32_t n = a.ldd_manager() ? a.ldd_manager()->nb_variables() : 0;
  for (int32_t i = 0; i < n; ++i)
    if (a.coeff(i) != b.coeff(i)) return false;
  return true;
}

}  // namespace

ldd_constraint::ldd_constraint() = default;

ldd_constraint::ldd_constraint(lddpp_manager& m)
    : manager_(&m), coeffs_(static_cast<size_t>(m.variables_capacity())) {}

ldd_constraint::ldd_constraint(lddpp_manager& m, const g_rationnel* c, const g_rationnel& k)
    : manager_(&m), coeffs_(static_cast<size_t>(m.variables_capacity())), constant_(k) {
  for (int32_t i = 0; i < m.nb_variables(); ++i) coeffs_[i] = c[i];
}

ldd_constraint::ldd_constraint(const ldd_constraint& other)
    : manager_(other.manager_), constant_(other.constant_), id_(other.id_) {
  copy_coefficients(other);
}

ldd_constraint& ldd_constraint::operator=(const ldd_constraint& other) {
  if (this == &other) return *this;
  manager_ = other.manager_;
  constant_ = other.constant_;
  id_ = other.id_;
  copy_coefficients(other);
  return *this;
}

void ldd_constraint::copy_coefficients(const ldd_constraint& other) {
  if (!manager_) {
    coeffs_.clear();
    return;
  }
  std::vector<g_rationnel> fresh(static_cast<size_t>(manager_->variables_capacity()));
  const int32_t n = manager_->nb_variables();
  for (int32_t i = 0; i < n && i < static_cast<int32_t>(other.coeffs_.size()); ++i)
    fresh[i] = other.coeffs_[i];
  coeffs_.swap(fresh);
}

int32_t ldd_constraint::attached_variables() const {
  return manager_ ? manager_->nb_variables() : 0;
}

const g_rationnel& ldd_constraint::coeff(int i) const {
  if (i < 0 || i >= static_cast<int>(coeffs_.size())) return zero_rational();
  return coeffs_[i];
}

void ldd_constraint::define_ldd_manager(lddpp_manager& m) {
  if (manager_) {
    std::cerr << "error: lddpp_manager already define ! aborting ..." << std::endl;
    std::exit(1);
  }
  manager_ = &m;
  if (is_linear()) {
    coeffs_.assign(static_cast<size_t>(m.variables_capacity()), g_rationnel());
    constant_ = g_rationnel();
  }
}

void ldd_constraint::update(int n) {
  if (!is_linear() || !manager_) return;
  const int32_t known = manager_->nb_variables();
  if (static_cast<int>(coeffs_.size()) < n) {
    std::vector<g_rationnel> fresh(static_cast<size_t>(manager_->variables_capacity()));
    for (int i = 0; i < n && i < known && i < static_cast<int>(coeffs_.size()); ++i)
      fresh[i] = coeffs_[i];
    coeffs_.swap(fresh);
  } else {
    for (int i = known; i < n; ++i) coeffs_[i] = g_rationnel();
  }
}

int32_t ldd_constraint::coeff_number() const {
  int32_t count = 0;
  for (int32_t i = 0; i < attached_variables(); ++i)
    if (coeff(i) != zero_rational()) ++count;
  return count;
}

int32_t ldd_constraint::first_coeff_id() const {
  for (int32_t i = 0; i < attached_variables(); ++i)
    if (coeff(i) != zero_rational()) return i;
  return -1;
}

bool ldd_constraint::alone_variable(int v) const {
  if (!is_linear()) return false;
  if (v < 0 || v >= attached_variables()) {
    std::cerr << "Warning: bad call of ldd_constraint::alone() with abnormal variable: " << v
              << std::endl;
    return false;
  }
  if (coeff(v) == zero_rational()) return false;
  for (int32_t i = 0; i < attached_variables(); ++i)
    if (i != v && coeff(i) != zero_rational()) return false;
  return true;
}

String ldd_constraint::str() const {
  if (!manager_) return "???";
  if (!is_linear()) return id_ >= 0 ? manager_->bdd_manager.Name_var_by_index(id_) : "TRUE";
  const g_rationnel one(1), minus_one(-1);
  String text;
  for (int32_t i = 0; i < attached_variables(); ++i) {
    const g_rationnel& c = coeff(i);
    if (c == zero_rational()) continue;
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

bool generalized_greater(const ldd_constraint& a, const ldd_constraint& b) {
  if (a > b) return true;
  if (a < b) return false;
  const int32_t count_a = a.coeff_number(), count_b = b.coeff_number();
  if (count_a != count_b) return count_a > count_b;
  const int32_t first_a = a.first_coeff_id(), first_b = b.first_coeff_id();
  if (first_a != first_b) return first_a > first_b;
  if (first_a >= 0) {
    if (a.coeff(first_a) > b.coeff(first_a)) return true;
    if (a.coeff(first_a) != b.coeff(first_a)) return false;
  }
  return a.constant() > b.constant();
}

bool opposite_constraints(const ldd_constraint& a, const ldd_constraint& b) {
  if (!a.ldd_manager() || a.ldd_manager() != b.ldd_manager()) return false;
  if (!a.is_linear() || !b.is_linear()) return false;
  for (int32_t i = 0; i < a.ldd_manager()->nb_variables(); ++i)
    if (a.coeff(i) != b.coeff(i) * -1) return false;
  return true;
}

String Ldd_version() { return "V 1.1.0"; }

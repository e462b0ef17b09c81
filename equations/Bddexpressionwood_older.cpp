// Bddexpressionwood_older.cpp: the older dating of an array of equations by
// relaxation, in the manner of a PERT network. Early dates rise above those
// of the variables an equation reads, late dates of the variables it reads
// above its own; a date that reaches twice the number of variables means a
// cycle. On success both scales are shifted to start at 0 and written back.
//
// An equation without a variable (or without a forest) has no index: it
// takes no part in the arrays, and dates outside them are never written.
#include <algorithm>
#include <iostream>
#include <vector>

#include "Bddexpression.h"

namespace {
// The order index of e's variable in its forest's manager; -1 when none.
int32_t Index_of(const Bddexpression& e) {
  if (!e.wood || !e.wood->manager || !e.BddVar.manager || !e.BddVar.top_node) return -1;
  return e.wood->manager->Bdd_if_index(e.BddVar);
}
}  // namespace

int learn_upstream_dependance(int32_t n, int32_t* E, Bddexpression& e, int* cycle) {
  int32_t i = Index_of(e);
  *cycle = 0;
  if (i < 0 || i >= n) {
    std::cerr << "INTERNAL ERROR in learn_upstream_dependance()\n";
    return 0;
  }
  int changed = 0;
  std::vector<int32_t> reads(e.dependances.begin(), e.dependances.end());
  for (int32_t d : reads) {
    if (d < 0 || d >= n) continue;
    if (E[d] >= E[i]) {
      E[i] = E[d] + 1;
      changed = 1;
      if (int64_t(E[i]) >= 2 * int64_t(n)) *cycle = 1;
    }
  }
  return changed;
}

int learn_downstream_dependance(int32_t n, int32_t* L, Bddexpression& e, int* cycle) {
  int32_t i = Index_of(e);
  *cycle = 0;
  if (i < 0 || i >= n) {
    std::cerr << "INTERNAL ERROR in learn_downstream_dependance()\n";
    return 0;
  }
  int changed = 0;
  for (int32_t d : e.dependances) {
    if (d < 0 || d >= n) continue;
    if (L[i] >= L[d]) {
      L[d] = L[i] + 1;
      changed = 1;
      if (int64_t(L[i]) + 1 >= 2 * int64_t(n)) *cycle = 1;
    }
  }
  return changed;
}

int32_t normalise_min_min(int32_t n, int32_t* E, int32_t* L) {
  if (n < 1) return 0;
  int32_t mE = *std::min_element(E, E + n);
  int32_t mL = *std::min_element(L, L + n);
  int32_t largest = 0;
  for (int32_t k = 0; k < n; ++k) {
    E[k] -= mE;
    L[k] -= mL;
    largest = std::max(largest, std::max(E[k], L[k]));
  }
  return largest;
}

namespace {
// The dating over equations reached through `at(k)`.
template <class At>
int32_t Pert(int32_t count, At at) {
  if (count < 1) return 0;
  Bddexpression& first = at(0);
  const int32_t n = (first.wood && first.wood->manager) ? first.wood->manager->Nb_vars() : 0;
  std::vector<int32_t> E(std::max(n, 1), 0), L(std::max(n, 1), 0);
  auto valid = [n](int32_t i) { return i >= 0 && i < n; };
  for (int32_t k = 0; k < count; ++k) {
    Bddexpression& e = at(k);
    int32_t i = Index_of(e);
    if (!valid(i)) continue;
    E[i] = e.EarlyDate;
    L[i] = e.getLateDate();
  }
  // One relaxation step per pass: a pass stops at the first change.
  auto phase = [&](auto learn, int32_t* dates) {
    int flag = 0;
    for (bool changed = true; changed && !flag;) {
      changed = false;
      for (int32_t k = 0; k < count; ++k) {
        if (learn(n, dates, at(k), &flag)) {
          changed = true;
          break;
        }
        if (flag) break;
      }
    }
    return flag;
  };
  int up = phase(learn_upstream_dependance, E.data());
  int down = phase(learn_downstream_dependance, L.data());
  if (up || down) {
    std::cout << "CYCLE DE CAUSALITE SUR:\n";
    for (int32_t k = 0; k < count; ++k) {
      Bddexpression& e = at(k);
      int32_t i = Index_of(e);
      if (valid(i) && E[i] >= n && L[i] >= n) std::cout << e << "\n";
    }
    std::cout << "\n";
    return -1;
  }
  int32_t result = normalise_min_min(n, E.data(), L.data()) + 1;
  for (int32_t k = 0; k < count; ++k) {
    Bddexpression& e = at(k);
    int32_t i = Index_of(e);
    if (!valid(i)) {
      if (!e.wood) e.setLateDate(0);  // its message only: nothing is stored
      continue;
    }
    e.EarlyDate = E[i];
    e.setLateDate(L[i]);
  }
  return result;
}
}  // namespace

int32_t PERT_original_version(int32_t count, Bddexpression** eqs) {
  return Pert(count, [eqs](int32_t k) -> Bddexpression& { return *eqs[k]; });
}

int32_t PERT_original_version(int32_t count, Bddexpression* eqs) {
  return Pert(count, [eqs](int32_t k) -> Bddexpression& { return eqs[k]; });
}

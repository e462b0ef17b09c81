// Bddexpressionwood_copy.cpp: variables inserted inside the order (the
// tables move down one place from the new variable) and copies of whole
// forests, onto the same manager or onto a copy of its variables.
#include <cstdlib>
#include <iostream>
#include <set>
#include <type_traits>

#include "Bddexpression.h"

namespace {
const int32_t Max_length = int32_t(1) << 26;

// Index of the new variable's place, or of the place after it.
int32_t Place_of(bddpp_manager* m, const bdd& x) { return m->Bdd_if_index(x); }
}  // namespace

// ---------------------------------------------------------------------------
// Insertion

bdd Bddexpressionwood::New_var_before_by_bdd(const bdd& x, const String& name) {
  int32_t s = Place_of(manager, x);
  bdd v = manager->New_var_before(x, name);
  update_bdd_vars(s);
  return v;
}

bdd Bddexpressionwood::New_var_before_by_index(int32_t i, const String& name) {
  bdd x = manager->Bdd_var_by_index(i);
  bdd v = manager->New_var_before(x, name);
  update_bdd_vars(i);
  return v;
}

bdd Bddexpressionwood::New_var_after_by_bdd(const bdd& x, const String& name) {
  int32_t s = Place_of(manager, x) + 1;
  bdd v = manager->New_var_after(x, name);
  update_bdd_vars(s);
  return v;
}

bdd Bddexpressionwood::New_var_after_by_index(int32_t i, const String& name) {
  bdd x = manager->Bdd_var_by_index(i);
  bdd v = manager->New_var_after(x, name);
  update_bdd_vars(i + 1);
  return v;
}

// The manager holds one more variable, at index s: every entry from s on
// moves down one place and every index from s on in the sets is raised.
void Bddexpressionwood::update_bdd_vars(int32_t s) {
  const int32_t count = manager->Nb_vars();
  if (count != nb_bdd_vars + 1 || s < 0 || s >= count) {
    std::cerr << "Internal error in update_bdd_vars(nouv_index):\n"
              << "awaited " << nb_bdd_vars + 1 << " variables, found: " << count << "\n";
    return;
  }
  int64_t l = length;
  while (l < count) l *= 2;
  if (l > Max_length) {
    std::cerr << "in Bddexpressionwood: Nb bdd vars reached!\nprogram aborted ...\n";
    std::exit(1);
  }
  auto raise = [s](const auto& from) {
    std::decay_t<decltype(from)> to;
    for (int32_t x : from) to.insert(x >= s ? x + 1 : x);
    return to;
  };
  // The new tables are made aside; the equations' reads change in place,
  // the old ones kept to be put back when a step fails.
  std::vector<Bddexpression*> table(l, nullptr);
  std::vector<index_set> readers(l);
  std::vector<index_set> old_reads(count);
  std::vector<int32_t> dates(l, 0);
  int32_t taken = 0;  // the equations whose old reads are in old_reads
  try {
    for (int32_t i = 0; i < count; ++i) {
      if (i == s) continue;
      int32_t old = i < s ? i : i - 1;
      table[i] = exp_table[old];
      readers[i] = raise(users[old]);
      if (Bddexpression* e = table[i]) {
        old_reads[i].swap(e->dependances);
        taken = i + 1;
        // Abstract reads are given, not computed: they move like the rest.
        if (e->abstraction) {
          e->dependances = raise(old_reads[i]);
        } else if (e->wood) {
          e->internal_build_dependances();
        } else {
          e->dependances = old_reads[i];  // not computed without a forest
        }
      }
    }
    std::set<int32_t> ids = raise(exp_ids);
    exp_ids.swap(ids);
  } catch (...) {
    for (int32_t k = 0; k < taken; ++k)
      if (table[k]) table[k]->dependances.swap(old_reads[k]);
    throw;
  }
  length = static_cast<int32_t>(l);
  exp_table.swap(table);
  users.swap(readers);
  LateDate.swap(dates);
  exp_ids_changed();
  nb_bdd_vars = count;
}

// ---------------------------------------------------------------------------
// Copies

// What the copy made is freed when a step fails, and the forest is left
// empty: a copy constructor that fails leaks nothing.
void Bddexpressionwood::Copy_forest(const Bddexpressionwood& src) {
  nb_level = src.nb_level;
  common_bdd_manager = src.common_bdd_manager;
  manager = common_bdd_manager ? src.manager : new bddpp_manager(src.manager);
  try {
    exp_ids = src.exp_ids;
    const int32_t count = manager->Nb_vars();
    // The source's length, grown when the source lags behind its manager
    // (its entries past its own count are then empty ones).
    int64_t l = src.length;
    while (l < count) l *= 2;
    if (l > Max_length) {
      std::cerr << "in Bddexpressionwood: Nb bdd vars reached!\nprogram aborted ...\n";
      std::exit(1);
    }
    exp_table.assign(l, nullptr);
    users.assign(l, std::set<int32_t>());
    LateDate.assign(l, 0);
    length = static_cast<int32_t>(l);
    nb_bdd_vars = count;
    for (int32_t i = 0; i < nb_bdd_vars && i < src.nb_bdd_vars; ++i) {
      if (const Bddexpression* e = src.exp_table[i]) exp_table[i] = new Bddexpression(this, *e);
      users[i] = src.users[i];
      LateDate[i] = src.LateDate[i];
    }
  } catch (...) {
    Release_all();
    throw;
  }
  exp_ids_changed();
}

// Destroys the equations, and the manager when it is the forest's own.
void Bddexpressionwood::Release_all() {
  for (int32_t i = 0; i < nb_bdd_vars; ++i) delete exp_table[i];
  exp_table.clear();
  for (Bddexpression* e : retired_) delete e;
  retired_.clear();
  users.clear();
  LateDate.clear();
  exp_ids.clear();
  Forget_covers();
  if (!common_bdd_manager) delete manager;
  manager = nullptr;
  nb_bdd_vars = 0;
  ++ids_stamp_;
}

Bddexpressionwood::Bddexpressionwood(Bddexpressionwood* src)
    : common_bdd_manager(0), manager(nullptr), nb_bdd_vars(0), length(1), nb_level(0) {
  Copy_forest(*src);
}

Bddexpressionwood::Bddexpressionwood(const Bddexpressionwood& src)
    : common_bdd_manager(0), manager(nullptr), nb_bdd_vars(0), length(1), nb_level(0) {
  Copy_forest(src);
}

Bddexpressionwood::Bddexpressionwood(Bddexpressionwood& src)
    : Bddexpressionwood(static_cast<const Bddexpressionwood&>(src)) {}

Bddexpressionwood& Bddexpressionwood::operator=(const Bddexpressionwood& src) {
  if (this == &src) return *this;
  // A manager that the source uses stays alive (it becomes shared).
  if (manager == src.manager) common_bdd_manager = 1;
  Release_all();
  Copy_forest(src);
  return *this;
}

Bddexpressionwood& Bddexpressionwood::operator=(Bddexpressionwood& src) {
  return *this = static_cast<const Bddexpressionwood&>(src);
}

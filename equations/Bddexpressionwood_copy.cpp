// Bddexpressionwood_copy.cpp: variables inserted inside the order (the
// tables move down one place from the new variable) and copies of whole
// forests, onto the same manager or onto a copy of its variables.
#include <cstdlib>
#include <iostream>
#include <set>

#include "Bddexpression.h"

namespace {
const int32_t Max_length = int32_t(1) << 26;

// Index of the new variable's place, or of the place after it.
int32_t Place_of(bddpp_manager* m, const bdd& x) { return m->Bdd_if_index(x); }
}  // namespace

// ---------------------------------------------------------------------------
// Insertion
//
// Everything the forest needs once the manager holds the new variable is
// made first, while nothing has changed: the tables as they will be, and
// each equation's reads, worked out from its right member before the
// insertion and raised past the new variable (a new variable reads in no
// function, and the variables from its place on move down one place in
// the same order). The manager then makes the variable, all or nothing,
// and the forest takes its new tables by steps that cannot fail.

struct Bddexpressionwood::insertion {
  bool made = false;  // the tables below are made
  int32_t place = -1;  // the new variable's index
  std::vector<Bddexpression*> table;
  std::vector<index_set> readers;
  std::vector<index_set> reads;  // by index in `table`
  std::vector<int32_t> dates;
  std::set<int32_t> ids;
};

namespace {
template <class S>
S Raised(const S& from, int32_t s) {
  S to;
  for (int32_t x : from) to.insert(to.end(), x >= s ? x + 1 : x);
  return to;
}

index_set Raised(const index_set& from, int32_t s) {
  std::vector<int32_t> to(from.begin(), from.end());
  for (int32_t& x : to)
    if (x >= s) ++x;
  index_set raised;
  raised.assign_unsorted(std::move(to));
  return raised;
}
}  // namespace

// The tables of the forest once a variable is entered at index s, when
// the forest covers its manager's variables (else nothing is made, and
// update_bdd_vars says what is wrong once the manager has made it).
void Bddexpressionwood::Prepare_insertion(int32_t s, insertion& next) {
  const int32_t count = nb_bdd_vars + 1;
  if (manager->Nb_vars() != nb_bdd_vars || s < 0 || s >= count) return;
  int64_t l = length;
  while (l < count) l *= 2;
  if (l > Max_length) {
    std::cerr << "in Bddexpressionwood: Nb bdd vars reached!\nprogram aborted ...\n";
    std::exit(1);
  }
  next.table.assign(l, nullptr);
  next.readers.resize(l);
  next.reads.resize(count);
  next.dates.assign(l, 0);
  for (int32_t i = 0; i < count; ++i) {
    if (i == s) continue;
    const int32_t old = i < s ? i : i - 1;
    next.table[i] = exp_table[old];
    next.readers[i] = Raised(users[old], s);
    Bddexpression* e = next.table[i];
    if (!e) continue;
    // Abstract reads are given, not computed: they move like the rest.
    if (e->abstraction) {
      next.reads[i] = Raised(e->dependances, s);
    } else if (e->wood) {
      bddpp_manager* m = e->wood->manager;
      index_set reads;
      if (m) e->Read_dependances(m, reads);
      next.reads[i] = m == manager ? Raised(reads, s) : std::move(reads);
    } else {
      next.reads[i] = e->dependances;  // not computed without a forest
    }
  }
  next.ids = Raised(exp_ids, s);
  next.place = s;
  next.made = true;
}

// Takes the prepared tables once the manager holds the new variable at
// index s, by steps that cannot fail; update_bdd_vars reports a manager
// or a forest that does not agree.
void Bddexpressionwood::Commit_insertion(int32_t s, insertion& next) {
  if (!next.made || next.place != s || manager->Nb_vars() != nb_bdd_vars + 1) {
    update_bdd_vars(s);
    return;
  }
  for (size_t i = 0; i < next.reads.size(); ++i)
    if (Bddexpression* e = next.table[i]) e->dependances.swap(next.reads[i]);
  exp_ids.swap(next.ids);
  length = static_cast<int32_t>(next.table.size());
  exp_table.swap(next.table);
  users.swap(next.readers);
  LateDate.swap(next.dates);
  exp_ids_changed();
  nb_bdd_vars = manager->Nb_vars();
}

bdd Bddexpressionwood::New_var_before_by_bdd(const bdd& x, const String& name) {
  const int32_t s = Place_of(manager, x);
  insertion next;
  Prepare_insertion(s, next);
  bdd v = manager->New_var_before(x, name);
  Commit_insertion(s, next);
  return v;
}

bdd Bddexpressionwood::New_var_before_by_index(int32_t i, const String& name) {
  bdd x = manager->Bdd_var_by_index(i);
  insertion next;
  Prepare_insertion(i, next);
  bdd v = manager->New_var_before(x, name);
  Commit_insertion(i, next);
  return v;
}

bdd Bddexpressionwood::New_var_after_by_bdd(const bdd& x, const String& name) {
  const int32_t s = Place_of(manager, x) + 1;
  insertion next;
  Prepare_insertion(s, next);
  bdd v = manager->New_var_after(x, name);
  Commit_insertion(s, next);
  return v;
}

bdd Bddexpressionwood::New_var_after_by_index(int32_t i, const String& name) {
  bdd x = manager->Bdd_var_by_index(i);
  insertion next;
  Prepare_insertion(i + 1, next);
  bdd v = manager->New_var_after(x, name);
  Commit_insertion(i + 1, next);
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
      readers[i] = Raised(users[old], s);
      if (Bddexpression* e = table[i]) {
        old_reads[i].swap(e->dependances);
        taken = i + 1;
        if (e->abstraction) {
          e->dependances = Raised(old_reads[i], s);
        } else if (e->wood) {
          e->internal_build_dependances();
        } else {
          e->dependances = old_reads[i];
        }
      }
    }
    std::set<int32_t> ids = Raised(exp_ids, s);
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

// The copy is made aside, then takes the place of the forest's contents,
// which go with the copy's shell: a copy that fails leaves the forest as
// it was.
Bddexpressionwood& Bddexpressionwood::operator=(const Bddexpressionwood& src) {
  if (this == &src) return *this;
  Bddexpressionwood copy(src);
  // A manager that the source uses stays alive (it becomes shared).
  if (manager == src.manager) common_bdd_manager = 1;
  Swap_contents(copy);
  return *this;
}

// Every member but the scratch, each equation following its table into its
// new forest.
void Bddexpressionwood::Swap_contents(Bddexpressionwood& o) noexcept {
  using std::swap;
  swap(common_bdd_manager, o.common_bdd_manager);
  swap(manager, o.manager);
  exp_ids.swap(o.exp_ids);
  swap(nb_bdd_vars, o.nb_bdd_vars);
  swap(length, o.length);
  exp_table.swap(o.exp_table);
  users.swap(o.users);
  LateDate.swap(o.LateDate);
  swap(nb_level, o.nb_level);
  swap(cover_given_up_for, o.cover_given_up_for);
  covers_stepped_down.swap(o.covers_stepped_down);
  cover_decisions_.swap(o.cover_decisions_);
  retired_.swap(o.retired_);
  for (Bddexpressionwood* w : {this, &o}) {
    for (Bddexpression* e : w->exp_table)
      if (e) e->wood = w;
    for (Bddexpression* e : w->retired_)
      if (e->wood == this || e->wood == &o) e->wood = w;
    ++w->ids_stamp_;
  }
}

Bddexpressionwood& Bddexpressionwood::operator=(Bddexpressionwood& src) {
  return *this = static_cast<const Bddexpressionwood&>(src);
}

// Bddexpressionwood.cpp: the equation forest's tables: construction and
// growth, registration, lookups, removal and the whole-forest rebuilds.
#include <cstdlib>
#include <iostream>

#include "Bddexpression.h"
#include "list_long.h"
#include "statement_gather.h"

namespace {
const int32_t Max_length = int32_t(1) << 26;
}

// ---------------------------------------------------------------------------
// Construction

void Bddexpressionwood::Allocate_tables(int32_t count, const char* who) {
  // l starts at 1 and doubles until it reaches count, so the length is the smallest power of two
  // at or above count: count 5 gives 8, and count 0 or 1 gives 1. It is 64-bit so the doubling
  // cannot overflow before the check against Max_length (2^26 entries).
  int64_t l = 1;
  while (l < count) l *= 2;
  if (l > Max_length) {
    std::cerr << "in " << who << ": Nb bdd vars reached!\nprogram aborted ...\n";
    std::exit(1);
  }
  // assign drops any previous contents. All three tables get l entries: null expressions, empty
  // reader sets and date 0.
  exp_table.assign(l, nullptr);
  users.assign(l, index_set());
  LateDate.assign(l, 0);
  length = static_cast<int32_t>(l);
}

// The manager is the forest's once the forest is made: a construction
// that fails frees it here.
Bddexpressionwood::Bddexpressionwood()
    : common_bdd_manager(0), manager(nullptr), nb_bdd_vars(0), length(1), nb_level(0) {
  std::unique_ptr<bddpp_manager> m(new bddpp_manager());
  nb_bdd_vars = m->Nb_vars();
  Allocate_tables(nb_bdd_vars, "Bddexpression");
  manager = m.release();
}

// m must not be null, since Nb_vars is read from it at once. common_bdd_manager starts at 0, so
// the destructor deletes m unless that field is set nonzero elsewhere.
Bddexpressionwood::Bddexpressionwood(bddpp_manager* m)
    : common_bdd_manager(0), manager(m), nb_bdd_vars(m->Nb_vars()), length(1), nb_level(0) {
  Allocate_tables(nb_bdd_vars, "Bddexpression");
}

Bddexpressionwood::~Bddexpressionwood() {
  // Only indices below nb_bdd_vars are ever filled. Retired expressions sit in no table slot and
  // are deleted by the second loop.
  for (int32_t i = 0; i < nb_bdd_vars; ++i) delete exp_table[i];
  exp_table.clear();
  for (Bddexpression* e : retired_) delete e;
  retired_.clear();
  Forget_covers();
  // A forest whose common_bdd_manager is set leaves its manager alive.
  if (!common_bdd_manager) delete manager;
}

void forest_scratch_free::operator()(statement_gather::gathered* p) const { delete p; }

// ---------------------------------------------------------------------------
// Variables

// Tables of at least count entries. The length changes once every table
// has it: a growth that fails leaves the forest as it was.
void Bddexpressionwood::Grow_tables(int32_t count) {
  // Growth doubles from the current length, so the length stays a power of two: length 8 and count
  // 20 give 32.
  if (length >= count) return;
  int64_t l = length;
  while (l < count) l *= 2;
  if (l > Max_length) {
    std::cerr << "in Bddexpressionwood: Nb bdd vars reached!\nprogram aborted ...\n";
    std::exit(1);
  }
  // resize keeps existing entries and gives new ones null, empty sets and 0.
  exp_table.resize(l, nullptr);
  users.resize(l);
  LateDate.resize(l, 0);
  length = static_cast<int32_t>(l);
  // Once the tables are longer, each expression present below nb_bdd_vars has
  // internal_build_dependances called again.
  for (int32_t i = 0; i < nb_bdd_vars; ++i)
    if (exp_table[i]) exp_table[i]->internal_build_dependances();
}

void Bddexpressionwood::update_bdd_vars() {
  int32_t c = manager->Nb_vars();
  // Only an increase in the manager's count is followed; a smaller or equal count changes nothing.
  if (nb_bdd_vars >= c) return;
  Grow_tables(c);
  // Each index newly counted starts with no expression, no readers and date 0, whatever its slot
  // held.
  for (int32_t i = nb_bdd_vars; i < c; ++i) {
    exp_table[i] = nullptr;
    users[i].clear();
    LateDate[i] = 0;
  }
  // nb_bdd_vars is raised last, so lookups see the new indices only after they are reset.
  nb_bdd_vars = c;
}

void Bddexpressionwood::Reserve_variables(int32_t count, size_t name_bytes) {
  manager->Reserve_variables(count, name_bytes);
  // Only an empty forest is pre-sized here, and only when count exceeds the length. Otherwise only
  // the manager reserves.
  if (count <= length || nb_bdd_vars > 0) return;  // tables that hold nothing yet
  int64_t l = length;
  while (l < count) l *= 2;
  // Past the cap the tables stay as they are and nothing is reported here.
  if (l > Max_length) return;  // the growth that reaches it reports it
  // The new tables are built aside and swapped in, so a failed allocation keeps the old ones. The
  // old tables hold no counted entry, since nb_bdd_vars is 0.
  std::vector<Bddexpression*> table(l, nullptr);
  std::vector<index_set> readers(l);
  std::vector<int32_t> dates(l, 0);
  exp_table.swap(table);
  users.swap(readers);
  LateDate.swap(dates);
  length = static_cast<int32_t>(l);
}

bdd Bddexpressionwood::New_var_last(const String& name) {
  // the tables' room first: a variable made is always entered
  Grow_tables(manager->Nb_vars() + 1);
  // After the growth above, update_bdd_vars' own Grow_tables returns at once. update_bdd_vars then
  // counts the new variable and resets its slot.
  bdd x = manager->New_var_last(name);
  update_bdd_vars();
  return x;
}

int32_t Bddexpressionwood::Index_new_var_last(const String& name) {
  bdd x = New_var_last(name);
  return manager->Bdd_if_index(x);
}

// ---------------------------------------------------------------------------
// Registration

void Bddexpressionwood::Retire(Bddexpression* e) {
  // retired_ is a set: retiring twice keeps one entry, and null is ignored. Retired expressions
  // live until the destructor.
  if (e) retired_.insert(e);
}

// All or nothing: what may fail (the tables' growth, room in the readers'
// sets, the node of exp_ids or of retired_) comes first, while the forest
// is as it was; the steps that change it allocate nothing. A constructor of
// Bddexpression whose registration throws thus leaves no pointer to itself
// behind.
void Bddexpressionwood::Register(Bddexpression* e, std::set<int32_t>* readers,
                                 bool abstract_form) {
  if (!e) {
    std::cerr << "INTERNAL ERROR in Bddexpressionwood::learn_expression():\n"
              << "no expression !!!\n\n";
    return;
  }
  // The index comes from the expression's own forest's manager when it has one. It must still fall
  // below this manager's variable count.
  bddpp_manager* m = e->wood ? e->wood->manager : manager;
  int32_t i = m->Bdd_if_index(e->BddVar);
  if (i < 0 || i >= manager->Nb_vars()) {
    std::cerr << "INTERNAL ERROR in Bddexpressionwood::learn_expression():\n"
              << (i < 0 ? "no left member in expression" :
                          "bdd variable doesn't exist in Bdd manager")
              << "\n\n";
    return;
  }
  // A variable made since the last count is taken in first, so slot i is valid.
  if (i >= nb_bdd_vars) update_bdd_vars();
  // Registering the same expression again at its own slot changes nothing.
  if (exp_table[i] == e) return;
  Bddexpression* old = exp_table[i];
  for (int32_t d : e->dependances)
    if (d >= 0 && d < nb_bdd_vars) users[d].make_room_for(i);
  if (abstract_form && readers) users[i].reserve_more(readers->size() + 1);
  // The last step that may fail: one of the two.
  if (old)
    Retire(old);
  else
    exp_ids.emplace_hint(exp_ids.end(), i);  // no search when i comes last
  // An expression registered again after being retired leaves retired_, so it is reachable from
  // the table alone.
  if (!retired_.empty()) retired_.erase(e);
  // The replaced expression's reads are withdrawn before the new ones are added. A newly used
  // index bumps ids_stamp_ instead.
  if (old) {
    for (int32_t d : old->dependances)
      if (d >= 0 && d < nb_bdd_vars) users[d].erase(i);
  } else {
    ++ids_stamp_;
  }
  exp_table[i] = e;
  for (int32_t d : e->dependances)
    if (d >= 0 && d < nb_bdd_vars) users[d].insert(i);
  // In the abstract form the given readers become readers of i directly; out-of-range indices are
  // skipped.
  if (abstract_form && readers)
    for (int32_t r : *readers)
      if (r >= 0 && r < nb_bdd_vars) users[i].insert(r);
  // nb_level only rises here. With nb_level 3, EarlyDate 5 and LateDate[i] 4, it becomes 5.
  if (nb_level < e->EarlyDate) nb_level = e->EarlyDate;
  if (nb_level < LateDate[i]) nb_level = LateDate[i];
}

void Bddexpressionwood::learn_expression(Bddexpression* e) { Register(e, nullptr, false); }

void Bddexpressionwood::learn_abstract_expression(Bddexpression* e,
                                                  std::set<int32_t>* readers) {
  Register(e, readers, true);
}

// ---------------------------------------------------------------------------
// Lookups

Bddexpression* Bddexpressionwood::exp_by_index(int32_t i) {
  // An index out of range is reported and gives null. An index in range with no expression gives
  // null silently.
  if (i < 0 || i >= nb_bdd_vars) {
    std::cerr << "ERROR in Bddexpressionwood::exp_by_index : id `" << i << "' not found!\n";
    return nullptr;
  }
  return exp_table[i];
}

Bddexpression* Bddexpressionwood::exp_by_bdd(const bdd& x) {
  // The manager's index for x must fall within the counted variables; an expression is not
  // required.
  int32_t i = manager->Index_var_by_bdd(x);
  if (i < 0 || i >= nb_bdd_vars) {
    std::cerr << "ERROR in Bddexpressionwood::exp_by_bdd : bdd not found!\n";
    return nullptr;
  }
  return exp_table[i];
}

Bddexpression* Bddexpressionwood::exp_by_bddname(const String& s) {
  int32_t i = manager->Index_var_by_name(s);
  if (i < 0 || i >= nb_bdd_vars) {
    std::cerr << "ERROR in Bddexpressionwood::exp_by_bddname : `" << s << "' not found!\n";
    return nullptr;
  }
  return exp_table[i];
}

Bddexpression* Bddexpressionwood::exp_by_name(const String& s) {
  // A linear walk in ascending index order; when two equations share a name, the lowest index
  // wins.
  for (int32_t i : exp_ids)
    if (i < nb_bdd_vars && exp_table[i] && exp_table[i]->name == s) return exp_table[i];
  std::cerr << "ERROR in Bddexpressionwood::exp_by_name : `" << s << "' not found!\n";
  return nullptr;
}

int32_t Bddexpressionwood::Index_exp_by_name(const String& s) {
  for (int32_t i : exp_ids)
    if (i < nb_bdd_vars && exp_table[i] && exp_table[i]->name == s) return i;
  std::cerr << "ERROR in Bddexpressionwood::Index_exp_by_name : `" << s << "' not found!\n";
  return -1;
}

String Bddexpressionwood::Name_exp_by_index(int32_t i) {
  // Has_equation is checked before exp_table[i] is dereferenced; a failed check returns an empty
  // String.
  if (!Has_equation(i)) {
    std::cerr << "ERROR: in Bddexpressionwood::Name_exp_by_index(): index " << i
              << " not found!\n";
    return String();
  }
  return exp_table[i]->name;
}

String Bddexpressionwood::Name_exp_by_bdd(const bdd& x) {
  int32_t i = manager->Index_var_by_bdd(x);
  if (!Has_equation(i)) {
    std::cerr << "ERROR: in Bddexpressionwood::Name_exp_by_bdd(): bdd not found!\n";
    return String();
  }
  return exp_table[i]->name;
}

String Bddexpressionwood::Bddname_exp_by_index(int32_t i) {
  if (!Has_equation(i)) {
    std::cerr << "ERROR: in Bddexpressionwood::Bddname_exp_by_index(): id " << i
              << " not found!\n";
    return String();
  }
  return exp_table[i]->my_bddname();
}

String Bddexpressionwood::Bddname_exp_by_bdd(const bdd& x) {
  // Goes straight to the manager, so it answers for variables without an equation as well.
  return manager->Name_var_by_bdd(x);
}

// The n-th index of exp_ids. A walk exp(0), exp(1) ... goes on from the
// index found last instead of counting again from the start.
Bddexpression* Bddexpressionwood::exp(int n) {
  if (n < 0 || n >= exp_number()) {
    std::cerr << "ERROR in Bddexpressionwood::exp(): " << n << " bad number ...\n"
              << "possible: " << exp_ids << "\n";
    return nullptr;
  }
  std::set<int32_t>::const_iterator it;
  // The position cached by the last call is used only while no index has been added or removed
  // (same stamp and size). After exp(3) landed on index 17, exp(4) takes the first index above 17
  // in one search. exp(3) again finds 17. Any other n walks n steps from the start.
  bool hint = rank_stamp_ == ids_stamp_ && rank_size_ == exp_ids.size() && rank_n_ >= 0;
  if (hint && n == rank_n_) {
    it = exp_ids.find(rank_index_);
  } else if (hint && n == rank_n_ + 1) {
    it = exp_ids.upper_bound(rank_index_);
  } else {
    it = exp_ids.begin();
    for (int k = 0; k < n; ++k) ++it;
  }
  rank_stamp_ = ids_stamp_;
  rank_size_ = exp_ids.size();
  rank_n_ = n;
  rank_index_ = *it;
  // An index at or past nb_bdd_vars yields null.
  return *it < nb_bdd_vars ? exp_table[*it] : nullptr;
}

void Bddexpressionwood::append_not_expression(int32_t i) {
  if (Has_equation(i)) exp_table[i]->append_not_exp();
}

// ---------------------------------------------------------------------------
// Removal and clean-up

void Bddexpressionwood::forget_expression_by_bddid(int32_t i) {
  if (i < 0 || i >= nb_bdd_vars) {
    std::cerr << "Error in Bddexpressionwood::forget_expression_by_bddid(): \n"
              << i << " value not found ...\n";
    return;
  }
  Bddexpression* e = exp_table[i];
  // An empty slot, or an expression that still has readers, is left alone. Otherwise its reads are
  // withdrawn from its dependences' reader sets before it is deleted.
  if (!e || !users[i].empty()) return;
  for (int32_t d : e->dependances)
    if (d >= 0 && d < nb_bdd_vars) users[d].erase(i);
  delete e;
  exp_table[i] = nullptr;
  exp_ids.erase(i);
  // The stamp bump drops exp()'s cached position.
  ++ids_stamp_;
  LateDate[i] = 0;
}

void Bddexpressionwood::absolute_forget_expression_by_bddid(int32_t i) {
  if (i < 0 || i >= nb_bdd_vars) {
    std::cerr << "Error in Bddexpressionwood::forget_expression_by_bddid(): \n"
              << i << " value not found ...\n";
    return;
  }
  Bddexpression* e = exp_table[i];
  // Unlike forget_expression_by_bddid, this leaves i in its dependences' reader sets and keeps
  // LateDate[i].
  if (!e || !users[i].empty()) return;
  delete e;
  exp_table[i] = nullptr;
  exp_ids.erase(i);
  ++ids_stamp_;
}

void Bddexpressionwood::clean(std::set<int32_t>& keep) {
  // A copy is walked because exp_ids is erased from inside the loop.
  std::set<int32_t> ids(exp_ids);
  for (int32_t i : ids) {
    if (i < 0 || i >= nb_bdd_vars) continue;
    Bddexpression* e = exp_table[i];
    if (!e) {
      std::cerr << "Warning in Bddexpressionwood::clean():  Expression for id var " << i
                << " should be existed ...\n";
      continue;
    }
    if (keep.count(i)) continue;
    // Only expressions with neither readers nor dependences go. They are retired, not deleted, so
    // pointers to them stay valid until the forest is destroyed.
    if (users[i].empty() && e->dependances.empty()) {
      exp_table[i] = nullptr;
      exp_ids.erase(i);
      ++ids_stamp_;
      Retire(e);
    }
  }
}

void Bddexpressionwood::clean(std::list<int32_t>& keep) {
  // Duplicates in the list collapse in the set.
  std::set<int32_t> kept(keep.begin(), keep.end());
  clean(kept);
}

// ---------------------------------------------------------------------------
// Whole forest

// The reads and the readers are worked out aside, then take the place of
// the old ones by swaps: a rebuild that fails changes nothing.
void Bddexpressionwood::internal_global_build_dependances() {
  std::vector<index_set> reads(static_cast<size_t>(nb_bdd_vars));
  // readers has one set per table slot (users.size() equals length), so the swap below keeps the
  // table's length.
  std::vector<index_set> readers(users.size());
  for (int32_t i = 0; i < nb_bdd_vars; ++i) {
    Bddexpression* e = exp_table[i];
    if (!e) continue;
    // Concrete expressions of a forest read their dependences afresh through their manager.
    // Abstractions, and expressions with no forest, keep the ones they recorded.
    if (!e->abstraction && e->wood)
      e->Read_dependances(e->wood->manager, reads[size_t(i)]);
    else
      reads[size_t(i)] = e->dependances;
    for (int32_t d : reads[size_t(i)])
      if (d >= 0 && d < nb_bdd_vars) readers[size_t(d)].insert(i);
  }
  // Each swap moves the new reads in and the old ones into reads, which is freed on return.
  for (int32_t i = 0; i < nb_bdd_vars; ++i)
    if (Bddexpression* e = exp_table[i]) e->dependances.swap(reads[size_t(i)]);
  users.swap(readers);
}

std::set<int32_t> Bddexpressionwood::Set_of_index_used_variables() {
  std::set<int32_t> result;
  // The union of the variables used by every equation; an index without an expression is reported
  // and skipped.
  for (int32_t i : exp_ids) {
    Bddexpression* e = (i >= 0 && i < nb_bdd_vars) ? exp_table[i] : nullptr;
    if (!e) {
      std::cerr << "internal error in Bddexpressionwood::Set_of_index_used_variables(): "
                   "expression not found!!!   about id:"
                << i << "\n";
      continue;
    }
    std::set<int32_t> used = e->set_of_index_used_variables();
    result.insert(used.begin(), used.end());
  }
  return result;
}

// Each element is mapped through table, which needs an entry for every element. Elements that map
// to the same value collapse: {0, 2} with table {5, 7, 5} gives {5}.
std::set<int32_t> set_reencoding(const std::set<int32_t>& s, const int32_t* table) {
  std::set<int32_t> result;
  for (int32_t x : s) result.insert(table[x]);
  return result;
}

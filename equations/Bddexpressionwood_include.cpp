// Bddexpressionwood_include.cpp: a forest takes in an instance of another
// one: each variable the other forest uses gets a copy at the end of this
// forest's order, and each of its equations a copy over the copies. New
// names are the old ones followed by a suffix, or given by a renaming map.
//
// A suffixed name that some variable already has is replaced by the first
// free name of the form name "_" k, so that a copy never merges with a
// variable of this forest (nor with another copy). A name that the renaming
// map leaves out is no renaming: the copy gets the first free name made from
// the old name in the same way. A name the map gives is used as it is (it
// may name a variable of this forest: the instance is then connected to it).
//
// An inclusion is all or nothing: its tables are kept before it starts and
// the manager marked; when a step fails, the copies made are destroyed, the
// tables put back, and the manager lets go of the nodes and variables made
// since the mark.
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>
#include <unordered_set>
#include <vector>

#include "Bddexpression.h"

void Bddexpressionwood::Include_wood_instance(Bddexpressionwood& other, String& suffix) {
  Include(other, &suffix, nullptr);
}

void Bddexpressionwood::Include_wood_instance(Bddexpressionwood& other,
                                              std::map<String, String>* renaming) {
  Include(other, nullptr, renaming);
}

struct Bddexpressionwood::tables_kept {
  std::vector<Bddexpression*> table;
  std::vector<index_set> readers;
  std::vector<int32_t> dates;
  std::set<int32_t> ids;
  std::unordered_set<Bddexpression*> retired, known;
  int32_t nb_bdd_vars, length, nb_level;
  explicit tables_kept(const Bddexpressionwood& w)
      : table(w.exp_table), readers(w.users), dates(w.LateDate), ids(w.exp_ids),
        retired(w.retired_), nb_bdd_vars(w.nb_bdd_vars), length(w.length), nb_level(w.nb_level) {
    known.reserve(w.exp_ids.size() + w.retired_.size());
    for (Bddexpression* e : table)
      if (e) known.insert(e);
    known.insert(retired.begin(), retired.end());
  }
};

// Destroys the equations made since the tables were kept, then takes the
// kept tables back.
void Bddexpressionwood::Put_back(tables_kept& kept) noexcept {
  for (Bddexpression* e : exp_table)
    if (e && !kept.known.count(e)) delete e;
  for (Bddexpression* e : retired_)
    if (!kept.known.count(e)) delete e;
  exp_table.swap(kept.table);
  users.swap(kept.readers);
  LateDate.swap(kept.dates);
  exp_ids.swap(kept.ids);
  retired_.swap(kept.retired);
  nb_bdd_vars = kept.nb_bdd_vars;
  length = kept.length;
  nb_level = kept.nb_level;
  exp_ids_changed();
}

void Bddexpressionwood::Include(Bddexpressionwood& other, const String* suffix,
                                std::map<String, String>* renaming) {
  update_bdd_vars();
  other.update_bdd_vars();
  tables_kept kept(*this);
  const bddpp_manager::undo_mark mark = manager->Undo_mark();
  try {
    Include_steps(other, suffix, renaming);
    manager->Bdd_gc();
    // last, so that nothing fails once the other forest follows the manager
    other.update_bdd_vars();
  } catch (...) {
    Put_back(kept);  // no handle holds what the inclusion made any more
    manager->Undo_to(mark);
    throw;
  }
}

void Bddexpressionwood::Include_steps(Bddexpressionwood& other, const String* suffix,
                                      std::map<String, String>* renaming) {
  const bool shared = other.manager == manager;
  bddpp_manager* from = other.manager;
  const int32_t start = nb_bdd_vars;
  // Taken before any copy exists, so that a forest taken into itself walks
  // its own equations only.
  const std::set<int32_t> used = other.Set_of_index_used_variables();
  const std::vector<int32_t> ids(other.exp_ids.begin(), other.exp_ids.end());
  if (renaming && shared) std::cerr << "WOOD A INTEGRER avec meme Bdd_manager \n";
  std::unordered_set<std::string> names;
  Keep_current_names(names);
  struct Forget {
    Bddexpressionwood* w;
    ~Forget() { w->current_names_ = nullptr; }
  } forget{this};
  auto warn = [](const String& name) {
    std::cerr << "Warning: no renaming for : " << name << "\n";
  };

  // The copies of the variables, by index of the other forest.
  std::vector<int32_t> copy_of(std::max(from->Nb_vars(), other.nb_bdd_vars), -1);
  for (int32_t u : used) {
    if (u < 0 || size_t(u) >= copy_of.size()) continue;
    String old = from->Name_var_by_index(u);
    String name;
    if (suffix) {
      name = Free_var_name(old + *suffix);
    } else {
      name = (*renaming)[old];
      if (name.empty()) {
        warn(old);
        name = Free_var_name(old);
      }
    }
    bdd x = New_var_last(name);
    copy_of[u] = manager->Bdd_if_index(x);
    if (renaming && copy_of[u] >= 0 && copy_of[u] < nb_bdd_vars && u < other.nb_bdd_vars)
      LateDate[copy_of[u]] = other.LateDate[u];
  }
  // Shared manager: every variable maps to itself but the copied ones.
  std::vector<int32_t> map;
  if (shared) {
    map.resize(nb_bdd_vars);
    for (int32_t k = 0; k < nb_bdd_vars; ++k) map[k] = k;
    for (int32_t u : used) {
      if (u < 0 || size_t(u) >= copy_of.size()) continue;
      if (renaming && (*renaming)[from->Name_var_by_index(u)].empty())
        warn(from->Name_var_by_index(u));
      if (u < nb_bdd_vars) map[u] = copy_of[u];
    }
  } else {
    map = copy_of;
  }

  for (int32_t i : ids) {
    if (renaming && shared && i >= start) continue;
    Bddexpression* e = (i >= 0 && i < other.nb_bdd_vars) ? other.exp_table[i] : nullptr;
    if (!e) continue;
    const int32_t c = size_t(i) < copy_of.size() ? copy_of[i] : -1;
    String name;
    if (suffix) {
      name = e->name + *suffix;
      // An equation named after its variable follows its variable's name.
      String var_name = e->my_bddname();
      if (e->name == var_name && c >= 0 && manager->Name_var_by_index(c) != var_name + *suffix)
        name = manager->Name_var_by_index(c);
    } else {
      name = (*renaming)[e->name];
      if (name.empty()) warn(e->name);
      String var_name = e->my_bddname();
      if ((*renaming)[var_name].empty()) {
        if (shared) {
          std::cerr << "Error: no renaming for : " << var_name << "\n";
          std::exit(1);
        }
        warn(var_name);
      }
    }
    if (c < 0) continue;
    if (e->abstraction) {
      std::set<int32_t> reads;
      for (int32_t d : e->dependances)
        if (d >= 0 && size_t(d) < copy_of.size() && copy_of[d] >= 0) reads.insert(copy_of[d]);
      bdd x = manager->Bdd_var_by_index(c);
      int32_t id = manager->Bdd_if_id(x);
      if (shared) {
        // The readers of the instance's variable are the copies of its
        // readers in the other forest.
        const index_set readers = other.users[i];
        for (int32_t g : readers)
          if (g >= 0 && size_t(g) < copy_of.size() && copy_of[g] >= 0 && c < nb_bdd_vars)
            users[c].insert(copy_of[g]);
        std::set<int32_t> none;
        new Bddexpression(id, this, &none, &reads, e->ExpDef, e->EarlyDate, e->getLateDate());
      } else {
        Bddexpression* copy =
            new Bddexpression(id, this, reads, e->ExpDef, e->EarlyDate, e->getLateDate());
        copy->setUserType(e->UserType);
      }
      continue;
    }
    bdd x, f;
    if (shared) {
      x = manager->Bdd_var_by_index(c);
      f = manager->Bdd_replace_vars(e->BddExp, map.data());
    } else {
      x = Bdd_isomorphe(manager, from, e->BddVar, map.data());
      f = Bdd_isomorphe(manager, from, e->BddExp, map.data());
    }
    new Bddexpression(name, this, x, f, e->ExpDef, e->EarlyDate, e->getLateDate(),
                      e->UserType);
  }
  if (nb_level < other.nb_level) nb_level = other.nb_level;
}

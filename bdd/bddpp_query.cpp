// bddpp_query.cpp: top variable and cofactors, variables as functions,
// supports, tests, marks and numbering, literals, cubes and evaluation.
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "bddpp_internal.h"
#include "bddpp_tables.h"
#include "bddpp_work.h"

// ---------------------------------------------------------------------------
// Top variable and cofactors

bdd bddpp_manager::Bdd_then(const bdd& f) {
  if (!f.top_node || f.top_node->var_id == -1) {
    std::cerr << "ERROR in Bdd_then(): calling with a tautologic function!\n";
    std::exit(1);
  }
  return bdd(this, f.link, f.top_node->then_node);
}

bdd bddpp_manager::Bdd_else(const bdd& f) {
  if (!f.top_node || f.top_node->var_id == -1) {
    std::cerr << "ERROR in Bdd_else(): calling with a tautologic function!\n";
    std::exit(1);
  }
  return bdd(this, f.link * f.top_node->else_link, f.top_node->else_node);
}

bdd bddpp_manager::Bdd_if(const bdd& f) {
  int32_t index = -3;
  if (const bdd_node* n = f.top_node) {
    index = n->var_id;
    if (n->manager() && n->var_id >= 0) index = n->manager()->id_to_index[n->var_id];
  }
  if (index >= 0 && index < nb_vars) return bdd(this, 1, var_nodes[index_to_id[index]]);
  std::cerr << "\ncalling bddpp_manager::Bdd_if() with bdd index= " << index << " :out of range!\n";
  return Bdd_zero();
}

int32_t bddpp_manager::Bdd_if_id(const bdd& f) {
  if (f.manager != this || !f.top_node) {
    std::cerr << "Error in bddpp_manager::Bdd_if_id(): bad Bdd manager or bdd not initialized!\n";
    return -3;
  }
  return f.top_node->var_id;
}

int32_t bddpp_manager::Id_var_by_bdd(const bdd& f) { return Bdd_if_id(f); }

int32_t bddpp_manager::Bdd_if_index(const bdd& f) {
  if (f.manager != this || !f.top_node) {
    std::cerr
        << "Error in bddpp_manager::Bdd_if_index(): bad Bdd manager or bdd not initialized!\n";
    return -3;
  }
  const bdd_node* n = f.top_node;
  if (!n->manager()) return -3;
  if (n->var_id == -1) return -1;
  if (n->var_id < 0 || n->var_id >= n->manager()->nb_vars) return -3;
  return n->manager()->id_to_index[n->var_id];
}

int32_t bddpp_manager::Index_var_by_bdd(const bdd& f) { return Bdd_if_index(f); }

// ---------------------------------------------------------------------------
// Variables as functions

bdd bddpp_manager::Bdd_var_by_id(int32_t id) {
  if (id < 0 || id >= nb_vars) {
    std::cerr << "calling bddpp_manager::Bdd_var_by_id() with id= " << id << " :out of range!\n";
    return Bdd_zero();
  }
  return bdd(this, 1, var_nodes[id]);
}

bdd bddpp_manager::Bdd_var_by_index(int32_t index) {
  if (index == -1) return Bdd_one();
  if (index < 0 || index >= nb_vars) {
    std::cerr << "calling bddpp_manager::Bdd_var_by_index() with index= " << index
              << " :out of range!\n";
    return bdd();
  }
  return bdd(this, 1, var_nodes[index_to_id[index]]);
}

bdd bddpp_manager::Bdd_swap_vars(const bdd&, const bdd&, const bdd&) {
  std::cerr << "bddpp_manager::Bdd_swap_vars(bdd f) A FAIRE\n";
  return Bdd_zero();
}

// ---------------------------------------------------------------------------
// Dependence and supports

int bddpp_manager::Bdd_node_depends_on(const bdd_node* n, const bdd_node* v) {
  if (!n || !v || n->manager() != this || v->manager() != this) {
    std::cerr << "Error in bddpp_manager::Bdd_node_depends_on():  bad Bdd manager or bdd(s) "
                 "not initialized!\n";
    return 0;
  }
  if (v->var_id == n->var_id) return 1;
  if (n == constant_node || v->var_id < 0) return 0;
  const uint32_t known = bdd_support_number(n);
  if (known != bdd_support_ref::unknown) return n->support().contains(v->var_id) ? 1 : 0;
  // One walk over the nodes above v's variable in the order, which ends at
  // the first node of that variable; no support is kept on the way, so the
  // walk holds no more than a stack of nodes (a node whose support is known
  // answers for the nodes below it).
  const int32_t target = v->var_id;
  const int32_t level = id_to_index[target];
  const uint32_t stamp = New_walk_stamp();
  bdd_node* top = const_cast<bdd_node*>(n);  // only its walk entry is written
  std::vector<bdd_node*> stack{top};
  top->set_visit_stamp(stamp);
  while (!stack.empty()) {
    bdd_node* x = stack.back();
    stack.pop_back();
    if (x->var_id == target) return 1;
    if (x->var_id < 0 || id_to_index[x->var_id] > level) continue;
    const uint32_t number = bdd_support_number(x);
    if (number != bdd_support_ref::unknown) {
      if (x->support().contains(target)) return 1;
      continue;
    }
    for (bdd_node* c : {x->then_node, x->else_node})
      if (c && c->visit_stamp() != stamp) {
        c->set_visit_stamp(stamp);
        stack.push_back(c);
      }
  }
  return 0;
}

int bddpp_manager::Bdd_depends_on(const bdd& f, const bdd& v) {
  return Bdd_node_depends_on(f.top_node, v.top_node);
}

int bddpp_manager::Variable_awaited(const bdd& f, int32_t index) {
  if (index < 0 || index >= nb_vars) return 0;
  return Bdd_node_depends_on(f.top_node, var_nodes[index_to_id[index]]);
}

// Whether f is a handle of this manager; otherwise the warning (its support
// is read as the empty set).
static bool Checked_support_handle(const bddpp_manager* m, const bdd& f) {
  if (!(f.manager == m && f.top_node && f.top_node->manager() == m)) {
    std::cerr << "Warning: call  bddpp_manager::set_of_index_depend_on() with a bad manager\n";
    return false;
  }
  return true;
}

void bddpp_manager::Support_ids(const bdd& f, std::vector<int32_t>& ids) {
  ids.clear();
  bdd_node* top = f.top_node;
  if (!top || top == constant_node) return;
  bdd_support_table& supports = bdd_support_table::Shared();
  const uint32_t known = bdd_support_number(top);
  if (known != bdd_support_ref::unknown) {
    if (const bdd_support* s = supports.Get(known)) ids.assign(s->begin(), s->end());
    return;
  }
  const uint32_t stamp = New_walk_stamp();
  std::vector<bdd_node*> stack{top};
  top->set_visit_stamp(stamp);
  while (!stack.empty()) {
    bdd_node* n = stack.back();
    stack.pop_back();
    const uint32_t number = bdd_support_number(n);
    if (number != bdd_support_ref::unknown) {
      if (const bdd_support* s = supports.Get(number)) ids.insert(ids.end(), s->begin(), s->end());
      continue;
    }
    if (n->var_id < 0) continue;
    ids.push_back(n->var_id);
    for (bdd_node* c : {n->then_node, n->else_node})
      if (c && c->visit_stamp() != stamp) {
        c->set_visit_stamp(stamp);
        stack.push_back(c);
      }
  }
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  // kept for the next query of the same function
  if (!ids.empty()) supports.Set_node_support(top, ids);
}

// The ids f depends on, after the check of Checked_support_handle (none when it
// fails).
static const std::vector<int32_t>& Checked_ids(bddpp_manager* m, const bdd& f,
                                               std::vector<int32_t>& ids) {
  ids.clear();
  if (Checked_support_handle(m, f)) m->Support_ids(f, ids);
  return ids;
}

std::set<int32_t> bddpp_manager::set_of_id_depend_on(const bdd& f) {
  std::vector<int32_t> ids;
  const std::vector<int32_t>& s = Checked_ids(this, f, ids);
  return std::set<int32_t>(s.begin(), s.end());
}

std::set<int32_t> bddpp_manager::set_of_index_depend_on(const bdd& f) {
  std::vector<int32_t> ids;
  std::set<int32_t> indexes;
  for (int32_t id : Checked_ids(this, f, ids)) indexes.insert(id_to_index[id]);
  return indexes;
}

void bddpp_manager::Present_variables(const bdd& f, int* array) {
  std::fill(array, array + nb_vars, 0);
  std::vector<int32_t> ids;
  for (int32_t id : Checked_ids(this, f, ids)) array[id_to_index[id]] = 1;
}

int bddpp_manager::exists_common_variables(const bdd& f, const bdd& g) {
  std::vector<int32_t> ids_f, ids_g;
  const std::vector<int32_t>& a = Checked_ids(this, f, ids_f);
  const std::vector<int32_t>& b = Checked_ids(this, g, ids_g);
  auto i = a.begin(), j = b.begin();
  while (i != a.end() && j != b.end()) {
    if (*i == *j) return 1;
    if (*i < *j)
      ++i;
    else
      ++j;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Tests

int bddpp_manager::Bdd_is_zero_tautologic(const bdd& f) const {
  return f.link == -1 && f.top_node == constant_node ? 1 : 0;
}

int bddpp_manager::Bdd_is_one_tautologic(const bdd& f) const {
  return f.link == 1 && f.top_node == constant_node ? 1 : 0;
}

int bddpp_manager::Bdd_is_tautology(const bdd& f) const {
  return f.top_node && f.top_node == constant_node ? 1 : 0;
}

int bddpp_manager::Bdd_is_tautology(const bdd& f, int value) const {
  return value != 0 ? Bdd_is_one_tautologic(f) : Bdd_is_zero_tautologic(f);
}

// Whether n is some variable's own node.
static bool Is_variable_node(const bdd_node* n, const bdd_node* constant) {
  return n && n != constant && n->then_node == constant && n->else_node == constant &&
         n->else_link == -1;
}

int bddpp_manager::Bdd_is_var(const bdd& f) const {
  return Is_variable_node(f.top_node, constant_node) && f.link == 1 ? 1 : 0;
}

int bddpp_manager::Bdd_is_negvar(const bdd& f) const {
  return Is_variable_node(f.top_node, constant_node) && f.link == -1 ? 1 : 0;
}

// Follows the only branch a cube may take below each node.
int bddpp_manager::Bdd_is_cube(const bdd& f) {
  int32_t link = f.link;
  const bdd_node* n = f.top_node;
  while (n && n != constant_node) {
    bool then_zero = n->then_node == constant_node && link == -1;
    int32_t else_link = link * n->else_link;
    if (then_zero) {
      link = else_link;
      n = n->else_node;
    } else if (n->else_node == constant_node && else_link == -1) {
      n = n->then_node;
    } else {
      return 0;
    }
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Marks and sizes

// Clears the marks below n, visiting each node once (stamp).
void bddpp_manager::Clear_marks_below(bdd_node* n, uint32_t stamp) {
  while (n) {
    bdd_node_block::Walk& walk = bdd_walk_of(n);
    if (walk.stamp == stamp) return;
    walk.stamp = stamp;
    n->set_mark(0);
    const bddpp_manager* m = n->manager();
    if (!m || n->var_id < 0 || n->var_id >= m->nb_vars) return;
    int32_t index = m->id_to_index[n->var_id];
    if (index < 0 || index >= m->nb_vars) return;
    if (Stack_short())
      return Continue_deeper([&] {
        Clear_marks_below(n->then_node, stamp);
        Clear_marks_below(n->else_node, stamp);
      });
    Clear_marks_below(n->then_node, stamp);
    n = n->else_node;
  }
}

void bddpp_manager::Bdd_clear_marks(bdd_node* n) {
  if (!n) return;
  const uint32_t stamp = New_walk_stamp();
  Clear_marks_below(n, stamp);
}

void bddpp_manager::Bdd_clear_marks(const bdd& f) { Bdd_clear_marks(f.top_node); }

void bddpp_manager::Bdd_global_clear_marks() {
  constant_node->set_mark(0);
  For_each_listed_node([](bdd_node* n) { n->set_mark(0); });
}

// The step of Bdd_incremental_id.
static int32_t Number_unmarked(bdd_node* n, int32_t first) {
  if (!n) {
    std::cerr << "Warning: call bddpp_manager::Bdd_incremental_id() with null reference!\n";
    return first;
  }
  if (n->mark()) return first;
  n->set_mark(1);
  n->set_local_number(first);
  if (n->var_id == -1) return first + 1;
  if (Stack_short())
    return Continue_deeper([&] {
      int32_t next = Number_unmarked(n->then_node, first + 1);
      return Number_unmarked(n->else_node, next);
    });
  int32_t next = Number_unmarked(n->then_node, first + 1);
  return Number_unmarked(n->else_node, next);
}

int32_t bddpp_manager::Bdd_incremental_id(bdd_node* n, int32_t first) {
  return Number_unmarked(n, first);
}

int32_t bddpp_manager::Bdd_node_size(bdd_node* n) {
  Bdd_clear_marks(n);
  return Bdd_incremental_id(n, 0);
}

int32_t bddpp_manager::Bdd_size(const bdd& f) { return Bdd_node_size(f.top_node); }

// ---------------------------------------------------------------------------
// Literals and cubes

// Walks the cube (a, n) from its root, writing 1 or 0 at the order index of
// each literal through put(index, value) and the warnings of a non-cube.
// Returns false when a warning was written (or for the constant one, which
// ends the program) and true for a well-formed cube.
template <class Put>
static bool Walk_cube(bddpp_manager* m, int32_t a, const bdd_node* n, Put put) {
  if (!n) {
    std::cerr << "Warning: bddpp_manager::Bdd_node_to_literals() call with a NULL bdd node !\n";
    return false;
  }
  const bdd_node* c = m->constant_node;
  if (n == c) {
    if (a == 1) {
      std::cerr << "ERROR in  bddpp_manager::Bdd_node_to_literals() :\n"
                << "constant 1 is not a literal ...\n";
      std::exit(1);
    }
    return true;
  }
  bool clean = true;
  while (n != c) {
    int32_t i = m->id_to_index[n->var_id];
    if (n->then_node == c && n->else_node == c) {
      put(i, a == 1 ? 1 : 0);
      break;
    }
    if (n->then_node == c) {
      if (a != -1) {
        std::cerr << "Warning 1: Bddpp_manager::Bdd_node_to_literals() not used with a cube ...\n";
        clean = false;
      }
      put(i, 0);
      a *= n->else_link;
      n = n->else_node;
    } else {
      if (n->else_node != c) {
        std::cerr << "Warning 2: Bddpp_manager::Bdd_node_to_literals() not used with a cube ...\n";
        clean = false;
      } else if (a * n->else_link != -1) {
        std::cerr << "Warning 3: Bddpp_manager::Bdd_node_to_literals() not used with a cube ...\n";
        clean = false;
      }
      put(i, 1);
      n = n->then_node;
    }
  }
  return clean;
}

bool bdd_cube_literals(bddpp_manager* m, int32_t link, const bdd_node* n, int* array) {
  std::fill(array, array + m->nb_vars, 2);
  return Walk_cube(m, link, n, [array](int32_t i, int v) { array[i] = v; });
}

bool bdd_cube_literal_list(bddpp_manager* m, int32_t link, const bdd_node* n,
                           std::vector<std::pair<int32_t, int>>& literals) {
  literals.clear();
  return Walk_cube(m, link, n, [&literals](int32_t i, int v) { literals.emplace_back(i, v); });
}

void bddpp_manager::Bdd_node_to_literals(int32_t link, bdd_node* n, int* array) {
  bdd_cube_literals(this, link, n, array);
}

void bddpp_manager::Bdd_node_to_literals(int32_t link, bdd_node* n, std::list<int32_t>& positives,
                                         std::list<int32_t>& negatives) {
  positives.clear();
  negatives.clear();
  Walk_cube(this, link, n, [&](int32_t i, int v) { (v ? positives : negatives).push_back(i); });
}

void bddpp_manager::Bdd_to_literals(const bdd& f, int* array) {
  Bdd_node_to_literals(f.link, f.top_node, array);
}

void bddpp_manager::Bdd_to_literals(const bdd& f, std::list<int32_t>& positives,
                                    std::list<int32_t>& negatives) {
  Bdd_node_to_literals(f.link, f.top_node, positives, negatives);
}

// Cube of a literal array, conjoined from order index 0 downwards.
bdd bddpp_manager::Literals_to_bdd(const int* array) {
  bdd cube = Bdd_one();
  for (int32_t i = 0; i < nb_vars; ++i) {
    if (array[i] != 0 && array[i] != 1) continue;
    bdd literal(this, array[i] == 1 ? 1 : -1, var_nodes[index_to_id[i]]);
    cube = Bdd_and(cube, literal);
  }
  return cube;
}

bdd bddpp_manager::Bdd_cube_of_literals(const std::vector<std::pair<int32_t, int>>& literals) {
  bdd cube = Bdd_one();
  for (auto it = literals.rbegin(); it != literals.rend(); ++it) {
    bdd literal(this, it->second == 1 ? 1 : -1, var_nodes[index_to_id[it->first]]);
    cube = Bdd_and(literal, cube);
  }
  return cube;
}

bdd bddpp_manager::Minterm(int32_t code, int32_t count, const bdd* variables) {
  if (code < 0) return Bdd_zero();
  bdd product = Bdd_one();
  for (int32_t k = 0; k < count; ++k) {
    bool bit = k < 31 && ((code >> k) & 1);
    bdd literal = bit ? variables[k] : Bdd_not(variables[k]);
    product = Bdd_and(product, literal);
  }
  return product;
}

// The step of Bdd_OneSat.
static int One_sat(bddpp_manager* m, bdd_node* n, int32_t link, int* array) {
  if (!n) {
    std::cerr << "ERROR: call bddpp_manager::Bdd_OneSat() with null reference\n";
    std::exit(1);
  }
  if (n == m->constant_node) return link == 1 ? 1 : 0;
  if (Stack_short()) return Continue_deeper([&] { return One_sat(m, n, link, array); });
  int32_t i = m->id_to_index[n->var_id];
  array[i] = 1;
  if (One_sat(m, n->then_node, link, array)) return 1;
  array[i] = 0;
  return One_sat(m, n->else_node, link * n->else_link, array);
}

int bddpp_manager::Bdd_OneSat(bdd_node* n, int32_t link, int* array) {
  return One_sat(this, n, link, array);
}

namespace {
// Bdd_OneSat, which also lists the order index of every entry it writes,
// so that the array need not be filled or read whole.
int One_sat_listed(bddpp_manager* m, bdd_node* n, int32_t link, int* array,
                   std::vector<int32_t>& written) {
  if (n == m->constant_node) return link == 1 ? 1 : 0;
  if (Stack_short())
    return Continue_deeper([&] { return One_sat_listed(m, n, link, array, written); });
  int32_t i = m->id_to_index[n->var_id];
  written.push_back(i);
  array[i] = 1;
  if (One_sat_listed(m, n->then_node, link, array, written)) return 1;
  array[i] = 0;
  return One_sat_listed(m, n->else_node, link * n->else_link, array, written);
}
}  // namespace

// The cube of the first path to one (then branches first); zero for zero.
// It is Literals_to_bdd of the array that Bdd_OneSat fills from all 2: the
// entries it wrote (the path, and the paths it gave up, left at 0) conjoined
// in ascending order index. The array is the manager's own, kept at all 2
// between calls; only the written entries are read and put back.
bdd bddpp_manager::Bdd_satisfy(const bdd& f) {
  if (Bdd_is_zero_tautologic(f)) return Bdd_zero();
  if (!f.top_node) {
    std::cerr << "ERROR: call bddpp_manager::Bdd_OneSat() with null reference\n";
    std::exit(1);
  }
  // Both kept between calls: no allocation; the entries written go back to
  // 2 however the conjunctions end.
  bdd_array_lease<int> satisfy_array(work->satisfy_literals, static_cast<size_t>(nb_vars), 2,
                                     false);
  bdd_vector_lease<int32_t> written_lease(work->satisfy_written);
  std::vector<int32_t>& written = *written_lease;
  bdd_entries_put_back<int, std::vector<int32_t>> put_back(satisfy_array.data(), written, 2);
  One_sat_listed(this, f.top_node, f.link, satisfy_array.data(), written);
  std::sort(written.begin(), written.end());
  written.erase(std::unique(written.begin(), written.end()), written.end());
  bdd cube = Bdd_one();
  for (int32_t i : written) {
    int value = satisfy_array[i];
    if (value != 0 && value != 1) continue;
    bdd literal(this, value == 1 ? 1 : -1, var_nodes[index_to_id[i]]);
    cube = Bdd_and(cube, literal);
    // a wide cube is conjoined at its end, one new chain per literal: the
    // chains left behind go as they come (f is the caller's)
    Collect_if_grown();
  }
  return cube;
}

bdd bddpp_manager::Bdd_one_implicant(const bdd& f) {
  if (f.manager != this || !f.top_node || f.top_node->manager() != this) {
    std::cerr << "ERROR in bddpp_manager::Bdd_one_implicant():\n"
              << "   bdd : " << f << ", is not allocated or associated with a bad BDD manager...\n";
    std::exit(1);
  }
  if (Bdd_is_tautology(f)) return f;
  if (Bdd_is_var(f)) return Bdd_if(f);
  if (Bdd_is_negvar(f)) {
    bdd x = Bdd_if(f);
    return Bdd_not(x);
  }
  bdd x = Bdd_if(f);
  bdd t = Bdd_then(f);
  bdd e = Bdd_else(f);
  if (Bdd_is_one_tautologic(t)) return x;
  if (Bdd_is_zero_tautologic(t)) {
    bdd not_x = Bdd_not(x);
    bdd rest = Bdd_one_implicant(e);
    return Bdd_and(not_x, rest);
  }
  if (Bdd_is_one_tautologic(e)) return Bdd_not(x);
  if (Bdd_is_zero_tautologic(e)) {
    bdd rest = Bdd_one_implicant(t);
    return Bdd_and(x, rest);
  }
  if (e.top_node->support().size() < t.top_node->support().size()) {
    bdd not_x = Bdd_not(x);
    bdd rest = Bdd_one_implicant(e);
    return Bdd_and(not_x, rest);
  }
  bdd rest = Bdd_one_implicant(t);
  return Bdd_and(x, rest);
}

// ---------------------------------------------------------------------------
// Three-valued evaluation

namespace {
// Value of (link, n) under the literal array; nodes below unknown variables
// are remembered (for link +1) when the caches are on.
struct Literal_evaluation {
  bddpp_manager* m;
  const int* array;
  std::unique_ptr<bdd_node_memo<int>> memo;

  int Eval(int32_t link, const bdd_node* n) {
    const bdd_node* c = m->constant_node;
    while (n != c) {
      const bddpp_manager* owner = n ? n->manager() : nullptr;
      int32_t i = -1;
      if (owner && n->var_id >= 0 && n->var_id < owner->nb_vars) i = owner->id_to_index[n->var_id];
      if (i < 0 || i >= m->nb_vars) {
        std::cerr << "error in bddpp_manager::Bdd_eval(): unknown bdd type ...\n";
        std::exit(1);
      }
      int v = array[i];
      if (v == 1) {
        n = n->then_node;
      } else if (v == 2) {
        return Both(link, n);
      } else {
        link *= n->else_link;
        n = n->else_node;
      }
    }
    return link == 1 ? 1 : 0;
  }

  // Both sides of an unknown variable: their common value, else 2.
  int Both(int32_t link, const bdd_node* n) {
    int value;
    if (int* known = memo ? memo->Find(n) : nullptr) {
      value = *known;
    } else {
      int c = Eval(1, n->then_node);
      int d = Eval(n->else_link, n->else_node);
      value = c != d ? 2 : d;
      if (m->Caches_on()) {
        if (!memo) memo.reset(new bdd_node_memo<int>);
        memo->Insert(n, value);
      }
    }
    return link == 1 || value == 2 ? value : 1 - value;
  }
};
}  // namespace

int bddpp_manager::Bdd_eval_for_literal(const bdd& f, const int* array) {
  Literal_evaluation walk{this, array, nullptr};
  return walk.Eval(f.link, f.top_node);
}

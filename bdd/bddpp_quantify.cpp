// bddpp_quantify.cpp: cofactors by a cube, quantifiers, restriction under a
// care function, partial evaluation, simplifications under a forbidden set
// and truth-table codes.
#include <cstdlib>
#include <iostream>
#include <utility>

#include "bddpp_internal.h"
#include "bddpp_tables.h"
#include "bddpp_work.h"

namespace {
using Cofactor_memo = bdd_walk_memo<std::pair<bdd_node*, int32_t>>;
}

// ---------------------------------------------------------------------------
// Cofactor by a cube

// Recursive step of the array form: the cofactor of (a, n) with the
// variables of value 1 or 0 fixed. Results are remembered per node for the
// link +1 (the link -1 gives the complement, on the same node).
bdd_node* bddpp_manager::Cube_reduce_rec(int32_t a, bdd_node* n, const int* array,
                                         int32_t& link, Cofactor_memo* memo) {
  for (;;) {
    link = a;
    if (n == constant_node) return n;
    int32_t i = id_to_index[n->var_id];
    int v = array[i];
    if (v == 1) {
      n = n->then_node;
    } else if (v != 2) {
      a *= n->else_link;
      n = n->else_node;
    } else {
      break;
    }
  }
  if (memo) {
    if (auto* known = memo->Find(n)) {
      link = a * known->second;
      return known->first;
    }
  }
  if (Stack_short())
    return Continue_deeper([&] {
      int32_t p = 1;
      bdd_node* r = Cube_reduce_rec(1, n, array, p, memo);
      link = a * p;
      return r;
    });
  int32_t i = id_to_index[n->var_id];
  int32_t tl, el;
  bdd_node* t = Cube_reduce_rec(1, n->then_node, array, tl, memo);
  bdd_node* e = Cube_reduce_rec(n->else_link, n->else_node, array, el, memo);
  bdd_node* r;
  int32_t p;
  if (t == e && tl == el) {
    r = t;
    p = tl;
  } else {
    p = 1;
    r = Find_or_create_bdd_node(i, tl, el, t, e, p);
  }
  if (memo) memo->Insert(n, std::make_pair(r, p));
  link = a * p;
  return r;
}

bdd_node* bddpp_manager::Bdd_cube_reduce(int32_t f_link, bdd_node* f_node, const int* array,
                                         int32_t& link) {
  bdd_operation_scope scope(this, false);
  if (!caches_on)
    return Cube_reduce_rec(f_link, f_node, array, link, nullptr);
  Cofactor_memo memo(this);
  return Cube_reduce_rec(f_link, f_node, array, link, &memo);
}

bdd_node* bddpp_manager::Bdd_cube_reduce(int32_t f_link, bdd_node* f_node, int32_t cube_link,
                                         bdd_node* cube_node, int32_t& link) {
  bdd_operation_scope scope(this, false);
  if (!f_node) {
    std::cerr << "Error in Bdd_cube_reduce(): bdd has a Null pointer!\n";
    std::exit(1);
  }
  link = f_link;
  if (f_node == constant_node) return f_node;
  if (!cube_node) {
    std::cerr << "Error in Bdd_cube_reduce(): assertion has a Null pointer!\n";
    std::exit(1);
  }
  if (cube_node == constant_node) return f_node;
  // A well-formed cube's cofactor is kept in the computed table (for f's
  // link +1); a malformed one is recomputed so that its warnings come again.
  const uint32_t tag = bdd_computed_table::LITERAL_COFACTOR | (cube_link > 0 ? 1u : 0u);
  bdd_node* r;
  int32_t p;
  if (caches_on && computed->Find(f_node, cube_node, tag, r, p)) {
    link = f_link * p;
    return r;
  }
  // The cube's literal array, as bdd_cube_literals fills it, in the
  // manager's own array (all 2 between calls): only the cube's entries are
  // written, then put back however the cofactor ends.
  std::vector<std::pair<int32_t, int>> literals;
  bool clean = bdd_cube_literal_list(this, cube_link, cube_node, literals);
  {
    bdd_array_lease<int> lease(work->cube_literals, static_cast<size_t>(nb_vars), 2, false);
    int* values = lease.data();
    bdd_entries_put_back<int, std::vector<std::pair<int32_t, int>>> put_back(values, literals, 2);
    for (const auto& [i, v] : literals) values[i] = v;
    r = Bdd_cube_reduce(1, f_node, values, p);
  }
  if (caches_on && clean) computed->Insert(f_node, cube_node, tag, r, p);
  link = f_link * p;
  return r;
}

bdd bddpp_manager::Bdd_cube_reduce(const bdd& f, const bdd& cube) {
  bdd_operation_scope scope(this);
  int32_t link = 1;
  bdd_node* r = Bdd_cube_reduce(f.link, f.top_node, cube.link, cube.top_node, link);
  return bdd(this, link, r);
}

// ---------------------------------------------------------------------------
// Quantifiers and restriction

bdd bddpp_manager::Bdd_exist(const bdd& f, const bdd& v) {
  if (!(Bdd_is_var(v) || Bdd_is_negvar(v)) || !Bdd_depends_on(f, v)) return f;
  bdd not_v = Bdd_not(v);
  bdd low = Bdd_cube_reduce(f, not_v);
  bdd high = Bdd_cube_reduce(f, v);
  return Bdd_or(low, high);
}

bdd bddpp_manager::Bdd_forall(const bdd& f, const bdd& v) {
  if (!(Bdd_is_var(v) || Bdd_is_negvar(v)) || !Bdd_depends_on(f, v)) return f;
  bdd not_v = Bdd_not(v);
  bdd low = Bdd_cube_reduce(f, not_v);
  bdd high = Bdd_cube_reduce(f, v);
  return Bdd_and(low, high);
}

// f restricted under care: the conjunction of the cofactors of f by the
// successive disjoint path cubes of care.
bdd bddpp_manager::Bdd_reduce(const bdd& f, const bdd& care) {
  if (!exists_common_variables(f, care)) return f;
  if (Bdd_is_cube(care)) return Bdd_cube_reduce(f, care);
  bdd result = Bdd_one();
  bdd rest = care;
  while (!Bdd_is_zero_tautologic(rest)) {
    bdd cube = Bdd_satisfy(rest);
    bdd cofactor = Bdd_cube_reduce(f, cube);
    result = Bdd_and(result, cofactor);
    bdd not_cube = Bdd_not(cube);
    rest = Bdd_and(rest, not_cube);
  }
  return result;
}

bdd bddpp_manager::Bdd_eval(const bdd& f, const int* array) {
  bdd r = f;
  for (int32_t i = 0; i < nb_vars; ++i) {
    if (array[i] != 1 && array[i] != 0) continue;
    bdd literal(this, array[i] == 1 ? 1 : -1, var_nodes[index_to_id[i]]);
    r = Bdd_cube_reduce(r, literal);
  }
  return r;
}

// Whether f depends on the variable at index and its cofactor by the literal
// of that link is not zero.
static int Awaited(bddpp_manager* m, const bdd& f, int32_t index, int32_t link) {
  if (index < 0 || index >= m->nb_vars) return 0;
  bdd_node* v = m->var_nodes[m->index_to_id[index]];
  if (!m->Bdd_node_depends_on(f.top_node, v)) return 0;
  bdd cofactor = m->Bdd_cube_reduce(f, bdd(m, link, v));
  return m->Bdd_is_zero_tautologic(cofactor) ? 0 : 1;
}

int bddpp_manager::Variable_true_awaited(const bdd& f, int32_t index) {
  return Awaited(this, f, index, 1);
}

int bddpp_manager::Variable_false_awaited(const bdd& f, int32_t index) {
  return Awaited(this, f, index, -1);
}

// ---------------------------------------------------------------------------
// Simplification under a forbidden set

bdd bddpp_manager::Bdd_simplify(const bdd& f, const bdd& g) {
  if (f.top_node == constant_node) return f.link == 1 ? Bdd_one() : Bdd_zero();
  bdd r = f;
  for (int32_t id : set_of_id_depend_on(f)) {
    bdd v = Bdd_var_by_id(id);
    bdd widened = Bdd_exist(r, v);
    if (Bdds_excl(widened, g)) r = widened;
  }
  return r;
}

// The step of Bdd_simplify over the support entries of f below the order
// index of f's top variable, each entry read as an order index.
bdd bddpp_manager::Bdd_simplify2(const bdd& f, const bdd& g) {
  if (f.top_node == constant_node) return f.link == 1 ? Bdd_one() : Bdd_zero();
  int32_t top = Bdd_if_index(f);
  bdd r = f;
  for (int32_t entry : set_of_id_depend_on(f)) {
    if (entry >= top) continue;
    bdd v = Bdd_var_by_index(entry);
    bdd widened = Bdd_exist(r, v);
    if (Bdds_excl(widened, g)) r = widened;
  }
  return r;
}

// ---------------------------------------------------------------------------
// Truth-table codes

int32_t bddpp_manager::Id_function_by_bdd(bdd f, int32_t n, const bdd* x) {
  if (n < 0 || n > 5) {
    std::cerr << "In bddpp_manager::Id_function_by_bdd(): number of variables (" << n
              << ") too big! avorted ..." << std::endl;
    return 0;
  }
  uint32_t code = 0;
  for (int32_t m = 0; m < (1 << n); ++m) {
    bdd minterm = Minterm(m, n, x);
    if (Bdd_imply(minterm, f)) code |= 1u << m;
  }
  return static_cast<int32_t>(code);
}

bdd bddpp_manager::Bdd_function_by_id(uint32_t code, int32_t n, const bdd* x) {
  bdd r = Bdd_zero();
  for (int32_t m = 0; m < 32; ++m) {
    if (!((code >> m) & 1u)) continue;
    bdd minterm = Minterm(m, n, x);
    r = Bdd_or(r, minterm);
  }
  return r;
}

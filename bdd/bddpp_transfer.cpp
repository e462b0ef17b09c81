// bddpp_transfer.cpp: cutting the order, substitution, renaming through an
// index map, variable definitions (associations), truth tables and copies
// of functions between managers.
//
// Every walk here rebuilds its result with the Boolean operations or with
// Find_or_create_bdd_node, children first, then side before else side. A
// per-call memo (bddpp_memo.h) remembers the result of each (node, link)
// met, for the nodes that more than one parent can reach: a second visit
// would repeat the same operations on the same operands and find every
// node they make already in the unique table, so the memo only saves the
// work and never changes which nodes are created or their order. With the
// caches off (Set_caches) every path is walked again, as a check.
//
// The renaming and the mapped copy are collection points of their manager
// at each level (Collect_in_walk_if_grown): a map that moves variables up
// makes every level rebuild the levels below it, and the partial results
// would otherwise pile up to the square of the levels. A node they free and
// need again is made again under a new number, as across any collection.
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <vector>

#include "bddpp_internal.h"
#include "bddpp_ite.h"
#include "bddpp_memo.h"
#include "bddpp_tables.h"

namespace {

// Whether f's result (a handle of m) is remembered; if so, sets r to it.
bool Known(const bdd_rebuild_memo& memo, bddpp_manager* m, const bdd& f, bdd& r) {
  int32_t link = 1;
  bdd_node* n = memo.Find(f.top_node, f.link, link);
  if (!n) return false;
  r = bdd(m, link, n);
  return true;
}

void Remember(bdd_rebuild_memo& memo, const bdd& f, const bdd& r) {
  memo.Remember(f.top_node, f.link, r.top_node, r.link);
}

// Order index of a node's variable in its manager; -1 for the constant.
int32_t Index_of(const bddpp_manager* m, const bdd_node* n) {
  return n->var_id < 0 ? -1 : m->id_to_index[n->var_id];
}

// The walks below work on bare (link, node) pairs: nothing frees a node
// during a walk but the renaming's collections, for which it holds its
// partial results; the handle a walk returns holds its own reference.

// The result of (link, f) that a walk has without a step: the constant node
// itself, or what the memo remembers (r_link gets its link); null otherwise.
bdd_node* Known_pair(const bddpp_manager* m, const bdd_rebuild_memo& memo, int32_t link,
                     bdd_node* f, int32_t& r_link) {
  if (f == m->constant_node) {
    r_link = link;
    return f;
  }
  return memo.Find(f, link, r_link);
}

// A reference that a walk on bare pairs holds on a result it still needs,
// so that a collection inside the walk keeps it.
class Held_node {
public:
  explicit Held_node(bdd_node* n) : n_(n) { ++n_->ref_count; }
  ~Held_node() { --n_->ref_count; }
  Held_node(const Held_node&) = delete;
  Held_node& operator=(const Held_node&) = delete;

private:
  bdd_node* n_;
};

// Bdd_ite(g, (tl, t), (el, e)) on pairs: the result node, its link in
// r_link.
bdd_node* Ite_by_function(bddpp_manager* m, const bdd& g, int32_t tl, bdd_node* t, int32_t el,
                          bdd_node* e, int32_t& r_link) {
  bdd then_part(m, tl, t), else_part(m, el, e);
  bdd h = m->Bdd_ite(g, then_part, else_part);
  r_link = h.link;
  return h.top_node;
}

}  // namespace

// ---------------------------------------------------------------------------
// Cutting the order

namespace {
struct Keep_first {
  bddpp_manager* m;
  int32_t n;
  bdd_rebuild_memo& memo;

  // The result of (link, f); r_link gets its link.
  bdd_node* Rec(int32_t link, bdd_node* f, int32_t& r_link) {
    if (f == m->constant_node) {
      r_link = link;
      return f;
    }
    int32_t c = Index_of(m, f);
    if (c >= n) {
      r_link = 1;
      return m->constant_node;
    }
    if (bdd_node* known = memo.Find(f, link, r_link)) return known;
    if (Stack_short()) return Continue_deeper([&] { return Rec(link, f, r_link); });
    __builtin_prefetch(f->else_node);  // read once the then side is done
    int32_t tl = 1, el = 1;
    bdd_node* t = Rec(link, f->then_node, tl);
    bdd_node* e = Rec(link * f->else_link, f->else_node, el);
    bdd_node* r = m->Bdd_ite_at(f->var_id, c, tl, t, el, e, r_link);
    memo.Remember(f, link, r, r_link);
    return r;
  }
};
}  // namespace

// Returns f with every variable at order index n or more existentially
// quantified: below that level, a non-constant function becomes one.
bdd bddpp_manager::Bdd_keep_first_variables(const bdd& f, int32_t n) {
  if (!f.top_node) Bdd_then(f);  // a handle without node: fatal there
  bdd_operation_scope scope(this);
  bdd_rebuild_memo memo(this, caches_on);
  Keep_first walk{this, n, memo};
  int32_t link = 1;
  bdd_node* r = walk.Rec(f.link, f.top_node, link);
  return bdd(this, link, r);
}

// ---------------------------------------------------------------------------
// Substitution

namespace {
struct Composition {
  bddpp_manager* m;
  int32_t x_index;
  const bdd& g;
  bdd_rebuild_memo& memo;

  // A result known without a step is taken before the step's frame is made.
  bdd_node* Rec(int32_t link, bdd_node* f, int32_t& r_link) {
    if (bdd_node* known = Known_pair(m, memo, link, f, r_link)) return known;
    return Step(link, f, r_link);
  }

  __attribute__((noinline)) bdd_node* Step(int32_t link, bdd_node* f, int32_t& r_link) {
    if (Stack_short()) return Continue_deeper([&] { return Step(link, f, r_link); });
    __builtin_prefetch(f->else_node);  // read once the then side is done
    int32_t tl = 1, el = 1;
    bdd_node* t = Rec(link, f->then_node, tl);
    bdd_node* e = Rec(link * f->else_link, f->else_node, el);
    int32_t l = Index_of(m, f);
    bdd_node* r = l == x_index ? Ite_by_function(m, g, tl, t, el, e, r_link)
                               : m->Bdd_ite_at(f->var_id, l, tl, t, el, e, r_link);
    memo.Remember(f, link, r, r_link);
    return r;
  }
};
}  // namespace

// Returns f with the variable x replaced by g. The walk rebuilds f down to
// the constants on every path, below x's level too.
bdd bddpp_manager::Bdd_compose_loc(const bdd& f, const bdd& x, const bdd& g) {
  if (!f.top_node) Bdd_then(f);  // a handle without node: fatal there
  bdd_operation_scope scope(this);
  int32_t x_index = x.top_node && x.top_node->var_id >= 0 ? id_to_index[x.top_node->var_id] : -1;
  bdd_rebuild_memo memo(this, caches_on);
  Composition walk{this, x_index, g, memo};
  int32_t link = 1;
  bdd_node* r = walk.Rec(f.link, f.top_node, link);
  return bdd(this, link, r);
}

// Returns f with the variable x replaced by g; zero and a warning when x is
// not a variable handle.
bdd bddpp_manager::Bdd_compose(const bdd& f, const bdd& x, const bdd& g) {
  if (!Bdd_is_var(x)) {
    std::cerr << "Warning in bddpp_manager::Bdd_compose(): second parametre is not a variable!\n";
    return Bdd_zero();
  }
  return Bdd_compose_loc(f, x, g);
}

// ---------------------------------------------------------------------------
// Renaming through an index map

namespace {
struct Replacement {
  bddpp_manager* m;
  const int32_t* map;
  bdd_rebuild_memo& memo;
  int64_t steps = 0;  // the levels worked out so far

  // A result known without a step is taken before the step's frame is made.
  bdd_node* Rec(int32_t link, bdd_node* f, int32_t& r_link) {
    if (bdd_node* known = Known_pair(m, memo, link, f, r_link)) return known;
    return Step(link, f, r_link);
  }

  __attribute__((noinline)) bdd_node* Step(int32_t link, bdd_node* f, int32_t& r_link) {
    if (Stack_short()) return Continue_deeper([&] { return Step(link, f, r_link); });
    const int64_t steps_before = steps++;
    const int32_t to = map[Index_of(m, f)];
    // An index out of range is reported here, before the walk goes on.
    bdd v;
    const bool in_range = to >= -1 && to < m->nb_vars;
    if (!in_range) v = m->Bdd_var_by_index(to);
    __builtin_prefetch(f->then_node);  // read once the else side is done
    int32_t tl = 1, el = 1;
    bdd_node* e = Rec(link * f->else_link, f->else_node, el);
    Held_node hold_else(e);
    bdd_node* t = Rec(link, f->then_node, tl);
    Held_node hold_then(t);
    // A map that moves variables up makes each level's if-then-else rebuild
    // the levels below: the partial results of the levels done die here.
    // Not after two remembered results: the other polarity of a shared node
    // comes there, whose work finds most of its nodes among the temporaries
    // of the first one.
    if (steps != steps_before + 1) m->Collect_in_walk_if_grown(memo);
    bdd_node* r = !in_range ? Ite_by_function(m, v, tl, t, el, e, r_link)
                  : to >= 0 ? m->Bdd_ite_at(m->index_to_id[to], to, tl, t, el, e, r_link)
                            : m->Bdd_ite(to, tl, t, el, e, r_link);
    memo.Remember(f, link, r, r_link);
    return r;
  }
};
}  // namespace

// Returns f with the variable at each order index i replaced by the one at
// map[i] (-1: the constant one). The map need not be a permutation: the
// result is rebuilt with if-then-else, else side first.
bdd bddpp_manager::Bdd_replace_vars(const bdd& f, const int32_t* map) {
  if (!f.top_node) Bdd_then(f);  // a handle without node: fatal there
  bdd_operation_scope scope(this);
  bdd_rebuild_memo memo(this, caches_on);
  Replacement walk{this, map, memo};
  int32_t link = 1;
  bdd_node* r = walk.Rec(f.link, f.top_node, link);
  return bdd(this, link, r);
}

// ---------------------------------------------------------------------------
// Variable definitions

// The definition keeps its link and holds a reference on its node, so that
// a complemented function reads back as itself and survives collection.
void bddpp_manager::Set_association(int32_t id, int32_t link, bdd_node* n) {
  if (assoc_held[id]) --assoc_nodes[id]->ref_count;
  ++n->ref_count;
  assoc_nodes[id] = n;
  assoc_links[id] = link;
  assoc_held[id] = 1;
}

bdd bddpp_manager::Bdd_association(int32_t id) {
  if (id < 0 || id >= nb_vars || !assoc_nodes[id]) return bdd();
  return bdd(this, assoc_links[id], assoc_nodes[id]);
}

// Defines x as g, with g's defined variables replaced by their definitions
// first (unless defined through themselves), then x replaced by the new
// definition in every definition that reads x, unless it reads x itself.
void bddpp_manager::Bdd_assoc_bdd_to_var(const bdd& g, const bdd& x) {
  if (!Bdd_is_var(x)) {
    if ((Bdd_is_one_tautologic(x) && Bdd_is_one_tautologic(g)) ||
        (Bdd_is_zero_tautologic(x) && Bdd_is_zero_tautologic(g)))
      return;
    String from = Print_sop_to_String("+", ".", "!", "", x, 1);
    String by = Print_sop_to_String("+", ".", "!", "", g, 1);
    std::cerr << "error in bddpp_manager::Bdd_assoc_bdd_to_var():\n"
              << "     second parameter is not a var !\n"
              << "replace from: " << from << " by expression: " << by << "\n";
    std::exit(1);
  }
  bdd c = g;
  for (int32_t i = 0; i < nb_vars; ++i) {
    int32_t id = index_to_id[i];
    bdd v(this, 1, var_nodes[id]);
    bdd a = Bdd_association(id);
    if (!Bdd_depends_on(c, v) || !a.top_node || Bdd_depends_on(a, v)) continue;
    c = Bdd_compose(c, v, a);
  }
  if (!c.top_node) return;  // no function to define x as (reported above)
  const int32_t x_id = x.top_node->var_id;
  Set_association(x_id, c.link, c.top_node);
  if (Bdd_depends_on(c, x)) return;
  for (int32_t w = 0; w < nb_vars; ++w) {
    if (w == x_id) continue;
    bdd a = Bdd_association(w);
    if (!a.top_node || !Bdd_depends_on(a, x)) continue;
    bdd replaced = Bdd_compose(a, x, c);
    Set_association(w, replaced.link, replaced.top_node);
  }
}

// Returns f with its variables replaced by their definitions; k gets the
// order index of a variable met that is defined through itself, else -1.
bdd bddpp_manager::Bdd_follow_assoc(const bdd& f, int32_t& k) {
  k = -1;
  if (Bdd_is_var(f)) {
    int32_t id = f.top_node->var_id;
    bdd a = Bdd_association(id);
    if (!a.top_node) return f;
    if (Bdd_depends_on(a, f)) k = id_to_index[id];
    return a;
  }
  bdd result = f;
  for (int32_t id : set_of_id_depend_on(f)) {
    int32_t i = id_to_index[id];
    bdd v(this, 1, var_nodes[id]);
    bdd a = Bdd_association(id);
    if (!a.top_node) continue;
    if (Bdd_depends_on(a, v))
      k = i;
    else
      result = Bdd_compose(result, v, a);
  }
  return result;
}

void bddpp_manager::Print_Fixes_Points(std::ostream& out, const bdd& f) {
  bdd_keeping_cover_account(*this, [&] {
    auto text = [this](const bdd& h) { return Print_sop_to_String(" + ", ".", "", "'", h, 1); };
    int32_t k = -1;
    bdd g = Bdd_follow_assoc(f, k);
    if (k >= 0) {
      bdd y = Bdd_var_by_index(k);
      String name = Name_var_by_index(k);
      bdd not_y = Bdd_not(y);
      bdd a = Bdd_reduce(g, not_y);
      bdd b = Bdd_reduce(g, y);
      bdd not_b = Bdd_not(b);
      bdd c = Bdd_and(a, not_b);
      out << "\n";
      if (Bdd_is_zero_tautologic(c)) {
        out << "  ==> two stability points : " << name << "'= " << text(a) << ", " << name
            << "''= " << text(b);
      } else {
        bdd not_c = Bdd_not(c);
        out << "  ==> oscillation on " << name << "  for " << text(c) << "\n"
            << "  ==> stabilisation when " << name << " = " << text(not_c) << "\n";
      }
      return;
    }
    // Nothing loops: the function itself (its variable's name for a variable)
    // and what it stands for.
    String name = Bdd_is_var(f) ? Name_var_by_bdd(f) : text(f);
    out << name << " = " << text(g) << "\n";
  });
}

// ---------------------------------------------------------------------------
// Truth tables

void bddpp_manager::Truth_table(const bdd& f, int32_t count, const bdd* variables,
                                char* characters) {
  if (count < 0 || count >= 31) return;
  for (int32_t i = 0; i < (int32_t(1) << count); ++i) {
    bdd minterm = Minterm(i, count, variables);
    bdd r = Bdd_reduce(f, minterm);
    characters[i] = Bdd_is_one_tautologic(r) ? '1' : Bdd_is_zero_tautologic(r) ? '0' : '?';
  }
}

void bddpp_manager::Bdd_truth_table(const bdd& f, int32_t count, const bdd* variables,
                                    bdd* results) {
  if (count < 0 || count >= 31) return;
  for (int32_t i = 0; i < (int32_t(1) << count); ++i) {
    bdd minterm = Minterm(i, count, variables);
    results[i] = Bdd_reduce(f, minterm);
  }
}

// ---------------------------------------------------------------------------
// Copies between managers

namespace {

void Unexpected_complement(const char* message, int32_t link) {
  if (link != 1) std::cerr << message << "\n";
}

// (not x and (else_link, e)) or (x and (+1, t)) in m: the node of the
// decision on x, built with the Boolean operations when the children do
// not allow a direct node. Returns the node; link gets its link.
bdd_node* Decision(bddpp_manager* m, const bdd& x, int32_t else_link, bdd_node* t, bdd_node* e,
                   int32_t& link) {
  bdd not_x = m->Bdd_not(x);
  bdd else_part(m, else_link, e);
  bdd left = m->Bdd_and(not_x, else_part);
  bdd then_part(m, 1, t);
  bdd right = m->Bdd_and(x, then_part);
  bdd r = m->Bdd_or(left, right);
  link = r.link;
  return r.top_node;
}

struct Mapped_copy {
  bddpp_manager* target;
  bddpp_manager* source;
  const int32_t* map;
  bdd_rebuild_memo& memo;
  int64_t steps = 0;  // the levels worked out so far

  bdd Rec(const bdd& f) {
    if (f.top_node == source->constant_node)
      return f.link == 1 ? target->Bdd_one() : target->Bdd_zero();
    if (bdd known; Known(memo, target, f, known)) return known;
    if (Stack_short()) return Continue_deeper([&] { return Rec(f); });
    const int64_t steps_before = steps++;
    int32_t i = Index_of(source, f.top_node);
    bdd g = target->Bdd_var_by_index(map[i]);
    bdd then_part = source->Bdd_then(f);
    bdd t = Rec(then_part);
    bdd else_part = source->Bdd_else(f);
    bdd e = Rec(else_part);
    // The partial results of the levels done die here (not after two
    // remembered results: see the renaming).
    if (steps != steps_before + 1) target->Collect_in_walk_if_grown(memo);
    bdd not_g = target->Bdd_not(g);
    bdd left = target->Bdd_and(not_g, e);
    bdd right = target->Bdd_and(g, t);
    bdd r = target->Bdd_or(left, right);
    Remember(memo, f, r);
    return r;
  }
};

// The three node-level copies; KIND: 0 mapped, 1 identity, 2 by name.
template <int KIND>
struct Node_copy {
  bddpp_manager* target;
  bddpp_manager* source;
  const int32_t* map;
  bdd_rebuild_memo& memo;

  bdd_node* Rec(bdd_node* n) {
    if (n == source->constant_node) return target->constant_node;
    int32_t known_link = 1;
    if (bdd_node* known = memo.Find(n, 1, known_link)) return known;
    if (Stack_short()) return Continue_deeper([&] { return Rec(n); });
    int32_t v = 0;
    if (KIND == 2) {
      String name = source->names[n->var_id];
      if (target->Id_var_by_name(name) < 0) target->New_node_var_last(name);
      v = target->id_to_index[target->Id_var_by_name(name)];
    }
    bdd_node* t = Rec(n->then_node);
    bdd_node* e = Rec(n->else_node);
    int32_t i = Index_of(source, n);
    if (KIND == 0) v = map[i];
    if (KIND == 1) v = i;
    int32_t link = 1;
    bdd_node* r;
    // A map entry out of range takes the second way, where the variable
    // lookup reports it and the conjunction ends the program.
    if (KIND == 1 || (v >= -1 && v < Index_of(target, t) && v < Index_of(target, e))) {
      r = target->Find_or_create_bdd_node(v, 1, n->else_link, t, e, link);
    } else {
      bdd x = target->Bdd_var_by_index(v);
      r = Decision(target, x, n->else_link, t, e, link);
    }
    Unexpected_complement(KIND == 2 ? "erreur inattendue dans Bdd_isomorphe_by_name() !"
                                    : "erreur inattendue dans Bdd_isomorphe() avec correspondance!",
                          link);
    memo.Remember(n, 1, r, 1);
    return r;
  }
};

template <int KIND>
bdd_node* Copy_node(bddpp_manager* target, bddpp_manager* source, bdd_node* n,
                    const int32_t* map) {
  if (!target) return nullptr;
  if (!source || !n) return target->constant_node;
  bdd_operation_scope scope(target, false);
  bdd_rebuild_memo memo(source, target->Caches_on());
  Node_copy<KIND> walk{target, source, map, memo};
  return walk.Rec(n);
}

// The handle forms of the identity and by-name copies: f's link on the
// copy of f's node.
template <int KIND>
bdd Copy_handle(bddpp_manager* target, bddpp_manager* source, const bdd& f) {
  if (!target || !source || !f.top_node) {
    std::cerr << "ERROR: Bad call of Bdd_isomorphe() !\n";
    return target ? target->Bdd_zero() : bdd();
  }
  bdd_operation_scope scope(target);
  bdd_node* n = Copy_node<KIND>(target, source, f.top_node, nullptr);
  return bdd(target, f.link, n);
}

}  // namespace

bdd Bdd_isomorphe(bddpp_manager* target, bddpp_manager* source, const bdd& f,
                  const int32_t* map) {
  if (!f.top_node || !target || !source) {
    std::cerr << "ERROR: Bad call of Bdd_isomorphe() !\n";
    return target ? target->Bdd_zero() : bdd();
  }
  bdd_operation_scope scope(target);
  bdd_rebuild_memo memo(source, target->Caches_on());
  Mapped_copy walk{target, source, map, memo};
  return walk.Rec(f);
}

bdd_node* Bdd_isomorphe(bddpp_manager* target, bddpp_manager* source, bdd_node* n,
                        const int32_t* map) {
  return Copy_node<0>(target, source, n, map);
}

bdd Bdd_isomorphe(bddpp_manager* target, bddpp_manager* source, const bdd& f) {
  return Copy_handle<1>(target, source, f);
}

bdd_node* Bdd_isomorphe(bddpp_manager* target, bddpp_manager* source, bdd_node* n) {
  return Copy_node<1>(target, source, n, nullptr);
}

// A copy by name that fails takes back the variables it created in the
// target, and the nodes made over them (when no operation of the target is
// under way around it).
template <class Copy>
auto Taken_back_on_failure(bddpp_manager* target, Copy&& copy) {
  if (!target) return copy();
  const bddpp_manager::undo_mark mark = target->Undo_mark();
  try {
    return copy();
  } catch (...) {
    target->Undo_to(mark);
    throw;
  }
}

bdd Bdd_isomorphe_by_name(bddpp_manager* target, bddpp_manager* source, const bdd& f) {
  return Taken_back_on_failure(target, [&] { return Copy_handle<2>(target, source, f); });
}

bdd_node* Bdd_isomorphe_by_name(bddpp_manager* target, bddpp_manager* source, bdd_node* n) {
  return Taken_back_on_failure(target, [&] { return Copy_node<2>(target, source, n, nullptr); });
}

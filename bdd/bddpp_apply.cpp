// bddpp_apply.cpp: constants, complement, conjunction and disjunction, and
// the connectives derived from them.
//
// Conjunction and disjunction share one recursive step. Its shape: terminal
// cases, computed-table lookup, cofactors on the top variable, the then and
// the else recursion (in that order: node numbering depends on it), the
// unique-table insertion, the computed-table insertion. The cache changes no
// created node: a sub-problem met again would only find, in the unique
// table, the nodes its first computation created, and the table is emptied
// whenever nodes are freed.
#include <cstdlib>
#include <iostream>

#include "bddpp_internal.h"
#include "bddpp_ite.h"
#include "bddpp_memo.h"
#include "bddpp_tables.h"

bdd bddpp_manager::Bdd_one() { return bdd(this, 1, constant_node); }

bdd bddpp_manager::Bdd_zero() { return bdd(this, -1, constant_node); }

bdd bddpp_manager::Bdd_not(const bdd& f) { return bdd(this, -f.link, f.top_node); }

// Order index of a node's variable; -1 for the constant node.
static inline int32_t Node_index(const bddpp_manager* m, const bdd_node* n) {
  return n->var_id < 0 ? -1 : m->id_to_index[n->var_id];
}

// The recursion works on edges: a node's address (a multiple of 4) with
// bit 0 set for link -1, so that a step takes and gives one register. A
// disjunction is the complement of the conjunction of the complements,
// which makes the same nodes in the same order (each node's else link is
// the product of its children's links, the same for both) and shares its
// computed-table entries.
namespace {
using edge = uintptr_t;
static_assert(alignof(bdd_node) >= 2, "bit 0 of a node's address is free");
inline edge Edge_of(const bdd_node* n, int32_t link) {
  return reinterpret_cast<uintptr_t>(n) | (link < 0 ? 1u : 0u);
}
inline bdd_node* Node_of(edge x) { return reinterpret_cast<bdd_node*>(x & ~uintptr_t(1)); }
inline int32_t Link_of(edge x) { return x & 1 ? -1 : 1; }
}  // namespace

// Stack_short for the recursive step: the stack pointer is read directly,
// so that the step needs no frame pointer of its own.
static inline bool Stack_short_here() {
#if defined(__x86_64__)
  uintptr_t sp;
  asm("mov %%rsp, %0" : "=r"(sp));
  return __builtin_expect(sp < deep_stack_detail::stack_floor, 0);
#else
  return Stack_short();
#endif
}

// The recursive step on a fresh stack, apart from the step itself: its
// operands then stay in registers (none has its address taken).
template <bool DISJUNCTION>
__attribute__((noinline, cold)) uintptr_t bddpp_manager::And_step_deeper(uintptr_t f,
                                                                         uintptr_t g) {
  return Continue_deeper([&] { return And_step<DISJUNCTION>(f, g); });
}

// Terminal cases of the conjunction of f and g, then the recursive step.
template <bool DISJUNCTION>
inline uintptr_t bddpp_manager::And_edges(uintptr_t f, uintptr_t g) {
  const edge one = reinterpret_cast<uintptr_t>(constant_node), zero = one | 1;
  const edge n1 = f & ~edge(1), n2 = g & ~edge(1);
  if (n1 == one) return f == one ? g : zero;
  if (n2 == one) return g == one ? f : zero;
  if (n1 == n2) return f == g ? f : zero;
  return And_step<DISJUNCTION>(f, g);
}

// Recursive step of the conjunction of the edges f and g, neither a
// terminal case: computed-table lookup (operands in a fixed order),
// cofactors on the top variable, the then and the else recursion (in that
// order: node numbering depends on it), the unique-table insertion, the
// computed-table insertion.
template <bool DISJUNCTION>
uintptr_t bddpp_manager::And_step(uintptr_t f, uintptr_t g) {
  bdd_node* const n1 = Node_of(f);
  bdd_node* const n2 = Node_of(g);
  // The operand nodes are fetched meanwhile: a miss reads them next.
  __builtin_prefetch(n1);
  __builtin_prefetch(n2);
  const bool f_low = n1 < n2;
  bdd_node* lo = f_low ? n1 : n2;
  bdd_node* hi = f_low ? n2 : n1;
  const edge le = f_low ? f : g, he = f_low ? g : f;
  const uint32_t tag =
      bdd_computed_table::CONJUNCTION | ((le & 1) ? 0u : 1u) | ((he & 1) ? 0u : 2u);
  // A pair of nodes that each have one reference is met again only
  // through the pair of their parents, whose own entry answers first: such
  // a pair is neither looked up nor entered, which leaves the table to the
  // pairs that do come back.
  const bool cached = caches_on && (n1->ref_count != 1 || n2->ref_count != 1);
  bdd_computed_table::Place place{};
  if (cached) {
    place = computed->Locate(lo, hi, tag);
    bdd_node* known;
    int32_t link;
    if (computed->Find_at(place, tag, known, link)) return Edge_of(known, link);
  }
  if (Stack_short_here()) return And_step_deeper<DISJUNCTION>(f, g);

  const int32_t v1 = n1->var_id, v2 = n2->var_id;
  const int32_t i1 = id_to_index[v1];
  const int32_t i2 = id_to_index[v2];
  const edge c1 = f & 1, c2 = g & 1;
  edge t1 = f, e1 = f, t2 = g, e2 = g;
  if (i1 <= i2) {
    t1 = reinterpret_cast<uintptr_t>(static_cast<bdd_node*>(n1->then_node)) | c1;
    e1 = reinterpret_cast<uintptr_t>(static_cast<bdd_node*>(n1->else_node)) |
         (c1 ^ (n1->else_link < 0 ? 1u : 0u));
    __builtin_prefetch(Node_of(e1));
  }
  if (i2 <= i1) {
    t2 = reinterpret_cast<uintptr_t>(static_cast<bdd_node*>(n2->then_node)) | c2;
    e2 = reinterpret_cast<uintptr_t>(static_cast<bdd_node*>(n2->else_node)) |
         (c2 ^ (n2->else_link < 0 ? 1u : 0u));
    __builtin_prefetch(Node_of(e2));
  }
  edge tn, en;
  int32_t var_id;
  if (i1 < i2) {
    var_id = v1;
    tn = And_edges<DISJUNCTION>(t1, g);
    en = And_edges<DISJUNCTION>(e1, g);
  } else if (i1 > i2) {
    var_id = v2;
    tn = And_edges<DISJUNCTION>(t2, f);
    en = And_edges<DISJUNCTION>(e2, f);
  } else {
    var_id = v1;
    tn = And_edges<DISJUNCTION>(t1, t2);
    en = And_edges<DISJUNCTION>(e1, e2);
  }
  edge r;
  if (tn == en) {
    r = tn;
    // A node made here sits at the step's variable by construction; only a
    // child taken whole needs checking.
    bdd_node* rn = Node_of(r);
    if (rn != constant_node) {
      const int32_t ir = id_to_index[rn->var_id];
      if (ir < i1 && ir < i2) {
        const int32_t s = DISJUNCTION ? -1 : 1;
        Internal_error_dump(DISJUNCTION, s * Link_of(f), n1, s * Link_of(g), n2, s * Link_of(r), rn);
      }
    }
  } else {
    bdd_node* n = Make_node(var_id, (tn ^ en) & 1 ? -1 : 1, Node_of(tn), Node_of(en));
    r = reinterpret_cast<uintptr_t>(n) | (tn & 1);
  }
  if (cached) computed->Insert(place, lo, hi, tag, Node_of(r), Link_of(r));
  return r;
}

// The conjunction (DISJUNCTION false) or disjunction of the pairs (a, n1)
// and (b, n2). Returns the result node; p gets its link.
template <bool DISJUNCTION>
bdd_node* bddpp_manager::Apply_rec(int32_t a, bdd_node* n1, int32_t b, bdd_node* n2,
                                   int32_t& p) {
  if (!n1 || !n2) {
    if (DISJUNCTION) {
      std::cerr << "ERROR: call bddpp_manager::Bdd_or() with null reference\n";
    } else {
      std::cerr << "ERROR: call bddpp_manager::Bdd_and() with null reference\n"
                << "Bdd_and(" << static_cast<const void*>(n1) << ","
                << static_cast<const void*>(n2) << ")\n";
    }
    std::exit(1);
  }
  const int32_t s = DISJUNCTION ? -1 : 1;
  const edge r = And_edges<DISJUNCTION>(Edge_of(n1, s * a), Edge_of(n2, s * b));
  p = s * Link_of(r);
  return Node_of(r);
}

bdd_node* bddpp_manager::Bdd_and(int32_t a, bdd_node* n1, int32_t b, bdd_node* n2,
                                 int32_t& p) {
  return Apply_rec<false>(a, n1, b, n2, p);
}

bdd_node* bddpp_manager::Bdd_or(int32_t a, bdd_node* n1, int32_t b, bdd_node* n2,
                                int32_t& p) {
  return Apply_rec<true>(a, n1, b, n2, p);
}

bdd bddpp_manager::Bdd_and(const bdd& f, const bdd& g) {
  bdd_operation_scope scope(this);
  computed->Fit(unique_table->Size());
  computed->Start_operation();
  int32_t p = 1;
  bdd_node* r = Apply_rec<false>(f.link, f.top_node, g.link, g.top_node, p);
  return bdd(this, p, r);
}

bdd bddpp_manager::Bdd_or(const bdd& f, const bdd& g) {
  bdd_operation_scope scope(this);
  computed->Fit(unique_table->Size());
  computed->Start_operation();
  int32_t p = 1;
  bdd_node* r = Apply_rec<true>(f.link, f.top_node, g.link, g.top_node, p);
  return bdd(this, p, r);
}

bdd bddpp_manager::Bdd_nand(const bdd& f, const bdd& g) {
  bdd conjunction = Bdd_and(f, g);
  return Bdd_not(conjunction);
}

bdd bddpp_manager::Bdd_nor(const bdd& f, const bdd& g) {
  bdd disjunction = Bdd_or(f, g);
  return Bdd_not(disjunction);
}

// (f and not g) or (not f and g), built in that order.
bdd bddpp_manager::Bdd_xor(const bdd& f, const bdd& g) {
  bdd not_g = Bdd_not(g);
  bdd left = Bdd_and(f, not_g);
  bdd not_f = Bdd_not(f);
  bdd right = Bdd_and(not_f, g);
  return Bdd_or(left, right);
}

bdd bddpp_manager::Bdd_xnor(const bdd& f, const bdd& g) {
  bdd exclusive = Bdd_xor(f, g);
  return Bdd_not(exclusive);
}

bdd bddpp_manager::Bdd_eq(const bdd& f, const bdd& g) { return Bdd_xnor(f, g); }

bdd bddpp_manager::Bdd_implication(const bdd& f, const bdd& g) {
  bdd not_f = Bdd_not(f);
  return Bdd_or(not_f, g);
}

// (f and g) or (not f and h), built in that order.
bdd bddpp_manager::Bdd_ite(const bdd& f, const bdd& g, const bdd& h) {
  if (bdd r; Variable_ite(f, g, h, r)) return r;
  bdd left = Bdd_and(f, g);
  bdd not_f = Bdd_not(f);
  bdd right = Bdd_and(not_f, h);
  return Bdd_or(left, right);
}

// The if-then-else of a variable above both branches, the step of every
// walk that rebuilds a function: each conjunction and the disjunction of
// Bdd_ite reduce there to one node over the operands' own nodes, so the
// three nodes are looked up directly, in the order the three operations
// would make them, with the operations' terminal cases. Returns false, with
// nothing done, when f is not a variable's handle or a branch is not below it.
bool bddpp_manager::Variable_ite(const bdd& f, const bdd& g, const bdd& h, bdd& r) {
  bdd_node* const c = constant_node;
  bdd_node* v = f.top_node;
  if (f.manager != this || g.manager != this || h.manager != this || f.link != 1 || !v ||
      !g.top_node || !h.top_node || v->var_id < 0 || v->then_node != c || v->else_node != c ||
      v->else_link != -1)
    return false;
  int32_t link = 1;
  bdd_node* n =
      Variable_ite_node(v->var_id, id_to_index[v->var_id], g.link, g.top_node, h.link, h.top_node, link);
  if (!n) return false;
  r = bdd(this, link, n);
  return true;
}

namespace {
// The conjunction of the literal (s, v), v the node of the variable at
// order index iv, with the pairs below it, as Apply_rec builds it: the
// same terminal cases, the same recursion (then side first) and the same
// node lookups in the same order, without the computed table (a walk
// memo, for this conjunction only, keeps the shared nodes' results).
struct Literal_conjunction {
  bddpp_manager* m;
  bdd_node* v;
  int32_t s;
  int32_t iv;
  bdd_rebuild_memo& memo;

  // Find_or_create_bdd_node(index, a, b, t, e, p) with p at 1, the
  // variable given by its id: the keys made here are well formed by
  // construction.
  bdd_node* Node(int32_t var_id, int32_t a, int32_t b, bdd_node* t, bdd_node* e, int32_t& p) {
    p = a;
    if (t == m->constant_node && e == m->constant_node && a == b) return t;
    return m->Make_node(var_id, a * b, t, e);
  }

  // The conjunction with (b, n); p gets the result's link.
  bdd_node* Rec(int32_t b, bdd_node* n, int32_t& p) {
    bdd_node* const c = m->constant_node;
    if (n == c) {
      p = b == 1 ? s : -1;
      return b == 1 ? v : c;
    }
    if (n == v) {
      p = b == s ? s : -1;
      return b == s ? v : c;
    }
    const int32_t i = Node_index(m, n);
    if (i > iv) {  // the literal's node over n
      return s == 1 ? Node(v->var_id, b, -1, n, c, p) : Node(v->var_id, -1, b, c, n, p);
    }
    if (i == iv) {  // n's side that the literal keeps
      bdd_node* kept = s == 1 ? n->then_node : n->else_node;
      const int32_t kept_link = s == 1 ? b : b * n->else_link;
      if (kept == c && kept_link == -1) {
        p = -1;
        return c;
      }
      return s == 1 ? Node(v->var_id, kept_link, -1, kept, c, p)
                    : Node(v->var_id, -1, kept_link, c, kept, p);
    }
    if (bdd_node* known = memo.Find(n, b, p)) return known;
    return Step(b, n, p);
  }

  // The recursion at n, above the literal's level: its frame is made only
  // when no terminal case and no memo answers.
  __attribute__((noinline)) bdd_node* Step(int32_t b, bdd_node* n, int32_t& p) {
    if (Stack_short()) return Continue_deeper([&] { return Step(b, n, p); });
    int32_t t = 1, e = 1;
    bdd_node* tn = Rec(b, n->then_node, t);
    bdd_node* en = Rec(b * n->else_link, n->else_node, e);
    bdd_node* r;
    if (tn == en && t == e) {
      p = t;
      r = tn;
    } else {
      r = Node(n->var_id, t, e, tn, en, p);
    }
    memo.Remember(n, b, r, p);
    return r;
  }
};
}  // namespace

bdd_node* bddpp_manager::Bdd_ite(int32_t index, int32_t t_link, bdd_node* t, int32_t e_link,
                                 bdd_node* e, int32_t& link) {
  if (index >= 0 && index < nb_vars && t && e)
    return Bdd_ite_at(index_to_id[index], index, t_link, t, e_link, e, link);
  bdd then_part(this, t_link, t);
  bdd else_part(this, e_link, e);
  bdd r = Bdd_ite(1, index, then_part, else_part);
  link = r.link;
  return r.top_node;
}

// Bdd_ite_at when a branch is not below the variable x: (x and t) or
// (not x and e), the conjunctions worked out directly.
bdd_node* bddpp_manager::Literal_ite(int32_t var_id, int32_t index, int32_t t_link, bdd_node* t,
                                     int32_t e_link, bdd_node* e, int32_t& link) {
  bdd_operation_scope scope(this, false);
  bdd_node* x = var_nodes[var_id];
  int32_t left_link = 1, right_link = 1;
  bdd_node* left;
  bdd_node* right;
  {
    bdd_rebuild_memo memo(this, caches_on);
    Literal_conjunction conjunction{this, x, 1, index, memo};
    left = conjunction.Rec(t_link, t, left_link);
  }
  {
    bdd_rebuild_memo memo(this, caches_on);
    Literal_conjunction conjunction{this, x, -1, index, memo};
    right = conjunction.Rec(e_link, e, right_link);
  }
  bdd left_part(this, left_link, left), right_part(this, right_link, right);
  bdd r = Bdd_or(left_part, right_part);
  link = r.link;
  return r.top_node;
}

bdd bddpp_manager::Bdd_ite(int32_t link, int32_t index, const bdd& g, const bdd& h) {
  bdd_node* n = nullptr;
  if (index == -1) {
    n = constant_node;
  } else if (index >= 0 && index < nb_vars) {
    n = var_nodes[index_to_id[index]];
  } else {
    std::cerr << "ERROR: abnormal index in bddpp_manager::Bdd_ite()\n";
  }
  bdd condition(this, link, n);
  return Bdd_ite(condition, g, h);
}

int bddpp_manager::Bdd_equiv(const bdd& f, const bdd& g) {
  bdd same = Bdd_xnor(f, g);
  return Bdd_is_one_tautologic(same);
}

int bddpp_manager::Bdd_imply(const bdd& f, const bdd& g) {
  bdd not_f = Bdd_not(f);
  bdd implication = Bdd_or(not_f, g);
  return Bdd_is_one_tautologic(implication);
}

int bddpp_manager::Bdds_excl(const bdd& f, const bdd& g) {
  bdd both = Bdd_and(f, g);
  return Bdd_is_zero_tautologic(both);
}

int bddpp_manager::Bdds_exclude(const bdd& f, const bdd& g) { return Bdds_excl(f, g); }

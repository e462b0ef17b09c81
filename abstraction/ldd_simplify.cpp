// ldd_simplify.cpp: reasoning on the linear constraints along the paths of a
// linear decision diagram: the bounds of one rational variable (bornes) and
// the simplifications that drop tests an ancestor already decides.
//
// Every walk keeps a table of the sub-diagrams it has done, so that a node
// shared by many paths is handled once per call. The simplifications build
// their results with Bdd_ite only; a second visit of a sub-diagram would
// repeat calls whose nodes all exist already, so the table changes no node
// that the walk creates, nor their order.
#include <cstdlib>
#include <iostream>
#include <unordered_map>
#include <utility>

#include "deep_stack.h"
#include "lddpp.h"

namespace {

// ---------------------------------------------------------------------------
// Bounds

// The bounds of one node: (hi, lo) where its function is true, (hi_not,
// lo_not) where it is false; an empty set of values has hi < lo.
struct bound_quadruple {
  g_rationnel hi, lo, hi_not, lo_not;
};

const g_rationnel& plus_infinity() {
  static const g_rationnel value(int64_t{1}, uint64_t{0});
  return value;
}

const g_rationnel& minus_infinity() {
  static const g_rationnel value(int64_t{-1}, uint64_t{0});
  return value;
}

const g_rationnel& smaller(const g_rationnel& p, const g_rationnel& q) { return p < q ? p : q; }
const g_rationnel& larger(const g_rationnel& p, const g_rationnel& q) { return p > q ? p : q; }

// The bounds of rational variable `index` below the nodes of one manager,
// each node worked out once.
class bounds_walk {
 public:
  bounds_walk(lddpp_manager& m, int index, const g_rationnel& eps)
      : manager_(m), index_(index), eps_(eps) {}

  const bound_quadruple& of(const bdd_node* n) {
    const auto known = done_.find(n);
    if (known != done_.end()) return known->second;
    if (Stack_short()) return *Continue_deeper([&] { return &of(n); });
    bound_quadruple q;
    if (n == manager_.bdd_manager.Bdd_node_one()) {
      q = {plus_infinity(), minus_infinity(), minus_infinity(), plus_infinity()};
    } else {
      q = combine(n);
    }
    return done_.emplace(n, q).first->second;
  }

 private:
  // The order index of n's variable; ends the process when it has none.
  int32_t order_index(const bdd_node* n) const {
    const bddpp_manager& b = manager_.bdd_manager;
    const int32_t id = n->Var_id();
    if (id >= 0 && id < b.Nb_vars() && b.Id_to_index(id) >= 0 &&
        b.Id_to_index(id) < manager_.ldd_constraint_number())
      return b.Id_to_index(id);
    std::cerr << "Internal error in  lddpp_manager::borne_sup(): non correct id=" << id
              << std::endl;
    std::exit(1);
  }

  bound_quadruple combine(const bdd_node* n) {
    const ldd_constraint& c = manager_.Constraint_at(order_index(n));
    // (b, cl) where the node's constraint holds, (d, e) where it fails
    g_rationnel b = plus_infinity(), cl = minus_infinity();
    g_rationnel d = plus_infinity(), e = minus_infinity();
    if (c.alone_variable(index_)) {
      const g_rationnel& a = c.coeff(index_);
      const g_rationnel limit = c.constant() / a;
      if (a > g_rationnel()) {
        b = limit - eps_;
        e = limit;
      } else {
        cl = limit + eps_;
        d = limit;
      }
    }
    // copies, the else side turned over when its edge is complemented
    const bound_quadruple then_side = of(n->Then_node());
    bound_quadruple else_side = of(n->Else_node());
    if (n->Else_link() < 0) {
      std::swap(else_side.hi, else_side.hi_not);
      std::swap(else_side.lo, else_side.lo_not);
    }
    bound_quadruple q;
    q.hi = larger(smaller(b, then_side.hi), smaller(d, else_side.hi));
    q.lo = smaller(larger(cl, then_side.lo), larger(e, else_side.lo));
    q.hi_not = larger(smaller(b, then_side.hi_not), smaller(d, else_side.hi_not));
    q.lo_not = smaller(larger(cl, then_side.lo_not), larger(e, else_side.lo_not));
    return q;
  }

  lddpp_manager& manager_;
  const int index_;
  const g_rationnel eps_;
  std::unordered_map<const bdd_node*, bound_quadruple> done_;
};

// ---------------------------------------------------------------------------
// Simplifications

struct handle_hash {
  size_t operator()(const std::pair<const bdd_node*, int32_t>& h) const {
    return std::hash<const bdd_node*>()(h.first) * 2 + (h.second > 0 ? 1 : 0);
  }
};

// One simplification walk: the results already found, by handle.
class simplification_walk {
 public:
  enum rule { then_implication, else_implication, then_exclusion, else_exclusion };

  simplification_walk(lddpp_manager& m, rule r) : manager_(m), b_(m.bdd_manager), rule_(r) {}

  bdd of(const bdd& f) {
    if (b_.Bdd_is_tautology(f)) return f;
    const std::pair<const bdd_node*, int32_t> key(f.top_node, f.link);
    const auto known = done_.find(key);
    if (known != done_.end()) return known->second;
    // Every rule starts from f's two sides simplified (the then side
    // first) and its top literal.
    const bdd then_f = b_.Bdd_then(f);
    const bdd t = of(then_f);
    const bdd else_f = b_.Bdd_else(f);
    const bdd e = of(else_f);
    const bdd d = top_literal(f);
    bdd result;
    switch (rule_) {
      case then_implication: result = high_imply(d, t, e); break;
      case else_implication: result = low_imply(d, t, e); break;
      case then_exclusion: result = exclusion_then(d, t, e); break;
      case else_exclusion: result = exclusion_else(d, t, e); break;
    }
    done_.emplace(key, result);
    return result;
  }

 private:
  // The literal of f's top variable.
  bdd top_literal(const bdd& f) { return b_.Bdd_var_by_index(b_.Index_var_by_bdd(f)); }

  // A test L < k2 of the simplified then side, under f's own test L < k1
  // with k1 < k2, always holds: the then side keeps its then side.
  bdd high_imply(const bdd& d, const bdd& c, const bdd& f_else) {
    if (b_.Bdd_is_tautology(c)) return b_.Bdd_ite(d, c, f_else);
    const bdd e = b_.Bdd_ite(d, c, f_else);
    if (manager_.Top_constraint(e) < manager_.Top_constraint(c)) {
      const bdd then_c = b_.Bdd_then(c);
      return b_.Bdd_ite(d, then_c, f_else);
    }
    return e;
  }

  // When the then side equals the then side of the else side, whose test
  // L < k2 holds under f's own test L < k1 (k1 < k2), f is its else side.
  bdd low_imply(const bdd& d, const bdd& c, const bdd& f_else) {
    const bdd both = b_.Bdd_ite(d, c, f_else);
    if (b_.Bdd_is_tautology(f_else)) return both;
    if (c == b_.Bdd_then(f_else)) {
      if (manager_.Top_constraint(both) < manager_.Top_constraint(f_else)) return f_else;
      std::cerr << "hey11" << std::endl;
    }
    return both;
  }

  // Under f's test L < kR, a then side whose top test is -L < kT with
  // -kR >= kT takes its else branch.
  bdd exclusion_then(const bdd& d, const bdd& t, const bdd& e) {
    const bdd r = b_.Bdd_ite(d, t, e);
    if (b_.Bdd_is_tautology(t)) return r;
    const ldd_constraint c_r = manager_.Top_constraint(r);
    const ldd_constraint c_t = manager_.Top_constraint(t);
    if (opposite_constraints(c_r, c_t) && c_r.constant() * -1 >= c_t.constant()) {
      const bdd else_t = b_.Bdd_else(t);
      return b_.Bdd_ite(d, else_t, e);
    }
    return r;
  }

  // Where f's test L < kR fails, an else side whose top test is -L < kE with
  // -kR < kE takes its then branch.
  bdd exclusion_else(const bdd& d, const bdd& t, const bdd& e) {
    const bdd r = b_.Bdd_ite(d, t, e);
    if (b_.Bdd_is_tautology(e)) return r;
    const ldd_constraint c_r = manager_.Top_constraint(r);
    const ldd_constraint c_e = manager_.Top_constraint(e);
    if (opposite_constraints(c_r, c_e) && c_r.constant() * -1 < c_e.constant()) {
      const bdd then_e = b_.Bdd_then(e);
      return b_.Bdd_ite(d, t, then_e);
    }
    return r;
  }

  lddpp_manager& manager_;
  bddpp_manager& b_;
  const rule rule_;
  std::unordered_map<std::pair<const bdd_node*, int32_t>, bdd, handle_hash> done_;
};

}  // namespace

void lddpp_manager::internal_bornes(bdd_node* n, int index, g_rationnel eps, g_rationnel& hi,
                                    g_rationnel& lo, g_rationnel& hi_not,
                                    g_rationnel& lo_not) {
  bounds_walk walk(*this, index, eps);
  const bound_quadruple& q = walk.of(n);
  hi = q.hi;
  lo = q.lo;
  hi_not = q.hi_not;
  lo_not = q.lo_not;
}

void lddpp_manager::bornes(const ldd& f, int index, g_rationnel eps, g_rationnel* upper,
                           g_rationnel* lower) {
  g_rationnel hi, lo, hi_not, lo_not;
  internal_bornes(f.as_bdd().node(), index, eps, hi, lo, hi_not, lo_not);
  if (f.as_bdd().link_type() >= 0) {
    *upper = hi;
    *lower = lo;
  } else {
    *upper = hi_not;
    *lower = lo_not;
  }
}

ldd lddpp_manager::High_imply(const ldd& f) {
  simplification_walk walk(*this, simplification_walk::then_implication);
  return walk.of(f.as_bdd());
}

ldd lddpp_manager::Low_imply(const ldd& f) {
  simplification_walk walk(*this, simplification_walk::else_implication);
  return walk.of(f.as_bdd());
}

ldd lddpp_manager::exclusion_then(const ldd& f) {
  simplification_walk walk(*this, simplification_walk::then_exclusion);
  return walk.of(f.as_bdd());
}

ldd lddpp_manager::exclusion_else(const ldd& f) {
  simplification_walk walk(*this, simplification_walk::else_exclusion);
  return walk.of(f.as_bdd());
}

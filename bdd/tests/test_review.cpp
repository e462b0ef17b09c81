// Node numbering of the derived operations, checked against a second,
// deliberately plain implementation kept here: no cache, no memo, every
// operation a literal sequence of conjunctions, disjunctions and node
// lookups. Both run the same random operation sequence; every result must
// have the same (link, global id) and the managers the same total size.
// Generated code names nodes by global id, so any change in the order of
// recursive calls or temporaries shows up here.

#include "bddpp_internal.h"
#include "bddpp_ite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <sstream>

#include <list>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

// A function of the plain implementation: link and global id of its node.
struct Ref {
  int32_t link;
  int32_t id;
  bool operator==(const Ref& o) const { return link == o.link && id == o.id; }
  bool operator!=(const Ref& o) const { return !(*this == o); }
};

class Plain {
 public:
  static constexpr int32_t C = 1;  // global id of the constant node

  // Mirrors the variables of m, which must hold no node but its variables'.
  explicit Plain(const bddpp_manager& m)
      : id_to_index(static_cast<size_t>(m.nb_vars)), index_to_id(static_cast<size_t>(m.nb_vars)) {
    for (int32_t i = 0; i < m.nb_vars; ++i) {
      id_to_index[i] = m.id_to_index[i];
      index_to_id[i] = m.index_to_id[i];
    }
    // Slot 0 stays unused and slot 1 holds the constant, so global ids index `nodes` directly;
    // variable nodes are placed at the ids the manager already gave them.
    nodes.resize(2);
    // The constant has no variable (var -1) and an else link of 1, so Then and Else of either
    // constant return that same constant.
    nodes[C] = Node{-1, 0, 0, 1, {}};
    for (int32_t id = 0; id < m.nb_vars; ++id) {
      int32_t g = m.var_nodes[id]->global_id;
      if (g >= static_cast<int32_t>(nodes.size())) nodes.resize(g + 1);
      // A variable node has both children at the constant and else link -1: under link 1 the then
      // side is one and the else side zero, so the node is the positive variable.
      nodes[g] = Node{id, C, C, -1, {id}};
      var_ids.push_back(g);
      // Registering the variables in the unique table lets later builds of "x, one, zero" return
      // the manager's existing variable node instead of a new one.
      unique[std::make_tuple(id, -1, C, C)] = g;
      // Each variable starts associated with itself; Assoc and Follow read `assoc` by variable id.
      assoc.push_back(Ref{1, g});
    }
    // The plain side continues numbering where the manager stands, so both hand out the same next
    // global id as long as they create nodes in the same order.
    next = m.Bdd_total_size();
  }

  // Next global id to assign; each new node takes it and increments it, and the tests compare it
  // with the manager's total size after every step.
  int32_t next;

  Ref One() const { return {1, C}; }
  Ref Zero() const { return {-1, C}; }
  Ref Not(Ref f) const { return {-f.link, f.id}; }
  // Order index to id to the id's node: `var_ids` is by id, not by index.
  Ref Var(int32_t index) const { return {1, var_ids[index_to_id[index]]}; }
  // Order index of a node's variable, with -1 for the constant; Apply and Literals rely on smaller
  // indexes lying nearer the root.
  int32_t Index(int32_t n) const { return n == C ? -1 : id_to_index[nodes[n].var]; }
  bool Is_one(Ref f) const { return f == One(); }
  bool Is_zero(Ref f) const { return f == Zero(); }

  // Builds or finds the node at order index `index` whose then branch has link `a` and else branch
  // link `b`. The then link is moved out into `p` (p *= a), and the node stores only r = a * b.
  // For example, a = -1 and b = 1 give p = -p and a stored else link of -1. Both children at the
  // constant collapse to the constant (equal links) or to the variable node. Otherwise the unique
  // table is searched on (variable id, r, t, e), and only a miss takes the next global id.
  int32_t Find_or_create(int32_t index, int32_t a, int32_t b, int32_t t, int32_t e,
                         int32_t& p) {
    p *= a;
    if (index == -1) return C;
    int32_t r = a * b;
    if (t == C && e == C) return r == 1 ? C : var_ids[index_to_id[index]];
    int32_t var = index_to_id[index];
    auto key = std::make_tuple(var, r, t, e);
    auto found = unique.find(key);
    if (found != unique.end()) return found->second;
    // The support is the union of both children's supports plus this node's variable id, so
    // Depends_on and Common need no walk.
    std::set<int32_t> support = nodes[t].support;
    support.insert(nodes[e].support.begin(), nodes[e].support.end());
    support.insert(var);
    int32_t g = next++;
    if (g >= static_cast<int32_t>(nodes.size())) nodes.resize(g + 1);
    nodes[g] = Node{var, t, e, r, support};
    unique[key] = g;
    return g;
  }

  // Conjunction (or == false) and disjunction of the pairs (a, n1), (b, n2).
  int32_t Apply(bool disj, int32_t a, int32_t n1, int32_t b, int32_t n2, int32_t& p) {
    int32_t absorbing = disj ? 1 : -1;
    if (n1 == C) {
      if (a == -absorbing) { p = b; return n2; }
      p = absorbing;
      return C;
    }
    if (n2 == C) {
      if (b == -absorbing) { p = a; return n1; }
      p = absorbing;
      return C;
    }
    if (n1 == n2) {
      if (a == b) { p = a; return n1; }
      p = absorbing;
      return C;
    }
    int32_t i1 = Index(n1), i2 = Index(n2), index;
    // These references are held across recursive calls that append nodes; the deque keeps them
    // valid.
    const Node& x = nodes[n1];
    const Node& y = nodes[n2];
    // The then-branch operands keep their link and the else-branch operands take link * el,
    // because a node's then edge is never complemented.
    int32_t t = 1, e = 1, tn, en;
    if (i1 < i2) {
      index = i1;
      tn = Apply(disj, a, x.t, b, n2, t);
      en = Apply(disj, a * x.el, x.e, b, n2, e);
    } else if (i1 > i2) {
      index = i2;
      // The operand with the smaller order index is passed first, here `y`'s children before the
      // whole of `n1`.
      tn = Apply(disj, b, y.t, a, n1, t);
      en = Apply(disj, b * y.el, y.e, a, n1, e);
    } else {
      index = i1;
      tn = Apply(disj, a, x.t, b, y.t, t);
      en = Apply(disj, a * x.el, x.e, b * y.el, y.e, e);
    }
    // Equal branches make the test redundant, so no node is created for it.
    if (tn == en && t == e) {
      p = t;
      return tn;
    }
    // `p` is reset before Find_or_create multiplies in the then link `t`.
    p = 1;
    return Find_or_create(index, t, e, tn, en, p);
  }

  Ref And(Ref f, Ref g) {
    int32_t p = 1;
    int32_t n = Apply(false, f.link, f.id, g.link, g.id, p);
    return {p, n};
  }
  Ref Or(Ref f, Ref g) {
    int32_t p = 1;
    int32_t n = Apply(true, f.link, f.id, g.link, g.id, p);
    return {p, n};
  }
  // Built as the literal sequence f and not g, then not f and g, then their disjunction. Each step
  // may create nodes in this order, which the manager's numbering must match.
  Ref Xor(Ref f, Ref g) {
    Ref left = And(f, Not(g));
    Ref right = And(Not(f), g);
    return Or(left, right);
  }
  Ref Xnor(Ref f, Ref g) { return Not(Xor(f, g)); }
  // The if-then-else is three plain steps, (f and g), (not f and h), then their disjunction, so
  // its new nodes appear in that order.
  Ref Ite(Ref f, Ref g, Ref h) {
    Ref left = And(f, g);
    Ref right = And(Not(f), h);
    return Or(left, right);
  }
  // These tests build their intermediate function, so they advance `next` just as the manager's
  // checks must.
  bool Equiv(Ref f, Ref g) { return Is_one(Xnor(f, g)); }
  bool Imply(Ref f, Ref g) { return Is_one(Or(Not(f), g)); }
  bool Excl(Ref f, Ref g) { return Is_zero(And(f, g)); }

  // Then keeps the handle's link, and Else multiplies it by the node's stored else link. The
  // argument must not be the constant, whose variable is -1.
  Ref Then(Ref f) const { return {f.link, nodes[f.id].t}; }
  Ref Else(Ref f) const { return {f.link * nodes[f.id].el, nodes[f.id].e}; }
  Ref If(Ref f) const { return {1, var_ids[nodes[f.id].var]}; }
  bool Var_node(int32_t n) const {
    // True for the node of a single variable, under either link.
    return n != C && nodes[n].t == C && nodes[n].e == C && nodes[n].el == -1;
  }
  bool Is_var(Ref f) const { return Var_node(f.id) && f.link == 1; }
  bool Is_negvar(Ref f) const { return Var_node(f.id) && f.link == -1; }
  bool Depends_on(Ref f, Ref v) const {
    // The first comparison covers the top variable and the constant, whose support set is empty.
    return nodes[v.id].var == nodes[f.id].var ||
           (f.id != C && nodes[f.id].support.count(nodes[v.id].var));
  }
  const std::set<int32_t>& Support(Ref f) const { return nodes[f.id].support; }
  bool Common(Ref f, Ref g) const {
    // Variables are compared by id through the sorted support sets.
    for (int32_t v : Support(f))
      if (Support(g).count(v)) return true;
    return false;
  }
  // Follows the single non-zero branch at each node; both constants count as cubes here.
  bool Is_cube(Ref f) const {
    if (f.id == C) return true;
    Ref t = Then(f);
    if (Is_zero(t)) return Is_cube(Else(f));
    Ref e = Else(f);
    if (Is_zero(e)) return Is_cube(t);
    return false;
  }

  // Literal array of a cube (the walk of a cube; no warnings needed here).
  std::vector<int> Literals(Ref c) const {
    std::vector<int> array(index_to_id.size(), 2);
    int32_t a = c.link, n = c.id;
    while (n != C) {
      const Node& x = nodes[n];
      int32_t i = Index(n);
      if (x.t == C && x.e == C) {
        array[i] = a == 1 ? 1 : 0;
        break;
      }
      if (x.t == C) {
        array[i] = 0;
        a *= x.el;
        n = x.e;
      } else {
        array[i] = 1;
        n = x.t;
      }
    }
    return array;
  }
  // Conjoins the literals in increasing order index starting from one; any value other than 0 or
  // 1, such as 2 or 3, leaves the variable out.
  Ref Literals_to_bdd(const std::vector<int>& array) {
    Ref cube = One();
    for (size_t i = 0; i < array.size(); ++i) {
      if (array[i] != 0 && array[i] != 1) continue;
      Ref x = Var(static_cast<int32_t>(i));
      cube = And(cube, array[i] == 1 ? x : Not(x));
    }
    return cube;
  }
  // Depth-first search for a path to constant one, then branch first, writing the chosen value at
  // each index on the way; other entries keep 2.
  bool One_sat(int32_t n, int32_t a, std::vector<int>& array) const {
    if (n == C) return a == 1;
    int32_t i = Index(n);
    array[i] = 1;
    if (One_sat(nodes[n].t, a, array)) return true;
    array[i] = 0;
    return One_sat(nodes[n].e, a * nodes[n].el, array);
  }
  // For f zero no path exists, the array stays all 2, and the result is one; callers check for
  // zero first.
  Ref Satisfy(Ref f) {
    std::vector<int> array(index_to_id.size(), 2);
    One_sat(f.id, f.link, array);
    return Literals_to_bdd(array);
  }
  // Bit k of `code` picks x[k] or its negation. For example, code 5 over three variables gives x0
  // and not x1 and x2.
  Ref Minterm(int32_t code, const std::vector<Ref>& x) {
    Ref product = One();
    for (size_t k = 0; k < x.size(); ++k)
      product = And(product, ((code >> k) & 1) ? x[k] : Not(x[k]));
    return product;
  }
  // A branch that is one ends the implicant at that literal, and a zero branch forces the other.
  // When both are non-constant, the else side is followed only if its support is strictly smaller.
  // The recursive call comes before the And, which fixes the node order.
  Ref One_implicant(Ref f) {
    if (f.id == C) return f;
    if (Is_var(f)) return If(f);
    if (Is_negvar(f)) return Not(If(f));
    Ref x = If(f), t = Then(f), e = Else(f);
    if (Is_one(t)) return x;
    if (Is_zero(t)) {
      Ref rest = One_implicant(e);
      return And(Not(x), rest);
    }
    if (Is_one(e)) return Not(x);
    if (Is_zero(e)) {
      Ref rest = One_implicant(t);
      return And(x, rest);
    }
    if (Support(e).size() < Support(t).size()) {
      Ref rest = One_implicant(e);
      return And(Not(x), rest);
    }
    Ref rest = One_implicant(t);
    return And(x, rest);
  }

  // Restricts the node to the assignment in `array`: 1 follows the then branch, any other value
  // except 2 follows the else branch, and 2 rebuilds the node from both restricted branches. The
  // result's link comes back through `out`.
  int32_t Reduce_array(int32_t a, int32_t n, const std::vector<int>& array, int32_t& out) {
    out = a;
    if (n == C) return n;
    const Node& x = nodes[n];
    int32_t i = Index(n);
    if (array[i] == 1) return Reduce_array(a, x.t, array, out);
    if (array[i] != 2) return Reduce_array(a * x.el, x.e, array, out);
    int32_t tl, el;
    int32_t t = Reduce_array(a, x.t, array, tl);
    int32_t e = Reduce_array(a * x.el, x.e, array, el);
    if (t == e && tl == el) {
      out = tl;
      return t;
    }
    out = 1;
    return Find_or_create(i, tl, el, t, e, out);
  }
  Ref Cube_reduce(Ref f, Ref c) {
    // Restricting by a constant cube, or restricting a constant, leaves f unchanged and creates
    // nothing.
    if (f.id == C || c.id == C) return f;
    int32_t out;
    int32_t n = Reduce_array(f.link, f.id, Literals(c), out);
    return {out, n};
  }
  Ref Exist(Ref f, Ref v) {
    // Only a single literal of a variable that f depends on is quantified; anything else returns
    // f.
    if (!(Is_var(v) || Is_negvar(v)) || !Depends_on(f, v)) return f;
    // The cofactor opposite the literal is computed first, then the one agreeing with it; for a
    // negated literal these swap roles. The order matters to the numbering.
    Ref low = Cube_reduce(f, Not(v));
    Ref high = Cube_reduce(f, v);
    return Or(low, high);
  }
  Ref Forall(Ref f, Ref v) {
    if (!(Is_var(v) || Is_negvar(v)) || !Depends_on(f, v)) return f;
    Ref low = Cube_reduce(f, Not(v));
    Ref high = Cube_reduce(f, v);
    return And(low, high);
  }
  Ref Reduce(Ref f, Ref g) {
    // Without a shared variable f is returned at once; a zero `g` has an empty support and also
    // lands here.
    if (!Common(f, g)) return f;
    if (Is_cube(g)) return Cube_reduce(f, g);
    // A non-cube `g` is split into the cubes Satisfy finds, one at a time. The result is the
    // conjunction of the restrictions of f by each cube. Each cube is removed from `rest`, so the
    // loop ends.
    Ref result = One(), rest = g;
    while (!Is_zero(rest)) {
      Ref c = Satisfy(rest);
      result = And(result, Cube_reduce(f, c));
      rest = And(rest, Not(c));
    }
    return result;
  }
  Ref Simplify(Ref f, Ref g) {
    if (f.id == C) return f;
    Ref r = f;
    // Walks f's original support in ascending variable id, not order index. Each variable is
    // quantified away only if the wider function still has nothing in common with `g`.
    std::set<int32_t> ids = Support(f);
    for (int32_t id : ids) {
      Ref t = Exist(r, Ref{1, var_ids[id]});
      if (Excl(t, g)) r = t;
    }
    return r;
  }

  std::vector<Ref> Sop0(Ref f) {
    // One is a single empty cube. Zero yields an empty list because the loop never runs.
    if (Is_one(f)) return {f};
    std::vector<Ref> cubes;
    Ref r = f;
    while (!Is_zero(r)) {
      Ref d = Satisfy(r);
      r = And(r, Not(d));
      cubes.push_back(d);
    }
    return cubes;
  }
  // Disjunction in list order starting from zero; entries already set to zero add nothing.
  Ref Or_of_others(const std::vector<Ref>& v, size_t skip) {
    Ref sum = Zero();
    for (size_t j = 0; j < v.size(); ++j)
      if (j != skip) sum = Or(sum, v[j]);
    return sum;
  }
  // Drops the entries that Sop1 and Primes marked as zero.
  static std::vector<Ref> Non_zero(const std::vector<Ref>& v) {
    std::vector<Ref> out;
    for (Ref c : v)
      if (!(c.link == -1 && c.id == C)) out.push_back(c);
    return out;
  }
  std::vector<Ref> Sop1(Ref f) {
    if (f.id == C) return {f};
    std::vector<Ref> work;
    for (Ref cube : Sop0(f)) {
      std::set<int32_t> present;
      // The cube's variables are turned into order indexes, so they are dropped in order-index
      // sequence.
      for (int32_t id : Support(cube)) present.insert(id_to_index[id]);
      for (int32_t i : present) {
        Ref d = Exist(cube, Var(i));
        // The wider cube is kept only when f restricted by it is one, that is, when the cube still
        // implies f.
        if (Is_one(Reduce(f, d))) cube = d;
      }
      work.push_back(cube);
    }
    // Cubes are removed one at a time in list order; a cube is dropped when the others, without
    // those already removed, still cover f.
    for (size_t k = 0; k < work.size(); ++k)
      if (Equiv(Or_of_others(work, k), f)) work[k] = Zero();
    return Non_zero(work);
  }

  // Node of the tree that Build expands: `fn` is a constant at a leaf and a positive variable
  // elsewhere. `t` and `e` are the cofactors and `c` is their conjunction.
  struct Tree {
    Ref fn;
    std::unique_ptr<Tree> t, e, c;
  };
  // The tree grows exponentially along shared nodes. The And of the two cofactors is built only
  // after both subtrees, so its nodes come last.
  std::unique_ptr<Tree> Build(Ref f) {
    std::unique_ptr<Tree> node(new Tree{f, nullptr, nullptr, nullptr});
    if (f.id == C) return node;
    node->fn = If(f);
    Ref t = Then(f), e = Else(f);
    node->t = Build(t);
    node->e = Build(e);
    node->c = Build(And(t, e));
    return node;
  }
  // Each path to a one leaf gives the cube `c` of the literals on it. A new cube replaces the
  // first found cube that implies it, or is appended. The consensus child keeps `c` unchanged, so
  // it yields cubes without the current variable.
  void Collect(const Tree& node, Ref c, std::vector<Ref>& found) {
    if (Is_zero(node.fn)) return;
    if (Is_one(node.fn)) {
      for (Ref& known : found) {
        if (Imply(known, c)) {
          known = c;
          return;
        }
      }
      found.push_back(c);
      return;
    }
    Collect(*node.t, And(c, node.fn), found);
    Collect(*node.e, And(c, Not(node.fn)), found);
    Collect(*node.c, c, found);
  }
  std::vector<Ref> Primes(Ref f) {
    if (f.id == C) return {f};
    std::unique_ptr<Tree> root = Build(f);
    std::vector<Ref> work;
    Collect(*root, One(), work);
    // A later entry implied by an earlier one is zeroed, then dropped; the first listed of two
    // equal cubes survives.
    for (size_t i = 0; i < work.size(); ++i)
      for (size_t j = i + 1; j < work.size(); ++j)
        if (Imply(work[j], work[i])) work[j] = Zero();
    return Non_zero(work);
  }
  std::vector<Ref> Sop2(Ref f) {
    // Zero has no cube here, unlike Sop0 and Primes, which return it as a single element.
    if (f.id == C) return Is_one(f) ? std::vector<Ref>{f} : std::vector<Ref>{};
    std::vector<Ref> primes = Primes(f), cover, others;
    for (size_t k = 0; k < primes.size(); ++k)
      (Or_of_others(primes, k) == f ? others : cover).push_back(primes[k]);
    Ref c = Zero();
    for (Ref p : cover) c = Or(c, p);
    bool stalled = false;
    while (c != f) {
      Ref before = c;
      for (Ref p : others) {
        // Adds the first optional prime that shares nothing with the current cover, one per pass,
        // until the cover equals f or no such prime remains.
        if (Is_zero(And(c, p))) {
          cover.push_back(p);
          c = Or(c, p);
          break;
        }
      }
      if (c == before) {
        stalled = true;
        break;
      }
    }
    // When stuck, optional primes are added in list order whenever they widen the cover, until it
    // reaches f.
    if (stalled) {
      for (Ref p : others) {
        if (c == f) break;
        Ref more = Or(c, p);
        if (more != c) {
          cover.push_back(p);
          c = more;
        }
      }
    }
    // Sop1 is always computed, so its nodes are created too. It replaces the prime cover only when
    // strictly shorter.
    std::vector<Ref> expanded = Sop1(f);
    return expanded.size() < cover.size() ? expanded : cover;
  }
  // Applies Simplify's widening to each prime separately and returns the disjunction of the
  // widened primes, built in prime order.
  Ref Simplify3(Ref f, Ref g) {
    if (f.id == C) return f;
    Ref result = Zero();
    for (Ref prime : Primes(f)) {
      Ref r = prime;
      std::set<int32_t> ids = Support(prime);
      for (int32_t id : ids) {
        Ref t = Exist(r, Ref{1, var_ids[id]});
        if (Excl(t, g)) r = t;
      }
      result = Or(result, r);
    }
    return result;
  }

  // Substitution, renaming, definitions and copies: the literal recursions,
  // every shared node visited again on every path.
  Ref Var_or_one(int32_t index) const { return index == -1 ? One() : Var(index); }
  // Below the first `n` order indexes every subfunction becomes one. For example, n = 0 turns any
  // non-constant f into one.
  Ref Keep_first(Ref f, int32_t n) {
    if (f.id == C) return f;
    int32_t c = Index(f.id);
    if (c >= n) return One();
    Ref t = Keep_first(Then(f), n);
    Ref e = Keep_first(Else(f), n);
    return Ite(Var(c), t, e);
  }
  // Rebuilds every node bottom up, then side before else side, even where `x_index` does not
  // occur; the operand `g` replaces the variable at that index.
  Ref Compose(Ref f, int32_t x_index, Ref g) {
    if (f.id == C) return f;
    Ref t = Compose(Then(f), x_index, g);
    Ref e = Compose(Else(f), x_index, g);
    int32_t l = Index(f.id);
    return l == x_index ? Ite(g, t, e) : Ite(Var(l), t, e);
  }
  // `map` gives, for each order index, a new order index or -1. -1 becomes one, so Ite keeps only
  // the then branch. Unlike Compose, the else branch is rebuilt before the then branch.
  Ref Replace(Ref f, const std::vector<int32_t>& map) {
    if (f.id == C) return f;
    Ref v = Var_or_one(map[Index(f.id)]);
    Ref e = Replace(Else(f), map);
    Ref t = Replace(Then(f), map);
    return Ite(v, t, e);
  }
  std::vector<Ref> assoc;  // by variable id
  // First substitutes into `g` each variable whose association does not contain the variable
  // itself, in order-index sequence. Then it stores the result for `x_id`. If the result is free
  // of x, the same substitution is pushed into every other association that mentions x.
  void Assoc(Ref g, int32_t x_id) {
    Ref c = g;
    for (int32_t i = 0; i < static_cast<int32_t>(index_to_id.size()); ++i) {
      int32_t id = index_to_id[i];
      Ref v{1, var_ids[id]};
      if (!Depends_on(c, v) || Depends_on(assoc[id], v)) continue;
      c = Compose(c, i, assoc[id]);
    }
    assoc[x_id] = c;
    Ref x{1, var_ids[x_id]};
    if (Depends_on(c, x)) return;
    for (int32_t w = 0; w < static_cast<int32_t>(assoc.size()); ++w) {
      if (w == x_id || !Depends_on(assoc[w], x)) continue;
      assoc[w] = Compose(assoc[w], id_to_index[x_id], c);
    }
  }
  // A positive variable returns its own association. Any other function has each variable of its
  // support replaced by its association, taken in ascending id, except variables whose association
  // contains themselves. `k` reports the order index of such a variable, the last one met, or -1.
  Ref Follow(Ref f, int32_t& k) {
    k = -1;
    if (Is_var(f)) {
      int32_t id = nodes[f.id].var;
      if (Depends_on(assoc[id], f)) k = id_to_index[id];
      return assoc[id];
    }
    Ref result = f;
    std::set<int32_t> ids = Support(f);
    for (int32_t id : ids) {
      Ref v{1, var_ids[id]};
      if (Depends_on(assoc[id], v))
        k = id_to_index[id];
      else
        result = Compose(result, id_to_index[id], assoc[id]);
    }
    return result;
  }
  // The parse of the mode-0 cover text: literals and cubes left to right.
  Ref Parse_cover(Ref f) {
    std::vector<Ref> cubes = Sop0(f);
    // A zero function has no cube, so its text is taken to parse back to zero.
    if (cubes.empty()) return Zero();
    Ref sum{0, 0};
    for (Ref cube : cubes) {
      Ref product{0, 0};
      if (Is_one(cube)) {
        product = One();
      } else {
        std::vector<int> array = Literals(cube);
        for (size_t i = 0; i < array.size(); ++i) {
          if (array[i] == 2) continue;
          Ref x = Var(static_cast<int32_t>(i));
          Ref literal = array[i] == 1 ? x : Not(x);
          product = product.link == 0 ? literal : And(product, literal);
        }
      }
      sum = sum.link == 0 ? product : Or(sum, product);
    }
    return sum;
  }
  // Copies from the plain image s of the source manager into this one.
  Ref Copy_mapped(const Plain& s, Ref f, const std::vector<int32_t>& map) {
    if (f.id == C) return f;
    Ref g = Var_or_one(map[s.Index(f.id)]);
    Ref t = Copy_mapped(s, s.Then(f), map);
    Ref e = Copy_mapped(s, s.Else(f), map);
    Ref left = And(Not(g), e);
    Ref right = And(g, t);
    return Or(left, right);
  }
  // Node level: a direct node where the children allow one (never with a
  // constant child), else the decision built with the Boolean operations.
  int32_t Copy_node(const Plain& s, int32_t n, const std::vector<int32_t>& map, bool direct) {
    if (n == C) return C;
    int32_t t = Copy_node(s, s.nodes[n].t, map, direct);
    int32_t e = Copy_node(s, s.nodes[n].e, map, direct);
    int32_t v = map[s.Index(n)];
    int32_t el = s.nodes[n].el;
    int32_t p = 1;
    if (direct || (v < Index(t) && v < Index(e))) return Find_or_create(v, 1, el, t, e, p);
    Ref x = Var_or_one(v);
    Ref left = And(Not(x), Ref{el, e});
    Ref right = And(x, Ref{1, t});
    return Or(left, right).id;
  }

 private:
  struct Node {
    // `var` is a variable id, -1 for the constant. `el` is the else link relative to the
    // uncomplemented then edge, and `support` holds variable ids.
    int32_t var, t, e, el;
    std::set<int32_t> support;
  };
  std::deque<Node> nodes;  // references stay valid as it grows
  std::vector<int32_t> var_ids;  // global id of each variable's node, by id
  std::vector<int32_t> id_to_index, index_to_id;
  // Keyed on (variable id, else link, then id, else id), the same fields Find_or_create compares.
  std::map<std::tuple<int32_t, int32_t, int32_t, int32_t>, int32_t> unique;
};

// A manager handle and its plain mirror, always built by the same sequence of operations.
struct Pair {
  bdd real;
  Ref plain;
};

// Runs one random sequence on a manager whose variables were created out of
// order (so that ids and order indexes differ), comparing every result.
void Run_sequence(uint64_t seed, bool caches) {
  const int vars = 6;
  bddpp_manager m;
  m.Set_caches(caches);
  m.New_var_last("v0");
  m.New_var_last("v1");
  m.New_var_before(0, "v2");
  m.New_var_last("v3");
  m.New_var_before(2, "v4");
  m.New_var_after(0, "v5");
  ASSERT_EQ(m.nb_vars, vars);
  // Built while `m` still holds only variable nodes, as the constructor requires.
  Plain p(m);
  bddpp_manager copy(&m);  // the same variables: the target of the copies
  Plain q(copy);
  std::mt19937_64 rng(seed);
  // Every draw comes from the single generator, so the number and order of `pick` calls must stay
  // fixed for a seed to repeat.
  auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };

  std::vector<Pair> pool;
  for (int32_t i = 0; i < vars; ++i) pool.push_back({m.Bdd_var_by_index(i), p.Var(i)});
  pool.push_back({m.Bdd_one(), p.One()});
  pool.push_back({m.Bdd_zero(), p.Zero()});
  // A few wider functions: ORs of random cubes of three or four literals.
  for (int k = 0; k < 4; ++k) {
    Pair sum{m.Bdd_zero(), p.Zero()};
    for (int cube = 0; cube < 4; ++cube) {
      Pair product{m.Bdd_one(), p.One()};
      // Cubes alternate between three literals (k even) and four (k odd); a variable may repeat
      // and give a zero cube.
      for (int literal = 0; literal < 3 + k % 2; ++literal) {
        int32_t i = static_cast<int32_t>(pick(vars));
        bool positive = pick(2) == 0;
        bdd x = m.Bdd_var_by_index(i);
        product.real = m.Bdd_and(product.real, positive ? x : m.Bdd_not(x));
        product.plain = p.And(product.plain, positive ? p.Var(i) : p.Not(p.Var(i)));
      }
      sum.real = m.Bdd_or(sum.real, product.real);
      sum.plain = p.Or(sum.plain, product.plain);
    }
    pool.push_back(sum);
  }

  int step = 0;
  // Besides the node itself, the total sizes must agree, so neither side may have created an extra
  // or missing node.
  auto same = [&](const bdd& real, Ref plain, const char* what) {
    ASSERT_NE(real.node(), nullptr) << what;
    ASSERT_EQ(real.link_type(), plain.link) << what << " at step " << step;
    ASSERT_EQ(real.node()->global_id, plain.id) << what << " at step " << step;
    ASSERT_EQ(m.Bdd_total_size(), p.next) << what << " at step " << step;
  };
  auto same_list = [&](const std::list<bdd>& real, const std::vector<Ref>& plain,
                       const char* what) {
    ASSERT_EQ(real.size(), plain.size()) << what << " at step " << step;
    size_t k = 0;
    for (const bdd& c : real) same(c, plain[k++], what);
    ASSERT_EQ(m.Bdd_total_size(), p.next) << what << " at step " << step;
  };
  auto keep = [&](const bdd& real, Ref plain) {
    // Once the pool holds 40 entries, a random one is overwritten; that draw is part of the
    // sequence too.
    if (pool.size() < 40) pool.push_back({real, plain});
    else pool[pick(pool.size())] = {real, plain};
  };

  for (step = 0; step < 320; ++step) {
    // All operands and the literal are drawn before the operation, even when the case uses none of
    // them.
    const Pair f = pool[pick(pool.size())];
    const Pair g = pool[pick(pool.size())];
    const Pair h = pool[pick(pool.size())];
    const int32_t index = static_cast<int32_t>(pick(vars));
    const Ref var_plain = p.Var(index);
    const bdd var_real = m.Bdd_var_by_index(index);
    const bool negated = pick(2) == 0;
    const bdd lit_real = negated ? m.Bdd_not(var_real) : var_real;
    const Ref lit_plain = negated ? p.Not(var_plain) : var_plain;
    switch (pick(29)) {
      case 0: { bdd r = m.Bdd_and(f.real, g.real); Ref q = p.And(f.plain, g.plain); same(r, q, "and"); keep(r, q); break; }
      case 1: { bdd r = m.Bdd_or(f.real, g.real); Ref q = p.Or(f.plain, g.plain); same(r, q, "or"); keep(r, q); break; }
      case 2: { bdd r = m.Bdd_xor(f.real, g.real); Ref q = p.Xor(f.plain, g.plain); same(r, q, "xor"); keep(r, q); break; }
      case 3: { bdd r = m.Bdd_ite(f.real, g.real, h.real); Ref q = p.Ite(f.plain, g.plain, h.plain); same(r, q, "ite"); keep(r, q); break; }
      case 4: { bdd r = m.Bdd_exist(f.real, lit_real); Ref q = p.Exist(f.plain, lit_plain); same(r, q, "exist"); keep(r, q); break; }
      case 5: { bdd r = m.Bdd_forall(f.real, lit_real); Ref q = p.Forall(f.plain, lit_plain); same(r, q, "forall"); keep(r, q); break; }
      case 6: {
        // Satisfy needs a function that is not zero.
        if (m.Bdd_is_zero_tautologic(g.real)) break;
        bdd cube = m.Bdd_satisfy(g.real);
        Ref cube_plain = p.Satisfy(g.plain);
        same(cube, cube_plain, "satisfy");
        bdd r = m.Bdd_cube_reduce(f.real, cube);
        Ref q = p.Cube_reduce(f.plain, cube_plain);
        same(r, q, "cube_reduce");
        keep(r, q);
        break;
      }
      case 7: {
        // a care function of several cubes, so that the loop runs
        bdd care = m.Bdd_or(g.real, h.real);
        Ref care_plain = p.Or(g.plain, h.plain);
        bdd r = m.Bdd_reduce(f.real, care);
        Ref q = p.Reduce(f.plain, care_plain);
        same(r, q, "reduce");
        keep(r, q);
        break;
      }
      case 8: { bdd r = m.Bdd_one_implicant(f.real); Ref q = p.One_implicant(f.plain); same(r, q, "one_implicant"); keep(r, q); break; }
      case 9: {
        std::vector<int> array(vars);
        // Values run 0 to 3, and the plain side skips anything other than 0 and 1.
        for (int& v : array) v = static_cast<int>(pick(4));  // 3 adds nothing, like 2
        bdd r = m.Literals_to_bdd(array.data());
        std::vector<int> plain_array(array);
        Ref q = p.Literals_to_bdd(plain_array);
        same(r, q, "literals_to_bdd");
        keep(r, q);
        break;
      }
      case 10: case 11: case 12: {
        // The cover mode is drawn separately, so all three modes are reachable from each of the
        // three cases.
        int mode = static_cast<int>(pick(3));
        std::list<bdd> cubes;
        m.Bdd_sop(f.real, cubes, mode);
        std::vector<Ref> plain = mode == 0 ? p.Sop0(f.plain) : mode == 1 ? p.Sop1(f.plain)
                                                                         : p.Sop2(f.plain);
        same_list(cubes, plain, mode == 0 ? "sop 0" : mode == 1 ? "sop 1" : "sop 2");
        break;
      }
      case 13: {
        std::list<bdd> primes;
        m.Bdd_prime_implicants(f.real, primes);
        same_list(primes, p.Primes(f.plain), "primes");
        break;
      }
      case 14: { bdd r = m.Bdd_simplify(f.real, g.real); Ref q = p.Simplify(f.plain, g.plain); same(r, q, "simplify"); keep(r, q); break; }
      case 15: { bdd r = m.Bdd_simplify3(f.real, g.real); Ref q = p.Simplify3(f.plain, g.plain); same(r, q, "simplify3"); keep(r, q); break; }
      case 16: {
        std::vector<int> array(vars);
        for (int& v : array) v = static_cast<int>(pick(3));
        bdd r = m.Bdd_eval(f.real, array.data());
        Ref q = f.plain;
        // Evaluation is mirrored by restricting one assigned literal at a time in ascending order
        // index.
        for (int32_t i = 0; i < vars; ++i) {
          if (array[i] == 2) continue;
          q = p.Cube_reduce(q, array[i] == 1 ? p.Var(i) : p.Not(p.Var(i)));
        }
        same(r, q, "eval");
        keep(r, q);
        break;
      }
      case 17: {
        int32_t n = 3;
        std::vector<bdd> xs_real;
        std::vector<Ref> xs_plain;
        for (int32_t k = 0; k < n; ++k) {
          int32_t i = static_cast<int32_t>(pick(vars));
          xs_real.push_back(m.Bdd_var_by_index(i));
          xs_plain.push_back(p.Var(i));
        }
        // With three inputs only the low eight bits matter, one per minterm. The 32-bit loop adds
        // nothing past them because the code is below 256.
        uint32_t code = static_cast<uint32_t>(pick(256));
        bdd r = m.Bdd_function_by_id(code, n, xs_real.data());
        Ref q = p.Zero();
        for (int32_t bit = 0; bit < 32; ++bit)
          if ((code >> bit) & 1u) q = p.Or(q, p.Minterm(bit, xs_plain));
        same(r, q, "function_by_id");
        keep(r, q);
        break;
      }
      case 18: {
        bdd r = m.Bdd_compose(f.real, var_real, g.real);
        Ref r_plain = p.Compose(f.plain, index, g.plain);
        same(r, r_plain, "compose");
        keep(r, r_plain);
        break;
      }
      case 19: {
        int32_t n = static_cast<int32_t>(pick(vars + 1));
        bdd r = m.Bdd_keep_first_variables(f.real, n);
        Ref r_plain = p.Keep_first(f.plain, n);
        same(r, r_plain, "keep_first_variables");
        keep(r, r_plain);
        break;
      }
      case 20: {
        std::vector<int32_t> map(vars);
        for (int32_t& v : map) v = static_cast<int32_t>(pick(vars + 1)) - 1;
        bdd r = m.Bdd_replace_vars(f.real, map.data());
        Ref r_plain = p.Replace(f.plain, map);
        same(r, r_plain, "replace_vars");
        keep(r, r_plain);
        break;
      }
      case 21: {
        std::vector<bdd> xs_real;
        std::vector<Ref> xs_plain;
        for (int k = 0; k < 3; ++k) {
          int32_t i = static_cast<int32_t>(pick(vars));
          xs_real.push_back(m.Bdd_var_by_index(i));
          xs_plain.push_back(p.Var(i));
        }
        std::vector<bdd> results(8);
        m.Bdd_truth_table(f.real, 3, xs_real.data(), results.data());
        std::vector<Ref> plain_results;
        // Result i is f restricted by minterm i, whose bit k sets the polarity of the k-th chosen
        // variable.
        for (int32_t i = 0; i < 8; ++i) {
          Ref minterm = p.Minterm(i, xs_plain);
          plain_results.push_back(p.Reduce(f.plain, minterm));
        }
        for (int32_t i = 0; i < 8; ++i) same(results[i], plain_results[i], "truth_table");
        break;
      }
      case 22: {
        // Printing in mode 0 and parsing back are mirrored together by Parse_cover, which first
        // builds the same cover and then the parse's products and sums.
        String text = m.Print_sop_to_String(" | ", "&", "not ", "", f.real, 0);
        int error = -1;
        bdd r = m.Parse_expression(text, &error);
        ASSERT_EQ(error, 0) << text;
        Ref r_plain = p.Parse_cover(f.plain);
        same(r, r_plain, "parse");
        ASSERT_EQ(r, f.real) << text;
        break;
      }
      case 23: case 24: case 25: case 26: {
        // copies into the copy of the variables, checked on its side
        std::vector<int32_t> map(vars);
        for (int32_t i = 0; i < vars; ++i) map[i] = i;
        bdd r;
        Ref r_plain{0, 0};
        const char* what = "";
        // The variant follows the step number rather than a draw.
        switch (step % 4) {
          case 0:
            what = "isomorphe identity";
            r = Bdd_isomorphe(&copy, &m, f.real);
            // With the identity map, every node is copied directly and the handle's link is kept.
            r_plain = Ref{f.plain.link, q.Copy_node(p, f.plain.id, map, true)};
            break;
          case 1:
            what = "isomorphe mapped";
            // Each source index maps to a target index or to -1 (one).
            for (int32_t& v : map) v = static_cast<int32_t>(pick(vars + 1)) - 1;
            r = Bdd_isomorphe(&copy, &m, f.real, map.data());
            r_plain = q.Copy_mapped(p, f.plain, map);
            break;
          case 2:
            what = "isomorphe mapped node";
            // A permutation drawn from the same generator; the handle is rebuilt with link 1
            // around the returned node.
            std::shuffle(map.begin(), map.end(), rng);
            r = bdd(&copy, 1, Bdd_isomorphe(&copy, &m, f.real.node(), map.data()));
            r_plain = Ref{1, q.Copy_node(p, f.plain.id, map, false)};
            break;
          default:
            what = "isomorphe by name";
            r = Bdd_isomorphe_by_name(&copy, &m, f.real);
            // The two managers share every variable name, so copying by name is mirrored with the
            // identity map.
            r_plain = Ref{f.plain.link, q.Copy_node(p, f.plain.id, map, false)};
            break;
        }
        ASSERT_NE(r.node(), nullptr) << what;
        ASSERT_EQ(r.link_type(), r_plain.link) << what << " at step " << step;
        ASSERT_EQ(r.node()->global_id, r_plain.id) << what << " at step " << step;
        // Both managers are checked: the copy grows and the source must not.
        ASSERT_EQ(copy.Bdd_total_size(), q.next) << what << " at step " << step;
        ASSERT_EQ(m.Bdd_total_size(), p.next) << what << " at step " << step;
        break;
      }
      case 27: {
        int32_t id = m.index_to_id[index];
        m.Bdd_assoc_bdd_to_var(g.real, var_real);
        p.Assoc(g.plain, id);
        ASSERT_EQ(m.Bdd_total_size(), p.next) << "assoc at step " << step;
        // Associations are read on both sides by variable id and must all match after each update.
        for (int32_t k = 0; k < vars; ++k) same(m.Bdd_association(k), p.assoc[k], "assoc");
        break;
      }
      case 28: {
        int32_t k_real = 0, k_plain = 0;
        bdd r = m.Bdd_follow_assoc(f.real, k_real);
        Ref r_plain = p.Follow(f.plain, k_plain);
        same(r, r_plain, "follow_assoc");
        ASSERT_EQ(k_real, k_plain) << "follow_assoc at step " << step;
        keep(r, r_plain);
        break;
      }
    }
    // A failed ASSERT inside the lambdas returns only from the lambda, so the loop checks for a
    // fatal failure itself.
    if (::testing::Test::HasFatalFailure()) return;
  }
}

TEST(Numbering, EveryOperationCreatesTheNodesOfItsLiteralSequence) {
  // Each seed runs once with the manager's caches on and once with them off, each on a fresh
  // manager.
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    for (bool caches : {true, false}) {
      SCOPED_TRACE(::testing::Message() << "seed " << seed << (caches ? " cached" : " plain"));
      Run_sequence(seed, caches);
      if (HasFatalFailure()) return;
    }
  }
}

// The walks' rebuilding step at a variable, by order index alone or with
// the variable's id too (the form the walks inline), makes the nodes of
// (x and t) or (not x and e) in that order, wherever the branches lie
// against x: below it, at its level or above it, equal, complementary or
// constant.
TEST(Numbering, IteStepAtAVariableCreatesTheNodesOfItsLiteralSequence) {
  // The branches: 0 one, 1 zero, 2 b, 3 not c, 4 b and c, 5 a or d,
  // 6 c xor d, 7 not (b or d), 8 c and d
  struct Case {
    int32_t index;
    int then_side;
    int else_side;
  };
  // Each entry is (order index, then branch, else branch), with the branches numbered as in the
  // list above. For example, {2, 0, 1} at c with then one and else zero gives c itself and no new
  // node, and {2, 0, 0} gives one.
  const Case cases[] = {
      {0, 4, 3}, {0, 6, 7}, {1, 8, 8}, {1, 3, 0}, {2, 0, 1}, {2, 1, 0}, {2, 0, 0},
      {3, 1, 1}, {1, 2, 4}, {2, 4, 6}, {2, 5, 8}, {1, 8, 5}, {3, 5, 7}, {0, 1, 5},
  };
  for (const Case& c : cases) {
    for (bool inline_form : {true, false}) {
      SCOPED_TRACE(::testing::Message() << "index " << c.index << ", branches " << c.then_side
                                        << " and " << c.else_side
                                        << (inline_form ? ", with the id" : ", by index"));
      bddpp_manager m;
      bdd a = m.New_var_last("a"), b = m.New_var_last("b");
      bdd cc = m.New_var_last("c"), d = m.New_var_last("d");
      Plain p(m);
      const Ref pa = p.Var(0), pb = p.Var(1), pc = p.Var(2), pd = p.Var(3);
      const Pair branches[] = {
          {m.Bdd_one(), p.One()},
          {m.Bdd_zero(), p.Zero()},
          {b, pb},
          {m.Bdd_not(cc), p.Not(pc)},
          {m.Bdd_and(b, cc), p.And(pb, pc)},
          {m.Bdd_or(a, d), p.Or(pa, pd)},
          {m.Bdd_xor(cc, d), p.Xor(pc, pd)},
          {m.Bdd_not(m.Bdd_or(b, d)), p.Not(p.Or(pb, pd))},
          {m.Bdd_and(cc, d), p.And(pc, pd)},
      };
      // Both sides must start the step from the same numbering.
      ASSERT_EQ(m.Bdd_total_size(), p.next);
      const Pair& t = branches[c.then_side];
      const Pair& e = branches[c.else_side];
      int32_t link = 0;
      bdd_node* r =
          inline_form
              ? m.Bdd_ite_at(m.index_to_id[c.index], c.index, t.real.link_type(), t.real.node(),
                             e.real.link_type(), e.real.node(), link)
              : m.Bdd_ite(c.index, t.real.link_type(), t.real.node(), e.real.link_type(),
                          e.real.node(), link);
      // The expected result is the literal sequence (x and t), (not x and e), then their
      // disjunction.
      const Ref expected = p.Ite(p.Var(c.index), t.plain, e.plain);
      EXPECT_EQ(link, expected.link);
      EXPECT_EQ(r->global_id, expected.id);
      EXPECT_EQ(m.Bdd_total_size(), p.next);
    }
  }
}

// A regular expression that matches exactly `text`.
std::string Exactly(const std::string& text) {
  // Escapes each regular-expression metacharacter and anchors both ends. For example, "a+b"
  // becomes "^a\+b$".
  std::string re = "^";
  for (char c : text) {
    if (std::string(".[]{}()\\*+?^$|").find(c) != std::string::npos) re += '\\';
    re += c;
  }
  return re + "$";
}

// The handle as its output operator writes it.
std::string Text(const bdd& f) {
  std::ostringstream out;
  out << f;
  return out.str();
}

// Every fatal path of the queries, cofactors, covers and printers writes
// exactly its message (nothing more) and ends with status 1.
TEST(FatalPaths, ExactMessagesAndStatus) {
  bddpp_manager m;
  bdd a = m.New_var_last("a"), b = m.New_var_last("b"), c = m.New_var_last("c");
  bddpp_manager other;
  bdd foreign = other.New_var_last("z");
  // A default node belonging to no manager, wrapped below in a handle of `m`.
  bdd_node loose;  // a node of no manager
  bdd malformed(&m, 1, &loose);
  bdd a_and_c = m.Bdd_and(a, c);
  std::vector<int> values(3, 2);
  // Only order index 0 is numbered, while a and c lie at indexes 0 and 2. Printing a and c
  // therefore fails at index 2, the index named in that message.
  const std::map<int32_t, int> numbers{{0, 1}};
  struct Case {
    const char* name;
    std::function<void()> run;
    std::string message;
  };
  const Case cases[] = {
      {"then of one", [&] { m.Bdd_then(m.Bdd_one()); },
       "ERROR in Bdd_then(): calling with a tautologic function!\n"},
      {"else of zero", [&] { m.Bdd_else(m.Bdd_zero()); },
       "ERROR in Bdd_else(): calling with a tautologic function!\n"},
      {"literals of one", [&] { m.Bdd_to_literals(m.Bdd_one(), values.data()); },
       "ERROR in  bddpp_manager::Bdd_node_to_literals() :\nconstant 1 is not a literal ...\n"},
      {"literal lists of one",
       [&] {
         std::list<int32_t> pos, neg;
         m.Bdd_to_literals(m.Bdd_one(), pos, neg);
       },
       "ERROR in  bddpp_manager::Bdd_node_to_literals() :\nconstant 1 is not a literal ...\n"},
      {"path search without node", [&] { m.Bdd_OneSat(nullptr, 1, values.data()); },
       "ERROR: call bddpp_manager::Bdd_OneSat() with null reference\n"},
      {"evaluation of a node of no manager",
       [&] { m.Bdd_eval_for_literal(malformed, values.data()); },
       "error in bddpp_manager::Bdd_eval(): unknown bdd type ...\n"},
      {"implicant of another manager's handle", [&] { m.Bdd_one_implicant(foreign); },
       "ERROR in bddpp_manager::Bdd_one_implicant():\n   bdd : " + Text(foreign) +
           ", is not allocated or associated with a bad BDD manager...\n"},
      {"cover of another manager's handle",
       [&] {
         std::list<bdd> cubes;
         m.Bdd_sop(foreign, cubes, 1);
       },
       "ERROR in bddpp_manager::Bdd_sop():\n   bdd : " + Text(foreign) +
           ", is not allocated or associated with a bad BDD manager...\n"},
      {"printing another manager's handle", [&] { m.Print_sop_to_String(" + ", ".", "!", "", foreign, 2); },
       "ERROR in bddpp_manager::Bdd_sop():\n   bdd : " + Text(foreign) +
           ", is not allocated or associated with a bad BDD manager...\n"},
      {"cofactor of an empty handle", [&] { m.Bdd_cube_reduce(bdd(), a); },
       "Error in Bdd_cube_reduce(): bdd has a Null pointer!\n"},
      {"cofactor by an empty handle", [&] { m.Bdd_cube_reduce(b, bdd()); },
       "Error in Bdd_cube_reduce(): assertion has a Null pointer!\n"},
      {"numbered product with an unnumbered index",
       [&] {
         std::ostringstream out;
         m.Print_cat_product(out, a_and_c, numbers, 0, false);
       },
       "****error:print_cat_product:2 is not a valid index \n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Each case runs in a death test; the process must exit with status 1 and write only the
    // expected text.
    EXPECT_EXIT(k.run(), testing::ExitedWithCode(1), Exactly(k.message));
  }
}

}  // namespace

// The size of the disjoint cover of a function, worked out from its diagram
// alone: no node is made, and no cube is taken.
//
// The disjoint cover takes, again and again, the first path to one of what
// remains (then branches first) and removes it. What remains after each
// step depends only on what remained before it, so the remainders of a
// function h form one chain S(h) = h, R1, R2, ..., 0 of functions, each
// strictly inside the one before, and the remainders of any member of S(h)
// are the rest of the chain.
//
// For f with top variable x, then cofactor T and else cofactor E, the steps
// first take the paths of T (x = 1), each remainder being x ? R : E for R in
// S(T), until R reaches E (the remainder is then E itself, x drops out, and
// the cubes of E follow without x) or reaches zero (the cubes of E follow
// with the literal not x). A then cofactor of zero goes straight to E's
// cubes with not x. So the cover of f has the cubes of T while E is not in
// S(T), and only the first N(T) - N(E) of them when it is. Whether g is in
// S(h), for h = y ? H1 : H0, follows from the same picture one level down:
// the members are y ? R : H0 for R in S(H1) up to H0 (when H0 is in S(H1)),
// then the members of S(H0); or, when H0 is not in S(H1), y ? R : H0 for
// every R in S(H1), then y ? 0 : R for R in S(H0).

#include "bddpp_internal.h"
#include "bddpp_tables.h"

#include "deep_stack.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace {

constexpr uint64_t kSaturated = uint64_t(1) << 60;

uint64_t sum(uint64_t a, uint64_t b) { return a >= kSaturated - b ? kSaturated : a + b; }
uint64_t twice(uint64_t a) { return sum(a, a); }
// a - b for b <= a, the cap kept
uint64_t less(uint64_t a, uint64_t b) { return a >= kSaturated ? kSaturated : a - b; }
// a - b, or 0 when b passes a, the cap kept
uint64_t less_or_zero(uint64_t a, uint64_t b) { return a >= kSaturated ? kSaturated : a > b ? a - b : 0; }

// A function as a node and its link, in one word: the address with the
// link's sign in its lowest bit.
struct function_ref {
  bdd_node* node;
  int32_t link;
  uint64_t key() const { return reinterpret_cast<uintptr_t>(node) | (link < 0 ? 1u : 0u); }
  bool operator==(const function_ref& o) const { return node == o.node && link == o.link; }
  bool operator!=(const function_ref& o) const { return !(*this == o); }
};

struct pair_hash {
  size_t operator()(const std::pair<uint64_t, uint64_t>& p) const {
    return static_cast<size_t>((p.first * 0x9E3779B97F4A7C15ull) ^ (p.second + (p.second << 17)));
  }
};

class disjoint_cover_measure {
public:
  disjoint_cover_measure(bddpp_manager& m, int64_t work, uint64_t limit, uint64_t nodes_limit,
                         uint64_t printed_limit = 0)
      : m(m),
        work_left(work),
        limit(limit),
        nodes_limit(nodes_limit),
        printed_limit(printed_limit) {}

  bool Measure(function_ref f, Disjoint_cover_size& size) {
    counts c = Count(f);
    if (past_limit) c = part_past_limit;
    else if (out_of_work) return false;
    size.cubes = c.cubes;
    size.literals = c.literals;
    size.squares = c.squares;
    size.chain_nodes = c.chain_nodes;
    size.new_literals = c.new_literals;
    return true;
  }

  // After a Measure that succeeded without limit, the counts and the
  // members of the chains of f's parts, read from what it found: no work.
  uint64_t Cubes(function_ref g) { return Count(g).cubes; }
  bool Remainder(function_ref g, function_ref h) { return Is_remainder(g, h); }

private:
  struct counts {
    uint64_t cubes = 0, literals = 0, squares = 0;  // squares: sum of the cubes' widths squared
    // See Disjoint_cover_size. Where the remainders of a then cofactor
    // reach the else cofactor, the cubes taken before are counted as the
    // then cofactor's less the else cofactor's: the literals the last of
    // them shares with the next are left out, so both fall a little short.
    uint64_t chain_nodes = 0, new_literals = 0;
  };

  bddpp_manager& m;
  int64_t work_left;
  uint64_t limit;            // see Measure_disjoint_cover; 0: none
  uint64_t nodes_limit;      // the same on cubes plus chain nodes
  uint64_t printed_limit;    // the same on both cubes plus literals and cubes plus chain nodes
  bool out_of_work = false;
  bool past_limit = false;   // some part of f passed the limit: its counts stand
  counts part_past_limit;
  std::unordered_map<uint64_t, counts> known_counts;
  std::unordered_map<std::pair<uint64_t, uint64_t>, bool, pair_hash> known_members;

  bool Is_constant(function_ref f) const { return f.node == m.constant_node; }
  bool Is_zero(function_ref f) const { return Is_constant(f) && f.link == -1; }
  int32_t Index(function_ref f) const {
    return Is_constant(f) ? -1 : m.id_to_index[f.node->var_id];
  }
  static function_ref Then(function_ref f) { return {f.node->then_node, f.link}; }
  static function_ref Else(function_ref f) {
    return {f.node->else_node, f.link * f.node->else_link};
  }
  bool Spend() {
    if (--work_left < 0) out_of_work = true;
    return !out_of_work;
  }
  // Every count of f is at least that of each of its cofactors: once a
  // part passes the limit, so does f, and the walk stops.
  void Check_limit(const counts& c) {
    if (past_limit) return;
    const bool past_work = limit != 0 && Chain_work(c.cubes, c.literals, c.squares) > limit;
    const bool past_nodes = nodes_limit != 0 && sum(c.cubes, c.chain_nodes) > nodes_limit;
    const bool past_printed = printed_limit != 0 && sum(c.cubes, c.literals) > printed_limit &&
                              sum(c.cubes, c.chain_nodes) > printed_limit;
    if (!past_work && !past_nodes && !past_printed) return;
    past_limit = true;
    part_past_limit = c;
    out_of_work = true;  // the way out of the walk
  }

  // Whether the remainders of h come down to g (g in S(h)).
  bool Is_remainder(function_ref g, function_ref h) {
    if (g == h || Is_zero(g)) return true;
    if (Is_constant(h) || Is_constant(g) || Index(g) < Index(h)) return false;
    const std::pair<uint64_t, uint64_t> key(g.key(), h.key());
    if (auto it = known_members.find(key); it != known_members.end()) return it->second;
    if (Stack_short()) return Continue_deeper([&] { return Is_remainder(g, h); });
    if (!Spend()) return false;
    bool member = false;
    const function_ref h1 = Then(h), h0 = Else(h);
    if (Is_zero(h1)) {
      member = Index(g) == Index(h) && Is_zero(Then(g)) && Is_remainder(Else(g), h0);
    } else {
      const bool joins = Is_remainder(h0, h1);  // the remainders of h reach h0
      if (Index(g) == Index(h)) {
        const function_ref g1 = Then(g), g0 = Else(g);
        if (g0 == h0 && Is_remainder(g1, h1) && (!joins || Is_remainder(h0, g1)))
          member = true;
        else if (!joins && Is_zero(g1) && Is_remainder(g0, h0))
          member = true;
      } else {
        member = joins && Is_remainder(g, h0);
      }
    }
    if (out_of_work) return false;
    known_members.emplace(key, member);
    return member;
  }

  counts Count(function_ref f) {
    counts c;
    if (Is_zero(f)) return c;
    if (Is_constant(f)) {
      c.cubes = 1;  // the cube one, of no literal
      return c;
    }
    if (auto it = known_counts.find(f.key()); it != known_counts.end()) return it->second;
    if (Stack_short()) return Continue_deeper([&] { return Count(f); });
    if (!Spend()) return c;
    const function_ref t = Then(f), e = Else(f);
    const counts ce = Count(e);
    if (Is_zero(t)) {
      // the cubes of e, each with the literal not x
      c.cubes = ce.cubes;
      c.literals = sum(ce.literals, ce.cubes);
      c.squares = sum(sum(ce.squares, twice(ce.literals)), ce.cubes);
      c.chain_nodes = sum(ce.chain_nodes, ce.new_literals);
      c.new_literals = sum(ce.new_literals, 1);
    } else {
      const counts ct = Count(t);
      if (Is_remainder(e, t)) {
        // the first cubes of t with x, up to the remainder e, then the cubes of e
        const uint64_t taken = less(ct.cubes, ce.cubes);
        c.cubes = ct.cubes;
        c.literals = sum(ct.literals, taken);
        c.squares = sum(sum(ct.squares, twice(less(ct.literals, ce.literals))), taken);
        c.chain_nodes = sum(ct.chain_nodes, less_or_zero(ct.new_literals, ce.new_literals));
        c.new_literals = sum(ct.new_literals, 1);
      } else {
        // the cubes of t with x, then those of e with not x
        c.cubes = sum(ct.cubes, ce.cubes);
        c.literals = sum(sum(ct.literals, ct.cubes), sum(ce.literals, ce.cubes));
        c.squares = sum(sum(sum(ct.squares, twice(ct.literals)), ct.cubes),
                        sum(sum(ce.squares, twice(ce.literals)), ce.cubes));
        c.chain_nodes = sum(sum(ct.chain_nodes, ct.new_literals), sum(ce.chain_nodes, ce.new_literals));
        c.new_literals = sum(sum(ct.new_literals, ce.new_literals), 2);
      }
    }
    if (out_of_work) return counts();
    Check_limit(c);
    known_counts.emplace(f.key(), c);
    return c;
  }
};

}  // namespace

uint64_t Chain_work(uint64_t cubes, uint64_t literals, uint64_t squares) {
  return sum(cubes, sum(squares, literals) / 2);
}

bool Measure_disjoint_cover(bddpp_manager& m, const bdd& f, int64_t work,
                            Disjoint_cover_size& size, uint64_t limit, uint64_t nodes_limit,
                            uint64_t printed_limit) {
  size = Disjoint_cover_size();
  if (f.manager != &m || !f.top_node) return false;
  disjoint_cover_measure measure(m, work, limit, nodes_limit, printed_limit);
  return measure.Measure({f.top_node, f.link}, size);
}

namespace {

uint64_t times(uint64_t b, uint64_t k) { return b >= kSaturated / k ? kSaturated : b * k; }

}  // namespace

bool Disjoint_cover_past(const Disjoint_cover_size& size, int64_t bound) {
  if (bound <= 0) return false;
  const uint64_t b = static_cast<uint64_t>(bound);
  return size.cubes > b ||
         Chain_work(size.cubes, size.literals, size.squares) > times(b, kDisjointCoverMargin) ||
         sum(size.cubes, size.chain_nodes) > times(b, kChainNodesMargin);
}

bool Disjoint_cover_past(bddpp_manager& m, const bdd& f, int64_t bound) {
  if (bound <= 0) return false;
  const uint64_t b = static_cast<uint64_t>(bound);
  Disjoint_cover_size size;
  if (!Measure_disjoint_cover(m, f, kDisjointCoverMeasureWork, size,
                              times(b, kDisjointCoverMargin), times(b, kChainNodesMargin)))
    return false;
  return Disjoint_cover_past(size, bound);
}

// The walk keeps the frames of the recursion that takes the first `limit`
// cubes of a part g of f with top variable x, then part T and else part E:
// none for the zero or a limit of 0; the cube of the literals on the way
// for the one; the cubes of E with not x when T is zero; the first
// N(T) - N(E) cubes of T with x, then those of E, when E is in S(T); the
// cubes of T with x, then those of E with not x, otherwise.
struct Disjoint_cube_walk::state {
  state(bddpp_manager& m, int64_t work) : measure(m, work, 0, 0) {}
  disjoint_cover_measure measure;
  struct frame {
    function_ref f;
    uint64_t limit;    // the cubes still to take from f
    uint64_t taken;    // by the first half, once it is done
    int stage;
  };
  std::vector<frame> frames;
  std::vector<std::pair<int32_t, int>> way;  // the literals down to the frame on top
  uint64_t returned = 0;                     // the cubes the frame just ended took
  bool started = false;
};

Disjoint_cube_walk::Disjoint_cube_walk(bddpp_manager& m, const bdd& f) : m(m), f(f) {}

Disjoint_cube_walk::~Disjoint_cube_walk() = default;

bool Disjoint_cube_walk::Start(int64_t work) {
  cubes = literals = 0;
  s.reset();
  if (f.manager != &m || !f.top_node) return false;
  s = std::make_unique<state>(m, work);
  Disjoint_cover_size size;
  const bool measured = s->measure.Measure({f.top_node, f.link}, size);
  if (!measured || size.cubes >= kSaturated) {
    s.reset();
    return false;
  }
  cubes = size.cubes;
  literals = size.literals;
  s->frames.push_back({{f.top_node, f.link}, cubes, 0, 0});
  s->started = true;
  return true;
}

bool Disjoint_cube_walk::Next(std::vector<std::pair<int32_t, int>>& literals) {
  if (!s) return false;
  auto& frames = s->frames;
  auto& way = s->way;
  disjoint_cover_measure& measure = s->measure;
  const bdd_node* constant = m.constant_node;
  while (!frames.empty()) {
    const size_t top = frames.size() - 1;
    const function_ref g = frames[top].f;
    const uint64_t limit = frames[top].limit;
    switch (frames[top].stage) {
    case 0: {
      if (limit == 0 || (g.node == constant && g.link < 0)) {
        s->returned = 0;
        frames.pop_back();
        break;
      }
      if (g.node == constant) {
        s->returned = 1;
        frames.pop_back();
        literals = way;
        return true;
      }
      const int32_t x = m.id_to_index[g.node->var_id];
      const function_ref t{g.node->then_node, g.link};
      const function_ref e{g.node->else_node, g.link * g.node->else_link};
      if (t.node == constant && t.link < 0) {
        frames[top].stage = 1;
        way.emplace_back(x, 0);
        frames.push_back({e, limit, 0, 0});
      } else if (measure.Remainder(e, t)) {
        frames[top].stage = 2;
        way.emplace_back(x, 1);
        const uint64_t before_e = measure.Cubes(t) - measure.Cubes(e);
        frames.push_back({t, std::min(limit, before_e), 0, 0});
      } else {
        frames[top].stage = 4;
        way.emplace_back(x, 1);
        frames.push_back({t, limit, 0, 0});
      }
      break;
    }
    case 1:  // the cubes of E with not x, taken
      way.pop_back();
      frames.pop_back();
      break;
    case 2:  // the first cubes of T with x taken: those of E follow, without x
      way.pop_back();
      frames[top].taken = s->returned;
      frames[top].stage = 3;
      frames.push_back({{g.node->else_node, g.link * g.node->else_link}, limit - s->returned, 0, 0});
      break;
    case 4:  // the cubes of T with x taken: those of E follow, with not x
      way.back().second = 0;
      frames[top].taken = s->returned;
      frames[top].stage = 5;
      frames.push_back({{g.node->else_node, g.link * g.node->else_link}, limit - s->returned, 0, 0});
      break;
    case 5:
      way.pop_back();
      [[fallthrough]];
    default:  // 3
      s->returned += frames[top].taken;
      frames.pop_back();
      break;
    }
  }
  s.reset();
  return false;
}

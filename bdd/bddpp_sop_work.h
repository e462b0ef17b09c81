// bddpp_sop_work.h: what the files of the sum-of-products covers share.
//
// The work of the covers of modes 1 and 2 is done on cubes kept as bit
// sets and by walks that make no node: each test gives the answer of the
// conjunctions, disjunctions and comparisons the algorithms are written
// with, so the covers are the same cubes in the same order. Only the cubes
// a cover returns, the consensus functions of the expansion tree and the
// running disjunctions are made as nodes.
//
// bddpp_sop.cpp        the covers as written (modes 0 to 3) and their entry
// bddpp_sop_budget.cpp the count of a cover's work against its bound
// bddpp_sop_size.cpp   reading the disjoint cover from the diagram
// bddpp_sop_widen.cpp  the expanded cover (mode 1) on cubes and walks
// bddpp_sop_primes.cpp the prime cover (mode 2) on cubes and walks
// bddpp_sop_tree.cpp   the expansion tree Tdd of the covers as written
// bddpp_sop_walks.h    the diagram of a function as the literal tests walk it
// bddpp_sop_cubes.cpp  cubes as bit sets over a support, and as nodes
#ifndef BDDPP_SOP_WORK_H
#define BDDPP_SOP_WORK_H

#include "bddpp_internal.h"
#include "bddpp_tables.h"
#include "bddpp_work.h"
#include "saturating.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <list>
#include <unordered_map>
#include <utility>
#include <vector>

// The most nodes the expansion trees built under a bounded cover may count
// (some 100 bytes of heap each, see bdd_cover_state): past it the cover is
// given up, before the tree holds more than some 100 MB.
constexpr int64_t largest_bounded_tdd = int64_t(1) << 20;

// The count of the cover under way, as the cover operations read and
// charge it (see bdd_cover_state).
struct bdd_cover_work {
  // Counts `units` of work in the cover under way: false once it is given
  // up. No collection point.
  static bool Charge(bddpp_manager& m, int64_t units) {
    bdd_cover_state* c = m.Cover_under_way();
    if (!c) return true;
    if (c->given_up) return false;
    if (c->bound <= 0) return true;
    c->steps_left = saturating::sub(c->steps_left, units);
    if (c->steps_left < int64_t(m.next_global_id) - c->ids_at_start) c->given_up = true;
    return !c->given_up;
  }
  static bool Step(bddpp_manager& m) { return m.Cover_step(); }
  // Whether the cover under way has been given up.
  static bool Stopped(const bddpp_manager& m) { return m.Cover_stopped(); }
  // A stamp for a walk that marks the nodes it meets in their walk entries.
  static uint32_t Walk_stamp(bddpp_manager& m) { return m.New_walk_stamp(); }
  // Stops the cover under way, for the memory its work would hold.
  static void Give_up(bddpp_manager& m) {
    if (bdd_cover_state* c = m.Cover_under_way()) c->given_up = true;
  }
  // A bounded cover of mode 1 or 2 of its own (`own`) is first worked out
  // as the algorithm is written, its nodes made in the algorithm's order,
  // under a share of its bound: 1/32 in mode 1, 1/1024 in mode 2, so that
  // every cover that share lets through keeps its nodes and their
  // numbers. Past that share it is worked out again on cubes and walks
  // under the whole bound: the same cubes in the same order, far fewer
  // nodes made. A cover of mode 1 whose steps alone pass the share goes
  // that second way at once. Any other cover is worked out as written.
  static void Sop(bddpp_manager& m, const bdd& f, std::list<bdd>& cubes, int mode, bool own);
  // Whether the widening of f's disjoint cubes in the mode-1 cover, which
  // a cover of mode 2 ends with and a cover of mode 1 is made of, is sure
  // to take more than the units the cover under way has left; the cover
  // is then given up, with the work it would count on its way there. The
  // widening is counted (no node made) by the cover of mode 2, at its
  // start, and noted for the levels below it that the same printed cover
  // tries.
  static bool Expanded_units_pass(bddpp_manager& m, const bdd& f, int mode);
  // Whether the cover under way counts its work against a bound.
  static bool Bounded(const bddpp_manager& m) {
    const bdd_cover_state* c = m.Cover_under_way();
    return c && c->bound > 0;
  }
  // The units the cover under way may still take (a large number when
  // it is not bounded).
  static int64_t Units_left(const bddpp_manager& m) {
    if (!Bounded(m)) return int64_t(1) << 40;
    const bdd_cover_state& c = *m.Cover_under_way();
    return std::max<int64_t>(
        0, saturating::sub(c.steps_left, int64_t(m.next_global_id) - c.ids_at_start));
  }
  // Whether a step or an operation could now start a collection, or a
  // step give the cover up for the nodes it keeps: while no node is made,
  // the answer stays the same.
  static bool Step_may_change_table(const bddpp_manager& m) {
    if (m.collection_threshold > 0 && m.Collection_due()) return true;
    if (m.own_collections && m.Own_collection_due()) return true;
    const bdd_cover_state* c = m.Cover_under_way();
    return c && m.Cover_keeps_too_many(*c);
  }
  // Counts, for the bounded expansion tree under way, a subtree of
  // `nodes` nodes (leaves aside) built again with no node made and no
  // collection: one node a step, each first counted against the tree's
  // cap, as Tdd::Tdd does. False when the cap or the steps give the cover
  // up on the way (the counts then stand where they did).
  static bool Count_repeated_subtree(bddpp_manager& m, int64_t nodes) {
    bdd_cover_state& c = *m.Cover_under_way();
    const int64_t made = int64_t(m.next_global_id) - c.ids_at_start;
    const int64_t at_cap = largest_bounded_tdd - c.tdd_nodes_built + 1;  // the node past the cap
    const int64_t at_steps =
        std::max<int64_t>(1, saturating::add(saturating::sub(c.steps_left, made), 1));
    if (nodes < at_cap && nodes < at_steps) {
      c.tdd_nodes_built += nodes;
      c.steps_left = saturating::sub(c.steps_left, nodes);
      return true;
    }
    if (at_steps < at_cap) {
      c.tdd_nodes_built += at_steps;
      c.steps_left = saturating::sub(c.steps_left, at_steps);
    } else {
      c.tdd_nodes_built += at_cap;
      c.steps_left -= at_cap - 1;
    }
    c.given_up = true;
    return false;
  }
};

namespace bdd_sop {

// Appends the elements of `from` that are not the constant zero to `to`.
inline void append_non_zero(bddpp_manager& m, const std::vector<bdd>& from, std::list<bdd>& to) {
  for (const bdd& c : from)
    if (!m.Bdd_is_zero_tautologic(c)) to.push_back(c);
}

// Order index of a node's variable; past every variable for the constant.
inline int32_t index_of(const bddpp_manager& m, const bdd_node* n) {
  return n == m.constant_node ? INT32_MAX : m.id_to_index[n->var_id];
}

// A node and a link as one word.
inline uint64_t key_of(const bdd_node* n, int32_t link) {
  return (uint64_t(reinterpret_cast<uintptr_t>(n)) << 1) | (link < 0 ? 1u : 0u);
}

// Whether the cube given by `values` (by order index: 1, 0, or 2 for a
// variable it leaves free) lies inside p OR s, by a walk over the pairs of
// their parts inside the cube (s the constant zero for the cube inside p
// alone); no node is made. `visits` counts the pairs visited.
bool cube_inside(bddpp_manager& m, const bdd& p, const bdd& s, const std::vector<int8_t>& values,
                 bdd_visited_set& seen, int64_t& visits);

// Cubes over the support of one function, each two bit sets of `width`
// words: the variables it names and their values (by position in the
// support, ascending order index).
class cube_list {
public:
  explicit cube_list(size_t width) : width_(width) {}
  size_t Width() const { return width_; }
  size_t Size() const { return count_; }
  uint64_t* Care(size_t k) { return &words_[k * 2 * width_]; }
  uint64_t* Value(size_t k) { return &words_[k * 2 * width_ + width_]; }
  const uint64_t* Care(size_t k) const { return &words_[k * 2 * width_]; }
  const uint64_t* Value(size_t k) const { return &words_[k * 2 * width_ + width_]; }
  size_t Add(const uint64_t* care, const uint64_t* value) {
    words_.insert(words_.end(), care, care + width_);
    words_.insert(words_.end(), value, value + width_);
    return count_++;
  }
  void Set(size_t k, const uint64_t* care, const uint64_t* value) {
    std::copy(care, care + width_, Care(k));
    std::copy(value, value + width_, Value(k));
  }
  void Clear() {
    words_.clear();
    count_ = 0;
  }

private:
  size_t width_;
  size_t count_ = 0;
  std::vector<uint64_t> words_;
};

// The words of bit-set cubes compared on this thread, counted in a build
// with the tests only (see bdd_cube_words_compared).
#ifdef WITH_TEST_SWITCHES
extern thread_local int64_t cube_words_compared;
inline void count_cube_words(size_t words) { cube_words_compared += int64_t(words); }
#else
inline void count_cube_words(size_t) {}
#endif

// Calls visit(p, v) for each literal of the bit-set cube (care, value) of
// `width` words, by ascending position p, v its value (0 or 1).
template <class Visit>
void for_each_literal(const uint64_t* care, const uint64_t* value, size_t width, Visit visit) {
  for (size_t w = 0; w < width; ++w)
    for (uint64_t bits = care[w]; bits; bits &= bits - 1) {
      const size_t p = w * 64 + size_t(__builtin_ctzll(bits));
      visit(p, int(value[w] >> (p % 64) & 1));
    }
}

// Whether the cube (ac, av) implies the cube (cc, cv): every literal of the
// second is one of the first.
inline bool cube_implies_cube(const uint64_t* ac, const uint64_t* av, const uint64_t* cc,
                              const uint64_t* cv, size_t width) {
  count_cube_words(width);
  for (size_t w = 0; w < width; ++w)
    if ((cc[w] & ~ac[w]) | ((cv[w] ^ av[w]) & cc[w])) return false;
  return true;
}

// Whether two cubes share no point: a variable both name with two values.
inline bool cubes_disjoint(const uint64_t* ac, const uint64_t* av, const uint64_t* bc,
                           const uint64_t* bv, size_t width) {
  count_cube_words(width);
  for (size_t w = 0; w < width; ++w)
    if (ac[w] & bc[w] & (av[w] ^ bv[w])) return true;
  return false;
}

// The support of f as positions: order index -> position, and back.
struct support_positions {
  std::vector<int32_t> index;                     // by position, ascending
  std::unordered_map<int32_t, int32_t> position;  // by order index
  size_t width = 1;                               // words of a cube's bit set
};

support_positions positions_of(bddpp_manager& m, const bdd& f);

// The cube of a bit-set cube over f's support.
bdd cube_of_bits(bddpp_manager& m, const support_positions& support, const uint64_t* care,
                 const uint64_t* value);

// The units that the widening of the disjoint cubes of the mode-1 cover
// takes, a step a cube and a literal and its walks' charges, counted
// with no node made and no unit charged: counted up to the first past the
// units the cover had left, or all of them (`whole`).
struct expanded_units {
  int64_t units = 0;
  bool whole = false;
  bool by_size = false;  // the count is the disjoint cubes and literals alone
};

// The mode-1 cover worked out on cubes and walks (bddpp_sop_widen.cpp);
// with `count`, only the units of its widening counted, no cube given.
void fast_sop_1(bddpp_manager& m, const bdd& f, std::list<bdd>& cubes,
                expanded_units* count = nullptr);

// The mode-2 cover worked out on cubes and walks (bddpp_sop_primes.cpp).
void fast_sop_2(bddpp_manager& m, const bdd& f, std::list<bdd>& cubes);

}  // namespace bdd_sop

#endif

// bddpp_sop_primes.cpp: the prime cover (mode 2) worked out on cubes and
// walks: the expansion tree kept once per distinct function, its one leaves
// collected as the prime implicants, the essential test by the unate
// tautology of the others' cofactors, and the cover chosen from them.

#include "bddpp_sop_work.h"

namespace bdd_sop {
namespace {

// Whether the cubes of `cover` (bit sets of `width` words, care then value)
// cover every point: the unate recursion, splitting on a variable that
// appears with both values. `units` counts the cubes handled; false once
// `budget` passes below zero (the answer is then meaningless).
bool is_tautology(std::vector<uint64_t> cover, size_t width, int64_t& budget) {
  if (Stack_short())
    return Continue_deeper([&] { return is_tautology(std::move(cover), width, budget); });
  const size_t stride = 2 * width;
  const size_t count = cover.size() / stride;
  budget = saturating::sub(budget, int64_t(count) + 1);
  if (budget < 0) return false;
  if (count == 0) return false;
  std::vector<uint64_t> pos(width, 0), neg(width, 0), twice_pos(width, 0), twice_neg(width, 0);
  for (size_t k = 0; k < count; ++k) {
    const uint64_t* care = &cover[k * stride];
    const uint64_t* value = care + width;
    bool empty = true;
    for (size_t w = 0; w < width; ++w) {
      if (care[w]) empty = false;
      const uint64_t p = care[w] & value[w], n = care[w] & ~value[w];
      twice_pos[w] |= pos[w] & p;
      twice_neg[w] |= neg[w] & n;
      pos[w] |= p;
      neg[w] |= n;
    }
    if (empty) return true;
  }
  // A variable named with one value only: the cubes that name it cannot
  // help cover the points of the other value, which the rest must cover.
  // With no variable named with both values, the rest is empty.
  size_t split_word = width;
  uint64_t split_bit = 0;
  for (size_t w = 0; w < width && split_word == width; ++w) {
    uint64_t both = pos[w] & neg[w];
    if (!both) continue;
    // prefer a variable named more than once on each side
    const uint64_t busy = both & twice_pos[w] & twice_neg[w];
    const uint64_t pick = busy ? busy : both;
    split_word = w;
    split_bit = pick & (~pick + 1);
  }
  if (split_word == width) return false;
  // Drop the cubes of the unate variables first.
  std::vector<uint64_t> rest;
  rest.reserve(cover.size());
  for (size_t k = 0; k < count; ++k) {
    const uint64_t* care = &cover[k * stride];
    bool unate = false;
    for (size_t w = 0; w < width; ++w)
      if (care[w] & ((pos[w] ^ neg[w]))) unate = true;
    if (!unate) rest.insert(rest.end(), care, care + stride);
  }
  for (int value = 1; value >= 0; --value) {
    std::vector<uint64_t> half;
    half.reserve(rest.size());
    const size_t rest_count = rest.size() / stride;
    for (size_t k = 0; k < rest_count; ++k) {
      const uint64_t* care = &rest[k * stride];
      const uint64_t* v = care + width;
      if (care[split_word] & split_bit) {
        const bool one = (v[split_word] & split_bit) != 0;
        if (one != (value == 1)) continue;
        const size_t at = half.size();
        half.insert(half.end(), care, care + stride);
        half[at + split_word] &= ~split_bit;
        half[at + width + split_word] &= ~split_bit;
      } else {
        half.insert(half.end(), care, care + stride);
      }
    }
    if (!is_tautology(std::move(half), width, budget)) return false;
  }
  return true;
}

constexpr int32_t kZeroLeaf = -1;
constexpr int32_t kOneLeaf = -2;

// The most distinct functions the expansion tree of one cover may keep
// (some 80 bytes each with their table entries): a function of 12 inputs
// has at most 3^12 of them.
constexpr size_t largest_expansion_dag = size_t(1) << 20;

// The expansion tree of a function kept once per distinct function: a node
// of the tree is the same tree wherever its function appears.
struct expansion_node {
  int32_t position;  // of the node's variable in the support
  int32_t child[3];  // then, else, consensus: a node, or a leaf
};

// The nodes of the expansion tree that `tree` keeps once per function: a
// node counts once for each path from the root to it. Capped at 2^62.
int64_t expansion_tree_size(const std::vector<expansion_node>& tree, int32_t root,
                            size_t support_size) {
  if (root < 0) return 0;
  constexpr int64_t cap = int64_t(1) << 62;
  // a node's children lie on variables below its own: by position, the
  // deepest first
  std::vector<std::vector<int32_t>> by_position(support_size);
  for (size_t k = 0; k < tree.size(); ++k)
    by_position[size_t(tree[k].position)].push_back(int32_t(k));
  std::vector<int64_t> size(tree.size(), 0);
  for (size_t p = support_size; p-- > 0;)
    for (const int32_t k : by_position[p]) {
      int64_t s = 1;
      for (const int32_t child : tree[size_t(k)].child)
        if (child >= 0) s = std::min(cap, saturating::add(s, size[size_t(child)]));
      size[size_t(k)] = s;
    }
  return size[size_t(root)];
}

// The expansion tree of f (not a constant) kept once per function, into
// `tree`, built in the order of the tree of `Tdd`: its root, a node or a
// leaf. `consensus_kept` keeps the conjunctions the tree refers to. False
// when the cover is given up.
bool build_expansion_dag(bddpp_manager& m, const bdd& f, const support_positions& support,
                         std::vector<expansion_node>& tree, std::vector<bdd>& consensus_kept,
                         int32_t& root) {
  std::unordered_map<uint64_t, int32_t> known;
  struct build_frame {
    bdd t, e;
    int32_t node;
    int stage;
  };
  std::vector<build_frame> frames;
  // The tree of g: a leaf, a known node, or a new one whose frame is pushed.
  auto visit = [&](const bdd& g) -> int32_t {
    if (g.node() == m.constant_node) return g.link_type() == 1 ? kOneLeaf : kZeroLeaf;
    const uint64_t key = key_of(g.node(), g.link_type());
    auto found = known.find(key);
    if (found != known.end()) return found->second;
    if (!bdd_cover_work::Step(m)) return kZeroLeaf;
    if (tree.size() >= largest_expansion_dag) {
      bdd_cover_work::Give_up(m);
      return kZeroLeaf;
    }
    const int32_t id = int32_t(tree.size());
    tree.push_back(
        {support.position.at(m.id_to_index[g.node()->var_id]), {kZeroLeaf, kZeroLeaf, kZeroLeaf}});
    known.emplace(key, id);
    frames.push_back({m.Bdd_then(g), m.Bdd_else(g), id, 0});
    return id;
  };
  root = visit(f);
  while (!frames.empty() && !bdd_cover_work::Stopped(m)) {
    const size_t top = frames.size() - 1;
    build_frame& frame = frames[top];
    const int32_t node = frame.node;
    switch (frame.stage++) {
      case 0: {
        const bdd t = frame.t;
        const int32_t child = visit(t);
        tree[size_t(node)].child[0] = child;
        break;
      }
      case 1: {
        const bdd e = frame.e;
        const int32_t child = visit(e);
        tree[size_t(node)].child[1] = child;
        break;
      }
      case 2: {
        const bdd consensus = m.Bdd_and(frame.t, frame.e);
        consensus_kept.push_back(consensus);
        const int32_t child = visit(consensus);
        tree[size_t(node)].child[2] = child;
        break;
      }
      default:
        frames.pop_back();
    }
  }
  return !bdd_cover_work::Stopped(m);
}

// The implicants found at the one leaves of the expansion tree, in the
// order of the tree's walk, each the cube of its leaf's path: the first
// implicant that implies a leaf's cube is replaced by it, or the cube is
// appended.
//
// The first implicant that implies a cube is the first that holds each of
// its literals: for each literal (2 * position + value), the set of the
// implicants that hold it, as bits by place, so that a leaf tests 64
// implicants a word. The sets are given up for the scan past
// kLargestLiteralSets words.
class leaf_implicants {
public:
  leaf_implicants(size_t width, size_t support_size)
      : width_(width), support_size_(support_size), found_(width), holding_(2 * support_size),
        held_(2 * support_size, 0) {}
  const cube_list& Found() const { return found_; }
  // The implicants scanned since the last reset, charged a unit for 128.
  int64_t Scanned() const { return scanned_; }
  void Reset_scanned() { scanned_ = 0; }
  void Add(const std::vector<uint64_t>& care, const std::vector<uint64_t>& value) {
    const size_t count = found_.Size();
    size_t k = count;
    if (sets_kept_) {
      Literals_of(care.data(), value.data(), literals_);
      const size_t words = (count + 63) / 64;
      // the test of a word takes the literals held by the fewest first,
      // and most words end after one or two of them
      if (words >= 8)
        std::sort(literals_.begin(), literals_.end(),
                  [this](size_t a, size_t b) { return held_[a] < held_[b]; });
      for (size_t w = 0; w < words && k == count; ++w) {
        uint64_t in =
            w + 1 < words || count % 64 == 0 ? ~uint64_t(0) : (uint64_t(1) << (count % 64)) - 1;
        for (size_t l = 0; l < literals_.size() && in; ++l) {
          const std::vector<uint64_t>& set = holding_[literals_[l]];
          in &= w < set.size() ? set[w] : 0;
        }
        if (in) k = w * 64 + size_t(__builtin_ctzll(in));
      }
    } else {
      for (k = 0; k < count; ++k)
        if (cube_implies_cube(found_.Care(k), found_.Value(k), care.data(), value.data(), width_))
          break;
    }
    if (k < count) {
      scanned_ = saturating::add(scanned_, int64_t(k) + 1);
      if (sets_kept_) {
        // the implicant's literals that the cube lacks leave its sets
        Literals_of(found_.Care(k), found_.Value(k), dropped_literals_);
        for (const size_t l : dropped_literals_) {
          holding_[l][k / 64] &= ~(uint64_t(1) << (k % 64));
          --held_[l];
        }
        for (const size_t l : literals_) {
          holding_[l][k / 64] |= uint64_t(1) << (k % 64);
          ++held_[l];
        }
      }
      found_.Set(k, care.data(), value.data());
      return;
    }
    scanned_ = saturating::add(scanned_, int64_t(count));
    if (sets_kept_ && 2 * support_size_ * (count / 64 + 1) > kLargestLiteralSets) {
      sets_kept_ = false;
      holding_.clear();
      holding_.shrink_to_fit();
    }
    if (sets_kept_)
      for (const size_t l : literals_) {
        std::vector<uint64_t>& set = holding_[l];
        if (set.size() <= count / 64) set.resize(count / 64 + 1, 0);
        set[count / 64] |= uint64_t(1) << (count % 64);
        ++held_[l];
      }
    found_.Add(care.data(), value.data());
  }

private:
  static constexpr size_t kLargestLiteralSets = size_t(1) << 22;
  void Literals_of(const uint64_t* c, const uint64_t* v, std::vector<size_t>& out) const {
    out.clear();
    for (size_t w = 0; w < width_; ++w)
      for (uint64_t bits = c[w]; bits; bits &= bits - 1) {
        const size_t p = w * 64 + size_t(__builtin_ctzll(bits));
        out.push_back(2 * p + ((v[w] >> (p % 64)) & 1));
      }
  }
  size_t width_;
  size_t support_size_;
  cube_list found_;
  int64_t scanned_ = 0;
  std::vector<std::vector<uint64_t>> holding_;  // by literal, the implicants holding it
  std::vector<uint32_t> held_;                  // by literal, how many
  bool sets_kept_ = true;
  std::vector<size_t> literals_, dropped_literals_;
};

// Walks the expansion tree from `root`, handing each one leaf, with the
// cube of its path, to `found`: false when the cover is given up on the
// way. The walk charges at least a unit a node of the tree, and makes no
// node: a bounded walk stops once the units left cannot pay for the nodes
// of the tree's `tree_nodes` not yet visited.
bool collect_leaves(bddpp_manager& m, const std::vector<expansion_node>& tree, int32_t root,
                    size_t width, bool bounded, int64_t tree_nodes, leaf_implicants& found) {
  std::vector<uint64_t> care(width, 0), value(width, 0);
  struct walk_frame {
    int32_t node;
    int stage;
  };
  std::vector<walk_frame> walk;
  auto descend = [&](int32_t child) {
    if (child == kOneLeaf)
      found.Add(care, value);
    else if (child >= 0)
      walk.push_back({child, 0});
  };
  descend(root);
  int64_t visits = 0;
  while (!walk.empty()) {
    walk_frame& frame = walk.back();
    const expansion_node& node = tree[size_t(frame.node)];
    const size_t w = size_t(node.position) / 64;
    const uint64_t bit = uint64_t(1) << (node.position % 64);
    const int stage = frame.stage++;
    if (stage == 0) {
      if ((++visits & 1023) == 0) {
        if (!bdd_cover_work::Charge(m, saturating::add(1024, found.Scanned() / 128))) return false;
        found.Reset_scanned();
        if (bounded && saturating::sub(tree_nodes, visits) > bdd_cover_work::Units_left(m)) {
          bdd_cover_work::Give_up(m);
          return false;
        }
      }
      care[w] |= bit;
      value[w] |= bit;
      descend(node.child[0]);
    } else if (stage == 1) {
      value[w] &= ~bit;
      descend(node.child[1]);
    } else if (stage == 2) {
      care[w] &= ~bit;
      descend(node.child[2]);
    } else {
      walk.pop_back();
    }
  }
  return bdd_cover_work::Charge(m, saturating::add(int64_t(visits & 1023), found.Scanned() / 128));
}

// The implicants of `found` but each later one that implies an earlier
// one, into `primes`: false when the cover is given up.
bool drop_implying_earlier(bddpp_manager& m, const cube_list& found, cube_list& primes) {
  const size_t width = found.Width();
  const size_t count = found.Size();
  std::vector<char> dropped(count, 0);
  int64_t tests = 0;
  for (size_t i = 0; i < count; ++i) {
    if (dropped[i]) continue;
    tests += int64_t(count - i);
    if (tests > 4096) {
      if (!bdd_cover_work::Charge(m, tests / 128)) return false;
      tests = 0;
    }
    for (size_t j = i + 1; j < count; ++j)
      if (!dropped[j] &&
          cube_implies_cube(found.Care(j), found.Value(j), found.Care(i), found.Value(i), width))
        dropped[j] = 1;
  }
  primes.Clear();
  for (size_t k = 0; k < count; ++k)
    if (!dropped[k]) primes.Add(found.Care(k), found.Value(k));
  return true;
}

// The prime implicants of f (not a constant) as cubes over f's support, in
// the order the expansion tree gives them: the tree built in the order of
// the tree of `Tdd`, its one leaves collected as `Tdd::Bdd_implicants_loc`
// does, then those that imply an earlier one dropped. False when the cover
// is given up.
bool cover_primes(bddpp_manager& m, const bdd& f, const support_positions& support,
                  cube_list& primes) {
  std::vector<expansion_node> tree;
  std::vector<bdd> consensus_kept;  // the functions the tree refers to
  int32_t root = kZeroLeaf;
  if (!build_expansion_dag(m, f, support, tree, consensus_kept, root)) return false;
  // The walk of the tree charges at least a unit a node: a tree larger
  // than the units left is given up before the walk.
  const bool bounded = bdd_cover_work::Bounded(m);
  const int64_t tree_nodes = bounded ? expansion_tree_size(tree, root, support.index.size()) : 0;
  if (bounded && tree_nodes > bdd_cover_work::Units_left(m)) {
    bdd_cover_work::Give_up(m);
    return false;
  }
  leaf_implicants found(support.width, support.index.size());
  if (!collect_leaves(m, tree, root, support.width, bounded, tree_nodes, found)) return false;
  return drop_implying_earlier(m, found.Found(), primes);
}

// Whether prime k lies inside the OR of the other primes, which is when
// that OR equals f (every prime implies f, and the primes together are f):
// the cofactors of the primes that meet it by its literals cover every
// point. False with the cover given up.
bool prime_covered_by_others(bddpp_manager& m, const cube_list& primes, size_t k, bool& covered) {
  const size_t width = primes.Width();
  const uint64_t* kc = primes.Care(k);
  const uint64_t* kv = primes.Value(k);
  std::vector<uint64_t> cofactors;
  for (size_t j = 0; j < primes.Size(); ++j) {
    if (j == k) continue;
    const uint64_t* c = primes.Care(j);
    const uint64_t* v = primes.Value(j);
    if (cubes_disjoint(kc, kv, c, v, width)) continue;
    const size_t at = cofactors.size();
    cofactors.insert(cofactors.end(), c, c + width);
    cofactors.insert(cofactors.end(), v, v + width);
    for (size_t w = 0; w < width; ++w) {
      cofactors[at + w] &= ~kc[w];
      cofactors[at + width + w] &= ~kc[w];
    }
  }
  int64_t budget = bdd_cover_work::Units_left(m);
  const int64_t before = budget;
  covered = is_tautology(std::move(cofactors), width, budget);
  return bdd_cover_work::Charge(m, int64_t(primes.Size()) / 16 + (before - budget));
}

}  // namespace

// The mode-2 cover worked out on cubes and walks: the essential primes, then other primes disjoint
// from the running cover, then other primes that still add something; the mode-1 cover instead when
// it has strictly fewer cubes. The primes, the essential test and the disjointness tests work on
// cubes; a prime is made as a cube when it joins the cover.
void fast_sop_2(bddpp_manager& m, const bdd& f, std::list<bdd>& cubes) {
  cubes.clear();
  if (f.node() == m.constant_node) {
    if (m.Bdd_is_one_tautologic(f)) cubes.push_back(f);
    return;
  }
  // The cover ends with the expanded cover, a step a disjoint cube and a
  // literal: when those alone pass the units left, it is given up before
  // any work.
  if (bdd_cover_work::Bounded(m)) {
    Disjoint_cube_walk walk(m, f);
    if (walk.Start(kDisjointCoverMeasureWork) &&
        walk.Cubes() + walk.Literals() > uint64_t(bdd_cover_work::Units_left(m))) {
      bdd_cover_work::Give_up(m);
      return;
    }
  }
  const support_positions support = positions_of(m, f);
  const size_t width = support.width;
  cube_list primes(width);
  if (!cover_primes(m, f, support, primes)) return;

  std::vector<size_t> essential, other;
  for (size_t k = 0; k < primes.Size(); ++k) {
    bool covered = false;
    if (!prime_covered_by_others(m, primes, k, covered)) return;
    (covered ? other : essential).push_back(k);
  }
  std::vector<size_t> chosen;
  auto prime_cube = [&](size_t k) {
    return cube_of_bits(m, support, primes.Care(k), primes.Value(k));
  };
  bdd covered = m.Bdd_zero();
  for (size_t k : essential) {
    bdd prime = prime_cube(k);
    cubes.push_back(prime);
    covered = m.Bdd_or(covered, prime);
    chosen.push_back(k);
  }

  // A pass takes the first other prime disjoint from the cover: the primes
  // before the one the last pass took meet the cover, which only grows,
  // so each pass starts after it.
  bool stalled = false;
  size_t from = 0;
  while (covered != f) {
    bool added = false;
    for (size_t o = from; o < other.size() && !added; ++o) {
      if (!bdd_cover_work::Step(m)) return;
      const size_t k = other[o];
      bool disjoint = true;
      for (size_t c : chosen)
        if (!cubes_disjoint(primes.Care(k), primes.Value(k), primes.Care(c), primes.Value(c),
                            width)) {
          disjoint = false;
          break;
        }
      if (!bdd_cover_work::Charge(m, int64_t(chosen.size()) / 32)) return;
      if (!disjoint) continue;
      bdd prime = prime_cube(k);
      cubes.push_back(prime);
      covered = m.Bdd_or(covered, prime);
      chosen.push_back(k);
      from = o + 1;
      added = true;
    }
    if (!added) {
      stalled = true;
      break;
    }
  }
  if (stalled) {
    bdd_work_context& work = m.Work_context();
    bdd_array_lease<int8_t> values_lease(work.cover_values, size_t(m.nb_vars), 2);
    std::vector<int8_t>& values = values_lease.Values();
    bdd_visited_lease seen_lease(work.visited);
    bdd_visited_set& seen = *seen_lease;
    const bdd zero = m.Bdd_zero();
    for (size_t k : other) {
      if (covered == f) break;
      if (!bdd_cover_work::Step(m)) return;
      // the prime changes the cover unless it lies inside it
      for_each_literal(primes.Care(k), primes.Value(k), width,
                       [&](size_t p, int v) { values[size_t(support.index[p])] = int8_t(v); });
      int64_t visits = 0;
      const bool inside = cube_inside(m, covered, zero, values, seen, visits);
      for_each_literal(primes.Care(k), primes.Value(k), width,
                       [&](size_t p, int) { values[size_t(support.index[p])] = 2; });
      if (!bdd_cover_work::Charge(m, visits / 16)) return;
      if (inside) continue;
      bdd prime = prime_cube(k);
      cubes.push_back(prime);
      covered = m.Bdd_or(covered, prime);
    }
  }

  std::list<bdd> expanded;
  fast_sop_1(m, f, expanded);
  if (bdd_cover_work::Stopped(m)) return;
  if (expanded.size() < cubes.size()) cubes.swap(expanded);
}

}  // namespace bdd_sop

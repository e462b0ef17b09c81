// bddpp_sop_widen.cpp: the expanded cover (mode 1) worked out on cubes and
// walks: the disjoint cubes read from the diagram, each widened by dropping
// its literals while it still implies the function, then the cubes covered
// by the others dropped.
//
// torvane's cover of linear decision diagrams (abstraction/ldd_cover.cpp)
// gives the same list with a widening of its own, on a table of f's
// functions under a step budget that throws. This one stays the manager's
// because its units decide the level a printed cover is written at, and
// that widening counts other steps: charged to these units one a step, it
// moves the parities of 14 and 17 inputs, 1,000 rows over 24 inputs and
// the or of 2,000 and 2,500 rows off level 1 (stepped down); one per 16
// steps, the parities still step down while the or of 4,500 and 5,000
// rows, refused here, is written. No single cost a step keeps every level
// of mesquel_bench's cover rows. The netlists of the test data never come
// this far (their covers go through within the share as written). The
// cubes' nodes are made the same way for both: Bdd_cube_of_literals.

#include "bddpp_sop_walks.h"

#include <string>

namespace bdd_sop {
namespace {

// The most nodes of a function whose diagram the expanded cover copies for
// its literal tests (16 bytes a node), as many as a bounded cover may keep.
constexpr size_t kLargestDiagramCopy = size_t(1) << 20;

// The disjoint cubes of f, in the order Bdd_sop_0 gives them, as literals:
// read from f's diagram, each a step as Bdd_sop_0 takes it, or, for a
// diagram too large to be read that way, as Bdd_sop_0 makes them.
class disjoint_cubes {
public:
  disjoint_cubes(bddpp_manager& m, const bdd& f) : m_(m), f_(f), walk_(m, f) {}
  // Gets the cubes ready: false when the cover goes no further, given up
  // (or, for a count, counted) because a step a cube and a literal passes
  // the units left, not counted when the cubes would have to be made, or
  // given up while they are made.
  bool Open(expanded_units* count) {
    read_ = walk_.Start(kDisjointCoverMeasureWork);
    if (read_ && walk_.Cubes() + walk_.Literals() > uint64_t(bdd_cover_work::Units_left(m_))) {
      if (count)
        *count = {int64_t(walk_.Cubes() + walk_.Literals()), false, true};
      else
        bdd_cover_work::Give_up(m_);  // a step a cube and a literal passes the bound
      return false;
    }
    if (count && !read_) return false;  // not counted: its cubes would be made
    if (!read_) {
      m_.Bdd_sop_0(f_, made_);
      if (bdd_cover_work::Stopped(m_)) return false;
    }
    next_ = made_.begin();
    return true;
  }
  // The cubes to expect, for the room kept for them.
  size_t Expected() const {
    return read_ ? size_t(std::min<uint64_t>(walk_.Cubes(), uint64_t(1) << 20)) : made_.size();
  }
  // The next cube's literals, and the cube itself when it was made: false
  // after the last one, or when `step`, the step of a cube read, gives the
  // cover up.
  template <class Step>
  bool Next(std::vector<std::pair<int32_t, int>>& literals, const bdd*& made, Step step) {
    made = nullptr;
    if (read_) return walk_.Next(literals) && step();
    if (next_ == made_.end()) return false;
    made = &*next_++;
    bdd_cube_literal_list(&m_, made->link_type(), made->node(), literals);
    return true;
  }

private:
  bddpp_manager& m_;
  const bdd& f_;
  Disjoint_cube_walk walk_;
  bool read_ = false;
  std::list<bdd> made_;
  std::list<bdd>::const_iterator next_;
};

// What the widening of the disjoint cubes hands to the pass that drops the
// cubes covered by the others, and the count both charge.
struct widening {
  widening(bddpp_manager& m, const bdd& f, expanded_units* count, std::vector<int8_t>& values)
      : m(m), f(f), count(count), units_left(count ? bdd_cover_work::Units_left(m) : 0),
        values(values), support(positions_of(m, f)), widened(support.width) {}
  bddpp_manager& m;
  const bdd& f;
  // With a count, the units are only counted, no cube made: the count
  // takes the steps and charges on itself, up to the units left.
  expanded_units* count;
  const int64_t units_left;
  // the cube under way by order index (every entry 2, free, between uses)
  std::vector<int8_t>& values;
  const support_positions support;
  int64_t visits = 0;  // the parts the walks met, charged by sixteens
  // The widened cubes as nodes, and as bit sets, each with the disjoint
  // cube it is when that was made and is not widened.
  std::vector<bdd> widened_nodes;
  cube_list widened;
  std::vector<const bdd*> widened_original;
  bool any_wider = false;

  bool Step() {
    if (!count) return bdd_cover_work::Step(m);
    count->units = saturating::add(count->units, 1);
    return count->units <= units_left;
  }
  bool Charge() {
    if (count) count->units = saturating::add(count->units, visits / 16);
    const bool ok = count ? count->units <= units_left : bdd_cover_work::Charge(m, visits / 16);
    visits %= 16;
    return ok;
  }
  // The widened cube at k as nodes: the disjoint cube, or made again.
  bdd Widened_cube(size_t k) {
    if (widened_original[k]) return *widened_original[k];
    return cube_of_bits(m, support, widened.Care(k), widened.Value(k));
  }
};

// The last few widened cubes as bit sets over f's support (care, then
// value): a cube inside one of them implies f too. Consecutive cubes of the
// disjoint cover often widen to the same cube.
//
// The cube under way only loses literals, so a widened cube that names a
// literal it lacks never holds it again: each is compared once per cube,
// on the words its literals fill, and after that only those still inside
// are asked, a bit each, whether they name the literal being dropped.
class recent_cubes {
public:
  explicit recent_cubes(size_t width) : width_(width), cubes_(kCount * 2 * width, 0) {}
  size_t Size() const { return size_; }
  // The cube under way, whole: which of them contain it.
  void Start(const std::vector<uint64_t>& care, const std::vector<uint64_t>& value) {
    inside_count_ = 0;
    for (size_t r = 0; r < size_; ++r) {
      const uint64_t* rc = &cubes_[r * 2 * width_];
      const auto [lo, hi] = span_[r];
      if (cube_implies_cube(care.data() + lo, value.data() + lo, rc + lo, rc + width_ + lo,
                            hi - lo))
        inside_[inside_count_++] = r;
    }
  }
  // Whether the cube under way without the literal at (word, bit) lies
  // inside one of them.
  bool Hold_without(size_t word, uint64_t bit) const {
    count_cube_words(inside_count_);
    for (size_t k = 0; k < inside_count_; ++k)
      if (!(cubes_[inside_[k] * 2 * width_ + word] & bit)) return true;
    return false;
  }
  // The literal at (word, bit) is dropped from the cube under way.
  void Drop(size_t word, uint64_t bit) {
    count_cube_words(inside_count_);
    size_t kept = 0;
    for (size_t k = 0; k < inside_count_; ++k)
      if (!(cubes_[inside_[k] * 2 * width_ + word] & bit)) inside_[kept++] = inside_[k];
    inside_count_ = kept;
  }
  // Keeps the cube in place of the oldest unless it is one of them.
  void Remember(const std::vector<uint64_t>& care, const std::vector<uint64_t>& value) {
    size_t lo = 0, hi = width_;
    while (lo < hi && care[lo] == 0) ++lo;
    while (hi > lo && care[hi - 1] == 0) --hi;
    for (size_t r = 0; r < size_; ++r) {
      if (span_[r] != std::make_pair(lo, hi)) continue;  // not the same literals
      count_cube_words(hi - lo);
      const uint64_t* rc = &cubes_[r * 2 * width_];
      if (std::equal(&care[lo], &care[0] + hi, rc + lo) &&
          std::equal(&value[lo], &value[0] + hi, rc + width_ + lo))
        return;
    }
    std::copy(care.begin(), care.end(), &cubes_[next_ * 2 * width_]);
    std::copy(value.begin(), value.end(), &cubes_[next_ * 2 * width_ + width_]);
    span_[next_] = {lo, hi};
    next_ = (next_ + 1) % kCount;
    size_ = std::min(size_ + 1, kCount);
  }

private:
  static constexpr size_t kCount = 16;
  size_t width_;
  std::vector<uint64_t> cubes_;
  std::pair<size_t, size_t> span_[kCount];  // the words that hold each one's literals
  size_t size_ = 0, next_ = 0;
  size_t inside_[kCount];  // those that contain the cube under way
  size_t inside_count_ = 0;
};

// The literal tests of the cube under way: whether the cube, one literal
// turned over, lies inside f. They walk a copy of f's diagram when it is no
// larger than the nodes the cover may keep, else the manager's nodes, from
// the frontier that the cube's literals above the one tested reach.
class literal_tests {
public:
  literal_tests(bddpp_manager& m, const bdd& f, const std::vector<int8_t>& by_id,
                const std::vector<int8_t>& values)
      : f_(f), nodes_of_f_(m, by_id), copied_(copy_of_f_.Copy(m, f, kLargestDiagramCopy)) {
    copy_of_f_.Use_values(values);
  }
  void Start() {
    if (copied_)
      copy_frontier_.Start(copy_of_f_.Root(f_));
    else
      frontier_.Start(manager_diagram::Root(f_));
  }
  void Lower_to(int32_t level, int64_t& visits) {
    if (copied_)
      lower_frontier(copy_of_f_, copy_frontier_, level, visits);
    else
      lower_frontier(nodes_of_f_, frontier_, level, visits);
  }
  bool Inside_f(int64_t& visits) {
    return copied_ ? cube_inside_frontier(copy_of_f_, copy_frontier_, visits)
                   : cube_inside_frontier(nodes_of_f_, frontier_, visits);
  }

private:
  const bdd& f_;
  manager_diagram nodes_of_f_;
  cube_frontier<manager_diagram::item> frontier_;
  dense_diagram copy_of_f_;
  cube_frontier<dense_diagram::item> copy_frontier_;
  const bool copied_;
};

// Widens each disjoint cube by dropping its literals in ascending order
// index while it still implies f, into `w` (with a count, only counted):
// false when the cover is given up (or the count passes the units left) on
// the way.
//
// The cube without its literal on i implies f when the cube with that
// literal turned over does (the cube itself implies f): a walk of f inside
// a cube no wider than the cube, from the parts of f that the literals
// above i, as decided, reach (each literal lowers them once, so the cube's
// tests do not walk its dropped literals again and again). Before the
// walk, the last few widened cubes.
bool widen_cubes(widening& w, disjoint_cubes& disjoint) {
  bddpp_manager& m = w.m;
  std::vector<int8_t>& values = w.values;
  const size_t width = w.support.width;
  // The cube under way as bit sets over f's support (care, then value).
  std::vector<uint64_t> care(width, 0), value(width, 0);
  recent_cubes recent(width);
  struct literal_place {
    size_t word;
    uint64_t bit;
    size_t id;
  };
  std::vector<literal_place> bits;  // of the cube's literals
  // the values of the cube under way by variable id (2 between uses), and
  // the positions in f's support by order index
  bdd_array_lease<int8_t> by_id_lease(m.Work_context().cover_values_by_id, m.var_nodes.size(), 2);
  std::vector<int8_t>& by_id = by_id_lease.Values();
  literal_tests tests(m, w.f, by_id, values);
  // f's support by order index (-1 elsewhere, between uses)
  bdd_array_lease<int32_t> position_lease(m.Work_context().cover_positions, size_t(m.nb_vars), -1);
  std::vector<int32_t>& position = position_lease.Values();
  for (size_t p = 0; p < w.support.index.size(); ++p)
    position[size_t(w.support.index[p])] = int32_t(p);
  bdd_entries_put_back<int32_t, std::vector<int32_t>> positions_back(position.data(),
                                                                     w.support.index, -1);
  w.widened_nodes.reserve(disjoint.Expected());
  std::vector<std::pair<int32_t, int>> literals, kept;
  const bdd* original = nullptr;
  while (disjoint.Next(literals, original, [&w] { return w.Step(); })) {
    bits.clear();
    for (const auto& [i, v] : literals) {
      const size_t id = size_t(m.index_to_id[i]);
      by_id[id] = int8_t(v);
      values[size_t(i)] = int8_t(v);
      const int32_t p = position[size_t(i)];
      const size_t word = size_t(p) / 64;
      const uint64_t bit = uint64_t(1) << (p % 64);
      bits.push_back({word, bit, id});
      care[word] |= bit;
      if (v == 1) value[word] |= bit;
    }
    kept.clear();
    tests.Start();
    recent.Start(care, value);
    bool ok = true;
    for (size_t l = 0; l < literals.size(); ++l) {
      const auto [i, v] = literals[l];
      const auto [word, bit, id] = bits[l];
      if (!w.Step()) {
        ok = false;
        break;
      }
      care[word] &= ~bit;
      bool wider = recent.Hold_without(word, bit);
      w.visits += int64_t(recent.Size());
      if (!wider) {
        tests.Lower_to(i, w.visits);
        by_id[id] = values[size_t(i)] = int8_t(1 - v);
        wider = tests.Inside_f(w.visits);
      }
      by_id[id] = values[size_t(i)] = wider ? 2 : int8_t(v);
      if (!wider) {
        kept.emplace_back(i, v);
        care[word] |= bit;
      } else {
        value[word] &= ~bit;
        recent.Drop(word, bit);
      }
      if (!w.Charge()) {
        ok = false;
        break;
      }
    }
    for (const auto& [i, v] : literals) values[size_t(i)] = 2;
    for (const literal_place& place : bits) by_id[place.id] = 2;
    if (ok) recent.Remember(care, value);
    if (ok && !w.count) w.widened.Add(care.data(), value.data());
    for (const literal_place& place : bits) {
      care[place.word] &= ~place.bit;
      value[place.word] &= ~place.bit;
    }
    if (!ok) return false;
    if (w.count) continue;
    if (kept.size() < literals.size()) w.any_wider = true;
    if (original && kept.size() == literals.size()) {
      w.widened_nodes.push_back(*original);
      w.widened_original.push_back(original);
    } else {
      w.widened_nodes.push_back(m.Bdd_cube_of_literals(kept));
      w.widened_original.push_back(nullptr);
    }
  }
  return true;
}

// Which widened cubes appear for the last time: a cube that appears again
// later is covered by that later one, and adds nothing to an OR that holds
// the later one.
std::vector<char> last_of_their_kind(const cube_list& widened) {
  const size_t n = widened.Size();
  std::vector<char> last(n, 0);
  std::unordered_map<std::string, size_t> last_place;
  const size_t bytes = 2 * widened.Width() * sizeof(uint64_t);
  for (size_t k = 0; k < n; ++k)
    last_place[std::string(reinterpret_cast<const char*>(widened.Care(k)), bytes)] = k;
  for (const auto& place : last_place) last[place.second] = 1;
  return last;
}

// Appends to `cubes` the widened cubes, earlier positions first, that the
// others do not cover: a cube is covered by the others when it lies inside
// the OR of the cubes kept before it and the OR of all those after it (the
// ORs of the suffixes made once, from the end).
void drop_covered_cubes(widening& w, bdd_visited_set& seen, std::list<bdd>& cubes) {
  bddpp_manager& m = w.m;
  std::vector<int8_t>& values = w.values;
  const support_positions& support = w.support;
  const bdd zero = m.Bdd_zero();
  const size_t n = w.widened.Size();
  // The pass below keeps ORs of many cubes alive: the widened cubes are
  // let go, and made again as the ORs and the cover need them (the same
  // nodes while no collection has freed them).
  std::vector<bdd>().swap(w.widened_nodes);
  const std::vector<char> last = last_of_their_kind(w.widened);
  // The ORs of the suffixes are kept at every `block`-th position, and
  // those of one block made again from the one after it as the pass
  // reaches it: few of them alive at once.
  constexpr size_t block = 256;
  std::vector<bdd> checkpoint(n / block + 2);
  {
    bdd sum = zero;
    checkpoint[(n + block - 1) / block] = zero;
    for (size_t k = n; k-- > 0;) {
      if (!bdd_cover_work::Step(m)) return;
      if (last[k]) sum = m.Bdd_or(sum, w.Widened_cube(k));
      if (k % block == 0) checkpoint[k / block] = sum;
    }
  }
  std::vector<bdd> after(block + 1);  // after[j]: the OR from the block's start + j on
  auto make_block = [&](size_t start) {
    const size_t end = std::min(n, start + block);
    after[end - start] = end == n ? zero : checkpoint[end / block];
    for (size_t k = end; k-- > start + 1;)
      after[k - start] =
          last[k] ? m.Bdd_or(after[k - start + 1], w.Widened_cube(k)) : after[k - start + 1];
    return bdd_cover_work::Step(m);
  };
  bdd before = zero;
  for (size_t k = 0; k < n; ++k) {
    if (k % block == 0 && !make_block(k)) return;
    if (!bdd_cover_work::Step(m)) return;
    bool covered = !last[k];
    if (!covered) {
      const uint64_t* care_k = w.widened.Care(k);
      const uint64_t* value_k = w.widened.Value(k);
      for_each_literal(care_k, value_k, support.width,
                       [&](size_t p, int v) { values[size_t(support.index[p])] = int8_t(v); });
      covered = cube_inside(m, before, after[k % block + 1], values, seen, w.visits);
      for_each_literal(care_k, value_k, support.width,
                       [&](size_t p, int) { values[size_t(support.index[p])] = 2; });
    }
    after[k % block + 1] = bdd();
    if (!w.Charge()) return;
    if (!covered) {
      bdd cube = w.Widened_cube(k);
      before = m.Bdd_or(before, cube);
      cubes.push_back(cube);
    }
  }
}

}  // namespace

// The mode-1 cover worked out on cubes and walks (see bdd_cover_work): the
// mode-0 cubes, each widened by dropping its literals in ascending order
// index while it still implies f, then the cubes covered by the others
// dropped, earlier positions first. A constant gives itself. The mode-0
// cubes are read from f's diagram as literals, not made; the implication
// tests walk f inside the cube.
void fast_sop_1(bddpp_manager& m, const bdd& f, std::list<bdd>& cubes, expanded_units* count) {
  cubes.clear();
  if (count) *count = expanded_units{};
  if (f.node() == m.constant_node) {
    cubes.push_back(f);
    return;
  }
  disjoint_cubes disjoint(m, f);
  if (!disjoint.Open(count)) return;
  // every entry 2 (free) between uses
  bdd_work_context& work = m.Work_context();
  bdd_array_lease<int8_t> values_lease(work.cover_values, size_t(m.nb_vars), 2);
  bdd_visited_lease seen_lease(work.visited);
  widening w(m, f, count, values_lease.Values());
  if (!widen_cubes(w, disjoint)) return;
  if (count) {
    count->whole = count->units <= w.units_left;
    return;
  }
  if (bdd_cover_work::Stopped(m)) return;
  if (!w.any_wider) {
    // the disjoint cubes themselves: none lies inside the others
    append_non_zero(m, w.widened_nodes, cubes);
    return;
  }
  drop_covered_cubes(w, *seen_lease, cubes);
}

}  // namespace bdd_sop

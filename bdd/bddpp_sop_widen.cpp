// bddpp_sop_widen.cpp: the expanded cover (mode 1) worked out on cubes and
// walks: the disjoint cubes read from the diagram, each widened by dropping
// its literals while it still implies the function, then the cubes covered
// by the others dropped.

#include "bddpp_sop_walks.h"

#include <string>

namespace bdd_sop {
namespace {

// The most nodes of a function whose diagram the expanded cover copies for
// its literal tests (16 bytes a node), as many as a bounded cover may keep.
constexpr size_t kLargestDiagramCopy = size_t(1) << 20;

}  // namespace

// The mode-1 cover worked out on cubes and walks (see bdd_cover_work): the
// mode-0 cubes, each widened by dropping its literals in
// ascending order index while it still implies f, then the cubes covered by
// the others dropped, earlier positions first. A constant gives itself.
// The mode-0 cubes are read from f's diagram as literals, not made; the
// implication tests walk f inside the cube; a cube is covered by the
// others when it lies inside the OR of the cubes kept before it and the OR
// of all those after it (the ORs of the suffixes made once, from the end).
void fast_sop_1(bddpp_manager& m, const bdd& f, std::list<bdd>& cubes, expanded_units* count) {
  cubes.clear();
  if (count) *count = expanded_units{};
  if (f.node() == m.constant_node) {
    cubes.push_back(f);
    return;
  }
  // The disjoint cubes are read from f's diagram, each a step as
  // Bdd_sop_0 takes it; a diagram too large to be read that way gives
  // them as Bdd_sop_0 makes them.
  Disjoint_cube_walk walk(m, f);
  const bool read = walk.Start(kDisjointCoverMeasureWork);
  std::list<bdd> disjoint;
  if (read && walk.Cubes() + walk.Literals() > uint64_t(bdd_cover_work::Units_left(m))) {
    if (count)
      *count = {int64_t(walk.Cubes() + walk.Literals()), false, true};
    else
      bdd_cover_work::Give_up(m);  // a step a cube and a literal passes the bound
    return;
  }
  if (count && !read) return;  // not counted: its cubes would be made
  if (!read) {
    m.Bdd_sop_0(f, disjoint);
    if (bdd_cover_work::Stopped(m)) return;
  }
  auto next_disjoint = disjoint.begin();
  std::vector<std::pair<int32_t, int>> literals, kept;
  // A count takes the steps and charges on itself, up to the units left.
  const int64_t units_left = count ? bdd_cover_work::Units_left(m) : 0;
  auto step = [&]() {
    if (!count) return bdd_cover_work::Step(m);
    return ++count->units <= units_left;
  };
  // The next disjoint cube's literals, and the cube itself when it was
  // made: false after the last one, or with the cover given up.
  auto next_cube = [&](const bdd*& made) {
    made = nullptr;
    if (read) return walk.Next(literals) && step();
    if (next_disjoint == disjoint.end()) return false;
    made = &*next_disjoint++;
    bdd_cube_literal_list(&m, made->link_type(), made->node(), literals);
    return true;
  };

  // every entry 2 (free) between uses
  bdd_work_context& work = m.Work_context();
  bdd_array_lease<int8_t> values_lease(work.cover_values, size_t(m.nb_vars), 2);
  std::vector<int8_t>& values = values_lease.Values();
  bdd_visited_lease seen_lease(work.visited, work.visited_lent);
  bdd_visited_set& seen = *seen_lease;
  const bdd zero = m.Bdd_zero();
  int64_t visits = 0;
  auto charge = [&]() {
    if (count) count->units += visits / 16;
    const bool ok = count ? count->units <= units_left : bdd_cover_work::Charge(m, visits / 16);
    visits %= 16;
    return ok;
  };

  // The cube without its literal on i implies f when the cube with that
  // literal turned over does (the cube itself implies f): a walk of f
  // inside a cube no wider than the cube, from the parts of f that the
  // literals above i, as decided, reach (each literal lowers them once,
  // so the cube's tests do not walk its dropped literals again and
  // again). Before the walk, the last few
  // widened cubes: a cube inside one of them implies f too. Consecutive
  // cubes of the disjoint cover often widen to the same cube.
  constexpr size_t recent_count = 16;
  // The cube under way and the recent widened cubes as bit sets over f's
  // support (care, then value).
  const support_positions support = positions_of(m, f);
  const size_t width = support.width;
  std::vector<uint64_t> care(width, 0), value(width, 0);
  std::vector<uint64_t> recent(recent_count * 2 * width, 0);
  size_t recent_size = 0, recent_next = 0;
  auto inside_recent = [&]() {
    for (size_t r = 0; r < recent_size; ++r) {
      const uint64_t* rc = &recent[r * 2 * width];
      if (cube_implies_cube(care.data(), value.data(), rc, rc + width, width)) return true;
    }
    return false;
  };
  auto same_as_recent = [&]() {
    for (size_t r = 0; r < recent_size; ++r) {
      const uint64_t* rc = &recent[r * 2 * width];
      if (std::equal(care.begin(), care.end(), rc) &&
          std::equal(value.begin(), value.end(), rc + width))
        return true;
    }
    return false;
  };
  struct literal_place {
    size_t word;
    uint64_t bit;
    size_t id;
  };
  std::vector<literal_place> bits;  // of the cube's literals
  // the values of the cube under way by variable id and by order index
  // (2 between uses), and the positions in f's support by order index
  bdd_array_lease<int8_t> by_id_lease(work.cover_values_by_id, m.var_nodes.size(), 2);
  std::vector<int8_t>& by_id = by_id_lease.Values();
  // The literal tests walk a copy of f's diagram when it is no larger
  // than the nodes the cover may keep, else the manager's nodes.
  manager_diagram nodes_of_f(m, by_id);
  cube_frontier<manager_diagram::item> frontier;
  dense_diagram copy_of_f;
  cube_frontier<dense_diagram::item> copy_frontier;
  const bool copied = copy_of_f.Copy(m, f, kLargestDiagramCopy);
  copy_of_f.Use_values(values);
  auto start_frontier = [&] {
    if (copied)
      copy_frontier.Start(copy_of_f.Root(f));
    else
      frontier.Start(manager_diagram::Root(f));
  };
  auto lower_to = [&](int32_t level) {
    if (copied)
      lower_frontier(copy_of_f, copy_frontier, level, visits);
    else
      lower_frontier(nodes_of_f, frontier, level, visits);
  };
  auto inside_f = [&] {
    return copied ? cube_inside_frontier(copy_of_f, copy_frontier, visits)
                  : cube_inside_frontier(nodes_of_f, frontier, visits);
  };
  std::vector<int32_t> position(size_t(m.nb_vars), -1);
  for (size_t p = 0; p < support.index.size(); ++p) position[size_t(support.index[p])] = int32_t(p);
  // The widened cubes as nodes, and as bit sets, each with the disjoint
  // cube it is when that was made and is not widened.
  std::vector<bdd> widened_nodes;
  widened_nodes.reserve(read ? size_t(std::min<uint64_t>(walk.Cubes(), uint64_t(1) << 20))
                             : disjoint.size());
  cube_list widened(width);
  std::vector<const bdd*> widened_original;
  const bdd* original = nullptr;
  bool any_wider = false;
  while (next_cube(original)) {
    bits.clear();
    for (const auto& [i, v] : literals) {
      const size_t id = size_t(m.index_to_id[i]);
      by_id[id] = int8_t(v);
      values[size_t(i)] = int8_t(v);
      const int32_t p = position[size_t(i)];
      const size_t w = size_t(p) / 64;
      const uint64_t bit = uint64_t(1) << (p % 64);
      bits.push_back({w, bit, id});
      care[w] |= bit;
      if (v == 1) value[w] |= bit;
    }
    kept.clear();
    start_frontier();
    bool ok = true;
    for (size_t l = 0; l < literals.size(); ++l) {
      const auto [i, v] = literals[l];
      const auto [w, bit, id] = bits[l];
      if (!step()) {
        ok = false;
        break;
      }
      care[w] &= ~bit;
      bool wider = inside_recent();
      visits += int64_t(recent_size);
      if (!wider) {
        lower_to(i);
        by_id[id] = values[size_t(i)] = int8_t(1 - v);
        wider = inside_f();
      }
      by_id[id] = values[size_t(i)] = wider ? 2 : int8_t(v);
      if (!wider) {
        kept.emplace_back(i, v);
        care[w] |= bit;
      } else {
        value[w] &= ~bit;
      }
      if (!charge()) {
        ok = false;
        break;
      }
    }
    for (const auto& [i, v] : literals) values[size_t(i)] = 2;
    for (const literal_place& place : bits) by_id[place.id] = 2;
    if (ok && !same_as_recent()) {
      std::copy(care.begin(), care.end(), &recent[recent_next * 2 * width]);
      std::copy(value.begin(), value.end(), &recent[recent_next * 2 * width + width]);
      recent_next = (recent_next + 1) % recent_count;
      recent_size = std::min(recent_size + 1, recent_count);
    }
    if (ok && !count) widened.Add(care.data(), value.data());
    for (const literal_place& place : bits) {
      care[place.word] &= ~place.bit;
      value[place.word] &= ~place.bit;
    }
    if (!ok) return;
    if (count) continue;
    if (kept.size() < literals.size()) any_wider = true;
    if (original && kept.size() == literals.size()) {
      widened_nodes.push_back(*original);
      widened_original.push_back(original);
    } else {
      widened_nodes.push_back(cube_of_literals(m, kept));
      widened_original.push_back(nullptr);
    }
  }
  if (count) {
    count->whole = count->units <= units_left;
    return;
  }
  // The widened cube at k as nodes: the disjoint cube, or made again.
  auto widened_cube = [&](size_t k) {
    if (widened_original[k]) return *widened_original[k];
    return cube_of_bits(m, support, widened.Care(k), widened.Value(k));
  };

  if (bdd_cover_work::Stopped(m)) return;
  const size_t n = widened.Size();
  if (!any_wider) {
    // the disjoint cubes themselves: none lies inside the others
    append_non_zero(m, widened_nodes, cubes);
    return;
  }
  // The pass below keeps ORs of many cubes alive: the widened cubes are
  // let go, and made again as the ORs and the cover need them (the same
  // nodes while no collection has freed them).
  std::vector<bdd>().swap(widened_nodes);
  // A cube that appears again later is covered by that later one, and
  // adds nothing to an OR that holds the later one.
  std::vector<char> last(n, 0);
  {
    std::unordered_map<std::string, size_t> last_place;
    const size_t bytes = 2 * width * sizeof(uint64_t);
    for (size_t k = 0; k < n; ++k)
      last_place[std::string(reinterpret_cast<const char*>(widened.Care(k)), bytes)] = k;
    for (const auto& place : last_place) last[place.second] = 1;
  }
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
      if (last[k]) sum = m.Bdd_or(sum, widened_cube(k));
      if (k % block == 0) checkpoint[k / block] = sum;
    }
  }
  std::vector<bdd> after(block + 1);  // after[j]: the OR from the block's start + j on
  auto make_block = [&](size_t start) {
    const size_t end = std::min(n, start + block);
    after[end - start] = end == n ? zero : checkpoint[end / block];
    for (size_t k = end; k-- > start + 1;)
      after[k - start] =
          last[k] ? m.Bdd_or(after[k - start + 1], widened_cube(k)) : after[k - start + 1];
    return bdd_cover_work::Step(m);
  };
  bdd before = zero;
  for (size_t k = 0; k < n; ++k) {
    if (k % block == 0 && !make_block(k)) return;
    if (!bdd_cover_work::Step(m)) return;
    bool covered = !last[k];
    if (!covered) {
      const uint64_t* care_k = widened.Care(k);
      const uint64_t* value_k = widened.Value(k);
      for (size_t p = 0; p < support.index.size(); ++p)
        if (care_k[p / 64] >> (p % 64) & 1)
          values[size_t(support.index[p])] = int8_t(value_k[p / 64] >> (p % 64) & 1);
      covered = cube_inside(m, before, after[k % block + 1], values, seen, visits);
      for (size_t p = 0; p < support.index.size(); ++p)
        if (care_k[p / 64] >> (p % 64) & 1) values[size_t(support.index[p])] = 2;
    }
    after[k % block + 1] = bdd();
    if (!charge()) return;
    if (!covered) {
      bdd cube = widened_cube(k);
      before = m.Bdd_or(before, cube);
      cubes.push_back(cube);
    }
  }
}

}  // namespace bdd_sop

// bddpp_sop_walks.h: the diagram of a function as the literal tests of the
// expanded cover walk it, in the manager's nodes or in a dense copy, and the
// walks over it: the frontier of a cube's decided literals, lowered as the
// cube is widened, and the test of a cube inside the function from it. No
// walk makes a node.
#ifndef BDDPP_SOP_WALKS_H
#define BDDPP_SOP_WALKS_H

#include "bddpp_sop_work.h"

namespace bdd_sop {

// Three walk stamps in a row (a wrap of the stamps clears every one): a
// node met with a positive link, with a negative one, and with both.
inline uint32_t three_walk_stamps(bddpp_manager& m) {
  uint32_t first = bdd_cover_work::Walk_stamp(m);
  uint32_t second = bdd_cover_work::Walk_stamp(m);
  uint32_t third = bdd_cover_work::Walk_stamp(m);
  while (second != first + 1 || third != second + 1) {
    first = second;
    second = third;
    third = bdd_cover_work::Walk_stamp(m);
  }
  return first;
}

// Whether a walk stamped from `positive` (see three_walk_stamps) meets the
// part whose stamp is `stamp` with that link for the first time; it is then
// marked as met.
template <class Stamp>
inline bool first_meeting(Stamp positive, Stamp& stamp, bool negative) {
  const Stamp mine = Stamp(negative ? positive + 1 : positive);
  const Stamp other = Stamp(negative ? positive : positive + 1);
  if (stamp == mine || stamp == positive + 2) return false;
  stamp = stamp == other ? Stamp(positive + 2) : mine;
  return true;
}

// The diagram of f as the level-1 literal tests walk it, in the manager's
// nodes: a part is a node and a link, its variable read through the order,
// the cube's values by variable id, the parts met stamped in the nodes' walk
// entries.
class manager_diagram {
public:
  using item = bdd_link_step;
  manager_diagram(bddpp_manager& m, const std::vector<int8_t>& by_id) : m(m), by_id(by_id) {}
  static item Root(const bdd& f) { return {f.node(), f.link_type()}; }
  bool Constant(const item& it) const { return it.n == m.constant_node; }
  static bool One(const item& it) { return it.link == 1; }
  // the order index of the part's variable; past every variable for a leaf
  int32_t Index(const item& it) const {
    return Constant(it) ? INT32_MAX : m.id_to_index[it.n->var_id];
  }
  int8_t Value(const item& it) const { return by_id[size_t(it.n->var_id)]; }
  static item Then(const item& it) { return {it.n->then_node, it.link}; }
  static item Else(const item& it) { return {it.n->else_node, it.link * it.n->else_link}; }
  uint32_t Three_stamps() { return three_walk_stamps(m); }
  static bool First_meeting(uint32_t positive, const item& it) {
    return first_meeting(positive, bdd_walk_of(it.n).stamp, it.link < 0);
  }
  std::vector<item>& Stack() { return stack; }
  // An array of at least `size` entries, whose entries are not cleared
  // between uses (it only grows).
  item* Array(size_t size) {
    if (array.size() < size) array.resize(size);
    return array.data();
  }
  size_t Variables() const { return size_t(m.nb_vars); }

private:
  bddpp_manager& m;
  const std::vector<int8_t>& by_id;
  std::vector<item> stack;
  std::vector<item> array;
};

// The same diagram copied into one array, in the order a walk from f's top
// taking the then branch first meets the nodes, so that a node lies near
// its first child: each node its order index, its two children (place, times
// two, plus one for a negative link) and its own stamp. The cube's values
// are by order index. The walks over the copy meet the same parts in the
// same order as over the manager's nodes, a cache miss or two fewer a part.
class dense_diagram {
public:
  using item = uint32_t;  // place * 2, plus one for a negative link
  // Copies f's diagram unless it has more than `most` nodes, `most` below
  // 2^20, or the manager more variables than a node's word holds (false
  // then).
  bool Copy(bddpp_manager& m, const bdd& f, size_t most) {
    words.clear();
    stamps.clear();
    if (m.nb_vars >= int32_t(kNoIndex)) return false;
    most = std::min(most, size_t(kChildMask >> 1));
    words.push_back(uint64_t(kNoIndex) << kIndexShift);  // the constant, place 0
    std::vector<const bdd_node*> order(1, m.constant_node);
    bdd_walk_memo<uint32_t> place(&m, 1024);
    std::vector<const bdd_node*> pending(1, f.node());
    while (!pending.empty()) {
      const bdd_node* n = pending.back();
      pending.pop_back();
      if (n == m.constant_node) continue;
      uint32_t& at = place.Find_or_insert(const_cast<bdd_node*>(n));
      if (at != 0) continue;
      if (order.size() >= most) return false;
      at = uint32_t(order.size());
      order.push_back(n);
      pending.push_back(n->else_node);
      pending.push_back(n->then_node);
    }
    auto place_of = [&](const bdd_node* n) -> uint64_t {
      return n == m.constant_node ? 0 : *place.Find(n);
    };
    words.resize(order.size());
    for (size_t k = 1; k < order.size(); ++k) {
      const bdd_node* n = order[k];
      const uint64_t then_child = place_of(n->then_node) << 1;
      const uint64_t else_child = place_of(n->else_node) << 1 | (n->else_link < 0 ? 1u : 0u);
      words[k] =
          then_child | else_child << kElseShift | uint64_t(m.id_to_index[n->var_id]) << kIndexShift;
    }
    stamps.assign(order.size(), 0);
    variables = size_t(m.nb_vars);
    root = uint32_t(place_of(f.node()) << 1) | (f.link_type() < 0 ? 1u : 0u);
    next_stamp = 1;
    return true;
  }
  void Use_values(const std::vector<int8_t>& by_index) { values = by_index.data(); }
  item Root(const bdd&) const { return root; }
  static bool Constant(item it) { return it < 2; }
  static bool One(item it) { return it == 0; }
  int32_t Index(item it) const {
    const uint32_t i = uint32_t(words[it >> 1] >> kIndexShift);
    return i == kNoIndex ? INT32_MAX : int32_t(i);
  }
  int8_t Value(item it) const { return values[size_t(words[it >> 1] >> kIndexShift)]; }
  item Then(item it) const { return (uint32_t(words[it >> 1]) & kChildMask) ^ (it & 1); }
  item Else(item it) const {
    return (uint32_t(words[it >> 1] >> kElseShift) & kChildMask) ^ (it & 1);
  }
  uint32_t Three_stamps() {
    if (next_stamp > UINT16_MAX - 3) {
      std::fill(stamps.begin(), stamps.end(), 0);
      next_stamp = 1;
    }
    const uint16_t first = next_stamp;
    next_stamp += 3;
    return first;
  }
  bool First_meeting(uint32_t positive, item it) {
    return first_meeting(uint16_t(positive), stamps[it >> 1], (it & 1) != 0);
  }
  std::vector<item>& Stack() { return stack; }
  // An array of at least `size` entries, whose entries are not cleared
  // between uses (it only grows).
  item* Array(size_t size) {
    if (array.size() < size) array.resize(size);
    return array.data();
  }
  size_t Variables() const { return variables; }

private:
  // A node is one word: its then child in the low 21 bits, its else child
  // in the next 21, its order index in the top 22 (all ones for the
  // constant, whose value is never read).
  static constexpr uint32_t kChildMask = (uint32_t(1) << 21) - 1;
  static constexpr int kElseShift = 21;
  static constexpr int kIndexShift = 42;
  static constexpr uint32_t kNoIndex = (uint32_t(1) << 22) - 1;
  std::vector<uint64_t> words;
  std::vector<uint16_t> stamps;  // three a walk: met positive, negative, both
  item root = 0;
  uint16_t next_stamp = 1;
  size_t variables = 0;
  const int8_t* values = nullptr;
  std::vector<item> stack;
  std::vector<item> array;
};

// The parts of f that the cube under way of the expanded cover reaches
// from f's top through the variables above a level: each part met once,
// at that level or below it (the one leaves left out). The cube's literals
// above the level are decided, so the tests of the literals at the level
// and below may walk from these parts, not from f's top again. A test
// walk stops at its first zero leaf, while lowering the frontier meets
// every part: the frontier is lowered while it stays narrow (a chain of
// dropped literals, as in an or of many inputs), and is left where it is
// for the rest of the cube once it widens.
template <class Item>
struct cube_frontier {
  static constexpr size_t kWidest = 1;      // parts
  static constexpr int64_t kLongest = 256;  // parts met by one lowering
  std::vector<Item> parts, lowered;
  int32_t level = 0;  // order index
  bool zero = false;  // a path above the level reaches the zero leaf
  bool left = false;  // lowered no more for this cube
  void Start(const Item& root) {
    parts.assign(1, root);
    level = 0;
    zero = false;
    left = false;
  }
};

// Moves the frontier down to `level`, through the values of the cube
// (1, 0, or 2 for a variable the cube leaves free, as the diagram reads
// them) of the variables between, unless it widens past its bounds on the
// way (it then stays where it was, and is not lowered again for this
// cube). `visits` counts the parts met. A walk from one part that splits
// on no variable follows one path, which meets no part twice: the parts
// are remembered (stamped) from the first split on only.
template <class Diagram>
void lower_frontier(Diagram& g, cube_frontier<typename Diagram::item>& frontier, int32_t level,
                    int64_t& visits) {
  if (level <= frontier.level || frontier.left || frontier.zero) return;
  using item = typename Diagram::item;
  std::vector<item>& lowered = frontier.lowered;
  lowered.clear();
  std::vector<item>& stack = g.Stack();
  stack.assign(frontier.parts.begin(), frontier.parts.end());
  if (stack.size() == 1) {
    item& it = stack[0];
    while (g.Index(it) < level) {
      const int8_t v = g.Value(it);
      if (v == 2) break;
      ++visits;
      it = v == 1 ? g.Then(it) : g.Else(it);
    }
  }
  const uint32_t positive = g.Three_stamps();
  int64_t met = 0;
  while (!stack.empty()) {
    const item it = stack.back();
    stack.pop_back();
    ++visits;
    if (g.Constant(it)) {
      if (!g.One(it)) {
        frontier.zero = true;
        frontier.parts.clear();
        stack.clear();
        return;
      }
      continue;
    }
    if (!g.First_meeting(positive, it)) continue;
    if (++met > cube_frontier<item>::kLongest) {
      frontier.left = true;
      stack.clear();
      return;
    }
    if (g.Index(it) >= level) {
      lowered.push_back(it);
      if (lowered.size() > cube_frontier<item>::kWidest) {
        frontier.left = true;
        stack.clear();
        return;
      }
      continue;
    }
    const int8_t v = g.Value(it);
    if (v != 0) stack.push_back(g.Then(it));
    if (v != 1) stack.push_back(g.Else(it));
  }
  frontier.parts.swap(lowered);
  frontier.level = level;
}

// Whether the cube given by the diagram's values, which agrees with the
// cube the frontier was lowered through above its level, lies inside f: a
// walk of the frontier's parts inside the cube, remembered as
// lower_frontier does; no node is made. `visits` counts the parts met.
template <class Diagram>
bool cube_inside_frontier(Diagram& g, const cube_frontier<typename Diagram::item>& frontier,
                          int64_t& visits) {
  if (frontier.zero) return false;
  if (frontier.parts.empty()) return true;
  using item = typename Diagram::item;
  // The parts left to walk: the frontier's other parts, and below them
  // the other branch of each part on the path walked that the cube
  // leaves free, at most one for each variable. Each part's other branch
  // is written on top, and kept only when the cube leaves it free (no
  // branch to mispredict on the cube's values).
  item* const stack = g.Array(frontier.parts.size() + g.Variables() + 1);
  size_t top = 0;
  uint32_t positive = 0;
  bool split = false;
  if (frontier.parts.size() > 1) {
    split = true;
    positive = g.Three_stamps();
    for (size_t k = frontier.parts.size(); k-- > 1;) stack[top++] = frontier.parts[k];
  }
  item it = frontier.parts[0];
  for (;;) {
    ++visits;
    if (g.Constant(it)) {
      if (!g.One(it)) return false;
    } else if (!split || g.First_meeting(positive, it)) {
      const int8_t v = g.Value(it);
      if (v == 2 && !split) {
        split = true;
        positive = g.Three_stamps();
      }
      const item hi = g.Then(it), lo = g.Else(it);
      stack[top] = lo;
      top += v == 2;
      it = v == 0 ? lo : hi;
      continue;
    }
    if (top == 0) return true;
    it = stack[--top];
  }
}

}  // namespace bdd_sop

#endif

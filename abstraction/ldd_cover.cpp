// ldd_cover.cpp: the sum-of-products covers of linear decision diagrams.
//
// The expanded irredundant cover (mode 1) is the list that Bdd_sop of the
// BDD manager gives, computed here in time that grows with the square of
// the number of cubes instead of its cube, so that a long guard ("x < 0 or
// x < 1 or ... or x < 999") stays fast:
// - a disjoint cube is the first satisfying path of what remains of f, read
//   by a walk that makes no node, and built from its lowest literal up (a
//   literal above a cube costs one node);
// - whether a cube without one of its literals still implies f is read on a
//   table of f's functions without making a node: the literals are tried in
//   ascending order index, so the functions below the literal tried still
//   see the disjoint cube's own values, and the functions above it see
//   values that are final; one walk per cube serves every literal;
// - the redundancy pass ORs the cubes kept before position k (a running OR)
//   with those after it (computed once, from the last cube up).
// The functions compared are the same as those of the BDD manager's steps,
// so the list and its order are the same; only the temporary nodes made on
// the way differ, and torvane prints no node number.
// Collect_if_grown runs between steps, where every diagram still needed is
// held by a handle. The covers of the other modes are the BDD manager's.
#include <cstdint>
#include <list>
#include <queue>
#include <unordered_map>
#include <utility>
#include <vector>

#include "lddpp.h"

namespace {

// The cube of the literals (order index, value 1 or 0), given in ascending
// order index, conjoined from the lowest literal up.
bdd cube_of_literals(bddpp_manager& m, const std::vector<std::pair<int32_t, int>>& literals) {
  bdd cube = m.Bdd_one();
  for (size_t k = literals.size(); k-- > 0;) {
    bdd variable = m.Bdd_var_by_index(literals[k].first);
    bdd literal = literals[k].second ? variable : m.Bdd_not(variable);
    cube = m.Bdd_and(literal, cube);
  }
  return cube;
}

// The literals of the first satisfying path of f (not zero), the then side
// tried first, in ascending order index.
std::vector<std::pair<int32_t, int>> first_path(bddpp_manager& m, const bdd& f) {
  std::vector<std::pair<int32_t, int>> literals;
  bdd at = f;
  while (!m.Bdd_is_one_tautologic(at)) {
    const int32_t index = m.Bdd_if_index(at);
    bdd then_side = m.Bdd_then(at);
    if (!m.Bdd_is_zero_tautologic(then_side)) {
      literals.emplace_back(index, 1);
      at = then_side;
    } else {
      literals.emplace_back(index, 0);
      at = m.Bdd_else(at);
    }
  }
  return literals;
}

// The functions of a diagram, each once: its top order index and its two
// cofactors, which are functions of the table or one of the two constants.
class function_table {
 public:
  static constexpr int32_t zero = -1;
  static constexpr int32_t one = -2;
  struct entry {
    int32_t index;
    int32_t then_side;
    int32_t else_side;
  };

  function_table(bddpp_manager& m, const bdd& f) : m_(m) { root_ = enter(f); }
  int32_t root() const { return root_; }
  size_t size() const { return entries_.size(); }
  const entry& operator[](int32_t k) const { return entries_[static_cast<size_t>(k)]; }

 private:
  static uintptr_t key(const bdd& h) {
    return reinterpret_cast<uintptr_t>(h.node()) | (h.link_type() < 0 ? 1 : 0);
  }
  // The number of h, its cofactors entered first (then side first).
  int32_t enter(const bdd& h) {
    if (m_.Bdd_is_one_tautologic(h)) return one;
    if (m_.Bdd_is_zero_tautologic(h)) return zero;
    const auto found = numbers_.find(key(h));
    if (found != numbers_.end()) return found->second;
    const int32_t then_side = enter(m_.Bdd_then(h));
    const int32_t else_side = enter(m_.Bdd_else(h));
    const int32_t number = static_cast<int32_t>(entries_.size());
    entries_.push_back(entry{m_.Bdd_if_index(h), then_side, else_side});
    numbers_.emplace(key(h), number);
    return number;
  }

  bddpp_manager& m_;
  std::vector<entry> entries_;
  std::unordered_map<uintptr_t, int32_t> numbers_;
  int32_t root_ = zero;
};

// Widens disjoint cubes of f: each literal, in ascending order index, is
// dropped when the cube without it still implies f (its cofactor of f is
// the constant one). Makes no node.
class cube_widener {
 public:
  cube_widener(const function_table& table, int32_t variables)
      : table_(table),
        implies_stamp_(table.size(), 0),
        implies_(table.size(), 0),
        queued_stamp_(table.size(), 0),
        values_(static_cast<size_t>(variables), absent) {}

  // The literals (order index, value) of the cube, in ascending order
  // index, widened in place. The cube must imply f.
  void widen(std::vector<std::pair<int32_t, int>>& literals) {
    ++stamp_;
    for (const auto& literal : literals) value(literal.first) = static_cast<int8_t>(literal.second);
    // The functions reached from f's root along paths that agree with the
    // values already final, by ascending top index. Each one below the
    // literal tried is one under the cube's own values, since the cube
    // implies f; those at the literal's index decide whether it goes.
    std::priority_queue<std::pair<int32_t, int32_t>, std::vector<std::pair<int32_t, int32_t>>,
                        std::greater<>>
        reached;
    auto reach = [&](int32_t k) {
      if (k < 0 || queued_stamp_[static_cast<size_t>(k)] == stamp_) return;
      queued_stamp_[static_cast<size_t>(k)] = stamp_;
      reached.emplace(table_[k].index, k);
    };
    reach(table_.root());
    for (auto& literal : literals) {
      const int32_t index = literal.first;
      std::vector<int32_t> at_index;
      while (!reached.empty() && reached.top().first <= index) {
        const int32_t k = reached.top().second;
        reached.pop();
        const function_table::entry& e = table_[k];
        if (e.index == index) {
          at_index.push_back(k);
          continue;
        }
        const int8_t v = value(e.index);
        if (v == absent || v == free) {
          reach(e.then_side);
          reach(e.else_side);
        } else {
          reach(v ? e.then_side : e.else_side);
        }
      }
      bool still_implies = true;
      for (int32_t k : at_index) {
        const function_table::entry& e = table_[k];
        if (!implies(literal.second ? e.else_side : e.then_side)) {
          still_implies = false;
          break;
        }
      }
      if (still_implies) value(index) = free;
      for (int32_t k : at_index) {
        const function_table::entry& e = table_[k];
        if (still_implies) {
          reach(e.then_side);
          reach(e.else_side);
        } else {
          reach(literal.second ? e.then_side : e.else_side);
        }
      }
    }
    std::vector<std::pair<int32_t, int>> kept;
    for (const auto& literal : literals) {
      if (value(literal.first) != free) kept.push_back(literal);
      value(literal.first) = absent;
    }
    literals.swap(kept);
  }

 private:
  static constexpr int8_t free = 2;
  static constexpr int8_t absent = 3;
  int8_t& value(int32_t index) { return values_[static_cast<size_t>(index)]; }

  // Whether function k, under the cube's own values, is the constant one.
  bool implies(int32_t k) {
    if (k == function_table::one) return true;
    if (k == function_table::zero) return false;
    const size_t slot = static_cast<size_t>(k);
    if (implies_stamp_[slot] == stamp_) return implies_[slot] != 0;
    const function_table::entry& e = table_[k];
    const int8_t v = value(e.index);
    bool result;
    if (v == absent) result = implies(e.then_side) && implies(e.else_side);
    else result = implies(v ? e.then_side : e.else_side);
    implies_stamp_[slot] = stamp_;
    implies_[slot] = result ? 1 : 0;
    return result;
  }

  const function_table& table_;
  uint32_t stamp_ = 0;
  std::vector<uint32_t> implies_stamp_;
  std::vector<uint8_t> implies_;
  std::vector<uint32_t> queued_stamp_;
  // By order index, the value of each literal of the cube: 1, 0, or free
  // once dropped; absent elsewhere. Only the literals of the cube change,
  // in ascending order index, so a function below the literal tried reads
  // the cube's own values.
  std::vector<int8_t> values_;
};

}  // namespace

// Mode 0: disjoint cubes, each the first satisfying path of what remains of
// f, which is then removed from it. One gives [one], zero the empty list.
void lddpp_manager::Disjoint_cover(const bdd& f, std::list<bdd>& cubes) {
  cubes.clear();
  if (bdd_manager.Bdd_is_one_tautologic(f)) {
    cubes.push_back(f);
    return;
  }
  bdd rest = f;
  while (!bdd_manager.Bdd_is_zero_tautologic(rest)) {
    bdd path = cube_of_literals(bdd_manager, first_path(bdd_manager, rest));
    bdd outside = bdd_manager.Bdd_not(path);
    rest = bdd_manager.Bdd_and(rest, outside);
    cubes.push_back(path);
    Collect_if_grown();
  }
}

// Mode 1: the mode-0 cubes, each widened by dropping its literals in
// ascending order index while it still implies f, then the cubes covered by
// the others dropped, earlier positions first. A constant gives itself.
void lddpp_manager::Expanded_cover(const bdd& f, std::list<bdd>& cubes) {
  cubes.clear();
  if (f.node() == bdd_manager.Bdd_node_one()) {
    cubes.push_back(f);
    return;
  }
  std::list<bdd> disjoint;
  Disjoint_cover(f, disjoint);

  std::vector<bdd> widened;
  widened.reserve(disjoint.size());
  {
    const function_table table(bdd_manager, f);
    cube_widener widener(table, bdd_manager.nb_vars);
    // Each disjoint cube is let go once widened: its nodes need not outlive it.
    while (!disjoint.empty()) {
      bdd cube = disjoint.front();
      disjoint.pop_front();
      // a cube's only path to one holds its literals
      std::vector<std::pair<int32_t, int>> literals = first_path(bdd_manager, cube);
      const size_t before = literals.size();
      widener.widen(literals);
      if (literals.size() != before) cube = cube_of_literals(bdd_manager, literals);
      widened.push_back(cube);
    }
  }
  Collect_if_grown();

  // Position k is covered by the others when the OR of the cubes kept
  // before it and of every cube after it is f.
  const size_t n = widened.size();
  std::vector<bdd> after(n + 1, bdd_manager.Bdd_zero());
  for (size_t k = n; k-- > 1;) {
    after[k] = bdd_manager.Bdd_or(widened[k], after[k + 1]);
    Collect_if_grown();
  }
  bdd before = bdd_manager.Bdd_zero();
  for (size_t k = 0; k < n; ++k) {
    bdd others = bdd_manager.Bdd_or(before, after[k + 1]);
    // equal functions have equal handles
    if (others == f) widened[k] = bdd_manager.Bdd_zero();
    else before = bdd_manager.Bdd_or(before, widened[k]);
    after[k + 1] = bdd_manager.Bdd_zero();
    Collect_if_grown();
  }
  for (const bdd& cube : widened)
    if (!bdd_manager.Bdd_is_zero_tautologic(cube)) cubes.push_back(cube);
}

void lddpp_manager::Cover(const bdd& f, std::list<bdd>& cubes, int mode) {
  const bool ours = f.manager_ref() == &bdd_manager && f.node() != nullptr;
  // The fixed covers of mode 3 are functions of the first four variables:
  // with fewer variables none of them exists, so none can be f, which gets
  // the mode-2 cover as every function that matches none of them does.
  if (mode == 3 && ours && bdd_manager.nb_vars < 4) mode = 2;
  // Another manager's handle (or none) is left to the BDD manager's own
  // check, which reports it and ends the program.
  if (mode != 1 || !ours) {
    bdd_manager.Bdd_sop(f, cubes, mode);
    return;
  }
  Expanded_cover(f, cubes);
}

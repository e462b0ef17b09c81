// ldd_cover.cpp: the sum-of-products covers of linear decision diagrams.
//
// The expanded irredundant cover (mode 1) is the list that Bdd_sop of the
// BDD manager gives, worked out here on lists of literals over a table of
// f's functions, without making a node, in time and memory that follow the
// cubes it goes through rather than the diagrams the BDD manager's steps
// build:
// - the disjoint cubes (each the first satisfying path of what remains of
//   f) are read off the state of that process on f's functions, one frame
//   per node of the current path (see disjoint_cubes);
// - whether a cube without one of its literals still implies f is read on
//   the table: the literals are tried in ascending order index, so the
//   functions below the literal tried still see the disjoint cube's own
//   values, and the functions above it see values that are final; one walk
//   per cube serves every literal; when the cube lies in a widened cube met
//   shortly before, its literals outside that one go without a test until
//   a literal of that one goes (the cube without them lies in it), and
//   each literal of that one is tried by a walk from f's root that ends at
//   the first path to zero, with no walk over the functions the literals
//   gone reach;
// - a widened cube that comes again is kept once, with its last position
//   (an earlier copy is covered by the later one), and a cube is dropped
//   when the others cover it, read by a tautology check of their cofactors.
// The number of disjoint cubes and of their literals is read on the table
// first (see disjoint_cover_counter): a cover whose disjoint cubes alone
// would pass the step bound is refused before any is listed. While they
// are listed, a cover is refused once the cubes still to list and the
// redundancy pass over the distinct widened cubes met so far are sure to
// pass it (see pair_steps_bound).
// A cover that would take more steps or keep more literals than the
// manager's bounds throws cover_too_large; every step counts, those of the
// walks that widen the cubes included, and a refusal leaves the manager as
// it was. The covers of the other modes are the BDD manager's.
//
// The BDD manager works out the same list on cubes and walks of its own
// (bddpp_sop_widen.cpp); the two stay apart because each count of steps is
// what its caller's bound is set against, and the counts differ in shape,
// not in scale. Run through the manager's widening under this bound,
// torvane writes every fixture and example as before, but the guard of 40
// nested comparisons (k by 17) is written in 11.5 s where it is refused in
// 1.0 s, the or of 14 equalities takes 0.24 s instead of 0.11 s, and 32,000
// controller guards 2.4 to 2.5 s instead of 2.0 to 2.2 s (pinned,
// alternating): the manager walks f's nodes and ORs the widened cubes, this
// cover reads a table of f's functions and refuses from the disjoint
// cover's size and the redundancy pass's pairs before doing the work. What
// both make, the cubes' nodes, is the manager's Bdd_cube_of_literals.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <exception>
#include <limits>
#include <list>
#include <unordered_map>
#include <utility>
#include <vector>

#include "lddpp.h"

namespace {

// Signatures of functions: the sum over their minterms of the product of
// the weights of their literals (w for v, 1 - w for not v), modulo the prime
// 2^61 - 1, each variable's weight drawn from its order index. Equal
// functions have equal signatures; unequal ones almost never do.
constexpr uint64_t signature_prime = (uint64_t(1) << 61) - 1;

uint64_t signature_mul(uint64_t a, uint64_t b) {
  const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
  uint64_t r =
      static_cast<uint64_t>(product & signature_prime) + static_cast<uint64_t>(product >> 61);
  return r >= signature_prime ? r - signature_prime : r;
}

uint64_t signature_add(uint64_t a, uint64_t b) {
  const uint64_t r = a + b;
  return r >= signature_prime ? r - signature_prime : r;
}

uint64_t signature_sub(uint64_t a, uint64_t b) { return a >= b ? a - b : a + signature_prime - b; }

uint64_t variable_weight(int32_t index) {
  uint64_t z = static_cast<uint64_t>(index) + 0x9e3779b97f4a7c15ULL;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return (z ^ (z >> 31)) % signature_prime;
}

// The functions of a diagram, each once: its top variable and its two
// cofactors, which are functions of the table or one of the two constants.
// A variable is given by its rank among the diagram's own variables (in
// ascending order index), so that every array of the cover by variable is
// sized by the guard, never by the manager's variables; Order_index gives
// the order index back.
class function_table {
public:
  static constexpr int32_t zero = -1;
  static constexpr int32_t one = -2;
  struct entry {
    int32_t index;  // the top variable's rank (its order index while the table is made)
    int32_t then_side;
    int32_t else_side;
  };

  // The functions are numbered by ascending top index (then as entered):
  // a function's cofactors come after it.
  function_table(bddpp_manager& m, const bdd& f) : m_(m) {
    root_ = enter(f);
    numbers_.clear();
    const size_t n = entries_.size();
    std::vector<int32_t> order(n);
    for (size_t k = 0; k < n; ++k) order[k] = static_cast<int32_t>(k);
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
      return entries_[static_cast<size_t>(a)].index < entries_[static_cast<size_t>(b)].index;
    });
    std::vector<int32_t> renumbered(n);
    for (size_t r = 0; r < n; ++r)
      renumbered[static_cast<size_t>(order[r])] = static_cast<int32_t>(r);
    auto renumber = [&](int32_t k) { return k < 0 ? k : renumbered[static_cast<size_t>(k)]; };
    std::vector<entry> sorted(n);
    for (size_t r = 0; r < n; ++r) {
      const entry& e = entries_[static_cast<size_t>(order[r])];
      sorted[r] = entry{e.index, renumber(e.then_side), renumber(e.else_side)};
    }
    entries_.swap(sorted);
    root_ = renumber(root_);
    signatures_.assign(n, 0);
    weights_.assign(n, 0);
    for (size_t k = n; k-- > 0;) {
      const entry& e = entries_[k];
      const uint64_t w = variable_weight(e.index);
      weights_[k] = w;
      signatures_[k] = signature_add(signature_mul(w, signature(e.then_side)),
                                     signature_mul(signature_sub(1, w), signature(e.else_side)));
    }
    // the entries are in ascending order index: ranks in one pass
    for (entry& e : entries_) {
      if (order_indices_.empty() || order_indices_.back() != e.index)
        order_indices_.push_back(e.index);
      e.index = static_cast<int32_t>(order_indices_.size() - 1);
    }
  }
  // The number of the diagram's variables; the order index of variable
  // `rank` among them.
  size_t Variables() const { return order_indices_.size(); }
  int32_t Order_index(int32_t rank) const { return order_indices_[static_cast<size_t>(rank)]; }
  int32_t root() const { return root_; }
  // The signature of function k (or of a constant).
  uint64_t signature(int32_t k) const {
    if (k == one) return 1;
    if (k == zero) return 0;
    return signatures_[static_cast<size_t>(k)];
  }
  // The weight of the top variable of function k.
  uint64_t weight(int32_t k) const { return weights_[static_cast<size_t>(k)]; }
  size_t size() const { return entries_.size(); }
  const entry& operator[](int32_t k) const { return entries_[static_cast<size_t>(k)]; }

private:
  static uintptr_t key(const bdd& h) {
    return reinterpret_cast<uintptr_t>(h.node()) | (h.link_type() < 0 ? 1 : 0);
  }
  // The number of h when it is a constant or already entered.
  bool known(const bdd& h, int32_t& number) const {
    if (m_.Bdd_is_one_tautologic(h))
      number = one;
    else if (m_.Bdd_is_zero_tautologic(h))
      number = zero;
    else if (const auto found = numbers_.find(key(h)); found != numbers_.end())
      number = found->second;
    else
      return false;
    return true;
  }
  // The number of h, its cofactors entered first (then side first), with a
  // stack of its own: a diagram may be deeper than the call stack.
  int32_t enter(const bdd& h) {
    int32_t number = zero;
    if (known(h, number)) return number;
    struct pending {
      bdd function;
      int sides_done;
    };
    std::vector<pending> stack{pending{h, 0}};
    while (!stack.empty()) {
      if (stack.back().sides_done < 2) {
        const int side = stack.back().sides_done++;
        const bdd& at = stack.back().function;
        bdd cofactor = side == 0 ? m_.Bdd_then(at) : m_.Bdd_else(at);
        int32_t ignored;
        if (!known(cofactor, ignored)) stack.push_back(pending{cofactor, 0});
        continue;
      }
      const bdd& at = stack.back().function;
      int32_t then_side = zero, else_side = zero;
      known(m_.Bdd_then(at), then_side);
      known(m_.Bdd_else(at), else_side);
      number = static_cast<int32_t>(entries_.size());
      entries_.push_back(entry{m_.Bdd_if_index(at), then_side, else_side});
      numbers_.emplace(key(at), number);
      stack.pop_back();
    }
    return number;
  }

  bddpp_manager& m_;
  std::vector<entry> entries_;
  std::unordered_map<uintptr_t, int32_t> numbers_;
  std::vector<uint64_t> signatures_;
  std::vector<uint64_t> weights_;
  std::vector<int32_t> order_indices_;  // by rank
  int32_t root_ = zero;
};

// Widens disjoint cubes of f: each literal, in ascending order index, is
// dropped when the cube without it still implies f (its cofactor of f is
// the constant one). Makes no node. Every step of the walks is charged to
// the budget: a function taken or tested, a word of the bitmap read, a
// literal compared.
class cube_widener {
public:
  // values: by variable rank, absent everywhere (and so again on return or
  // refusal); in_implicant: as many, zero everywhere (likewise)
  cube_widener(const function_table& table, std::vector<int8_t>& values,
               std::vector<int8_t>& in_implicant, cover_step_budget& budget)
      : table_(table), budget_(budget), implies_stamp_(table.size(), 0), implies_(table.size(), 0),
        queued_stamp_(table.size(), 0), one_stamp_of_(table.size(), 0), one_value_(table.size(), 0),
        values_(values), in_implicant_(in_implicant), reached_bits_((table.size() + 63) / 64, 0) {}

  // The literals (variable rank, value) of the cube, in ascending order
  // index, widened in place. The cube must imply f. implicants[k] for the
  // k in `tried` are cubes that imply f; the first one the cube lies in
  // (if any) is the implicant: while the cube holds all of its literals,
  // each literal outside it goes without a test (the cube without it still
  // holds them all, so lies in the implicant); once a literal of the
  // implicant goes, every literal is tried again.
  void widen(std::vector<std::pair<int32_t, int>>& literals,
             const std::vector<std::vector<std::pair<int32_t, int>>>& implicants,
             const std::vector<size_t>& tried) {
    ++stamp_;
    steps_ = 0;
    for (const auto& literal : literals) value(literal.first) = static_cast<int8_t>(literal.second);
    const std::vector<std::pair<int32_t, int>>* implicant = nullptr;
    for (size_t t = tried.size(); t-- > 0 && implicant == nullptr;) {
      const std::vector<std::pair<int32_t, int>>& candidate = implicants[tried[t]];
      bool holds = true;
      for (const auto& literal : candidate)
        if (++steps_, value(literal.first) != literal.second) {
          holds = false;
          break;
        }
      if (holds) implicant = &candidate;
    }
    bool inside = implicant != nullptr;
    const bool marked = inside;
    if (marked)
      for (const auto& literal : *implicant) in_implicant_[static_cast<size_t>(literal.first)] = 1;
    // a refusal on the way leaves the arrays by variable rank as they came
    try {
      size_t decided = 0;
      if (!(inside && shortcut_credit_ > 0 && widen_inside(literals, decided))) {
        if (decided > 0) inside = false;
        walk(literals, inside, decided);
      }
      budget_.Spend(steps_ + static_cast<int64_t>(literals.size()));
      steps_ = 0;
    } catch (...) {
      for (const auto& literal : literals) value(literal.first) = absent;
      if (marked)
        for (const auto& literal : *implicant)
          in_implicant_[static_cast<size_t>(literal.first)] = 0;
      std::fill(reached_bits_.begin(), reached_bits_.end(), 0);
      throw;
    }
    std::vector<std::pair<int32_t, int>>& kept = kept_;
    kept.clear();
    for (const auto& literal : literals) {
      if (value(literal.first) != free) kept.push_back(literal);
      value(literal.first) = absent;
    }
    literals.swap(kept);
    if (marked)
      for (const auto& literal : *implicant) in_implicant_[static_cast<size_t>(literal.first)] = 0;
  }

private:
  static constexpr int8_t free = 2;
  static constexpr int8_t absent = 3;
  int8_t& value(int32_t index) { return values_[static_cast<size_t>(index)]; }

  // The cube lies in the implicant marked in in_implicant_: its literals
  // outside the implicant go untested while the implicant's all stay, and
  // each literal of the implicant goes when f is one with it free, the
  // literals above at their final values and those below at the cube's,
  // read by a walk from f's root that ends at the first path to zero. True
  // when every literal is decided so (the cube is then the implicant);
  // otherwise `decided` is the number of leading literals decided, the last
  // one an implicant's literal that went, or 0 when the walks took more
  // steps than the widening of the cube by its reached functions may save
  // (the values are then the cube's own again).
  bool widen_inside(const std::vector<std::pair<int32_t, int>>& literals, size_t& decided) {
    const int64_t cap = 64 + 4 * static_cast<int64_t>(literals.size());
    int64_t left = cap;
    for (size_t k = 0; k < literals.size(); ++k) {
      const int32_t index = literals[k].first;
      value(index) = free;
      if (in_implicant_[static_cast<size_t>(index)] == 0) continue;
      const int one = is_one(table_.root(), left);
      if (one < 0) {
        for (const auto& literal : literals)
          value(literal.first) = static_cast<int8_t>(literal.second);
        decided = 0;
        shortcut_credit_ -= cap;
        return false;
      }
      if (one == 1) {
        decided = k + 1;
        return false;
      }
      value(index) = static_cast<int8_t>(literals[k].second);
    }
    decided = literals.size();
    shortcut_credit_ = std::min(shortcut_credit_ + cap, shortcut_credit_bound);
    return true;
  }

  // Whether function k is the constant one under the values (a free or
  // absent variable takes both), walking until the first path to zero: 1
  // or 0; -1 once the walk has taken more than `left` steps.
  int is_one(int32_t k, int64_t& left) {
    ++one_stamp_;
    return walk_to_one(
        k, [](int8_t v) { return v == absent || v == free; }, one_stamp_, one_stamp_of_, one_value_,
        left);
  }

  // Whether function k is the constant one under the values, the variables
  // for which `both` holds taking both sides, walking with a stack of its
  // own (a diagram may be deeper than the call stack) until the first path
  // to zero: 1 or 0, the functions met remembered under `stamp`; -1 once
  // the walk has taken more than `left` steps.
  template <typename Both>
  int walk_to_one(int32_t k, Both both_sides, uint32_t stamp, std::vector<uint32_t>& stamp_of,
                  std::vector<uint8_t>& value_of, int64_t& left) {
    std::vector<std::pair<int32_t, uint8_t>>& stack = implies_stack_;
    stack.clear();
    stack.emplace_back(k, 0);
    bool last = false;  // the result of the call that ended last
    while (!stack.empty()) {
      ++steps_;
      if (--left < 0) return -1;
      const int32_t at = stack.back().first;
      const uint8_t stage = stack.back().second;
      if (at < 0) {
        last = at == function_table::one;
        stack.pop_back();
        continue;
      }
      const size_t slot = static_cast<size_t>(at);
      if (stage == 0 && stamp_of[slot] == stamp) {
        last = value_of[slot] != 0;
        stack.pop_back();
        continue;
      }
      const function_table::entry& e = table_[at];
      const int8_t v = value(e.index);
      const bool both = both_sides(v);
      if (stage == 0) {
        stack.back().second = 1;
        stack.emplace_back(both ? e.then_side : (v ? e.then_side : e.else_side), 0);
        continue;
      }
      if (stage == 1 && both && last) {
        stack.back().second = 2;
        stack.emplace_back(e.else_side, 0);
        continue;
      }
      stamp_of[slot] = stamp;
      value_of[slot] = last ? 1 : 0;
      stack.pop_back();
    }
    return last ? 1 : 0;
  }

  // Tries the literals of the cube in ascending order index, each set free
  // when the cube without it still implies f; inside: the cube lies in the
  // implicant marked in in_implicant_. The first `decided` literals are
  // final already (set free or kept): they are not tried again.
  void walk(const std::vector<std::pair<int32_t, int>>& literals, bool inside, size_t decided) {
    // The functions reached from f's root along paths that agree with the
    // values already final, by ascending top index. Each one below the
    // literal tried is one under the cube's own values, since the cube
    // implies f; those at the literal's index decide whether it goes.
    // The functions reached are marked in a bitmap by their rank in
    // ascending top index, read forward from the last one taken: a function
    // reached from another has a larger top index, so it lies ahead.
    size_t cursor = 0, last_word = 0;
    auto reach = [&](int32_t k) {
      if (k < 0 || queued_stamp_[static_cast<size_t>(k)] == stamp_) return;
      ++steps_;  // a function marked is a step of its own
      queued_stamp_[static_cast<size_t>(k)] = stamp_;
      const size_t r = static_cast<size_t>(k);  // the functions are in rank order
      reached_bits_[r / 64] |= uint64_t(1) << (r % 64);
      last_word = std::max(last_word, r / 64);
    };
    // The first function reached from rank `from` on; -1 when none.
    auto next_reached = [&](size_t from) -> int64_t {
      size_t w = from / 64;
      if (w > last_word || reached_bits_.empty()) return -1;
      uint64_t bits = reached_bits_[w] & (~uint64_t(0) << (from % 64));
      while (bits == 0) {
        if (++w > last_word) return -1;
        ++steps_;
        bits = reached_bits_[w];
      }
      return static_cast<int64_t>(w * 64 + static_cast<size_t>(__builtin_ctzll(bits)));
    };
    reach(table_.root());
    for (size_t position = 0; position < literals.size(); ++position) {
      const auto& literal = literals[position];
      const int32_t index = literal.first;
      std::vector<int32_t>& at_index = at_index_;
      at_index.clear();
      for (int64_t r; (r = next_reached(cursor)) >= 0;) {
        const int32_t k = static_cast<int32_t>(r);
        const function_table::entry& e = table_[k];
        if (e.index > index) break;
        ++steps_;
        reached_bits_[static_cast<size_t>(r) / 64] &= ~(uint64_t(1) << (r % 64));
        cursor = static_cast<size_t>(r) + 1;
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
      const bool of_implicant = in_implicant_[static_cast<size_t>(index)] != 0;
      if (position < decided)
        still_implies = value(index) == free;
      else if (!inside || of_implicant)
        for (int32_t k : at_index) {
          const function_table::entry& e = table_[k];
          if (!implies(literal.second ? e.else_side : e.then_side)) {
            still_implies = false;
            break;
          }
        }
      if (inside && of_implicant && still_implies) inside = false;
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
      budget_.Spend(steps_);
      steps_ = 0;
    }
    for (size_t w = cursor / 64; w <= last_word && w < reached_bits_.size(); ++w)
      reached_bits_[w] = 0;
  }

  // Whether function k, under the cube's own values, is the constant one
  // (an absent variable takes both).
  bool implies(int32_t k) {
    int64_t unbounded = std::numeric_limits<int64_t>::max();
    return walk_to_one(
               k, [](int8_t v) { return v == absent; }, stamp_, implies_stamp_, implies_,
               unbounded) == 1;
  }

  const function_table& table_;
  cover_step_budget& budget_;
  int64_t steps_ = 0;  // taken since the last charge
  std::vector<int32_t> at_index_;
  std::vector<std::pair<int32_t, uint8_t>> implies_stack_;
  std::vector<std::pair<int32_t, int>> kept_;
  uint32_t stamp_ = 0;
  std::vector<uint32_t> implies_stamp_;
  std::vector<uint8_t> implies_;
  std::vector<uint32_t> queued_stamp_;
  // The steps that the walks of widen_inside may still waste: a cube
  // widened by them adds what the walks were allowed, a cube whose walks
  // passed it takes that off, and at zero or below they are not tried
  // again, so that a cover on which they do not pay costs what it did
  // without them, give or take a few thousand steps.
  static constexpr int64_t shortcut_credit_bound = int64_t(1) << 20;
  int64_t shortcut_credit_ = 4096;
  uint32_t one_stamp_ = 0;  // the walks of is_one, each its own
  std::vector<uint32_t> one_stamp_of_;
  std::vector<uint8_t> one_value_;
  // By variable rank, the value of each literal of the cube: 1, 0, or free
  // once dropped; absent elsewhere. Only the literals of the cube change,
  // in ascending order index, so a function below the literal tried reads
  // the cube's own values.
  std::vector<int8_t>& values_;
  // By variable rank, 1 for the literals of the implicant given, 0 elsewhere.
  std::vector<int8_t>& in_implicant_;
  std::vector<uint64_t> reached_bits_;
};

// The disjoint cubes of f as the mode-0 process gives them: each the first
// satisfying path (then side first) of what remains of f, which the cube is
// then taken from. No diagram of what remains is made: what remains of the
// function of a node g = v ? g1 : g0 is read off the state of the process
// on g, one frame per node on the current path:
// - while the process runs in g1, what remains is v ? r1 : g0, r1 being
//   what remains of g1, and each cube gets the literal v;
// - once r1 is zero, what remains is not v and r0, r0 what remains of the
//   process on g0, and each cube gets the literal not v;
// - once r1 equals g0, the test of v goes (the two sides are one function)
//   and the process goes on, fresh, on g0, without the literal.
// r1 equals g0 only when their signatures (a weighted count of minterms,
// which a cube lowers by its own weight) agree, and that is then checked on
// the structure of both, so the cubes are exactly those of the diagrams.
class disjoint_cubes {
public:
  disjoint_cubes(const function_table& table, cover_step_budget& budget)
      : table_(table), budget_(budget) {
    if (table.root() != function_table::zero) frames_.push_back(fresh(table.root()));
  }

  // The literals (variable rank, value) of the next cube, in ascending order
  // index; false when there is none left.
  bool next(std::vector<std::pair<int32_t, int>>& literals) {
    if (frames_.empty()) return false;
    while (frames_.back().node != function_table::one) {
      const function_table::entry& e = table_[frames_.back().node];
      const bool then_side = e.then_side != function_table::zero;
      frames_.back().at = then_side ? in_then : in_else;
      frames_.push_back(fresh(then_side ? e.then_side : e.else_side));
    }
    budget_.Spend(static_cast<int64_t>(frames_.size()));
    literals.clear();
    for (size_t i = 0; i + 1 < frames_.size(); ++i)
      literals.emplace_back(table_[frames_[i].node].index, frames_[i].at == in_then ? 1 : 0);

    // The cube leaves every frame on its path; the weight of its part at
    // and below each frame comes off that frame's signature.
    frames_.back().at = done;
    frames_.back().remains = 0;
    uint64_t weight = 1;
    for (size_t i = frames_.size() - 1; i-- > 0;) {
      frame& f = frames_[i];
      const uint64_t w = table_.weight(f.node);
      weight = signature_mul(weight, f.at == in_then ? w : signature_sub(1, w));
      f.remains = signature_sub(f.remains, weight);
    }
    // The frames then follow what remains below them, from the bottom up.
    for (size_t i = frames_.size() - 1; i-- > 0;) {
      const function_table::entry& e = table_[frames_[i].node];
      const frame& below = frames_[i + 1];
      if (below.at == done) {
        if (frames_[i].at == in_then && e.else_side != function_table::zero) {
          frames_[i].at = in_else;
          frames_.resize(i + 1);
          frames_.push_back(fresh(e.else_side));
        } else {
          frames_[i].at = done;
        }
      } else if (frames_[i].at == in_then && e.else_side != function_table::zero &&
                 below.remains == table_.signature(e.else_side) &&
                 remains_equal(i + 1, e.else_side)) {
        frames_.resize(i);
        frames_.push_back(fresh(e.else_side));
      }
    }
    if (frames_.front().at == done) frames_.clear();
    return true;
  }

private:
  enum phase : uint8_t { untouched, in_then, in_else, done };
  struct frame {
    int32_t node;
    phase at;
    uint64_t remains;  // the signature of what remains of the node's function
  };
  frame fresh(int32_t node) const { return frame{node, untouched, table_.signature(node)}; }

  // Whether what remains at frame i is the function h of the table.
  bool remains_equal(size_t i, int32_t h) {
    for (;; ++i) {
      budget_.Spend(1);
      const frame& f = frames_[i];
      if (f.at == untouched) return f.node == h;
      if (f.at == done) return h == function_table::zero;
      if (h < 0) return false;
      const function_table::entry& e = table_[f.node];
      const function_table::entry& other = table_[h];
      if (e.index != other.index) return false;
      if (f.at == in_then) {
        if (other.else_side != e.else_side) return false;
        h = other.then_side;
      } else {
        if (other.then_side != function_table::zero) return false;
        h = other.else_side;
      }
    }
  }

  const function_table& table_;
  cover_step_budget& budget_;
  std::vector<frame> frames_;
};

// The size of the disjoint cover of f, read on the table of f's functions.
// The process that takes the disjoint cubes of g = v ? g1 : g0 first takes
// those of g1, each with the literal v. When what remains of g1 comes to
// equal g0, the test of v goes and the process goes on as the process on
// g0: then g's cubes are those of g1 up to that point (each with v), and
// after it those of g0, which are also the rest of g1's. Otherwise g's
// cubes are all of g1's, each with v, then all of g0's, each with not v.
// Whether what remains of one function comes to equal another is read on
// the pair (see passes), each pair once. The work is bounded: past it the
// size stays unknown.
class disjoint_cover_counter {
public:
  using size = lddpp_manager::disjoint_cover_size;
  static constexpr uint64_t cap = lddpp_manager::Disjoint_cover_size_cap;

  disjoint_cover_counter(const function_table& table, int64_t work_bound)
      : table_(table), work_left_(work_bound), merges_(table.size(), 0) {}

  // The size of the disjoint cover of the table's root; false when the
  // work bound passes first.
  bool count(size& result) {
    const int32_t root = table_.root();
    if (root == function_table::zero) return result = size{}, true;
    if (root == function_table::one) return result = size{1, 0}, true;
    const size_t n = table_.size();
    std::vector<size> sizes(n);
    auto size_of = [&](int32_t k) {
      if (k == function_table::one) return size{1, 0};
      if (k == function_table::zero) return size{};
      return sizes[static_cast<size_t>(k)];
    };
    // a function's cofactors come after it in the table
    for (size_t k = n; k-- > 0;) {
      const function_table::entry& e = table_[static_cast<int32_t>(k)];
      bool merges = false;
      if (!passes(e.then_side, e.else_side, merges)) return false;
      merges_[k] = merges ? 1 : 0;
      const size t = size_of(e.then_side), f = size_of(e.else_side);
      if (merges)  // f's cubes are the last of t's
        sizes[k] = size{t.cubes, add(t.literals, t.cubes >= cap ? cap : t.cubes - f.cubes)};
      else
        sizes[k] =
            size{add(t.cubes, f.cubes), add(add(t.literals, t.cubes), add(f.literals, f.cubes))};
    }
    result = sizes[static_cast<size_t>(root)];
    return true;
  }

private:
  static uint64_t add(uint64_t a, uint64_t b) { return a >= cap || b >= cap - a ? cap : a + b; }

  // Whether what remains of x, as the process takes its disjoint cubes,
  // comes to equal y (x itself and zero included): the answer in `answer`;
  // false when the work bound passes. With x = u ? a1 : a0:
  // - while the process runs in a1, what remains is u ? r1 : a0, r1 what
  //   remains of a1; when x's test of u goes (r1 reaches a0), what remains
  //   is then what remains of a0;
  // - otherwise, once a1 is done, what remains is not u and r0, r0 what
  //   remains of a0.
  // The flags of the functions after x (those of x's cofactors) are known.
  bool passes(int32_t x0, int32_t y0, bool& answer) {
    std::vector<call>& stack = stack_;
    stack.clear();
    stack.push_back(call{x0, y0, 0});
    bool last = false;  // the answer of the call that ended last
    auto done = [&](bool value) {
      const call c = stack.back();
      stack.pop_back();
      if (c.stage != 0 || !(c.x == c.y || c.y == function_table::zero || c.x < 0))
        answers_[key(c.x, c.y)] = value;
      last = value;
    };
    while (!stack.empty()) {
      if (--work_left_ < 0) return false;
      call& c = stack.back();
      const int32_t x = c.x, y = c.y;
      if (c.stage == 0) {
        if (y == function_table::zero || x == y) {
          done(true);
          continue;
        }
        if (x < 0 || y == function_table::one) {
          done(false);
          continue;
        }
        if (const auto found = answers_.find(key(x, y)); found != answers_.end()) {
          last = found->second;
          stack.pop_back();
          continue;
        }
      }
      const function_table::entry& ex = table_[x];
      const function_table::entry& ey = table_[y];
      const bool merges = merges_[static_cast<size_t>(x)] != 0;
      const bool same_top = ey.index == ex.index;
      if (c.stage == 0) {
        if (ey.index < ex.index) {
          done(false);
        } else if (merges && !same_top) {
          c.stage = 3;
          stack.push_back(call{ex.else_side, y, 0});
        } else if (merges) {
          if (ey.else_side != ex.else_side) {
            done(false);
          } else {
            c.stage = 1;
            stack.push_back(call{ex.then_side, ey.then_side, 0});
          }
        } else if (!same_top) {
          done(false);
        } else if (ey.else_side == ex.else_side) {
          c.stage = 1;
          stack.push_back(call{ex.then_side, ey.then_side, 0});
        } else if (ey.then_side == function_table::zero) {
          c.stage = 2;
          stack.push_back(call{ex.else_side, ey.else_side, 0});
        } else {
          done(false);
        }
      } else if (c.stage == 1) {
        if (merges) {
          // what remains of a1 must reach y's then side before a0, after
          // which the process no longer tests u
          if (!last) {
            done(false);
          } else {
            c.stage = 4;
            stack.push_back(call{ex.else_side, ey.then_side, 0});
          }
        } else if (last) {
          done(true);
        } else if (ey.then_side == function_table::zero) {
          c.stage = 2;
          stack.push_back(call{ex.else_side, ey.else_side, 0});
        } else {
          done(false);
        }
      } else if (c.stage == 2 || c.stage == 3) {
        done(last);
      } else {
        done(!last);
      }
    }
    answer = last;
    return true;
  }

  static uint64_t key(int32_t x, int32_t y) { return (uint64_t(uint32_t(x)) << 32) | uint32_t(y); }

  const function_table& table_;
  int64_t work_left_;
  std::vector<uint8_t> merges_;
  std::unordered_map<uint64_t, bool> answers_;
  // a pair asked and the step it is at (0 before its first question)
  struct call {
    int32_t x, y;
    uint8_t stage;
  };
  std::vector<call> stack_;
};

// Whether the union of cubes is the constant one, by the unate reduction
// (a cube with a literal whose variable appears with one sign only cannot
// help make one) and splits on the most frequent variable of both signs.
class tautology_check {
public:
  using literal = std::pair<int32_t, int>;
  // A list of cubes: each cube's literals in one array, after its start.
  struct cube_list {
    std::vector<literal> literals;
    std::vector<uint32_t> starts;
    size_t size() const { return starts.size(); }
    void add(const literal* first, const literal* last) {
      starts.push_back(static_cast<uint32_t>(literals.size()));
      literals.insert(literals.end(), first, last);
    }
    const literal* begin(size_t k) const { return literals.data() + starts[k]; }
    const literal* end(size_t k) const {
      return literals.data() + (k + 1 < starts.size() ? starts[k + 1] : literals.size());
    }
    void clear() {
      literals.clear();
      starts.clear();
    }
  };

  // positive, negative: by variable rank, zero everywhere (and so again on
  // return)
  tautology_check(std::vector<uint32_t>& positive, std::vector<uint32_t>& negative,
                  cover_step_budget& budget)
      : positive_(positive), negative_(negative), budget_(budget) {}

  // Whether the cubes make one; the list is used up (left in any state).
  // The lists made on the way are kept from one call to the next, each
  // split depth its own, so that the memory they take is asked for once.
  bool is_one(cube_list& cubes) { return is_one_at(cubes, 0); }

  // The cubes of a list that do not contradict variable v = value, without
  // their literal of v, into result (its cubes replaced).
  static void cofactor(const cube_list& cubes, int32_t v, int value, cube_list& result) {
    result.clear();
    for (size_t k = 0; k < cubes.size(); ++k) {
      bool contradicts = false;
      for (const literal* l = cubes.begin(k); l != cubes.end(k); ++l)
        if (l->first == v && l->second != value) contradicts = true;
      if (contradicts) continue;
      result.starts.push_back(static_cast<uint32_t>(result.literals.size()));
      for (const literal* l = cubes.begin(k); l != cubes.end(k); ++l)
        if (l->first != v) result.literals.push_back(*l);
    }
  }

private:
  struct depth_lists {
    cube_list kept, cofactor;
  };

  bool is_one_at(cube_list& cubes, size_t depth) {
    if (lists_.size() <= depth) lists_.emplace_back();
    for (;;) {
      if (cubes.size() == 0) return false;
      budget_.Spend(static_cast<int64_t>(cubes.size() + cubes.literals.size()));
      for (size_t k = 0; k < cubes.size(); ++k)
        if (cubes.begin(k) == cubes.end(k)) return true;
      for (const literal& l : cubes.literals) {
        if (positive_[l.first] == 0 && negative_[l.first] == 0) touched_.push_back(l.first);
        ++(l.second ? positive_ : negative_)[l.first];
      }
      int32_t split = -1;
      uint32_t best = 0;
      for (int32_t v : touched_) {
        if (positive_[v] == 0 || negative_[v] == 0) continue;
        if (positive_[v] + negative_[v] > best) {
          best = positive_[v] + negative_[v];
          split = v;
        }
      }
      cube_list& kept = lists_[depth].kept;
      kept.clear();
      bool removed = false;
      for (size_t k = 0; k < cubes.size(); ++k) {
        bool unate = false;
        for (const literal* l = cubes.begin(k); l != cubes.end(k) && !unate; ++l)
          unate = positive_[l->first] == 0 || negative_[l->first] == 0;
        if (unate)
          removed = true;
        else
          kept.add(cubes.begin(k), cubes.end(k));
      }
      for (int32_t v : touched_) positive_[v] = negative_[v] = 0;
      touched_.clear();
      if (removed) {
        std::swap(cubes, kept);
        continue;
      }
      cube_list& part = lists_[depth].cofactor;
      cofactor(cubes, split, 1, part);
      if (!is_one_at(part, depth + 1)) return false;
      cofactor(cubes, split, 0, lists_[depth].cofactor);
      return is_one_at(lists_[depth].cofactor, depth + 1);
    }
  }

private:
  std::vector<uint32_t>& positive_;  // by variable rank
  std::vector<uint32_t>& negative_;
  std::vector<int32_t> touched_;
  cover_step_budget& budget_;
  std::deque<depth_lists> lists_;  // by split depth; a deque keeps them in place
};

// The fewest steps that listing and widening disjoint cubes of this size
// take: three a literal and one a cube (the path to the cube, its literals,
// and its widening); at most Disjoint_cover_size_cap.
uint64_t least_listing_steps(const lddpp_manager::disjoint_cover_size& size) {
  const uint64_t cap = lddpp_manager::Disjoint_cover_size_cap;
  const uint64_t literal_steps = size.literals >= cap / 3 ? cap : 3 * size.literals;
  return literal_steps >= cap - std::min(size.cubes, cap) ? cap : literal_steps + size.cubes;
}

// The fewest steps the redundancy pass takes over the distinct widened cubes
// met so far: the sum, over each pair of them, of the smaller of their
// weights (a cube's literals plus one).
// - A widened cube is a prime implicant of f. A literal kept was kept
//   because the cube of that moment without it did not imply f; the final
//   cube holds that cube, so without the literal it does not imply f
//   either.
// - Of two distinct primes neither holds the other's literals (the one
//   with fewer literals would hold the other, which would then not be
//   prime). So the scan of the others of a cube k never meets one whose
//   cofactor by k is empty, and it charges every other cube still kept.
// - The cubes after k in the pass's order are all still kept when k is
//   tried (a cube is only dropped on its own turn). So every pair charges
//   at least the weight of its later cube, which is at least the smaller
//   weight. Distinct cubes are never taken out of the list, so the sum only
//   grows as the widening goes on.
// The weights are counted by value in a Fenwick tree, a cube added in time
// logarithmic in the largest weight.
class pair_steps_bound {
public:
  // weights from 1 to variables + 1
  explicit pair_steps_bound(size_t variables)
      : counts_(variables + 2, 0), sums_(variables + 2, 0) {}

  void add(size_t weight) {
    weight = std::min(weight, counts_.size() - 1);
    // the cubes met before: those lighter give their own weight, the others
    // this one's
    const uint64_t lighter = prefix(counts_, weight - 1);
    const uint64_t lighter_sum = prefix(sums_, weight - 1);
    const uint64_t heavier = cubes_ - lighter;
    sum_ = saturated_add(sum_, saturated_add(lighter_sum, saturated_mul(heavier, weight)));
    for (size_t i = weight; i < counts_.size(); i += i & (~i + 1)) {
      ++counts_[i];
      sums_[i] += weight;
    }
    ++cubes_;
  }
  uint64_t sum() const { return sum_; }

private:
  static uint64_t prefix(const std::vector<uint64_t>& tree, size_t i) {
    uint64_t total = 0;
    for (; i > 0; i -= i & (~i + 1)) total += tree[i];
    return total;
  }
  static constexpr uint64_t cap = lddpp_manager::Disjoint_cover_size_cap;
  static uint64_t saturated_add(uint64_t a, uint64_t b) {
    return a >= cap || b >= cap - a ? cap : a + b;
  }
  static uint64_t saturated_mul(uint64_t a, uint64_t b) {
    return a != 0 && b >= cap / a ? cap : a * b;
  }

  std::vector<uint64_t> counts_;  // by weight, as a Fenwick tree
  std::vector<uint64_t> sums_;
  uint64_t cubes_ = 0;
  uint64_t sum_ = 0;
};

// The work the size of a disjoint cover may take before a cover goes on
// without it: in proportion to the table, as the cover's own first steps.
int64_t disjoint_count_work(size_t functions) {
  return (int64_t(1) << 16) + static_cast<int64_t>(functions) * 64;
}

}  // namespace

// Mode 1: the mode-0 cubes, each widened by dropping its literals in
// ascending order index while it still implies f, then the cubes covered by
// the others (those kept before and every one after) dropped, earlier
// positions first. Makes no node.
void lddpp_manager::Expanded_cover_literals(const bdd& f, std::vector<cover_cube>& cubes) {
  cubes.clear();
  cover_step_budget budget(cover_step_bound_);
  // the reading of the guard (if one was read since the last cover) first
  const int64_t reading = reading_steps_;
  // A cover that fails (refused, or out of memory) leaves the manager as it
  // found it: the steps of the reading are still to spend, and the scratch
  // arrays, which it may leave off their neutral values or of unequal
  // sizes, are emptied, to be made again whole by the next cover.
  struct unwind_guard {
    lddpp_manager& m;
    const int64_t reading;
    const int exceptions = std::uncaught_exceptions();
    ~unwind_guard() {
      if (std::uncaught_exceptions() == exceptions) return;
      m.reading_steps_ = reading;
      m.scratch_values_.clear();
      m.scratch_in_implicant_.clear();
      m.scratch_cube_.clear();
      m.scratch_positive_.clear();
      m.scratch_negative_.clear();
    }
  } unwind{*this, reading};
  reading_steps_ = 0;
  budget.Spend(reading);
  const function_table table(bdd_manager, f);
  budget.Spend(static_cast<int64_t>(table.size()));
  // the scratch arrays by the rank of a variable of f grow to the most
  // variables a diagram has had, once
  const size_t variables = table.Variables();
  if (scratch_values_.size() < variables) {
    scratch_values_.resize(variables, 3);  // the widener's "absent"
    scratch_in_implicant_.resize(variables, 0);
    scratch_cube_.resize(variables, -1);
    scratch_positive_.resize(variables, 0);
    scratch_negative_.resize(variables, 0);
  }
  // Listing the disjoint cubes alone takes three steps a literal and one a
  // cube (the path to the cube, its literals, and its widening): when that
  // passes the bound, the cover is refused before any cube is listed.
  disjoint_cover_size size;
  bool size_known = false;
  {
    disjoint_cover_counter counter(table, disjoint_count_work(table.size()));
    if (counter.count(size)) {
      size_known = true;
      if (least_listing_steps(size) > static_cast<uint64_t>(std::max<int64_t>(budget.Left(), 0)))
        throw cover_too_large();
    }
  }
  // Each widened cube is kept once, with the position of its last copy: a
  // cube that comes again later is covered by that later copy, so only the
  // last copy of each cube can stay. What the distinct cubes hold is
  // bounded, which ends a cover of too many cubes early, in bounded memory.
  std::vector<cover_cube> widened;
  std::vector<size_t> last_position;
  {
    cover_step_budget kept_literals(cover_literal_bound_);
    std::unordered_map<size_t, std::vector<size_t>> distinct_by_hash;
    disjoint_cubes disjoint(table, budget);
    cube_widener widener(table, scratch_values_, scratch_in_implicant_, budget);
    cover_cube literals;
    // the distinct widened cubes met last: the next disjoint cubes often
    // lie in one of them, and each literal of theirs outside it then goes
    // untested
    std::vector<size_t> recent;  // at most recent_bound, the latest last
    constexpr size_t recent_bound = 64;
    auto used = [&](size_t d) {
      budget.Spend(static_cast<int64_t>(recent.size()));
      const auto at = std::find(recent.begin(), recent.end(), d);
      if (at != recent.end())
        recent.erase(at);
      else if (recent.size() == recent_bound)
        recent.erase(recent.begin());
      recent.push_back(d);
    };
    // what is left of the disjoint cover once a cube is listed (when known)
    disjoint_cover_size unlisted = size;
    pair_steps_bound pairs(variables);
    for (size_t position = 0; disjoint.next(literals); ++position) {
      budget.Spend(static_cast<int64_t>(literals.size()));
      if (size_known) {
        unlisted.cubes -= std::min<uint64_t>(unlisted.cubes, 1);
        unlisted.literals -= std::min<uint64_t>(unlisted.literals, literals.size());
      }
      widener.widen(literals, widened, recent);
      size_t hash = literals.size();
      for (const auto& l : literals)
        hash = hash * 1000003u + static_cast<size_t>(l.first) * 2 + static_cast<size_t>(l.second);
      std::vector<size_t>& same_hash = distinct_by_hash[hash];
      bool known = false;
      for (size_t d : same_hash) {
        budget.Spend(static_cast<int64_t>(literals.size()));
        if (widened[d] == literals) {
          last_position[d] = position;
          used(d);
          known = true;
          break;
        }
      }
      if (known) continue;
      kept_literals.Spend(static_cast<int64_t>(literals.size()) + 1);
      // the redundancy pass is sure to pass the bound (see pair_steps_bound)
      pairs.add(literals.size() + 1);
      const uint64_t unlisted_steps = size_known ? least_listing_steps(unlisted) : 0;
      const uint64_t left = static_cast<uint64_t>(std::max<int64_t>(budget.Left(), 0));
      if (pairs.sum() > left || unlisted_steps > left - pairs.sum()) throw cover_too_large();
      used(widened.size());
      same_hash.push_back(widened.size());
      widened.push_back(literals);
      last_position.push_back(position);
    }
  }

  // Cube k goes when the others cover it: when their cofactors by cube k
  // (those that do not contradict it, without its literals) make one. The
  // others of a last copy are the last copies before it that were kept and
  // every last copy after it.
  const size_t n = widened.size();
  std::vector<size_t> last_copies(n);
  for (size_t d = 0; d < n; ++d) last_copies[d] = d;
  std::sort(last_copies.begin(), last_copies.end(),
            [&](size_t a, size_t b) { return last_position[a] < last_position[b]; });
  std::vector<char> kept(n, 1);
  std::vector<int8_t>& value = scratch_cube_;
  tautology_check tautology(scratch_positive_, scratch_negative_, budget);
  tautology_check::cube_list others;  // its memory serves every cube
  for (size_t k : last_copies) {
    for (const auto& l : widened[k]) value[l.first] = static_cast<int8_t>(l.second);
    others.clear();
    bool covered = false;
    int64_t steps = 0;
    for (size_t j : last_copies) {
      if (covered) break;
      if (j == k || !kept[j]) continue;
      steps += static_cast<int64_t>(widened[j].size()) + 1;
      bool contradicts = false;
      for (const auto& l : widened[j])
        if (value[l.first] >= 0 && value[l.first] != l.second) contradicts = true;
      if (contradicts) continue;
      others.starts.push_back(static_cast<uint32_t>(others.literals.size()));
      for (const auto& l : widened[j])
        if (value[l.first] < 0) others.literals.push_back(l);
      covered = others.begin(others.size() - 1) == others.end(others.size() - 1);
    }
    for (const auto& l : widened[k]) value[l.first] = -1;
    budget.Spend(steps);
    if (covered || tautology.is_one(others)) kept[k] = 0;
  }
  // the room of the cubes first: the moves that follow cannot fail
  cubes.reserve(static_cast<size_t>(std::count(kept.begin(), kept.end(), 1)));
  for (size_t k : last_copies) {
    if (!kept[k]) continue;
    for (auto& l : widened[k]) l.first = table.Order_index(l.first);
    cubes.push_back(std::move(widened[k]));
  }
}

lddpp_manager::disjoint_cover_size lddpp_manager::Disjoint_cover_size(const bdd& f) {
  disjoint_cover_size size;
  if (f.node() == bdd_manager.Bdd_node_one()) {
    if (!bdd_manager.Bdd_is_zero_tautologic(f)) size.cubes = 1;
    return size;
  }
  const function_table table(bdd_manager, f);
  disjoint_cover_counter counter(table, std::numeric_limits<int64_t>::max());
  counter.count(size);
  return size;
}

// The list of Expanded_cover_literals as cubes; a constant gives itself.
// The list is replaced only once the cover is whole.
void lddpp_manager::Expanded_cover(const bdd& f, std::list<bdd>& cubes) {
  std::list<bdd> cover;
  if (f.node() == bdd_manager.Bdd_node_one()) {
    cover.push_back(f);
  } else {
    std::vector<cover_cube> literals;
    Expanded_cover_literals(f, literals);
    for (const cover_cube& cube : literals) cover.push_back(bdd_manager.Bdd_cube_of_literals(cube));
  }
  cubes.swap(cover);
}

void lddpp_manager::Cover(const bdd& f, std::list<bdd>& cubes, int mode) {
  const bool ours = f.manager_ref() == &bdd_manager && f.node() != nullptr;
  // The fixed covers of mode 3 are functions of the first four variables:
  // with fewer variables none of them exists, so none can be f, which gets
  // the mode-2 cover as every function that matches none of them does.
  if (mode == 3 && ours && bdd_manager.Nb_vars() < 4) mode = 2;
  // Another manager's handle (or none) is left to the BDD manager's own
  // check, which reports it and ends the program.
  if (mode != 1 || !ours) {
    bdd_manager.Bdd_sop(f, cubes, mode);
    return;
  }
  Expanded_cover(f, cubes);
}

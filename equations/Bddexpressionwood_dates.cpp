// Bddexpressionwood_dates.cpp: causality dates and emission order.
//
// The early date of an equation is its level counted from the inputs, the
// late date of a variable its level counted towards the outputs. Without a
// combinational cycle both are longest paths, found in one pass in
// topological order. With a cycle the dates are raised by the propagations
// below until the number of levels passes twice the number of variables;
// the equations whose dates went past the number of variables are looping.
// The propagations keep their own stacks, so that chains as long as the
// netlist never deepen the call stack.
#include <iostream>
#include <vector>

#include "Bddexpression.h"

int32_t PERT(Bddexpressionwood* w) { return w->compute_dates(); }

// ---------------------------------------------------------------------------
// The propagations

namespace {
struct Frame {
  int32_t node;
  int32_t depth;
  index_set::const_iterator next;
};
}  // namespace

void Bddexpressionwood::early_propagation(int32_t i, int32_t depth) {
  const int32_t n = nb_bdd_vars;
  std::vector<Frame> stack;
  // Raises the date of i to depth; true when its readers are to follow.
  auto enter = [&](int32_t node, int32_t d) {
    Bddexpression* e = (node >= 0 && node < n) ? exp_table[node] : nullptr;
    if (!e || e->EarlyDate >= d) return;
    e->EarlyDate = d;
    if (nb_level < d + 1) nb_level = d + 1;
    if (int64_t(nb_level) > 2 * int64_t(n)) return;
    stack.push_back(Frame{node, d, users[node].begin()});
  };
  enter(i, depth);
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next == users[f.node].end()) {
      stack.pop_back();
      continue;
    }
    int32_t u = *f.next++;
    int32_t d = f.depth + 1;
    if (u < n) enter(u, d);
  }
}

void Bddexpressionwood::late_propagation(int32_t i, int32_t depth) {
  const int32_t n = nb_bdd_vars;
  std::vector<Frame> stack;
  auto enter = [&](int32_t node, int32_t d) {
    if (node < 0 || node >= n) return;
    int32_t a = LateDate[node];
    if (a >= d && a != 0) return;
    LateDate[node] = d;
    if (nb_level < d + 1) nb_level = d + 1;
    Bddexpression* e = exp_table[node];
    if (!e || int64_t(nb_level) > 2 * int64_t(n)) return;
    stack.push_back(Frame{node, d, e->dependances.begin()});
  };
  enter(i, depth);
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next == exp_table[f.node]->dependances.end()) {
      stack.pop_back();
      continue;
    }
    int32_t dep = *f.next++;
    int32_t d = f.depth + 1;
    if (dep < n) enter(dep, d);
  }
}

// Steps of the dating for one index: the readers' early dates, the level of
// an equation nobody reads, the late dates of what the equation reads.
void Bddexpressionwood::Date_step(int32_t i, bool incremental) {
  const int32_t n = nb_bdd_vars;
  if (!users[i].empty()) {
    for (int32_t u : users[i]) {
      if (u < n) {
        int32_t s = exp_table[i] ? exp_table[i]->EarlyDate + 1 : 1;
        early_propagation(u, s);
      } else if (incremental) {
        std::cerr << "ERREUR dans compute_date(list ident): numero de variables trop grand :"
                  << u << ">= " << n << "\n";
      } else {
        std::cerr << "ERREUR dans compute_date(): nombre de variables trop grand :" << u
                  << ">= " << n << "\n";
      }
    }
  } else if (exp_table[i] && nb_level <= exp_table[i]->EarlyDate) {
    nb_level = exp_table[i]->EarlyDate + 1;
  }
  if (Bddexpression* e = exp_table[i]) {
    std::vector<int32_t> reads(e->dependances.begin(), e->dependances.end());
    for (int32_t d : reads)
      if (d < n) late_propagation(d, e->getLateDate() + 1);
  }
}

// ---------------------------------------------------------------------------
// Read sets gathered

namespace {

// Index sets of the indices below n in one array: those of v at
// lists[first[v]] to lists[first[v + 1]]. The walks over the forest go from
// equation to equation all over memory and would wait on each set in turn;
// the gathering goes through the indices in order and asks for the sets
// some indices ahead, and the walks then read the array.
struct Index_lists {
  std::vector<int32_t> first, lists;
  const int32_t* begin(int32_t v) const { return lists.data() + first[size_t(v)]; }
  const int32_t* end(int32_t v) const { return lists.data() + first[size_t(v) + 1]; }
  bool empty(int32_t v) const { return first[size_t(v)] == first[size_t(v) + 1]; }
};

// set_of(v) gives the set of v or null; keep(i) whether an element goes in.
template <class Set_of, class Keep>
Index_lists Gather(int32_t n, Set_of set_of, Keep keep) {
  constexpr int32_t ahead = 32;  // a step is short: a fetch takes many
  Index_lists gathered;
  gathered.first.assign(size_t(n) + 1, 0);
  for (int32_t v = 0; v < n; ++v) {
    if (v + ahead < n)
      if (const index_set* set = set_of(v + ahead)) __builtin_prefetch(set);
    if (v + ahead / 2 < n)
      if (const index_set* set = set_of(v + ahead / 2))
        if (!set->empty()) __builtin_prefetch(set->data());
    gathered.first[size_t(v)] = int32_t(gathered.lists.size());
    if (const index_set* set = set_of(v))
      for (int32_t i : *set)
        if (keep(i)) gathered.lists.push_back(i);
  }
  gathered.first[size_t(n)] = int32_t(gathered.lists.size());
  return gathered;
}

// What the equations read, only the indices from 0 to n - 1.
Index_lists Gather_reads(const std::vector<Bddexpression*>& table, int32_t n) {
  return Gather(
      n, [&](int32_t v) { return table[size_t(v)] ? &table[size_t(v)]->dependances : nullptr; },
      [n](int32_t d) { return d >= 0 && d < n; });
}

// Who reads each index, every element.
Index_lists Gather_users(const std::vector<index_set>& users, int32_t n) {
  return Gather(
      n, [&](int32_t v) { return &users[size_t(v)]; }, [](int32_t) { return true; });
}

}  // namespace

// ---------------------------------------------------------------------------
// One pass in topological order

// The dates of an acyclic forest: every early date is the largest of its
// starting value, 1 for a variable without equation that it reads and one
// more than the early date of an equation that it reads; every late date
// the largest of 0 and one more than the late date of an equation reading
// it. The levels count every date that the propagations would have set.
// Gives up, changing nothing, on a cycle or when the levels would pass the
// bound at which the propagations stop.
bool Bddexpressionwood::Date_in_topological_order() {
  const int32_t n = nb_bdd_vars;
  constexpr int32_t ahead = 32;  // how far the scans of the table ask ahead
  std::vector<int32_t> early(n, 0), pending(n, 0), order;
  order.reserve(n);
  int32_t equations = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (i + ahead < n && exp_table[size_t(i + ahead)])
      __builtin_prefetch(&exp_table[size_t(i + ahead)]->EarlyDate);
    if (exp_table[i]) {
      early[i] = exp_table[i]->EarlyDate;
      ++equations;
    }
  }
  const std::vector<int32_t> given = early;  // the early dates as they stand
  const Index_lists readers = Gather_users(users, n);
  // Early dates: edges from a variable to its readers that have equations.
  for (int32_t i = 0; i < n; ++i)
    for (const int32_t* r = readers.begin(i); r != readers.end(i); ++r) {
      const int32_t u = *r;
      if (u >= n || !exp_table[u]) continue;
      if (exp_table[i]) {
        ++pending[u];
      } else if (early[u] < 1) {
        early[u] = 1;
      }
    }
  for (int32_t i = 0; i < n; ++i)
    if (exp_table[i] && pending[i] == 0) order.push_back(i);
  for (size_t k = 0; k < order.size(); ++k) {
    int32_t i = order[k];
    int64_t s = int64_t(early[i]) + 1;
    for (const int32_t* r = readers.begin(i); r != readers.end(i); ++r) {
      const int32_t u = *r;
      if (u >= n || !exp_table[u]) continue;
      if (early[u] < s) early[u] = static_cast<int32_t>(s);
      if (--pending[u] == 0) order.push_back(u);
    }
  }
  if (static_cast<int32_t>(order.size()) != equations) return false;
  // Late dates: edges from an equation to what it reads.
  const Index_lists reads = Gather_reads(exp_table, n);
  std::vector<int32_t> late(n, 0);
  order.clear();
  for (int32_t d : reads.lists)
    if (exp_table[d]) ++pending[d];
  for (int32_t i = 0; i < n; ++i)
    if (exp_table[i] && pending[i] == 0) order.push_back(i);
  for (size_t k = 0; k < order.size(); ++k) {
    int32_t i = order[k];
    int32_t s = late[i] + 1;
    for (const int32_t* r = reads.begin(i); r != reads.end(i); ++r) {
      const int32_t d = *r;
      if (late[d] < s) late[d] = s;
      if (exp_table[d] && --pending[d] == 0) order.push_back(d);
    }
  }
  if (static_cast<int32_t>(order.size()) != equations) return false;
  // The levels.
  int64_t levels = nb_level;
  for (int32_t i = 0; i < n; ++i) {
    if (exp_table[i])
      if (early[i] > given[i] || readers.empty(i))
        levels = std::max<int64_t>(levels, int64_t(early[i]) + 1);
    if (late[i] > 0) levels = std::max<int64_t>(levels, int64_t(late[i]) + 1);
  }
  if (levels > 2 * int64_t(n)) return false;
  for (int32_t i = 0; i < n; ++i) {
    for (const int32_t* r = readers.begin(i); r != readers.end(i); ++r)
      if (*r >= n)
        std::cerr << "ERREUR dans compute_date(): nombre de variables trop grand :" << *r
                  << ">= " << n << "\n";
    if (i + ahead < n && exp_table[size_t(i + ahead)])
      __builtin_prefetch(&exp_table[size_t(i + ahead)]->EarlyDate, 1);
    if (exp_table[i]) exp_table[i]->EarlyDate = early[i];
    LateDate[i] = late[i];
  }
  nb_level = static_cast<int32_t>(levels);
  return true;
}

// ---------------------------------------------------------------------------
// Dating

int32_t Bddexpressionwood::compute_dates() {
  update_bdd_vars();
  const int32_t n = nb_bdd_vars;
  if (nb_level != 0 || n <= 0) return nb_level;
  for (int32_t i = 0; i < n; ++i) LateDate[i] = 0;
  if (Date_in_topological_order()) return nb_level;
  for (int32_t i = 0; i < n; ++i) Date_step(i, false);
  return nb_level;
}

int32_t Bddexpressionwood::compute_dates(std::list<int32_t>& ids) {
  update_bdd_vars();
  if (nb_level <= 0) {
    nb_level = compute_dates();
    return nb_level;
  }
  for (int32_t i : ids)
    if (i >= 0 && i < nb_bdd_vars) Date_step(i, true);
  return nb_level;
}

std::list<int32_t> Bddexpressionwood::loop_detection() {
  if (nb_level == 0) compute_dates();
  std::list<int32_t> loops;
  const int32_t n = nb_bdd_vars;
  if (nb_level <= n) return loops;
  for (int32_t i = 0; i < n; ++i)
    if (exp_table[i] && (exp_table[i]->EarlyDate > n || LateDate[i] > n)) loops.push_back(i);
  return loops;
}

// ---------------------------------------------------------------------------
// Emission orders: a bucket per level, indices ascending inside a bucket.

namespace {
// The indices by ascending level (descending when asked), each level in the
// order given: a bucket sort.
std::vector<int32_t> By_level(int32_t levels, const std::vector<int32_t>& index,
                              const std::vector<int32_t>& level, bool descending) {
  std::vector<int32_t> start(size_t(levels) + 2, 0);
  for (int32_t l : level) ++start[size_t(l) + 1];
  for (size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
  std::vector<int32_t> sorted(index.size());
  for (size_t k = 0; k < index.size(); ++k) sorted[start[size_t(level[k])]++] = index[k];
  if (!descending) return sorted;
  // start[l] is now the end of bucket l; walk the buckets from the top.
  std::vector<int32_t> result;
  result.reserve(sorted.size());
  for (int32_t l = levels; l >= 0; --l) {
    int32_t begin = l == 0 ? 0 : start[size_t(l) - 1];
    for (int32_t k = begin; k < start[size_t(l)]; ++k) result.push_back(sorted[size_t(k)]);
  }
  return result;
}
}  // namespace

std::vector<int32_t> Bddexpressionwood::emission_order() const {
  constexpr int32_t ahead = 32;  // a step is short: a fetch takes many
  std::vector<int32_t> index, level;
  index.reserve(size_t(std::max(nb_bdd_vars, 0)));
  level.reserve(size_t(std::max(nb_bdd_vars, 0)));
  for (int32_t i = 0; i < nb_bdd_vars; ++i) {
    // the equations lie apart in memory: the date of one some indices ahead
    // is asked for while this one is read
    if (i + ahead < nb_bdd_vars && exp_table[size_t(i + ahead)])
      __builtin_prefetch(&exp_table[size_t(i + ahead)]->EarlyDate);
    Bddexpression* e = exp_table[i];
    if (e && e->EarlyDate >= 0 && e->EarlyDate <= nb_level) {
      index.push_back(i);
      level.push_back(e->EarlyDate);
    }
  }
  return By_level(std::max(nb_level, 0), index, level, false);
}

std::list<int32_t> Bddexpressionwood::earliest_sort() const {
  const std::vector<int32_t> order = emission_order();
  return std::list<int32_t>(order.begin(), order.end());
}

std::list<int32_t> Bddexpressionwood::latest_sort() const {
  std::vector<int32_t> index, level;
  for (int32_t i = 0; i < nb_bdd_vars; ++i) {
    if (exp_table[i] && LateDate[i] >= 0 && LateDate[i] <= nb_level) {
      index.push_back(i);
      level.push_back(LateDate[i]);
    }
  }
  const std::vector<int32_t> order = By_level(std::max(nb_level, 0), index, level, true);
  return std::list<int32_t>(order.begin(), order.end());
}

// ---------------------------------------------------------------------------
// Combinational cycles

// Strongly connected components of the equations (edges from an equation
// to the equations it reads), by Tarjan's walk on an explicit stack.
std::list<String> Bddexpressionwood::cycle_names() {
  update_bdd_vars();
  const int32_t n = nb_bdd_vars;
  // the walk reads the edges gathered in one array
  const Index_lists reads = Gather_reads(exp_table, n);

  struct Step {
    int32_t node;
    int32_t next;  // position in reads of the next edge to follow
  };
  std::vector<int32_t> number(n, -1), low(n, 0);
  std::vector<char> on_stack(n, 0), looping(n, 0);
  std::vector<int32_t> component;
  std::vector<Step> walk;
  int32_t counter = 0;
  for (int32_t root = 0; root < n; ++root) {
    if (!exp_table[root] || number[root] >= 0) continue;
    auto enter = [&](int32_t v) {
      number[v] = low[v] = counter++;
      component.push_back(v);
      on_stack[v] = 1;
      walk.push_back(Step{v, reads.first[size_t(v)]});
    };
    enter(root);
    while (!walk.empty()) {
      Step& f = walk.back();
      int32_t v = f.node;
      if (f.next != reads.first[size_t(v) + 1]) {
        int32_t d = reads.lists[size_t(f.next++)];
        if (!exp_table[d]) continue;
        if (d == v) looping[v] = 1;
        if (number[d] < 0) {
          enter(d);
        } else if (on_stack[d] && number[d] < low[v]) {
          low[v] = number[d];
        }
        continue;
      }
      walk.pop_back();
      if (!walk.empty()) {
        int32_t parent = walk.back().node;
        if (low[v] < low[parent]) low[parent] = low[v];
      }
      if (low[v] == number[v]) {
        size_t size = 0;
        std::vector<int32_t> members;
        int32_t w;
        do {
          w = component.back();
          component.pop_back();
          on_stack[w] = 0;
          members.push_back(w);
          ++size;
        } while (w != v);
        if (size > 1)
          for (int32_t m : members) looping[m] = 1;
      }
    }
  }
  std::list<String> names;
  for (int32_t i = 0; i < n; ++i)
    if (looping[i]) names.push_back(exp_table[i]->name);
  return names;
}

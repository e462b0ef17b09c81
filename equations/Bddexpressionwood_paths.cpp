// Bddexpressionwood_paths.cpp: dependence closures and critical paths.
//
// The closures follow each variable once. The critical paths are the
// heaviest chains of equation weights above (through what an equation
// reads) or below (through its readers) a variable. On the part of the
// forest that a walk reaches, when it holds no cycle and its chains are
// shorter than the depth bound, they are longest paths computed once per
// equation; otherwise the walk runs in full, since past the depth bound it
// warns (downwards) or composes the equations it meets into their readers
// (upwards). Every walk keeps its own stack.
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <vector>

#include "Bddexpression.h"
#include "list_long.h"
#include "scratch_lease.h"

// ---------------------------------------------------------------------------
// Closures

std::set<int32_t> Bddexpressionwood::up_dependances(int32_t i, int32_t depth,
                                                     std::set<int32_t>& acc) {
  struct Step {
    std::vector<int32_t> reads;
    size_t next;
    int32_t depth;
  };
  std::set<int32_t> result(acc);
  std::vector<Step> stack;
  auto enter = [&](int32_t v, int32_t d) {
    if (!Has_equation(v)) return;
    const index_set& r = exp_table[v]->dependances;
    stack.push_back(Step{std::vector<int32_t>(r.begin(), r.end()), 0, d});
  };
  enter(i, depth);
  while (!stack.empty()) {
    Step& s = stack.back();
    if (s.next == s.reads.size()) {
      stack.pop_back();
      continue;
    }
    int32_t d = s.reads[s.next++];
    int32_t level = s.depth;
    if (!result.insert(d).second) continue;
    if (level >= nb_bdd_vars) {
      std::cerr << "WARNING in Bddexpressionwood::up_dependances():\n"
                << "   possible infinite recursion due to a signals cycle\n";
      continue;
    }
    enter(d, level + 1);
  }
  return result;
}

std::set<int32_t> Bddexpressionwood::down_dependances(int32_t i, int32_t depth,
                                                       std::set<int32_t>& acc) {
  struct Step {
    int32_t node;
    int32_t depth;
    index_set::const_iterator next;
  };
  std::set<int32_t> result(acc);
  std::vector<Step> stack;
  if (i >= 0 && i < length) stack.push_back(Step{i, depth, users[i].begin()});
  while (!stack.empty()) {
    Step& s = stack.back();
    if (s.next == users[s.node].end()) {
      stack.pop_back();
      continue;
    }
    int32_t u = *s.next++;
    int32_t level = s.depth;
    if (!result.insert(u).second) continue;
    if (level >= nb_bdd_vars) {
      std::cerr << "WARNING in Bddexpressionwood::down_dependances():\n"
                << "   possible infinite recusion due to a signals cycle\n";
      continue;
    }
    if (u >= 0 && u < length) stack.push_back(Step{u, level + 1, users[u].begin()});
  }
  return result;
}

// ---------------------------------------------------------------------------
// The reachable part of the dependence graph

// Per-walk state by index: a walk number tells which entries are current.
// The forest keeps one from walk to walk (see scratch_lease.h).
struct path_reach {
  std::vector<uint32_t> walk;   // the walk that last reached the index
  std::vector<char> state;      // 1 open, 2 done
  std::vector<int64_t> weight;  // heaviest chain from the index, itself included
  std::vector<int32_t> edges;   // longest chain from the index, in edges
  uint32_t current = 0;
};

void forest_scratch_free::operator()(path_reach* p) const { delete p; }

using reach_lease = scratch_lease<path_reach, forest_scratch_free>;

// Explores the equations reachable from `start`, downwards through the
// readers or upwards through the reads, children first; on return, for each
// reached index, `weight` holds its own weight plus the heaviest positive
// chain below it and `edges` the length of its longest chain. False when the
// explored part holds a cycle.
static bool Explore(Bddexpressionwood& w, path_reach& r, int32_t start, bool down) {
  const int32_t n = w.nb_bdd_vars;
  // Each table grows on its own: after a growth that failed part-way, the
  // next walk grows those still short.
  auto cover = [n](auto& table) {
    if (table.size() < size_t(n)) table.resize(size_t(n), 0);
  };
  cover(r.walk);
  cover(r.state);
  cover(r.weight);
  cover(r.edges);
  if (++r.current == 0) {
    std::fill(r.walk.begin(), r.walk.end(), 0);
    r.current = 1;
  }
  auto children = [&](int32_t v) -> const index_set* {
    if (down) return &w.users[v];
    return w.exp_table[v] ? &w.exp_table[v]->dependances : nullptr;
  };
  auto counts = [&](int32_t c) { return c >= 0 && c < n && w.exp_table[c] != nullptr; };
  struct Step {
    int32_t node;
    index_set::const_iterator next, end;
  };
  static const index_set none;
  std::vector<Step> stack;
  auto open = [&](int32_t v) {
    r.walk[v] = r.current;
    r.state[v] = 1;
    r.weight[v] = 0;
    r.edges[v] = 0;
    const index_set* c = children(v);
    if (!c) c = &none;
    stack.push_back(Step{v, c->begin(), c->end()});
  };
  open(start);
  while (!stack.empty()) {
    Step& s = stack.back();
    int32_t v = s.node;
    if (s.next != s.end) {
      int32_t c = *s.next++;
      if (!counts(c)) continue;
      if (r.walk[c] != r.current) {
        open(c);
        continue;
      }
      if (r.state[c] == 1) return false;
      int64_t chain = r.weight[c] + w.exp_table[c]->W;
      if (chain > r.weight[v]) r.weight[v] = chain;
      if (r.edges[c] + 1 > r.edges[v]) r.edges[v] = r.edges[c] + 1;
      continue;
    }
    // Children done: weight[v] holds the heaviest positive chain below v.
    r.state[v] = 2;
    stack.pop_back();
    if (!stack.empty()) {
      int32_t parent = stack.back().node;
      int64_t chain = r.weight[v] + w.exp_table[v]->W;
      if (chain > r.weight[parent]) r.weight[parent] = chain;
      if (r.edges[v] + 1 > r.edges[parent]) r.edges[parent] = r.edges[v] + 1;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// Critical paths

int32_t Bddexpressionwood::up_critical_path(int32_t i, int32_t depth, int32_t w) {
  if (!Has_equation(i)) return w;
  reach_lease lease(reach_scratch_);
  path_reach& r = *lease;
  // A walk that stays acyclic and shallower than the bound only returns
  // its weight.
  if (Explore(*this, r, i, false) && int64_t(depth) + r.edges[i] < nb_bdd_vars)
    return static_cast<int32_t>(uint32_t(int64_t(w) + exp_table[i]->W + r.weight[i]));
  struct Step {
    int32_t w, c, depth;
    std::vector<int32_t> reads;
    size_t next;
    int64_t best;
  };
  std::vector<Step> stack;
  auto enter = [&](int32_t v, int32_t d, int32_t weight) {
    Bddexpression* e = exp_table[v];
    int32_t c = e->W;
    std::vector<int32_t> reads(e->dependances.begin(), e->dependances.end());
    if (d >= nb_bdd_vars) useless_local(v);
    stack.push_back(Step{weight, c, d, std::move(reads), 0, c});
  };
  enter(i, depth, w);
  int64_t result = w;
  while (!stack.empty()) {
    Step& s = stack.back();
    if (s.next < s.reads.size()) {
      int32_t d = s.reads[s.next++];
      if (Has_equation(d)) {
        int32_t level = s.depth + 1, c = s.c;
        enter(d, level, c);
      }
      continue;
    }
    int64_t value = int64_t(s.w) + s.best;
    stack.pop_back();
    if (stack.empty()) {
      result = value;
    } else if (value > stack.back().best) {
      stack.back().best = value;
    }
  }
  return static_cast<int32_t>(uint32_t(result));
}

int32_t Bddexpressionwood::down_critical_path(int32_t i, int32_t depth, int32_t w) {
  if (i < 0 || i >= length) return w;
  reach_lease lease(reach_scratch_);
  path_reach& r = *lease;
  if (i < nb_bdd_vars && Explore(*this, r, i, true) &&
      (r.edges[i] == 0 || int64_t(depth) + r.edges[i] - 1 < nb_bdd_vars))
    return static_cast<int32_t>(uint32_t(int64_t(w) + r.weight[i]));
  struct Step {
    int32_t node, w, depth;
    index_set::const_iterator next;
    int64_t best;
  };
  std::vector<Step> stack;
  stack.push_back(Step{i, w, depth, users[i].begin(), 0});
  int64_t result = w;
  while (!stack.empty()) {
    Step& s = stack.back();
    if (s.next != users[s.node].end()) {
      int32_t u = *s.next++;
      if (!Has_equation(u)) continue;
      if (s.depth < nb_bdd_vars) {
        int32_t level = s.depth + 1;
        stack.push_back(Step{u, exp_table[u]->W, level, users[u].begin(), 0});
      } else {
        std::cerr << "WARNING in Bddexpressionwood::down_critical_path():\n"
                  << "   possible infinite recursion due to a signals cycle\n";
      }
      continue;
    }
    int64_t value = int64_t(s.w) + s.best;
    stack.pop_back();
    if (stack.empty()) {
      result = value;
    } else if (value > stack.back().best) {
      stack.back().best = value;
    }
  }
  return static_cast<int32_t>(uint32_t(result));
}

// ---------------------------------------------------------------------------
// A local made useless

void Bddexpressionwood::useless_local(int32_t i) {
  if (!Has_equation(i)) return;
  Bddexpression* e = exp_table[i];
  if (users[i].empty() || e->dependances.empty()) return;
  e->internal_build_dependances();
  if (e->dependances.count(i)) {
    std::cerr << "ERROR: detected self-dependance about variable : " << i << " !!!\n"
              << "in associated expression: " << *e << "\n\n"
              << "in associated wood:\n"
              << *this << "\n";
    std::exit(1);
  }
  // Only a reader with a right member can take e's; an abstract reader (or
  // any reader when e is abstract) goes on reading i.
  const bool composable = e->BddExp.manager && e->BddExp.top_node && !e->abstraction;
  std::vector<int32_t> readers, kept;
  for (int32_t u : users[i]) {
    Bddexpression* eu = (u >= 0 && u < nb_bdd_vars) ? exp_table[u] : nullptr;
    if (!eu) continue;  // reads nothing: no reader
    if (composable && !eu->abstraction && eu->BddExp.top_node) {
      readers.push_back(u);
    } else {
      kept.push_back(u);
    }
  }
  // The readers' new members and reads are made aside, with room in the
  // users table for the reads they gain; then they are taken by steps that
  // cannot fail, so that a failure leaves the forest as it was. The members
  // are composed once some read of e lies in the tables.
  bool composes = false;
  for (int32_t d : e->dependances) composes = composes || (d >= 0 && d < nb_bdd_vars);
  std::vector<bdd> members(readers.size());
  std::vector<index_set> before(readers.size()), now(readers.size());
  std::map<int32_t, size_t> gained;
  for (size_t k = 0; k < readers.size(); ++k) {
    Bddexpression* eu = exp_table[readers[k]];
    before[k] = eu->dependances;
    if (composes) {
      members[k] = manager->Bdd_compose(eu->BddExp, e->BddVar, e->BddExp);
      eu->Read_dependances(manager, now[k], &members[k]);
    } else {
      members[k] = eu->BddExp;
      now[k] = before[k];
    }
    for (int32_t x : now[k])
      if (x >= 0 && x < nb_bdd_vars && !users[x].count(readers[k])) ++gained[x];
  }
  for (const auto& [x, count] : gained) users[x].reserve_more(count);
  index_set left(kept.begin(), kept.end());
  for (size_t k = 0; k < readers.size(); ++k) {
    const int32_t u = readers[k];
    Bddexpression* eu = exp_table[u];
    eu->BddExp = members[k];
    eu->dependances.swap(now[k]);
    // The users table follows each reader's reads exactly (a composition
    // may also drop reads that cancel out).
    for (int32_t x : before[k])
      if (!eu->dependances.count(x) && x >= 0 && x < nb_bdd_vars) users[x].erase(u);
    for (int32_t x : eu->dependances)
      if (x >= 0 && x < nb_bdd_vars) users[x].insert(u);
  }
  users[i].swap(left);
}

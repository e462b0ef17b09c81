// Bddexpressionwood_loops.cpp: loop breaking by Shannon expansion.
//
// An equation expanded on a variable v becomes ite(v, true copy, false
// copy), the copies holding its two cofactors. The loop expands every
// looping equation on the candidate that most of them read, then makes the
// copies of each value read the copies of the same value, until no cycle is
// left or no candidate is left. A cycle that no candidate can cut is passed
// over (with the equations that read it and are on no other cycle) while the
// others are cut; the status then tells that a cycle remains.
#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "Bddexpression.h"

// ---------------------------------------------------------------------------
// Names

String Bddexpressionwood::Free_var_name(const String& base) const {
  auto taken = [this](const String& name) {
    if (manager->Index_var_by_name(name) >= 0) return true;
    if (current_names_) return current_names_->count(name) > 0;
    for (int32_t id = 0; id < manager->Nb_vars(); ++id)
      if (manager->Var_name(id) == name) return true;
    return false;
  };
  String chosen = base;
  for (uint64_t k = 1; chosen.empty() || taken(chosen); ++k) chosen = base + "_" + std::to_string(k);
  if (current_names_) current_names_->insert(chosen);
  return chosen;
}

void Bddexpressionwood::Keep_current_names(std::unordered_set<std::string>& names) {
  names.clear();
  for (int32_t id = 0; id < manager->Nb_vars(); ++id) names.insert(manager->Var_name(id));
  current_names_ = &names;
}

// ---------------------------------------------------------------------------
// One expansion

void Bddexpression::Shannon_expand(int32_t a, int32_t& out_true, int32_t& out_false) {
  out_true = out_false = -3;
  if (!wood || !wood->manager) return;
  bddpp_manager* m = wood->manager;
  if (abstraction || !BddExp.manager || !BddExp.top_node) return;
  if (a < 0 || a >= m->Nb_vars()) return;
  bdd v = m->Bdd_var_by_index(a);
  bdd nv = m->Bdd_not(v);
  String s = m->Name_var_by_index(a);
  bdd x_true = wood->New_var_last(wood->Free_var_name(name + "_" + s));
  bdd x_false = wood->New_var_last(wood->Free_var_name(name + "_not" + s));
  bdd f1 = m->Bdd_cube_reduce(BddExp, v);
  bdd f0 = m->Bdd_cube_reduce(BddExp, nv);
  new Bddexpression(wood, x_true, f1, 0, 0);
  new Bddexpression(wood, x_false, f0, 0, 0);
  bdd expanded = m->Bdd_ite(v, x_true, x_false);
  setBddExp(expanded, 0, 0);
  out_true = m->Index_var_by_bdd(x_true);
  out_false = m->Index_var_by_bdd(x_false);
}

// ---------------------------------------------------------------------------
// The loop

namespace {
// The equations on the cycles of the forest (strongly connected parts of two
// or more equations, or an equation reading itself), in ascending order,
// split in two: those of a part where some equation reads a variable that
// `usable` accepts, and those of a part where none does. No expansion can
// cut a part of the second kind, since the copies of its equations on any
// variable read their own copies again.
struct Cycle_members {
  std::vector<int32_t> cuttable, uncuttable;
};

template <class Usable>
Cycle_members Cycles(Bddexpressionwood& w, Usable usable) {
  const int32_t n = w.nb_bdd_vars;
  Cycle_members members;
  // Tarjan's strongly connected parts with an explicit stack.
  std::vector<int32_t> number(n, -1), low(n, 0);
  std::vector<char> on_stack(n, 0);
  std::vector<int32_t> parts;
  struct Frame {
    int32_t node;
    index_set::const_iterator next, end;
  };
  std::vector<Frame> frames;
  int32_t counter = 0;
  auto open = [&](int32_t v) {
    number[v] = low[v] = counter++;
    parts.push_back(v);
    on_stack[v] = 1;
    const index_set& d = w.exp_table[v]->dependances;
    frames.push_back(Frame{v, d.begin(), d.end()});
  };
  for (int32_t root = 0; root < n; ++root) {
    if (!w.exp_table[root] || number[root] >= 0) continue;
    open(root);
    while (!frames.empty()) {
      Frame& f = frames.back();
      if (f.next != f.end) {
        int32_t d = *f.next++;
        if (d < 0 || d >= n || !w.exp_table[d]) continue;
        if (number[d] < 0) {
          open(d);
        } else if (on_stack[d]) {
          low[f.node] = std::min(low[f.node], number[d]);
        }
        continue;
      }
      int32_t v = f.node;
      frames.pop_back();
      if (!frames.empty()) low[frames.back().node] = std::min(low[frames.back().node], low[v]);
      if (low[v] != number[v]) continue;
      std::vector<int32_t> part;
      int32_t x;
      do {
        x = parts.back();
        parts.pop_back();
        on_stack[x] = 0;
        part.push_back(x);
      } while (x != v);
      if (part.size() == 1 && !w.exp_table[v]->dependances.count(v)) continue;
      bool cuttable = false;
      for (int32_t e : part)
        for (int32_t d : w.exp_table[e]->dependances)
          if (usable(d)) cuttable = true;
      std::vector<int32_t>& to = cuttable ? members.cuttable : members.uncuttable;
      to.insert(to.end(), part.begin(), part.end());
    }
  }
  std::sort(members.cuttable.begin(), members.cuttable.end());
  std::sort(members.uncuttable.begin(), members.uncuttable.end());
  return members;
}
}  // namespace

std::set<int32_t> Bddexpressionwood::loop_breaking(std::set<int32_t> candidates, int& status) {
  std::set<int32_t> result;
  std::unordered_set<std::string> names;
  Keep_current_names(names);
  struct Forget {
    Bddexpressionwood* w;
    ~Forget() { w->current_names_ = nullptr; }
  } forget{this};
  std::vector<char> excluded(nb_bdd_vars, 0);
  for (int32_t i = 0; i < nb_bdd_vars; ++i) excluded[i] = candidates.count(i) ? 0 : 1;
  auto is_excluded = [&](int32_t p) { return p < 0 || size_t(p) >= excluded.size() || excluded[p]; };
  auto exclude = [&](int32_t p) {
    if (p < 0) return;
    if (size_t(p) >= excluded.size()) excluded.resize(p + 1, 0);
    excluded[p] = 1;
  };
  // A variable that may be chosen: a candidate not yet used, that is an
  // input or a constant.
  auto usable = [&](int32_t p) {
    if (p < 0 || p >= nb_bdd_vars || is_excluded(p)) return false;
    return !exp_table[p] || exp_table[p]->dependances.empty();
  };
  // The looping equations: those the dating reports, and every equation on
  // a cycle (the dating stops raising dates once one cycle has pushed them
  // to its bound, so that it may miss some). Left out: the equations of a
  // cycle that cannot be cut, and those that only read one (the dating
  // reports them too), which no expansion would help.
  bool uncut_left = false;
  auto looping_equations = [&]() {
    nb_level = 0;
    std::list<int32_t> dated = loop_detection();
    const Cycle_members cycles = Cycles(*this, usable);
    uncut_left = !cycles.uncuttable.empty();
    std::vector<char> reads_uncut(size_t(nb_bdd_vars), 0);
    std::vector<int32_t> work(cycles.uncuttable);
    for (int32_t i : work) reads_uncut[size_t(i)] = 1;
    while (!work.empty()) {
      int32_t i = work.back();
      work.pop_back();
      for (int32_t u : users[size_t(i)])
        if (u >= 0 && u < nb_bdd_vars && !reads_uncut[size_t(u)]) {
          reads_uncut[size_t(u)] = 1;
          work.push_back(u);
        }
    }
    std::set<int32_t> all(cycles.cuttable.begin(), cycles.cuttable.end());
    for (int32_t i : dated)
      if (i >= 0 && i < nb_bdd_vars && !reads_uncut[size_t(i)]) all.insert(i);
    return std::list<int32_t>(all.begin(), all.end());
  };
  std::list<int32_t> looping = looping_equations();
  status = 1;
  while (!looping.empty() && status == 1) {
    const int32_t n = nb_bdd_vars;
    std::vector<int32_t> count(n, 0);
    for (int32_t l : looping) {
      if (!Has_equation(l)) continue;
      for (int32_t d : exp_table[l]->dependances)
        if (d >= 0 && d < n) ++count[d];
    }
    int32_t best = -1, best_count = 0;
    for (int32_t p = 0; p < n; ++p)
      if (usable(p) && count[p] > best_count) {
        best = p;
        best_count = count[p];
      }
    if (best == -1) {
      status = 0;
      break;
    }
    exclude(best);
    std::vector<int32_t> r1(n), r2(n);
    for (int32_t k = 0; k < n; ++k) r1[k] = r2[k] = k;
    for (int32_t l : looping) {
      if (!Has_equation(l)) continue;
      int32_t t, f;
      exp_table[l]->Shannon_expand(best, t, f);
      if (t >= 0) {
        r1[l] = t;
        exclude(t);
        result.insert(t);
      }
      if (f >= 0) {
        r2[l] = f;
        exclude(f);
        result.insert(f);
      }
    }
    // The map covers every variable; the created ones stay in place.
    r1.resize(nb_bdd_vars);
    r2.resize(nb_bdd_vars);
    for (int32_t k = n; k < nb_bdd_vars; ++k) r1[k] = r2[k] = k;
    for (int32_t p = n; p + 1 < nb_bdd_vars; p += 2) {
      if (Bddexpression* e = exp_table[p]) {
        bdd renamed = manager->Bdd_replace_vars(e->BddExp, r1.data());
        e->setBddExp(renamed, 0, 0);
      }
      if (Bddexpression* e = exp_table[p + 1]) {
        bdd renamed = manager->Bdd_replace_vars(e->BddExp, r2.data());
        e->setBddExp(renamed, 0, 0);
      }
    }
    looping = looping_equations();
  }
  if (uncut_left) status = 0;
  return result;
}

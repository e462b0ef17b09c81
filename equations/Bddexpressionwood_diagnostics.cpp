// Bddexpressionwood_diagnostics.cpp: the dependence tree of one variable,
// the listing of levels, and the check of the users table against the
// equations' reads.
#include <iostream>
#include <unordered_set>
#include <vector>

#include "Bddexpression.h"
#include "list_long.h"

void Bddexpressionwood::stat_early_dep(std::ostream& out, int32_t v) {
  std::list<int32_t> visited;
  internal_stat_early_dep(out, v, 0, visited);
}

// Depth first, each variable expanded once: a variable met again (by
// another path or round a cycle) is written with an arrow. The walk keeps
// its own stack.
void Bddexpressionwood::internal_stat_early_dep(std::ostream& out, int32_t v, int depth,
                                                std::list<int32_t>& visited) {
  std::unordered_set<int32_t> seen(visited.begin(), visited.end());
  struct Frame {
    std::vector<int32_t> reads;
    size_t next;
    int depth;
  };
  std::vector<Frame> stack;
  auto step = [&](int32_t x, int d) {
    for (int k = 0; k < d; ++k) out << "   ";
    if (d > 0) out << "| ";
    if (seen.count(x)) {
      out << manager->Name_var_by_index(x) << " (" << x << ") -->\n";
      return;
    }
    out << manager->Name_var_by_index(x) << " (" << x << ")\n";
    visited.push_back(x);
    seen.insert(x);
    if (Has_equation(x)) {
      const index_set& r = exp_table[x]->dependances;
      stack.push_back(Frame{std::vector<int32_t>(r.begin(), r.end()), 0, d});
    }
  };
  step(v, depth);
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next == f.reads.size()) {
      stack.pop_back();
      continue;
    }
    int32_t x = f.reads[f.next++];
    int d = f.depth + 1;
    step(x, d);
  }
}

void affiche_level(int32_t count, bddpp_manager* m, const int32_t* levels) {
  for (int32_t i = 0; i < count; ++i)
    std::cout << m->Name_var_by_index(i) << ":" << levels[i] << " ";
  std::cout << std::endl;
}

void Bddexpressionwood::coherence_dependances_check(std::ostream&) const {
  std::vector<std::set<int32_t>> built(nb_bdd_vars);
  for (int32_t i = 0; i < nb_bdd_vars; ++i) {
    const Bddexpression* e = exp_table[i];
    if (!e) continue;
    for (int32_t d : e->dependances)
      if (d >= 0 && d < nb_bdd_vars) built[d].insert(i);
  }
  for (int32_t c = 0; c < nb_bdd_vars; ++c)
    if (built[c] != users[c])
      std::cerr << "incoherence sur table des amonts pour la variable " << c
                << ": calcule: " << built[c] << " trouve" << users[c] << "\n";
}

// Benchmark of the equation forest: builds a synthetic forest of N
// equations (100,000 by default) over a manager it shares with the forest,
// in the order the netlist reader uses (every variable first, then one
// equation per signal), dates it, computes both emission orders and the
// looping equations, and prints the time of each step. The equations are
// small random functions of two or three signals defined earlier, drawn
// mostly from the last few hundred (as in a synthesized netlist), so the
// forest is deep and reconvergent. A second forest of the same size and
// shape holds one combinational cycle, to time the dating that cycles ask
// for. Last, a chain of N gates reads a two-gate cycle numbered before it:
// the cycle must be named (by the strongly connected components of the
// forest, before any dating) in less than a second.
//
// Usage: equations_bench [equations [acyclic]]  (acyclic: the first forest only)
#include <sys/resource.h>

#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Bddexpression.h"
#include "bench_generator.h"

namespace {

double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}


struct Times {
  double variables = 0, equations = 0, dating = 0, orders = 0, loops = 0, teardown = 0;
  int32_t levels = 0;
  size_t looping = 0;
};

// Inputs first, then `count` equations; with `cycle`, the equation in the
// middle of the forest and the next one also read each other.
Times Run(int32_t count, bool cycle) {
  const int32_t inputs = 1000;
  Times t;
  bddpp_manager* m = new bddpp_manager();
  Bddexpressionwood* w = new Bddexpressionwood(m);
  w->common_bdd_manager = 1;
  double start = Now();
  std::vector<bdd> vars;
  vars.reserve(size_t(inputs + count));
  for (int32_t k = 0; k < inputs + count; ++k)
    vars.push_back(w->New_var_last((k < inputs ? "i" : "s") + std::to_string(k)));
  t.variables = Now() - start;

  Generator g(12345);
  start = Now();
  for (int32_t k = inputs; k < inputs + count; ++k) {
    auto pick = [&]() {
      uint32_t back = g.below(8) == 0 ? uint32_t(k) : std::min<uint32_t>(uint32_t(k), 400);
      return vars[size_t(k - 1 - int32_t(g.below(back)))];
    };
    bdd a = pick(), b = pick();
    bdd f;
    switch (g.below(4)) {
      case 0: f = m->Bdd_and(a, b); break;
      case 1: f = m->Bdd_or(a, m->Bdd_not(b)); break;
      case 2: f = m->Bdd_xor(a, b); break;
      default: f = m->Bdd_ite(a, b, pick()); break;
    }
    if (cycle && k == inputs + count / 2) f = m->Bdd_and(f, vars[size_t(k + 1)]);
    if (cycle && k == inputs + count / 2 + 1) f = m->Bdd_and(f, vars[size_t(k - 1)]);
    new Bddexpression("s" + std::to_string(k), w, vars[size_t(k)], f, 0, 0);
  }
  t.equations = Now() - start;

  start = Now();
  t.levels = w->compute_dates();
  t.dating = Now() - start;
  start = Now();
  std::list<int32_t> early = w->earliest_sort();
  std::list<int32_t> late = w->latest_sort();
  t.orders = Now() - start;
  start = Now();
  t.looping = w->loop_detection().size() + w->cycle_names().size();
  t.loops = Now() - start;
  if (early.size() != size_t(count) && !cycle) {
    std::fprintf(stderr, "equations_bench: %zu equations in the emission order, %d awaited\n",
                 early.size(), count);
    std::exit(1);
  }
  start = Now();
  vars.clear();
  delete w;
  delete m;
  t.teardown = Now() - start;
  return t;
}

void Print(const char* title, int32_t count, const Times& t) {
  std::printf("%s: %d equations\n", title, count);
  std::printf("  variables created      %8.1f ms\n", t.variables * 1e3);
  std::printf("  equations registered   %8.1f ms\n", t.equations * 1e3);
  std::printf("  dated                  %8.1f ms  (%d levels)\n", t.dating * 1e3, t.levels);
  std::printf("  both emission orders   %8.1f ms\n", t.orders * 1e3);
  std::printf("  loops and cycle names  %8.1f ms  (%zu reported)\n", t.loops * 1e3, t.looping);
  std::printf("  forest and manager freed %6.1f ms\n", t.teardown * 1e3);
  std::printf("  built, dated, ordered  %8.1f ms\n",
              (t.variables + t.equations + t.dating + t.orders) * 1e3);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("  peak memory so far     %8.1f MB\n", usage.ru_maxrss / 1024.0);
}

// Two equations x and y reading each other, then a chain of `count` gates
// whose first reads x. Returns the seconds taken to name the cycle; exits
// with 1 when the names are not exactly x and y.
double Cycle_behind_chain(int32_t count) {
  bddpp_manager* m = new bddpp_manager();
  Bddexpressionwood* w = new Bddexpressionwood(m);
  w->common_bdd_manager = 1;
  std::vector<bdd> vars;
  vars.reserve(size_t(count) + 3);
  for (const char* name : {"a", "x", "y"}) vars.push_back(w->New_var_last(name));
  for (int32_t k = 0; k < count; ++k) vars.push_back(w->New_var_last("g" + std::to_string(k)));
  new Bddexpression("x", w, vars[1], m->Bdd_and(vars[0], vars[2]), 0, 0);
  new Bddexpression("y", w, vars[2], m->Bdd_not(vars[1]), 0, 0);
  for (int32_t k = 0; k < count; ++k)
    new Bddexpression("g" + std::to_string(k), w, vars[size_t(k) + 3],
                      m->Bdd_not(vars[size_t(k) + (k == 0 ? 1 : 2)]), 0, 0);
  double start = Now();
  std::list<String> names = w->cycle_names();
  double seconds = Now() - start;
  if (names != std::list<String>{"x", "y"}) {
    std::fprintf(stderr, "equations_bench: %zu names given for the two-gate cycle\n",
                 names.size());
    std::exit(1);
  }
  vars.clear();
  delete w;
  delete m;
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  int32_t count = argc > 1 ? std::atoi(argv[1]) : 100000;
  if (count < 1) count = 100000;
  Print("acyclic forest", count, Run(count, false));
  if (argc > 2 && std::string(argv[2]) == "acyclic") return 0;
  Print("forest with one cycle", count, Run(count, true));
  const double bound = 1.0;
  const double named = Cycle_behind_chain(count);
  std::printf("two-gate cycle behind a chain of %d gates\n", count);
  std::printf("  cycle named            %8.1f ms  (bound %.0f ms)\n", named * 1e3, bound * 1e3);
  if (named > bound) {
    std::fprintf(stderr, "equations_bench: the cycle took %.2f s to name, above %.2f s\n", named,
                 bound);
    return 1;
  }
  return 0;
}

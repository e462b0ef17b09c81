// Benchmark of the qel guard checks (test_determinisme and its
// auto-completion form) on states whose gaps and overlaps have large
// covers, each row against its bounds. The covers step down from level 2
// to 1 to 0 past their bounds, and a finding past level 0 is named without
// its text: every row ends, none fills the memory.
// - A state with 4 self-loops of 4 literals each (4 inputs apiece): its
//   gap has 256 primes, which the check once took a minute and a half to
//   find; below 2 s.
// - 7 such loops (16,384 primes, printed at level 1), which once filled
//   6 GB and aborted: below 5 s and 200 MB.
// - 12 such loops (16,777,216 disjoint cubes, refused), checked and
//   auto-completed: below 2 s each.
// - 200 states of 10 transitions each, guarded as torvane writes the
//   guards of comparisons over numeric inputs (sums of products of 300
//   constraint inputs), which once aborted: below 120 s and 1 GB checked
//   (the report of its findings holds some 100 MB), below 60 s and 500 MB
//   auto-completed.
// Each row runs in a child process, so that its peak memory is its own.
// Exits with 1 when a bound is broken or a row fails.
//
// Usage: qel_bench
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "qel_norm.h"
#include "bench_generator.h"

namespace {


void add_state(qel_tpen_fichier& f, const String& name) {
  f.add_fin_etat(qel_tpen_etat(1, &name, 0, 0, qel_run_instance(), nullptr));
}

// One state S with `loops` self-loops, loop l guarded by the conjunction of
// its own 4 inputs; "<1> " before each guard for the auto-completion form
// (which then lets no loop restrict another).
std::unique_ptr<qel_tpen_fichier> loops_model(int loops, bool prefixes) {
  auto f = std::make_unique<qel_tpen_fichier>();
  f->def_modele(0);
  for (int l = 0; l < loops; ++l)
    for (int k = 0; k < 4; ++k)
      f->add_fin_input(
          qel_declaration_variables("bool", "x" + std::to_string(l) + "_" + std::to_string(k)));
  add_state(*f, "S");
  for (int l = 0; l < loops; ++l) {
    String guard = prefixes ? "<1> " : "";
    for (int k = 0; k < 4; ++k)
      guard += String(k ? " and " : "") + "x" + std::to_string(l) + "_" + std::to_string(k);
    f->add_fin_transition(qel_tpen_transition(0, 0, 1, 0, 0, 0, guard, {}));
  }
  return f;
}

// 200 states of 10 transitions each to random states, each guarded by one
// to three products of one to three literals over 300 constraint inputs, a
// quarter of them negated: the form torvane gives guards that combine
// comparisons.
std::unique_ptr<qel_tpen_fichier> constraints_model() {
  const int states = 200, per_state = 10, constraints = 300;
  Generator g(2026);
  auto f = std::make_unique<qel_tpen_fichier>();
  f->def_modele(0);
  for (int c = 0; c < constraints; ++c)
    f->add_fin_input(qel_declaration_variables("bool", "constrainT_" + std::to_string(c)));
  for (int s = 0; s < states; ++s) add_state(*f, "S" + std::to_string(s));
  for (int s = 0; s < states; ++s)
    for (int t = 0; t < per_state; ++t) {
      String guard;
      const int products = 1 + static_cast<int>(g.below(3));
      for (int p = 0; p < products; ++p) {
        if (p) guard += " or ";
        const int literals = 1 + static_cast<int>(g.below(3));
        for (int l = 0; l < literals; ++l) {
          if (l) guard += " and ";
          if (g.below(4) == 0) guard += "not ";
          guard += "constrainT_" + std::to_string(g.below(constraints));
        }
      }
      f->add_fin_transition(qel_tpen_transition(
          s, static_cast<int>(g.below(states)), 1, 0, 0, 0, guard, {}));
    }
  return f;
}

struct row {
  const char* what;
  std::unique_ptr<qel_tpen_fichier> (*model)();
  bool completion;        // the auto-completion form, else test_determinisme
  double seconds_bound;   // below
  double megabytes_bound; // below; 0 for none
};

// Runs the row's check in a child (its messages to /dev/null); prints the
// time, the peak memory and the size of the report (or the transitions the
// completion added). False when the child fails or a bound is broken.
bool run_row(const row& r) {
  std::fflush(stdout);
  int channel[2];
  if (pipe(channel) != 0) return false;
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    close(channel[0]);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    const auto f = r.model();
    long long size = 0;
    if (r.completion) {
      const int before = f->nbr_transitions();
      f->test_determinisme_avec_auto_completion();
      size = f->nbr_transitions() - before;
    } else {
      String report;
      f->test_determinisme(report);
      size = static_cast<long long>(report.size());
    }
    const ssize_t written = write(channel[1], &size, sizeof size);
    _exit(written == sizeof size ? 0 : 1);
  }
  close(channel[1]);
  long long size = -1;
  const bool read_size = read(channel[0], &size, sizeof size) == sizeof size;
  close(channel[0]);
  int status = 0;
  struct rusage usage {};
  wait4(child, &status, 0, &usage);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double megabytes = usage.ru_maxrss / 1024.0;
  if (!read_size || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::printf("%-44s failed after %.2f s, %.1f MB\n", r.what, seconds, megabytes);
    return false;
  }
  bool holds = seconds < r.seconds_bound;
  std::printf("%-44s %9.3f %9.1f %14lld  below %g s", r.what, seconds, megabytes, size,
              r.seconds_bound);
  if (r.megabytes_bound > 0) {
    std::printf(", %g MB", r.megabytes_bound);
    holds &= megabytes < r.megabytes_bound;
  }
  std::printf(" %s\n", holds ? "ok" : "BROKEN");
  return holds;
}

}  // namespace

int main() {
  const row rows[] = {
      {"4 loops of 4 literals, checked", [] { return loops_model(4, false); }, false, 2, 0},
      {"7 loops of 4 literals, checked", [] { return loops_model(7, false); }, false, 5, 200},
      {"12 loops of 4 literals, checked", [] { return loops_model(12, false); }, false, 2, 0},
      {"12 loops of 4 literals, completed", [] { return loops_model(12, true); }, true, 2, 0},
      {"200 states, 2,000 transitions, checked", constraints_model, false, 120, 1024},
      {"200 states, 2,000 transitions, completed", constraints_model, true, 60, 500},
  };
  std::printf("%-44s %9s %9s %14s  bounds\n", "model", "seconds", "peak MB",
              "report/loops");
  bool holds = true;
  for (const row& r : rows) holds &= run_row(r);
  return holds ? 0 : 1;
}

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
//   constraint inputs), which once aborted, then took 50 to 85 s and 1 GB
//   checked (a report of 530 MB) and 7 to 20 s and 700 MB auto-completed:
//   below 60 s and 300 MB checked; auto-completed below 60 s and 1 GB, as
//   the 83 self-loops' guards that the completion adds are its result and
//   take some 700 MB themselves.
// - 200 states of 10 transitions each, guarded by comparisons over 4
//   numeric inputs and abstracted by torvane's own code, whose texts of
//   gaps and overlaps took some 120 s checked (5,000 million units of
//   cover work, a report of 90 MB) and 135 s auto-completed: below 60 s
//   and 300 MB each. The texts of a check are bounded as a whole, the
//   findings past the budget named without their texts; what is left is
//   mostly the conjunctions of the pairs of guards (some 3 s).
// - 200 states of 10 transitions each, guarded by comparisons over 24
//   numeric inputs in the style of a plant's controller and abstracted by
//   torvane's own code (some 8,000 constraint inputs), "<other>" among
//   them, whose check took some 70 s, most of it in the disjunctions of
//   a few states' guards (one of them made 11 million nodes in 45 s):
//   below 60 s, the states whose diagrams pass the check's node budget
//   named as not checked.
// The time of a row is that of the check, the model made beforehand.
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
#include <vector>

#include "qel_norm.h"
#include "torvane.h"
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

// Abstracts every guard of f as torvane does, over a manager whose first
// variables are the numeric inputs, and puts the constraint inputs in the
// numeric ones' place; false when a guard cannot be abstracted.
template <class Inputs>
bool abstracted(qel_tpen_fichier& f, const Inputs& inputs) {
  lddpp_manager manager;
  for (const auto& input : inputs) manager.New_var_last(input);
  for (int t = 0; t < f.nbr_transitions(); ++t)
    if (abstract_transition(manager, t, f.ma_table_transitions()) != 0) return false;
  f.efface_table_inputs();
  for (int32_t c = 0; c < manager.ldd_constraint_number(); ++c)
    f.add_fin_input(qel_declaration_variables("bool", manager.bdd_manager.Name_var_by_index(c)));
  return true;
}

// One to twelve comparisons drawn by `comparison`, joined by and and or
// at random, one in `negated_one_in` of the joined ones negated and three
// in ten of the guards so far grouped in brackets.
template <class Comparison>
std::string random_guard(Generator& g, Comparison comparison, uint32_t negated_one_in) {
  std::string guard = comparison();
  const int more = static_cast<int>(g.below(12));
  for (int k = 0; k < more; ++k) {
    std::string next = comparison();
    if (g.below(negated_one_in) == 0) next = "not (" + next + ")";
    const char* join = g.below(2) ? " and " : " or ";
    guard = (g.below(10) < 3 ? "(" + guard + ")" : guard) + join + next;
  }
  return guard;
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

// 200 states of 10 transitions each to random states, each guarded by one
// to ten comparisons over 4 numeric inputs (three in ten of them a
// difference of two inputs), joined by and and or, a quarter of the joined
// ones negated, some grouped; each guard then abstracted as torvane
// abstracts it, into a sum of products over the constraint inputs (some
// 3,000 of them), which replace the numeric inputs.
std::unique_ptr<qel_tpen_fichier> plant_model() {
  const int states = 200, per_state = 10;
  static const char* const inputs[] = {"level", "flow", "temp", "press"};
  static const char* const ops[] = {"<", "<=", ">", ">=", "==", "!="};
  Generator g(51);
  auto comparison = [&]() -> std::string {
    const uint32_t a = g.below(4);
    std::string form = inputs[a];
    if (g.below(10) < 3) form += std::string(" - ") + inputs[(a + 1 + g.below(3)) % 4];
    return form + " " + ops[g.below(6)] + " " + std::to_string(g.below(30));
  };
  auto f = std::make_unique<qel_tpen_fichier>();
  f->def_modele(0);
  for (const char* input : inputs) f->add_fin_input(qel_declaration_variables("int", input));
  for (int s = 0; s < states; ++s) add_state(*f, "S" + std::to_string(s));
  for (int s = 0; s < states; ++s)
    for (int t = 0; t < per_state; ++t) {
      const std::string guard = random_guard(g, comparison, 4);
      f->add_fin_transition(qel_tpen_transition(
          s, static_cast<int>(g.below(states)), 1, 0, 0, 0, guard, {}));
    }
  if (!abstracted(*f, inputs)) return nullptr;
  return f;
}

// 200 states of 10 transitions each to random states, guarded as the
// controller of a plant is: comparisons of 24 numeric inputs (six levels,
// flows, temperatures and pressures) with constants below 100, one in four
// a difference of two inputs of the same kind, one to twelve of them joined
// by and and or, some negated or grouped. The transitions come in the order
// they were drawn, not state by state, and the last of one state in three
// is "<other>" (the lowest priority). Each guard is then abstracted by
// torvane's own code into a sum of products over the constraint inputs
// (some 8,000), which replace the numeric ones; the guards of a state come
// to some 60 to 400 literals together.
std::unique_ptr<qel_tpen_fichier> controller_model() {
  const int states = 200, per_state = 10;
  static const char* const kinds[] = {"level", "flow", "temp", "press"};
  static const char* const ops[] = {"<", "<=", ">", ">=", "==", "!="};
  std::vector<std::string> inputs;
  for (const char* kind : kinds)
    for (int k = 1; k <= 6; ++k) inputs.push_back(kind + std::to_string(k));
  Generator g(60);
  auto comparison = [&]() -> std::string {
    const uint32_t a = g.below(24);
    std::string form = inputs[a];
    if (g.below(4) == 0) form += " - " + inputs[a / 6 * 6 + (a % 6 + 1 + g.below(5)) % 6];
    return form + " " + ops[g.below(6)] + " " + std::to_string(g.below(100));
  };
  auto f = std::make_unique<qel_tpen_fichier>();
  f->def_modele(0);
  for (const std::string& input : inputs) f->add_fin_input(qel_declaration_variables("int", input));
  for (int s = 0; s < states; ++s) add_state(*f, "S" + std::to_string(s));
  // the transitions in the order they were drawn, not state by state
  std::vector<int> sources;
  for (int s = 0; s < states; ++s) sources.insert(sources.end(), per_state, s);
  for (size_t k = sources.size() - 1; k > 0; --k)
    std::swap(sources[k], sources[g.below(static_cast<uint32_t>(k + 1))]);
  std::vector<int> made(states, 0);
  for (const int s : sources) {
    const int target = static_cast<int>(g.below(states));
    if (++made[s] == per_state && s % 3 == 0) {
      f->add_fin_transition(qel_tpen_transition(s, target, 1, 0, 0, -1, "<other>", {}));
      continue;
    }
    const std::string guard = random_guard(g, comparison, 5);
    f->add_fin_transition(qel_tpen_transition(s, target, 1, 0, 0, 0, guard, {}));
  }
  if (!abstracted(*f, inputs)) return nullptr;
  return f;
}

struct row {
  const char* what;
  std::unique_ptr<qel_tpen_fichier> (*model)();
  bool completion;        // the auto-completion form, else test_determinisme
  double seconds_bound;   // below
  double megabytes_bound; // below; 0 for none
};

// What the child of a row hands back: the size of the report (or the
// transitions the completion added) and the time of the check.
struct row_result {
  long long size;
  double seconds;
};

// Runs the row's check in a child (its messages to /dev/null); prints the
// time of the check (the model made beforehand), the peak memory and the
// size of the report (or the transitions the completion added). False when
// the child fails or a bound is broken.
bool run_row(const row& r) {
  std::fflush(stdout);
  int channel[2];
  if (pipe(channel) != 0) return false;
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    close(channel[0]);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    const auto f = r.model();
    if (!f) _exit(1);
    const auto start = std::chrono::steady_clock::now();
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
    const row_result result{
        size, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
    const ssize_t written = write(channel[1], &result, sizeof result);
    _exit(written == sizeof result ? 0 : 1);
  }
  close(channel[1]);
  row_result result{-1, 0};
  const bool read_result = read(channel[0], &result, sizeof result) == sizeof result;
  close(channel[0]);
  int status = 0;
  struct rusage usage {};
  wait4(child, &status, 0, &usage);
  const long long size = result.size;
  const double seconds = result.seconds;
  const double megabytes = usage.ru_maxrss / 1024.0;
  if (!read_result || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::printf("%-44s failed, %.1f MB\n", r.what, megabytes);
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
      {"200 states, 2,000 transitions, checked", constraints_model, false, 60, 300},
      {"200 states, 2,000 transitions, completed", constraints_model, true, 60, 1000},
      {"200 states, 2,000 comparisons, checked", plant_model, false, 60, 300},
      {"200 states, 2,000 comparisons, completed", plant_model, true, 60, 300},
      {"24 inputs, 2,000 controller guards, checked", controller_model, false, 60, 0},
  };
  std::printf("%-44s %9s %9s %14s  bounds\n", "model", "seconds", "peak MB",
              "report/loops");
  bool holds = true;
  for (const row& r : rows) holds &= run_row(r);
  return holds ? 0 : 1;
}

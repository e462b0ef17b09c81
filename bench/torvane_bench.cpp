// Benchmark of torvane: generates basic-model automata of 1,000, 10,000 and
// 100,000 transitions whose guards combine comparisons over 20 numeric
// inputs (a few hundred distinct constraints), runs torvane on each in a
// scratch folder and prints the wall-clock times and the growth factor from
// one size to the next. The growth from 10,000 to 100,000 transitions must
// stay below 12 (linear work grows 10 times).
// A second series gives every transition a constraint of its own (1,000 to
// 16,000 of them), which times the ordered insertion into the constraint
// table and the BDD variable order; the growth from 4,000 to 16,000 must be
// at most 5 (linear work grows 4 times, quadratic work 16 times).
// Each time of these two series is the median of several runs, the sizes of
// a series taken in turn in each round, so that a busy machine slows them
// alike. Exits with 1 when a bound is broken or a run fails.
// A third series abstracts one long guard, "x < 0 or x < 1 or ... or
// x < n-1" with n = 300, 600 and 1,000 comparisons (1,000 only at the
// default largest size), timed like the other series, and prints the
// growth from one size to the next and the peak resident memory of the runs
// (getrusage of the child); 1,000 comparisons must take less than 5 s and
// at most 12 times the time of 300.
// A fourth series gives the rows of inputs whose cost once grew far beyond
// their size, each against its bounds (only at the default largest size):
// a guard nested 120 levels deep over 10 inputs and a flat or of 10,000
// comparisons, each below 10 s and 200 MB; 100,000 two-input constraints
// over 500 inputs, below 300 MB; 400,000 guards "x0 < k" with k falling,
// at most 1.5 times the time with k rising; the same guards with k
// shuffled (each new constraint goes somewhere in the middle of the table),
// at most 2 times the time with k rising (their binary searches miss the
// cache where the rising ones do not) and at most 6 times the time of
// 100,000 shuffled (linear work grows 4 times, quadratic work 16 times).
// Beside them, guards whose covers take far more work than the guards'
// size, each written or refused below 10 s (the row says which): one input
// compared with 100, 200 and 300 constants joined by or, with xor in place
// of every tenth or (the constants rising, and for 100 in steps of 37); the
// nested guard at 140 levels, and at 120 levels with its constants falling.
// A series of guards over one input or pairs of inputs whose disjoint
// covers hold tens of thousands to billions of cubes (sums of 25 products
// over distinct inputs, 25 intervals of one input, and/or nested 50 levels
// to the left, chains of 14 and 50 ==, 40 comparisons of one input nested
// with and, or and xor): each row gives the time, whether the guard was
// written or refused, and the number of disjoint cubes (read on the
// guard's diagram); a written guard must take below 1 s, a refused one
// below 5 s. The chain of 50 == runs under a node bound of 262,144, which
// its diagram passes (the row says "stopped"). `torvane_bench --shapes [torvane binary] [runs]` runs
// that series alone.
// A last row runs torvane under an address-space limit of 6,000,000 KB
// (ulimit -v), on 5,000 and 20,000 transitions "x < i and y >= i", each
// its own two constraints: 20,000 must take at most 5 times what 5,000
// take under the same limit (a limit changes nothing until it is near).
// `torvane_bench --limits [torvane binary]` runs that row alone.
//
// Usage: torvane_bench [torvane binary] [largest size] [runs]
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_generator.h"
#include "lddpp.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const int numeric_inputs = 20;

// The bounds on the growth of the two timed series.
const double transitions_growth_bound = 12;  // from 10,000 to 100,000, below
const double distinct_growth_bound = 5;      // from 4,000 to 16,000, at most
// The bounds on the long guard of 1,000 comparisons: its time, and its
// growth from 300 comparisons (quadratic work grows 11 times, cubic 37).
const double long_guard_seconds_bound = 5;   // below
const double long_guard_growth_bound = 12;   // from 300 to 1,000, at most


// A pool of comparisons: one- and two-input linear forms with a few
// constants each, written with every comparison operator.
std::vector<std::string> comparison_pool(Generator& g) {
  static const char* const ops[] = {"<", "<=", ">", ">=", "==", "!="};
  std::vector<std::string> pool;
  for (int i = 0; i < 200; ++i) {
    const int a = static_cast<int>(g.below(numeric_inputs));
    std::string form = "i" + std::to_string(a);
    if (i % 3 == 0) {
      const int b = (a + 1 + static_cast<int>(g.below(numeric_inputs - 1))) % numeric_inputs;
      form = std::to_string(1 + g.below(3)) + " * " + form + " - 0.5 * i" + std::to_string(b);
    }
    pool.push_back(form + " " + ops[g.below(6)] + " " + std::to_string(g.below(60)));
  }
  return pool;
}

// A guard of one to four comparisons joined by and, or and not.
std::string random_guard(Generator& g, const std::vector<std::string>& pool) {
  std::string guard = pool[g.below(static_cast<uint32_t>(pool.size()))];
  const int more = static_cast<int>(g.below(4));
  for (int k = 0; k < more; ++k) {
    const char* join = g.below(2) ? " and " : " or ";
    std::string next = pool[g.below(static_cast<uint32_t>(pool.size()))];
    if (g.below(4) == 0) next = "not (" + next + ")";
    guard = (g.below(3) == 0 ? "(" + guard + ")" : guard) + join + next;
  }
  return guard;
}

// The declarations of a bench automaton up to its first transition: the
// numeric inputs, a Boolean input `enable`, an output `go` and `states`
// states S0, S1 ... laid out a hundred to a row.
void write_start(std::ostream& out, const std::vector<std::string>& inputs, int states) {
  out << "Name: bench : basic_model:;\n\nType:\n;\n\nInput:\n";
  for (const std::string& input : inputs) out << input << ": int,\n";
  out << "enable: bool\n;\n\nSensor:\n;\n\nOutput:\ngo: bool\n;\n\nLocal:\n;\n\nVariable:\n;\n\n"
         "Run:\n;\n\nFunction:\n;\n\nConstant:\n;\n\nPre:\n;\n\nAction:\n\"go\"\n;\n\nStar:\n";
  for (int s = 0; s < states; ++s)
    out << "NS: \"S" << s << "\" " << (s % 100) * 20 << " " << (s / 100) * 20 << " : -1 : "
        << (s < states - 1 ? ",\n" : "\n");
  out << ";\n\nTransition:\nFrom: -1 To: 0 By: : 1 1 0 \"\" / ";
}

// Writes a basic-model automaton of n transitions to path.
void write_automaton(const fs::path& path, int transitions) {
  Generator g(12345);
  const std::vector<std::string> pool = comparison_pool(g);
  const int states = transitions / 10 + 2;
  std::ofstream out(path);
  std::vector<std::string> names;
  for (int i = 0; i < numeric_inputs; ++i) names.push_back("i" + std::to_string(i));
  write_start(out, names, states);
  for (int t = 1; t < transitions; ++t) {
    const int from = static_cast<int>(g.below(static_cast<uint32_t>(states)));
    const int to = static_cast<int>(g.below(static_cast<uint32_t>(states)));
    out << ",\nFrom: " << from << " To: " << to << " By: : 5 5 0 \"" << random_guard(g, pool)
        << "\" / " << (t % 2 ? "0" : "");
  }
  out << "\n;\n";
}

// The head of a basic-model automaton of one state "S" over the given int
// inputs, up to its transitions.
std::string scale_head(const std::vector<std::string>& inputs) {
  std::string text = "Name: bench : basic_model:;\n\nType:\n;\n\nInput:\n";
  for (size_t i = 0; i < inputs.size(); ++i)
    text += inputs[i] + ": int" + (i + 1 < inputs.size() ? ",\n" : "\n");
  return text +
         ";\n\nSensor:\n;\n\nOutput:\n;\n\nLocal:\n;\n\nVariable:\n;\n\nRun:\n;\n\n"
         "Function:\n;\n\nConstant:\n;\n\nPre:\n;\n\nAction:\n;\n\n"
         "Star:\nNS: \"S\" 10 10 : -1 :\n;\n\nTransition:\n";
}

// The same over x0 .. x<inputs - 1>.
std::string scale_head(int inputs) {
  std::vector<std::string> names;
  for (int i = 0; i < inputs; ++i) names.push_back("x" + std::to_string(i));
  return scale_head(names);
}

// Writes a basic-model automaton of n transitions whose guards are n
// distinct two-input constraints, each new one landing at a scattered place
// of the table.
void write_distinct_automaton(const fs::path& path, int transitions) {
  std::ofstream out(path);
  out << scale_head({"x", "y"});
  for (int t = 0; t < transitions; ++t)
    out << (t ? ",\n" : "") << "From: 0 To: 0 By: : 5 5 0 \"x + " << t % 7 + 1 << " * y < "
        << (static_cast<int64_t>(t) * 7919) % 1000003 << "\" / ";
  out << "\n;\n";
}

// Writes a basic-model automaton of one transition whose guard is the
// disjunction of n comparisons of one input with 0, 1, ..., n - 1.
void write_long_guard_automaton(const fs::path& path, int comparisons) {
  std::ofstream out(path);
  out << "Name: bench : basic_model:;\n\nType:\n;\n\nInput:\nx: int\n;\n\n"
         "Sensor:\n;\n\nOutput:\n;\n\nLocal:\n;\n\nVariable:\n;\n\nRun:\n;\n\n"
         "Function:\n;\n\nConstant:\n;\n\nPre:\n;\n\nAction:\n;\n\n"
         "Star:\nNS: \"S\" 10 10 : -1 :\n;\n\nTransition:\nFrom: 0 To: 0 By: : 5 5 0 \"";
  for (int i = 0; i < comparisons; ++i) out << (i ? " or " : "") << "x < " << i;
  out << "\" / \n;\n";
}

// One guard "( x0 < 0 and ( x1 < 1 or ( x2 < 2 and ... x<(n-1) % 10> < n - 1
// ) ... )" nested n levels over 10 inputs.
void write_nested_automaton(const fs::path& path, int levels) {
  std::string guard;
  for (int i = levels - 1; i >= 0; --i) {
    const std::string comparison = "x" + std::to_string(i % 10) + " < " + std::to_string(i);
    guard = guard.empty() ? comparison
                          : "( " + comparison + (i % 2 ? " or " : " and ") + guard + " )";
  }
  std::ofstream(path) << scale_head(10) << "From: 0 To: 0 By: : 5 5 0 \"" << guard
                      << "\" / \n;\n";
}

// One guard "( x0 < k0 and ( x1 < k1 or ( ... ) ) )" nested n levels over
// 10 inputs, ki = n - i.
void write_nested_falling_automaton(const fs::path& path, int levels) {
  std::string guard;
  for (int i = levels - 1; i >= 0; --i) {
    const std::string comparison =
        "x" + std::to_string(i % 10) + " < " + std::to_string(levels - i);
    guard = guard.empty() ? comparison
                          : "( " + comparison + (i % 2 ? " or " : " and ") + guard + " )";
  }
  std::ofstream(path) << scale_head(10) << "From: 0 To: 0 By: : 5 5 0 \"" << guard
                      << "\" / \n;\n";
}

// One guard of n comparisons "x0 < k" joined by or, with xor in place of
// every tenth or; k runs through 0 .. n - 1 in steps of `step` modulo n.
void write_xor_tenth(const fs::path& path, int comparisons, int step) {
  std::ofstream out(path);
  out << scale_head(1) << "From: 0 To: 0 By: : 5 5 0 \"";
  for (int i = 0; i < comparisons; ++i)
    out << (i == 0 ? "" : i % 10 ? " or " : " xor ") << "x0 < " << i * step % comparisons;
  out << "\" / \n;\n";
}
void write_xor_tenth_automaton(const fs::path& path, int n) { write_xor_tenth(path, n, 1); }
void write_xor_tenth_shuffled_automaton(const fs::path& path, int n) {
  write_xor_tenth(path, n, 37);
}

// One guard "x0 < 0 or x0 < 1 or ... or x0 < n - 1".
void write_flat_or_automaton(const fs::path& path, int comparisons) {
  std::ofstream out(path);
  out << scale_head(1) << "From: 0 To: 0 By: : 5 5 0 \"";
  for (int i = 0; i < comparisons; ++i) out << (i ? " or " : "") << "x0 < " << i;
  out << "\" / \n;\n";
}

// n guards "a * xi + xj < k" over 500 inputs, each its own constraint.
void write_wide_automaton(const fs::path& path, int constraints) {
  Generator g(4242);
  std::ofstream out(path);
  out << scale_head(500);
  for (int t = 0; t < constraints; ++t)
    out << (t ? ",\n" : "") << "From: 0 To: 0 By: : 5 5 0 \"" << 1 + g.below(8) << " * x"
        << g.below(500) << " + x" << g.below(500) << " < " << g.below(100000) << "\" / ";
  out << "\n;\n";
}

// n guards "x0 < k", k falling from n (each new constraint goes first in
// the table) or rising from 1 (each goes last).
void write_ordered_automaton(const fs::path& path, int constraints, bool falling) {
  std::ofstream out(path);
  out << scale_head(1);
  for (int t = 0; t < constraints; ++t)
    out << (t ? ",\n" : "") << "From: 0 To: 0 By: : 5 5 0 \"x0 < "
        << (falling ? constraints - t : t + 1) << "\" / ";
  out << "\n;\n";
}
void write_falling_automaton(const fs::path& path, int n) { write_ordered_automaton(path, n, true); }
void write_rising_automaton(const fs::path& path, int n) { write_ordered_automaton(path, n, false); }

// n guards "x0 < k", k from 1 to n in a shuffled order: each new constraint
// goes at a random place of the table, most often in its middle.
void write_shuffled_automaton(const fs::path& path, int constraints) {
  std::vector<int> ks(static_cast<size_t>(constraints));
  for (int t = 0; t < constraints; ++t) ks[static_cast<size_t>(t)] = t + 1;
  Generator g(2718);
  for (int t = constraints - 1; t > 0; --t)
    std::swap(ks[static_cast<size_t>(t)], ks[g.below(static_cast<uint32_t>(t) + 1)]);
  std::ofstream out(path);
  out << scale_head(1);
  for (int t = 0; t < constraints; ++t)
    out << (t ? ",\n" : "") << "From: 0 To: 0 By: : 5 5 0 \"x0 < " << ks[static_cast<size_t>(t)]
        << "\" / ";
  out << "\n;\n";
}

// n guards "x < i and y >= i", i from 0 to n - 1.
void write_pair_automaton(const fs::path& path, int n) {
  std::ofstream out(path);
  out << scale_head({"x", "y"});
  for (int t = 0; t < n; ++t)
    out << (t ? ",\n" : "") << "From: 0 To: 0 By: : 5 5 0 \"x < " << t << " and y >= " << t
        << "\" / ";
  out << "\n;\n";
}

// Writes a basic-model automaton of n transitions between n / 10 states
// whose guards are in the style of plant controllers: two to five
// comparisons of 24 numeric inputs (temperatures, pressures, levels,
// flows, speeds, torques) with constants up to 2,000, a third of them
// weighted differences of two inputs, joined by and and or, some negated;
// most constraints are new, so that the table grows with the transitions.
void write_controller_automaton(const fs::path& path, int transitions) {
  static const char* const kinds[] = {"temp", "press", "level", "flow", "speed", "torque"};
  static const char* const ops[] = {"<", "<=", ">", ">=", "==", "!="};
  const int inputs = 24;
  auto input = [](uint32_t i) { return kinds[i % 6] + std::to_string(i / 6); };
  Generator g(8191);
  auto comparison = [&]() {
    const uint32_t a = g.below(inputs);
    std::string form = input(a);
    if (g.below(3) == 0) {
      const uint32_t b = (a + 1 + g.below(inputs - 1)) % inputs;
      form = std::to_string(1 + g.below(4)) + " * " + form + " - " +
             std::to_string(1 + g.below(3)) + " * " + input(b);
    }
    return form + " " + ops[g.below(6)] + " " + std::to_string(g.below(2001));
  };
  const int states = transitions / 10;
  std::ofstream out(path);
  std::vector<std::string> names;
  for (uint32_t i = 0; i < inputs; ++i) names.push_back(input(i));
  write_start(out, names, states);
  for (int t = 1; t < transitions; ++t) {
    std::string guard = comparison();
    const int more = 1 + static_cast<int>(g.below(4));
    for (int k = 0; k < more; ++k) {
      const char* join = g.below(5) < 3 ? " and " : " or ";
      std::string next = comparison();
      if (g.below(5) == 0) next = "not (" + next + ")";
      guard = (g.below(5) < 2 ? "(" + guard + ")" : guard) + join + next;
    }
    const uint32_t from = g.below(static_cast<uint32_t>(states));
    const uint32_t to = g.below(static_cast<uint32_t>(states));
    out << ",\nFrom: " << from << " To: " << to << " By: : 5 5 0 \"" << guard << "\" / "
        << (t % 2 ? "0" : "");
  }
  out << "\n;\n";
}

// One guard "x0 < 0 and x0 < 1 and ... and x0 < n - 1".
void write_and_chain_automaton(const fs::path& path, int comparisons) {
  std::ofstream out(path);
  out << scale_head(1) << "From: 0 To: 0 By: : 5 5 0 \"";
  for (int i = 0; i < comparisons; ++i) out << (i ? " and " : "") << "x0 < " << i;
  out << "\" / \n;\n";
}

// Guards over one input, or over pairs of inputs, whose disjoint covers
// grow fastest with their size: the guard and its inputs x0 .. x<n-1>.
struct shape_guard {
  const char* what;
  int inputs;
  std::string guard;
  const char* node_bound;  // set in the environment of the run, or none
};

std::vector<shape_guard> shape_guards() {
  auto sums = [](int products) {
    std::string guard;
    for (int i = 0; i < products; ++i)
      guard += std::string(i ? " or " : "") + "x" + std::to_string(2 * i) + " < 1 and x" +
               std::to_string(2 * i + 1) + " < 1";
    return guard;
  };
  auto intervals = [](int n) {
    std::string guard;
    for (int i = 0; i < n; ++i)
      guard += std::string(i ? " or " : "") + "x0 >= " + std::to_string(2 * i) + " and x0 < " +
               std::to_string(2 * i + 1);
    return guard;
  };
  auto left_nested = [](int levels) {
    std::string guard = "x0 < 0";
    for (int i = 1; i < levels; ++i)
      guard = "( " + guard + (i % 2 ? " or " : " and ") + "x0 < " + std::to_string(i) + " )";
    return guard;
  };
  auto equalities = [](int n) {
    std::string guard;
    for (int i = 0; i < n; ++i)
      guard += std::string(i ? " or " : "") + "x0 == " + std::to_string(i);
    return guard;
  };
  auto mixed = [](int n, int step) {
    static const char* const connectives[] = {" and ", " or ", " xor "};
    std::string guard = "x0 < 0";
    for (int i = 1; i < n; ++i)
      guard = "( x0 < " + std::to_string(i * step % n) + connectives[i % 3] + guard + " )";
    return guard;
  };
  return {
      {"sum of 25 products, 50 inputs", 50, sums(25), nullptr},
      {"25 intervals of one input", 1, intervals(25), nullptr},
      {"and/or nested 50 levels left", 1, left_nested(50), nullptr},
      {"x == 0 or ... or x == 13", 1, equalities(14), nullptr},
      {"x == 0 or ... or x == 49", 1, equalities(50), "262144"},
      {"40 comparisons nested, k rising", 1, mixed(40, 1), nullptr},
      {"40 comparisons nested, k by 17", 1, mixed(40, 17), nullptr},
  };
}

// The number of disjoint cubes of the guard's diagram, as a text; "-" when
// the diagram passes the node bound of the row.
std::string disjoint_cubes_text(const shape_guard& shape) {
  lddpp_manager manager;
  for (int i = 0; i < shape.inputs; ++i) manager.New_var_last("x" + std::to_string(i));
  if (shape.node_bound) manager.bdd_manager.Node_limit_for_function(std::atoll(shape.node_bound));
  try {
    int priority = 0, error = 0;
    const ldd diagram = manager.Parse_expression(shape.guard, &priority, &error);
    if (error != 0) return "?";
    const uint64_t cubes = manager.Disjoint_cover_size(diagram.as_bdd()).cubes;
    return cubes >= lddpp_manager::Disjoint_cover_size_cap ? ">= 2^62" : std::to_string(cubes);
  } catch (const bdd_node_limit_reached&) {
    return "-";
  }
}

// The peak resident size of the last run of time_torvane, in kilobytes,
// and its processor time (user and system), in seconds.
long last_peak_kilobytes = 0;
double last_processor_seconds = 0;
// The address-space limit of the runs of time_torvane, in bytes (ulimit -v
// counts kilobytes); none by default.
rlim_t address_limit = RLIM_INFINITY;

// Runs torvane on <folder>/bench.qel; returns the wall-clock seconds, or -1
// when the run fails. With refused, an exit status of 1 (a guard refused)
// sets *refused and is no failure.
double time_torvane(const std::string& torvane, const fs::path& folder,
                    bool* refused = nullptr) {
  const fs::path listing = folder / "listing.txt";
  std::vector<std::string> args = {torvane, "bench", "-t", "bench_out"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.push_back(*e);
  env.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, listing.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  // the refusal of a guard that may be refused stays out of the table
  const fs::path errors = folder / "errors.txt";
  if (refused)
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int status = -1;
  struct rusage usage = {};
  // the child takes the limit from this process, which keeps its own
  struct rlimit own = {};
  getrlimit(RLIMIT_AS, &own);
  struct rlimit limited = own;
  limited.rlim_cur = std::min(address_limit, own.rlim_max);
  setrlimit(RLIMIT_AS, &limited);
  const int spawned = posix_spawn(&pid, torvane.c_str(), &actions, nullptr, argv.data(), env.data());
  setrlimit(RLIMIT_AS, &own);
  if (spawned == 0) wait4(pid, &status, 0, &usage);
  last_peak_kilobytes = usage.ru_maxrss;
  last_processor_seconds = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  const auto stop = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  if (refused && WIFEXITED(status)) *refused = WEXITSTATUS(status) == 1;
  if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && !(refused && *refused))) return -1;
  return std::chrono::duration<double>(stop - start).count();
}

// Runs torvane on <folder>/bench.qel, an automaton of n transitions; returns
// the seconds it took and the number of constraints it listed, or -1 (said on
// the standard output) when the run fails.
double run_torvane(const std::string& torvane, const fs::path& folder, int n, int& constraints,
                   bool* refused = nullptr) {
  const double seconds = time_torvane(torvane, folder, refused);
  if (seconds < 0) {
    std::printf("%12d  torvane failed\n", n);
    return -1;
  }
  constraints = 0;
  std::ifstream listing(folder / "listing.txt");
  for (std::string line; std::getline(listing, line);)
    if (line.rfind("constrainT_", 0) == 0) ++constraints;
  return seconds;
}

// One size of a timed series: its folder, its size, the constraints that
// torvane listed and the seconds of each run.
struct timed_size {
  fs::path folder;
  int n = 0;
  int constraints = 0;
  std::vector<double> seconds;
  std::vector<double> processor_seconds;
  long peak_kilobytes = 0;  // the largest of its runs
  bool may_refuse = false;  // a refused guard is no failure
  bool refused = false;     // its last run refused a guard
  double median() const { return median_of(seconds); }
  double processor_median() const { return median_of(processor_seconds); }
  static double median_of(const std::vector<double>& values) {
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    const size_t k = sorted.size();
    return k % 2 ? sorted[k / 2] : (sorted[k / 2 - 1] + sorted[k / 2]) / 2;
  }
};

// Runs torvane `runs` times on each size, the sizes in turn in each round;
// false when a run fails.
bool time_series(const std::string& torvane, std::vector<timed_size>& sizes, int runs) {
  for (int r = 0; r < runs; ++r)
    for (timed_size& size : sizes) {
      const double seconds = run_torvane(torvane, size.folder, size.n, size.constraints,
                                         size.may_refuse ? &size.refused : nullptr);
      if (seconds < 0) return false;
      size.seconds.push_back(seconds);
      size.processor_seconds.push_back(last_processor_seconds);
      size.peak_kilobytes = std::max(size.peak_kilobytes, last_peak_kilobytes);
    }
  return true;
}

// A size of a series: its input written into a folder of its own.
timed_size prepared_size(const fs::path& folder, const std::string& series, int n,
                         void (*write)(const fs::path&, int)) {
  timed_size size;
  size.folder = folder / (series + "_" + std::to_string(n));
  size.n = n;
  fs::create_directories(size.folder);
  write(size.folder / "bench.qel", n);
  return size;
}

// Ends the row of size k: its growth from the size before (blank for the
// first) and its peak memory.
void print_growth_and_peak(const std::vector<timed_size>& series, size_t k) {
  if (k > 0) std::printf(" %8.2f", series[k].median() / series[k - 1].median());
  else std::printf(" %8s", "");
  std::printf(" %14.1f\n", series[k].peak_kilobytes / 1024.0);
}

// Prints the growth of a series between two sizes against its bound; true
// when the bound holds (strictly below it, or at most it).
bool check_growth(const char* what, double growth, double bound, bool strict) {
  const bool holds = strict ? growth < bound : growth <= bound;
  std::printf("growth %s: %.2f (bound: %s %g) %s\n", what, growth, strict ? "below" : "at most",
              bound, holds ? "ok" : "BROKEN");
  return holds;
}

// The row under an address-space limit; false when it breaks its bound.
bool limit_row(const std::string& torvane, const fs::path& folder, int runs, bool& failed) {
  std::vector<timed_size> pairs;
  for (int n : {5000, 20000}) pairs.push_back(prepared_size(folder, "pairs", n, write_pair_automaton));
  std::vector<timed_size> limited = pairs;
  failed = !time_series(torvane, pairs, runs);
  address_limit = rlim_t(6000000) * 1024;
  if (!failed) failed = !time_series(torvane, limited, runs);
  address_limit = RLIM_INFINITY;
  if (failed) return false;
  std::printf("\n%-34s %10s %14s %14s %14s\n", "transitions x < i and y >= i", "seconds",
              "peak memory MB", "ulimit -v 6e6", "peak memory MB");
  for (size_t k = 0; k < pairs.size(); ++k)
    std::printf("%-34d %10.3f %14.1f %14.3f %14.1f\n", pairs[k].n, pairs[k].median(),
                pairs[k].peak_kilobytes / 1024.0, limited[k].median(),
                limited[k].peak_kilobytes / 1024.0);
  std::printf("under the limit, 20,000 over unlimited: %.2f\n",
              limited[1].median() / pairs[1].median());
  return check_growth("from 5,000 to 20,000 transitions under ulimit -v 6000000",
                      limited[1].median() / limited[0].median(), 5, false);
}

// The rows of guards whose cost once followed the manager rather than the
// guard, in processor time: 8,000 and 32,000 transitions of controller
// guards (the growth at most 5, linear work grows 4 times), and the
// and-chain of 50,000 comparisons of one input, written or refused below
// 8 s. False when a bound is broken.
bool guard_cost_rows(const std::string& torvane, const fs::path& folder, int runs,
                     bool& failed) {
  std::vector<timed_size> controllers;
  for (int n : {8000, 32000})
    controllers.push_back(prepared_size(folder, "controllers", n, write_controller_automaton));
  failed = !time_series(torvane, controllers, runs);
  std::vector<timed_size> chain = {prepared_size(folder, "and_chain", 50000,
                                                 write_and_chain_automaton)};
  chain[0].may_refuse = true;
  if (!failed) failed = !time_series(torvane, chain, runs);
  if (failed) return false;
  std::printf("\n%-34s %12s %10s %14s\n", "controller guards, transitions", "constraints",
              "cpu s", "peak memory MB");
  for (const timed_size& size : controllers)
    std::printf("%-34d %12d %10.3f %14.1f\n", size.n, size.constraints, size.processor_median(),
                size.peak_kilobytes / 1024.0);
  bool holds = check_growth("from 8,000 to 32,000 controller transitions (processor time)",
                            controllers[1].processor_median() / controllers[0].processor_median(),
                            5, false);
  const double seconds = chain[0].processor_median();
  const bool chain_holds = seconds < 8;
  std::printf("and-chain of 50,000 comparisons: %.3f cpu s, %s (bound: below 8 s) %s\n", seconds,
              chain[0].refused ? "refused" : "written", chain_holds ? "ok" : "BROKEN");
  return holds && chain_holds;
}

// The series of guards over one or two inputs; false when a row breaks its
// bound.
bool shapes_series(const std::string& torvane, const fs::path& folder, int runs, bool& failed) {
  const std::vector<shape_guard> shapes = shape_guards();
  std::vector<timed_size> sizes;
  for (size_t k = 0; k < shapes.size(); ++k) {
    timed_size size;
    size.folder = folder / ("shape" + std::to_string(k));
    size.n = static_cast<int>(k);
    size.may_refuse = true;
    fs::create_directories(size.folder);
    std::ofstream(size.folder / "bench.qel")
        << scale_head(shapes[k].inputs) << "From: 0 To: 0 By: : 5 5 0 \"" << shapes[k].guard
        << "\" / \n;\n";
    sizes.push_back(size);
  }
  bool holds = true;
  std::printf("\n%-34s %10s %9s %18s  bound\n", "guard", "seconds", "outcome", "disjoint cubes");
  for (size_t k = 0; k < shapes.size() && !failed; ++k) {
    if (shapes[k].node_bound) setenv("TORVANE_MESQUEL_NODE_BOUND", shapes[k].node_bound, 1);
    std::vector<timed_size> one = {sizes[k]};
    failed = !time_series(torvane, one, runs);
    unsetenv("TORVANE_MESQUEL_NODE_BOUND");
    if (failed) break;
    const double seconds = one[0].median();
    const bool refused = one[0].refused;
    const double bound = refused ? 5 : 1;
    const bool row_holds = seconds < bound;
    holds &= row_holds;
    std::printf("%-34s %10.3f %9s %18s  below %g s %s\n", shapes[k].what, seconds,
                !refused ? "written" : shapes[k].node_bound ? "stopped" : "refused", disjoint_cubes_text(shapes[k]).c_str(), bound,
                row_holds ? "ok" : "BROKEN");
  }
  return holds;
}

// Runs one series of rows alone (`torvane_bench --<series> [torvane binary]
// [runs]`) in a scratch folder; the exit status says whether they held.
int rows_alone(int argc, char** argv,
               bool (*rows)(const std::string&, const fs::path&, int, bool&)) {
  const std::string torvane = argc > 2 && argv[2][0] ? argv[2] : TORVANE_PATH;
  const int runs = argc > 3 && std::atoi(argv[3]) > 0 ? std::atoi(argv[3]) : 3;
  char pattern[] = "/tmp/torvane_bench_XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  bool failed = false;
  const bool holds = rows(torvane, pattern, runs, failed);
  fs::remove_all(pattern);
  return failed || !holds ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--shapes") return rows_alone(argc, argv, shapes_series);
  if (argc > 1 && std::string(argv[1]) == "--guard-cost")
    return rows_alone(argc, argv, guard_cost_rows);
  if (argc > 1 && std::string(argv[1]) == "--limits") {
    const std::string torvane = argc > 2 ? argv[2] : TORVANE_PATH;
    char pattern[] = "/tmp/torvane_bench_XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    bool failed = false;
    const bool holds = limit_row(torvane, pattern, 5, failed);
    fs::remove_all(pattern);
    return failed || !holds ? 1 : 0;
  }
  const std::string torvane = argc > 1 && argv[1][0] ? argv[1] : TORVANE_PATH;
  const int largest = argc > 2 ? std::atoi(argv[2]) : 100000;
  const int runs = argc > 3 && std::atoi(argv[3]) > 0 ? std::atoi(argv[3]) : 5;
  char pattern[] = "/tmp/torvane_bench_XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const fs::path folder = pattern;
  bool failed = false, broken = false;

  std::printf("times: median of %d runs\n\n", runs);
  std::vector<timed_size> transitions;
  for (int n = 1000; n <= largest; n *= 10)
    transitions.push_back(prepared_size(folder, "transitions", n, write_automaton));
  failed = !time_series(torvane, transitions, runs);
  std::printf("%12s %10s %12s %10s %8s %14s\n", "transitions", "qel bytes", "constraints",
              "seconds", "growth", "peak memory MB");
  for (size_t k = 0; !failed && k < transitions.size(); ++k) {
    const timed_size& size = transitions[k];
    std::printf("%12d %10ju %12d %10.3f", size.n,
                static_cast<uintmax_t>(fs::file_size(size.folder / "bench.qel")), size.constraints,
                size.median());
    print_growth_and_peak(transitions, k);
  }
  if (!failed && largest >= 100000)
    broken |= !check_growth("from 10,000 to 100,000 transitions",
                            transitions[2].median() / transitions[1].median(),
                            transitions_growth_bound, true);

  std::vector<timed_size> distinct;
  for (int n = 1000; !failed && n <= 16000 && n <= largest; n *= 4)
    distinct.push_back(prepared_size(folder, "distinct", n, write_distinct_automaton));
  if (!failed) failed = !time_series(torvane, distinct, runs);
  if (!failed)
    std::printf("\n%12s %12s %10s %8s %14s\n", "distinct", "constraints", "seconds", "growth",
                "peak memory MB");
  for (size_t k = 0; !failed && k < distinct.size(); ++k) {
    const timed_size& size = distinct[k];
    std::printf("%12d %12d %10.3f", size.n, size.constraints, size.median());
    print_growth_and_peak(distinct, k);
  }
  if (!failed && distinct.size() == 3)
    broken |= !check_growth("from 4,000 to 16,000 distinct constraints",
                            distinct[2].median() / distinct[1].median(), distinct_growth_bound,
                            false);

  std::vector<timed_size> long_guards;
  for (int n : {300, 600, 1000})
    if (!failed && (n <= 600 || largest >= 100000))
      long_guards.push_back(prepared_size(folder, "long_guard", n, write_long_guard_automaton));
  if (!failed) failed = !time_series(torvane, long_guards, runs);
  for (const timed_size& size : long_guards)
    if (!failed && size.constraints != size.n) {
      std::printf("%12d  torvane listed %d constraints\n", size.n, size.constraints);
      failed = true;
    }
  if (!failed)
    std::printf("\n%12s %10s %8s %14s\n", "comparisons", "seconds", "growth", "peak memory MB");
  for (size_t k = 0; !failed && k < long_guards.size(); ++k) {
    std::printf("%12d %10.3f", long_guards[k].n, long_guards[k].median());
    print_growth_and_peak(long_guards, k);
  }
  if (!failed && long_guards.size() == 3) {
    const double seconds = long_guards[2].median();
    const bool holds = seconds < long_guard_seconds_bound;
    std::printf("1,000 comparisons: %.2f s (bound: below %g s) %s\n", seconds,
                long_guard_seconds_bound, holds ? "ok" : "BROKEN");
    broken |= !holds;
    broken |= !check_growth("from 300 to 1,000 comparisons", seconds / long_guards[0].median(),
                            long_guard_growth_bound, false);
  }
  if (!failed && largest >= 100000) {
    struct scale_row {
      const char* what;
      int n;
      void (*write)(const fs::path&, int);
      double seconds_bound;  // below; 0 for none
      double megabytes_bound;
      bool may_refuse = false;  // written or refused, either within the bounds
    };
    const scale_row rows[] = {
        {"guard nested 120 levels", 120, write_nested_automaton, 10, 200},
        {"flat or of 10,000", 10000, write_flat_or_automaton, 10, 200},
        {"100,000 constraints, 500 inputs", 100000, write_wide_automaton, 0, 300},
        {"400,000 constraints falling", 400000, write_falling_automaton, 0, 0},
        {"400,000 constraints rising", 400000, write_rising_automaton, 0, 0},
        {"100,000 constraints shuffled", 100000, write_shuffled_automaton, 0, 0},
        {"400,000 constraints shuffled", 400000, write_shuffled_automaton, 0, 0},
        {"xor every tenth or, 100", 100, write_xor_tenth_automaton, 10, 0, true},
        {"xor every tenth or, 200", 200, write_xor_tenth_automaton, 10, 0, true},
        {"xor every tenth or, 300", 300, write_xor_tenth_automaton, 10, 0, true},
        {"xor every tenth or, 100, k by 37", 100, write_xor_tenth_shuffled_automaton, 10, 0, true},
        {"guard nested 140 levels", 140, write_nested_automaton, 10, 0, true},
        {"nested 120 levels, k falling", 120, write_nested_falling_automaton, 10, 0, true},
    };
    std::vector<timed_size> scale;
    for (const scale_row& row : rows) {
      scale.push_back(
          prepared_size(folder, "scale" + std::to_string(scale.size()), row.n, row.write));
      scale.back().may_refuse = row.may_refuse;
    }
    failed = !time_series(torvane, scale, std::min(runs, 3));
    if (!failed) std::printf("\n%-34s %10s %14s  bounds\n", "input", "seconds", "peak memory MB");
    for (size_t k = 0; !failed && k < scale.size(); ++k) {
      const double seconds = scale[k].median(), megabytes = scale[k].peak_kilobytes / 1024.0;
      std::printf("%-34s %10.3f %14.1f ", rows[k].what, seconds, megabytes);
      if (rows[k].may_refuse) std::printf(" %s,", scale[k].refused ? "refused" : "written");
      bool holds = true;
      if (rows[k].seconds_bound > 0) {
        std::printf(" below %g s", rows[k].seconds_bound);
        holds &= seconds < rows[k].seconds_bound;
      }
      if (rows[k].megabytes_bound > 0) {
        std::printf(" below %g MB", rows[k].megabytes_bound);
        holds &= megabytes < rows[k].megabytes_bound;
      }
      if (rows[k].seconds_bound > 0 || rows[k].megabytes_bound > 0)
        std::printf(" %s", holds ? "ok" : "BROKEN");
      std::printf("\n");
      broken |= !holds;
    }
    if (!failed) {
      broken |= !check_growth("of falling over rising order, 400,000 constraints",
                              scale[3].median() / scale[4].median(), 1.5, false);
      broken |= !check_growth("of shuffled over rising order, 400,000 constraints",
                              scale[6].median() / scale[4].median(), 2, false);
      broken |= !check_growth("from 100,000 to 400,000 shuffled constraints",
                              scale[6].median() / scale[5].median(), 6, false);
    }
  }
  if (!failed && largest >= 100000)
    broken |= !shapes_series(torvane, folder, std::min(runs, 3), failed);
  if (!failed && largest >= 100000)
    broken |= !guard_cost_rows(torvane, folder, std::min(runs, 3), failed);
  if (!failed) broken |= !limit_row(torvane, folder, runs, failed);
  fs::remove_all(folder);
  return failed || broken ? 1 : 0;
}

// Benchmark of mesquel: runs `mesquel s38417` with every target in a scratch
// folder, then berkeley-abc on the same netlist (read_blif, write_verilog),
// alternating the two so that both see the same load, and prints the medians
// of both wall-clock times, their ratio, each side's peak resident memory
// and the median of the processor time each used (getrusage of the run).
// Exits with 1 when a run fails, when mesquel's median is more than abc's
// or when its peak resident memory is more than 1.5 times abc's.
// A table of where mesquel's time and memory go follows: with each pair of
// runs, this program also runs itself as a process that runs mesquel's
// own main (mesquel_process_main) with each phase timed
// (reading, of which the covers' functions, dating, the writers' tables,
// each target), so that the gap can be seen on the machine that runs it.
// Rows on covers follow, each with its bound (see cover_rows), then rows
// under an address-space limit (see limit_rows).
//
// Usage: mesquel_bench [mesquel binary] [netlist] [runs, 9 by default]
//        mesquel_bench --limits [mesquel binary] [netlist] [runs]: the
//        rows under a limit alone
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "mesquel.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The address-space limit of the runs (ulimit -v, in bytes); none by
// default.
rlim_t address_limit = RLIM_INFINITY;

// The bound on the ratio of the medians.
constexpr double ratio_bound = 1.0;
// The bound on the ratio of the peak resident memories.
constexpr double memory_bound = 1.5;

// Runs the program in the folder, its standard output thrown away and its
// error stream sent to `err`; its exit status (-1 when it cannot start or
// is killed), the wall-clock seconds in `seconds` and its resource use in
// `usage`.
int spawn_and_wait(const std::vector<std::string>& argv, const fs::path& dir, const fs::path& err,
                   double& seconds, rusage& usage) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const fs::path old_dir = fs::current_path();
  fs::current_path(dir);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  // the child takes the limit from this process, which keeps its own
  struct rlimit own = {};
  getrlimit(RLIMIT_AS, &own);
  struct rlimit limited = own;
  limited.rlim_cur = std::min(address_limit, own.rlim_max);
  setrlimit(RLIMIT_AS, &limited);
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  setrlimit(RLIMIT_AS, &own);
  int status = 1;
  usage = rusage{};
  if (spawned == 0) wait4(pid, &status, 0, &usage);
  seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  fs::current_path(old_dir);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Runs the program in the folder with its outputs thrown away; the
// wall-clock seconds, or -1 when it cannot start or fails. peak_kb gets the
// largest of its peak resident size and what it held before, cpu the
// processor seconds it used (user and system).
double timed_run(const std::vector<std::string>& argv, const fs::path& dir, long& peak_kb,
                 double& cpu) {
  double seconds = 0;
  rusage usage{};
  const int status = spawn_and_wait(argv, dir, "/dev/null", seconds, usage);
  peak_kb = std::max(peak_kb, usage.ru_maxrss);
  cpu = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
        (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  return status == 0 ? seconds : -1;
}

// Runs the program in the folder, its standard output thrown away and its
// error stream kept in `err`; its exit status (-1 when it cannot start or
// is killed), the wall-clock seconds in `seconds` and its peak resident
// size in peak_kb.
int run_keeping_errors(const std::vector<std::string>& argv, const fs::path& dir,
                       const fs::path& err, double& seconds, long& peak_kb,
                       double* user_seconds = nullptr) {
  rusage usage{};
  const int status = spawn_and_wait(argv, dir, err, seconds, usage);
  peak_kb = usage.ru_maxrss;
  if (user_seconds)
    *user_seconds = double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) / 1e6;
  return status;
}

std::string file_text(const fs::path& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
  }
  return text;
}

void write_text(const fs::path& path, const std::string& text) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
}

// One cover of `rows` random rows over n inputs (0, 1 and - alike).
std::string random_cover(int n, int rows, unsigned seed) {
  std::string names;
  for (int i = 0; i < n; ++i) names += " i" + std::to_string(i);
  std::string text = ".model r\n.inputs" + names + "\n.outputs y\n.names" + names + " y\n";
  std::mt19937 random(seed);
  for (int r = 0; r < rows; ++r) {
    for (int i = 0; i < n; ++i) text += "01-"[random() % 3];
    text += " 1\n";
  }
  return text + ".end\n";
}

// The same with each literal absent `absent` times in a hundred: with half
// of them absent, a 26 KB netlist whose disjoint cover has 6 million cubes;
// with 30 in a hundred over 24 inputs, 1,000 rows (seed 2) give a disjoint
// cover of 93,771 cubes that widen and drop out at level 1.
std::string sparse_cover(int n, int rows, unsigned seed, unsigned absent = 50) {
  std::string names;
  for (int i = 0; i < n; ++i) names += " i" + std::to_string(i);
  std::string text = ".model s\n.inputs" + names + "\n.outputs y\n.names" + names + " y\n";
  std::mt19937 random(seed);
  for (int r = 0; r < rows; ++r) {
    for (int i = 0; i < n; ++i) text += random() % 100 < absent ? '-' : "01"[random() % 2];
    text += " 1\n";
  }
  return text + ".end\n";
}

// The complement of such a cover: its rows give the output 0 (an off-set
// cover), as wide as the random cover is narrow.
std::string complemented_cover(int n, int rows, unsigned seed) {
  std::string text = random_cover(n, rows, seed);
  for (size_t at = 0; (at = text.find(" 1\n", at)) != std::string::npos; at += 3)
    text[at + 1] = '0';
  return text;
}

// The or of n inputs as n rows of one literal each: a disjoint cover of
// n (n + 3) / 2 units, an expanded cover of n cubes of one literal. Its
// text is handed to `put` a line at a time.
template <class Put>
void put_or_rows_cover(int n, Put put) {
  std::string names;
  for (int i = 0; i < n; ++i) names += " i" + std::to_string(i);
  put(".model o\n.inputs" + names + "\n.outputs y\n.names" + names + " y\n");
  std::string row(size_t(n), '-');
  row += " 1\n";
  for (int i = 0; i < n; ++i) {
    row[size_t(i)] = '1';
    put(row);
    row[size_t(i)] = '-';
  }
  put(".end\n");
}

std::string or_rows_cover(int n) {
  std::string text;
  put_or_rows_cover(n, [&text](const std::string& piece) { text += piece; });
  return text;
}

// The same written line by line into a file: its 25 MB for 5,000 rows are
// never held here, where they would stay in the peak that every program
// run later inherits from this one.
void write_or_rows_cover(const fs::path& path, int n) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  put_or_rows_cover(
      n, [f](const std::string& piece) { std::fwrite(piece.data(), 1, piece.size(), f); });
  std::fclose(f);
}

// The parity of n inputs as one cover of its 2^(n-1) odd rows: its
// disjoint cover has as many cubes, none of which widens or is dropped.
std::string parity_cover(int n) {
  std::string names;
  for (int i = 0; i < n; ++i) names += " i" + std::to_string(i);
  std::string text = ".model p\n.inputs" + names + "\n.outputs y\n.names" + names + " y\n";
  for (long m = 0; m < (long(1) << n); ++m) {
    if (__builtin_popcountl(m) % 2 == 0) continue;
    for (int i = n - 1; i >= 0; --i) text += (m >> i & 1) ? '1' : '0';
    text += " 1\n";
  }
  return text + ".end\n";
}

// The bounds of the rows on covers and large functions.
constexpr double small_cover_seconds = 2.0;  // slowest random 12-input cover, -O2
constexpr double parity_seconds = 2.0;       // level 1 of 8,192 and 65,536 cubes, -O1
constexpr double dense_cover_seconds = 2.0;  // level 1 of 93,771 cubes over 24 inputs, -O1
constexpr double or_rows_seconds = 1.0;      // the or of 1,500 rows at level 1, -O1 (3 s: 2,500)
constexpr double wide_or_seconds = 0.5;      // the or of 64 or 65 rows, -O2
constexpr double refusal_aim_seconds = 5.0;  // a cover refused at every level, once per run
constexpr double wide_cover_seconds = 20.0;  // 500 rows over 49 inputs, every level
constexpr double wide_cover_mb = 1024.0;
// A cover that steps down, written by every target: what every target takes
// over -lustre alone, against the same at -O0 (the printing of the others).
constexpr double every_target_ratio = 1.5;
// The sparse covers, refused at level 0. The one just past the bound is
// worked out until the bound stops it, as far as the largest cover that
// level 0 writes goes (the same count of units): its refusal takes what
// writing that cover takes, some 3.5 s here on a quiet machine.
constexpr double refused_cover_seconds = 10.0;
constexpr double refused_cover_mb = 300.0;
constexpr double collapsed_seconds = 10.0;  // a collapsed netlist, read or refused
constexpr double collapsed_mb = 300.0;

// Rows on covers: random covers of 12 inputs and 10, 20 and 40 rows at -O2
// through every sum-of-products target (each must be written at level 2,
// neither stepped down nor refused), the parity of 14 and 17 inputs at -O1
// (8,192 and 65,536 disjoint cubes, written at level 1), 1,000 rows over
// 24 inputs at -O1 (93,771 disjoint cubes, written at level 1), the cover
// of 500 rows over 49 inputs at each level (written, stepped down or
// refused, each within its bound), 2,000 rows over 20 inputs at -O2 (levels
// 2 and 1 tried once, level 0 written: every target within 1.5 times
// -lustre alone), three of 500 sparser rows that level 0
// refuses (half the literals absent: its chains pass the bound eight times
// over; 40 in a hundred: its chain nodes pass it four times, its chains
// less than eight; 35 in a hundred: 122,110 cubes whose chain nodes pass
// it only twice, the cover itself some 1.15 times: taken until the bound
// stops it, some 33 million units at 0.1 to 0.2 us each; asked at -O2,
// within the same bound, every level tried once for all the targets), and
// berkeley-abc's collapses of s5378 (-c: its functions are too large to
// keep), s1423 and s13207 (-O2: refused at level 0 after covers that step
// down) and s35932 (-O2: 2,048 covers, many wide, written)
// (read and written, or refused naming the function or equation). False
// when a row passes its bound.
bool cover_rows(const std::string& mesquel, const fs::path& work, const fs::path& iscas) {
  bool ok = true;
  const fs::path err = work / "cover.err";
  for (const int rows : {10, 20, 40}) {
    double slowest = 0;
    long peak = 0;
    int level_2 = 0;
    const int covers = 20;
    for (int k = 0; k < covers; ++k) {
      write_text(work / "r.blif", random_cover(12, rows, 100 + unsigned(k)));
      double seconds = 0;
      long kb = 0;
      const int status = run_keeping_errors(
          {mesquel, "r", "-lustre", "-esterel", "-qv", "-systemc", "-doc", "-latex", "-O2"}, work,
          err, seconds, kb);
      slowest = std::max(slowest, seconds);
      peak = std::max(peak, kb);
      // a cover that stepped down or was refused says so on the error stream
      if (status == 0 && file_text(err).find("too large") == std::string::npos) ++level_2;
    }
    const bool small_ok = level_2 == covers && slowest <= small_cover_seconds;
    std::printf(
        "random 12-input covers of %d rows, -O2: %d of %d at level 2, slowest %.3f s "
        "(bound %.1f s), peak %.1f MB %s\n",
        rows, level_2, covers, slowest, small_cover_seconds, peak / 1024.0,
        small_ok ? "ok" : "BROKEN");
    ok = ok && small_ok;
  }

  // A cover written at level 1 (-lustre -O1) within its bound.
  auto level_1_row = [&](const std::string& what, const std::string& text, double bound) {
    write_text(work / "l.blif", text);
    double seconds = 0;
    long kb = 0;
    const int status = run_keeping_errors({mesquel, "l", "-lustre", "-O1"}, work, err, seconds, kb);
    const bool level_1 = status == 0 && file_text(err).find("too large") == std::string::npos;
    const bool row_ok = level_1 && seconds <= bound;
    std::printf("%s, -lustre -O1: %s, %.3f s (bound %.1f s), peak %.1f MB %s\n", what.c_str(),
                level_1 ? "level 1" : "stepped down or refused", seconds, bound, kb / 1024.0,
                row_ok ? "ok" : "BROKEN");
    ok = ok && row_ok;
  };
  for (const int n : {14, 17})
    level_1_row("parity of " + std::to_string(n) + " inputs (" +
                    std::to_string(long(1) << (n - 1)) + " disjoint cubes)",
                parity_cover(n), parity_seconds);
  level_1_row("1,000 rows over 24 inputs (93,771 disjoint cubes)", sparse_cover(24, 1000, 2, 30),
              dense_cover_seconds);

  // the or of n one-literal rows, each written at level 1 as asked: the
  // tests of a cube's literals walk from where the literals above lead
  for (const int n : {1000, 1200, 1500, 2000, 2500})
    level_1_row("or of " + std::to_string(n) + " one-literal rows", or_rows_cover(n),
                n <= 1500 ? or_rows_seconds : 3 * or_rows_seconds);

  // the or of 64 and 65 one-literal rows at -O2: level 2's expansion tree
  // of some 2^n paths is measured, not walked, for both (its measure
  // saturates), and the cover steps down to level 1
  for (const int n : {64, 65}) {
    write_text(work / "w.blif", or_rows_cover(n));
    double seconds = 0;
    long kb = 0;
    const int status = run_keeping_errors({mesquel, "w", "-lustre", "-O2"}, work, err, seconds, kb);
    const bool level_1 =
        status == 0 && file_text(err).find("written at level 1") != std::string::npos;
    const bool row_ok = level_1 && seconds <= wide_or_seconds;
    std::printf("or of %d one-literal rows, -lustre -O2: %s, %.3f s (bound %.1f s) %s\n", n,
                level_1 ? "stepped down to level 1" : "not at level 1", seconds, wide_or_seconds,
                row_ok ? "ok" : "BROKEN");
    ok = ok && row_ok;
  }

  // one cover asked at level 1, and stepped down to it from level 2: the
  // same text (the complement of 3,000 random rows over 20 inputs, 189,137
  // disjoint cubes, 47,648 expanded ones, near the nodes a cover may keep)
  {
    write_text(work / "b.blif", complemented_cover(20, 3000, 1));
    double asked = 0, stepped = 0;
    long kb = 0;
    const int asked_status =
        run_keeping_errors({mesquel, "b", "-lustre", "-O1"}, work, err, asked, kb);
    const bool asked_level_1 =
        asked_status == 0 && file_text(err).find("too large") == std::string::npos;
    const std::string asked_text = file_text(work / "b.lus");
    const int stepped_status =
        run_keeping_errors({mesquel, "b", "-lustre", "-O2"}, work, err, stepped, kb);
    const bool stepped_level_1 =
        stepped_status == 0 && file_text(err).find("written at level 1") != std::string::npos;
    const bool same = asked_text == file_text(work / "b.lus");
    const bool row_ok = asked_level_1 && stepped_level_1 && same;
    std::printf("complement of 3,000 rows over 20 inputs: -O1 %s, %.3f s; -O2 %s, %.3f s; %s %s\n",
                asked_level_1 ? "level 1" : "stepped down or refused", asked,
                stepped_level_1 ? "stepped down to level 1" : "not at level 1", stepped,
                same ? "the same text" : "different texts", row_ok ? "ok" : "BROKEN");
    ok = ok && row_ok;
  }

  // A cover refused at every level it tries (-lustre at `level`), within
  // the aim in processor time, the reading of its netlist included.
  auto refused_row = [&](const std::string& what, const char* stem, const char* level) {
    double seconds = 0, processor = 0;
    long kb = 0;
    const int status =
        run_keeping_errors({mesquel, stem, "-lustre", level}, work, err, seconds, kb, &processor);
    const bool refused =
        status == 1 && file_text(err).find("too large to print at level") != std::string::npos;
    const bool row_ok = refused && processor <= refusal_aim_seconds;
    std::printf("%s, -lustre %s: %s, %.3f s (%.3f s processor, bound %.1f s), peak %.1f MB %s\n",
                what.c_str(), level,
                refused       ? "refused"
                : status == 0 ? "written"
                              : "failed",
                seconds, processor, refusal_aim_seconds, kb / 1024.0, row_ok ? "ok" : "BROKEN");
    ok = ok && row_ok;
  };
  // the complement of 825 rows over 22 inputs (the level-2, level-1 and
  // level-0 attempts together)
  write_text(work / "c.blif", complemented_cover(22, 825, 1));
  for (const char* level : {"-O0", "-O1", "-O2"})
    refused_row("complement of 825 rows over 22 inputs", "c", level);
  // the or of some 5,000 one-literal rows: level 0 refused by the size of
  // its disjoint cover, level 1 in its redundancy pass (a running OR of
  // n (n + 1) / 2 nodes), level 2 by its expansion tree
  for (const auto& [n, level] :
       {std::pair<int, const char*>{4500, "-O1"}, {5000, "-O1"}, {4990, "-O2"}, {5000, "-O2"}}) {
    write_or_rows_cover(work / "o.blif", n);
    refused_row("or of " + std::to_string(n) + " one-literal rows", "o", level);
  }

  write_text(work / "w.blif", random_cover(49, 500, 7));
  for (const char* level : {"-O0", "-O1", "-O2"}) {
    double seconds = 0;
    long kb = 0;
    const int status = run_keeping_errors({mesquel, "w", "-lustre", level}, work, err, seconds, kb);
    const std::string text = file_text(err);
    const char* outcome = status != 0                                          ? "refused"
                          : text.find("written at level") != std::string::npos ? "stepped down"
                                                                               : "written";
    const bool row_ok =
        status >= 0 && seconds <= wide_cover_seconds && kb / 1024.0 <= wide_cover_mb;
    std::printf(
        "500 rows over 49 inputs, -lustre %s: %s, %.3f s (bound %.1f s), peak %.1f MB "
        "(bound %.0f MB) %s\n",
        level, outcome, seconds, wide_cover_seconds, kb / 1024.0, wide_cover_mb,
        row_ok ? "ok" : "BROKEN");
    ok = ok && row_ok;
  }

  // a cover that steps down from level 2 to level 0, its levels tried by
  // the first target: every target takes what -lustre alone takes, and the
  // printing of the others, which is what every target takes over -lustre
  // alone at -O0 (processor times, steadier on a loaded machine)
  {
    write_text(work / "d.blif", sparse_cover(20, 2000, 3, 40));
    const std::vector<std::string> every_target = {"-lustre", "-esterel", "-qv",  "-c",    "-cs",
                                                   "-vhdl",   "-systemc", "-doc", "-latex"};
    double alone = 0, every = 0, alone_0 = 0, every_0 = 0, wall = 0;
    long kb = 0;
    auto run = [&](std::vector<std::string> targets, const char* level, double& processor) {
      std::vector<std::string> argv = {mesquel, "d"};
      argv.insert(argv.end(), targets.begin(), targets.end());
      argv.push_back(level);
      return run_keeping_errors(argv, work, err, wall, kb, &processor);
    };
    const int alone_status = run({"-lustre"}, "-O2", alone);
    const bool to_level_0 =
        alone_status == 0 && file_text(err).find("written at level 0") != std::string::npos;
    const int every_status = run(every_target, "-O2", every);
    run({"-lustre"}, "-O0", alone_0);
    run(every_target, "-O0", every_0);
    const double others = std::max(every_0 - alone_0, 0.01);
    const double ratio = (every - alone) / others;
    const bool row_ok = to_level_0 && every_status == 0 && ratio <= every_target_ratio;
    std::printf(
        "2,000 rows over 20 inputs, -O2, %s: -lustre %.3f s, every target %.3f s; "
        "the other targets at -O0 %.3f s, ratio %.2f (bound %.1f) %s\n",
        to_level_0 ? "written at level 0" : "not stepped down to level 0", alone, every, others,
        ratio, every_target_ratio, row_ok ? "ok" : "BROKEN");
    ok = ok && row_ok;
  }

  // the sparse covers, refused at level 0 by every sum-of-products target
  // together (the others, which print no cover, are written: their time is
  // that of the diagram, not of the refusal); the sparsest also asked at
  // level 2, which each equation tries once for all the targets
  const struct {
    unsigned absent;
    const char* level;
  } sparse[] = {{50, "-O0"}, {40, "-O0"}, {35, "-O0"}, {35, "-O2"}};
  for (const auto& row : sparse) {
    write_text(work / "s.blif", sparse_cover(49, 500, 1, row.absent));
    double seconds = 0, user = 0;
    long kb = 0;
    const int status = run_keeping_errors(
        {mesquel, "s", "-lustre", "-esterel", "-qv", "-systemc", "-doc", "-latex", row.level}, work,
        err, seconds, kb, &user);
    const std::string text = file_text(err);
    const bool at_level_0 = std::string(row.level) == "-O0";
    const bool refused =
        status == 1 && text.find("too large to print at level") != std::string::npos;
    const char* outcome = refused                                              ? "refused"
                          : status != 0                                        ? "failed"
                          : text.find("written at level") != std::string::npos ? "stepped down"
                                                                               : "written";
    const bool row_ok = (refused || (!at_level_0 && status == 0)) &&
                        seconds <= refused_cover_seconds && kb / 1024.0 <= refused_cover_mb;
    std::printf(
        "500 rows over 49 inputs, %u%% of the literals absent, every sum-of-products "
        "target, %s: %s, "
        "%.3f s (%.3f s of processor time; bound %.1f s), peak %.1f MB (bound %.0f MB) "
        "%s\n",
        row.absent, row.level, outcome, seconds, user, refused_cover_seconds, kb / 1024.0,
        refused_cover_mb, row_ok ? "ok" : "BROKEN");
    ok = ok && row_ok;
  }

  // berkeley-abc's collapses: read and written, stepped down, or refused
  // naming the function (in reading) or the equation (in writing)
  struct collapsed_row {
    const char* netlist;
    std::vector<std::string> options;
  };
  const collapsed_row collapsed[] = {
      {"s5378", {"-c"}},
      {"s1423", {"-lustre", "-O2"}},
      {"s13207", {"-lustre", "-O2"}},
      {"s35932", {"-lustre", "-O2"}},
  };
  for (const collapsed_row& row : collapsed) {
    const std::string name = std::string(row.netlist) + "c";
    double seconds = 0;
    long kb = 0;
    const std::string collapse = "read_blif " +
                                 (iscas / (std::string(row.netlist) + ".blif")).string() +
                                 "; collapse; write_blif " + name + ".blif";
    if (run_keeping_errors({"berkeley-abc", "-c", collapse}, work, err, seconds, kb) != 0) {
      std::printf("collapsed %s: berkeley-abc failed\n", row.netlist);
      return false;
    }
    std::vector<std::string> command = {mesquel, name};
    command.insert(command.end(), row.options.begin(), row.options.end());
    const int status = run_keeping_errors(command, work, err, seconds, kb);
    const std::string text = file_text(err);
    const bool named = text.find("Found Signal") != std::string::npos ||
                       text.find("too large to print") != std::string::npos;
    const bool row_ok = (status == 0 || (status == 1 && named)) && seconds <= collapsed_seconds &&
                        kb / 1024.0 <= collapsed_mb;
    std::string options;
    for (const std::string& o : row.options) options += (options.empty() ? "" : " ") + o;
    std::printf(
        "%s collapsed by berkeley-abc, %s: %s, %.3f s (bound %.1f s), peak %.1f MB "
        "(bound %.0f MB) %s\n",
        row.netlist, options.c_str(),
        status == 0 ? "written"
        : named     ? "refused, naming what"
                    : "failed",
        seconds, collapsed_seconds, kb / 1024.0, collapsed_mb, row_ok ? "ok" : "BROKEN");
    ok = ok && row_ok;
  }
  return ok;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The options of the timed runs: every target.
const std::vector<std::string> every_target = {"-zuv", "-lustre", "-esterel", "-qv",  "-c",
                                               "-cs",  "-vhdl",   "-systemc", "-doc", "-latex"};

// The argument that makes this program one timed run of mesquel's main.
const char* const one_run_argument = "--one-run";

// One run of mesquel in this process, through the program's own main
// (mesquel_process_main): the arguments are mesquel's (argv[0] the
// program, argv[1] the base name, then the options). The phases go to the
// file at times_path, a line each (name, seconds, peak resident kB at its
// end), the covers' share of reading last ("covers"). Returns the run's
// status.
int one_run(const char* times_path, int argc, char** argv) {
  mesquel_phase_times times;
  const int status = mesquel_process_main(argc, argv, &times);
  FILE* f = std::fopen(times_path, "w");
  if (!f) return 1;
  for (const mesquel_phase& p : times.phases)
    std::fprintf(f, "%s %.9f %ld\n", p.name, p.seconds, p.peak_kb);
  std::fprintf(f, "covers %.9f 0\n", times.cover_seconds);
  return std::fclose(f) == 0 ? status : 1;
}

// The phases of the timed runs, by name in the order of the first run:
// their seconds run by run and the largest peak met at their end.
struct phase_table {
  std::vector<std::string> order;
  std::map<std::string, std::vector<double>> seconds;
  std::map<std::string, long> peak_kb;
  std::vector<double> whole, outside;  // whole runs, and what no phase took

  // Reads one run's file; false when it is not whole.
  bool add(const fs::path& path, double whole_seconds) {
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return false;
    char name[64];
    double value = 0;
    long kb = 0;
    double inside = 0;
    bool covers = false;
    while (std::fscanf(f, "%63s %lf %ld", name, &value, &kb) == 3) {
      const std::string n = name;
      if (!seconds_of(n)) order.push_back(n);
      seconds[n].push_back(value);
      peak_kb[n] = std::max(peak_kb[n], kb);
      if (n == "covers")
        covers = true;
      else
        inside += value;
    }
    std::fclose(f);
    whole.push_back(whole_seconds);
    outside.push_back(whole_seconds - inside);
    return covers;
  }
  const std::vector<double>* seconds_of(const std::string& n) const {
    auto it = seconds.find(n);
    return it == seconds.end() ? nullptr : &it->second;
  }

  void print() const {
    const double all = median(whole);
    std::printf(
        "where mesquel's time goes: this program run as mesquel (its main's set-up, "
        "then mesquel_main), medians of %zu runs\n",
        whole.size());
    std::printf("  phase                               median  share  peak at its end\n");
    std::printf("  %-32s%8.3f s  100%%\n", "whole process", all);
    const double out = median(outside);
    std::printf("  %-32s%8.3f s %4.0f%%\n", "start, libraries and exit", out, 100 * out / all);
    // the covers' share right under the reading
    std::vector<std::string> rows;
    for (const std::string& n : order)
      if (n != "covers") {
        rows.push_back(n);
        if (n == "read") rows.push_back("covers");
      }
    for (const std::string& n : rows) {
      const double m = median(seconds.at(n));
      const long kb = peak_kb.at(n);
      const std::string label = n == "covers"   ? "  of which the covers' functions"
                                : n == "read"   ? "read the netlist"
                                : n == "date"   ? "date the equations"
                                : n == "tables" ? "writers' tables"
                                : n == "set-up" ? "set-up (heap, stack)"
                                                : "write -" + n;
      std::printf("  %-32s%8.3f s %4.0f%%", label.c_str(), m, 100 * m / all);
      if (kb > 0) std::printf("  %6.1f MB", kb / 1024.0);
      std::printf("\n");
    }
  }
};

// Under an address-space limit, a run pays only when the limit is near:
// mesquel with every target on the netlist (s38417) and on a chain of
// 100,000 inverters under ulimit -v 6000000 takes at most kLimitedRatio
// times the unlimited run (medians of alternating runs); and the netlist
// runs under a limit of 3 times its peak resident memory plus the address
// space mesquel needs to run at all (found on a netlist of one gate, to
// the megabyte). False when a row breaks its bound or a run fails.
constexpr double kLimitedRatio = 1.2;

bool limit_rows(const std::string& mesquel, const fs::path& work, const std::string& base,
                int runs) {
  std::string chain = ".model chain\n.inputs a0\n.outputs a100000\n";
  for (int i = 0; i < 100000; ++i)
    chain += ".names a" + std::to_string(i) + " a" + std::to_string(i + 1) + "\n0 1\n";
  write_text(work / "chain.blif", chain + ".end\n");
  write_text(work / "one.blif", ".model one\n.inputs a\n.outputs b\n.names a b\n0 1\n.end\n");
  auto args = [&](const std::string& name) {
    std::vector<std::string> a = {mesquel, name};
    a.insert(a.end(), every_target.begin(), every_target.end());
    return a;
  };
  bool ok = true;
  long netlist_peak_kb = 0;
  double netlist_median = 0;
  std::printf("under ulimit -v 6000000: medians of %d alternating runs, every target\n", runs);
  for (const std::string& name : {base, std::string("chain")}) {
    std::vector<double> free_runs, limited_runs;
    long free_kb = 0, limited_kb = 0;
    bool failed = false;
    for (int r = 0; r < runs && !failed; ++r)
      for (int side = 0; side < 2; ++side) {
        const bool limited = (side == 0) == (r % 2 == 0);
        double cpu = 0;
        address_limit = limited ? rlim_t(6000000) * 1024 : RLIM_INFINITY;
        const double seconds = timed_run(args(name), work, limited ? limited_kb : free_kb, cpu);
        address_limit = RLIM_INFINITY;
        failed = failed || seconds < 0;
        (limited ? limited_runs : free_runs).push_back(seconds);
      }
    const std::string label = name == "chain" ? "chain of 100,000 inverters" : name;
    if (failed) {
      std::printf("  %-28s a run failed BROKEN\n", label.c_str());
      ok = false;
      continue;
    }
    const double ratio = median(limited_runs) / median(free_runs);
    std::printf("  %-28s %8.3f s %6.1f MB, limited %8.3f s %6.1f MB: ratio %.2f (bound %.1f) %s\n",
                label.c_str(), median(free_runs), free_kb / 1024.0, median(limited_runs),
                limited_kb / 1024.0, ratio, kLimitedRatio,
                ratio <= kLimitedRatio ? "ok" : "BROKEN");
    ok = ok && ratio <= kLimitedRatio;
    if (name == base) {
      netlist_peak_kb = free_kb;
      netlist_median = median(free_runs);
    }
  }
  if (netlist_peak_kb == 0) return false;
  // the least limit, to the megabyte, under which mesquel runs one gate
  auto runs_under = [&](const std::string& name, rlim_t bytes, double& seconds, long& kb) {
    double cpu = 0;
    kb = 0;
    address_limit = bytes;
    seconds = timed_run(args(name), work, kb, cpu);
    address_limit = RLIM_INFINITY;
    return seconds >= 0;
  };
  double seconds = 0;
  long kb = 0;
  rlim_t low = 1, high = 4096;  // megabytes: fails at low, runs at high
  if (!runs_under("one", high << 20, seconds, kb)) {
    std::printf("  one gate fails under %lu MB BROKEN\n", static_cast<unsigned long>(high));
    return false;
  }
  while (high - low > 1) {
    const rlim_t middle = (low + high) / 2;
    (runs_under("one", middle << 20, seconds, kb) ? high : low) = middle;
  }
  const rlim_t limit = 3 * rlim_t(netlist_peak_kb) * 1024 + (high << 20);
  const bool fits = runs_under(base, limit, seconds, kb);
  std::printf(
      "  %s under 3 x its peak %.1f MB + %lu MB (what one gate needs) = %.1f MB: %s, "
      "%.3f s (unlimited %.3f s) %s\n",
      base.c_str(), netlist_peak_kb / 1024.0, static_cast<unsigned long>(high), limit / 1048576.0,
      fits ? "ran" : "failed", seconds, netlist_median, fits ? "ok" : "BROKEN");
  return ok && fits;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 3 && std::string(argv[1]) == one_run_argument)
    return one_run(argv[2], argc - 3, argv + 3);
  if (argc > 1 && std::string(argv[1]) == "--limits") {
    std::string mesquel = argc > 2 ? argv[2] : MESQUEL_PATH;
    if (mesquel.find('/') != std::string::npos) mesquel = fs::absolute(mesquel).string();
    const fs::path netlist = argc > 3 ? argv[3] : NETLIST_PATH;
    const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 5;
    char pattern[] = "/tmp/mesquel_bench_XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::string base = netlist.stem().string();
    fs::copy_file(netlist, fs::path(pattern) / (base + ".blif"));
    const bool ok = limit_rows(mesquel, pattern, base, runs);
    std::error_code ignored;
    fs::remove_all(pattern, ignored);
    return ok ? 0 : 1;
  }
  const std::string mesquel = argc > 1 ? argv[1] : MESQUEL_PATH;
  const fs::path netlist = argc > 2 ? argv[2] : NETLIST_PATH;
  char pattern[] = "/tmp/mesquel_bench_XXXXXX";
  const char* made = mkdtemp(pattern);
  if (!made) return 1;
  const fs::path work = made;
  const std::string base = netlist.stem().string();
  fs::copy_file(netlist, work / (base + ".blif"));

  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 9;
  std::vector<std::string> ours_argv = {mesquel, base};
  ours_argv.insert(ours_argv.end(), every_target.begin(), every_target.end());
  // the timed runs of mesquel's main: this program, as mesquel
  const fs::path times_file = work / "phases.txt";
  std::vector<std::string> phases_argv = {fs::canonical("/proc/self/exe").string(),
                                          one_run_argument, times_file.string()};
  phases_argv.insert(phases_argv.end(), ours_argv.begin(), ours_argv.end());
  phase_table phases;
  std::vector<double> ours, abc, ours_cpu, abc_cpu;
  long ours_kb = 0, abc_kb = 0, phases_kb = 0;
  bool failed = false, phases_failed = false;
  for (int run = 0; run < runs && !failed; ++run) {
    double cpu = 0;
    ours.push_back(timed_run(ours_argv, work, ours_kb, cpu));
    ours_cpu.push_back(cpu);
    abc.push_back(timed_run(
        {"berkeley-abc", "-c", "read_blif " + base + ".blif; write_verilog " + base + "_abc.v"},
        work, abc_kb, cpu));
    abc_cpu.push_back(cpu);
    failed = ours.back() < 0 || abc.back() < 0;
    const double whole = timed_run(phases_argv, work, phases_kb, cpu);
    phases_failed = phases_failed || whole < 0 || !phases.add(times_file, whole);
  }
  std::error_code ignored;
  fs::remove_all(work, ignored);
  if (failed) {
    std::printf("a run failed (mesquel %s, berkeley-abc %s)\n", ours.back() < 0 ? "failed" : "ran",
                abc.back() < 0 ? "failed" : "ran");
    return 1;
  }
  const double ours_median = median(ours), abc_median = median(abc);
  const double ratio = ours_median / abc_median;
  std::printf("netlist %s, medians of %d alternating runs\n", netlist.filename().c_str(), runs);
  std::printf("                                         median      peak  median processor\n");
  std::printf("mesquel, every target:                 %8.3f s %6.1f MB %8.3f s\n", ours_median,
              ours_kb / 1024.0, median(ours_cpu));
  std::printf("berkeley-abc read_blif + write_verilog: %8.3f s %6.1f MB %8.3f s\n", abc_median,
              abc_kb / 1024.0, median(abc_cpu));
  std::printf("ratio: %.2f (bound %.1f) %s\n", ratio, ratio_bound,
              ratio <= ratio_bound ? "ok" : "BROKEN");
  const double memory_ratio = abc_kb > 0 ? double(ours_kb) / double(abc_kb) : 0;
  const bool memory_ok = abc_kb > 0 && memory_ratio <= memory_bound;
  std::printf("peak memory: %.2f times berkeley-abc's (bound %.1f) %s\n", memory_ratio,
              memory_bound, memory_ok ? "ok" : "BROKEN");
  if (phases_failed)
    std::printf("a timed run of mesquel's main failed\n");
  else
    phases.print();
  char cover_pattern[] = "/tmp/mesquel_bench_XXXXXX";
  const char* cover_dir = mkdtemp(cover_pattern);
  if (!cover_dir) return 1;
  const bool covers_ok = cover_rows(mesquel, cover_dir, fs::absolute(netlist).parent_path());
  fs::remove_all(cover_dir, ignored);
  char limit_pattern[] = "/tmp/mesquel_bench_XXXXXX";
  const char* limit_dir = mkdtemp(limit_pattern);
  if (!limit_dir) return 1;
  fs::copy_file(netlist, fs::path(limit_dir) / (base + ".blif"));
  const bool limits_ok = limit_rows(mesquel, limit_dir, base, std::min(runs, 5));
  fs::remove_all(limit_dir, ignored);
  return ratio <= ratio_bound && memory_ok && covers_ok && limits_ok ? 0 : 1;
}

// Benchmark of mesquel: runs `mesquel s38417` with every target in a scratch
// folder, then berkeley-abc on the same netlist (read_blif, write_verilog),
// alternating the two so that both see the same load, and prints the medians
// of both wall-clock times, their ratio, each side's peak resident memory
// and the median of the processor time each used (getrusage of the run).
// Exits with 1 when a run fails or when mesquel's median is more than abc's.
//
// Usage: mesquel_bench [mesquel binary] [netlist] [runs, 9 by default]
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
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The bound on the ratio of the medians.
constexpr double ratio_bound = 1.0;

// Runs the program in the folder with its outputs thrown away; the
// wall-clock seconds, or -1 when it cannot start or fails. peak_kb gets the
// largest of its peak resident size and what it held before, cpu the
// processor seconds it used (user and system).
double timed_run(const std::vector<std::string>& argv, const fs::path& dir, long& peak_kb,
                 double& cpu) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const fs::path old_dir = fs::current_path();
  fs::current_path(dir);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  int status = 1;
  rusage usage{};
  if (spawned == 0) wait4(pid, &status, 0, &usage);
  peak_kb = std::max(peak_kb, usage.ru_maxrss);
  cpu = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
        (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  const auto stop = std::chrono::steady_clock::now();
  fs::current_path(old_dir);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double>(stop - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mesquel = argc > 1 ? argv[1] : MESQUEL_PATH;
  const fs::path netlist = argc > 2 ? argv[2] : NETLIST_PATH;
  char pattern[] = "/tmp/mesquel_bench_XXXXXX";
  const char* made = mkdtemp(pattern);
  if (!made) return 1;
  const fs::path work = made;
  const std::string base = netlist.stem().string();
  fs::copy_file(netlist, work / (base + ".blif"));

  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 9;
  std::vector<double> ours, abc, ours_cpu, abc_cpu;
  long ours_kb = 0, abc_kb = 0;
  bool failed = false;
  for (int run = 0; run < runs && !failed; ++run) {
    double cpu = 0;
    ours.push_back(timed_run({mesquel, base, "-zuv", "-lustre", "-esterel", "-qv", "-c", "-cs",
                              "-vhdl", "-systemc", "-doc", "-latex"},
                             work, ours_kb, cpu));
    ours_cpu.push_back(cpu);
    abc.push_back(timed_run(
        {"berkeley-abc", "-c", "read_blif " + base + ".blif; write_verilog " + base + "_abc.v"},
        work, abc_kb, cpu));
    abc_cpu.push_back(cpu);
    failed = ours.back() < 0 || abc.back() < 0;
  }
  std::error_code ignored;
  fs::remove_all(work, ignored);
  if (failed) {
    std::printf("a run failed (mesquel %s, berkeley-abc %s)\n",
                ours.back() < 0 ? "failed" : "ran", abc.back() < 0 ? "failed" : "ran");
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
  return ratio <= ratio_bound ? 0 : 1;
}

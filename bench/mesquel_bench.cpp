// Benchmark of mesquel: runs `mesquel s38417` with every target in a scratch
// folder, then berkeley-abc on the same netlist (read_blif, write_verilog),
// and prints both wall-clock times and their ratio, from one run of each.
// Exits with 1 when a run fails or when mesquel takes more than three times
// as long as abc.
//
// Usage: mesquel_bench [mesquel binary] [netlist]
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Runs the program in the folder with its outputs thrown away; the
// wall-clock seconds, or -1 when it cannot start or fails.
double timed_run(const std::vector<std::string>& argv, const fs::path& dir) {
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
  if (spawned == 0) waitpid(pid, &status, 0);
  const auto stop = std::chrono::steady_clock::now();
  fs::current_path(old_dir);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double>(stop - start).count();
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

  const double ours = timed_run({mesquel, base, "-zuv", "-lustre", "-esterel", "-qv", "-c", "-cs",
                                 "-vhdl", "-systemc", "-doc", "-latex"},
                                work);
  const double abc = timed_run(
      {"berkeley-abc", "-c", "read_blif " + base + ".blif; write_verilog " + base + "_abc.v"}, work);
  std::error_code ignored;
  fs::remove_all(work, ignored);
  if (ours < 0 || abc < 0) {
    std::printf("a run failed (mesquel %s, berkeley-abc %s)\n", ours < 0 ? "failed" : "ran",
                abc < 0 ? "failed" : "ran");
    return 1;
  }
  const double ratio = ours / abc;
  std::printf("netlist %s\n", netlist.filename().c_str());
  std::printf("mesquel, every target:                 %8.3f s\n", ours);
  std::printf("berkeley-abc read_blif + write_verilog: %8.3f s\n", abc);
  std::printf("ratio: %.2f (bound 3)\n", ratio);
  return ratio <= 3.0 ? 0 : 1;
}

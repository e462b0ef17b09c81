// Runs of a program in which every allocation fails in turn: once alone,
// and from there on (tests/support/fail_allocations.c, preloaded). Each run
// must end with status 0, or with status 1 after the program's
// out-of-memory message, never by a signal, and leave no new file behind:
// no hidden temporary, and every file it wrote as the same run without a
// failure writes it.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace allocation_sweep {

struct run {
  std::vector<std::string> argv;  // the program first
  std::string input;              // a file copied into the run's folder
  std::string preload;            // the fail_allocations library
  std::string out_of_memory;      // the message that ends a run out of memory
};

inline std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A run's folder and what it left there, by name.
struct folder {
  std::filesystem::path dir;
  std::map<std::string, std::string> files() const {
    std::map<std::string, std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "work"))
      found[entry.path().filename().string()] = read_all(entry.path());
    return found;
  }
};

// Starts the run in a new folder under base with these settings of the
// library; its process.
inline pid_t start(const run& r, const std::filesystem::path& dir,
                   const std::vector<std::string>& settings) {
  std::filesystem::create_directories(dir / "work");
  const std::filesystem::path input(r.input);
  std::filesystem::copy_file(input, dir / "work" / input.filename());
  std::vector<std::string> env_text;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "LD_PRELOAD=", 11) != 0 &&
        std::strncmp(*e, "FAIL_", 5) != 0)
      env_text.push_back(*e);
  env_text.push_back("LD_PRELOAD=" + r.preload);
  for (const std::string& s : settings) env_text.push_back(s);
  std::vector<char*> env, args;
  for (std::string& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);
  std::vector<std::string> argv = r.argv;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  const std::string work = (dir / "work").string(), out = (dir / "out").string(),
                    err = (dir / "err").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, work.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// The allocations of one run without a failure, and the files it writes.
inline long count_allocations(const run& r, const std::filesystem::path& base,
                              std::map<std::string, std::string>* written) {
  const folder f{base / "whole"};
  const std::filesystem::path count = base / "count";
  const pid_t pid = start(r, f.dir, {"FAIL_ALLOC_COUNT=" + count.string()});
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return 0;
  *written = f.files();
  return std::atol(read_all(count).c_str());
}

// Every allocation of the run failed once alone and from there on: the
// faults found, one line each (empty when none). *runs: the runs made.
inline std::vector<std::string> faults(const run& r, const std::filesystem::path& base,
                                       long* runs = nullptr) {
  std::vector<std::string> found;
  std::map<std::string, std::string> whole;
  const long total = count_allocations(r, base, &whole);
  if (total <= 0) return {"the run without a failure did not end with status 0"};
  struct job {
    long n;
    bool from;
    folder f;
  };
  std::vector<job> jobs;
  for (long n = 1; n <= total; ++n)
    for (bool from : {false, true})
      jobs.push_back({n, from, {base / ((from ? "from_" : "at_") + std::to_string(n))}});
  if (runs) *runs = static_cast<long>(jobs.size());
  const unsigned parallel = std::max(2u, std::thread::hardware_concurrency() / 2);
  std::map<pid_t, const job*> running;
  auto check = [&](const job& j, int status) {
    const std::string what = std::string(j.from ? "from " : "at ") + std::to_string(j.n) + ": ";
    const std::string err = read_all(j.f.dir / "err");
    if (!WIFEXITED(status)) {
      found.push_back(what + "ended by signal " + std::to_string(WTERMSIG(status)) + ", " + err);
    } else if (WEXITSTATUS(status) != 0 &&
               (WEXITSTATUS(status) != 1 || err.size() < r.out_of_memory.size() ||
                err.compare(err.size() - r.out_of_memory.size(), std::string::npos,
                            r.out_of_memory) != 0)) {
      found.push_back(what + "status " + std::to_string(WEXITSTATUS(status)) + ", " + err);
    }
    for (const auto& [name, text] : j.f.files()) {
      const auto w = whole.find(name);
      if (w == whole.end() || w->second != text)
        found.push_back(what + "left " + name + (w == whole.end() ? "" : " not whole"));
    }
    std::filesystem::remove_all(j.f.dir);
  };
  std::size_t next = 0;
  while (next < jobs.size() || !running.empty()) {
    while (next < jobs.size() && running.size() < parallel) {
      const job& j = jobs[next++];
      const pid_t pid = start(
          r, j.f.dir, {(j.from ? "FAIL_ALLOC_FROM=" : "FAIL_ALLOC_AT=") + std::to_string(j.n)});
      if (pid < 0)
        found.push_back("cannot start " + r.argv[0]);
      else
        running[pid] = &j;
    }
    int status = 0;
    const pid_t pid = waitpid(-1, &status, 0);
    if (pid < 0) break;
    const auto it = running.find(pid);
    if (it == running.end()) continue;
    check(*it->second, status);
    running.erase(it);
  }
  return found;
}

}  // namespace allocation_sweep

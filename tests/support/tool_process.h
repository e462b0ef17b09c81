// Running the real tools the tests check our outputs with: finding them on
// PATH and starting them without a shell.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace test_support {

// Whether an executable of that name is in a folder of PATH.
inline bool on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

// Starts argv[0], looked up on PATH, with the given file actions (null: the
// streams are inherited) and environment, and waits for it. Its exit status;
// -1 when it could not start or did not exit.
inline int spawn_and_wait(const std::vector<std::string>& argv,
                          const posix_spawn_file_actions_t* actions,
                          char* const* env = environ) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, args[0], actions, nullptr, args.data(), env) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Runs argv in folder dir (empty: ours) with its input from /dev/null and
// both output streams into *output (when given), in the environment env
// (ours by default). Its exit status; -1 when it could not start or did not
// exit.
inline int run_tool(const std::string& dir, const std::vector<std::string>& argv,
                    std::string* output = nullptr, char* const* env = environ) {
  const std::filesystem::path log = std::filesystem::temp_directory_path() /
                                    ("tool_run_" + std::to_string(getpid()) + ".log");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  const int status = spawn_and_wait(argv, &actions, env);
  posix_spawn_file_actions_destroy(&actions);
  if (output) {
    std::ifstream in(log);
    std::ostringstream text;
    text << in.rdbuf();
    *output = text.str();
  }
  std::filesystem::remove(log);
  return status;
}

}  // namespace test_support

// A program run with one standard stream on a pipe whose reader has gone:
// every write to that stream fails, as under `| head` once head has ended.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace closed_reader {

// Runs argv (the program first) in dir, without DISPLAY, with descriptor
// fd (1 or 2) on the closed pipe and the other output stream into the file
// other; its wait status (-1 when it could not start).
inline int run(const std::vector<std::string>& argv, const std::string& dir, int fd,
               const std::string& other) {
  int ends[2];
  if (pipe(ends) != 0) return -1;
  close(ends[0]);
  std::vector<std::string> env_text;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "DISPLAY=", 8) != 0) env_text.push_back(*e);
  std::vector<char*> env, args;
  for (std::string& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);
  std::vector<std::string> copy = argv;
  for (std::string& a : copy) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, ends[1], fd);
  posix_spawn_file_actions_addopen(&actions, fd == 1 ? 2 : 1, other.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addclose(&actions, ends[1]);
  pid_t pid = -1;
  const bool started = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data()) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(ends[1]);
  int status = 0;
  if (!started || waitpid(pid, &status, 0) != pid) return -1;
  return status;
}

}  // namespace closed_reader

// process_outputs.cpp: the set-up and the checks of a program's outputs.
#include "process_outputs.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "file_sink.h"

void prepare_process_outputs() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // the lowest free descriptor: this one
    int held = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    // Without /dev/null (a chroot, a mode that keeps this user out), the
    // root folder holds the descriptor: no output can be it, and reading
    // or writing it fails (EBADF) as on the closed stream.
    if (held < 0) held = open("/", O_PATH | O_DIRECTORY);
    if (held < 0) {
      static const char message[] = "cannot hold the closed standard streams, run stopped!\n";
      const ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
      static_cast<void>(written);
      _exit(1);
    }
    if (held != fd) {
      dup2(held, fd);
      close(held);
    }
  }
  remove_temporaries_on_signals();
  remove_temporaries_on_exit();
  signal(SIGXFSZ, SIG_IGN);
  // a reader that went away is a failed write, reported and cleaned up
  // after as any other
  signal(SIGPIPE, SIG_IGN);
}

bool standard_streams_written(const char* program) {
  errno = 0;
  bool out_written = static_cast<bool>(std::cout.flush());
  int out_error = errno;
  if (std::fflush(stdout) != 0) {
    out_written = false;
    out_error = errno;
  }
  if (std::ferror(stdout)) out_written = false;
  if (!out_written && out_error == 0) {
    // the write failed earlier: what is still held is tried again, for
    // the reason
    std::clearerr(stdout);
    if (std::fflush(stdout) != 0) out_error = errno;
  }
  bool err_written = static_cast<bool>(std::cerr.flush()) && std::fflush(stderr) == 0 &&
                     !std::ferror(stderr);
  if (!out_written && err_written) {
    std::cerr << program << ": cannot write the standard output";
    if (out_error != 0) std::cerr << ": " << std::strerror(out_error);
    std::cerr << std::endl;
    err_written = static_cast<bool>(std::cerr);
  }
  return out_written && err_written;
}

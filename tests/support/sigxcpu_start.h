// sigxcpu_start.h: what the parent of a program under test may have done
// with SIGXCPU before it starts the program, set in the child between fork
// and exec.
#ifndef SIGXCPU_START_H
#define SIGXCPU_START_H

#include <signal.h>
#include <unistd.h>

namespace test_support {

// Left as the test found it (its default action), set ignored, blocked, or
// blocked with one already sent (kill) that waits: a pending signal is
// kept through execve.
enum class sigxcpu_start { left, ignored, blocked, blocked_pending };

// Sets SIGXCPU so in a child that was just forked (only calls that are safe
// after a fork); whether it could.
inline bool start_with_sigxcpu(sigxcpu_start xcpu) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGXCPU);
  switch (xcpu) {
    case sigxcpu_start::left:
      return true;
    case sigxcpu_start::ignored: {
      struct sigaction ignore {};
      ignore.sa_handler = SIG_IGN;
      return sigaction(SIGXCPU, &ignore, nullptr) == 0;
    }
    case sigxcpu_start::blocked:
      return sigprocmask(SIG_BLOCK, &set, nullptr) == 0;
    case sigxcpu_start::blocked_pending:
      return sigprocmask(SIG_BLOCK, &set, nullptr) == 0 && kill(getpid(), SIGXCPU) == 0;
  }
  return false;
}

}  // namespace test_support

#endif

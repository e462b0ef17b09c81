// process_outputs.cpp: the set-up and the checks of a program's outputs.
#include "process_outputs.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>

#include "file_sink.h"

namespace {

// The system's error number of the first write to the standard output that
// failed, 0 while none did.
int standard_output_error = 0;

void keep_standard_output_error(int error) {
  if (standard_output_error == 0) standard_output_error = error ? error : EIO;
}

// The stream buffer of std::cout: what it is given goes to the C library's
// stdout, as the default one does (the same buffer, so the same bytes at
// the same times), and the reason of a write that fails is kept for the
// message, which the end of the run could not learn otherwise: the C
// library drops what a failed write held, and the stream writes nothing
// more once it has failed.
class standard_output_buffer : public std::streambuf {
protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof()))
      return sync() == 0 ? traits_type::not_eof(c) : traits_type::eof();
    if (std::putc(traits_type::to_char_type(c), stdout) == EOF) {
      keep_standard_output_error(errno);
      return traits_type::eof();
    }
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    const std::size_t count = static_cast<std::size_t>(n);
    const std::size_t written = std::fwrite(s, 1, count, stdout);
    if (written < count) keep_standard_output_error(errno);
    return static_cast<std::streamsize>(written);
  }
  int sync() override {
    if (std::fflush(stdout) == 0) return 0;
    keep_standard_output_error(errno);
    return -1;
  }
};

// A processor-time limit as shells set it (ulimit -t: the soft limit equal
// to the hard one) would end the run by SIGKILL, which no handler sees: the
// kernel sends SIGXCPU at the soft limit, but SIGKILL at the hard one, and
// both come at once. The run ends by SIGXCPU a second before instead (the
// soft limit a second lower), and under a limit of one second by a timer
// on its processor time that sends SIGXCPU a quarter of a second before:
// the handler removes the new files and ends the run by that signal, even
// where the run was started with SIGXCPU ignored or blocked. A soft limit
// already below the hard one is left as it is.
void end_before_the_hard_processor_time_limit() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_CPU, &limit) != 0 || limit.rlim_max == RLIM_INFINITY ||
      limit.rlim_cur < limit.rlim_max || limit.rlim_max == 0)
    return;
  // the processor time at which the run's SIGXCPU comes, in nanoseconds
  const long long second = 1000000000;
  const long long at = limit.rlim_max < 2 ? second / 4 * 3
                       : limit.rlim_max - 1 > rlim_t(LLONG_MAX / second)
                           ? LLONG_MAX
                           : static_cast<long long>(limit.rlim_max - 1) * second;
  // whatever the run was started with for SIGXCPU (ignored, blocked), that
  // signal cleans up and ends it
  remove_temporaries_at_processor_time_limit(at);
  if (limit.rlim_max >= 2) {
    limit.rlim_cur = limit.rlim_max - 1;
    setrlimit(RLIMIT_CPU, &limit);
    return;
  }
  struct sigevent event;
  std::memset(&event, 0, sizeof event);
  event.sigev_notify = SIGEV_SIGNAL;
  event.sigev_signo = SIGXCPU;
  timer_t timer;
  if (timer_create(CLOCK_PROCESS_CPUTIME_ID, &event, &timer) != 0) return;
  struct itimerspec when;
  std::memset(&when, 0, sizeof when);
  when.it_value.tv_nsec = at;  // of the process's whole time
  timer_settime(timer, TIMER_ABSTIME, &when, nullptr);
}

}  // namespace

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
  // never destroyed: std::cout is flushed at the very end of the process,
  // after every static object of the program is gone
  alignas(standard_output_buffer) static unsigned char storage[sizeof(standard_output_buffer)];
  static standard_output_buffer* const standard_output = new (storage) standard_output_buffer;
  std::cout.rdbuf(standard_output);
  remove_temporaries_on_signals();
  remove_temporaries_on_exit();
  end_before_the_hard_processor_time_limit();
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
  // the reason of the write that failed first, kept since
  if (!out_written && standard_output_error != 0) out_error = standard_output_error;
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

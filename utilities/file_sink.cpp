// file_sink.cpp: an output stream into a file that is replaced whole.
#include "file_sink.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The new files that exist, for remove_file_sink_temporaries: a signal
// handler may read the list at any time, so it lives in static storage and
// a place is taken or given back by its state alone.
struct listed_temporary {
  // 0: free; 1: being filled; 2: holds the path of a new file
  std::atomic<int> state{0};
  char path[PATH_MAX];
};
constexpr int most_listed_temporaries = 32;
listed_temporary listed_temporaries[most_listed_temporaries];

// Lists the path; its place, or -1 when the list is full (the file is
// then written all the same, but no handler can remove it).
int list_temporary(const String& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < most_listed_temporaries; ++i) {
    int free = 0;
    if (!listed_temporaries[i].state.compare_exchange_strong(free, 1)) continue;
    std::memcpy(listed_temporaries[i].path, path.c_str(), path.size() + 1);
    listed_temporaries[i].state.store(2);
    return i;
  }
  return -1;
}

// The signals after which the new files are removed.
constexpr int cleanup_signals[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t cleanup_signal_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : cleanup_signals) sigaddset(&set, signal);
  return set;
}

// While it lives, the signals that remove the new files wait: a new file
// is listed as soon as it exists, and a set of targets is renamed whole.
class cleanup_signals_held {
public:
  cleanup_signals_held() {
    const sigset_t set = cleanup_signal_set();
    pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ~cleanup_signals_held() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  cleanup_signals_held(const cleanup_signals_held&) = delete;
  cleanup_signals_held& operator=(const cleanup_signals_held&) = delete;

private:
  sigset_t old_;
};

extern "C" void remove_temporaries_and_end(int signal) {
  remove_file_sink_temporaries();
  // the default action, once this handler returns: the process ends with
  // the signal's status
  ::signal(signal, SIG_DFL);
  raise(signal);
}

// The longest name of a file in a folder.
constexpr std::size_t longest_name = NAME_MAX;

// ".<base>.XXXXXX" in the folder of `name`, the X's drawn from `seed`; the
// base is cut short where the whole would be longer than a name may be.
String temporary_name(const String& name, unsigned long long seed) {
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  const std::size_t slash = name.rfind('/');
  const std::size_t base = slash == String::npos ? 0 : slash + 1;
  const std::size_t kept = std::min(name.size() - base, longest_name - 8);
  String path = name.substr(0, base) + "." + name.substr(base, kept) + ".";
  for (int i = 0; i < 6; ++i) {
    path += letters[seed % 62];
    seed /= 62;
  }
  return path;
}

// A seed for a new name: the clock, the process and a count of the names
// drawn (of every thread).
unsigned long long name_seed() {
  static std::atomic<unsigned long long> counter{0};
  const unsigned long long now = static_cast<unsigned long long>(
      std::chrono::steady_clock::now().time_since_epoch().count());
  return (now ^ (static_cast<unsigned long long>(getpid()) << 32)) +
         0x9e3779b97f4a7c15ULL * (counter.fetch_add(1) + 1);
}

// Creates a file of a name that did not exist, beside `name`, with the
// mode a plain creation gives (0666 less the umask), and lists it in
// *listed; its descriptor, or -1 (errno says why).
int create_beside(const String& name, String* path, int* listed) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    *path = temporary_name(name, name_seed());
    const cleanup_signals_held held;
    const int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0) {
      *listed = list_temporary(*path);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

// What stands at a target before a set of targets is renamed over: a
// second link to the old file, beside it, that can take its place again.
struct old_target {
  enum { none, kept, unknown } state = unknown;  // none: no old file
  String link;
};

old_target keep_old_target(const String& target) {
  old_target old;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const String path = temporary_name(target, name_seed());
    if (::link(target.c_str(), path.c_str()) == 0) {
      old.state = old_target::kept;
      old.link = path;
      return old;
    }
    if (errno == ENOENT) {
      old.state = old_target::none;
      return old;
    }
    if (errno != EEXIST) break;
  }
  return old;
}

}  // namespace

void remove_file_sink_temporaries() {
  const int saved = errno;
  for (listed_temporary& listed : listed_temporaries)
    if (listed.state.load() == 2) ::unlink(listed.path);
  errno = saved;
}

void remove_temporaries_on_signals() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = remove_temporaries_and_end;
  action.sa_mask = cleanup_signal_set();
  for (int signal : cleanup_signals) {
    struct sigaction old;
    if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

void remove_temporaries_on_exit() {
  // once for the process, whoever asks: a handler registered twice would
  // run twice
  static std::atomic<bool> registered{false};
  if (registered.exchange(true)) return;
  std::atexit(remove_file_sink_temporaries);
}

file_sink_buffer::file_sink_buffer() : buffer_(new char[buffer_size]) {
  setp(buffer_.get(), buffer_.get() + buffer_size);
}

file_sink_buffer::~file_sink_buffer() { discard(); }

bool file_sink_buffer::open(const String& name, links at_name) {
  discard();
  target_ = name;
  failed_ = true;
  finished_ = false;
  error_ = 0;
  setp(buffer_.get(), buffer_.get() + buffer_size);
  struct stat old{};
  bool exists = ::lstat(name.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) {
    error_ = errno;
    return false;
  }
  if (exists && S_ISLNK(old.st_mode) && at_name == links::followed) {
    // the file that the link names is replaced, beside it; a link that
    // names nothing is replaced itself
    if (char* resolved = realpath(name.c_str(), nullptr)) {
      target_ = resolved;
      std::free(resolved);
      if (::lstat(target_.c_str(), &old) != 0) {
        error_ = errno;
        return false;
      }
    }
  }
  const bool replacing = exists && S_ISREG(old.st_mode);
  if (replacing) {
    // a file that this user may not write is not replaced either
    if (faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) {
      error_ = errno;
      return false;
    }
  } else if (exists && !S_ISLNK(old.st_mode)) {
    // a device or a pipe takes the text as it comes; a folder fails here
    fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    failed_ = fd_ < 0;
    if (failed_) error_ = errno;
    return !failed_;
  }
  fd_ = create_beside(target_, &temporary_, &listed_);
  if (fd_ < 0) {
    error_ = errno;
    temporary_.clear();
    return false;
  }
  failed_ = false;
  // the new file takes the old one's permissions, as writing over it would
  struct stat made;
  if (fstat(fd_, &made) != 0) fail(errno);
  else if (replacing && (old.st_mode & 0777) != (made.st_mode & 0777) &&
           fchmod(fd_, old.st_mode & 0777) != 0)
    fail(errno);
  if (failed_) discard();
  return !failed_;
}

bool file_sink_buffer::finish() {
  if (fd_ < 0) {
    if (finished_) return true;
    discard();
    return false;
  }
  bool ok = drain() && !failed_;
  if (::close(fd_) != 0) {
    fail(errno);
    ok = false;
  }
  fd_ = -1;
  finished_ = ok;
  if (!ok) discard();
  return ok;
}

bool file_sink_buffer::commit() {
  file_sink_buffer* self = this;
  return commit_together(&self, 1);
}

bool file_sink_buffer::commit_together(file_sink_buffer* const* buffers, std::size_t count,
                                       std::size_t* failed) {
  auto give_up = [&](std::size_t at) {
    for (std::size_t i = 0; i < count; ++i) buffers[i]->discard();
    if (failed) *failed = at;
    return false;
  };
  for (std::size_t i = 0; i < count; ++i)
    if (!buffers[i]->finished_) return give_up(i);
  const cleanup_signals_held held;
  // the old files of every target but the last, which no later rename can
  // fail after
  std::vector<old_target> olds(count);
  for (std::size_t i = 0; i + 1 < count; ++i)
    if (!buffers[i]->temporary_.empty()) olds[i] = keep_old_target(buffers[i]->target_);
  std::size_t renamed = 0;
  for (; renamed < count; ++renamed) {
    file_sink_buffer& b = *buffers[renamed];
    if (b.temporary_.empty()) continue;  // written in place
    if (std::rename(b.temporary_.c_str(), b.target_.c_str()) != 0) {
      b.fail(errno);
      break;
    }
    b.temporary_.clear();
    b.forget_temporary();
  }
  const bool whole = renamed == count;
  if (!whole) {
    // the targets renamed already take their old files again
    for (std::size_t i = 0; i < renamed; ++i) {
      file_sink_buffer& b = *buffers[i];
      if (olds[i].state == old_target::kept) {
        if (std::rename(olds[i].link.c_str(), b.target_.c_str()) == 0) olds[i].link.clear();
      } else if (olds[i].state == old_target::none) {
        ::unlink(b.target_.c_str());
      }
    }
  }
  // an old file that could not be put back stays under its second name
  for (std::size_t i = 0; i < count; ++i)
    if ((whole || i >= renamed) && olds[i].state == old_target::kept && !olds[i].link.empty())
      ::unlink(olds[i].link.c_str());
  if (!whole) return give_up(renamed);
  for (std::size_t i = 0; i < count; ++i) buffers[i]->finished_ = false;
  return true;
}

void file_sink_buffer::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  forget_temporary();
  finished_ = false;
  setp(buffer_.get(), buffer_.get() + buffer_size);
}

void file_sink_buffer::fail(int error) {
  if (!error_) error_ = error;
  failed_ = true;
}

void file_sink_buffer::forget_temporary() {
  if (listed_ >= 0) listed_temporaries[listed_].state.store(0);
  listed_ = -1;
}

bool file_sink_buffer::write_all(const char* s, std::size_t n) {
  while (n > 0 && !failed_) {
    if (fd_ < 0) {
      fail(EBADF);
      break;
    }
    const ssize_t done = ::write(fd_, s, n);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      fail(done < 0 ? errno : EIO);
      break;
    }
    s += done;
    n -= static_cast<std::size_t>(done);
  }
  return !failed_;
}

bool file_sink_buffer::drain() {
  const bool ok = write_all(pbase(), static_cast<std::size_t>(pptr() - pbase()));
  setp(buffer_.get(), buffer_.get() + buffer_size);
  return ok;
}

file_sink_buffer::int_type file_sink_buffer::overflow(int_type c) {
  if (!drain()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

std::streamsize file_sink_buffer::xsputn(const char* s, std::streamsize n) {
  const std::size_t count = static_cast<std::size_t>(n);
  if (count <= static_cast<std::size_t>(epptr() - pptr())) {
    std::memcpy(pptr(), s, count);
    pbump(static_cast<int>(count));
    return n;
  }
  if (!drain()) return 0;
  if (count >= buffer_size) return write_all(s, count) ? n : 0;
  std::memcpy(pptr(), s, count);
  pbump(static_cast<int>(count));
  return n;
}

int file_sink_buffer::sync() { return drain() ? 0 : -1; }

String error_reason(int error) {
  return error ? String(": ") + std::strerror(error) : String();
}

bool commit_together(const std::vector<file_sink*>& sinks, std::size_t* failed) {
  std::vector<file_sink_buffer*> buffers;
  for (file_sink* sink : sinks) buffers.push_back(sink->buffer());
  return file_sink_buffer::commit_together(buffers.data(), buffers.size(), failed);
}

bool replace_file_whole(const String& name, const String& bytes, file_sink::links at_name) {
  file_sink out;
  if (!out.open(name, at_name)) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return out.close();
}

// file_sink.cpp: an output stream into a file that is replaced whole.
#include "file_sink.h"

#include "Stringpp.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>

const char folder_lock_file_name[] = ".pairs.lock";

namespace {

// The new files that exist, for remove_file_sink_temporaries: a signal
// handler may read the list at any time, so it lives in static storage and
// a place is taken or given back by its state alone.
struct listed_temporary {
  // 0: free; 1: being filled; 2: holds the path of a new file
  std::atomic<int> state{0};
  char path[PATH_MAX];
  // a folder's lock's file is removed only while the name is still that
  // very file, and empty (see folder_locks)
  bool identified;
  dev_t device;
  ino_t inode;
};
constexpr int most_listed_temporaries = 32;
listed_temporary listed_temporaries[most_listed_temporaries];

// Lists the path, of that file when `file` is given; its place, or -1 when
// the list is full (the file is then written all the same, but no handler
// can remove it).
int list_temporary(const String& path, const struct stat* file = nullptr) {
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < most_listed_temporaries; ++i) {
    int free = 0;
    if (!listed_temporaries[i].state.compare_exchange_strong(free, 1)) continue;
    std::memcpy(listed_temporaries[i].path, path.c_str(), path.size() + 1);
    listed_temporaries[i].identified = file != nullptr;
    listed_temporaries[i].device = file ? file->st_dev : 0;
    listed_temporaries[i].inode = file ? file->st_ino : 0;
    listed_temporaries[i].state.store(2);
    return i;
  }
  return -1;
}

// Whether the last part of `path` is the name of a folder's lock's file.
bool has_lock_name(const String& path) {
  const std::size_t length = sizeof folder_lock_file_name - 1;
  return path.size() >= length &&
         path.compare(path.size() - length, length, folder_lock_file_name) == 0 &&
         (path.size() == length || path[path.size() - length - 1] == '/');
}

// Whether the name `path` is still the lock's file of that device and
// inode, and empty: a file put in its place, or data written into it, is
// another's. Safe in a signal handler (lstat only).
bool still_the_lock_file(const char* path, dev_t device, ino_t inode) {
  struct stat there;
  return ::lstat(path, &there) == 0 && there.st_dev == device && there.st_ino == inode &&
         S_ISREG(there.st_mode) && there.st_size == 0;
}

// Gives the place back (and sets it to -1).
void forget_listed(int& listed) {
  if (listed >= 0) listed_temporaries[listed].state.store(0);
  listed = -1;
}

// The signals after which the new files are removed: every signal that
// comes from outside the run (a user, a terminal, a timer, a processor time
// limit, another program) and ends the process by default. SIGPIPE and
// SIGXFSZ are ignored instead: the write fails and is reported. The signals
// of a fault of the program itself (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT, SIGTRAP, SIGSYS) keep their default action.
constexpr int cleanup_signals[] = {
    SIGHUP,    SIGINT, SIGQUIT, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF,
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

// Calls f on every signal after which the new files are removed: those
// above and the real-time signals (whose default action ends the process),
// but those the C library keeps for itself.
template <typename F>
void for_each_cleanup_signal(F f) {
  for (int signal : cleanup_signals) f(signal);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) f(signal);
#endif
}

sigset_t cleanup_signal_set() {
  sigset_t set;
  sigemptyset(&set);
  for_each_cleanup_signal([&set](int signal) { sigaddset(&set, signal); });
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

// The commits under way, and the removals of the listed files under way or
// waiting: a removal (a signal handler, the end of a run out of memory, on
// whatever thread) waits until no commit is under way, and a commit does
// not begin while a removal runs, so that no file is removed between two
// steps of a commit, whichever thread the signal went to. A new file is
// created and listed under the same rule.
std::atomic<int> commits_under_way{0};
std::atomic<int> removals_under_way{0};

// Waits a millisecond; safe in a signal handler.
void wait_a_little() { poll(nullptr, 0, 1); }

// While it lives, no listed file is removed. The thread that holds it holds
// the cleanup signals too (a handler on this thread would wait for itself)
// and asks for no memory (nor does the out-of-memory path then run here).
class commit_gate {
public:
  commit_gate() {
    for (;;) {
      commits_under_way.fetch_add(1);
      if (removals_under_way.load() == 0) return;
      commits_under_way.fetch_sub(1);
      while (removals_under_way.load() != 0) wait_a_little();
    }
  }
  ~commit_gate() { commits_under_way.fetch_sub(1); }
  commit_gate(const commit_gate&) = delete;
  commit_gate& operator=(const commit_gate&) = delete;
};

extern "C" void remove_temporaries_and_end(int signal) {
  remove_file_sink_temporaries();
  // the default action, once this handler returns: the process ends with
  // the signal's status
  ::signal(signal, SIG_DFL);
  raise(signal);
}

// The lock of a folder, for a set of files committed together: a file of
// this name in the folder, locked (flock, exclusive) by the run that puts
// its set in place there. A folder that its user may write and search but
// not read (mode 333, a 1733 drop box) cannot be opened, nor locked itself:
// a file in it can, by whoever may write there, so every run takes the same
// lock whatever it may read. The file is made when no run holds it and
// removed by its holder before the lock is given back; a run that locked a
// file that its holder has removed meanwhile tries again, so that one
// file, the one under that name, is the lock. The name is the lock's
// alone: anything else that stands there (a folder, a link, a file with
// data...) is no lock's file and is left as it is, and a run removes the
// file only while the name is still the very file it holds, empty.

// What stands at a lock's name, as lstat saw it: a lock's file is an empty
// regular file.
file_sink_buffer::lock_entry entry_at_lock(const struct stat& seen) {
  using entry = file_sink_buffer::lock_entry;
  if (S_ISDIR(seen.st_mode)) return entry::folder;
  if (S_ISLNK(seen.st_mode)) return entry::symbolic_link;
  if (S_ISFIFO(seen.st_mode)) return entry::fifo;
  if (S_ISSOCK(seen.st_mode)) return entry::socket;
  if (!S_ISREG(seen.st_mode)) return entry::device;
  return seen.st_size != 0 ? entry::file_with_data : entry::lock_file;
}

// While it lives, the folders of a set of files committed together are
// locked, in one order whoever locks them (the device and inode of the
// folder): a run that puts a set of files in place in one of these folders
// waits until the other's set is in place, so that a folder never ends with
// files of two runs in one set. It only ever delays the commit of another
// set, never a run that writes single files, and never without a word nor
// longer than folder_lock_wait_seconds: a run that has to wait says so on
// the standard error stream, and one that cannot have every lock in time,
// or whose lock cannot be taken at all, holds none (locked() is false).
class folder_locks {
public:
  explicit folder_locks(const std::vector<String>& targets) {
    // the room for every lock and its name first: once a lock is taken,
    // nothing asks for memory
    folders_.reserve(targets.size());
    for (std::size_t i = 0; i < targets.size(); ++i) {
      held_folder folder;
      const String path = extract_filename_path(targets[i]);
      folder.lock = path + "/" + folder_lock_file_name;
      // named whole in a message
      const std::unique_ptr<char, void (*)(void*)> whole(realpath(path.c_str(), nullptr),
                                                         std::free);
      folder.name = whole ? String(whole.get()) : path;
      folder.target = i;
      struct stat seen;
      if (::stat(folder.name.c_str(), &seen) != 0) {
        fail(folder, errno);
        return;
      }
      folder.device = seen.st_dev;
      folder.inode = seen.st_ino;
      // one lock a folder
      bool known = false;
      for (const held_folder& held : folders_)
        known = known || (held.device == folder.device && held.inode == folder.inode);
      if (!known) folders_.push_back(std::move(folder));
    }
    std::sort(folders_.begin(), folders_.end(), [](const held_folder& a, const held_folder& b) {
      return a.device != b.device ? a.device < b.device : a.inode < b.inode;
    });
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(folder_lock_wait_seconds);
    bool said = false;
    for (held_folder& folder : folders_) {
      int error = try_lock(folder);
      if (error == EWOULDBLOCK && !said) {
        std::cerr << "waiting for the lock of folder " << folder.name
                  << ": another run puts its files in place there (at most "
                  << folder_lock_wait_seconds << " s)" << std::endl;
        said = true;
      }
      while (error == EWOULDBLOCK && std::chrono::steady_clock::now() < deadline) {
        poll(nullptr, 0, 10);
        error = try_lock(folder);
      }
      if (error != 0) {
        fail(folder, error);
        return;
      }
    }
  }
  // Each lock's file is removed, then its lock given back.
  ~folder_locks() { release(); }
  folder_locks(const folder_locks&) = delete;
  folder_locks& operator=(const folder_locks&) = delete;

  // Whether every folder is locked. When not: the folder whose lock could
  // not be had, what stands at its lock's name when that is no lock's
  // file, the index of a target in it, and why (EWOULDBLOCK: another run
  // held it as long as the run may wait; else the system's reason).
  bool locked() const { return error_ == 0; }
  const String& failed_folder() const { return failed_folder_; }
  file_sink_buffer::lock_entry found() const { return found_; }
  std::size_t failed_target() const { return failed_target_; }
  int error() const { return error_; }

private:
  struct held_folder {
    String name;  // the folder, from the root
    String lock;  // its lock's file
    std::size_t target = 0;
    dev_t device = 0;
    ino_t inode = 0;
    int fd = -1;
    int listed = -1;
    dev_t lock_device = 0;  // the lock's file held
    ino_t lock_inode = 0;
    file_sink_buffer::lock_entry found = file_sink_buffer::lock_entry::lock_file;
  };

  // One try, without waiting: 0 (the folder is locked), EWOULDBLOCK
  // (another run holds it), EEXIST with folder.found set (what stands at
  // the lock's name is no lock's file), or the system's reason (with
  // folder.found unopenable when the lock's file cannot be opened). The
  // lock's file is listed among the new files while it is held, so that
  // the end of the run by a signal removes it.
  static int try_lock(held_folder& folder) {
    using entry = file_sink_buffer::lock_entry;
    const char* path = folder.lock.c_str();
    // the file made and listed as one, for a signal on whatever thread
    const cleanup_signals_held held;
    const commit_gate gate;
    for (int attempt = 0; attempt < 100; ++attempt) {
      // never through a link, and no wait on a pipe of that name
      const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK;
      struct stat seen;
      const bool there_before = ::lstat(path, &seen) == 0;
      if (!there_before && errno != ENOENT) return errno;
      int fd = -1;
      if (there_before) {
        // what is not a lock's file is not opened (a device may act on it)
        folder.found = entry_at_lock(seen);
        if (folder.found != entry::lock_file) return EEXIST;
        fd = ::open(path, flags);
        if (fd < 0 && (errno == ENOENT || errno == ELOOP)) continue;  // gone or replaced meanwhile
        if (fd < 0) {
          folder.found = entry::unopenable;
          return errno;
        }
      } else {
        fd = ::open(path, flags | O_CREAT | O_EXCL, 0444);
        if (fd < 0 && errno == EEXIST) continue;  // made by another run meanwhile
        if (fd < 0) return errno;
        // whatever the umask, every user who may write in the folder may
        // open it (it holds nothing)
        static_cast<void>(fchmod(fd, 0444));
      }
      struct stat mine;
      if (fstat(fd, &mine) != 0) {
        const int error = errno;
        ::close(fd);
        return error;
      }
      if (there_before && (mine.st_dev != seen.st_dev || mine.st_ino != seen.st_ino)) {
        ::close(fd);
        continue;  // another entry came meanwhile: look at it again
      }
      if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno == EINTR ? EWOULDBLOCK : errno;
        ::close(fd);
        return error;
      }
      // the holder before may have removed it once this run had it open,
      // or something else may stand at the name now
      struct stat there;
      if (::lstat(path, &there) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == ENOENT) continue;
        return error;
      }
      if (there.st_dev != mine.st_dev || there.st_ino != mine.st_ino) {
        ::close(fd);
        continue;
      }
      if (there.st_size != 0) {
        ::close(fd);
        folder.found = entry::file_with_data;
        return EEXIST;
      }
      folder.fd = fd;
      folder.lock_device = mine.st_dev;
      folder.lock_inode = mine.st_ino;
      folder.listed = list_temporary(folder.lock, &mine);
      return 0;
    }
    return EWOULDBLOCK;
  }

  void fail(const held_folder& folder, int error) {
    release();
    failed_folder_ = folder.name;
    found_ = folder.found;
    failed_target_ = folder.target;
    error_ = error ? error : EIO;
  }

  void release() {
    const cleanup_signals_held held;
    const commit_gate gate;
    for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) {
      if (it->fd < 0) continue;
      // removed while it is held: a run that waits for this file then
      // sees that it is no longer the lock. Only the very file held, still
      // empty: another's file put at the name stays.
      if (still_the_lock_file(it->lock.c_str(), it->lock_device, it->lock_inode))
        ::unlink(it->lock.c_str());
      forget_listed(it->listed);
      ::close(it->fd);
      it->fd = -1;
    }
  }

  std::vector<held_folder> folders_;
  String failed_folder_;
  file_sink_buffer::lock_entry found_ = file_sink_buffer::lock_entry::lock_file;
  std::size_t failed_target_ = 0;
  int error_ = 0;
};

// The longest name of a file in a folder.
constexpr std::size_t longest_name = NAME_MAX;

// Draws the six last characters of a temporary name afresh from `seed`, in
// place (the name's storage is kept).
void draw_name_letters(String& path, unsigned long long seed) {
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (std::size_t i = path.size() - 6; i < path.size(); ++i) {
    path[i] = letters[seed % 62];
    seed /= 62;
  }
}

// ".<base>.XXXXXX" in the folder of `name`, the X's drawn from `seed`; the
// base is cut short where the whole would be longer than a name may be.
String temporary_name(const String& name, unsigned long long seed) {
  const std::size_t slash = name.rfind('/');
  const std::size_t base = slash == String::npos ? 0 : slash + 1;
  const std::size_t kept = std::min(name.size() - base, longest_name - 8);
  String path = name.substr(0, base) + "." + name.substr(base, kept) + ".XXXXXX";
  draw_name_letters(path, seed);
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
    const commit_gate gate;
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

// rename(2) with flags (RENAME_EXCHANGE, RENAME_NOREPLACE).
int rename_with(const char* from, const char* to, unsigned flags) {
#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 28)
  return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, flags);
#elif defined(SYS_renameat2)
  return static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, flags));
#else
  static_cast<void>(from), static_cast<void>(to), static_cast<void>(flags);
  errno = ENOSYS;
  return -1;
#endif
}
#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#define RENAME_EXCHANGE (1 << 1)
#endif

// Whether the error says that the file system (or the kernel) does not do
// what was asked, rather than that it failed.
bool not_supported(int error) {
  return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EXDEV;
}

}  // namespace

// How one target of a commit was put in place, so that it can be put back.
struct file_sink_buffer::commit_step {
  enum {
    waiting,    // not yet put in place (or written in place)
    exchanged,  // the new file and the old one exchanged names: the old one
                // is under the new file's listed name
    linked,     // the old file is kept under `kept`, a second link, listed
    created,    // there was no old file
  } how = waiting;
  String kept;  // drawn before the commit: the commit asks for no memory
  int listed = -1;
};

// Puts the new file in place so that the old one can take its place again
// (see commit_step); 0, or the system's error number. `no_way_back` tells
// that the old file could be neither exchanged nor kept under a second link.
int file_sink_buffer::put_in_place(commit_step& step, bool* no_way_back) {
  const char* from = temporary_.c_str();
  const char* to = target_.c_str();
  for (int attempt = 0; attempt < 100; ++attempt) {
    struct stat old;
    if (::lstat(to, &old) != 0) {
      if (errno != ENOENT) return errno;
      if (rename_with(from, to, RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST) continue;  // a file came meanwhile
        if (!not_supported(errno) || std::rename(from, to) != 0) return errno;
      }
      step.how = commit_step::created;
      return 0;
    }
    // an exchange would put a folder under the new file's name
    if (S_ISDIR(old.st_mode)) return EISDIR;
    if (rename_with(from, to, RENAME_EXCHANGE) == 0) {
      step.how = commit_step::exchanged;
      return 0;
    }
    if (errno == ENOENT) {
      if (::access(from, F_OK) != 0) return ENOENT;
      continue;  // the old file went meanwhile
    }
    if (!not_supported(errno)) return errno;
    // no exchange on this file system: a second link keeps the old file
    if (::link(to, step.kept.c_str()) != 0) {
      if (errno == ENOENT) continue;
      if (errno == EEXIST) {
        draw_name_letters(step.kept, name_seed());
        continue;
      }
      *no_way_back = true;
      return errno;
    }
    step.listed = list_temporary(step.kept);
    if (step.listed < 0) {
      ::unlink(step.kept.c_str());
      *no_way_back = true;
      return ENFILE;
    }
    if (std::rename(from, to) != 0) {
      const int error = errno;
      if (::unlink(step.kept.c_str()) == 0) forget_listed(step.listed);
      return error;
    }
    step.how = commit_step::linked;
    return 0;
  }
  return EEXIST;
}

// Puts the old file back in place of the new one, after a later target of
// the commit failed. A step that cannot be undone leaves the old file where
// it is, named by leftover_path().
void file_sink_buffer::put_back(commit_step& step) {
  switch (step.how) {
    case commit_step::exchanged:
      // the new file goes back under its listed name, which discard() removes
      if (rename_with(temporary_.c_str(), target_.c_str(), RENAME_EXCHANGE) != 0) {
        fault_ = fault::old_not_removed;
        fail(errno);
        leftover_ = std::move(temporary_);
        temporary_.clear();
        forget_temporary();
      }
      break;
    case commit_step::linked:
      if (std::rename(step.kept.c_str(), target_.c_str()) == 0) {
        forget_listed(step.listed);
      } else {
        fault_ = fault::old_not_removed;
        fail(errno);
        leftover_ = std::move(step.kept);
        forget_listed(step.listed);
      }
      break;
    case commit_step::created:
      ::unlink(target_.c_str());
      break;
    case commit_step::waiting:
      break;
  }
  step.how = commit_step::waiting;
}

// Removes the old file that the step kept, once every target is in place.
void file_sink_buffer::drop_old(commit_step& step) {
  String* old = step.how == commit_step::exchanged ? &temporary_
                : step.how == commit_step::linked  ? &step.kept
                                                   : nullptr;
  if (old && ::unlink(old->c_str()) != 0) {
    fault_ = fault::old_not_removed;
    fail(errno);
    leftover_ = std::move(*old);
  }
  if (step.how == commit_step::exchanged) forget_temporary();
  if (step.how == commit_step::linked) forget_listed(step.listed);
  temporary_.clear();
  step.how = commit_step::waiting;
}

void remove_file_sink_temporaries() {
  const int saved = errno;
  removals_under_way.fetch_add(1);
  while (commits_under_way.load() != 0) wait_a_little();
  for (listed_temporary& listed : listed_temporaries)
    if (listed.state.load() == 2 &&
        (!listed.identified || still_the_lock_file(listed.path, listed.device, listed.inode)))
      ::unlink(listed.path);
  removals_under_way.fetch_sub(1);
  errno = saved;
}

void end_run_out_of_memory(const char* message) {
  remove_file_sink_temporaries();
  const ssize_t written = ::write(STDERR_FILENO, message, std::strlen(message));
  static_cast<void>(written);
  _exit(1);
}

void remove_temporaries_on_signals() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = remove_temporaries_and_end;
  action.sa_mask = cleanup_signal_set();
  for_each_cleanup_signal([&action](int signal) {
    struct sigaction old;
    if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) return;
    sigaction(signal, &action, nullptr);
  });
}

namespace {

// The processor time (in nanoseconds) at which the run's own SIGXCPU comes
// under a limit that it manages, and whether the run was started with
// SIGXCPU ignored or blocked; both set once, before the handler exists.
long long processor_time_limit_at = 0;
bool processor_time_signal_kept_out = false;

// Whether a SIGXCPU is the one of the processor-time limit: sent by the
// kernel at the soft limit or by the run's timer, or come once the
// processor time reached the limit's point (another SIGXCPU that was
// waiting while the cleanup signals were held takes the limit's place, a
// signal being pending once only).
bool from_processor_time_limit(const siginfo_t* info) {
  if (info && (info->si_code == SI_KERNEL || info->si_code == SI_TIMER)) return true;
  struct timespec now;
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now) != 0) return false;
  return now.tv_sec * 1000000000LL + now.tv_nsec >= processor_time_limit_at;
}

extern "C" void end_at_processor_time_limit(int signal, siginfo_t* info, void*) {
  // A SIGXCPU that another process sent is dropped where the run was
  // started with it ignored (it would have been) or blocked (it would have
  // waited for ever).
  if (processor_time_signal_kept_out && !from_processor_time_limit(info)) return;
  remove_temporaries_and_end(signal);
}

}  // namespace

void remove_temporaries_at_processor_time_limit(long long at_nanoseconds) {
  // once for the process: a second call would take the run's own handler
  // and mask for those it was started with
  static std::atomic<bool> installed{false};
  if (installed.exchange(true)) return;
  struct sigaction old;
  sigset_t mask;
  if (sigaction(SIGXCPU, nullptr, &old) != 0 || sigprocmask(SIG_BLOCK, nullptr, &mask) != 0) return;
  processor_time_limit_at = at_nanoseconds;
  processor_time_signal_kept_out =
      (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) || sigismember(&mask, SIGXCPU);
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_sigaction = end_at_processor_time_limit;
  action.sa_flags = SA_SIGINFO;
  action.sa_mask = cleanup_signal_set();
  if (sigaction(SIGXCPU, &action, nullptr) != 0) return;
  // unblocked only once the handler is in place: a SIGXCPU already pending
  // (sent while the parent blocked it) comes to the handler, which drops it
  sigset_t xcpu;
  sigemptyset(&xcpu);
  sigaddset(&xcpu, SIGXCPU);
  sigprocmask(SIG_UNBLOCK, &xcpu, nullptr);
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
  fault_ = fault::none;
  lock_file_.clear();
  setp(buffer_.get(), buffer_.get() + buffer_size);
  struct stat old{};
  bool exists = ::lstat(name.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) {
    error_ = errno;
    return false;
  }
  bool dangling = false;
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
    } else {
      dangling = true;
    }
  }
  // a folder's lock's file is the lock's alone, whether it stands there now
  // or not (a link to where it would be)
  String lock;
  if ((has_lock_name(target_) || dangling) && leads_to_folder_lock(target_, &lock)) {
    fault_ = fault::lock_file_target;
    lock_file_ = std::move(lock);
    error_ = EPERM;
    return false;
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
  for (std::size_t i = 0; i < count; ++i) {
    buffers[i]->fault_ = fault::none;
    buffers[i]->leftover_.clear();
    buffers[i]->folder_.clear();
    buffers[i]->lock_file_.clear();
    buffers[i]->found_ = lock_entry::lock_file;
  }
  for (std::size_t i = 0; i < count; ++i)
    if (!buffers[i]->finished_) return give_up(i);
  // Every target but the last keeps a way back to its old file until all
  // are in place; the last one is renamed over its target, as no later
  // step can fail after it. The names of the second links are drawn here:
  // once the commit has begun it asks for no memory.
  std::vector<commit_step> steps(count);
  for (std::size_t i = 0; i + 1 < count; ++i)
    if (!buffers[i]->temporary_.empty())
      steps[i].kept = temporary_name(buffers[i]->target_, name_seed());
  // Two files or more are put in place under the lock of their folders,
  // taken before the signals are held: a run that waits for it can be
  // stopped.
  std::vector<String> renamed;
  for (std::size_t i = 0; i < count; ++i)
    if (!buffers[i]->temporary_.empty()) renamed.push_back(buffers[i]->target_);
  std::optional<folder_locks> locks;
  if (renamed.size() > 1) {
    locks.emplace(renamed);
    if (!locks->locked()) {
      // nothing is replaced: the target of that folder is named
      std::size_t at = 0;
      for (std::size_t i = 0, seen = 0; i < count; ++i)
        if (!buffers[i]->temporary_.empty() && seen++ == locks->failed_target()) at = i;
      file_sink_buffer& b = *buffers[at];
      b.fault_ = locks->error() == EWOULDBLOCK ? fault::folder_busy : fault::folder_not_locked;
      if (locks->found() != lock_entry::lock_file) b.fault_ = fault::not_a_lock_file;
      b.fail(locks->error());
      b.folder_ = locks->failed_folder();
      b.lock_file_ = b.folder_ + "/" + folder_lock_file_name;
      b.found_ = locks->found();
      return give_up(at);
    }
  }
  const cleanup_signals_held held;
  const commit_gate gate;
  std::size_t at = 0;
  for (; at < count; ++at) {
    file_sink_buffer& b = *buffers[at];
    if (b.temporary_.empty()) continue;  // written in place
    if (at + 1 == count) {
      if (std::rename(b.temporary_.c_str(), b.target_.c_str()) != 0) {
        b.fail(errno);
        break;
      }
    } else {
      bool no_way_back = false;
      if (const int error = b.put_in_place(steps[at], &no_way_back)) {
        b.fail(error);
        if (no_way_back) b.fault_ = fault::old_not_kept;
        break;
      }
    }
    if (steps[at].how != commit_step::exchanged) {
      b.temporary_.clear();
      b.forget_temporary();
    }
  }
  if (at < count) {
    // the targets put in place take their old files again, the last first
    for (std::size_t i = at; i-- > 0;) buffers[i]->put_back(steps[i]);
    std::size_t reported = at;
    for (std::size_t i = 0; i < at; ++i)
      if (buffers[i]->fault_ == fault::old_not_removed) reported = i;
    return give_up(reported);
  }
  std::size_t left = count;
  for (std::size_t i = count; i-- > 0;) {
    file_sink_buffer& b = *buffers[i];
    b.drop_old(steps[i]);
    b.finished_ = false;
    if (b.fault_ == fault::old_not_removed) left = i;
  }
  if (left == count) return true;
  // every target is new; an old file that stays is named to the caller
  if (failed) *failed = left;
  return false;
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

void file_sink_buffer::forget_temporary() { forget_listed(listed_); }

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

namespace {

// Where a file of that name is: the links at the name followed (as far as
// 40 of them, as the system does) to a name that is no link, whether a file
// stands there or not, with its folder made absolute and free of links.
String place_of(String path) {
  for (int links = 0; links < 40; ++links) {
    struct stat seen;
    if (::lstat(path.c_str(), &seen) != 0 || !S_ISLNK(seen.st_mode)) break;
    std::vector<char> text(PATH_MAX + 1);
    const ssize_t length = ::readlink(path.c_str(), text.data(), PATH_MAX);
    if (length <= 0) break;
    const String to(text.data(), static_cast<std::size_t>(length));
    path = to[0] == '/' ? to : extract_filename_path(path) + "/" + to;
  }
  const String name = extract_filename_name(path);
  // freed however the place's text ends
  const std::unique_ptr<char, void (*)(void*)> folder(realpath(extract_filename_path(path).c_str(), nullptr),
                                                      std::free);
  if (!folder) return path;
  return String(folder.get()) + "/" + name;
}

}  // namespace

bool leads_to_folder_lock(const String& name, String* lock) {
  // only a link at the name itself can lead to another last name: the
  // links of its folders lead to another folder
  struct stat seen;
  if ((::lstat(name.c_str(), &seen) != 0 || !S_ISLNK(seen.st_mode)) && !has_lock_name(name))
    return false;
  String place = place_of(name);
  if (!has_lock_name(place)) return false;
  *lock = std::move(place);
  return true;
}

const char* lock_entry_text(file_sink_buffer::lock_entry entry) {
  using kind = file_sink_buffer::lock_entry;
  switch (entry) {
    case kind::lock_file:
      return "a lock's file";
    case kind::folder:
      return "a folder";
    case kind::symbolic_link:
      return "a symbolic link";
    case kind::fifo:
      return "a FIFO";
    case kind::device:
      return "a device";
    case kind::socket:
      return "a socket";
    case kind::file_with_data:
      return "a file with data";
    case kind::unopenable:
      return "a file that cannot be opened";
  }
  return "";
}

bool names_of_one_file(const std::vector<String>& names, std::size_t* first, std::size_t* second) {
  struct identity {
    String place;
    bool exists;
    bool written_in_place;  // a device or a pipe, which nothing replaces
    dev_t device;
    ino_t inode;
  };
  std::vector<identity> seen;
  for (const String& name : names) {
    struct stat file;
    const bool exists = ::stat(name.c_str(), &file) == 0;
    seen.push_back({place_of(name), exists,
                    exists && (S_ISCHR(file.st_mode) || S_ISFIFO(file.st_mode)),
                    exists ? file.st_dev : 0, exists ? file.st_ino : 0});
  }
  for (std::size_t j = 1; j < seen.size(); ++j)
    for (std::size_t i = 0; i < j; ++i) {
      // two texts into one device lose neither
      if (seen[i].written_in_place || seen[j].written_in_place) continue;
      const bool same_file = seen[i].exists && seen[j].exists && seen[i].device == seen[j].device &&
                             seen[i].inode == seen[j].inode;
      if (same_file || seen[i].place == seen[j].place) {
        *first = i;
        *second = j;
        return true;
      }
    }
  return false;
}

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

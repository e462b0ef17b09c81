// failure_injection.cpp: the replaced operator new and delete, the count of
// a thread's allocations, and the sweeps (see failure_injection.h).
#include "failure_injection.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <sstream>

#include "out_of_memory.h"

namespace {

// The failure armed on this thread and the allocations counted under it.
struct thread_state {
  // True only between an armed object's construction and destruction on this thread; while false,
  // allocations are neither counted nor refused.
  bool armed = false;
  // Counts every allocation seen while armed, refused ones included, and is reset to 0 by each
  // armed constructor.
  long counted = 0;
  // Counting starts at 1, so an at of 0 never equals a count and refuses nothing.
  long at = 0;    // 0: none
  long from = 0;  // 0: none
};
// Each thread has its own state, so allocations made by other threads are never counted or refused
// by a failure armed here.
thread_local thread_state state;

// The blocks of operator new not freed yet, and the bytes asked so far.
std::atomic<long> blocks{0};
// Adds every size requested, including refused requests and zero-size requests before they become
// 1.
std::atomic<unsigned long long> bytes{0};

// Whether this allocation of the thread is one to refuse; counts it while
// a failure is armed.
bool Refuse_this() {
  // With at 3, only the third counted allocation is refused; with from 5, the fifth and every
  // later one are. Counting goes on after a refusal.
  thread_state& s = state;
  if (!s.armed) return false;
  const long n = ++s.counted;
  return n == s.at || (s.from > 0 && n >= s.from);
}

// Handed to Set_memory_request_hook while armed, so whatever calls the hook draws on the same
// per-thread count and limits as operator new.
bool Memory_hook() { return Refuse_this(); }

// The refusal is decided before any real allocation, so a refused request never reaches malloc or
// the new handler; blocks changes only when memory is actually returned.
void* Allocate(std::size_t size, std::size_t alignment, bool nothrow) {
  bytes.fetch_add(size, std::memory_order_relaxed);
  // A zero-size request still needs a distinct non-null pointer, so it asks for one byte.
  if (size == 0) size = 1;
  if (Refuse_this()) {
    if (nothrow) return nullptr;
    throw std::bad_alloc();
  }
  for (;;) {
    // aligned_alloc is given a size rounded up to a multiple of the alignment: 100 bytes at
    // alignment 64 become (100 + 63) / 64 * 64 = 128.
    void* p = alignment > alignof(std::max_align_t)
                  ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                  : std::malloc(size);
    if (p) {
      blocks.fetch_add(1, std::memory_order_relaxed);
      return p;
    }
    // Like the standard operator new, a failing allocation calls the installed new handler and
    // retries; with no handler, it fails at once.
    std::new_handler handler = std::get_new_handler();
    if (!handler) {
      if (nothrow) return nullptr;
      throw std::bad_alloc();
    }
    if (!nothrow) {
      handler();
      continue;
    }
    // The nothrow forms turn a bad_alloc thrown by the handler into a null result instead of
    // letting it escape.
    try {
      handler();
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }
}

// Deleting a null pointer leaves the block count alone. Every delete form lands here, and free
// releases blocks from both malloc and aligned_alloc.
void Release(void* p) {
  if (!p) return;
  blocks.fetch_sub(1, std::memory_order_relaxed);
  std::free(p);
}

// Requests at this alignment fail the greater-than test in Allocate and go to plain malloc.
constexpr std::size_t kPlain = alignof(std::max_align_t);

}  // namespace

// These replace the program's global operator new and delete, so all C++ allocations in the test
// binary pass through Allocate and Release.
void* operator new(std::size_t n) { return Allocate(n, kPlain, false); }
void* operator new[](std::size_t n) { return Allocate(n, kPlain, false); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  return Allocate(n, kPlain, true);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  return Allocate(n, kPlain, true);
}
void* operator new(std::size_t n, std::align_val_t a) {
  return Allocate(n, static_cast<std::size_t>(a), false);
}
void* operator new[](std::size_t n, std::align_val_t a) {
  return Allocate(n, static_cast<std::size_t>(a), false);
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Allocate(n, static_cast<std::size_t>(a), true);
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Allocate(n, static_cast<std::size_t>(a), true);
}
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { Release(p); }

namespace failure_injection {

// For example, a failure of kind from with k 7 reads "allocations from 7 on refused".
std::string failure::text() const {
  switch (kind) {
    case at:
      return "allocation " + std::to_string(k) + " refused";
    case from:
      return "allocations from " + std::to_string(k) + " on refused";
    case node_limit:
      return "node limit " + std::to_string(k) + " above the nodes held";
    default:
      return "no failure";
  }
}

// Run takes the difference of two readings to find the blocks a run left allocated.
long live_blocks() { return blocks.load(std::memory_order_relaxed); }

unsigned long long bytes_asked() { return bytes.load(std::memory_order_relaxed); }

// The counter and limits are written before armed becomes true, so the first counted allocation
// already sees them. A node_limit failure sets neither at nor from and only counts.
armed::armed(const failure& f) {
  state.counted = 0;
  state.at = f.kind == failure::at ? f.k : 0;
  state.from = f.kind == failure::from ? f.k : 0;
  Set_memory_request_hook(Memory_hook);
  state.armed = true;
}

// state.counted is kept, so it still holds this run's count after disarming.
armed::~armed() {
  state.armed = false;
  Set_memory_request_hook(nullptr);
}

long armed::counted() const { return state.counted; }

// Runs op once under the failure; if it throws a standard exception, the failure is recorded and
// op runs again with nothing armed. Exceptions of other types leave through the rethrow below.
bool injector::operator()(const std::function<void()>& op, const node_limit* limit) {
  failed_ = false;
  const bool limited = failure_.kind == failure::node_limit && limit;
  if (limited) {
    limit->set(failure_.k);
    limited_ = true;
  }
  try {
    // A node-limit failure is applied through limit instead, so the allocations are counted here
    // without any being refused.
    armed a(failure_.kind == failure::node_limit ? failure{} : failure_);
    try {
      op();
    } catch (...) {
      counted_ = a.counted();
      throw;
    }
    counted_ = a.counted();
  } catch (const std::exception& e) {
    failed_ = true;
    thrown_ = e.what();
  }
  if (limited) limit->clear();
  if (failed_) op();  // the caller that caught the failure tries again
  return failed_;
}

// Every character that is not a letter or digit becomes an underscore: "a b-c" gives "a_b_c".
std::string name_of(const row& r) {
  std::string name;
  for (char c : r.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

namespace {

// The first line where the texts differ, both sides cut short.
std::string First_difference(const std::string& got, const std::string& expected) {
  std::istringstream a(got), b(expected);
  std::string x, y;
  for (int line = 1;; ++line) {
    const bool more_a = static_cast<bool>(std::getline(a, x));
    const bool more_b = static_cast<bool>(std::getline(b, y));
    if (!more_a && !more_b) return "the same text";
    if (!more_a) x = "(no line)";
    if (!more_b) y = "(no line)";
    if (x != y || !more_a || !more_b) {
      auto cut = [](const std::string& s) { return s.size() > 160 ? s.substr(0, 160) + "..." : s; };
      return "line " + std::to_string(line) + " reads \"" + cut(x) + "\" instead of \"" + cut(y) +
             "\"";
    }
  }
}

// One run of the row under f: its text, or what it threw.
struct run_result {
  std::string text;
  std::string threw;  // empty: nothing thrown
  long counted = 0;
  long blocks = 0;  // left allocated by the run
  bool failed = false, limited = false;
};

// Blocks are measured after the injector's scope has closed; the text and message held in the
// result still count among them.
run_result Run(const row& r, const failure& f) {
  run_result result;
  const long before = live_blocks();
  {
    injector inject(f);
    try {
      result.text = r.run(inject);
    } catch (const std::exception& e) {
      result.threw = e.what();
      // An empty what() is replaced so that an empty threw always means nothing was thrown.
      if (result.threw.empty()) result.threw = "an exception";
    } catch (...) {
      result.threw = "an exception of no standard type";
    }
    result.counted = inject.counted();
    result.failed = inject.failed();
    result.limited = inject.limit_applied();
  }
  result.blocks = live_blocks() - before;
  return result;
}

// A run in a process of its own, forked from this one: its result, and
// how the process ended and what it wrote on its standard error stream.
struct apart_result {
  run_result result;
  bool whole = false;  // the result came back
  int status = 0;
  std::string said;
};

// The child sends a header of six numbers and a newline, then the thrown text and the result text;
// "12 0 1 0 5 3\n" followed by eight bytes is whole. Any other length leaves whole false.
apart_result Run_apart(const row& r, const failure& f) {
  apart_result got;
  // Buffers are emptied before fork so the child cannot write the parent's pending output a second
  // time.
  std::fflush(nullptr);
  int channel[2];
  std::FILE* errors = std::tmpfile();
  if (!errors || pipe(channel) != 0) {
    got.said = "cannot start a run apart";
    // Reads as exit status 1 under WEXITSTATUS.
    got.status = 1 << 8;
    if (errors) std::fclose(errors);
    return got;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    close(channel[0]);
    // The child's error stream goes to the temporary file, so the parent can report what it said.
    dup2(fileno(errors), 2);
    const run_result result = Run(r, f);
    std::string message = std::to_string(result.counted) + ' ' + std::to_string(result.blocks) +
                          ' ' + std::to_string(result.failed) + ' ' +
                          std::to_string(result.limited) + ' ' +
                          std::to_string(result.threw.size()) + ' ' +
                          std::to_string(result.text.size()) + '\n' + result.threw + result.text;
    for (size_t at = 0; at < message.size();) {
      const ssize_t n = write(channel[1], message.data() + at, message.size() - at);
      // _exit ends the child without running exit handlers or destructors copied from the parent.
      if (n <= 0) _exit(3);
      at += static_cast<size_t>(n);
    }
    _exit(0);
  }
  // The parent must close its write end, or read would never see end of file after the child
  // exits.
  close(channel[1]);
  std::string message;
  char buffer[4096];
  for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;)
    message.append(buffer, static_cast<size_t>(n));
  close(channel[0]);
  waitpid(pid, &got.status, 0);
  std::rewind(errors);
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, errors)) > 0;)
    got.said.append(buffer, n);
  std::fclose(errors);
  std::istringstream in(message);
  size_t threw = 0, text = 0;
  int failed = 0, limited = 0;
  if (in >> got.result.counted >> got.result.blocks >> failed >> limited >> threw >> text &&
      in.get() == '\n') {
    const size_t start = static_cast<size_t>(in.tellg());
    if (message.size() == start + threw + text) {
      got.whole = true;
      got.result.failed = failed != 0;
      got.result.limited = limited != 0;
      got.result.threw = message.substr(start, threw);
      got.result.text = message.substr(start + threw, text);
    }
  }
  return got;
}

// The sweep itself, in this process; writes "point <text>" before each
// run and "fault <text>" for each fault, then "runs <count>".
void Sweep_here(const row& r, const sweep_options& o, std::FILE* out) {
  long runs = 0;
  const bool apart = o.apart;
  // Apart, every run starts from this process as it is; here, what is made
  // once per process is made by a first run.
  auto run = [&](const failure& f) {
    ++runs;
    // In process, results come straight from Run; only a run apart can report a signal or status.
    if (!apart) return Run(r, f);
    const apart_result got = Run_apart(r, f);
    // Keeps only the last 400 characters of what the run said.
    const std::string said =
        got.said.size() > 400 ? "..." + got.said.substr(got.said.size() - 400) : got.said;
    if (WIFSIGNALED(got.status)) {
      std::fprintf(out, "fault %s: ended by signal %d (%s) %s\n", f.text().c_str(),
                   WTERMSIG(got.status), strsignal(WTERMSIG(got.status)), said.c_str());
    } else if (WEXITSTATUS(got.status) != 0) {
      std::fprintf(out, "fault %s: ended with status %d %s\n", f.text().c_str(),
                   WEXITSTATUS(got.status), said.c_str());
    }
    run_result result = got.result;
    if (!got.whole) {  // the run ended before its result came back (a fault above)
      result.text.clear();
      result.threw = "(stopped)";
      result.failed = true;
      result.limited = f.kind == failure::node_limit;
    }
    return result;
  };
  if (!apart) run(failure{});
  const run_result whole = run(failure{});
  // Without a clean run there is nothing to compare the failing runs with.
  if (!whole.threw.empty()) {
    std::fprintf(out, "fault the run without a failure threw: %s\n", whole.threw.c_str());
    std::fprintf(out, "runs %ld\n", runs);
    return;
  }
  auto check = [&](const failure& f) {
    const std::string point = f.text();
    std::fprintf(out, "point %s\n", point.c_str());
    std::fflush(out);
    const run_result got = run(f);
    // A run that did not come back was already reported above.
    if (got.threw == "(stopped)") return got;
    if (!got.threw.empty())
      std::fprintf(out, "fault %s: the later calls threw: %s\n", point.c_str(), got.threw.c_str());
    else if (got.text != whole.text)
      std::fprintf(out, "fault %s: %s\n", point.c_str(),
                   First_difference(got.text, whole.text).c_str());
    // Leaked blocks are compared only when the run returned text, as the clean run did.
    if (o.check_blocks && got.threw.empty() && got.blocks != whole.blocks)
      std::fprintf(out, "fault %s: %ld blocks left allocated instead of %ld\n", point.c_str(),
                   got.blocks, whole.blocks);
    return got;
  };
  // With 1000 allocations, stride 1 and most_points 100, 1000 / 1 exceeds 100, so stride becomes
  // (1000 + 99) / 100 = 10, testing k = 1, 11, ..., 991: 200 runs.
  long stride = o.stride > 0 ? o.stride : 1;
  if (o.most_points > 0 && whole.counted / stride > o.most_points)
    stride = (whole.counted + o.most_points - 1) / o.most_points;
  for (long k = 1; k <= whole.counted; k += stride)
    for (failure::kind_t kind : {failure::at, failure::from}) check(failure{kind, k});
  // Limits grow by 1 up to 8, then by about an eighth: 8, 10, 12, 14, 16, 19. The loop stops once
  // a limit is not applied or no longer makes the run fail.
  for (long k = 0, tried = 0; tried < o.node_limits; ++tried) {
    const run_result got = check(failure{failure::node_limit, k});
    if (!got.limited || !got.failed) break;
    k += 1 + k / 8;
  }
  std::fprintf(out, "runs %ld\n", runs);
}

}  // namespace

// The sweep runs in a forked child that writes point, fault and runs lines into a pipe; the parent
// parses them, so a crash in the child only ends the sweep.
std::vector<std::string> sweep(const row& r, const sweep_options& o, long* runs) {
  std::vector<std::string> faults;
  std::fflush(nullptr);
  std::cout.flush();
  std::cerr.flush();
  int channel[2];
  if (pipe(channel) != 0) return {"cannot make a pipe"};
  const pid_t pid = fork();
  if (pid < 0) {
    close(channel[0]);
    close(channel[1]);
    return {"cannot start the sweep's process"};
  }
  if (pid == 0) {
    close(channel[0]);
    std::FILE* out = fdopen(channel[1], "w");
    if (!out) _exit(3);
    Sweep_here(r, o, out);
    std::fclose(out);
    // through exit: the leak check of the sanitizers runs
    std::exit(0);
  }
  close(channel[1]);
  std::FILE* in = fdopen(channel[0], "r");
  std::string point = "the run without a failure", line;
  long count = 0;
  char buffer[4096];
  // fgets may return a long line in pieces, so pieces collect in line until its newline arrives.
  while (in && std::fgets(buffer, sizeof buffer, in)) {
    line += buffer;
    if (line.empty() || line.back() != '\n') continue;
    line.pop_back();
    // The latest point names the run that was under way if the child dies.
    if (line.compare(0, 6, "point ") == 0)
      point = line.substr(6);
    else if (line.compare(0, 6, "fault ") == 0)
      faults.push_back(line.substr(6));
    else if (line.compare(0, 5, "runs ") == 0)
      count = std::atol(line.c_str() + 5);
    line.clear();
  }
  if (in) std::fclose(in);
  int status = 0;
  // an end of the process first: it stopped the sweep
  if (waitpid(pid, &status, 0) != pid) {
    faults.insert(faults.begin(), "the sweep's process was lost");
  } else if (WIFSIGNALED(status)) {
    // A runs line means every run finished, so an abnormal end came after the sweep.
    faults.insert(faults.begin(), (count ? std::string("after the sweep") : point) +
                                      ": ended by signal " + std::to_string(WTERMSIG(status)) +
                                      " (" + strsignal(WTERMSIG(status)) + ")");
  } else if (WEXITSTATUS(status) != 0) {
    faults.insert(faults.begin(), (count ? std::string("after the sweep") : point) +
                                      ": ended with status " + std::to_string(WEXITSTATUS(status)) +
                                      " (the sanitizers' report or the library's message above)");
  }
  if (runs) *runs = count;
  return faults;
}

}  // namespace failure_injection

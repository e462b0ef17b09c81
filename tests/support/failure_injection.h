// failure_injection.h: operations of the libraries made to fail at every
// point, in the test program itself, as a caller without a new handler
// sees them fail.
//
// The test programs that link failure_injection.cpp have their global
// operator new and delete replaced (every form). While a failure is armed
// on a thread, the allocations of that thread are counted, those of
// operator new and the libraries' own requests for memory that bypass it
// (malloc, realloc, aligned_alloc, mmap and mremap, which ask the hook of
// out_of_memory.h), and the k-th one is refused, alone or with every one
// after it: std::bad_alloc, or a null pointer for the nothrow forms. A
// failure may instead be a node limit passed: the operation's own limit,
// k nodes above what its object holds.
//
// A table lists rows. A row makes its objects, runs one operation through
// the injector it is given, then works out later results with the same
// objects and gives them as a text (functions printed or compared,
// counts of the nodes still referenced after a collection). The injector
// runs the operation with the failure armed and, when it failed, runs it
// again unarmed, so that the row goes on as a caller that caught the
// failure and tried again. A sweep runs the row once without a failure,
// then with every allocation of the operation refused in turn (alone and
// from there on; a stride samples them) and with the node limit at every
// count until the operation passes, and expects every run to give the
// text of the run without a failure, to end normally, and to leave as
// many blocks of operator new allocated as it did. Each row is swept in a
// child process, so that a crash, an abort or an exit is a fault named by
// its point, and the sanitizers' leak check runs when the child ends.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace failure_injection {

// How the operation of a run fails.
struct failure {
  enum kind_t { none, at, from, node_limit } kind = none;
  long k = 0;  // the allocation (from 1), or the nodes above those held
  std::string text() const;
};

// What operator new has allocated and not freed, in blocks (every thread).
long live_blocks();

// The bytes operator new has been asked for so far (every thread).
unsigned long long bytes_asked();

// Counts this thread's allocations while it lives, refusing those that
// the failure names (a node limit refuses none).
class armed {
public:
  explicit armed(const failure& f);
  ~armed();
  armed(const armed&) = delete;
  armed& operator=(const armed&) = delete;
  long counted() const;  // so far
};

// A node limit of the operation's object: set(k) sets it k nodes above
// what the object holds, clear() lifts it.
struct node_limit {
  std::function<void(long)> set;
  std::function<void()> clear;
};

// Runs a row's operation under the failure of its run.
class injector {
public:
  explicit injector(const failure& f) : failure_(f) {}
  // Runs op with the failure armed (and the node limit, when given); when
  // it threw a std::exception, runs it again unarmed. Whether it failed.
  bool operator()(const std::function<void()>& op, const node_limit* limit = nullptr);
  const failure& how() const { return failure_; }
  long counted() const { return counted_; }        // allocations of the armed call
  bool failed() const { return failed_; }          // the armed call threw
  bool limit_applied() const { return limited_; }  // a node limit was set
  const std::string& thrown() const { return thrown_; }

private:
  failure failure_;
  long counted_ = 0;
  bool failed_ = false, limited_ = false;
  std::string thrown_;
};

struct row {
  std::string name;
  // Makes the objects, runs the operation through the injector once, and
  // gives the later results as a text.
  std::function<std::string(injector&)> run;
};

struct sweep_options {
  long stride = 1;           // every stride-th allocation point (1: all)
  long most_points = 0;      // a longer stride past that many points (0: none)
  long node_limits = 200;    // node limits tried at most (0: none)
  bool check_blocks = true;  // compare the blocks left allocated
  // Each run in a process of its own, forked from the sweep's: what a run
  // makes once per process (a table shared by every object) is then made
  // by each run, not by a first run that the others follow.
  bool apart = false;
};

// The faults of the row's runs, one line each (empty when none); sweeps
// in a child process. *runs: the runs made, when given.
std::vector<std::string> sweep(const row& r, const sweep_options& options = {},
                               long* runs = nullptr);

// Sweeps the row as a test: each fault (the first dozen) fails it, and a
// sweep without a fault must have made at least `fewest` runs (the run
// without a failure and failures after it).
inline void Expect_clean_sweep(const row& r, const sweep_options& options = {}, long fewest = 3) {
  long runs = 0;
  const std::vector<std::string> faults = sweep(r, options, &runs);
  if (faults.empty()) {
    EXPECT_GE(runs, fewest);
  }
  for (size_t i = 0; i < faults.size() && i < 12; ++i) ADD_FAILURE() << faults[i];
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults in " << runs << " runs";
}

// The row's name, for parameterised tests, and its name as they print it.
std::string name_of(const row& r);
inline void PrintTo(const row& r, std::ostream* out) { *out << r.name; }

}  // namespace failure_injection

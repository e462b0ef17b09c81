// harness.h: what the mesquel tests share: running programs, scratch
// folders, a netlist oracle (berkeley-abc turns the netlist into an
// and-inverter graph, simulated here cycle by cycle), random input sequences
// and the expected outputs they give.
#ifndef MESQUEL_TEST_HARNESS_H
#define MESQUEL_TEST_HARNESS_H

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sigxcpu_start.h"

namespace harness {

struct run_result {
  int status = -1;      // exit status, or -1 when the program could not start or died
  int signal = 0;       // the signal that ended the program, 0 when it exited
  std::string out;      // standard output
  std::string err;      // standard error
};

// Runs argv[0] (found on PATH) with the arguments in the folder `dir`, with no
// display, and waits for it.
run_result run(const std::vector<std::string>& argv, const std::string& dir,
               const std::string& input = "");

using test_support::sigxcpu_start;

// Runs mesquel with the arguments in the folder `dir`, with no display, in a
// child process whose resource (RLIMIT_STACK, RLIMIT_AS ...) is limited to
// `bytes` (the soft limit to `soft` when given, the hard one to `bytes`), and
// SIGXCPU set as `xcpu` says; its standard output is dropped. The status is
// the exit status, or 128 plus the signal that ended it.
run_result run_mesquel_limited(const std::vector<std::string>& args, const std::string& dir,
                               int resource, uint64_t bytes,
                               sigxcpu_start xcpu = sigxcpu_start::left,
                               std::optional<uint64_t> soft = std::nullopt);

// Whether a program is on PATH.
bool on_path(const std::string& program);

// A fresh folder under the system's temporary folder, removed by the object.
class scratch {
public:
  explicit scratch(const std::string& tag);
  ~scratch();
  scratch(const scratch&) = delete;
  scratch& operator=(const scratch&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
  std::string path_;
};

// Copies of built files in a fresh folder of mode 0755 under the system's
// temporary folder, for the programs that a test runs as another user: the
// build may lie in a folder that only its owner may enter. A copy keeps its
// file's name, so that a program finds the modules copied beside it as it
// finds them beside the built one. The folder goes with the object, but
// only in the process that made it: a forked child that exits (a death
// test's) leaves it to its parent.
class open_copies {
public:
  // Throws std::runtime_error when the folder cannot be made, or when the
  // temporary folder cannot be entered by other users.
  open_copies();
  ~open_copies();
  open_copies(const open_copies&) = delete;
  open_copies& operator=(const open_copies&) = delete;
  const std::string& folder() const { return folder_; }
  // The path of the copy of the file at `path`, made at the first call for
  // that file with mode 0755, whatever the file's own mode and the umask.
  // Throws std::runtime_error when the copy cannot be made, or when a
  // different file of the same name was copied before.
  std::string copy(const std::string& path);

private:
  std::string folder_;
  int maker_;                                  // the process that made the folder
  std::map<std::string, std::string> copied_;  // by the copy's name, the file copied
};

// The copy of the file at `path` in the open_copies of this test process,
// made at the first call and removed when the process ends.
std::string copy_for_other_users(const std::string& path);

std::string read_file(const std::string& path);
// The names of the files in a folder, sorted, the error stream that
// run_mesquel_limited leaves there (.stderr) left out.
std::vector<std::string> files_in(const std::string& dir);

// This process's environment without DISPLAY, as execve takes it: the
// pointers stay valid while the object lives.
class environment_without_display {
public:
  environment_without_display();
  char** get() { return pointers_.data(); }

private:
  std::vector<std::string> text_;
  std::vector<char*> pointers_;
};
void write_file(const std::string& path, const std::string& text);
bool file_exists(const std::string& path);

// The interface of a netlist as the automaton orders it: inputs and outputs
// sorted byte-wise, as a set of names keeps them.
struct netlist_interface {
  std::string model;
  std::vector<std::string> inputs, outputs;
};
netlist_interface read_interface(const std::string& blif_path);

// Cycle-by-cycle values: one string of '0'/'1' per cycle, one character per
// input (or output) in interface order.
using trace = std::vector<std::string>;

// Random input values for the given number of cycles (fixed seed per call).
trace random_inputs(std::size_t inputs, std::size_t cycles, uint32_t seed);

// What the netlist computes: berkeley-abc reads it (read_blif, strash) and
// writes it as AIGER; the graph is simulated from the latches' initial
// values. Outputs that nothing drives are 0, as abc drives them. An empty
// trace and a message in *error when abc fails.
trace oracle(const std::string& blif_path, const netlist_interface& io, const trace& inputs,
             std::string* error);

// The first cycle where two traces differ, as a readable message; empty when
// they agree.
std::string compare(const trace& expected, const trace& got, const netlist_interface& io);

}  // namespace harness

#endif

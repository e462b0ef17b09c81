// mesquel.h: the target generation tool.
//
// mesquel reads the BLIF netlist <B>.blif into a Boolean automaton, dates its
// equations by causality and writes the targets chosen on the command line,
// each file named from the base name B: Lustre, Esterel, qv, C, C#, VHDL,
// SystemC, plain documentation and LaTeX.
#ifndef MESQUEL_H
#define MESQUEL_H

#include <list>
#include <vector>

#include "Stringpp.h"
#include "bddpp.h"

// The version text of the tool.
extern const char* const mesquel_version;

// What the command line asks for.
struct mesquel_options {
  bool awaited = false, zuv = false, lustre = false, esterel = false, qv = false, c = false,
       cs = false, vhdl = false, systemc = false, doc = false, latex = false;
  int level = 0;
};

// Reads the options that follow the base name (argv[2] on); false, with the
// offending argument in *unknown, at the first argument that is no option.
bool read_mesquel_options(int argc, char** argv, mesquel_options* options, String* unknown);

// Where the time and memory of one run go, for measurements: each phase
// that mesquel_main ends appends its name, its wall-clock seconds and the
// process's peak resident size (getrusage) at its end, in the order run.
struct mesquel_phase {
  const char* name;
  double seconds;
  long peak_kb;
};
struct mesquel_phase_times {
  std::vector<mesquel_phase> phases;
  // Of the first phase (reading the netlist), the seconds spent making the
  // covers' functions.
  double cover_seconds = 0;
};

// The whole run of mesquel on its command line; returns the exit status.
// When `times` is given, the phases of the run are timed into it: reading
// the netlist ("read"), dating the equations ("date"), the writers'
// tables ("tables") and each target written (named by its option).
int mesquel_main(int argc, char** argv, mesquel_phase_times* times = nullptr);

// The program's main: sets the process up for a run (its outputs as
// prepare_process_outputs says: no file takes a standard stream's
// descriptor, a signal removes the new files, a file size limit is a write
// error; out of memory ends it as mesquel_out_of_memory says, the heap's
// blocks stay with the process between targets and lie on huge pages, the
// run gets the stack its input may need) and runs mesquel_main. A
// standard stream that could not be written makes the status 1. With
// `times`, the set-up is timed first ("set-up").
int mesquel_process_main(int argc, char** argv, mesquel_phase_times* times = nullptr);

// The end of a run that ran out of memory, wherever that was: the new
// files being written are removed (no half-written target stays),
// "mesquel: out of memory, run stopped!" goes to the standard error stream
// and the process ends with status 1. It asks for no memory itself.
[[noreturn]] void mesquel_out_of_memory();

// The AND of the variables that occur as positive literals of the cube f and
// whose names are in the list; the constant 0 when none does. f must not be
// the constant 1.
bdd filtre_sorties(bddpp_manager* m, bdd f, std::list<String>& names);

#endif

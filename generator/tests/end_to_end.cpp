// end_to_end.cpp: a netlist through mesquel and the targets' tools.
#include "end_to_end.h"

#include <filesystem>

#include "random_netlist.h"
#include "required_tools.h"
#include "target_checks.h"

namespace e2e {

namespace {

// Whether the targets that a real tool compiles are checked. A build with
// the address sanitizer runs these tests for mesquel itself (run sanitized
// with every target asked for) and for the evaluators of this process; the
// files it writes are those of the plain build, whose pass of the same tests
// has the real tools compile and run them.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool real_tools_run = false;
#else
constexpr bool real_tools_run = true;
#endif

// Lustre, Esterel and qv are checked in every build, since the tests' own evaluators run them in
// this process; the other targets only when real_tools_run holds.
bool checked_here(target t) {
  return real_tools_run || t == target::lustre || t == target::esterel || t == target::qv;
}

}  // namespace

// Each failure message that check_netlist returns starts with this name; "?" is reached only for a
// value outside the enum.
const char* target_name(target t) {
  switch (t) {
    case target::c: return "C";
    case target::csharp: return "C#";
    case target::vhdl93: return "VHDL-93c";
    case target::vhdl08: return "VHDL-2008";
    case target::systemc: return "SystemC";
    case target::lustre: return "Lustre";
    case target::esterel: return "Esterel";
    case target::qv: return "qv";
    case target::latex: return "LaTeX";
  }
  return "?";
}

std::vector<target> all_targets() {
  return {target::c,      target::csharp,  target::vhdl93, target::vhdl08, target::systemc,
          target::lustre, target::esterel, target::qv,     target::latex};
}

// The default case gives Lustre, Esterel and qv an empty list, as no outside tool checks them.
std::vector<std::string> tools_of(target t) {
  switch (t) {
    case target::c: return {"gcc"};
    case target::csharp: return {"mcs", "mono"};
    case target::vhdl93:
    case target::vhdl08: return {"ghdl"};
    case target::systemc: return {"g++", "systemc"};
    case target::latex: return {"pdflatex"};
    default: return {};
  }
}

// Keeps the order of all_targets, which is also the order of the options passed to mesquel and of
// the failure messages.
std::vector<target> installed_targets() {
  std::vector<target> targets;
  for (target t : all_targets())
    if (test_support::have_tools(tools_of(t))) targets.push_back(t);
  return targets;
}

// Both VHDL targets share -vhdl, so a single mesquel run writes the file that run_vhdl then checks
// under 93c and under 08.
const char* target_option(target t) {
  switch (t) {
    case target::c: return "-c";
    case target::csharp: return "-cs";
    case target::vhdl93:
    case target::vhdl08: return "-vhdl";
    case target::systemc: return "-systemc";
    case target::lustre: return "-lustre";
    case target::esterel: return "-esterel";
    case target::qv: return "-qv";
    case target::latex: return "-latex";
  }
  return "";
}

std::vector<std::string> check_netlist(const std::string& blif_path, const std::string& B,
                                       const std::vector<target>& targets, std::size_t cycles,
                                       const std::vector<std::string>& extra) {
  std::vector<std::string> failures;
  harness::scratch work("e2e");
  std::filesystem::copy_file(blif_path, work.file(B + ".blif"));
  // The arguments are mesquel, the base name, then one option per target in the order given, then
  // the extra arguments.
  std::vector<std::string> argv = {MESQUEL_PATH, B};
  for (target t : targets) argv.push_back(target_option(t));
  for (const std::string& e : extra) argv.push_back(e);
  const harness::run_result run = harness::run(argv, work.path());
  // A failed mesquel run ends the check at once, with one message; no target is compiled or
  // compared.
  if (run.status != 0) {
    failures.push_back("mesquel failed: " + run.err);
    return failures;
  }
  bool any_checked = false;
  for (target t : targets) any_checked |= checked_here(t);
  // When no asked-for target is checked in this build, only mesquel's own run is tested, and the
  // oracle is never run.
  if (!any_checked) return failures;
  const harness::netlist_interface io = harness::read_interface(blif_path);
  // The fixed seed 12345 gives the same input trace for the same interface and cycle count on
  // every run, so a failure repeats.
  const harness::trace inputs = harness::random_inputs(io.inputs.size(), cycles, 12345);
  std::string error;
  const harness::trace expected = harness::oracle(blif_path, io, inputs, &error);
  // An empty trace is a failure only when cycles were asked for; with zero cycles an empty
  // expected trace is correct.
  if (expected.empty() && cycles > 0) {
    failures.push_back("oracle: " + error);
    return failures;
  }
  const std::size_t ni = io.inputs.size(), no = io.outputs.size();
  for (target t : targets) {
    if (!checked_here(t)) continue;
    error.clear();
    harness::trace got;
    const std::string& dir = work.path();
    switch (t) {
      case target::c: got = checks::run_c(dir, B, ni, no, inputs, &error); break;
      case target::csharp: got = checks::run_csharp(dir, B, ni, no, inputs, &error); break;
      case target::vhdl93: got = checks::run_vhdl(dir, B, "93c", ni, no, inputs, &error); break;
      case target::vhdl08: got = checks::run_vhdl(dir, B, "08", ni, no, inputs, &error); break;
      case target::systemc: got = checks::run_systemc(dir, B, ni, no, inputs, &error); break;
      case target::lustre: got = checks::run_lustre(dir, B, ni, no, inputs, &error); break;
      case target::esterel: got = checks::run_esterel(dir, B, ni, no, inputs, &error); break;
      case target::qv: got = checks::run_qv(dir, B, ni, no, inputs, &error); break;
      // LaTeX has no trace to compare: the document only has to compile, and continue skips the
      // comparison below.
      case target::latex:
        // the document compiles under a plain file name, whatever B holds
        std::filesystem::copy_file(work.file(B + ".tex"), work.file("mesquel_doc.tex"));
        error = checks::compile_latex(dir, "mesquel_doc");
        if (!error.empty()) failures.push_back(std::string(target_name(t)) + ": " + error);
        continue;
    }
    // A target that failed to build or run reports its error and is not compared.
    if (!error.empty()) {
      failures.push_back(std::string(target_name(t)) + ": " + error);
      continue;
    }
    // An empty difference means every cycle's outputs matched the oracle.
    const std::string difference = harness::compare(expected, got, io);
    if (!difference.empty()) failures.push_back(std::string(target_name(t)) + ": " + difference);
  }
  return failures;
}

// Writes the random netlist to a scratch folder and passes it to check_netlist as base name "x",
// over the installed targets for 24 cycles.
std::vector<std::string> check_random_netlist(uint32_t seed, std::size_t scale) {
  harness::scratch work("random");
  const std::string text = harness::random_netlist(seed, scale);
  harness::write_file(work.file("random.blif"), text);
  // The seed picks the level: seed 7 gives 7 % 3 = 1, so -O1.
  const char* levels[] = {"-O0", "-O1", "-O2"};
  std::vector<std::string> failures =
      check_netlist(work.file("random.blif"), "x", installed_targets(), 24, {levels[seed % 3]});
  // Each message gets the netlist text appended so that the failure can be reproduced without the
  // seed's generator.
  for (std::string& f : failures) f += "\nnetlist:\n" + text;
  return failures;
}

}  // namespace e2e

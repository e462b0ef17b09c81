// end_to_end.h: one netlist through mesquel and every target's real tool,
// compared with the oracle cycle by cycle.
#ifndef MESQUEL_END_TO_END_H
#define MESQUEL_END_TO_END_H

#include <string>
#include <vector>

#include "harness.h"

namespace e2e {

enum class target { c, csharp, vhdl93, vhdl08, systemc, lustre, esterel, qv, latex };

const char* target_name(target t);
std::vector<target> all_targets();

// The real tools that check a target (none for Lustre, Esterel and qv,
// whose evaluators are the tests' own); "systemc" is the SystemC library.
std::vector<std::string> tools_of(target t);

// The targets whose real tools are installed. When the test command asks
// for every tool, a missing one fails the running test, named.
std::vector<target> installed_targets();

// The mesquel option that writes the target.
const char* target_option(target t);

// Copies the netlist into a scratch folder as <B>.blif, runs mesquel there
// with the targets' options (and any extra arguments), runs each target on
// random inputs and compares with the oracle; returns one message per
// failure (empty when all agree).
std::vector<std::string> check_netlist(const std::string& blif_path, const std::string& B,
                                       const std::vector<target>& targets, std::size_t cycles,
                                       const std::vector<std::string>& extra = {});

// The random netlist of that seed and scale through every installed target
// for 24 cycles, at the level the seed picks (-O0, -O1, -O2) and under the
// base name "x", which meets the framing names of the pool; one message per
// failure, each followed by the netlist.
std::vector<std::string> check_random_netlist(uint32_t seed, std::size_t scale);

}  // namespace e2e

#endif

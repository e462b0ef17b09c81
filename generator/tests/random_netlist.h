// random_netlist.h: random BLIF netlists of the subset mesquel reads, for
// the differential tests of every target against the netlist oracle.
#ifndef MESQUEL_RANDOM_NETLIST_H
#define MESQUEL_RANDOM_NETLIST_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace harness {

// A random acyclic netlist (fixed by the seed): inputs, latches with initial
// values 0 and 1, latch chains, latch outputs that are primary outputs,
// outputs that copy an input, outputs read by other covers, outputs that
// nothing drives, covers with don't cares, several rows, the OFF-set form,
// constant covers ("1", "0" and covers without rows), and names taken from
// the reserved words of every target, framing names, names equal up to case
// and names with the at sign and underscores the scanner accepts.
// `scale` multiplies the numbers of inputs, latches and covers.
std::string random_netlist(uint32_t seed, std::size_t scale = 1);

}  // namespace harness

#endif

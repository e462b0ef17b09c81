// torvane.h: the guard abstraction tool.
//
// torvane reads a basic-model qel automaton, replaces the guard of every
// transition by a sum of products over new Boolean inputs, one per
// elementary linear constraint of the guards ("constrainT_" and a number),
// drops the byte, int and integer inputs, appends one bool input per
// constraint, lists the constraints and writes the result as a new qel file.
#ifndef TORVANE_H
#define TORVANE_H

#include "lddpp.h"
#include "qel_norm.h"

// The version text of the tool.
extern const char* const torvane_version;

// Rewrites the guard of transition t of the table: an empty guard stays, a
// guard holding "<other>" becomes "<other> 1", any other becomes the
// sum-of-products text of its diagram. Returns 0, or 1 after a guard that
// does not parse (reported on the standard output, the guard unchanged).
int abstract_transition(lddpp_manager& manager, int t, qel_tpen_transition* transitions);

// The whole run of torvane on its command line; returns the exit status.
int torvane_main(int argc, char** argv);

#endif

// target_names.h: the identifiers under which a netlist's signals are written
// into each target language.
//
// A BLIF signal name may hold any printable character; a target language takes
// far fewer. Every name that a target cannot take as it is (a character it
// does not allow, a leading digit, a reserved word, a name that the framing of
// the file already uses, two names equal up to case in VHDL, a name longer
// than the language takes, a C name that would spell a macro of the standard
// headers once the base name prefixes it) is given a legal identifier made
// from it, with a numeric suffix where two names would meet.
// Names that are already legal keep their text. The mapping depends only on
// the netlist, the base name and the target, so every file of one target
// (C file and its header, SystemC implementation and header) and every run
// agree on it.
#ifndef TARGET_NAMES_H
#define TARGET_NAMES_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Stringpp.h"

enum class target_language { c, csharp, vhdl, systemc, lustre, esterel, qv };

// What one signal is to the netlist; a variable that is both a state and an
// output is a state here, its output side being a port of its own.
enum class signal_role { input, output, state, next_state, local, output_port };

struct netlist_signals {
  std::vector<String> names;          // by order index: the manager's names
  std::vector<signal_role> roles;     // by order index
  std::vector<int32_t> outputs;       // by output position: the order index
  std::vector<bool> separate_port;    // by output position: the port is not the variable
  // Set by whoever fills `names` and knows them pairwise distinct: the
  // languages that write a name as it is then need not search for it among
  // the others.
  bool names_distinct = false;
};

struct target_identifiers {
  String base;                        // the identifier made of the base name
  std::vector<String> var;            // by order index
  std::vector<String> port;           // by output position
};

// The last component of a base name that may be a path ("dir/sub/x" gives "x").
String base_name_component(const String& base_path);

// The longest identifier written into the language: what its compiler
// takes (C# 511 characters, VHDL 1,023 as ghdl counts), else 255, which
// every C and C++ compiler and the synchronous-language tools take. A longer
// name is cut and given a hash of its whole text.
std::size_t identifier_limit(target_language language);

// Whether the text is an identifier that the language takes as it is.
bool legal_identifier(target_language language, const String& text);

// The identifiers of every signal of the netlist and of the base name.
target_identifiers make_identifiers(target_language language, const String& base_path,
                                    const netlist_signals& signals);

// The text of a name inside a LaTeX formula or paragraph: every character
// that LaTeX treats specially is written so that it prints as itself. An
// underscore is left to the LaTeX filter of the text library, which the
// equation bodies pass every name through.
String latex_name_text(const String& name, bool in_math);

#endif

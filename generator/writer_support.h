// writer_support.h: what every target writer reads of the automaton, and the
// renaming of the manager's variables while a body is written.
#ifndef WRITER_SUPPORT_H
#define WRITER_SUPPORT_H

#include <cstdint>
#include <vector>

#include "b_automaton.h"
#include "target_names.h"

class bddpp_manager;
class Bddexpressionwood;

// The automaton's tables with the order index of every name.
struct automaton_view {
  std::vector<String> states, nexts, inputs, outputs, locals;
  std::vector<int> init;  // by register
  std::vector<int32_t> state_index, next_index, input_index, output_index, local_index;
  bddpp_manager* manager = nullptr;
  Bddexpressionwood* forest = nullptr;
  int32_t nb_vars = 0;

  explicit automaton_view(b_automaton& a);
  // Whether the variable at that order index has an equation.
  bool has_equation(int32_t index) const;
  // Whether some equation reads the variable at that order index.
  bool is_read(int32_t index) const;
  // Whether the forest holds at least one equation.
  bool has_equations() const;
  // Whether output o is also a state variable.
  bool output_is_state(int o) const;
  // The register whose state variable is output o, or -1.
  int output_register(int o) const;
  // The signals of the automaton for the identifier mapping; `separate`
  // says which outputs have a port apart from their variable. The names and
  // roles are read once and kept for the next target.
  const netlist_signals& signals(const std::vector<bool>& separate) const;

private:
  mutable netlist_signals signals_;
  mutable bool signals_read_ = false;
};

// While it lives, the manager's variables carry the given names (by order
// index), so that the body writers print them; the old names come back after.
class scoped_renaming {
public:
  scoped_renaming(bddpp_manager* m, const std::vector<String>& names_by_index);
  ~scoped_renaming();
  scoped_renaming(const scoped_renaming&) = delete;
  scoped_renaming& operator=(const scoped_renaming&) = delete;

private:
  bddpp_manager* manager_;
  std::vector<std::pair<int32_t, String>> saved_;  // variable id, old name
};

// Which outputs a target keeps apart from their variables (target_names.h),
// and the identifiers it writes: every writer and the tests take them here.
std::vector<bool> outputs_apart(const automaton_view& v, target_language language);
target_identifiers writer_identifiers(const automaton_view& v, target_language language,
                                      const String& B);

// Texts joined by a separator.
String join(const std::vector<String>& texts, const String& separator);

#endif

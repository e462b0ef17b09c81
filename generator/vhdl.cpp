// vhdl.cpp: the automaton as one VHDL entity and its architecture.
//
// The clocked process and the node equations come from the forest's VHDL
// writer, which also drives the node element of every variable its node
// lines read; the inputs it loads on the rising edge are those named as in
// the netlist (a renamed input is driven from its port). An output that is also a state has a port of its own, loaded with the
// state on the falling edge. An entity without outputs closes its port list
// after the clock.
#include <sstream>

#include "Bddexpression.h"
#include "target_writers.h"
#include "text_identifiers.h"

void VHDL_put(const automaton_view& v, std::ostream& s, int std_logic_type, const String& B) {
  const std::vector<bool> apart = outputs_apart(v, target_language::vhdl);
  const target_identifiers ids = writer_identifiers(v, target_language::vhdl, B);
  const String T = std_logic_type ? "std_logic" : "bit";
  const String& E = ids.base;
  const String node_array = E + "_node";
  const std::vector<String> in = ids_of(ids, v.input_index, v.inputs);
  const std::vector<String>& out = ids.port;
  const std::vector<String> st = ids_of(ids, v.state_index, v.states);
  const std::vector<String> nx = ids_of(ids, v.next_index, v.nexts);

  s << "-- VHDL generation from " << E << "\n\n";
  if (std_logic_type) s << "LIBRARY ieee;\nUSE ieee.std_logic_1164.all;\n";
  s << "entity " << E << " is\n";
  s << "  port(";
  for (const String& x : in) s << x << ", ";
  s << " reset, clk: in " << T;
  if (!out.empty()) s << ";\n       " << join(out, ", ") << ": out " << T << ");\n";
  else s << ");\n";
  s << "end " << E << ";\n\n";
  s << "architecture " << E << "_a of " << E << " is\n";
  s << "TYPE array_" << node_array << " IS ARRAY (" << v.manager->Bdd_total_size()
    << " downto 0) OF " << T << " ;\n";

  // signals of the states, next states and locals, by ascending index
  std::vector<bool> signal(v.nb_vars, false);
  for (const std::vector<int32_t>* group : {&v.state_index, &v.next_index, &v.local_index})
    for (int32_t i : *group)
      if (i >= 0 && i < v.nb_vars) signal[i] = true;
  for (int32_t i = 0; i < v.nb_vars; ++i)
    if (signal[i]) s << "signal " << ids.var[i] << " : " << T << ";\n";
  s << "signal " << node_array << " : array_" << node_array << ";\n\n";
  s << "begin\n-- state and output computation\n";

  // inputs whose identifier is their netlist name are loaded by the process
  std::list<String> inputs, outputs, resets, updates;
  for (std::size_t i = 0; i < in.size(); ++i)
    if (in[i] == v.inputs[i]) inputs.push_back(in[i]);
  for (const String& o : out) outputs.push_back(o);
  for (std::size_t r = 0; r < st.size(); ++r) {
    resets.push_back("  " + st[r] + " <= " + (v.init[r] == 1 ? "'1'" : "'0'"));
    updates.push_back("  " + st[r] + " <= " + nx[r]);
  }
  for (std::size_t o = 0; o < out.size(); ++o)
    if (apart[o]) updates.push_back("  " + out[o] + " <= " + ids.var[v.output_index[o]]);
  {
    scoped_renaming renaming(v.manager, ids.var);
    v.forest->Put_vhdl(s, node_array, inputs, outputs, resets, updates);
  }

  s << "end " << E << "_a;\n\n";
}

void VHDL_put(b_automaton& a, std::ostream& s, int std_logic_type, const String& B) {
  VHDL_put(automaton_view(a), s, std_logic_type, B);
}

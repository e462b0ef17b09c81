// csharp.cpp: the automaton as one C# class with a property per input and
// output, a reset, and one step (Automaton: React, Next, Reset_Inputs).
//
// The bodies are those of the C writer with Boolean values: the node array is
// a bool array, the constant node reads "!false", inputs are read through
// copies named like the C variables, and the outputs are computed into locals
// and then stored into their fields. Next copies every next state into its
// register.

#include "Bddexpression.h"
#include "target_writers.h"
#include "text_identifiers.h"
#include "line_map_sink.h"

namespace {

const char* const rule =
    "//.............................................................................";

void property_block(std::ostream& s, const String& prefix, const String& v, bool input) {
  s << " public bool " << prefix << v << "\n";
  s << " {\n\n";
  s << "   get {\n";
  s << "   return " << v << ";\n\n";
  s << "      }\n\n";
  s << "   set {\n";
  if (input) s << "     if (value != " << v << "){\n";
  else s << "     if (value !=  " << v << "){\n";
  s << (input ? "        " : "       ") << v << " = value;\n\n";
  s << "      }\n";
  s << "    }\n";
  s << "  }\n\n";
}

// The C body with Boolean constants.
void csharp_line(std::string_view line, String& out) {
  const std::string_view tail = "= !0;";
  if (line.size() >= tail.size() && line.substr(line.size() - tail.size()) == tail) {
    out.append(line.substr(0, line.size() - 2));
    out += "false;";
  } else {
    out.append(line);
  }
}

}  // namespace

void CSHARP_put(const automaton_view& v, std::ostream& s, int, const String& B) {
  const std::vector<bool> apart = outputs_apart(v, target_language::csharp);
  const target_identifiers ids = writer_identifiers(v, target_language::csharp, B);
  const String& cls = ids.base;
  const String P = cls + "_";
  const std::vector<String> in = ids_of(ids, v.input_index, v.inputs);
  const std::vector<String>& out = ids.port;
  const std::vector<String> st = ids_of(ids, v.state_index, v.states);
  const std::vector<String> nx = ids_of(ids, v.next_index, v.nexts);
  const std::vector<String> lo = ids_of(ids, v.local_index, v.locals);

  s << rule << "\n// Libraries :\n" << rule << "\n\n using System; \n";
  s << rule << "\n// Class :\n" << rule << "\n\n public class " << cls << "\n {\n";
  s << rule << "\n// private attributs:\n" << rule << "\n\n// private input variables :\n\n";
  if (in.empty()) {
    s << "// No inputs ...\n\n\n";
  } else {
    for (const String& x : in) s << "private bool " << x << ";\n";
    s << "\n\n\n";
  }
  s << "// get & set methods for inputs from the FSM inputs :\n\n";
  for (const String& x : in) property_block(s, "P_", x, true);
  s << "\n\n// private output variables :\n";
  if (out.empty()) {
    s << "// No output ...\n\n\n";
  } else {
    for (const String& o : out) s << "private bool " << o << ";\n";
    s << "\n\n\n";
  }
  s << "// private registers variables :\n\n";
  if (!st.empty()) {
    unique_names unique;
    for (const String& x : st) unique.add(P + x);
    for (const String& x : nx) unique.add(P + x);
    const std::vector<String>& fields = unique.list();
    s << "private bool " << join(fields, ",\n   ") << ";\n\n";
  }
  s << "\n\n";
  s << rule << "\n//The constructor :\n" << rule << "\n\n";
  s << "public " << cls << "()\n{\n\n  Reset_Automaton();\n\n}\n\n";
  s << rule << "\n//The methods :\n" << rule << "\n\n";
  s << "// get & set methods for outputs from the FSM inputs :\n\n";
  for (const String& o : out) property_block(s, "GS_", o, false);
  s << "\n\n";
  s << "// Initialisation of the automaton:\n\n private void Reset_Automaton()\n {\n\n";
  s << "  Reset_Inputs();\n  Reset_Outputs();\n  Reset_Registers();\n\n }\n\n";
  s << "// Initialisation methods of the automaton boolean inputs:\n\n";
  s << " private void Reset_Inputs()\n {\n\n";
  for (const String& x : in) s << "   " << x << " = false;\n\n";
  s << " }\n\n";
  s << "// Initialisation methods of the automaton boolean outputs:\n\n";
  s << " private void Reset_Outputs()\n {\n\n";
  for (const String& o : out) s << "   " << o << " = false;\n\n";
  s << " }\n\n";
  s << "// Initialisation methods of the automaton boolean registers:\n\n";
  s << " private void Reset_Registers()\n {\n\n";
  for (std::size_t r = 0; r < st.size(); ++r)
    s << "  " << P << st[r] << " = " << (v.init[r] == 1 ? "!false" : "false") << ";\n\n";
  s << " }\n\n";
  s << "// FSM Transition methods:\n\npublic void Automaton()\n {\n\n";
  s << "  React();\n  Next();\n  Reset_Inputs();\n\n }\n\n";

  s << "// Next state method computing:\n\nprivate void  React()\n {\n\n";
  // the bodies read the inputs and write the outputs and locals under the
  // prefixed names
  for (std::size_t i = 0; i < in.size(); ++i) s << "  bool " << P << in[i] << " = " << in[i] << ";\n";
  unique_names locals;
  locals.add_all(lo);
  for (std::size_t o = 0; o < v.outputs.size(); ++o)
    if (v.has_equation(v.output_index[o]) && !apart[o]) locals.add(ids.var[v.output_index[o]]);
  for (const String& l : locals.list()) s << "  bool " << P << l << ";\n";
  const String node_array = P + "def_node";
  s << "  bool[] " << node_array << " = new bool[" << v.manager->Bdd_total_size() << "];\n";
  if (v.has_equations()) {
    s << "// internal definitions \n";
    std::list<String> no_pointers;
    {
      scoped_renaming renaming(v.manager, ids.var);
      line_map_sink body_out(s, csharp_line);
      v.forest->Put_c(body_out, node_array, no_pointers, P, "");
      body_out.finish();
    }
    s << "\n";
  }
  for (std::size_t o = 0; o < v.outputs.size(); ++o) {
    const int32_t idx = v.output_index[o];
    s << "  " << out[o] << " = ";
    if (apart[o] || v.has_equation(idx)) s << P << ids.var[idx];
    else s << "false";
    s << ";\n";
  }
  s << " }\n\n";
  s << "// Changing method X=Xnext\n\nprivate void Next()\n {\n\n";
  for (std::size_t r = 0; r < st.size(); ++r) s << "  " << P << st[r] << " = " << P << nx[r] << ";\n";
  s << " }\n\n";
  s << "}\n";
}

void CSHARP_put(b_automaton& a, std::ostream& s, int level, const String& B) {
  CSHARP_put(automaton_view(a), s, level, B);
}

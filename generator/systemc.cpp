// systemc.cpp: the automaton as one SystemC module: a header declaring the
// module and an implementation of its clocked method.
//
// The bodies come from the forest's SystemC writer, as assignments. Locals,
// next states and outputs that other equations read are plain Boolean
// members (a signal written in a method would only show its new value after
// the method returns); the registers are signals, so that every register
// loads its next state at once on the clock edge. The header is included
// under its file name, which sits next to the implementation.

#include "Bddexpression.h"
#include "target_writers.h"
#include "text_identifiers.h"
#include "line_map_sink.h"

namespace {

// "    x <= e;" as the assignment "    x = e;".
void systemc_assignment(std::string_view line, String& out) {
  const std::size_t at = line.find(" <= ");
  if (at == std::string_view::npos) {
    out.append(line);
    return;
  }
  out.append(line.substr(0, at));
  out += " = ";
  out.append(line.substr(at + 4));
}

}  // namespace

String systemc_header_include(const String& B) { return base_name_component(B) + "_sc.h"; }

bool systemc_header_includable(const String& B) {
  for (unsigned char ch : systemc_header_include(B))
    if (ch == '"' || ch < 0x20 || ch == 0x7f) return false;
  return true;
}

void SYSTEMC_put(const automaton_view& v, std::ostream& cc, std::ostream& h, int level, const String& B) {
  const std::vector<bool> apart = outputs_apart(v, target_language::systemc);
  const target_identifiers ids = writer_identifiers(v, target_language::systemc, B);
  const String& M = ids.base;
  const std::vector<String> in = ids_of(ids, v.input_index, v.inputs);
  const std::vector<String>& out = ids.port;
  const std::vector<String> st = ids_of(ids, v.state_index, v.states);
  const std::vector<String> nx = ids_of(ids, v.next_index, v.nexts);
  const std::vector<String> lo = ids_of(ids, v.local_index, v.locals);

  h << "#ifndef " << M << "_H\n#define " << M << "_H\n\n#include <systemc.h>\n\n";
  h << "SC_MODULE(" << M << ")\n{\n    // Port Declaration\n";
  for (const String& x : in) h << "    sc_in<bool> " << x << ";\n";
  h << "    sc_in<bool> reset;\n    sc_in<bool> clk;\n";
  for (const String& o : out) h << "    sc_out<bool> " << o << ";\n";
  h << "\n   // Data Members\n";
  unique_names declared;
  declared.reserve(in.size() + out.size() + st.size() + lo.size() + nx.size());
  declared.add_all(in);
  declared.add_all(out);
  // the members' lines gathered in one text
  String members;
  for (const String& x : st)
    if (declared.add(x)) {
      members += "    sc_signal<bool> ";
      members += x;
      members += ";\n";
    }
  // the locals, the next states and the outputs kept apart, in this order
  auto member = [&](const String& x) {
    if (!declared.add(x)) return;
    members += "    bool ";
    members += x;
    members += ";\n";
  };
  for (const String& x : lo) member(x);
  for (const String& x : nx) member(x);
  for (std::size_t o = 0; o < out.size(); ++o)
    if (apart[o] && v.has_equation(v.output_index[o])) member(ids.var[v.output_index[o]]);
  h << members;
  h << "\n    // Constructor\n    SC_CTOR(" << M << ")\n    {\n";
  h << "      SC_METHOD(" << M << "_thread);\n";
  for (const String& x : in) h << "      sensitive(" << x << ");\n";
  h << "      sensitive(reset);\n      sensitive << clk.pos();\n    }\n\n";
  h << "    // Processes\n    void " << M << "_thread();\n};\n\n#endif\n";

  cc << "#include <systemc.h>\n";
  // the file name as it is; mesquel refuses a base name that cannot be
  // written in an include, and a character that would end the line or the
  // quoted name still never carries code into the file
  String header_name = systemc_header_include(B);
  for (char& ch : header_name)
    if (ch == '"' || static_cast<unsigned char>(ch) < 0x20) ch = '?';
  cc << "#include \"" << header_name << "\"\n\n";
  cc << "// Processes\nvoid " << M << "::" << M << "_thread()\n{\n";
  cc << "  // state and output computation\n  if (reset == !false){\n";
  for (const String& o : out) cc << "    " << o << " = false;\n";
  cc << "\n";
  for (std::size_t r = 0; r < st.size(); ++r)
    cc << "    " << st[r] << " = " << (v.init[r] == 1 ? "!false" : "false") << ";\n";
  cc << "  }\n";
  cc << "  else if ( clk.event()){ \n";
  if (v.has_equations()) {
    cc << " //internal definitions\n";
    {
      scoped_renaming renaming(v.manager, ids.var);
      line_map_sink body_out(cc, systemc_assignment);
      v.forest->Put_systemc(body_out, level);
      body_out.finish();
    }
    cc << "\n";
  }
  for (std::size_t o = 0; o < out.size(); ++o) {
    const int32_t idx = v.output_index[o];
    if (v.has_equation(idx) && !apart[o]) continue;
    cc << "    " << out[o] << " = " << (apart[o] ? ids.var[idx] : String("false")) << ";\n";
  }
  for (std::size_t r = 0; r < st.size(); ++r) cc << "    " << st[r] << " = " << nx[r] << ";\n";
  cc << "  }\n};\n";
}

void SYSTEMC_put(b_automaton& a, std::ostream& cc, std::ostream& h, int level, const String& B) {
  SYSTEMC_put(automaton_view(a), cc, h, level, B);
}

// c.cpp: the automaton as two C functions (reset and one step) with their
// header.
//
// Every name is prefixed with the base name and "_". The registers are
// globals: each state variable and its next-state variable, under the
// next-state variable's own name. Outputs are written through pointers; an
// output that other equations read, or that is a state, is computed into a
// variable of its own and copied to its pointer, and an output that nothing
// drives is 0. The node array is static: a large netlist would overflow the
// stack.
#include <sstream>

#include "Bddexpression.h"
#include "target_writers.h"
#include "text_identifiers.h"

void C_put(const automaton_view& v, std::ostream& c, std::ostream& h, int, const String& B) {
  const std::vector<bool> apart = outputs_apart(v, target_language::c);
  const target_identifiers ids = writer_identifiers(v, target_language::c, B);
  const String P = ids.base + "_";
  const std::vector<String> in = ids_of(ids, v.input_index, v.inputs);
  const std::vector<String> st = ids_of(ids, v.state_index, v.states);
  const std::vector<String> nx = ids_of(ids, v.next_index, v.nexts);
  const std::vector<String> lo = ids_of(ids, v.local_index, v.locals);

  std::vector<String> params;
  for (const String& x : in) params.push_back("int " + P + x);
  for (const String& o : ids.port) params.push_back("int *" + P + o);
  const String plist = join(params, ", ");

  if (!st.empty()) {
    unique_names unique;
    unique.add_all(st);
    unique.add_all(nx);
    const std::vector<String>& globals = unique.list();
    c << "int " << P << globals[0];
    for (std::size_t i = 1; i < globals.size(); ++i) c << ",\n    " << P << globals[i];
    c << ";\n\n";
  }
  c << "void " << P << "reset_automaton(" << plist << ")\n{\n";
  for (std::size_t r = 0; r < st.size(); ++r)
    c << "  " << P << st[r] << "= " << (v.init[r] == 1 ? "!0" : "0") << ";\n";
  c << "}\n\n";

  c << "void " << P << "automaton(" << plist << ")\n{\n";
  unique_names local_names;
  local_names.add_all(lo);
  std::list<String> pointer_outputs;
  for (std::size_t o = 0; o < v.outputs.size(); ++o) {
    const int32_t idx = v.output_index[o];
    if (!v.has_equation(idx)) continue;
    if (apart[o]) local_names.add(ids.var[idx]);
    else pointer_outputs.push_back(ids.var[idx]);
  }
  const std::vector<String>& locals = local_names.list();
  if (!locals.empty()) {
    // the prefixed names joined as they come
    String declaration = "  int ";
    for (std::size_t i = 0; i < locals.size(); ++i) {
      if (i) declaration += ", ";
      declaration += P;
      declaration += locals[i];
    }
    c << declaration << ";\n\n";
  }
  const String node_array = P + "def_node";
  c << "  static int " << node_array << "[" << v.manager->Bdd_total_size() << "];\n";
  if (v.has_equations()) {
    c << "  /* internal definitions */\n";
    {
      scoped_renaming renaming(v.manager, ids.var);
      v.forest->Put_c(c, node_array, pointer_outputs, P, "");
    }
    c << "\n";
  }
  // outputs that are not written through their pointer by the bodies
  for (std::size_t o = 0; o < v.outputs.size(); ++o) {
    const int32_t idx = v.output_index[o];
    if (v.has_equation(idx) && !apart[o]) continue;
    c << "  *" << P << ids.port[o] << "= ";
    if (apart[o]) c << P << ids.var[idx];
    else c << "0";
    c << ";\n";
  }
  if (!st.empty()) {
    c << "  /* internal transitions */\n";
    for (std::size_t r = 0; r < st.size(); ++r)
      c << "  " << P << st[r] << "= " << P << nx[r] << ";\n";
    c << "\n";
  }
  c << "}\n\n";

  h << "extern void " << P << "reset_automaton(" << plist << ");\n\n";
  h << "extern void " << P << "automaton(" << plist << ");\n\n";
}

void C_put(b_automaton& a, std::ostream& c, std::ostream& h, int level, const String& B) {
  C_put(automaton_view(a), c, h, level, B);
}

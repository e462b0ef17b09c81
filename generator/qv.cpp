// qv.cpp: the automaton as one qv module (a Mealy machine with registers).
//
// Next-state variables are declared as locals (they carry equations of their
// own); outputs that nothing drives are written constantly 0.
#include "Bddexpression.h"
#include "target_writers.h"
#include "text_identifiers.h"

void QV_put(const automaton_view& v, std::ostream& s, int level, const String& B) {
  const target_identifiers ids = plain_identifiers(v, target_language::qv, B);
  const std::vector<String> in = ids_of(ids, v.input_index, v.inputs);
  const std::vector<String> out = ids_of(ids, v.output_index, v.outputs);
  const std::vector<String> st = ids_of(ids, v.state_index, v.states);
  const std::vector<String> nx = ids_of(ids, v.next_index, v.nexts);
  const std::vector<String> lo = ids_of(ids, v.local_index, v.locals);

  s << "module " << ids.base << ":\n";
  if (!in.empty()) s << "Input: " << join(in, ", ") << ";\n";
  if (!out.empty()) s << "Output: " << join(out, ", ") << ";\n";
  s << "\n";
  unique_names declared;
  declared.reserve(in.size() + out.size() + st.size() + lo.size() + nx.size());
  declared.add_all(in);
  declared.add_all(out);
  declared.add_all(st);
  // the locals joined as they come
  String locals;
  bool has_locals = false;
  for (const std::vector<String>* group : {&lo, &nx})
    for (const String& name : *group)
      if (declared.add(name)) {
        if (has_locals) locals += ", ";
        locals += name;
        has_locals = true;
      }
  if (has_locals) s << "local " << locals << "\n{";
  s << "\n";
  s << "Mealy Machine\n\n";
  if (!st.empty()) {
    s << "Register: ";
    for (std::size_t r = 0; r < st.size(); ++r) {
      s << st[r] << " : " << (v.init[r] == 1 ? "1" : "0") << " : " << nx[r];
      s << (r + 1 < st.size() ? ",\n" : ";\n");
    }
    s << "\n";
  }
  std::vector<String> undriven;
  for (std::size_t o = 0; o < out.size(); ++o)
    if (!v.has_equation(v.output_index[o]) && !v.output_is_state(static_cast<int>(o)))
      undriven.push_back(out[o]);
  if (v.has_equations() || !undriven.empty()) {
    if (v.has_equations()) {
      scoped_renaming renaming(v.manager, ids.var);
      v.forest->Put_basic_doc(s, level);
    }
    for (const String& o : undriven) s << o << " = 0;\n";
    s << "\n";
  }
  if (has_locals) s << "}\n";
  s << "end\n\n";
}

void QV_put(b_automaton& a, std::ostream& s, int level, const String& B) {
  QV_put(automaton_view(a), s, level, B);
}

// lustre.cpp: the automaton as one Lustre node.
//
// Registers are "s = init -> pre(n)"; every other signal is one equation of
// the documentation form. Next-state variables are declared among the node's
// variables (they carry equations of their own), a state that is also an
// output is declared once, as an output, and the constant bodies are written
// true and false.
#include <iostream>

#include "Bddexpression.h"
#include "target_writers.h"
#include "text_identifiers.h"
#include "line_map_sink.h"

namespace {

// "x = 1;" and "x = 0;" in Lustre's own constants.
void lustre_constants(std::string_view line, String& out) {
  auto ends_with = [&](std::string_view tail) {
    return line.size() >= tail.size() && line.substr(line.size() - tail.size()) == tail;
  };
  if (ends_with(" = 1;")) {
    out.append(line.substr(0, line.size() - 2));
    out += "true;";
  } else if (ends_with(" = 0;")) {
    out.append(line.substr(0, line.size() - 2));
    out += "false;";
  } else {
    out.append(line);
  }
}

}  // namespace

void LUSTRE_put(const automaton_view& v, std::ostream& s, int level, const String& B) {
  const target_identifiers ids = plain_identifiers(v, target_language::lustre, B);
  const std::vector<String> in = ids_of(ids, v.input_index, v.inputs);
  const std::vector<String> out = ids_of(ids, v.output_index, v.outputs);
  const std::vector<String> st = ids_of(ids, v.state_index, v.states);
  const std::vector<String> nx = ids_of(ids, v.next_index, v.nexts);
  const std::vector<String> lo = ids_of(ids, v.local_index, v.locals);

  s << "node " << ids.base;
  if (in.empty()) s << "(useless : bool)";
  else s << "(" << join(in, ", ") << ": bool)";
  s << "\n";
  if (!out.empty()) s << "     returns (" << join(out, ", ") << ": bool);\n";
  s << "\n";
  if (out.empty()) s << "\n";

  std::cerr << "nb_var locale detecte: " << v.locals.size() << std::endl;
  std::cout << "nb_var locale detecte: " << v.locals.size() << std::endl;

  // the node's variables: locals, states that are not outputs, next states,
  // joined as they come
  String vars;
  bool any_var = false;
  unique_names declared;
  declared.reserve(in.size() + out.size() + lo.size() + st.size() + nx.size());
  declared.add_all(in);
  declared.add_all(out);
  for (const std::vector<String>* group : {&lo, &st, &nx})
    for (const String& name : *group)
      if (declared.add(name)) {
        if (any_var) vars += ", ";
        vars += name;
        any_var = true;
      }
  if (any_var) s << "var " << vars << ": bool;\n";
  else s << "\n";

  s << "let\n";
  for (std::size_t r = 0; r < st.size(); ++r)
    s << "  " << st[r] << "= " << (v.init[r] == 1 ? "true" : "false") << "-> pre(" << nx[r]
      << ");\n";
  s << "\n";
  // outputs that nothing drives are constantly false
  std::vector<String> undriven;
  for (std::size_t o = 0; o < out.size(); ++o)
    if (!v.has_equation(v.output_index[o]) && !v.output_is_state(static_cast<int>(o)))
      undriven.push_back(out[o]);
  if (v.has_equations() || !undriven.empty()) {
    s << "  /* internal definitions */\n";
    if (v.has_equations()) {
      scoped_renaming renaming(v.manager, ids.var);
      line_map_sink body_out(s, lustre_constants);
      v.forest->Put_basic_doc(body_out, level);
      body_out.finish();
    }
    for (const String& o : undriven) s << o << " = false;\n";
    s << "\n";
  }
  s << "tel\n\n";
}

void LUSTRE_put(b_automaton& a, std::ostream& s, int level, const String& B) {
  LUSTRE_put(automaton_view(a), s, level, B);
}

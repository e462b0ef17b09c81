// esterel.cpp: the automaton as one Esterel module.
//
// Each register is an instance of the module my_pre (signals S and preS) run
// in parallel with the loop that emits, at every tick, the signals whose
// condition holds. A state that is also an output is declared once, as an
// output.
#include <sstream>

#include "Bddexpression.h"
#include "target_writers.h"
#include "text_identifiers.h"

void ESTEREL_put(const automaton_view& v, std::ostream& s, int level, const String& B) {
  const target_identifiers ids = plain_identifiers(v, target_language::esterel, B);
  const std::vector<String> in = ids_of(ids, v.input_index, v.inputs);
  const std::vector<String> out = ids_of(ids, v.output_index, v.outputs);
  const std::vector<String> st = ids_of(ids, v.state_index, v.states);
  const std::vector<String> nx = ids_of(ids, v.next_index, v.nexts);
  const std::vector<String> lo = ids_of(ids, v.local_index, v.locals);

  s << "module " << ids.base << ":\n";
  if (!in.empty()) {
    s << "input " << in[0];
    for (std::size_t i = 1; i < in.size(); ++i) s << ", \n       " << in[i];
    s << ";";
  }
  s << "\n";
  if (!out.empty()) {
    s << "output " << out[0];
    for (std::size_t i = 1; i < out.size(); ++i) s << ", \n        " << out[i];
    s << ";\n";
  } else {
    s << "\n";
  }
  s << "\n";

  unique_names declared;
  declared.reserve(in.size() + out.size() + st.size() + nx.size() + lo.size());
  declared.add_all(in);
  declared.add_all(out);
  // the local signals joined as they come
  String signals;
  bool any_signal = false;
  for (const std::vector<String>* group : {&st, &nx, &lo})
    for (const String& name : *group)
      if (declared.add(name)) {
        if (any_signal) signals += ", ";
        signals += name;
        any_signal = true;
      }
  const bool local_signals = !st.empty() || !lo.empty();
  if (local_signals) s << "signal " << signals << " in\n\n";

  const bool body = v.has_equations();
  for (std::size_t r = 0; r < st.size(); ++r) {
    s << "  [\n";
    if (v.init[r] == 1) s << "    emit " << st[r] << ";\n";
    s << "    run my_pre [signal " << nx[r] << " / S,   " << st[r] << " / preS]\n";
    s << "  ]\n";
    // the last register closes the composition when no loop follows
    if (body || r + 1 < st.size()) s << "  ||\n";
  }
  s << "\n";
  if (body) {
    s << "  loop\n    [\n";
    {
      scoped_renaming renaming(v.manager, ids.var);
      v.forest->Put_esterel(s, level);
    }
    s << "\n    ]\n  each tick\n";
  }
  s << "\n";
  if (local_signals) s << "end signal\n";
  s << "end module\n\n";
}

void ESTEREL_put(b_automaton& a, std::ostream& s, int level, const String& B) {
  ESTEREL_put(automaton_view(a), s, level, B);
}

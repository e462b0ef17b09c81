// writer_support.cpp: the automaton's tables as the writers read them.
#include "writer_support.h"

#include "Bddexpression.h"
#include "bddpp.h"
#include "text_set.h"

#include <algorithm>

// Builds a view of an automaton that copies its name tables together with each name's variable
// index in the BDD manager, -1 when the manager does not know the name or is absent. The view
// answers per-index questions from the forest, and signals() caches the names, roles and
// distinctness of every manager variable on its first call. outputs_apart() decides, per target
// language, which outputs need a port apart from their variable, and writer_identifiers() passes
// that choice to signals() before naming. scoped_renaming puts target identifiers into the manager
// for a writer and restores the old names when it goes out of scope.
automaton_view::automaton_view(b_automaton& a) {
  manager = a.manager_associe();
  forest = a.wood_associee();
  nb_vars = manager ? manager->Nb_vars() : 0;
  auto index_of = [&](const String& name) -> int32_t {
    return manager ? manager->Index_var_by_name(name) : -1;
  };
  // each table takes its storage once
  states.reserve(static_cast<std::size_t>(a.nb_state_vars()));
  nexts.reserve(states.capacity());
  init.reserve(states.capacity());
  state_index.reserve(states.capacity());
  next_index.reserve(states.capacity());
  inputs.reserve(static_cast<std::size_t>(a.nb_inputs()));
  input_index.reserve(inputs.capacity());
  outputs.reserve(static_cast<std::size_t>(a.nb_outputs()));
  output_index.reserve(outputs.capacity());
  locals.reserve(static_cast<std::size_t>(a.nb_locals()));
  local_index.reserve(locals.capacity());
  for (int i = 0; i < a.nb_state_vars(); ++i) {
    states.push_back(a.nom_state_var(i));
    nexts.push_back(a.nom_next_state_var(i));
    // A state with no initial value given starts at 0.
    init.push_back(i < static_cast<int>(a.initial_values.size()) ? a.initial_values[i] : 0);
    state_index.push_back(index_of(states.back()));
    next_index.push_back(index_of(nexts.back()));
  }
  for (int i = 0; i < a.nb_inputs(); ++i) {
    inputs.push_back(a.nom_input(i));
    input_index.push_back(index_of(inputs.back()));
  }
  for (int i = 0; i < a.nb_outputs(); ++i) {
    outputs.push_back(a.nom_output(i));
    output_index.push_back(index_of(outputs.back()));
  }
  for (int i = 0; i < a.nb_locals(); ++i) {
    locals.push_back(a.nom_local(i));
    local_index.push_back(index_of(locals.back()));
  }
}

bool automaton_view::has_equation(int32_t index) const {
  // With no forest, or an index outside its variables, the answer is false rather than an
  // out-of-range read.
  if (!forest || index < 0 || index >= forest->Nb_bdd_vars()) return false;
  return forest->Exp_table()[index] != nullptr;
}

bool automaton_view::is_read(int32_t index) const {
  if (!forest || index < 0 || index >= forest->Nb_bdd_vars()) return false;
  return !forest->users[index].empty();
}

bool automaton_view::has_equations() const { return forest && forest->exp_number() > 0; }

// Returns the position of the first state variable with the output's index. For example,
// output_index[o] = 5 and state_index = {3, 5} give 1; an unknown output or no match gives -1.
int automaton_view::output_register(int o) const {
  const int32_t v = output_index[o];
  if (v < 0) return -1;
  for (std::size_t r = 0; r < state_index.size(); ++r)
    if (state_index[r] == v) return static_cast<int>(r);
  return -1;
}

bool automaton_view::output_is_state(int o) const { return output_register(o) >= 0; }

const netlist_signals& automaton_view::signals(const std::vector<bool>& separate) const {
  netlist_signals& s = signals_;
  // Names and roles are computed on the first call only; later calls redo just the separate-port
  // flags. Without a manager nb_vars is 0, so the name loop never reads the manager.
  if (!signals_read_) {
    signals_read_ = true;
    const int32_t n = nb_vars;
    s.names.resize(n);
    s.roles.assign(n, signal_role::local);
    for (int32_t i = 0; i < n; ++i) s.names[i] = manager->Name_var_by_index(i);
    // whether the names are pairwise distinct, found once for every target
    text_set met;
    met.reserve(static_cast<std::size_t>(n));
    // all_of stops at the first name insert() rejects, so names_distinct is false as soon as one
    // name repeats.
    s.names_distinct = std::all_of(s.names.begin(), s.names.end(),
                                   [&](const String& name) { return met.insert(name); });
    // the first role wins: a state that is also an output stays a state
    auto mark = [&](const std::vector<int32_t>& indices, signal_role role, std::vector<bool>& seen) {
      for (int32_t i : indices)
        if (i >= 0 && i < n && !seen[i]) {
          s.roles[i] = role;
          seen[i] = true;
        }
    };
    // Locals are marked last and only reach indices no other table claimed, which already hold the
    // local role from assign().
    std::vector<bool> seen(n, false);
    mark(state_index, signal_role::state, seen);
    mark(input_index, signal_role::input, seen);
    mark(output_index, signal_role::output, seen);
    mark(next_index, signal_role::next_state, seen);
    mark(local_index, signal_role::local, seen);
    s.outputs = output_index;
  }
  // The flags are fitted to the output count: missing entries become false and extra ones are
  // dropped.
  s.separate_port = separate;
  s.separate_port.resize(s.outputs.size(), false);
  return s;
}

scoped_renaming::scoped_renaming(bddpp_manager* m, const std::vector<String>& names_by_index)
    : manager_(m) {
  if (!m) return;
  // Only indices both the manager and the table cover are renamed.
  const int32_t n = std::min<int32_t>(m->Nb_vars(), static_cast<int32_t>(names_by_index.size()));
  for (int32_t i = 0; i < n; ++i) {
    const int32_t id = m->Index_to_id(i);
    // Only names that actually change are saved, so the destructor restores exactly those.
    if (m->Var_name(id) == names_by_index[i]) continue;
    saved_.emplace_back(id, m->Var_name(id));
    m->Change_name_by_id(id, names_by_index[i]);
  }
}

scoped_renaming::~scoped_renaming() {
  // With a null manager the constructor saved nothing, so this loop never dereferences manager_.
  for (auto& [id, name] : saved_) manager_->Change_name_by_id(id, name);
}

String join(const std::vector<String>& texts, const String& separator) {
  String out;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i) out += separator;
    out += texts[i];
  }
  return out;
}

std::vector<bool> outputs_apart(const automaton_view& v, target_language language) {
  // An output that is a state cannot share its name with the state's own
  // variable (a C global, a VHDL or SystemC signal); one that other equations
  // read cannot be read back through a C pointer or a SystemC out port.
  const bool when_read = language == target_language::c || language == target_language::systemc;
  // For example, in C an output that is a state, or that has an equation other nodes read, gets
  // its own port; in Lustre neither case sets the flag.
  const bool apart_states = language == target_language::c || language == target_language::csharp ||
                            language == target_language::vhdl ||
                            language == target_language::systemc;
  std::vector<bool> apart(v.outputs.size(), false);
  for (std::size_t o = 0; o < v.outputs.size(); ++o)
    apart[o] = (apart_states && v.output_is_state(static_cast<int>(o))) ||
               (when_read && v.has_equation(v.output_index[o]) && v.is_read(v.output_index[o]));
  return apart;
}

target_identifiers writer_identifiers(const automaton_view& v, target_language language,
                                      const String& B) {
  // The apart flags become the netlist's separate-port flags that make_identifiers reads.
  return make_identifiers(language, B, v.signals(outputs_apart(v, language)));
}

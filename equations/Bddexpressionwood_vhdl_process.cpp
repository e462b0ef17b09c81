// Bddexpressionwood_vhdl_process.cpp: the VHDL process form of a forest.
//
// Every variable and every decision node is one element of a single signal
// array, s(global id); a variable is the element of its own node. A clocked
// process with an active-low asynchronous reset samples the inputs into the
// array and runs the caller's register statements; concurrent assignments
// compute each node once, and the outputs are assigned from the array.
//
// An output port cannot be read back inside the architecture, so an output
// that other equations read also gets the element of its own node, which
// is what those equations read.
#include <iostream>

#include "Bddexpression.h"
#include "statement_gather.h"
#include "list_String.h"

void Bddexpression::put_vhdl_drune(std::ostream& out, const String& s,
                                   std::list<String>& outputs) const {
  if (!Writable()) return;
  bddpp_manager* m = wood->manager;
  const String x = m->Name_var_by_bdd(BddVar);
  const String own = s + "(" + std::to_string(BddVar.top_node->Global_id()) + ")";
  if (item_in(outputs, x)) {
    Emit_gathered(wood->gathered_scratch_, out,
                  [&](std::ostream& o) { m->Print_node_for_eval_VHDL(s, o, BddExp.top_node); });
    out << "      -- final output evaluation of " << x << " in process";
    int32_t i = m->Index_var_by_bdd(BddVar);
    if (i >= 0 && i < wood->nb_bdd_vars && !wood->users[size_t(i)].empty())
      out << std::endl << "      " << own << " <= " << BddExp.vhdl_node_name(s) << ";";
    return;
  }
  if (m->Bdd_is_var(BddExp)) {
    out << "      " << own << " <= " << s << "(" << BddExp.top_node->Global_id() << ")" << ";";
    return;
  }
  Emit_gathered(wood->gathered_scratch_, out,
                [&](std::ostream& o) { m->Print_node_for_eval_VHDL(s, o, BddExp.top_node); });
  out << "      " << own << (BddExp.link == -1 ? " <= not " : " <= ") << s << "("
      << BddExp.top_node->Global_id() << ");";
}

void Bddexpressionwood::Put_vhdl_drune(std::ostream& out, const String& s,
                                       std::list<String>& inputs, std::list<String>& outputs,
                                       std::list<String>& resets, std::list<String>& clocks) {
  if (!manager) return;
  manager->Bdd_global_clear_marks();
  std::list<int32_t> order = earliest_sort();
  out << "process (reset,clk)" << std::endl
      << "begin" << std::endl
      << "  if (reset = '0') then " << std::endl;
  for (const String& r : resets) out << "    " << r << ";" << std::endl;
  for (const String& i : inputs) manager->Print_node_for_eval_VHDL_reset_input(s, out, i);
  out << "  elsif ( clk'event and clk='1') then " << std::endl;
  for (const String& c : clocks) out << "    " << c << ";" << std::endl;
  for (const String& i : inputs) manager->Print_node_for_eval_VHDL_input("", "", s, out, i);
  out << "   end if;" << std::endl
      << "end process;" << std::endl
      << std::endl
      << "-- actualisation" << std::endl;
  for (int32_t v = 0; v < nb_bdd_vars; ++v) {
    Bddexpression* e = exp_table[size_t(v)];
    if (!e || !e->Writable()) continue;
    String n = manager->Name_var_by_bdd(e->BddVar);
    if (item_in(outputs, n))
      out << "      " << n << " <= " << e->BddExp.vhdl_node_name(s) << ";" << std::endl;
  }
  for (int32_t i : order) {
    if (!exp_table[size_t(i)]) continue;
    exp_table[size_t(i)]->put_vhdl_drune(out, s, outputs);
    out << std::endl;
  }
}

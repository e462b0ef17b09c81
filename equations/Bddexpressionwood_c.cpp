// Bddexpressionwood_c.cpp: node-sharing C, C# and Arduino forms of the
// equations.
//
// The decision nodes of the right members are elements of one array,
// array[global id], each defined once per file before the first equation
// that needs it (the node marks of the manager record what has been
// written); an equation then copies its root's element. The C form writes
// some variables through pointers; the Arduino form turns each output
// equation into calls of user functions.
//
// Variables that the generated code cannot read by their plain name are
// read through what holds their value: in C a variable written through a
// pointer is read as (*x); in the Arduino form an output has no variable of
// its own (it only drives its functions), so a reader takes its value from
// the element of its root node (or from the variable it copies).
#include <iostream>
#include <map>
#include <sstream>

#include "Bddexpression.h"
#include "statement_gather.h"
#include "list_String.h"

namespace {

// Node definitions written by `emit` into a text, then each whole word of
// `reads` replaced by its text.
template <class Emit>
String Definitions(const std::map<String, String>& reads, Emit emit) {
  std::ostringstream text;
  // memory refused on the way is thrown on, not kept as a cut text
  text.exceptions(std::ios::badbit);
  emit(text);
  String s = text.str();
  for (const auto& r : reads) s = substitute_token(s, r.first, r.second);
  return s;
}

// How the Arduino form reads a variable: an output of the forest through
// the value its equation computed, any other as prefix name suffix.
struct Ino_reads {
  Bddexpressionwood* wood;
  const String& array;
  std::list<String>& outputs;
  const String& prefix;
  const String& suffix;

  String Read(const String& name, int depth) const {
    bddpp_manager* m = wood->manager;
    Bddexpression* e = item_in(outputs, name) ? wood->exp_by_index(m->Index_var_by_name(name))
                                              : nullptr;
    if (!e || !e->BddExp.top_node || !e->BddExp.manager || depth > wood->Nb_bdd_vars())
      return prefix + name + suffix;
    const bdd& f = e->BddExp;
    if (m->Bdd_is_var(f)) return Read(m->Name_var_by_bdd(f), depth + 1);
    return String("(") + (f.link == -1 ? "!" : "") + array + "[" +
           std::to_string(f.top_node->Global_id()) + "])";
  }
  // The outputs that f reads with the texts that stand for them.
  std::map<String, String> Of(const bdd& f) const {
    std::map<String, String> reads;
    if (outputs.empty()) return reads;
    bddpp_manager* m = wood->manager;
    for (int32_t d : m->set_of_index_depend_on(f)) {
      String n = m->Name_var_by_index(d);
      if (item_in(outputs, n)) reads[prefix + n + suffix] = Read(n, 0);
    }
    return reads;
  }
};

String Blanks(int indent) {
  if (indent == 0) return "  ";
  return indent > 0 ? String(size_t(indent), ' ') : String();
}

}  // namespace

// ---------------------------------------------------------------------------
// One equation

void Bddexpression::put_c(std::ostream& out, const String& array,
                          std::list<String>& pointers) const {
  if (!Writable()) return;
  bddpp_manager* m = wood->manager;
  const String x = m->Name_var_by_bdd(BddVar);
  const String left = (item_in(pointers, x) ? "  *" : "   ") + x;
  auto read = [&](const String& y) { return item_in(pointers, y) ? "(*" + y + ")" : y; };
  if (m->Bdd_is_var(BddExp)) {
    out << left << "= " << read(m->Name_var_by_bdd(BddExp)) << ";";
    return;
  }
  std::map<String, String> reads;
  if (!pointers.empty())
    for (int32_t d : m->set_of_index_depend_on(BddExp)) {
      String n = m->Name_var_by_index(d);
      if (item_in(pointers, n)) reads[n] = read(n);
    }
  out << Definitions(reads, [&](std::ostream& o) {
    m->Print_node_for_eval(" || ", " && ", "!", "", "", "", "0", ";", array, o, BddExp.top_node);
  });
  out << left << (BddExp.link == -1 ? "= !" : "= ") << array << "["
      << BddExp.top_node->Global_id() << "];";
}

void Bddexpression::put_csharp(std::ostream& out, const String& array, int indent) const {
  if (!Writable()) return;
  bddpp_manager* m = wood->manager;
  const String blanks = Blanks(indent);
  const String left = blanks + m->Name_var_by_bdd(BddVar);
  if (m->Bdd_is_var(BddExp)) {
    out << left << "= " << m->Name_var_by_bdd(BddExp) << ";";
    return;
  }
  Emit_gathered(wood->gathered_scratch_, out, [&](std::ostream& o) {
    m->Print_node_for_eval(" || ", " && ", "!", "", "", "", "false", ";", blanks, array, o,
                           BddExp.top_node);
  });
  out << left << (BddExp.link == -1 ? "= !" : "= ") << array << "["
      << BddExp.top_node->Global_id() << "];";
}

void Bddexpression::put_csharp(std::ostream& out, const String& array) const {
  put_csharp(out, array, 0);
}

void Bddexpression::put_csharp(std::ostream& out, const String& array, const String& prefix,
                               const String& suffix, int indent) const {
  if (!Writable()) return;
  bddpp_manager* m = wood->manager;
  const String blanks = Blanks(indent);
  const String left = blanks + prefix + m->Name_var_by_bdd(BddVar) + suffix;
  if (m->Bdd_is_var(BddExp)) {
    out << left << "= " << prefix << m->Name_var_by_bdd(BddExp) << suffix << ";";
    return;
  }
  Emit_gathered(wood->gathered_scratch_, out, [&](std::ostream& o) {
    m->Print_node_for_eval(" || ", " && ", "!", "", prefix, suffix, "false", ";", blanks, array,
                           o, BddExp.top_node);
  });
  out << left << (BddExp.link == -1 ? "= !" : "= ") << array << "["
      << BddExp.top_node->Global_id() << "];";
}

void Bddexpression::put_csharp(std::ostream& out, const String& array, const String& prefix,
                               const String& suffix) const {
  put_csharp(out, array, prefix, suffix, 0);
}

void Bddexpression::put_ino_grafcet(std::ostream& out, const String& array,
                                    std::list<String>& outputs, const String& prefix,
                                    const String& suffix, const int* calls) const {
  if (!Writable()) return;
  bddpp_manager* m = wood->manager;
  const String x = m->Name_var_by_bdd(BddVar);
  Ino_reads reads{wood, array, outputs, prefix, suffix};
  const bool copy = m->Bdd_is_var(BddExp) != 0;
  if (!copy)
    out << Definitions(reads.Of(BddExp), [&](std::ostream& o) {
      m->Print_node_for_eval(" || ", " && ", "!", "", prefix, suffix, "0", ";", array, o,
                             BddExp.top_node);
    });
  const String value = copy ? reads.Read(m->Name_var_by_bdd(BddExp), 0)
                            : array + "[" + std::to_string(BddExp.top_node->Global_id()) + "]";
  const bool negated = !copy && BddExp.link == -1;
  if (!item_in(outputs, x)) {
    out << "   " << prefix << x << suffix << (negated ? "= !" : "= ") << value << ";";
    return;
  }
  out << (negated ? "  if(!" : "  if(") << value << ")" << std::endl << "  {" << std::endl;
  if (calls[m->Index_var_by_bdd(BddVar)] == 1) {
    out << "     " << x << "_true();" << std::endl
        << "  }" << std::endl
        << "  else" << std::endl
        << "  {" << std::endl
        << "     " << x << "_false();" << std::endl;
  } else {
    out << "     " << x << "();" << std::endl;
  }
  out << "  }" << std::endl;
}

// ---------------------------------------------------------------------------
// The forest

namespace {

// Every equation in emission order with the marks cleared first; a line
// end after each index (`every`) or after each equation written.
template <class Each>
void In_emission_order(Bddexpressionwood& w, std::ostream& out, bool every, Each each) {
  if (!w.manager) return;
  w.manager->Bdd_global_clear_marks();
  for (int32_t i : w.earliest_sort()) {
    Bddexpression* e = w.exp_table[size_t(i)];
    if (e) each(*e);
    if (every || (e && e->BddExp.manager && e->BddExp.top_node && e->BddVar.top_node))
      out << std::endl;
  }
}

}  // namespace

void Bddexpressionwood::Put_c(std::ostream& out, const String& array,
                              std::list<String>& pointers) {
  In_emission_order(*this, out, true, [&](Bddexpression& e) { e.put_c(out, array, pointers); });
}

void Bddexpressionwood::Put_csharp(std::ostream& out, const String& array, int indent) {
  In_emission_order(*this, out, true,
                    [&](Bddexpression& e) { e.put_csharp(out, array, indent); });
}

void Bddexpressionwood::Put_csharp(std::ostream& out, const String& array) {
  Put_csharp(out, array, 0);
}

void Bddexpressionwood::Put_csharp(std::ostream& out, const String& array, const String& prefix,
                                   const String& suffix, int indent) {
  In_emission_order(*this, out, true, [&](Bddexpression& e) {
    e.put_csharp(out, array, prefix, suffix, indent);
  });
}

void Bddexpressionwood::Put_csharp(std::ostream& out, const String& array, const String& prefix,
                                   const String& suffix) {
  Put_csharp(out, array, prefix, suffix, 0);
}

void Bddexpressionwood::Put_ino_grafcet(std::ostream& out, const String& array,
                                        std::list<String>& outputs, const String& prefix,
                                        const String& suffix, const int* calls) {
  In_emission_order(*this, out, false, [&](Bddexpression& e) {
    e.put_ino_grafcet(out, array, outputs, prefix, suffix, calls);
  });
}

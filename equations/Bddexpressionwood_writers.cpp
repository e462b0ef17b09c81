// Bddexpressionwood_writers.cpp: the equation bodies of the target files.
//
// Sum-of-products writers (documentation, Lustre and qv; Esterel; SystemC;
// LaTeX) print each right member as a cover chosen by the level. Node-sharing
// writers (C and C#; VHDL) print one assignment per decision node into an
// array indexed by the node's global id, each node once per file (the node
// marks of the manager record what has been written), and the equation then
// copies one element. Every forest writer goes by the emission order.
#include <algorithm>
#include <exception>
#include <iostream>
#include <unordered_set>
#include <vector>

#include "Bddexpression.h"

// ---------------------------------------------------------------------------
// One equation

namespace {

// The literals of a LaTeX product are joined by a "." after which TeX may
// end a line (a formula breaks nowhere else but at its + and =): a wide
// product runs on over lines instead of past the page, and its lines are
// shipped out with their pages.
constexpr const char* latex_product_separator = ".\\allowbreak ";

// The text Name_var_by_bdd gives f, read in place when it is a variable's
// name (the writers ask for it for every equation of every target).
const String& name_in_place(bddpp_manager* m, const bdd& f, String& kept) {
  const bdd_node* n = f.top_node;
  if (f.manager == m && n && n->Var_id() >= 0 && n->Var_id() < m->Nb_vars()) return m->Var_name(n->Var_id());
  kept = m->Name_var_by_bdd(f);
  return kept;
}

}  // namespace

bool Bddexpression::Writable() const {
  return wood && wood->manager && BddVar.manager && BddVar.top_node && BddExp.manager &&
         BddExp.top_node;
}

void Bddexpression::append_basic_doc(String& text, int level) const {
  if (!Writable()) return;
  bddpp_manager* m = wood->manager;
  String kept;
  text += name_in_place(m, BddVar, kept);
  text += " = ";
  m->Append_sop(text, " or ", " and ", "not ", "", BddExp, "", "", level);
}

void Bddexpression::append_systemc(String& text, int level) const {
  if (!Writable()) return;
  bddpp_manager* m = wood->manager;
  String kept;
  text += name_in_place(m, BddVar, kept);
  text += " <= ";
  m->Append_sop(text, " || ", " && ", "! ", "", BddExp, "", "", level);
  text += ';';
}

void Bddexpression::append_latex(String& text, int level) const {
  if (!Writable()) return;
  bddpp_manager* m = wood->manager;
  String name = m->Name_var_by_bdd(BddVar);
  String sum =
      m->Print_sop_to_String(" + ", latex_product_separator, "\\overline{", "}", BddExp, level);
  text += '$';
  text += latex_String_filter(name);
  text += " = ";
  text += latex_String_filter(sum);
  text += '$';
}

void Bddexpression::append_esterel(String& text, int level) const {
  if (!Writable()) return;
  bddpp_manager* m = wood->manager;
  // the condition as Print_sop_to_ESTEREL_String writes it: a constant
  // needs no cover
  text += "  present [";
  if (m->Bdd_is_zero_tautologic(BddExp)) text += "not tick";
  else if (m->Bdd_is_one_tautologic(BddExp)) text += "tick";
  else m->Append_sop(text, " or ", " and ", "not ", "", BddExp, "", "", level);
  text += "] then\n    emit ";
  String kept;
  text += name_in_place(m, BddVar, kept);
  text += "\n  end present";
}

// The gathering forms append to `text` and write it on to `out` when it
// grows long (the cover as the manager takes its cubes); the stream forms
// write what they gathered.
void Bddexpression::put_basic_doc(String& text, std::ostream& out, int level) const {
  if (!Writable()) return;
  bddpp_manager* m = wood->manager;
  String kept;
  text += name_in_place(m, BddVar, kept);
  text += " = ";
  m->Write_sop(text, out, " or ", " and ", "not ", "", BddExp, "", "", level);
}

void Bddexpression::put_systemc(String& text, std::ostream& out, int level) const {
  if (!Writable()) return;
  bddpp_manager* m = wood->manager;
  String kept;
  text += name_in_place(m, BddVar, kept);
  text += " <= ";
  m->Write_sop(text, out, " || ", " && ", "! ", "", BddExp, "", "", level);
  text += ';';
}

void Bddexpression::put_latex(String& text, std::ostream& out, int level) const {
  if (!Writable()) return;
  bddpp_manager* m = wood->manager;
  text += '$';
  text += latex_String_filter(m->Name_var_by_bdd(BddVar));
  text += " = ";
  m->Write_sop(text, out, " + ", latex_product_separator, "\\overline{", "}", BddExp, "", "", level,
               latex_String_filter);
  text += '$';
}

void Bddexpression::put_esterel(String& text, std::ostream& out, int level) const {
  if (!Writable()) return;
  bddpp_manager* m = wood->manager;
  text += "  present [";
  if (m->Bdd_is_zero_tautologic(BddExp)) text += "not tick";
  else if (m->Bdd_is_one_tautologic(BddExp)) text += "tick";
  else m->Write_sop(text, out, " or ", " and ", "not ", "", BddExp, "", "", level);
  String kept;
  text += "] then\n    emit ";
  text += name_in_place(m, BddVar, kept);
  text += "\n  end present";
}

namespace {

// Runs put(text) on a text gathered in memory, then writes the text.
template <class Put>
void Write_gathered(std::ostream& out, Put put) {
  String text;
  put(text);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace

void Bddexpression::put_basic_doc(std::ostream& out, int level) const {
  Write_gathered(out, [&](String& text) { put_basic_doc(text, out, level); });
}

void Bddexpression::put_systemc(std::ostream& out, int level) const {
  Write_gathered(out, [&](String& text) { put_systemc(text, out, level); });
}

void Bddexpression::put_latex(std::ostream& out, int level) const {
  Write_gathered(out, [&](String& text) { put_latex(text, out, level); });
}

void Bddexpression::put_esterel(std::ostream& out, int level) const {
  Write_gathered(out, [&](String& text) { put_esterel(text, out, level); });
}

void Bddexpression::put_c(std::ostream& out, const String& array, std::list<String>& outputs,
                          const String& prefix, const String& suffix) const {
  put_c(out, array, name_set(outputs.begin(), outputs.end()), prefix, suffix);
}

void Bddexpression::put_c(std::ostream& out, const String& array, const name_set& outputs,
                          const String& prefix, const String& suffix) const {
  Write_gathered(out, [&](String& text) { put_c(text, array, outputs, prefix, suffix); });
}

void Bddexpression::put_c(String& text, const String& array, const name_set& outputs,
                          const String& prefix, const String& suffix) const {
  if (!Writable()) return;
  bddpp_manager* m = wood->manager;
  String kept;
  const String& n = name_in_place(m, BddVar, kept);
  if (m->Bdd_is_var(BddExp)) {
    text += outputs.count(n) ? "  *" : "   ";
    text += prefix;
    text += n;
    text += suffix;
    text += "= ";
    text += prefix;
    String source;
    text += name_in_place(m, BddExp, source);
    text += suffix;
    text += ';';
    return;
  }
  m->Append_node_for_eval(" || ", " && ", "!", "", prefix, suffix, "0", ";", array, text,
                          BddExp.top_node);
  text += outputs.count(n) ? "  *" : "   ";
  text += prefix;
  text += n;
  text += suffix;
  text += BddExp.link == -1 ? "= !" : "= ";
  text += array;
  text += '[';
  text += std::to_string(BddExp.top_node->Global_id());
  text += "];";
}

void Bddexpression::put_vhdl(std::ostream& out, const String& array,
                             std::list<String>& outputs) const {
  put_vhdl(out, array, name_set(outputs.begin(), outputs.end()));
}

void Bddexpression::put_vhdl(std::ostream& out, const String& array,
                             const name_set& outputs) const {
  Write_gathered(out, [&](String& text) { put_vhdl(text, array, outputs); });
}

void Bddexpression::put_vhdl(String& text, const String& array, const name_set& outputs) const {
  if (!Writable()) return;
  bddpp_manager* m = wood->manager;
  String kept;
  const String& n = name_in_place(m, BddVar, kept);
  if (outputs.count(n)) {
    m->Append_node_for_eval_VHDL(array, text, BddExp.top_node);
    text += "      -- final output evaluation of ";
    text += n;
    text += " in process";
    return;
  }
  // An output cannot be read back: a copy of one goes through its node.
  if (m->Bdd_is_var(BddExp)) {
    const String source = m->Name_var_by_bdd(BddExp);
    if (!outputs.count(source)) {
      text += "      ";
      text += n;
      text += " <= ";
      text += source;
      text += ';';
      return;
    }
  }
  m->Append_node_for_eval_VHDL(array, text, BddExp.top_node);
  text += "      ";
  text += n;
  text += BddExp.link == -1 ? " <= not " : " <= ";
  text += array;
  text += '(';
  text += std::to_string(BddExp.top_node->Global_id());
  text += ");";
}

// ---------------------------------------------------------------------------
// The forest

namespace {

// How many equations ahead of the one being written the walk asks for the
// equation, and then for the top nodes of its two members.
constexpr size_t fetch_distance = 8;
constexpr size_t node_fetch_distance = 4;
// The same for a scan of the whole table in index order, whose steps for
// an equation are shorter.
constexpr int32_t scan_distance = 16;
constexpr int32_t scan_node_distance = 8;

// Asks the processor for the fields the writers read of an equation (up to
// its right member), without waiting for them.
void Fetch_equation(const Bddexpression* e) {
  const char* first = reinterpret_cast<const char*>(e);
  const char* last = reinterpret_cast<const char*>(&e->BddExp + 1) - 1;
  for (const char* p = first; p < last; p += 64) __builtin_prefetch(p);
  __builtin_prefetch(last);
}

// The same for the top nodes of its two members.
void Fetch_top_nodes(const Bddexpression* e) {
  if (e->BddVar.top_node) __builtin_prefetch(e->BddVar.top_node);
  if (e->BddExp.top_node) __builtin_prefetch(e->BddExp.top_node);
}

// Calls write(e) for every equation in emission order while write returns
// true. That order has nothing to do with where the equations lie in memory:
// taking each when its turn comes would wait on memory once per equation and
// target, so the equation some steps ahead is asked for while the current
// one is written, and, once it is there, the top nodes it points to.
template <class Write>
void For_each_emitted(const std::vector<Bddexpression*>& table, const std::vector<int32_t>& order,
                      Write write) {
  for (size_t k = 0; k < order.size(); ++k) {
    if (k + fetch_distance < order.size()) Fetch_equation(table[size_t(order[k + fetch_distance])]);
    if (k + node_fetch_distance < order.size())
      Fetch_top_nodes(table[size_t(order[k + node_fetch_distance])]);
    if (!write(table[size_t(order[k])])) return;
  }
}

}  // namespace

namespace {

// A forest writer's body gathered in memory and written on to its stream in
// pieces of about 256 KiB, the rest when it goes: one stream call per piece
// instead of several per equation.
struct Gathered_body {
  explicit Gathered_body(std::ostream& out) : out(out) { text.reserve(piece + piece / 4); }
  // The writer writes the rest itself (Write), never the destructor: a
  // body that an exception leaves part-way is abandoned, and a stream that
  // throws is never written on while an exception is under way.
  Gathered_body(const Gathered_body&) = delete;
  Gathered_body& operator=(const Gathered_body&) = delete;

  void Write() {
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    text.clear();
  }
  // Writes the text when it has grown long; true, so that a walk goes on.
  bool Written_if_long() {
    if (text.size() >= piece) Write();
    return true;
  }

  // the pieces of the cover writer, which appends to the same text; a
  // file sink takes a piece this long straight to its file, without a copy
  // into its buffer
  static constexpr size_t piece = bddpp_manager::kWrittenPiece;
  std::ostream& out;
  String text;
};

}  // namespace

// The level e's cover is asked at: the one written for it before when it
// stepped down from the same level on the same right member, else `level`;
// -1 when it was given up there (see Cover_given_up_before).
int Bddexpressionwood::Cover_level(const Bddexpression* e, int level) const {
  if (cover_decisions_.empty()) return level;
  const auto d = cover_decisions_.find(e);
  if (d == cover_decisions_.end() || d->second.asked != level || d->second.function != e->BddExp)
    return level;
  return d->second.written;
}

// Whether the cover of e, just written after asking `level`, was given up;
// if so, its variable is kept in cover_given_up_for. A cover that stepped
// down is noted in covers_stepped_down; both are decided for the next
// writers.
bool Bddexpressionwood::Cover_given_up(const Bddexpression* e, int level) {
  if (!manager) return false;
  const bool given_up = manager->Cover_given_up();
  if (given_up) {
    cover_decisions_[e] = cover_decision{e->BddExp, level, -1};
  } else if (manager->Cover_stepped_down()) {
    const int written = manager->Cover_mode_written();
    cover_decisions_[e] = cover_decision{e->BddExp, level, written};
    covers_stepped_down.push_back(stepped_down_cover{e->BddVar, level, written});
  }
  manager->Forget_printed_cover();
  if (given_up) cover_given_up_for = e->BddVar;
  return given_up;
}

// Whether a writer asking `level` would meet a cover given up there by an
// earlier writer: every sum-of-products writer prints every equation, so
// its target is refused whatever it writes. The first such equation in
// emission order, the one the earlier writer stopped at, is kept in
// cover_given_up_for, and the writer writes nothing: the cover is not
// measured again, nor the equations before it printed again.
bool Bddexpressionwood::Cover_given_up_before(int level) {
  const auto given_up_here = [&](const auto& d) {
    return d.second.asked == level && d.second.written < 0;
  };
  if (std::none_of(cover_decisions_.begin(), cover_decisions_.end(), given_up_here)) return false;
  for (const int32_t i : emission_order()) {
    const Bddexpression* e = exp_table[size_t(i)];
    if (e->Writable() && Cover_level(e, level) < 0) {
      cover_given_up_for = e->BddVar;
      return true;
    }
  }
  return false;
}

void Bddexpressionwood::Forget_covers() {
  cover_decisions_.clear();
  cover_given_up_for = bdd();
  covers_stepped_down.clear();
}

void Bddexpressionwood::Put_basic_doc(std::ostream& out, int level) {
  cover_given_up_for = bdd();
  if (manager) manager->Forget_printed_cover();
  if (Cover_given_up_before(level)) return;
  Gathered_body body(out);
  For_each_emitted(exp_table, emission_order(), [&](const Bddexpression* e) {
    e->put_basic_doc(body.text, out, Cover_level(e, level));
    if (Cover_given_up(e, level)) return false;
    body.text += ";\n";
    return body.Written_if_long();
  });
  body.Write();
}

void Bddexpressionwood::Put_systemc(std::ostream& out, int level) {
  cover_given_up_for = bdd();
  if (manager) manager->Forget_printed_cover();
  if (Cover_given_up_before(level)) return;
  Gathered_body body(out);
  For_each_emitted(exp_table, emission_order(), [&](const Bddexpression* e) {
    body.text += "    ";
    e->put_systemc(body.text, out, Cover_level(e, level));
    if (Cover_given_up(e, level)) return false;
    body.text += '\n';
    return body.Written_if_long();
  });
  body.Write();
}

void Bddexpressionwood::Put_latex(std::ostream& out, int level) {
  cover_given_up_for = bdd();
  if (manager) manager->Forget_printed_cover();
  if (Cover_given_up_before(level)) return;
  Gathered_body body(out);
  body.text += "\\begin{itemize}\n";
  bool whole = true;
  For_each_emitted(exp_table, emission_order(), [&](const Bddexpression* e) {
    body.text += "\\item ";
    e->put_latex(body.text, out, Cover_level(e, level));
    if (Cover_given_up(e, level)) return whole = false;
    body.text += '\n';
    return body.Written_if_long();
  });
  if (!whole) {
    body.Write();
    return;
  }
  body.text += "\\end{itemize}\n";
  body.Write();
}

void Bddexpressionwood::Put_esterel(std::ostream& out, int level) {
  cover_given_up_for = bdd();
  if (manager) manager->Forget_printed_cover();
  if (Cover_given_up_before(level)) return;
  bool first = true;
  Gathered_body body(out);
  For_each_emitted(exp_table, emission_order(), [&](const Bddexpression* e) {
    if (!first) body.text += "  ||\n";
    first = false;
    e->put_esterel(body.text, out, Cover_level(e, level));
    if (Cover_given_up(e, level)) return false;
    body.text += '\n';
    return body.Written_if_long();
  });
  body.Write();
}

void Bddexpressionwood::Put_c(std::ostream& out, const String& array, std::list<String>& outputs,
                              const String& prefix, const String& suffix) {
  if (!manager) return;
  manager->Bdd_global_clear_marks();
  const Bddexpression::name_set output_names(outputs.begin(), outputs.end());
  Gathered_body body(out);
  For_each_emitted(exp_table, emission_order(), [&](const Bddexpression* e) {
    e->put_c(body.text, array, output_names, prefix, suffix);
    body.text += '\n';
    return body.Written_if_long();
  });
  body.Write();
}

void Bddexpressionwood::Count_c(int64_t& statements, int64_t& branching) {
  statements = branching = 0;
  if (!manager) return;
  manager->Bdd_global_clear_marks();
  For_each_emitted(exp_table, emission_order(), [&](const Bddexpression* e) {
    if (!e->Writable()) return true;
    ++statements;  // the equation's own line
    if (!manager->Bdd_is_var(e->BddExp))
      manager->Count_node_for_eval(e->BddExp.top_node, statements, branching);
    return true;
  });
}

void Bddexpressionwood::Put_vhdl(std::ostream& out, const String& array,
                                 std::list<String>& inputs, std::list<String>& outputs,
                                 std::list<String>& resets, std::list<String>& updates) {
  if (!manager) return;
  manager->Bdd_global_clear_marks();
  const Bddexpression::name_set input_names(inputs.begin(), inputs.end());
  const Bddexpression::name_set output_names(outputs.begin(), outputs.end());
  out << "process (reset,clk)\n"
      << "begin\n"
      << "  if (reset = '0') then \n";
  for (const String& o : outputs) out << "    " << o << " <= '0';\n";
  for (const String& r : resets) out << "    " << r << ";\n";
  {
    // the inputs' lines, found in one pass over the variables each
    String lines;
    manager->Append_node_for_eval_VHDL_reset_inputs(array, lines, inputs);
    lines += "  elsif ( clk'event and clk='1') then \n";
    manager->Append_node_for_eval_VHDL_inputs("", "", array, lines, inputs);
    out << lines;
  }
  out << "  elsif ( clk'event and clk='0') then \n";
  for (int32_t v = 0; v < nb_bdd_vars; ++v) {
    // the scan goes through every equation: some ahead are asked for
    if (v + scan_distance < nb_bdd_vars && exp_table[size_t(v + scan_distance)])
      Fetch_equation(exp_table[size_t(v + scan_distance)]);
    if (v + scan_node_distance < nb_bdd_vars && exp_table[size_t(v + scan_node_distance)])
      Fetch_top_nodes(exp_table[size_t(v + scan_node_distance)]);
    Bddexpression* e = exp_table[v];
    if (!e || !e->Writable()) continue;
    String n = manager->Name_var_by_bdd(e->BddVar);
    if (output_names.count(n)) out << "      " << n << " <= " << e->BddExp.vhdl_node_name(array) << ";\n";
  }
  for (const String& u : updates) out << "    " << u << ";\n";
  out << "   end if;\n"
      << "end process;\n"
      << "\n"
      << "-- actualisation\n";
  {
    Gathered_body body(out);
    For_each_emitted(exp_table, emission_order(), [&](const Bddexpression* e) {
      e->put_vhdl(body.text, array, output_names);
      body.text += '\n';
      return body.Written_if_long();
    });
    body.Write();
  }
  // The node lines read the element of each variable's own node: those of
  // the inputs are driven by the process, the others here, from the
  // variable's signal (from its right member for an output, which the
  // architecture cannot read back).
  std::vector<char> read(size_t(nb_bdd_vars), 0);
  // a second walk through the indices runs some steps in front and asks
  // for the equations it meets
  auto ahead = exp_ids.begin();
  for (int32_t s = 0; s < scan_distance && ahead != exp_ids.end(); ++s) ++ahead;
  for (int32_t i : exp_ids) {
    if (ahead != exp_ids.end()) {
      if (*ahead >= 0 && *ahead < nb_bdd_vars && exp_table[size_t(*ahead)])
        Fetch_equation(exp_table[size_t(*ahead)]);
      ++ahead;
    }
    if (i < nb_bdd_vars && exp_table[i] && exp_table[i]->Writable())
      for (int32_t d : exp_table[i]->dependances)
        if (d >= 0 && d < nb_bdd_vars) read[size_t(d)] = 1;
  }
  String lines;
  for (int32_t v = 0; v < nb_bdd_vars; ++v) {
    if (!read[size_t(v)]) continue;
    const String n = manager->Name_var_by_index(v);
    if (input_names.count(n)) continue;
    const bdd x = manager->Bdd_var_by_index(v);
    lines += "      ";
    lines += x.vhdl_node_name(array);
    lines += " <= ";
    Bddexpression* e = exp_table[v];
    if (output_names.count(n) && e && e->Writable()) lines += e->BddExp.vhdl_node_name(array);
    else lines += n;
    lines += ";\n";
  }
  out << lines;
}

// bddpp_emit.cpp: per-node code emitters. Each writes a function as
// straight-line code, one statement per decision node, so that shared
// sub-functions are computed once. Every emitter walks the unmarked nodes
// below the given node, marks each at once, writes the children first (then
// side, then else side) and names each node by its global id. Callers clear
// the marks before a run of functions; across one run every node is
// written once, before every statement that reads it. Every line is
// flushed as soon as it is written.
#include <iostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bddpp_internal.h"
#include "bddpp_work.h"

namespace {

// Whether n is a variable's own node (the positive literal's node).
bool Own_node(const bddpp_manager* m, const bdd_node* n) {
  return n->var_id >= 0 && n->then_node == m->constant_node && n->else_node == m->constant_node &&
         n->else_link == -1;
}

// The common walk: calls write(n) for every unmarked node below and
// including n, children first; the constant node and the variables' own
// nodes do not visit their children.
template <class Write>
void Walk(bddpp_manager* m, bdd_node* n, Write& write) {
  if (!n || n->mark()) return;
  if (Stack_short()) return Continue_deeper([&] { Walk(m, n, write); });
  n->set_mark(1);
  if (n->var_id >= 0 && !Own_node(m, n)) {
    Walk(m, n->then_node, write);
    Walk(m, n->else_node, write);
  }
  write(n);
}

// The text of one statement, empty, in the manager's string kept from
// statement to statement (the writers call the emitters once per
// equation), lent to one emitter call at a time: a stream that writes
// through the same manager's emitters writes lines of its own.
using Line_lease = bdd_emptied_lease<String>;

// Writes a statement line (its line end included) and flushes the stream,
// so that every statement is in the stream's destination once written.
void Put_line(std::ostream& out, String& line) {
  out.write(line.data(), static_cast<std::streamsize>(line.size()));
  out.flush();
  line.clear();
}

// Texts of the C-like statement forms.
struct Statement_texts {
  const String& or_text;
  const String& and_text;
  const String& not_prefix;
  const String& not_suffix;
  const String& var_prefix;
  const String& var_suffix;
  const String& false_text;
  const String& end;
};

// Appends the statement of each node below n to `line`, then calls
// done(line); name(line, k) appends the reference of the node of global id k
// and head(n) gives what begins its statement line.
template <class Name, class Head, class Done>
void Statements(bddpp_manager* m, const Statement_texts& x, String& line, bdd_node* n, Name name,
                Head head, Done done) {
  auto write = [&](bdd_node* node) {
    line += head(node);
    name(line, node->global_id);
    line += "= ";
    if (node->var_id < 0) {
      line += x.not_prefix;
      line += x.false_text;
      line += x.not_suffix;
    } else {
      auto variable = [&] {
        line += x.var_prefix;
        line += m->names[node->var_id];
        line += x.var_suffix;
      };
      variable();
      if (!Own_node(m, node)) {
        line += x.and_text;
        name(line, node->then_node->global_id);
        line += x.or_text;
        line += x.not_prefix;
        variable();
        line += x.not_suffix;
        line += x.and_text;
        if (node->else_link == 1) {
          name(line, node->else_node->global_id);
        } else {
          line += x.not_prefix;
          name(line, node->else_node->global_id);
          line += x.not_suffix;
        }
      }
    }
    line += x.end;
    line += '\n';
    done(line);
  };
  Walk(m, n, write);
}

// The same written to out, each line flushed.
template <class Name, class Head>
void Statements(bddpp_manager* m, const Statement_texts& x, std::ostream& out, bdd_node* n,
                Name name, Head head) {
  Line_lease line(m->Work_context().statement);
  Statements(m, x, *line, n, name, head, [&](String& l) { Put_line(out, l); });
}

// Appenders of a node reference: array[k] and base_k.
struct Array_element {
  const String& array;
  void operator()(String& line, int32_t k) const {
    line += array;
    line += '[';
    line += std::to_string(k);
    line += ']';
  }
};
struct Numbered_name {
  const String& base;
  void operator()(String& line, int32_t k) const {
    line += base;
    line += '_';
    line += std::to_string(k);
  }
};

// s(k), a VHDL array element.
struct Vhdl_element {
  const String& s;
  void operator()(String& line, int32_t k) const {
    line += s;
    line += '(';
    line += std::to_string(k);
    line += ')';
  }
};

// Fixed heads: three blanks before the constant's statement, two before
// the others.
const char* Fixed_head(const bdd_node* n) { return n->var_id < 0 ? "   " : "  "; }

}  // namespace

void bddpp_manager::Print_node_for_eval(const String& or_text, const String& and_text,
                                        const String& not_prefix, const String& not_suffix,
                                        const String& var_prefix, const String& var_suffix,
                                        const String& false_text, const String& end,
                                        const String& array, std::ostream& out, bdd_node* n) {
  Statement_texts x{or_text,    and_text,   not_prefix, not_suffix,
                    var_prefix, var_suffix, false_text, end};
  Statements(this, x, out, n, Array_element{array}, Fixed_head);
}

void bddpp_manager::Append_node_for_eval(const String& or_text, const String& and_text,
                                         const String& not_prefix, const String& not_suffix,
                                         const String& var_prefix, const String& var_suffix,
                                         const String& false_text, const String& end,
                                         const String& array, String& text, bdd_node* n) {
  Statement_texts x{or_text,    and_text,   not_prefix, not_suffix,
                    var_prefix, var_suffix, false_text, end};
  Statements(this, x, text, n, Array_element{array}, Fixed_head, [](String&) {});
}

void bddpp_manager::Count_node_for_eval(bdd_node* n, int64_t& statements, int64_t& branching) {
  auto count = [&](bdd_node* node) {
    ++statements;
    if (node->var_id >= 0 && !Own_node(this, node)) ++branching;
  };
  Walk(this, n, count);
}

void bddpp_manager::Print_node_for_eval(const String& or_text, const String& and_text,
                                        const String& not_prefix, const String& not_suffix,
                                        const String& var_prefix, const String& var_suffix,
                                        const String& false_text, const String& end,
                                        const String& line_prefix, const String& array,
                                        std::ostream& out, bdd_node* n) {
  Statement_texts x{or_text,    and_text,   not_prefix, not_suffix,
                    var_prefix, var_suffix, false_text, end};
  Statements(this, x, out, n, Array_element{array},
             [&](const bdd_node*) -> const String& { return line_prefix; });
}

void bddpp_manager::Print_node_for_eval_arrayless(
    const String& or_text, const String& and_text, const String& not_prefix,
    const String& not_suffix, const String& var_prefix, const String& var_suffix,
    const String& false_text, const String& end, const String& base, std::ostream& out,
    bdd_node* n) {
  Statement_texts x{or_text,    and_text,   not_prefix, not_suffix,
                    var_prefix, var_suffix, false_text, end};
  Statements(this, x, out, n, Numbered_name{base}, Fixed_head);
}

void bddpp_manager::Print_node_for_eval_arrayless(
    const String& or_text, const String& and_text, const String& not_prefix,
    const String& not_suffix, const String& var_prefix, const String& var_suffix,
    const String& false_text, const String& end, const String& line_prefix, const String& base,
    std::ostream& out, bdd_node* n) {
  Statement_texts x{or_text,    and_text,   not_prefix, not_suffix,
                    var_prefix, var_suffix, false_text, end};
  Statements(this, x, out, n, Numbered_name{base},
             [&](const bdd_node*) -> const String& { return line_prefix; });
}

// Definitions: line prefix, base "_" global id, ":= ", the definition, ";".
void bddpp_manager::Print_node_for_eval_NUSMV(const String& var_prefix, const String& var_suffix,
                                              const String& line_prefix, const String& base,
                                              std::ostream& out, bdd_node* n) {
  auto name = [&](const bdd_node* node) { return base + "_" + std::to_string(node->global_id); };
  auto write = [&](bdd_node* node) {
    out << line_prefix << name(node) << ":= ";
    if (node->var_id < 0) {
      out << "TRUE";
    } else {
      const String v = var_prefix + names[node->var_id] + var_suffix;
      if (Own_node(this, node)) {
        out << v;
      } else {
        out << v << " & " << name(node->then_node) << " | "
            << "!" << v << " & " << (node->else_link == -1 ? "!" : "") << name(node->else_node);
      }
    }
    out << ";" << std::endl;
  };
  Walk(this, n, write);
}

namespace {

// Appends the signal assignment s(g) <= ... of each node below n to `line`,
// then calls done(line); a variable's own node is assigned by
// Print_node_for_eval_VHDL_input, so the walk only marks it.
template <class Done>
void Vhdl_statements(bddpp_manager* m, const String& s, String& line, bdd_node* n, Done done) {
  const Vhdl_element signal{s};
  auto write = [&](bdd_node* node) {
    if (Own_node(m, node)) return;
    line += "      ";
    signal(line, node->global_id);
    if (node->var_id < 0) {
      line += " <= '1';\n";
    } else {
      const int32_t v = m->var_nodes[node->var_id]->global_id;
      line += " <= (";
      signal(line, v);
      line += " and ";
      signal(line, node->then_node->global_id);
      line += ") or (not ";
      signal(line, v);
      line += " and ";
      if (node->else_link == -1) line += "not ";
      signal(line, node->else_node->global_id);
      line += ");\n";
    }
    done(line);
  };
  Walk(m, n, write);
}

}  // namespace

void bddpp_manager::Print_node_for_eval_VHDL(const String& s, std::ostream& out, bdd_node* n) {
  Line_lease line(work->statement);
  Vhdl_statements(this, s, *line, n, [&](String& l) { Put_line(out, l); });
}

void bddpp_manager::Append_node_for_eval_VHDL(const String& s, String& text, bdd_node* n) {
  Vhdl_statements(this, s, text, n, [](String&) {});
}

// One ".names" block per node, each followed by an empty line.
void bddpp_manager::Print_node_for_eval_BLIF(const String& var_prefix, const String& var_suffix,
                                             const String& base, std::ostream& out, bdd_node* n) {
  auto name = [&](const bdd_node* node) { return base + "_" + std::to_string(node->global_id); };
  auto write = [&](bdd_node* node) {
    if (node->var_id < 0) {
      out << ".names " << name(node) << std::endl << "1" << std::endl;
    } else {
      const String v = var_prefix + names[node->var_id] + var_suffix;
      if (Own_node(this, node)) {
        out << ".names " << v << " " << name(node) << std::endl << "1 1" << std::endl;
      } else {
        out << ".names " << v << " " << name(node->then_node) << " " << name(node->else_node) << " "
            << name(node) << std::endl
            << "11- 1" << std::endl
            << "0-" << (node->else_link == 1 ? "1" : "0") << " 1" << std::endl;
      }
    }
    out << std::endl;
  };
  Walk(this, n, write);
}

// The input lines act on the own node of every variable whose name is the
// given one, in ascending signature order (that of the variable ids).
void bddpp_manager::Print_node_for_eval_VHDL_reset_input(const String& s, std::ostream& out,
                                                         const String& name) {
  for (int32_t id = 0; id < nb_vars; ++id) {
    if (names[id] != name) continue;
    out << "      " << s << "(" << var_nodes[id]->global_id << ") <= '0';" << std::endl;
  }
}

void bddpp_manager::Print_node_for_eval_VHDL_input(const String& prefix, const String& suffix,
                                                   const String& s, std::ostream& out,
                                                   const String& name) {
  for (int32_t id = 0; id < nb_vars; ++id) {
    if (names[id] != name) continue;
    var_nodes[id]->set_mark(1);
    out << "      " << s << "(" << var_nodes[id]->global_id << ") <= " << prefix << name << suffix
        << ";" << std::endl;
  }
}

namespace {

// The ids of the variables named by each name of the list (by position in
// the list), each in ascending order, from one pass over the names.
std::vector<std::vector<int32_t>> Ids_named(const bddpp_manager* m,
                                            const std::list<String>& names_wanted) {
  std::unordered_map<std::string_view, std::vector<int32_t>> ids;
  for (const String& name : names_wanted) ids.emplace(name, std::vector<int32_t>());
  for (int32_t id = 0; id < m->nb_vars; ++id) {
    auto it = ids.find(m->names[id]);
    if (it != ids.end()) it->second.push_back(id);
  }
  std::vector<std::vector<int32_t>> by_position;
  by_position.reserve(names_wanted.size());
  for (const String& name : names_wanted) by_position.push_back(ids[name]);
  return by_position;
}

}  // namespace

void bddpp_manager::Append_node_for_eval_VHDL_reset_inputs(const String& s, String& text,
                                                           const std::list<String>& names_wanted) {
  for (const std::vector<int32_t>& ids : Ids_named(this, names_wanted))
    for (int32_t id : ids) {
      text += "      ";
      text += s;
      text += '(';
      text += std::to_string(var_nodes[id]->global_id);
      text += ") <= '0';\n";
    }
}

void bddpp_manager::Append_node_for_eval_VHDL_inputs(const String& prefix, const String& suffix,
                                                     const String& s, String& text,
                                                     const std::list<String>& names_wanted) {
  auto name = names_wanted.begin();
  for (const std::vector<int32_t>& ids : Ids_named(this, names_wanted)) {
    for (int32_t id : ids) {
      var_nodes[id]->set_mark(1);
      text += "      ";
      text += s;
      text += '(';
      text += std::to_string(var_nodes[id]->global_id);
      text += ") <= ";
      text += prefix;
      text += *name;
      text += suffix;
      text += ";\n";
    }
    ++name;
  }
}

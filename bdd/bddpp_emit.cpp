// bddpp_emit.cpp: per-node code emitters. Each writes a function as
// straight-line code, one statement per decision node, so that shared
// sub-functions are computed once. Every emitter walks the unmarked nodes
// below the given node, marks each at once, writes the children first (then
// side, then else side) and names each node by its global id. Callers clear
// the marks before a run of functions; across one run every node is
// written once, before every statement that reads it.
#include <iostream>
#include <string>

#include "bddpp.h"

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
  if (!n || n->mark) return;
  n->mark = 1;
  if (n->var_id >= 0 && !Own_node(m, n)) {
    Walk(m, n->then_node, write);
    Walk(m, n->else_node, write);
  }
  write(n);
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

// Writes the statements below n; name(k) is the reference of the node of
// global id k and head(n) what begins its statement line.
template <class Name, class Head>
void Statements(bddpp_manager* m, const Statement_texts& x, std::ostream& out, bdd_node* n,
                Name name, Head head) {
  auto write = [&](bdd_node* node) {
    out << head(node) << name(node->global_id) << "= ";
    if (node->var_id < 0) {
      out << x.not_prefix << x.false_text << x.not_suffix << x.end << std::endl;
      return;
    }
    const String v = x.var_prefix + m->names[node->var_id] + x.var_suffix;
    if (Own_node(m, node)) {
      out << v << x.end << std::endl;
      return;
    }
    out << v << x.and_text << name(node->then_node->global_id) << x.or_text << x.not_prefix << v
        << x.not_suffix << x.and_text;
    if (node->else_link == 1)
      out << name(node->else_node->global_id);
    else
      out << x.not_prefix << name(node->else_node->global_id) << x.not_suffix;
    out << x.end << std::endl;
  };
  Walk(m, n, write);
}

// Fixed heads: three blanks before the constant's statement, two before
// the others.
String Fixed_head(const bdd_node* n) { return n->var_id < 0 ? "   " : "  "; }

}  // namespace

void bddpp_manager::Print_node_for_eval(const String& or_text, const String& and_text,
                                        const String& not_prefix, const String& not_suffix,
                                        const String& var_prefix, const String& var_suffix,
                                        const String& false_text, const String& end,
                                        const String& array, std::ostream& out, bdd_node* n) {
  Statement_texts x{or_text, and_text, not_prefix, not_suffix, var_prefix, var_suffix, false_text, end};
  Statements(this, x, out, n, [&](int32_t k) { return array + "[" + std::to_string(k) + "]"; },
             Fixed_head);
}

void bddpp_manager::Print_node_for_eval(const String& or_text, const String& and_text,
                                        const String& not_prefix, const String& not_suffix,
                                        const String& var_prefix, const String& var_suffix,
                                        const String& false_text, const String& end,
                                        const String& line_prefix, const String& array,
                                        std::ostream& out, bdd_node* n) {
  Statement_texts x{or_text, and_text, not_prefix, not_suffix, var_prefix, var_suffix, false_text, end};
  Statements(this, x, out, n, [&](int32_t k) { return array + "[" + std::to_string(k) + "]"; },
             [&](const bdd_node*) { return line_prefix; });
}

void bddpp_manager::Print_node_for_eval_arrayless(const String& or_text, const String& and_text,
                                                  const String& not_prefix,
                                                  const String& not_suffix,
                                                  const String& var_prefix,
                                                  const String& var_suffix,
                                                  const String& false_text, const String& end,
                                                  const String& base, std::ostream& out,
                                                  bdd_node* n) {
  Statement_texts x{or_text, and_text, not_prefix, not_suffix, var_prefix, var_suffix, false_text, end};
  Statements(this, x, out, n, [&](int32_t k) { return base + "_" + std::to_string(k); },
             Fixed_head);
}

void bddpp_manager::Print_node_for_eval_arrayless(const String& or_text, const String& and_text,
                                                  const String& not_prefix,
                                                  const String& not_suffix,
                                                  const String& var_prefix,
                                                  const String& var_suffix,
                                                  const String& false_text, const String& end,
                                                  const String& line_prefix, const String& base,
                                                  std::ostream& out, bdd_node* n) {
  Statement_texts x{or_text, and_text, not_prefix, not_suffix, var_prefix, var_suffix, false_text, end};
  Statements(this, x, out, n, [&](int32_t k) { return base + "_" + std::to_string(k); },
             [&](const bdd_node*) { return line_prefix; });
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
        out << v << " & " << name(node->then_node) << " | " << "!" << v << " & "
            << (node->else_link == -1 ? "!" : "") << name(node->else_node);
      }
    }
    out << ";" << std::endl;
  };
  Walk(this, n, write);
}

// Signal assignments s(g) <= ...; a variable's own node is assigned by
// Print_node_for_eval_VHDL_input, so the walk only marks it.
void bddpp_manager::Print_node_for_eval_VHDL(const String& s, std::ostream& out, bdd_node* n) {
  auto signal = [&](const bdd_node* node) { return s + "(" + std::to_string(node->global_id) + ")"; };
  auto write = [&](bdd_node* node) {
    if (node->var_id < 0) {
      out << "      " << signal(node) << " <= '1';" << std::endl;
      return;
    }
    if (Own_node(this, node)) return;
    const String v = signal(var_nodes[node->var_id]);
    out << "      " << signal(node) << " <= " << "(" << v << " and " << signal(node->then_node)
        << ")" << " or " << "(not " << v << " and " << (node->else_link == -1 ? "not " : "")
        << signal(node->else_node) << ")" << ";" << std::endl;
  };
  Walk(this, n, write);
}

// One ".names" block per node, each followed by an empty line.
void bddpp_manager::Print_node_for_eval_BLIF(const String& var_prefix, const String& var_suffix,
                                             const String& base, std::ostream& out,
                                             bdd_node* n) {
  auto name = [&](const bdd_node* node) { return base + "_" + std::to_string(node->global_id); };
  auto write = [&](bdd_node* node) {
    if (node->var_id < 0) {
      out << ".names " << name(node) << std::endl << "1" << std::endl;
    } else {
      const String v = var_prefix + names[node->var_id] + var_suffix;
      if (Own_node(this, node)) {
        out << ".names " << v << " " << name(node) << std::endl << "1 1" << std::endl;
      } else {
        out << ".names " << v << " " << name(node->then_node) << " " << name(node->else_node)
            << " " << name(node) << std::endl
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
    var_nodes[id]->mark = 1;
    out << "      " << s << "(" << var_nodes[id]->global_id << ") <= " << prefix << name << suffix
        << ";" << std::endl;
  }
}

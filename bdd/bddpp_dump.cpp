// bddpp_dump.cpp: text dumps of the node graph: the indented if/else tree
// of a function (to a stream or to a C stdio file), the same tree by global
// id, and the node lists in which every node is one line of numbers. The
// node list of a list of functions is a file format: the local number it
// gives each node names the node in its own line and in its parents'.
#include <cstdio>
#include <iostream>
#include <string>

#include "bddpp_internal.h"

namespace {

// Order index of a node as the dumps print it: -1 for the constant node.
int32_t Printed_index(const bdd_node* n) {
  if (n->var_id < 0 || !n->manager() || n->var_id >= n->manager()->nb_vars) return n->var_id;
  return n->manager()->id_to_index[n->var_id];
}

// Name of a node's variable as the dumps print it.
String Printed_name(const bdd_node* n) {
  if (n->var_id < 0 || !n->manager() || n->var_id >= n->manager()->nb_vars) return "?";
  return n->manager()->names[n->var_id];
}

// Where the tree lines go: a stream (each line end flushes it) or a file.
struct Stream_sink {
  std::ostream& out;
  void Line(int indent, const String& text) {
    for (int i = 0; i < indent; ++i) out << ' ';
    out << text << std::endl;
  }
};
struct File_sink {
  FILE* file;
  void Line(int indent, const String& text) {
    for (int i = 0; i < indent; ++i) std::fputc(' ', file);
    std::fputs(text.c_str(), file);
    std::fputc('\n', file);
  }
};

// The tree below n. With `global`, numbers are global ids and shared nodes
// are written in full each time (marks neither read nor set); otherwise
// local numbers, each shared decision node written once. `label` is the
// text before the order index.
template <class Sink>
void Tree(bddpp_manager* m, Sink& sink, int indent, bdd_node* n, bool global,
          const char* label) {
  if (!n) return;
  if (!global && n->mark()) {
    sink.Line(indent, "already found node: " + std::to_string(n->local_number()));
    return;
  }
  const String numbers = " (node: " + std::to_string(global ? n->global_id : n->local_number()) +
                         label + std::to_string(Printed_index(n)) + ")";
  if (n->var_id == -1) {
    sink.Line(indent, "1" + numbers);
    return;
  }
  const bdd_node* c = m->constant_node;
  if (n->then_node == c && n->else_node == c && n->else_link == -1) {
    sink.Line(indent, Printed_name(n) + numbers);
    return;
  }
  if (Stack_short())
    return Continue_deeper([&] { Tree(m, sink, indent, n, global, label); });
  if (!global) n->set_mark(1);
  sink.Line(indent, "if " + Printed_name(n) + numbers);
  Tree(m, sink, indent + 2, n->then_node, global, label);
  sink.Line(indent, "else (not " + Printed_name(n) + ")");
  if (n->else_link == 1) {
    Tree(m, sink, indent + 2, n->else_node, global, label);
  } else {
    sink.Line(indent + 2, "not(");
    Tree(m, sink, indent + 6, n->else_node, global, label);
    sink.Line(indent + 2, "   )");
  }
}

// Numbers f's nodes from 0 (marks cleared before and after), then writes
// its tree, inside "not(" and "   )" for a complemented handle.
template <class Sink>
void Structure(bddpp_manager* m, Sink& sink, const bdd& f) {
  if (!f.top_node) return;
  m->Bdd_clear_marks(f.top_node);
  m->Bdd_incremental_id(f.top_node, 0);
  m->Bdd_clear_marks(f.top_node);
  if (f.link == 1) {
    Tree(m, sink, 0, f.top_node, false, ",index: ");
    return;
  }
  sink.Line(0, "not(");
  Tree(m, sink, 5, f.top_node, false, ",index: ");
  sink.Line(0, "   )");
}

}  // namespace

// ---------------------------------------------------------------------------
// Trees

void bddpp_manager::Chars(char c, int count, std::ostream& out) {
  for (int i = 0; i < count; ++i) out << c;
}

void bddpp_manager::Chars(char c, int count, FILE* file) {
  for (int i = 0; i < count; ++i) std::fputc(c, file);
}

void bddpp_manager::Print_bdd_structure(std::ostream& out, const bdd& f) {
  Stream_sink sink{out};
  Structure(this, sink, f);
}

void bddpp_manager::Print_bdd_structure(FILE* file, const bdd& f) {
  File_sink sink{file};
  Structure(this, sink, f);
}

void bddpp_manager::Print_bdd_structure_loc(std::ostream& out, int indent, bdd_node* n) {
  Stream_sink sink{out};
  Tree(this, sink, indent, n, false, ",index: ");
}

void bddpp_manager::Print_bdd_structure_loc(FILE* file, int indent, bdd_node* n) {
  File_sink sink{file};
  Tree(this, sink, indent, n, false, ",index: ");
}

void bddpp_manager::Print_bdd_global_structure_loc(std::ostream& out, int indent, bdd_node* n) {
  Stream_sink sink{out};
  Tree(this, sink, indent, n, true, ",index: ");
}

// The file form labels the order index ",global index: ".
void bddpp_manager::Print_bdd_global_structure_loc(FILE* file, int indent, bdd_node* n) {
  File_sink sink{file};
  Tree(this, sink, indent, n, true, ",global index: ");
}

// ---------------------------------------------------------------------------
// Node lines and node lists

namespace {

// "number: index:then:else,link" with index written by index(i); -3 for a
// missing child.
template <class Number, class Index>
void Node_line(std::ostream& out, const bdd_node* n, Number number, Index index) {
  out << number(n) << ": " << index(Printed_index(n)) << ":";
  if (n->then_node)
    out << number(n->then_node);
  else
    out << -3;
  out << ":";
  if (n->else_node)
    out << number(n->else_node);
  else
    out << -3;
  out << "," << n->else_link;
}

int32_t Local(const bdd_node* n) { return n->local_number(); }

}  // namespace

void bddpp_manager::Print_bdd_node(std::ostream& out, bdd_node* n) {
  if (!n) return;
  Node_line(out, n, Local, [](int32_t i) { return i; });
}

void bddpp_manager::Print_bdd_node(std::ostream& out, bdd_node* n, const int32_t* map) {
  if (!n) return;
  Node_line(out, n, Local, [map](int32_t i) { return i < 0 ? i : map[i]; });
}

void bddpp_manager::Print_bdd_node_with_adress(std::ostream& out, bdd_node* n) {
  if (!n) return;
  Node_line(out, n, [](const bdd_node* x) { return static_cast<const void*>(x); },
            [](int32_t i) { return i; });
}

void Print_bdd_node(std::ostream& out, bdd_node* n) {
  if (n && n->manager()) n->manager()->Print_bdd_node(out, n);
}

void bddpp_manager::Print_bdd_by_nodes_list_loc(std::ostream& out, bdd_node* n) {
  if (!n || n->mark()) return;
  Print_bdd_node(out, n);
  out << std::endl;
  n->set_mark(1);
  Print_bdd_by_nodes_list_loc(out, n->then_node);
  Print_bdd_by_nodes_list_loc(out, n->else_node);
}

void bddpp_manager::Print_bdd_by_nodes_list_loc(std::ostream& out, bdd_node* n,
                                                const int32_t* map) {
  if (!n || n->mark()) return;
  Print_bdd_node(out, n, map);
  out << std::endl;
  n->set_mark(1);
  Print_bdd_by_nodes_list_loc(out, n->then_node, map);
  Print_bdd_by_nodes_list_loc(out, n->else_node, map);
}

void bddpp_manager::Print_bdd_by_nodes_list(std::ostream& out, const bdd& f) {
  if (!f.top_node) return;
  Bdd_clear_marks(f.top_node);
  int32_t count = Bdd_incremental_id(f.top_node, 0);
  out << "nombre de noeud trouves: " << count << std::endl;
  Bdd_clear_marks(f.top_node);
  Print_bdd_by_nodes_list_loc(out, f.top_node);
}

void bddpp_manager::Print_bdd_by_nodes_list(std::ostream& out, const bdd& f,
                                            const int32_t* map) {
  if (!f.top_node) return;
  Bdd_clear_marks(f.top_node);
  Bdd_incremental_id(f.top_node, 0);
  Bdd_clear_marks(f.top_node);
  Print_bdd_by_nodes_list_loc(out, f.top_node, map);
}

namespace {

// Clears the marks below every function of the list.
void Clear_all(bddpp_manager* m, const std::list<bdd>& functions) {
  for (const bdd& f : functions)
    if (f.top_node) m->Bdd_clear_marks(f.top_node);
}

// Numbers the nodes of every function, in list order, with one running
// number from 0; returns the count.
int32_t Number_all(bddpp_manager* m, const std::list<bdd>& functions) {
  Clear_all(m, functions);
  int32_t next = 0;
  for (const bdd& f : functions)
    if (f.top_node) next = m->Bdd_incremental_id(f.top_node, next);
  return next;
}

}  // namespace

void bddpp_manager::Print_bdds_list_by_nodes_list(std::ostream& out,
                                                  const std::list<bdd>& functions) {
  Number_all(this, functions);
  out << "bdd_vars: " << std::endl;
  for (int32_t id = 0; id < nb_vars; ++id) {
    if (id > 0) out << ",";
    out << names[id];
  }
  out << ";" << std::endl;
  out << "bdd_nodes: " << std::endl;
  Clear_all(this, functions);
  for (const bdd& f : functions) Print_bdd_by_nodes_list_loc(out, f.top_node);
}

void bddpp_manager::Print_bdds_list_by_nodes_list(std::ostream& out,
                                                  const std::list<bdd>& functions,
                                                  const int32_t* map) {
  int32_t count = Number_all(this, functions);
  out << count << std::endl;
  if (functions.empty()) return;
  Clear_all(this, functions);
  for (const bdd& f : functions) Print_bdd_by_nodes_list_loc(out, f.top_node, map);
}

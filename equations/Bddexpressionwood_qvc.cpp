// Bddexpressionwood_qvc.cpp: the compiled forms of the qv language (qvc).
//
// Version 0.3.0 writes one truth table per equation. Versions 2.0.4 and the
// current one write one shared list of decision nodes (the node-list dump of
// the manager, which numbers the nodes from 0 and leaves that number in each
// node), then one line per equation naming its root node by that number; the
// current version adds the numbers of the variables the equation reads.
// Variables stand under the caller's numbering, by variable index; -1 leaves
// an equation out. The forms go by ascending variable index.
#include <iostream>
#include <list>
#include <sstream>

#include "Bddexpression.h"

namespace {

bool Has_node(const bdd& f) { return f.manager && f.top_node; }

// Writes the comment text that `text` writes to the stream it is given, so
// that it stays a comment: every line after the first starts with "//"
// (the doc text defines the nodes an equation needs on lines of their own).
template <class Text>
void As_comment(std::ostream& out, Text text) {
  std::ostringstream buffer;
  // memory refused on the way is thrown on, not kept as a cut text
  buffer.exceptions(std::ios::badbit);
  text(buffer);
  const std::string s = buffer.str();
  size_t from = 0;
  for (size_t end; (end = s.find('\n', from)) != std::string::npos; from = end + 1)
    out << s.substr(from, end + 1 - from) << "//";
  out << s.substr(from);
}

}  // namespace

// ---------------------------------------------------------------------------
// One equation

void Bddexpression::put_lustre_compatibilite(std::ostream& out, int level) const {
  if (!Writable()) return;
  bddpp_manager* m = wood->manager;
  out << "  " << m->Name_var_by_bdd(BddVar) << "= ";
  m->Print_sop(" or ", " and ", "not ", "", out, BddExp, level);
  out << ";";
}

void Bddexpression::put_qvc_0_3_0(std::ostream& out, const int32_t* numbering,
                                  int level) const {
  if (!Writable()) return;
  out << EarlyDate << " " << getLateDate() << std::endl;
  wood->manager->QVC_print(out, numbering, BddVar, BddExp, level);
}

void Bddexpression::put_qvc_2_0_4(std::ostream& out, const int32_t* numbering) const {
  if (!wood || !wood->manager || !Has_node(BddVar)) return;
  int32_t own = wood->manager->Index_var_by_bdd(BddVar);
  out << EarlyDate << " " << getLateDate() << " " << numbering[own] << ":";
  if (Has_node(BddExp))
    out << BddExp.top_node->Local_number() << "," << BddExp.link;
  else
    out << -3 << "," << -3;
}

void Bddexpression::put_qvc(std::ostream& out, const int32_t* numbering) const {
  if (!wood || !wood->manager || !Has_node(BddVar)) return;
  put_qvc_2_0_4(out, numbering);
  out << ",(";
  for (int32_t d : dependances) out << numbering[d] << " ";
  out << ")";
}

// ---------------------------------------------------------------------------
// The forest

namespace {

// The equations of the forest by ascending index.
template <class Each>
void By_index(Bddexpressionwood& w, Each each) {
  for (int32_t i : w.exp_ids)
    if (i >= 0 && i < w.nb_bdd_vars && w.exp_table[size_t(i)]) each(i, *w.exp_table[size_t(i)]);
}

// The node list of the numbered equations, then "expressions:"; each
// equation's line (with its comment when asked), through `line` and
// `comment`.
template <class Line, class Comment>
void Node_form(Bddexpressionwood& w, std::ostream& out, const int32_t* numbering, int comments,
               Line line, Comment comment) {
  std::list<bdd> functions;
  By_index(w, [&](int32_t i, Bddexpression& e) {
    if (numbering[i] != -1) functions.push_back(e.BddExp);
  });
  if (w.manager)
    w.manager->Print_bdds_list_by_nodes_list(out, functions, numbering);
  else
    out << 0 << std::endl;
  functions.clear();
  out << "expressions:" << std::endl;
  By_index(w, [&](int32_t i, Bddexpression& e) {
    if (numbering[i] != -1) {
      if (comments) {
        out << "// expression " << i << ":";
        As_comment(out, [&](std::ostream& to) { comment(e, to); });
        out << std::endl;
      }
      line(e);
      out << std::endl;
    } else if (comments) {
      out << "// no generate expression about:" << i << ":";
      As_comment(out, [&](std::ostream& to) { comment(e, to); });
      out << "\n" << std::endl;
    }
  });
}

}  // namespace

void Bddexpressionwood::Put_qvc_0_3_0(std::ostream& out, const int32_t* numbering, int level,
                                      int comments) {
  By_index(*this, [&](int32_t i, Bddexpression& e) {
    if (numbering[i] != -1) {
      if (comments) {
        out << "// expression " << i << ":";
        As_comment(out, [&](std::ostream& to) { e.put_lustre_compatibilite(to, level); });
        out << std::endl;
      }
      e.put_qvc_0_3_0(out, numbering, level);
      out << std::endl;
    } else if (comments) {
      out << "// no generate expression about:" << i << ":";
      As_comment(out, [&](std::ostream& to) { e.put_lustre_compatibilite(to, level); });
      out << "\n" << std::endl;
    }
  });
}

void Bddexpressionwood::Put_qvc_2_0_4(std::ostream& out, const int32_t* numbering, int comments) {
  Node_form(
      *this, out, numbering, comments,
      [&](Bddexpression& e) { e.put_qvc_2_0_4(out, numbering); },
      [&](Bddexpression& e, std::ostream& to) { e.put_lustre_compatibilite(to, 1); });
}

void Bddexpressionwood::Put_qvc(std::ostream& out, const int32_t* numbering, int comments) {
  Node_form(
      *this, out, numbering, comments, [&](Bddexpression& e) { e.put_qvc(out, numbering); },
      [&](Bddexpression& e, std::ostream& to) { e.put_doc(to, "node"); });
}

// bddpp_diagnostics.cpp: structure checks, the debug listing of a manager,
// the indented structure dumps and the internal-error report of the
// conjunction and disjunction.
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "bddpp_internal.h"
#include "bddpp_tables.h"

String Bdd_version() { return "4.7"; }

String bddpp_manager::Bdd_version() const { return ::Bdd_version(); }

// ---------------------------------------------------------------------------
// Structure checks

// Whether n and the nodes below are well formed; nodes found correct are
// remembered in `good` so that each is checked once.
static bool Correct_below(const bdd_node* n, bdd_node_memo<char>& good) {
  // A node with no manager is rejected before anything else, so even a constant node fails here if
  // it has no manager.
  if (!n->manager()) return false;
  if (n->var_id == -1) return true;
  // A node enters `good` only after its whole subgraph has passed, so a node still being checked
  // is not found here.
  if (good.Find(n)) return true;
  // When Stack_short() reports, the same check is re-entered through Continue_deeper instead of
  // recursing further from this frame.
  if (Stack_short()) return Continue_deeper([&] { return Correct_below(n, good); });
  // Values below -1 are rejected because -1 was already accepted as the constant. The upper bound
  // keeps the id_to_index lookup below in range.
  if (n->var_id < -1 || n->var_id >= n->manager()->nb_vars) return false;
  if (!n->then_node || !n->else_node || n->then_node == n || n->else_node == n) return false;
  int32_t index = n->manager()->id_to_index[n->var_id];
  // A child's bounds are checked against its own manager before its order index is read.
  for (const bdd_node* child : {n->then_node, n->else_node}) {
    if (child->var_id == -1) continue;
    if (child->var_id < -1 || !child->manager() || child->var_id >= child->manager()->nb_vars)
      return false;
    // Order rule: every non-constant child must have a strictly larger order index than its
    // parent. For example, a parent at index 2 with a child at 2 or 1 fails, and a child at 3
    // passes.
    if (child->manager()->id_to_index[child->var_id] <= index) return false;
    if (!Correct_below(child, good)) return false;
  }
  // The signature is tested only after both children pass, so memoizing at the next line covers
  // the whole subgraph.
  if (n->signature() < 0) return false;
  good.Insert(n, 1);
  return true;
}

int bdd_node::is_correct() const {
  // The memo is fresh on each call, so a call costs one visit per distinct node below and
  // remembers nothing between calls.
  bdd_node_memo<char> good;
  return Correct_below(this, good) ? 1 : 0;
}

int bddpp_manager::Bdd_is_correct(const bdd& f) {
  // A null handle only warns and returns 0.
  if (!f.top_node) {
    std::cerr << "Warning: call  bddpp_manager::Bdd_is_correct() with a null reference!\n";
    return 0;
  }
  // Clearing the marks and numbering the nodes from 1 happen as side effects before the check.
  // Correct_below reads neither.
  Bdd_clear_marks(f.top_node);
  Bdd_incremental_id(f.top_node, 1);
  return f.top_node->is_correct();
}

// Order index of a node as the reports print it: -1 for the constant node.
static int32_t Printed_index(const bdd_node* n) {
  // The constant and malformed ids are printed raw, so a broken node in a report never indexes
  // past id_to_index.
  if (n->var_id < 0 || !n->manager() || n->var_id >= n->manager()->nb_vars) return n->var_id;
  return n->manager()->id_to_index[n->var_id];
}

// ---------------------------------------------------------------------------
// Debug listing

void bddpp_manager::Bdd_stats(std::ostream& out) {
  out << "BDD MANAGER statistics:" << std::endl;
  out << "memory adress: " << static_cast<const void*>(this) << " Version: " << Bdd_version()
      << std::endl;
  out << "bdd constant number: 1" << std::endl;
  out << "-: 1 --> " << constant_node->signature() << std::endl;
  out << "bdd variables number: " << nb_vars << std::endl;
  if (nb_vars > 0) {
    out << "Index (Id): name --> signature" << std::endl;
    // The loop walks order indices, while names and var_nodes are indexed by variable id, hence
    // the index_to_id lookup.
    for (int32_t i = 0; i < nb_vars; ++i) {
      int32_t id = index_to_id[i];
      out << i << "(" << id << "): " << names[id] << " --> " << var_nodes[id]->signature()
          << std::endl;
    }
  }
  out << std::endl;
  if (!unique_table) {
    out << "internal map undefined ..." << std::endl;
  } else {
    out << "Map:" << std::endl;
    out << "global id: sign = var_index then_node else_node else_link_type (refs number)"
        << std::endl;
    std::vector<bdd_node*> nodes;
    For_each_listed_node([&](bdd_node* n) { nodes.push_back(n); });
    // Sorting by signature, with ties broken by global_id, gives a listing whose order does not
    // depend on the table's layout.
    std::sort(nodes.begin(), nodes.end(), [](const bdd_node* x, const bdd_node* y) {
      return x->signature() < y->signature() ||
             (x->signature() == y->signature() && x->global_id < y->global_id);
    });
    int64_t useless = 0, references = 0;
    for (bdd_node* n : nodes) {
      uint64_t s = static_cast<uint64_t>(n->signature());
      // The signature is split into bits 41 and up, two 20-bit fields (bits 21–40 and 1–20) and
      // the low bit. For example, (3<<41)|(5<<21)|(7<<1)|1 prints "3 5 7 normal", and a low bit of
      // 0 prints "inverse".
      out << n->global_id << ": " << n->signature() << " = " << (n->signature() >> 41) << " "
          << ((s >> 21) % (1u << 20)) << " " << ((s >> 1) % (1u << 20)) << " "
          << ((s & 1) ? "normal" : "inverse") << " (" << n->ref_count << ")" << std::endl;
      // This is the global-id tree, which neither reads nor sets marks, so shared nodes are
      // written in full under every listed node.
      Print_bdd_global_structure_loc(out, 0, n);
      out << String(43, '-') << std::endl;
      // The constant node is left out of both counts. A non-constant node with ref_count at or
      // below zero counts as useless.
      if (n->var_id != -1) {
        if (n->ref_count <= 0) ++useless;
        references += n->ref_count;
      }
    }
    out << "Finaly:" << std::endl;
    out << "Map Nodes number: " << nodes.size() << " --> useless: " << useless << std::endl;
    out << "Global references number: " << references << std::endl;
    out << "number of garbage collector calls: " << gc_count << std::endl;
  }
  out << String(46, '-') << std::endl;
}

// ---------------------------------------------------------------------------
// Internal-error report of the conjunction and disjunction

void bddpp_manager::Internal_error_dump(bool disjunction, int32_t a, bdd_node* n1, int32_t b,
                                        bdd_node* n2, int32_t p, bdd_node* r) {
  // The three order indices are taken first, for the headline.
  int32_t i1 = Printed_index(n1), i2 = Printed_index(n2), ir = Printed_index(r);
  std::ostream& out = std::cerr;
  if (disjunction)
    out << "INTERNAL ERROR in Bdd_or(): result has an index (" << ir
        << ") less than the operands (" << i1 << ") and (" << i2 << ")!" << std::endl;
  else
    out << "INTERNAL ERROR in Bdd_and(): result has an index (" << ir
        << ") less than the operands (" << i1 << " ) of x  and (" << i2 << ") of y!"
        << std::endl;
  Bdd_global_clear_marks();
  // One numbering runs across the three graphs: each call starts at the count the previous one
  // returned.
  int32_t next = Bdd_incremental_id(n1, 0);
  next = Bdd_incremental_id(n2, next);
  Bdd_incremental_id(r, next);
  // The local tree dump marks nodes and prints "already found node" for marked ones, so marks must
  // be cleared after numbering and before printing.
  Bdd_clear_marks(n1);
  Bdd_clear_marks(n2);
  Bdd_clear_marks(r);
  out << std::endl << std::endl;
  // An operand flag of -1 prefixes its dump with NOT.
  out << "param1= " << (a == -1 ? "NOT" : "") << std::endl;
  Print_bdd_structure_loc(out, 5, n1);
  // The correctness warnings are printed only for the conjunction.
  if (!disjunction && !n1->is_correct()) out << "BE CAREFUL: x is not correct!" << std::endl << std::endl;
  out << "param2=" << (b == -1 ? "NOT" : "") << std::endl;
  Print_bdd_structure_loc(out, 5, n2);
  if (!disjunction && !n2->is_correct()) out << "BE CAREFUL: y is not correct!" << std::endl << std::endl;
  out << "result=" << (p == -1 ? "NOT" : "") << std::endl;
  Print_bdd_structure_loc(out, 5, r);
  out << std::endl;
  Bdd_stats(out);
  // The report ends the process with status 1, so this method never returns to the failed
  // operation.
  std::exit(1);
}

// ---------------------------------------------------------------------------
// Obsolete operations

void bddpp_manager::Bdd_var_reorder() {
  // No reordering happens; only the message is written.
  std::cerr << "bddpp_manager::Bdd_var_reorder(void) A FAIRE\n";
}

bdd bddpp_manager::Bdd_dup(const bdd& f) {
  std::cerr << "Warning: bddpp_manager::Bdd_dup() is became useless ...\n";
  // f itself is returned, unchanged.
  return f;
}

void bddpp_manager::Bdd_free(const bdd& f) {
  std::cerr << "Warning: bddpp_manager::Bdd_free() is now became useless\n" << f << "\n";
}

// ---------------------------------------------------------------------------
// Renaming. Only the current names change: lookups by name keep using the
// names the variables were created with.

void bddpp_manager::Rename_var(const String& new_name, const String& old_name) {
  // The clash check runs over every name before any lookup. Renaming a name to itself, as in
  // Rename_var("a", "a"), therefore aborts with "ALREADY DEFINED".
  for (int32_t id = 0; id < nb_vars; ++id) {
    if (names[id] != new_name) continue;
    std::cerr << "in bdd_manager::Rename_var(): " << "WARNING " << new_name
              << " ALREADY DEFINED !\n"
              << "renaming process aborted ...\n";
    return;
  }
  // Only the first variable whose current name matches is renamed; a later duplicate keeps its
  // name.
  for (int32_t id = 0; id < nb_vars; ++id) {
    if (names[id] != old_name) continue;
    names[id] = new_name;
    return;
  }
  std::cerr << "in bdd_manager::Rename_var(): " << "WARNING " << old_name << " NOT FOUND !\n"
            << "renaming process aborted ...\n";
}

void bddpp_manager::Change_name_by_index(int32_t index, const String& name) {
  if (index < 0 || index >= nb_vars) {
    std::cerr << "calling bddpp_manager::Change_name_by_index() with index= " << index
              << " :out of range!\n";
    return;
  }
  // The order index is mapped to a variable id here, whereas Change_name_by_id writes names[id]
  // directly.
  names[index_to_id[index]] = name;
}

void bddpp_manager::Change_name_by_id(int32_t id, const String& name) {
  if (id < 0 || id >= nb_vars) {
    std::cerr << "calling bddpp_manager::Change_name_by_id() with id= " << id
              << " :out of range!\n";
    return;
  }
  names[id] = name;
}

// The new names are all made before any is changed: a renaming that fails
// leaves every name as it was.
void bddpp_manager::Replace_char_in_all_names(char c, char d) {
  std::vector<String> renamed(names.begin(), names.begin() + nb_vars);
  // Empty names are left as they are, and substitute_char is never called on them.
  for (String& name : renamed)
    if (!name.empty()) name = substitute_char(name, c, d);
  for (int32_t id = 0; id < nb_vars; ++id) names[id].swap(renamed[id]);
}

void bddpp_manager::No_begin_underscore_name() {
  std::vector<String> renamed(names.begin(), names.begin() + nb_vars);
  // For example, "_x" becomes "v_x". A name that does not start with '_' is kept as is.
  for (String& name : renamed)
    if (!name.empty() && name[0] == '_') name = "v" + name;
  for (int32_t id = 0; id < nb_vars; ++id) names[id].swap(renamed[id]);
}

int64_t String_table_memory_size(const String* texts, int32_t n) {
  int64_t size = 0;
  // Capacity is summed rather than length, so reserved but unused bytes are counted. An n of zero
  // or less gives 0.
  for (int32_t i = 0; i < n; ++i) size += static_cast<int64_t>(texts[i].capacity());
  return size;
}

// One line per variable, by order index: its name, " --> " and the function
// it is defined as ("NULL" for none).
void bddpp_manager::debug_variables(std::ostream& out) {
  bdd_keeping_cover_account(*this, [&] {
    for (int32_t i = 0; i < nb_vars; ++i) {
      int32_t id = index_to_id[i];
      // A handle with link 1 on the variable's own node is the positive literal, so the left side
      // prints the variable's name.
      bdd v(this, 1, var_nodes[id]);
      out << Print_sop_to_String(" or ", " and ", "not ", "", v, 1) << " --> ";
      bdd a = Bdd_association(id);
      // A null top_node means the variable has no defining function, which is printed as "NULL".
      if (a.top_node)
        out << Print_sop_to_String(" or ", " and ", "not ", "", a, 1);
      else
        out << "NULL";
      out << std::endl;
    }
  });
}

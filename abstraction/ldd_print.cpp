// ldd_print.cpp: the statistics dump of an LDD manager and the printers of
// linear decision diagrams in terms of their constraint texts.
#include <iostream>
#include <list>
#include <vector>

#include "deep_stack.h"
#include "lddpp.h"

// Writes the manager's counters, then one line per rational variable as "index: name", then one
// line per constraint giving its index, its text and either its coefficient count (linear) or
// "abstracted".
void lddpp_manager::Ldd_stats(std::ostream& out) {
  out << "LDD manager statistics:" << std::endl;
  // The variable count of the BDD manager is printed beside nb_constraints_ so that the two counts
  // can be compared.
  out << "number of bdd variables (elementary constraints and specific vars): "
      << bdd_manager.Nb_vars() << " vs " << nb_constraints_ << std::endl;
  out << "number of unabstracted constraints: " << constraint_counter_ << std::endl;
  out << "maximum number of elementary constraints: " << table_capacity() << std::endl;
  out << "number of rationnal variables: " << nb_variables_ << std::endl;
  out << "maximum number of rationnal variables: " << variables_capacity_ << std::endl;
  out << std::endl;
  out << "variables table:" << std::endl;
  for (int32_t i = 0; i < nb_variables_; ++i)
    out << i << ": " << variable_names_[i] << std::endl;
  out << std::endl;
  out << "constraints table:" << std::endl;
  for (int32_t j = 0; j < nb_constraints_; ++j) {
    const ldd_constraint& c = Constraint_at(j);
    out << j << ": " << c.str() << " : ";
    if (c.is_linear())
      out << "unabstracted with " << c.coeff_number() << " variables";
    else
      out << "abstracted";
    out << std::endl;
  }
  out << std::endl;
}

void lddpp_manager::Chars(char c, int n, std::ostream& out) {
  for (int i = 0; i < n; ++i) out << c;
}

void lddpp_manager::Basic_print_ldd_structure(std::ostream& out, const ldd& f) {
  internal_basic_print_ldd_structure(out, 0, f);
  out << std::endl;
}

// Prints TRUE or FALSE at the constant ends; at any other node it prints "if c", the then side two
// columns deeper, then "else (not (c))" and the else side. With no table of visited nodes, a node
// shared by several paths is printed again on each of them.
void lddpp_manager::internal_basic_print_ldd_structure(std::ostream& out, int indent,
                                                       const ldd& f) {
  const bdd& function = f.as_bdd();
  if (bdd_manager.Bdd_is_one_tautologic(function)) {
    Chars(' ', indent, out);
    out << "TRUE";
    return;
  }
  if (bdd_manager.Bdd_is_zero_tautologic(function)) {
    Chars(' ', indent, out);
    out << "FALSE";
    return;
  }
  // When Stack_short reports little stack left, the same call is handed to Continue_deeper instead
  // of recursing directly here.
  if (Stack_short())
    return Continue_deeper([&] { internal_basic_print_ldd_structure(out, indent, f); });
  // The constraint text is built once and used on both the "if" line and the "else" line.
  const String c = Top_constraint(f).str();
  Chars(' ', indent, out);
  out << "if " << c << "\n";
  // For a node testing c whose then side is one and else side is zero, starting at indent 0, the
  // output is "if c", "  TRUE", "else (not (c))", "  FALSE", each on its own line.
  internal_basic_print_ldd_structure(out, indent + 2, bdd_manager.Bdd_then(function));
  out << "\n";
  Chars(' ', indent, out);
  out << "else (not (" << c << "))\n";
  internal_basic_print_ldd_structure(out, indent + 2, bdd_manager.Bdd_else(function));
}

void lddpp_manager::Real_print_ldd_structure(std::ostream& out, const ldd&) {
  out << "lddpp_manager::Real_print_ldd_structure() : TO DO!" << std::endl;
}

// A constant cube gives "0" or "1". Otherwise each literal is printed as "(" prefix text suffix
// ")", a negative one also wrapped in not_prefix and not_suffix, and the literals are joined by
// and_text.
String lddpp_manager::Print_product_to_String_pref_suff(const char* and_text,
                                                        const char* not_prefix,
                                                        const char* not_suffix, const ldd& cube,
                                                        const char* prefix, const char* suffix) {
  const bdd& function = cube.as_bdd();
  if (bdd_manager.Bdd_is_zero_tautologic(function)) return "0";
  if (bdd_manager.Bdd_is_one_tautologic(function)) return "1";
  // the literals of the cube, each list by ascending order index, merged:
  // as many as the cube holds, whatever the manager's variables
  std::list<int32_t> positives, negatives;
  bdd_manager.Bdd_to_literals(function, positives, negatives);
  String text;
  bool first = true;
  for (auto p = positives.begin(), n = negatives.begin();
       p != positives.end() || n != negatives.end();) {
    // A negative literal is taken when the positives are used up or its index is strictly smaller,
    // so on equal indices the positive comes first. For positives {1, 4} and negatives {2}, the
    // order is 1, 2, 4.
    const bool negative = p == positives.end() || (n != negatives.end() && *n < *p);
    const int32_t i = negative ? *n++ : *p++;
    if (!first) text += and_text;
    first = false;
    if (negative) text += not_prefix;
    text += "(";
    text += prefix;
    // The literal's number is used directly as a constraint index, so each literal must name an
    // existing constraint.
    text += Constraint_at(i).str();
    text += suffix;
    text += ")";
    if (negative) text += not_suffix;
  }
  return text;
}

// Joins the texts of the cubes from Cover, in cover order, with or_text between them. An empty
// cover yields "0".
String lddpp_manager::Print_sop_to_String_pref_suff(const char* or_text, const char* and_text,
                                                    const char* not_prefix,
                                                    const char* not_suffix, const ldd& f,
                                                    const char* prefix, const char* suffix,
                                                    int mode) {
  std::list<bdd> cover;
  Cover(f.as_bdd(), cover, mode);
  if (cover.empty()) return "0";
  String text;
  for (auto cube = cover.begin(); cube != cover.end(); ++cube) {
    if (cube != cover.begin()) text += or_text;
    text += Print_product_to_String_pref_suff(and_text, not_prefix, not_suffix, *cube, prefix,
                                              suffix);
  }
  return text;
}

void lddpp_manager::Print_sop(const char* or_text, const char* and_text, const char* not_prefix,
                              const char* not_suffix, std::ostream& out, const ldd& f,
                              int mode) {
  // Empty prefix and suffix leave each constraint text bare inside its parentheses.
  out << Print_sop_to_String_pref_suff(or_text, and_text, not_prefix, not_suffix, f, "", "",
                                       mode);
}

// Existing entries of cubes are kept, and the cover's cubes are added after them.
void lddpp_manager::Ldd_sop(const ldd& f, std::list<ldd>& cubes, int mode) {
  std::list<bdd> cover;
  Cover(f.as_bdd(), cover, mode);
  // the cubes are appended only once they are all there
  std::list<ldd> appended;
  for (const bdd& cube : cover) appended.push_back(cube);
  // splice relinks the list nodes, so the ldd values are moved in without being copied again.
  cubes.splice(cubes.end(), appended);
}

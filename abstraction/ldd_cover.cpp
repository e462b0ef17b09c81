// ldd_cover.cpp: the sum-of-products covers of linear decision diagrams,
// computed so that the nodes a long guard leaves behind can be collected.
//
// The expanded irredundant cover (mode 1) makes a number of temporary nodes
// that grows with the cube of the number of comparisons of a guard (a
// quantification and a restriction per literal of every disjoint cube, an
// OR chain per cube for the redundancy pass). The BDD manager frees nodes
// only when it is asked to, so the cover is computed here step by step,
// with the same calls in the same order as Bdd_sop of the BDD manager, and
// Collect_if_grown runs between steps, where every diagram still needed is
// held by a handle. The covers of the other modes are the BDD manager's.
#include <list>
#include <set>
#include <vector>

#include "lddpp.h"

namespace {

// The OR of every element of v but the one at position skip, taken in order
// from the constant zero, with a collection point after each step.
bdd or_of_others(lddpp_manager& ldd_m, const std::vector<bdd>& v, size_t skip) {
  bddpp_manager& m = ldd_m.bdd_manager;
  bdd sum = m.Bdd_zero();
  for (size_t j = 0; j < v.size(); ++j) {
    if (j == skip) continue;
    sum = m.Bdd_or(sum, v[j]);
    ldd_m.Collect_if_grown();
  }
  return sum;
}

}  // namespace

// Mode 0: disjoint cubes, each the first satisfying path of what remains of
// f, which is then removed from it. One gives [one], zero the empty list.
void lddpp_manager::Disjoint_cover(const bdd& f, std::list<bdd>& cubes) {
  cubes.clear();
  if (bdd_manager.Bdd_is_one_tautologic(f)) {
    cubes.push_back(f);
    return;
  }
  bdd rest = f;
  while (!bdd_manager.Bdd_is_zero_tautologic(rest)) {
    bdd path = bdd_manager.Bdd_satisfy(rest);
    bdd outside = bdd_manager.Bdd_not(path);
    rest = bdd_manager.Bdd_and(rest, outside);
    cubes.push_back(path);
    Collect_if_grown();
  }
}

// Mode 1: the mode-0 cubes, each widened by dropping its literals in
// ascending order index while it still implies f, then the cubes covered by
// the others dropped, earlier positions first. A constant gives itself.
void lddpp_manager::Expanded_cover(const bdd& f, std::list<bdd>& cubes) {
  cubes.clear();
  if (f.node() == bdd_manager.Bdd_node_one()) {
    cubes.push_back(f);
    return;
  }
  std::list<bdd> disjoint;
  Disjoint_cover(f, disjoint);

  std::vector<bdd> widened;
  widened.reserve(disjoint.size());
  // Each disjoint cube is let go once widened: its nodes (and their
  // supports) need not outlive it.
  while (!disjoint.empty()) {
    bdd cube = disjoint.front();
    disjoint.pop_front();
    // The order indexes of the cube's variables, ascending (the entries
    // that Present_variables sets), without an array of every variable.
    const std::set<int32_t> present = bdd_manager.set_of_index_depend_on(cube);
    for (int32_t i : present) {
      bdd variable = bdd_manager.Bdd_var_by_index(i);
      bdd wider = bdd_manager.Bdd_exist(cube, variable);
      bdd restricted = bdd_manager.Bdd_reduce(f, wider);
      if (bdd_manager.Bdd_is_one_tautologic(restricted)) cube = wider;
      Collect_if_grown();
    }
    widened.push_back(cube);
  }

  for (size_t k = 0; k < widened.size(); ++k) {
    bdd others = or_of_others(*this, widened, k);
    if (bdd_manager.Bdd_equiv(others, f)) widened[k] = bdd_manager.Bdd_zero();
  }
  for (const bdd& cube : widened)
    if (!bdd_manager.Bdd_is_zero_tautologic(cube)) cubes.push_back(cube);
}

void lddpp_manager::Cover(const bdd& f, std::list<bdd>& cubes, int mode) {
  const bool ours = f.manager_ref() == &bdd_manager && f.node() != nullptr;
  // The fixed covers of mode 3 are functions of the first four variables:
  // with fewer variables none of them exists, so none can be f, which gets
  // the mode-2 cover as every function that matches none of them does.
  if (mode == 3 && ours && bdd_manager.nb_vars < 4) mode = 2;
  // Another manager's handle (or none) is left to the BDD manager's own
  // check, which reports it and ends the program.
  if (mode != 1 || !ours) {
    bdd_manager.Bdd_sop(f, cubes, mode);
    return;
  }
  Expanded_cover(f, cubes);
}

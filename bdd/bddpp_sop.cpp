// Sum-of-products covers of a function: the disjoint cover (mode 0), the
// expanded irredundant cover (mode 1), the prime cover (mode 2) and the fixed
// covers of four-variable functions (mode 3); prime and essential implicants
// through the ternary expansion tree `Tdd`.
//
// Every node these operations create is numbered in creation order, so each
// step below is one named call, in the order the algorithm makes it.
//
// The files of these covers are listed in bddpp_sop_work.h.

#include "bddpp_sop_work.h"

#include <cstdlib>
#include <iostream>

using bdd_sop::append_non_zero;

namespace {

// Whether f is a cube that, taken as a path, would make more nodes than
// `bound` allows (with no bound, 2^24): n(n+1)/2 for n literals, each
// conjoined in turn. It is then its own cover, no node made.
bool wide_cube(bddpp_manager& m, const bdd& f, int64_t bound) {
  if (f.node() == m.constant_node || !m.Bdd_is_cube(f)) return false;
  Disjoint_cover_size size;
  if (!Measure_disjoint_cover(m, f, kDisjointCoverMeasureWork, size)) return true;
  return size.cubes + size.chain_nodes > uint64_t(bound > 0 ? bound : int64_t(1) << 24);
}

}  // namespace

// Returns the OR of every element of `v` but the one at position `skip`,
// taken in order from the constant zero; each OR is a step of the cover
// (the sum is left where it is once the cover is given up).
bdd bddpp_manager::Or_of_others(const std::vector<bdd>& v, size_t skip) {
  bdd sum = Bdd_zero();
  for (size_t j = 0; j < v.size(); ++j) {
    if (j == skip) continue;
    if (!Cover_step()) break;
    sum = Bdd_or(sum, v[j]);
  }
  return sum;
}

void bddpp_manager::Check_cover_handle(const bdd& f) {
  if (f.manager_ref() != this || f.node() == nullptr) {
    std::cerr << "ERROR in bddpp_manager::Bdd_sop():" << std::endl
              << "   bdd : " << f << ", is not allocated or associated with a bad BDD manager..."
              << std::endl;
    std::exit(1);
  }
}

// Fills `cubes` (cleared first) with the cover of f in the given mode: 1, 2
// and 3 select those covers, any other value the disjoint cover. A handle of
// another manager, or without node, ends the program.
void bddpp_manager::Bdd_sop(const bdd& f, std::list<bdd>& cubes, int mode) {
  Sop_under(f, cubes, mode, cover_bound);
}

void bddpp_manager::Sop_under(const bdd& f, std::list<bdd>& cubes, int mode, int64_t bound) {
  bdd_keeping_cover_account(*this, [&] {
    Check_cover_handle(f);
    bdd_cover_scope cover(*this, bound);
    bdd_cover_state& state = *Cover_under_way();
    const int64_t steps_left = state.bound > 0 ? state.steps_left : 0;
    switch (mode) {
      case 1:
      case 2:
        bdd_cover_work::Sop(*this, f, cubes, mode, cover.Began());
        break;
      case 3:
        Bdd_sop_2plus(f, cubes);
        break;
      default:
        // a cover sure to pass its bound is given up before its first cube,
        // but a cube is its own cover (taken as a path, it would be
        // conjoined literal by literal: n(n+1)/2 nodes for n literals)
        if (wide_cube(*this, f, steps_left))
          cubes.push_back(f);
        else if (Disjoint_cover_past(*this, f, steps_left))
          state.given_up = true;
        else
          Bdd_sop_0(f, cubes);
        break;
    }
    if (state.given_up) cubes.clear();
  });
}

// Mode 0: disjoint cubes, each the first satisfying path of what remains of
// f, which is then removed from it. One gives [one], zero the empty list.
void bddpp_manager::Bdd_sop_0(const bdd& f, std::list<bdd>& cubes) {
  cubes.clear();
  bdd rest = f;
  while (!Bdd_is_zero_tautologic(rest) && Cover_step()) {
    bdd path = Bdd_satisfy(rest);
    bdd outside = Bdd_not(path);
    rest = Bdd_and(rest, outside);
    cubes.push_back(path);
  }
}

// Mode 1: the mode-0 cubes, each widened by dropping its literals in
// ascending order index while it still implies f, then the cubes covered by
// the others dropped, earlier positions first. A constant gives itself.
void bddpp_manager::Bdd_sop_1(const bdd& f, std::list<bdd>& cubes) {
  cubes.clear();
  if (f.node() == constant_node) {
    cubes.push_back(f);
    return;
  }
  std::list<bdd> disjoint;
  Bdd_sop_0(f, disjoint);

  std::vector<bdd> widened;
  widened.reserve(disjoint.size());
  for (const bdd& original : disjoint) {
    bdd cube = original;
    // The cube's own variables, ascending: no walk over every variable.
    for (int32_t i : set_of_index_depend_on(cube)) {
      if (!Cover_step()) return;
      bdd variable = Bdd_var_by_index(i);
      bdd wider = Bdd_exist(cube, variable);
      bdd restricted = Bdd_reduce(f, wider);
      if (Bdd_is_one_tautologic(restricted)) cube = wider;
    }
    widened.push_back(cube);
  }

  for (size_t k = 0; k < widened.size(); ++k) {
    bdd others = Or_of_others(widened, k);
    if (Cover_stopped()) return;
    if (Bdd_equiv(others, f)) widened[k] = Bdd_zero();
  }
  append_non_zero(*this, widened, cubes);
}

// Splits the prime implicants of f, in prime order, into the essential ones
// (not covered by the OR of all the others) and the others.
void bddpp_manager::Bdd_essential_implicants(const bdd& f, std::list<bdd>& essentials,
                                             std::list<bdd>& others) {
  essentials.clear();
  others.clear();
  std::list<bdd> prime_list;
  Bdd_prime_implicants(f, prime_list);
  std::vector<bdd> primes(prime_list.begin(), prime_list.end());
  for (size_t k = 0; k < primes.size(); ++k) {
    bdd rest = Or_of_others(primes, k);
    if (Cover_stopped()) return;
    (rest == f ? others : essentials).push_back(primes[k]);
  }
}

// Mode 2: the essential primes, then other primes disjoint from the running
// cover, then other primes that still add something; the mode-1 cover
// instead when it has strictly fewer cubes.
void bddpp_manager::Bdd_sop_2(const bdd& f, std::list<bdd>& cubes) {
  cubes.clear();
  if (f.node() == constant_node) {
    if (Bdd_is_one_tautologic(f)) cubes.push_back(f);
    return;
  }
  std::list<bdd> others;
  Bdd_essential_implicants(f, cubes, others);
  if (Cover_stopped()) return;
  bdd covered = Bdd_zero();
  for (const bdd& prime : cubes) covered = Bdd_or(covered, prime);

  bool stalled = false;
  while (covered != f) {
    bdd before = covered;
    for (const bdd& prime : others) {
      if (!Cover_step()) return;
      bdd common = Bdd_and(covered, prime);
      if (Bdd_is_zero_tautologic(common)) {
        cubes.push_back(prime);
        covered = Bdd_or(covered, prime);
        break;
      }
    }
    if (covered == before) {
      stalled = true;
      break;
    }
  }
  if (stalled) {
    for (const bdd& prime : others) {
      if (covered == f) break;
      if (!Cover_step()) return;
      bdd more = Bdd_or(covered, prime);
      if (more != covered) {
        cubes.push_back(prime);
        covered = more;
      }
    }
  }

  std::list<bdd> expanded;
  Bdd_sop_1(f, expanded);
  if (Cover_stopped()) return;
  if (expanded.size() < cubes.size()) cubes.swap(expanded);
}

namespace {

// The fixed covers of mode 3, over the variables at order indexes 0 to 3
// (a, b, c, d); "!" marks a negative literal.
const char* const fixed_covers[] = {
    "!b c + !b d + a c + !a d + b !c !d",
    "a !b !c + !c d + a b c + !a c !d + !b d",
    "b c + a !b !d + !c d + !a c",
    "c d + b !c !d + a !b + !a c + !a d",
    "!a c + !a d + !b c + b d + a !c !d",
    "!a b !c + a !b !d + !a !b c + b d + !c d + a b c",
    "a !b !d + a b d + !a b !c + !a !b d + a c + c !d",
    "b !d + !b c + a !c d + !a b",
    "!b c + a c + a !b !d + !a b !d + b !c d",
    "a c + !b c + !a b !c + a !d + !b d",
    "b c + !a b + !a c + a !b !d + !b !c d",
    "!a d + b !d + a c + a !b",
    "a b + a !c + c !d + !a !b d",
    "c d + !a b !d + !a !b d + a !b !d + a b !c",
    "!b c + !b d + !a b !c + c d + a !d",
    "!c d + !b c + a c + a !b + !a b !d",
    "b + a !d + !c d + !a c",
    "!a !b c + b !d + a d + !c d + a !c",
    "!a !b c + b !d + b !c + a !c !d + a c d",
    "a !b + !b d + c !d + b !c",
    "!a d + b !c !d + a !b + a c",
    "!c d + !a !b c + b !c + b d + a !d",
    "!a b + !b !c d + !b c !d + a !c !d + b c d",
    "!a d + !c d + !a b + b c + a !b !d",
    "!a b + a !c !d + a c d + !a !c d + !b c !d",
    "a !c + b !c + !a !b c + a d + b !d",
    "a b d + a !b !d + !a b !d + !a !b c + !c d",
    "b !d + !a c + a !b !c + !a d",
    "!a b !d + a b d + !a !b d + b c + a !b !c + c !d",
    "b d + !a b !c + a !b !d + !a !b c + !c d",
    "a b d + a !b !d + !a !b d + !a c !d + a !c + b !c",
    "a !c d + b !c + a c !d + !a !b c + b d",
    "!a d + c !d + a !c + a b",
    "!a !b d + !a b !d + b !c + a c d + a !b !d",
};

}  // namespace

// Mode 3: when f is one of 34 fixed functions of the variables at order
// indexes 0 to 3, that function's fixed cover; otherwise the mode-2 cover.
// A manager of fewer than four variables holds none of those functions: f
// gets its mode-2 cover.
void bddpp_manager::Bdd_sop_2plus(const bdd& f, std::list<bdd>& cubes) {
  cubes.clear();
  if (nb_vars < 4) {
    Bdd_sop_2(f, cubes);
    return;
  }
  bdd positive[4], negative[4];
  for (int32_t i = 0; i < 4; ++i) positive[i] = Bdd_var_by_index(i);
  for (int32_t i = 0; i < 4; ++i) negative[i] = Bdd_not(positive[i]);

  std::vector<std::vector<bdd>> covers;
  std::vector<bdd> functions;
  for (const char* text : fixed_covers) {
    std::vector<bdd> cover;
    bdd cube, sum;
    bool in_cube = false, negated = false;
    for (const char* p = text;; ++p) {
      if (*p == '!') {
        negated = true;
      } else if (*p >= 'a' && *p <= 'd') {
        const bdd& literal = (negated ? negative : positive)[*p - 'a'];
        cube = in_cube ? Bdd_and(cube, literal) : literal;
        in_cube = true;
        negated = false;
      } else if (*p == '+' || *p == '\0') {
        sum = cover.empty() ? cube : Bdd_or(sum, cube);
        cover.push_back(cube);
        in_cube = false;
        if (*p == '\0') break;
      }
    }
    covers.push_back(cover);
    functions.push_back(sum);
  }

  for (size_t row = 0; row < functions.size(); ++row) {
    if (Bdd_equiv(f, functions[row])) {
      cubes.assign(covers[row].begin(), covers[row].end());
      return;
    }
  }
  Bdd_sop_2(f, cubes);
}

// Returns the OR, in prime order, of the prime implicants of f, each widened
// by dropping its variables (ascending id) while it stays disjoint from g.
// A constant f gives itself.
bdd bddpp_manager::Bdd_simplify3(const bdd& f, const bdd& g) {
  if (f.node() == constant_node) return f;
  std::list<bdd> primes;
  Bdd_prime_implicants(f, primes);
  bdd result = Bdd_zero();
  for (const bdd& prime : primes) {
    bdd r = prime;
    for (int32_t id : set_of_id_depend_on(prime)) {
      bdd variable = Bdd_var_by_id(id);
      bdd wider = Bdd_exist(r, variable);
      if (Bdds_excl(wider, g)) r = wider;
    }
    result = Bdd_or(result, r);
  }
  return result;
}

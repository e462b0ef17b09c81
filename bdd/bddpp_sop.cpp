// Sum-of-products covers of a function: the disjoint cover (mode 0), the
// expanded irredundant cover (mode 1), the prime cover (mode 2) and the fixed
// covers of four-variable functions (mode 3); prime and essential implicants
// through the ternary expansion tree `Tdd`.
//
// Every node these operations create is numbered in creation order, so each
// step below is one named call, in the order the algorithm makes it.

#include "bddpp_internal.h"
#include "bddpp_tables.h"

#include <cstdlib>
#include <iostream>
#include <vector>

namespace {

// Appends the elements of `from` that are not the constant zero to `to`.
void append_non_zero(bddpp_manager& m, const std::vector<bdd>& from, std::list<bdd>& to)
{
    for (const bdd& c : from)
        if (!m.Bdd_is_zero_tautologic(c)) to.push_back(c);
}

}  // namespace

// Returns the OR of every element of `v` but the one at position `skip`,
// taken in order from the constant zero; each OR is a step of the cover
// (the sum is left where it is once the cover is given up).
bdd bddpp_manager::Or_of_others(const std::vector<bdd>& v, size_t skip)
{
    bdd sum = Bdd_zero();
    for (size_t j = 0; j < v.size(); ++j) {
        if (j == skip) continue;
        if (!Cover_step()) break;
        sum = Bdd_or(sum, v[j]);
    }
    return sum;
}

void bddpp_manager::Check_cover_handle(const bdd& f)
{
    if (f.manager_ref() != this || f.node() == nullptr) {
        std::cerr << "ERROR in bddpp_manager::Bdd_sop():" << std::endl
                  << "   bdd : " << f
                  << ", is not allocated or associated with a bad BDD manager..." << std::endl;
        std::exit(1);
    }
}

bool bddpp_manager::Begin_cover()
{
    if (in_cover) return false;
    in_cover = true;
    cover_steps_left = cover_bound;
    cover_given_up = false;
    nodes_at_cover = static_cast<int64_t>(unique_table->Size());
    ids_at_cover = next_global_id;
    return true;
}

bool bddpp_manager::Cover_step()
{
    if (!Cover_room()) return false;
    if (!in_cover || cover_bound <= 0) return true;
    // a step, and the nodes made since the cover began
    --cover_steps_left;
    if (cover_steps_left < int64_t(next_global_id) - ids_at_cover) cover_given_up = true;
    return !cover_given_up;
}

bool bddpp_manager::Cover_room()
{
    Collect_if_grown();
    if (!in_cover) return true;
    if (cover_node_bound > 0 && collection_threshold > 0 &&
        kept_at_collection - nodes_at_cover > cover_node_bound)
        cover_given_up = true;
    return !cover_given_up;
}

// Fills `cubes` (cleared first) with the cover of f in the given mode: 1, 2
// and 3 select those covers, any other value the disjoint cover. A handle of
// another manager, or without node, ends the program.
void bddpp_manager::Bdd_sop(const bdd& f, std::list<bdd>& cubes, int mode)
{
    Check_cover_handle(f);
    const bool began = Begin_cover();
    switch (mode) {
    case 1: Bdd_sop_1(f, cubes); break;
    case 2: Bdd_sop_2(f, cubes); break;
    case 3: Bdd_sop_2plus(f, cubes); break;
    default:
        // a cover sure to pass its bound is given up before its first cube
        if (in_cover && Disjoint_cover_past(*this, f, cover_steps_left)) cover_given_up = true;
        else Bdd_sop_0(f, cubes);
        break;
    }
    End_cover(began);
    if (cover_given_up) cubes.clear();
}

// Mode 0: disjoint cubes, each the first satisfying path of what remains of
// f, which is then removed from it. One gives [one], zero the empty list.
void bddpp_manager::Bdd_sop_0(const bdd& f, std::list<bdd>& cubes)
{
    cubes.clear();
    if (Bdd_is_one_tautologic(f)) {
        cubes.push_back(f);
        return;
    }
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
void bddpp_manager::Bdd_sop_1(const bdd& f, std::list<bdd>& cubes)
{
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
        if (cover_given_up) return;
        if (Bdd_equiv(others, f)) widened[k] = Bdd_zero();
    }
    append_non_zero(*this, widened, cubes);
}

// Fills `primes` (cleared first) with the prime implicants of f, in the order
// the expansion tree finds them; a constant gives itself.
void bddpp_manager::Bdd_prime_implicants(const bdd& f, std::list<bdd>& primes)
{
    primes.clear();
    if (f.node() == constant_node) {
        primes.push_back(f);
        return;
    }
    Tdd tree(this, f);
    if (cover_given_up) return;
    tree.Bdd_prime_implicants(primes);
}

// Splits the prime implicants of f, in prime order, into the essential ones
// (not covered by the OR of all the others) and the others.
void bddpp_manager::Bdd_essential_implicants(const bdd& f, std::list<bdd>& essentials,
                                             std::list<bdd>& others)
{
    essentials.clear();
    others.clear();
    std::list<bdd> prime_list;
    Bdd_prime_implicants(f, prime_list);
    std::vector<bdd> primes(prime_list.begin(), prime_list.end());
    for (size_t k = 0; k < primes.size(); ++k) {
        bdd rest = Or_of_others(primes, k);
        if (cover_given_up) return;
        (rest == f ? others : essentials).push_back(primes[k]);
    }
}

// Mode 2: the essential primes, then other primes disjoint from the running
// cover, then other primes that still add something; the mode-1 cover
// instead when it has strictly fewer cubes.
void bddpp_manager::Bdd_sop_2(const bdd& f, std::list<bdd>& cubes)
{
    cubes.clear();
    if (f.node() == constant_node) {
        if (Bdd_is_one_tautologic(f)) cubes.push_back(f);
        return;
    }
    std::list<bdd> others;
    Bdd_essential_implicants(f, cubes, others);
    if (cover_given_up) return;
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
    if (cover_given_up) return;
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
void bddpp_manager::Bdd_sop_2plus(const bdd& f, std::list<bdd>& cubes)
{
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
bdd bddpp_manager::Bdd_simplify3(const bdd& f, const bdd& g)
{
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

// Builds the whole expansion tree of f: a leaf for a constant, otherwise a
// node on f's top variable with the trees of the then cofactor, the else
// cofactor and their conjunction (the consensus), built in that order.
Tdd::Tdd(bddpp_manager* m, bdd f)
    : manager(m), then_tree(nullptr), else_tree(nullptr), consensus_tree(nullptr)
{
    if (m == nullptr) {
        std::cerr << "in Tdd::Tdd() : error: bdd manager not yet created !" << std::endl;
        return;
    }
    if (f.node() == nullptr || f.node() == m->constant_node) {
        node_function = f;
        return;
    }
    // a tree cut short (the cover is given up) keeps its leaves empty
    if (!m->Cover_step()) return;
    node_function = m->Bdd_if(f);
    bdd t = m->Bdd_then(f);
    bdd e = m->Bdd_else(f);
    then_tree = new Tdd(m, t);
    else_tree = new Tdd(m, e);
    if (m->Cover_given_up()) return;
    bdd consensus = m->Bdd_and(t, e);
    consensus_tree = new Tdd(m, consensus);
}

// Destroys the three subtrees.
Tdd::~Tdd()
{
    delete then_tree;
    delete else_tree;
    delete consensus_tree;
}

// Collects the implicants found below this node, each the conjunction of c
// with the literals of its path: at a one leaf, c replaces the first element
// of `implicants` that implies it, or is appended when none does.
void Tdd::Bdd_implicants_loc(const bdd& c, std::list<bdd>& implicants)
{
    if (manager == nullptr || node_function.node() == nullptr) return;
    if (manager->Bdd_is_zero_tautologic(node_function)) return;
    if (manager->Bdd_is_one_tautologic(node_function)) {
        for (bdd& known : implicants) {
            if (!manager->Cover_step()) return;
            if (manager->Bdd_imply(known, c)) {
                known = c;
                return;
            }
        }
        implicants.push_back(c);
        return;
    }
    if (!then_tree || !else_tree || !consensus_tree) return;  // a tree cut short
    // every path keeps its cube at each depth: on a deep tree they may fill
    // the memory before any leaf is reached
    if (!manager->Cover_room()) return;
    bdd with = manager->Bdd_and(c, node_function);
    then_tree->Bdd_implicants_loc(with, implicants);
    bdd complement = manager->Bdd_not(node_function);
    bdd without = manager->Bdd_and(c, complement);
    else_tree->Bdd_implicants_loc(without, implicants);
    consensus_tree->Bdd_implicants_loc(c, implicants);
}

// Fills `primes` (cleared first) with the prime implicants of the tree's
// function: the collected implicants less those that imply an earlier one.
void Tdd::Bdd_prime_implicants(std::list<bdd>& primes)
{
    primes.clear();
    if (manager == nullptr) return;
    std::list<bdd> found;
    Bdd_implicants_loc(manager->Bdd_one(), found);
    std::vector<bdd> work(found.begin(), found.end());
    for (size_t i = 0; i < work.size(); ++i)
        for (size_t j = i + 1; j < work.size(); ++j) {
            if (!manager->Cover_step()) return;
            if (manager->Bdd_imply(work[j], work[i])) work[j] = manager->Bdd_zero();
        }
    append_non_zero(*manager, work, primes);
}

// Writes the tree as indented text from indent 0.
void Tdd::Print_bdd_structure(std::ostream& out)
{
    Print_bdd_structure_loc(out, 0);
}

// Writes the tree below this node: a leaf as its constant's name, a node as
// "if x", "else if !x" and "dont care x" lines over its three subtrees,
// indented by two more spaces at each level. Every line end flushes.
void Tdd::Print_bdd_structure_loc(std::ostream& out, int indent)
{
    if (manager == nullptr || node_function.node() == nullptr) return;
    String spaces(indent > 0 ? indent : 0, ' ');
    String name = manager->Name_var_by_bdd(node_function);
    if (then_tree == nullptr) {
        out << spaces << name << std::endl;
        return;
    }
    out << spaces << "if " << name << std::endl;
    then_tree->Print_bdd_structure_loc(out, indent + 2);
    out << spaces << "else if !" << name << std::endl;
    else_tree->Print_bdd_structure_loc(out, indent + 2);
    out << spaces << "dont care " << name << std::endl;
    consensus_tree->Print_bdd_structure_loc(out, indent + 2);
}

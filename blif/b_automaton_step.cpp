// One clock step of the automaton: on a three-valued valuation, under a
// symbolic condition, split into every deciding case; the elimination of
// the inputs, the input sensitivity of a state, the undefined variables and
// the copy of a function into another manager.
//
// The symbolic forms restrict the equations of a working copy of the forest
// under the condition. A restriction is exact under a cube only (under any
// other function the package's restriction is the conjunction of the
// cofactors by its path cubes, which is not the function on the care set),
// so a condition that is not a cube is taken path cube by path cube.
#include <iostream>
#include <map>
#include <utility>

#include "b_automaton.h"
#include "message_windows.h"
#include "list_templates.h"

namespace {

// The disjoint path cubes of f, first satisfying path first; none for the
// constant zero, the constant one itself for one.
std::vector<bdd> Path_cubes(bddpp_manager* m, const bdd& f) {
    // Each round takes one satisfying cube of what is left and removes it from f, so the cubes are
    // disjoint and their disjunction is f; the loop stops once nothing is left. For f = a + b, it
    // could give a, then !a.b.
    std::vector<bdd> cubes;
    bdd rest = f;
    while (!m->Bdd_is_tautology(rest, 0)) {
        bdd c = m->Bdd_satisfy(rest);
        cubes.push_back(c);
        bdd not_c = m->Bdd_not(c);
        rest = m->Bdd_and(rest, not_c);
    }
    return cubes;
}

// True for the constant one or a cube; the constant zero is not a cube here, so callers test for
// it separately.
bool Is_cube_condition(bddpp_manager* m, const bdd& f) {
    return m->Bdd_is_tautology(f) || m->Bdd_is_cube(f);
}

// A working copy of the automaton's forest on the automaton's manager; the
// forest's flag is given back by Restore.
class Working_forests {
public:
    // While the object lives, common_bdd_manager is set to 1, so each copy made by take() works on
    // the automaton's own manager; the destructor puts back the saved value. The caller must
    // delete every forest that take() returns.
    explicit Working_forests(Bddexpressionwood* f) : forest_(f), saved_(f->common_bdd_manager) {
        forest_->common_bdd_manager = 1;
    }
    ~Working_forests() { forest_->common_bdd_manager = saved_; }
    Bddexpressionwood* take() { return new Bddexpressionwood(forest_); }

private:
    Bddexpressionwood* forest_;
    int saved_;
};

// Values of the equations of `count` variables from `first` in a working
// forest: 0 or 1 when constant, 2 when not, -1 without equation.
std::vector<int> Decided(Bddexpressionwood* w, int first, int count) {
    // An entry stays -1 when its variable has no equation or the equation's function is empty.
    // Example: the equation x = a.b, restricted under the cube a.!b, gives 0.
    std::vector<int> v(static_cast<size_t>(count), -1);
    for (int k = 0; k < count; ++k) {
        Bddexpression* e = w->exp_by_index(first + k);
        if (!e || !e->BddExp.node())
            continue;
        if (w->manager->Bdd_is_tautology(e->BddExp, 0))
            v[static_cast<size_t>(k)] = 0;
        else if (w->manager->Bdd_is_tautology(e->BddExp, 1))
            v[static_cast<size_t>(k)] = 1;
        else
            v[static_cast<size_t>(k)] = 2;
    }
    return v;
}

// The cube of the decided values over the variables from `first` (their
// literals); "<message><k>" for each undecided one.
bdd Cube_of(bddpp_manager* m, const std::vector<int>& values, int first, const char* message) {
    // A value of -1 leaves the variable out of the cube; a value of 2 leaves it out too and prints
    // the message. Example: the values {1, -1, 0} from first = 0 give x0.!x2.
    bdd cube = m->Bdd_one();
    for (size_t k = 0; k < values.size(); ++k) {
        const int32_t index = first + static_cast<int32_t>(k);
        if (values[k] == 0) {
            bdd x = m->Bdd_var_by_index(index);
            bdd not_x = m->Bdd_not(x);
            cube = m->Bdd_and(cube, not_x);
        } else if (values[k] == 1) {
            bdd x = m->Bdd_var_by_index(index);
            cube = m->Bdd_and(cube, x);
        } else if (values[k] == 2) {
            std::cerr << message << static_cast<int>(k) << std::endl;
        }
    }
    return cube;
}

// Where the decisions of two cubes of one condition differ, the variable is
// not decided by the condition.
void Meet(std::vector<int>& into, const std::vector<int>& other) {
    // Equal entries stay as they are. Any difference becomes 2, even when one side is -1
    // (undefined in one cube, decided in the other); -1 and -1 never differ, so -1 survives only
    // where both sides are -1. Example: 1 against 0 gives 2.
    for (size_t k = 0; k < into.size(); ++k)
        if (into[k] != other[k])
            into[k] = (into[k] == -1 && other[k] == -1) ? -1 : 2;
}

}  // namespace

// ---------------------------------------------------------------------------
// Initial state

int b_automaton::valeur_initiale_state_var(int i) const {
    // An index out of range gives 2, a value distinct from the 0 and 1 of a real initial value.
    if (i < 0 || i >= ns) {
        std::cerr << "Warning: call of b_automaton::valeur_initiale_state_var() with an id out of "
                     "range ..."
                  << std::endl;
        return 2;
    }
    return initial_values[static_cast<size_t>(i)];
}

// valuation must hold at least ns entries, and Nb_bdd_vars entries when a forest exists. The
// states take their initial values and every other variable is set to 2, unknown.
void b_automaton::etat_init(int* valuation) const {
    for (int i = 0; i < ns; ++i)
        valuation[i] = initial_values[static_cast<size_t>(i)];
    const int32_t n = forest ? forest->Nb_bdd_vars() : 0;
    for (int32_t i = ns; i < n; ++i)
        valuation[i] = 2;
}

// The cube over the state variables, at indexes 0 to ns - 1; any initial value other than 1 gives
// a negated literal.
bdd b_automaton::bdd_etat_init() {
    bddpp_manager* m = manager_associe();
    bdd result = m->Bdd_one();
    for (int i = 0; i < ns; ++i) {
        bdd x = m->Bdd_var_by_index(i);
        if (initial_values[static_cast<size_t>(i)] == 1) {
            result = m->Bdd_and(result, x);
        } else {
            bdd not_x = m->Bdd_not(x);
            result = m->Bdd_and(result, not_x);
        }
    }
    return result;
}

int b_automaton::verifie_assertion(int* valuation) {
    return manager_associe()->Bdd_eval_for_literal(assertion, valuation);
}

// ---------------------------------------------------------------------------
// One step on a valuation

int b_automaton::evaluation_etat_suivant(int* current, int report, int* next) {
    // next starts as a copy of current, so the inputs and states keep their values. The equations
    // run in the order earliest_sort gives, so each one reads variables that are already computed.
    // An empty order returns 0 and leaves the states as copied.
    bddpp_manager* m = manager_associe();
    const int32_t n = m->Nb_vars();
    for (int32_t i = 0; i < n; ++i)
        next[i] = current[i];
    String message;
    const std::list<int32_t> order = forest->earliest_sort();
    if (order.empty()) {
        if (report) {
            message = "ERROR IN SORTING EQUATIONS ... ";
            fl_show_Smessages(message);
        }
        return 0;
    }
    bool failed = false;
    for (int32_t i : order) {
        Bddexpression* e = forest->exp_by_index(i);
        if (!e)
            continue;
        // A result of 2 means unknown. Evaluation goes on, so the report lists every equation that
        // fails, but the call still returns 0.
        const int value = m->Bdd_eval_for_literal(e->BddExp, next);
        const int32_t x = m->Bdd_if_index(e->BddVar);
        if (x >= 0 && x < n)
            next[x] = value;
        if (value != 2)
            continue;
        failed = true;
        if (!report)
            continue;
        message += "ERROR IN EVALUATION: \n\n";
        if (!e->BddVar.node()) {
            message += " left member of equation ";
            message += " not defined\n";
        } else {
            bdd known = m->Literals_to_bdd(next);
            message += " because the variable ";
            message += m->Print_sop_to_String_pref_suff("+", ".", "!", "", e->BddVar, "", "", 1);
            message += "  depends on ";
            message += m->Print_sop_to_String_pref_suff("+", ".", "!", "", known, "", "", 1);
            message += "\n\n and I don't know how to evaluate it!\n";
        }
    }
    // Only on full success does state i take the value of next-state i (index ns + i); current
    // itself is never written.
    if (!failed) {
        for (int i = 0; i < ns; ++i)
            next[i] = next[ns + i];
        return 1;
    }
    if (report)
        fl_show_Smessages(message);
    return 0;
}

// ---------------------------------------------------------------------------
// Steps under a condition

bdd b_automaton::evaluation_etat_suivant(bdd& condition, int, bdd* outputs) {
    bddpp_manager* m = manager_associe();
    Working_forests working(forest);
    // The outputs follow the states, the next states and the inputs. Example: ns = 2 and ni = 3
    // give first_output = 7.
    const int first_output = 2 * ns + ni;
    std::vector<int> next, out;
    // One path cube at a time; a variable is decided when every cube
    // decides it alike.
    // (a false condition restricts nothing: the equations stay as they are)
    const std::vector<bdd> cubes =
        Is_cube_condition(m, condition) || m->Bdd_is_tautology(condition, 0)
            ? std::vector<bdd>{condition}
            : Path_cubes(m, condition);
    bool first = true;
    for (const bdd& c : cubes) {
        // Each cube restricts a fresh copy of the forest, so no cube's restriction affects
        // another.
        Bddexpressionwood* w = working.take();
        w->reduce_expressions(c);
        std::vector<int> n1 = Decided(w, ns, ns), o1 = Decided(w, first_output, no);
        delete w;
        if (first) {
            next = n1;
            out = o1;
            first = false;
        } else {
            Meet(next, n1);
            Meet(out, o1);
        }
    }
    // The cube of the next state is over the state variables.
    bdd state = Cube_of(m, next, 0, "no possible evaluation for index ");
    *outputs = Cube_of(m, out, first_output, "no possible evaluation for output index ");
    // The returned cube puts the value of next-state i on the literal of state variable i, ready
    // to serve as the next current state.
    return state;
}

// Breadth first over pairs of a working forest and its path. When the assertion reduces to one,
// the case is recorded at position k: its path, the cube of the next state and the cube of the
// outputs. Otherwise the case is split under r and !r. paths, next_states and outputs must have
// room for every case; the count is returned.
int b_automaton::evaluation_etats_suivants(bdd& condition, bdd* paths, bdd* next_states,
                                           bdd* outputs) {
    bddpp_manager* m = manager_associe();
    Working_forests working(forest);
    std::list<int> kept{1};
    std::list<std::pair<Bddexpressionwood*, bdd>> queue;
    // A split under a condition that is not a cube goes by its path cubes.
    auto push_split = [&](Bddexpressionwood* w, const bdd& c, const bdd& path) {
        if (Is_cube_condition(m, c)) {
            w->reduce_expressions(c, kept);
            bdd p = m->Bdd_and(c, path);
            queue.emplace_back(w, p);
            return;
        }
        const std::vector<bdd> cubes = Path_cubes(m, c);
        for (size_t k = 0; k < cubes.size(); ++k) {
            // Copies are taken from w before w itself is restricted by the last cube, so each copy
            // starts unrestricted. When the condition is zero there is no cube, and w is deleted.
            Bddexpressionwood* wk = k + 1 == cubes.size() ? w : new Bddexpressionwood(w);
            wk->reduce_expressions(cubes[k], kept);
            bdd p = m->Bdd_and(cubes[k], path);
            queue.emplace_back(wk, p);
        }
        if (cubes.empty())
            delete w;
    };
    {
        Bddexpressionwood* w0 = working.take();
        if (Is_cube_condition(m, condition)) {
            w0->reduce_expressions(condition, kept);
            queue.emplace_back(w0, m->Bdd_one());
        } else {
            push_split(w0, condition, m->Bdd_one());
        }
    }
    int k = 0;
    while (!queue.empty()) {
        Bddexpressionwood* w = queue.front().first;
        bdd p = queue.front().second;
        queue.pop_front();
        // A result of one means the assertion holds throughout this case, so the equations as
        // reduced decide the case.
        bdd r = w->reduce_proposition_by_assertion();
        if (m->Bdd_is_tautology(r, 1)) {
            paths[k] = p;
            const std::vector<int> next = Decided(w, ns, ns);
            next_states[k] = Cube_of(m, next, 0, "no possible evaluation for index ");
            outputs[k] = Cube_of(m, Decided(w, 2 * ns + ni, no), 2 * ns + ni,
                                 "no possible evaluation for output index ");
            ++k;
            delete w;
            continue;
        }
        // w2 is copied before w is restricted by r, so it can still take the other half, !r. Since
        // !r need not be a cube, it goes through push_split.
        Bddexpressionwood* w2 = new Bddexpressionwood(w);
        w->reduce_expressions(r, kept);
        bdd pr = m->Bdd_and(r, p);
        queue.emplace_back(w, pr);
        bdd not_r = m->Bdd_not(r);
        push_split(w2, not_r, p);
    }
    return k;
}

// ---------------------------------------------------------------------------
// Forgetting the inputs

void b_automaton::forget_exist_inputs() {
    if (!forest || ni <= 0)
        return;
    // Input i is at index 2*ns + i; each one is removed from every equation by existential
    // quantification, and by universal quantification in forget_forall_inputs.
    for (int i = 0; i < ni; ++i)
        forest->reduce_expressions_when_var_forgotten_by_exist_op(2 * ns + i);
}

void b_automaton::forget_forall_inputs() {
    if (!forest || ni <= 0)
        return;
    for (int i = 0; i < ni; ++i)
        forest->reduce_expressions_when_var_forgotten_by_forall_op(2 * ns + i);
}

// ---------------------------------------------------------------------------
// Input sensitivity

std::list<bdd> b_automaton::sensibilite_entrees(bdd state, long index) {
    // Begins with the guard true. Each guard g, conjoined with the state, propagates the equations
    // that reduce to a constant, in latest_sort order and only within the dependence cone of
    // index. At the first equation that stays non-constant, g is split on that equation's top
    // variable and both halves are queued. Guards that reach the end are returned.
    bddpp_manager* m = manager_associe();
    std::ostream& out = std::cerr;
    out << "call sensibilite_entrees()" << std::endl
        << "SENSIBILITE ENTREES pour ETAT:" << std::endl;
    m->Print_sop("+", ".", "!", "", out, state, 2);
    out << std::endl;
    const std::list<int32_t> order = forest->latest_sort();
    std::set<int32_t> start;
    const std::set<int32_t> cone =
        forest->up_dependances(static_cast<int32_t>(index), 0, start);
    std::list<bdd> result;
    std::list<bdd> queue{m->Bdd_one()};
    while (!queue.empty()) {
        bdd g = queue.front();
        queue.pop_front();
        bdd e = m->Bdd_and(g, state);
        out << "---> " << static_cast<unsigned long>(queue.size()) << ": ";
        m->Print_sop("+", ".", "!", "", out, g, 2);
        out << std::endl;
        bool abandoned = false;
        for (int32_t id : order) {
            if (!cone.count(id))
                continue;
            Bddexpression* eq = forest->exp_by_index(id);
            if (!eq || !eq->BddExp.node())
                continue;
            // Reducing by e, which gathers the state, the guard and the values found so far, can
            // make the equation constant; its variable's literal is then added to e.
            bdd f = m->Bdd_reduce(eq->BddExp, e);
            if (m->Bdd_is_tautology(f, 0)) {
                bdd not_x = m->Bdd_not(eq->BddVar);
                e = m->Bdd_and(e, not_x);
            } else if (m->Bdd_is_tautology(f, 1)) {
                e = m->Bdd_and(e, eq->BddVar);
            } else {
                out << "exp bloquante:" << *eq << std::endl << "apres reduction: ";
                m->Print_sop("+", ".", "!", "", out, f, 2);
                out << std::endl;
                bdd v = m->Bdd_if(f);
                bdd vg = m->Bdd_and(v, g);
                bdd not_v = m->Bdd_not(v);
                bdd nvg = m->Bdd_and(not_v, g);
                queue.push_back(vg);
                queue.push_back(nvg);
                abandoned = true;
                break;
            }
        }
        if (!abandoned)
            result.push_back(g);
    }
    out << "sensibilite terminee ..." << std::endl;
    return result;
}

std::list<bdd> b_automaton::old_sensibilite_entrees(bdd condition) {
    bddpp_manager* m = manager_associe();
    std::ostream& out = std::cerr;
    out << "call sensibilite_entrees()" << std::endl;
    Working_forests working(forest);
    std::list<bdd> result;
    // A condition that is not a cube goes by its path cubes, each case
    // carrying its cube.
    const std::vector<bdd> cubes =
        Is_cube_condition(m, condition) ? std::vector<bdd>{condition} : Path_cubes(m, condition);
    // split is true when the condition was broken into cubes, so each result carries its cube; a
    // condition used whole gives cases that start from one.
    const bool split = cubes.size() != 1 || cubes[0] != condition;
    for (const bdd& c : cubes) {
        Bddexpressionwood* w = working.take();
        w->reduce_expressions(c);
        const bdd base = split ? c : m->Bdd_one();
        // When the restricted forest is a global tautology, the whole cube is one case and no
        // splitting is needed.
        if (w->global_tautology()) {
            result.push_back(base);
            delete w;
            continue;
        }
        const std::list<int32_t> order = w->latest_sort();
        std::list<bdd> queue{base};
        while (!queue.empty()) {
            bdd g = queue.front();
            queue.pop_front();
            bdd e = g;
            out << "---> " << static_cast<unsigned long>(queue.size()) << ": ";
            m->Print_sop("+", ".", "!", "", out, g, 2);
            out << std::endl;
            bool abandoned = false;
            for (int32_t id : order) {
                Bddexpression* eq = w->exp_by_index(id);
                if (!eq || !eq->BddExp.node())
                    continue;
                bdd f = m->Bdd_reduce(eq->BddExp, e);
                if (m->Bdd_is_tautology(f, 0)) {
                    bdd not_x = m->Bdd_not(eq->BddVar);
                    e = m->Bdd_and(e, not_x);
                } else if (m->Bdd_is_tautology(f, 1)) {
                    e = m->Bdd_and(e, eq->BddVar);
                } else {
                    out << "evaluation impossible pour: ";
                    Print_debug_bdd(out, f);
                    out << std::endl;
                    // Here the split is on an implicant of f, rather than on its top variable as
                    // in sensibilite_entrees.
                    bdd v = m->Bdd_one_implicant(f);
                    bdd vg = m->Bdd_and(v, g);
                    bdd not_v = m->Bdd_not(v);
                    bdd nvg = m->Bdd_and(not_v, g);
                    queue.push_back(vg);
                    queue.push_back(nvg);
                    out << "   empilement de ";
                    m->Print_sop("+", ".", "!", "", out, vg, 2);
                    out << std::endl << "   empilement de ";
                    m->Print_sop("+", ".", "!", "", out, nvg, 2);
                    out << std::endl;
                    abandoned = true;
                    break;
                }
            }
            if (!abandoned) {
                out << "Adding :";
                m->Print_sop("+", ".", "!", "", out, g, 2);
                out << std::endl;
                result.push_back(g);
            }
        }
        delete w;
    }
    return result;
}

// ---------------------------------------------------------------------------
// Undefined variables and copies between managers

std::list<String> b_automaton::identify_undef_variables() {
    // Lists the next-state variables and every variable from 2*ns + ni onward (outputs and locals)
    // that has no equation; states and inputs are not checked.
    bddpp_manager* m = manager_associe();
    std::list<String> names;
    auto check = [&](int32_t i) {
        bdd x = m->Bdd_var_by_index(i);
        if (!forest->exp_by_bdd(x))
            names.push_back(m->Name_var_by_index(i));
    };
    for (int32_t i = ns; i < 2 * ns; ++i)
        check(i);
    for (int32_t i = 2 * ns + ni; i < forest->Nb_bdd_vars(); ++i)
        check(i);
    return names;
}

namespace {

// The recursive step of the copy, each (node, link) copied once per call.
struct Isomorphic_copy {
    // done holds the copies already made, keyed by node and link, so a shared subgraph is copied
    // once in each call. Each node is rebuilt as (!u . else) + (u . then), where u is the target
    // variable at map[source index]; map must cover every index that f reaches. A null bdd gives
    // an empty bdd.
    bddpp_manager* source;
    bddpp_manager* target;
    const int* map;
    std::map<std::pair<bdd_node*, int32_t>, bdd> done;

    bdd copy(const bdd& f) {
        if (!f.manager || !f.top_node)
            return bdd();
        if (source->Bdd_is_tautology(f, 0))
            return target->Bdd_zero();
        if (source->Bdd_is_tautology(f, 1))
            return target->Bdd_one();
        const auto key = std::make_pair(f.top_node, f.link);
        auto found = done.find(key);
        if (found != done.end())
            return found->second;
        bdd then_f = source->Bdd_then(f);
        bdd else_f = source->Bdd_else(f);
        bdd x = source->Bdd_if(f);
        bdd then_copy = copy(then_f);
        bdd else_copy = copy(else_f);
        bdd u = target->Bdd_var_by_index(map[source->Bdd_if_index(x)]);
        bdd not_u = target->Bdd_not(u);
        bdd low = target->Bdd_and(not_u, else_copy);
        bdd high = target->Bdd_and(u, then_copy);
        bdd result = target->Bdd_or(low, high);
        done.emplace(key, result);
        return result;
    }
};

}  // namespace

// A fresh memo is used for each call, so nodes cached for one target manager never leak into a
// copy for another.
bdd b_automaton::bdd_isomorphe(bddpp_manager* target, bdd f, int* map) {
    Isomorphic_copy c{manager_associe(), target, map, {}};
    return c.copy(f);
}

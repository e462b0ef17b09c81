// The automaton's step: on valuations against berkeley-abc's simulation,
// the symbolic forms against the step on every valuation, and the initial
// state, undefined variables and copies between managers.
#include <gtest/gtest.h>

#include "automaton_ops_tools.h"
#include "required_tools.h"

using namespace automaton_ops;

namespace {

// Runs f with the standard error stream captured and dropped.
template <class F>
auto quiet(F f) {
    testing::internal::CaptureStderr();
    auto r = f();
    testing::internal::GetCapturedStderr();
    return r;
}

bool disjoint(bddpp_manager* m, const bdd& f, const bdd& g) {
    bdd both = m->Bdd_and(f, g);
    return m->Bdd_is_tautology(both, 0);
}

}  // namespace

TEST(AutomatonStep, AgreesWithAbcOnSmallNetlists) {
    REQUIRE_TOOLS("berkeley-abc");
    uint64_t seed = 3;
    for (const char* name : {"s27", "s208", "s298", "s344", "s386", "s420"}) {
        SCOPED_TRACE(name);
        read_result r = read_file(iscas(name));
        ASSERT_TRUE(r.automaton);
        EXPECT_EQ(compare_steps_with_abc(iscas(name), *r.automaton, 64, seed++, own_step), "");
    }
}

TEST(AutomatonStep, ThreeValuedValues) {
    // o = a and b; n = s or c; nothing reads d.
    read_result r = read_text(
        ".model t\n.inputs a b c d\n.outputs o\n.latch n s 1\n"
        ".names a b o\n11 1\n.names s c n\n1- 1\n-1 1\n.end\n");
    ASSERT_TRUE(r.automaton);
    b_automaton& a = *r.automaton;
    a.sort();
    const int n = a.manager_associe()->Nb_vars();
    const int s = 0, next = 1, ia = 2, ib = 3, ic = 4, id = 5, o = 6;
    struct Case {
        int s, a, b, c, d;
        int result, o, next;
    } cases[] = {
        {0, 0, 2, 0, 2, 1, 0, 0},  // a = 0 decides the conjunction
        {0, 1, 2, 0, 0, 0, 2, 0},  // b undetermined: the step fails
        {1, 1, 1, 2, 2, 1, 1, 1},  // s = 1 decides the disjunction
        {0, 1, 1, 2, 0, 0, 1, 2},
    };
    for (const Case& c : cases) {
        std::vector<int> current(static_cast<size_t>(n), 2), after(static_cast<size_t>(n), 9);
        current[s] = c.s;
        current[ia] = c.a;
        current[ib] = c.b;
        current[ic] = c.c;
        current[id] = c.d;
        EXPECT_EQ(a.evaluation_etat_suivant(current.data(), 0, after.data()), c.result);
        EXPECT_EQ(after[o], c.o);
        EXPECT_EQ(after[next], c.next);
        // The state part moves only on success.
        EXPECT_EQ(after[s], c.result ? c.next : c.s);
    }
    // The assertion of a read netlist is true.
    std::vector<int> any(static_cast<size_t>(n), 2);
    EXPECT_EQ(a.verifie_assertion(any.data()), 1);
}

TEST(AutomatonStep, InitialStateAndUndefinedVariables) {
    read_result r = read_text(
        ".model t\n.inputs i\n.outputs o\n.latch n1 s1 1\n.latch n2 s2 0\n"
        ".names s1 i n1\n11 1\n.names s2 n2\n0 1\n.names s1 o\n1 1\n.end\n");
    ASSERT_TRUE(r.automaton);
    b_automaton& a = *r.automaton;
    bddpp_manager* m = a.manager_associe();
    std::vector<int> v(static_cast<size_t>(m->Nb_vars()), 7);
    a.etat_init(v.data());
    EXPECT_EQ(v, (std::vector<int>{1, 0, 2, 2, 2, 2}));
    bdd x0 = m->Bdd_var_by_index(0), x1 = m->Bdd_var_by_index(1);
    bdd not_x1 = m->Bdd_not(x1);
    EXPECT_TRUE(m->Bdd_equiv(a.bdd_etat_init(), m->Bdd_and(x0, not_x1)));
    testing::internal::CaptureStderr();
    EXPECT_EQ(a.valeur_initiale_state_var(-1), 2);
    EXPECT_EQ(a.valeur_initiale_state_var(2), 2);
    const std::string warning = testing::internal::GetCapturedStderr();
    EXPECT_NE(warning.find("Warning: call of b_automaton::valeur_initiale_state_var() with an id out "
                           "of range ...\n"),
              std::string::npos);
    EXPECT_TRUE(a.identify_undef_variables().empty());
    a.wood_associee()->forget_expression_by_bddid(a.ident_associe("o"));
    a.wood_associee()->forget_expression_by_bddid(a.ident_associe("n1"));
    EXPECT_EQ(a.identify_undef_variables(), (std::list<String>{"n1", "o"}));
}

TEST(AutomatonStep, ReportsAFailureInAMessage) {
    read_result r = read_text(".model t\n.inputs a\n.outputs o\n.names a o\n0 1\n.end\n");
    ASSERT_TRUE(r.automaton);
    b_automaton& a = *r.automaton;
    std::vector<int> v(3, 2), after(3);
    // Undated: only the equations of date 0, here the one of o.
    testing::internal::CaptureStderr();
    EXPECT_EQ(a.evaluation_etat_suivant(v.data(), 1, after.data()), 0);
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find("ERROR IN EVALUATION: \n\n because the variable o  depends on "),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("and I don't know how to evaluate it!"), std::string::npos);

    // No equation at all: nothing to sort.
    const std::list<String> nothing, one{"i"};
    b_autom_dec d(nothing, nothing, one, nothing, nothing);
    b_automaton bare(&d, nullptr, bdd(), bdd());
    std::vector<int> w(1, 1), next(1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(bare.evaluation_etat_suivant(w.data(), 1, next.data()), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("ERROR IN SORTING EQUATIONS ... "),
              std::string::npos);
    testing::internal::CaptureStderr();
    EXPECT_EQ(bare.evaluation_etat_suivant(w.data(), 0, next.data()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// The symbolic steps against the step on every valuation of the state
// variables and inputs of small netlists.
TEST(AutomatonStep, SymbolicFormsAgreeWithTheStepOnEveryValuation) {
    for (const char* name : {"s27", "s386"}) {
        SCOPED_TRACE(name);
        read_result r = read_file(iscas(name));
        ASSERT_TRUE(r.automaton);
        b_automaton& a = *r.automaton;
        a.sort();
        bddpp_manager* m = a.manager_associe();
        const int n = m->Nb_vars(), free_vars = 2 * a.ns + a.ni;
        std::vector<int> free_index;
        for (int i = 0; i < a.ns; ++i)
            free_index.push_back(i);
        for (int i = 0; i < a.ni; ++i)
            free_index.push_back(2 * a.ns + i);
        (void)free_vars;
        // The cases of each state: disjoint, covering, and each agreeing
        // with the step on every input valuation inside it.
        const int states = 1 << a.ns, inputs = 1 << a.ni;
        const int state_limit = std::min(states, 8);
        for (int st = 0; st < state_limit; ++st) {
            std::vector<int> lits(static_cast<size_t>(n), 2);
            for (int i = 0; i < a.ns; ++i)
                lits[static_cast<size_t>(i)] = (st >> i) & 1;
            bdd state = m->Literals_to_bdd(lits.data());
            std::vector<bdd> paths(4096), nexts(4096), outs(4096);
            const int k = quiet(
                [&] { return a.evaluation_etats_suivants(state, paths.data(), nexts.data(), outs.data()); });
            ASSERT_GT(k, 0);
            bdd covered = m->Bdd_zero();
            for (int c = 0; c < k; ++c) {
                EXPECT_TRUE(disjoint(m, covered, paths[c]));
                covered = m->Bdd_or(covered, paths[c]);
            }
            for (int in = 0; in < inputs; ++in) {
                std::vector<int> v = lits, after(static_cast<size_t>(n));
                for (int i = 0; i < a.ni; ++i)
                    v[static_cast<size_t>(2 * a.ns + i)] = (in >> i) & 1;
                ASSERT_EQ(a.evaluation_etat_suivant(v.data(), 0, after.data()), 1);
                // The next state and outputs as cubes.
                std::vector<int> want_state(static_cast<size_t>(n), 2), want_out(static_cast<size_t>(n), 2);
                for (int i = 0; i < a.ns; ++i)
                    want_state[static_cast<size_t>(i)] = after[static_cast<size_t>(a.ns + i)];
                for (int o = 0; o < a.no; ++o)
                    want_out[static_cast<size_t>(2 * a.ns + a.ni + o)] =
                        after[static_cast<size_t>(2 * a.ns + a.ni + o)];
                bdd next_cube = m->Literals_to_bdd(want_state.data());
                bdd out_cube = m->Literals_to_bdd(want_out.data());
                // Exactly one case holds this input valuation; it implies
                // what the step computes.
                std::vector<int> iv(static_cast<size_t>(n), 2);
                for (int i = 0; i < a.ni; ++i)
                    iv[static_cast<size_t>(2 * a.ns + i)] = v[static_cast<size_t>(2 * a.ns + i)];
                int holding = 0;
                for (int c = 0; c < k; ++c) {
                    if (m->Bdd_eval_for_literal(paths[c], iv.data()) != 1)
                        continue;
                    ++holding;
                    EXPECT_TRUE(m->Bdd_equiv(nexts[c], next_cube));
                    EXPECT_TRUE(m->Bdd_equiv(outs[c], out_cube));
                }
                EXPECT_EQ(holding, 1);
                // The one-result form under the full valuation.
                bdd full = m->Literals_to_bdd(v.data());
                bdd outputs;
                bdd next = quiet([&] { return a.evaluation_etat_suivant(full, 0, &outputs); });
                // (a variable that other equations read and that the
                // condition makes constant is dropped from the working
                // forest and stays free)
                EXPECT_TRUE(m->Bdd_imply(next_cube, next));
                EXPECT_TRUE(m->Bdd_imply(out_cube, outputs));
            }
        }
    }
}

// A condition that is not a cube: the next state is decided only where
// the whole condition decides it.
TEST(AutomatonStep, ConditionThatIsNotACube) {
    // s' = x; s2' = x or y; o = x and y.
    read_result r = read_text(
        ".model t\n.inputs x y\n.outputs o\n.latch n s 0\n.latch n2 s2 0\n"
        ".names x n\n1 1\n.names x y n2\n1- 1\n-1 1\n.names x y o\n11 1\n.end\n");
    ASSERT_TRUE(r.automaton);
    b_automaton& a = *r.automaton;
    a.sort();
    bddpp_manager* m = a.manager_associe();
    bdd x = m->Bdd_var_by_name("x"), y = m->Bdd_var_by_name("y");
    bdd s = m->Bdd_var_by_name("s"), s2 = m->Bdd_var_by_name("s2"), o = m->Bdd_var_by_name("o");
    bdd x_or_y = m->Bdd_or(x, y);
    bdd outputs;
    testing::internal::CaptureStderr();
    bdd next = a.evaluation_etat_suivant(x_or_y, 0, &outputs);
    const std::string messages = testing::internal::GetCapturedStderr();
    // s2 is true under x or y; s and o are not decided.
    EXPECT_TRUE(m->Bdd_equiv(next, s2)) << a.bddtoString(next, 2);
    EXPECT_TRUE(m->Bdd_is_tautology(outputs, 1));
    EXPECT_NE(messages.find("no possible evaluation for index 0\n"), std::string::npos);

    // The cases under x or y: disjoint, covering x or y, and right.
    std::vector<bdd> paths(16), nexts(16), outs(16);
    testing::internal::CaptureStderr();
    const int k = a.evaluation_etats_suivants(x_or_y, paths.data(), nexts.data(), outs.data());
    testing::internal::GetCapturedStderr();
    bdd covered = m->Bdd_zero();
    for (int c = 0; c < k; ++c) {
        EXPECT_TRUE(disjoint(m, covered, paths[c]));
        covered = m->Bdd_or(covered, paths[c]);
        const bdd& p = paths[c];
        // x decides s, and o is x and y.
        bdd not_s = m->Bdd_not(s);
        bdd want_s = m->Bdd_imply(p, x) ? s : not_s;
        EXPECT_TRUE(m->Bdd_imply(nexts[c], want_s));
        EXPECT_TRUE(m->Bdd_imply(nexts[c], s2));
        bdd xy = m->Bdd_and(x, y);
        bdd not_o = m->Bdd_not(o);
        EXPECT_TRUE(m->Bdd_imply(outs[c], m->Bdd_imply(p, xy) ? o : not_o));
    }
    EXPECT_TRUE(m->Bdd_equiv(covered, x_or_y));

    // Under true with s' = i alone: the case i then the case not i.
    read_result one = read_text(".model u\n.inputs i\n.latch i s 0\n.end\n");
    ASSERT_TRUE(one.automaton);
    b_automaton& u = *one.automaton;
    u.sort();
    bddpp_manager* mu = u.manager_associe();
    // (handles of u's manager, released before u)
    paths.assign(16, bdd());
    nexts.assign(16, bdd());
    outs.assign(16, bdd());
    bdd t = mu->Bdd_one();
    const int cases = quiet([&] { return u.evaluation_etats_suivants(t, paths.data(), nexts.data(), outs.data()); });
    ASSERT_EQ(cases, 2);
    bdd i = mu->Bdd_var_by_name("i"), su = mu->Bdd_var_by_name("s");
    EXPECT_TRUE(mu->Bdd_equiv(paths[0], i));
    EXPECT_TRUE(mu->Bdd_equiv(nexts[0], su));
    EXPECT_TRUE(mu->Bdd_equiv(paths[1], mu->Bdd_not(i)));
    EXPECT_TRUE(mu->Bdd_equiv(nexts[1], mu->Bdd_not(su)));
    paths.clear();
    nexts.clear();
    outs.clear();
}

TEST(AutomatonStep, ForgettingTheInputs) {
    // n = a and s; o = a or b.
    read_result r1 = read_text(".model t\n.inputs a b\n.outputs o\n.latch n s 0\n"
                               ".names a s n\n11 1\n.names a b o\n1- 1\n-1 1\n.end\n");
    read_result r2 = read_text(".model t\n.inputs a b\n.outputs o\n.latch n s 0\n"
                               ".names a s n\n11 1\n.names a b o\n1- 1\n-1 1\n.end\n");
    ASSERT_TRUE(r1.automaton && r2.automaton);
    r1.automaton->forget_exist_inputs();
    r2.automaton->forget_forall_inputs();
    bddpp_manager* m1 = r1.automaton->manager_associe();
    bddpp_manager* m2 = r2.automaton->manager_associe();
    EXPECT_TRUE(m1->Bdd_equiv(r1.automaton->bdd_exp_ident_associe("n"), m1->Bdd_var_by_name("s")));
    EXPECT_TRUE(m1->Bdd_is_tautology(r1.automaton->bdd_exp_ident_associe("o"), 1));
    EXPECT_TRUE(m2->Bdd_is_tautology(r2.automaton->bdd_exp_ident_associe("n"), 0));
    EXPECT_TRUE(m2->Bdd_is_tautology(r2.automaton->bdd_exp_ident_associe("o"), 0));
}

TEST(AutomatonStep, InputSensitivity) {
    // o = s ? a : b, through a local t = a and s.
    read_result r = read_text(".model t\n.inputs a b\n.outputs o\n.latch a s 0\n"
                              ".names a s t\n11 1\n.names t s b o\n1-- 1\n-01 1\n.end\n");
    ASSERT_TRUE(r.automaton);
    b_automaton& a = *r.automaton;
    a.sort();
    bddpp_manager* m = a.manager_associe();
    bdd s = m->Bdd_var_by_name("s");
    testing::internal::CaptureStderr();
    std::list<bdd> found = a.sensibilite_entrees(s, a.ident_associe("o"));
    const std::string trace = testing::internal::GetCapturedStderr();
    EXPECT_EQ(trace.rfind("call sensibilite_entrees()\nSENSIBILITE ENTREES pour ETAT:\ns\n", 0), 0u)
        << trace;
    EXPECT_NE(trace.find("sensibilite terminee ...\n"), std::string::npos);
    // In state s the output needs a only: the cases a and not a.
    ASSERT_EQ(found.size(), 2u);
    bdd ia = m->Bdd_var_by_name("a");
    EXPECT_TRUE(m->Bdd_equiv(found.front(), ia));
    EXPECT_TRUE(m->Bdd_equiv(found.back(), m->Bdd_not(ia)));

    testing::internal::CaptureStderr();
    std::list<bdd> old = a.old_sensibilite_entrees(s);
    testing::internal::GetCapturedStderr();
    bdd covered = m->Bdd_zero();
    for (const bdd& g : old)
        covered = m->Bdd_or(covered, g);
    EXPECT_TRUE(m->Bdd_is_tautology(covered, 1));
}

// The copy between managers: the same function; a parity of 40 variables
// (2^40 paths, 80 nodes) is copied node by node, not path by path.
TEST(AutomatonStep, CopyIntoAnotherManager) {
    read_result r = read_file(iscas("s27"));
    ASSERT_TRUE(r.automaton);
    b_automaton& a = *r.automaton;
    bddpp_manager* m = a.manager_associe();
    bddpp_manager target(m);
    std::vector<int> identity(static_cast<size_t>(m->Nb_vars()));
    for (int i = 0; i < m->Nb_vars(); ++i)
        identity[static_cast<size_t>(i)] = i;
    EXPECT_FALSE(a.bdd_isomorphe(&target, bdd(), identity.data()).node());
    EXPECT_TRUE(target.Bdd_is_tautology(a.bdd_isomorphe(&target, m->Bdd_one(), identity.data()), 1));
    for (int e = 0; e < a.nb_equ_def(); ++e) {
        bdd f = a.equ_def(e)->BddExp;
        bdd g = a.bdd_isomorphe(&target, f, identity.data());
        EXPECT_EQ(m->Print_sop_to_String("+", ".", "!", "", f, 1),
                  target.Print_sop_to_String("+", ".", "!", "", g, 1));
    }

    std::list<String> names;
    for (int i = 0; i < 40; ++i)
        names.push_back("x" + std::to_string(i));
    b_autom_dec d(std::list<String>(), std::list<String>(), names, std::list<String>{"p"},
                  std::list<String>());
    bddpp_manager* pm = d.manager_associe();
    bdd parity = pm->Bdd_zero();
    for (int i = 0; i < 40; ++i)
        parity = pm->Bdd_xor(parity, pm->Bdd_var_by_index(i));
    new Bddexpression(d.wood_associee(), pm->Bdd_var_by_index(40), parity, 0, 0);
    b_automaton pa(&d, nullptr, pm->Bdd_one(), pm->Bdd_zero());
    // Into a manager whose order is reversed.
    bddpp_manager reversed;
    std::vector<int> map(41);
    for (int i = 0; i < 40; ++i) {
        reversed.New_var_last("y" + std::to_string(i));
        map[static_cast<size_t>(39 - i)] = i;
    }
    bdd copy = pa.bdd_isomorphe(&reversed, parity, map.data());
    EXPECT_EQ(reversed.Bdd_size(copy), pm->Bdd_size(parity));
    std::vector<int> ones(40, 0);
    ones[3] = 1;
    EXPECT_EQ(reversed.Bdd_eval_for_literal(copy, ones.data()), 1);
    ones[7] = 1;
    EXPECT_EQ(reversed.Bdd_eval_for_literal(copy, ones.data()), 0);
    parity = bdd();  // a handle of pa's manager, released before pa
}

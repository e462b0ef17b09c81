// Clean-up, loop removal, composition and equivalence observers: each
// result simulates like what it stands for (berkeley-abc for the connected
// netlists, the automata's own steps for the others).
#include <gtest/gtest.h>

#include <map>

#include "automaton_ops_tools.h"
#include "required_tools.h"

using namespace automaton_ops;

namespace {

// Runs f with both standard output and standard error captured and thrown away, and returns f's
// result; the clean-up and loop removal print reports that would otherwise fill the test log.
template <class F>
auto quiet(F f) {
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    auto r = f();
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    return r;
}

// The outputs (by name) of a run from the initial state, inputs drawn at
// random by name (one draw per name and step, so that two automata with
// the same input names see the same values).
std::vector<std::map<std::string, int>> run(b_automaton& a, int steps, uint64_t seed,
                                            const std::vector<std::string>& input_names) {
    // The equations are sorted before the first step, as every caller of the step with 0 as its
    // second argument in these tests does.
    a.sort();
    bddpp_manager* m = a.manager_associe();
    // Both vectors span every variable of the manager, laid out as states, next states, inputs,
    // outputs and locals, so output o sits at 2 * ns + ni + o.
    std::vector<int> current(static_cast<size_t>(m->Nb_vars())), next(current.size());
    a.etat_init(current.data());
    // Draws depend only on the seed, so two runs with the same seed and name list see the same
    // input values.
    bit_source bits(seed);
    std::vector<std::map<std::string, int>> trace;
    for (int t = 0; t < steps; ++t) {
        // Each name takes its draw even when the automaton has no variable of that name (x < 0);
        // skipping it would shift every later draw and desynchronise two automata whose inputs
        // differ.
        for (const std::string& name : input_names) {
            const int v = bits.next();
            const int32_t x = m->Index_var_by_name(name);
            if (x >= 0)
                current[static_cast<size_t>(x)] = v;
        }
        // A step that does not return 1 yields an empty trace, which callers reject with
        // ASSERT_FALSE(want.empty()) before comparing.
        if (a.evaluation_etat_suivant(current.data(), 0, next.data()) != 1)
            return {};
        std::map<std::string, int> outs;
        for (int o = 0; o < a.no; ++o)
            outs[a.output_names[static_cast<size_t>(o)]] =
                next[static_cast<size_t>(2 * a.ns + a.ni + o)];
        trace.push_back(outs);
        // After a successful step, next holds the whole valuation with its state part already
        // moved to the next-state values, so copying it advances one clock; the inputs are redrawn
        // at the top of the loop.
        current = next;
    }
    return trace;
}

// Converts the automaton's String names to std::string for run.
std::vector<std::string> inputs_of(const b_automaton& a) {
    return std::vector<std::string>(a.input_names.begin(), a.input_names.end());
}

// The latches and covers of a BLIF text with their signals renamed (cover
// rows untouched; the model, interface and end lines left out).
std::string rename_signals(const std::string& text,
                           const std::function<std::string(const std::string&)>& f) {
    // Renames a .names line word by word and a .latch line's input and output, keeping the initial
    // value. Cover rows and blank lines fall into the last branch and are copied unchanged. For
    // example, f mapping "G5" to "A_G5" turns ".latch G10 G5 0" into ".latch A_G10 A_G5 0". The
    // header and .end lines are dropped so that the caller can write one interface around several
    // renamed copies.
    std::istringstream in(text);
    std::ostringstream out;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (keyword == ".names") {
            out << keyword;
            for (std::string w; words >> w;)
                out << " " << f(w);
            out << "\n";
        } else if (keyword == ".latch") {
            std::string i, o, v;
            words >> i >> o >> v;
            out << ".latch " << f(i) << " " << f(o) << " " << v << "\n";
        } else if (keyword == ".model" || keyword == ".end" || keyword == ".inputs" ||
                   keyword == ".outputs") {
        } else {
            out << line << "\n";
        }
    }
    return out.str();
}

}  // namespace

// ---------------------------------------------------------------------------
// Clean-up

TEST(AutomatonCleanup, ReportAndMarks) {
    // Here o = a and b and nothing reads c, so among a, b, c, o only c should be marked 0.
    read_result r = read_text(".model t\n.inputs a b c\n.outputs o\n.names a b o\n11 1\n.end\n");
    ASSERT_TRUE(r.automaton);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The caller owns the returned marks array and frees it with delete[].
    int* marks = r.automaton->useless_clean();
    const std::string report = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(marks);
    EXPECT_EQ(std::vector<int>(marks, marks + 4), (std::vector<int>{1, 1, 0, 1}));
    delete[] marks;
    EXPECT_EQ(report,
              "useless_clean report:\n variable: c\n\n1 useless variables identified ... "
              "cancelling\n0 useless latches identified ... cancelling\n");
    // rfind with position 0 checks that the error output starts with this text.
    EXPECT_EQ(err.rfind("b_automaton::useless_clean() A CONTROLER ...\n0\n", 0), 0u) << err;

    // A forest without variables.
    const std::list<String> nothing;
    // Five empty name lists give an automaton without variables; for it useless_clean returns null
    // and prints only its header line.
    b_autom_dec d(nothing, nothing, nothing, nothing, nothing);
    b_automaton empty(&d, nullptr, bdd(), bdd());
    testing::internal::CaptureStderr();
    EXPECT_EQ(empty.useless_clean(), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "b_automaton::useless_clean() A CONTROLER ...\n");
}

// The output reads a register whose input reads a local: the register's
// equation and the local stay, the unused local goes.
TEST(AutomatonCleanup, KeepsWhatTheOutputsNeedThroughTheRegisters) {
    // o = s, s is the register fed by n = i and t, t = not j, and u = k is read by nothing.
    const char* text =
        ".model t\n.inputs i j k\n.outputs o\n.latch n s 0\n"
        ".names s o\n1 1\n.names i t n\n11 1\n.names j t\n0 1\n.names k u\n1 1\n.end\n";
    // The text is read twice because useless_clean changes r in place; original stays as the
    // reference to simulate against.
    read_result r = read_text(text), original = read_text(text);
    ASSERT_TRUE(r.automaton && original.automaton);
    b_automaton& a = *r.automaton;
    int* marks = quiet([&] { return a.useless_clean(); });
    delete[] marks;
    EXPECT_TRUE(a.bdd_exp_ident_associe("n").node());
    EXPECT_TRUE(a.bdd_exp_ident_associe("t").node());
    EXPECT_FALSE(a.bdd_exp_ident_associe("u").node());
    // The same name list goes to both runs, so each name receives the same draw in both.
    const std::vector<std::string> in = inputs_of(a);
    const auto want = run(*original.automaton, 40, 5, in);
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(run(a, 40, 5, in), want);
}

TEST(AutomatonCleanup, CleanedBenchmarksSimulateLikeTheOriginals) {
    for (const char* name : {"s27", "s298", "s386"}) {
        SCOPED_TRACE(name);
        // As above, one copy is cleaned in place and the other is kept as the reference.
        read_result r = read_file(iscas(name)), original = read_file(iscas(name));
        ASSERT_TRUE(r.automaton && original.automaton);
        int* marks = quiet([&] { return r.automaton->useless_clean(); });
        delete[] marks;
        const std::vector<std::string> in = inputs_of(*r.automaton);
        const auto want = run(*original.automaton, 60, 11, in);
        ASSERT_FALSE(want.empty());
        EXPECT_EQ(run(*r.automaton, 60, 11, in), want);
    }
}

// ---------------------------------------------------------------------------
// Loop removal

TEST(AutomatonLoops, FalseCycleExpandedOnTheInputs) {
    // x = a.y + !a.b and y = !a.x + a.c: a false cycle; both are a ? c : b.
    read_result r = read_text(
        ".model t\n.inputs a b c\n.outputs o p\n"
        ".names a y b x\n11- 1\n0-1 1\n.names a x c y\n01- 1\n1-1 1\n"
        ".names x o\n0 1\n.names y p\n0 1\n.end\n");
    ASSERT_TRUE(r.automaton);
    b_automaton& a = *r.automaton;
    const int nl = a.nl;
    std::fstream none;
    testing::internal::CaptureStdout();
    // With 0, 0 the run prints nothing on standard output, as the next check requires, so an
    // unopened stream is passed.
    EXPECT_EQ(a.make_sortable(0, 0, none), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // The created variables follow the old locals, in ascending index.
    ASSERT_GE(a.nl, nl + 4);
    // (named after the expanded equations, on a then on not a)
    for (int l = nl; l < nl + 4; ++l) {
        const std::string name = a.local_names[static_cast<size_t>(l)];
        // Offsets 0 and 2 must end in "_a", offsets 1 and 3 in "_nota".
        const std::string end = (l - nl) % 2 ? "_nota" : "_a";
        EXPECT_EQ(name.substr(name.size() - end.size()), end) << name;
    }
    for (int l = nl; l < a.nl; ++l)
        EXPECT_EQ(a.ident_associe(a.local_names[static_cast<size_t>(l)]), 2 * a.ns + a.ni + a.no + l);
    EXPECT_TRUE(a.sort().empty());
    bddpp_manager* m = a.manager_associe();
    // Bits 0, 1 and 2 of v give a, b and c. For v = 5, a = 1, b = 0 and c = 1, so a ? c : b is 1
    // and both inverted outputs o and p must be 0.
    for (int v = 0; v < 8; ++v) {
        // Every other variable starts at 2 (undetermined), so o and p must be decided from a, b
        // and c alone through the expanded equations.
        std::vector<int> current(static_cast<size_t>(m->Nb_vars()), 2), next(current.size());
        const int va = v & 1, vb = (v >> 1) & 1, vc = (v >> 2) & 1;
        current[static_cast<size_t>(a.ident_associe("a"))] = va;
        current[static_cast<size_t>(a.ident_associe("b"))] = vb;
        current[static_cast<size_t>(a.ident_associe("c"))] = vc;
        ASSERT_EQ(a.evaluation_etat_suivant(current.data(), 0, next.data()), 1);
        EXPECT_EQ(next[static_cast<size_t>(a.ident_associe("o"))], 1 - (va ? vc : vb));
        EXPECT_EQ(next[static_cast<size_t>(a.ident_associe("p"))], 1 - (va ? vc : vb));
    }
}

TEST(AutomatonLoops, WithoutCycleNothingIsAdded) {
    read_result r = read_file(iscas("s27"));
    ASSERT_TRUE(r.automaton);
    b_automaton& a = *r.automaton;
    const int nl = a.nl;
    const std::string path = temp_path("dump.txt");
    // trunc makes the dump hold only this run, so its first line can be checked.
    std::fstream dump(path, std::ios::out | std::ios::trunc);
    testing::internal::CaptureStdout();
    // With 1, 1 the run prints its trace and writes the dump; s27 has no cycle, so nl must stay
    // the same.
    EXPECT_EQ(a.make_sortable(1, 1, dump), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "call make_sortable process \n   terminated ...\n");
    dump.close();
    EXPECT_EQ(a.nl, nl);
    EXPECT_EQ(slurp(path).rfind("sorted and expanded wood:\n", 0), 0u);
    std::remove(path.c_str());
}

// ---------------------------------------------------------------------------
// Composition

// Two copies of s27, the output of the first feeding input G0 of the
// second, against the same connection written as one netlist.
TEST(AutomatonCompose, ConnectedNetlistsSimulateLikeOneNetlist) {
    // The test is skipped when berkeley-abc is not installed.
    REQUIRE_TOOLS("berkeley-abc");
    read_result r1 = read_file(iscas("s27")), r2 = read_file(iscas("s27"));
    ASSERT_TRUE(r1.automaton && r2.automaton);
    b_automaton* automata[2] = {r1.automaton.get(), r2.automaton.get()};
    String prefixes[2] = {"A", "B"};
    // "0:0 --> 1:0" reads as automaton 0, output 0, feeding automaton 1, input 0, that is the
    // first copy's G17 into the second copy's G0.
    b_automaton_connector link(0, 0, 1, 0);
    std::ostringstream shown;
    shown << link;
    EXPECT_EQ(shown.str(), "0:0 --> 1:0\n");
    // The linked ends stop being interface: B's G0 becomes the local B_G0 and A's G17 becomes the
    // local A_G17. G1 to G3 appear once, as shared inputs, and the three latches of each copy give
    // ns = 6.
    b_automaton composite(2, automata, prefixes, 1, &link);
    EXPECT_EQ(composite.input_names, (std::vector<String>{"G0", "G1", "G2", "G3"}));
    EXPECT_EQ(composite.output_names, (std::vector<String>{"G17"}));
    EXPECT_EQ(composite.local_names[0], "B_G0");
    EXPECT_EQ(composite.local_names[1], "A_G17");
    EXPECT_EQ(composite.ns, 6);

    const std::string s27 = slurp(iscas("s27"));
    const std::set<std::string> shared{"G1", "G2", "G3"};
    std::string netlist = ".model joined\n.inputs G0 G1 G2 G3\n.outputs G17\n";
    // Copy A keeps G0 and the shared inputs and prefixes everything else, including its G17.
    netlist += rename_signals(s27, [&](const std::string& s) -> std::string {
        return s == "G0" || shared.count(s) ? s : "A_" + s;
    });
    // Copy B keeps the shared inputs and G17 and prefixes the rest, so its G0 becomes B_G0, which
    // the buffer below drives from A_G17.
    netlist += rename_signals(s27, [&](const std::string& s) -> std::string {
        return shared.count(s) || s == "G17" ? s : "B_" + s;
    });
    netlist += ".names A_G17 B_G0\n1 1\n.end\n";
    const std::string path = temp_path("joined.blif");
    write_text(path, netlist);
    // 128 random valuations with seed 9, checked with the composite's own step against abc's
    // simulation of the hand-built netlist.
    EXPECT_EQ(compare_steps_with_abc(path, composite, 128, 9, own_step), "") << netlist;
    // The composite written as BLIF is the joined netlist.
    const std::string written = temp_path("composite.blif");
    write_text(written, blif_of(composite));
    // true selects dsec, a sequential check, since both netlists have latches.
    EXPECT_EQ(abc_equivalence(path, written, true), "");
    std::remove(written.c_str());
    std::remove(path.c_str());
}

TEST(AutomatonCompose, SinglePrefixedCopyAndSharedNames) {
    read_result r = read_file(iscas("s27"));
    ASSERT_TRUE(r.automaton);
    b_automaton* one[1] = {r.automaton.get()};
    String p[1] = {"p"};
    // With one automaton, no links and prefix "p", states, next states and locals take the prefix
    // while inputs and outputs keep their names; s27's first latch reads G10 into G5.
    b_automaton copy(1, one, p, 0, nullptr);
    EXPECT_EQ(copy.state_names[0], "p_G5");
    EXPECT_EQ(copy.next_state_names[0], "p_G10");
    EXPECT_EQ(copy.input_names, r.automaton->input_names);
    EXPECT_EQ(copy.output_names, r.automaton->output_names);
    for (int l = 0; l < copy.nl; ++l)
        EXPECT_EQ(copy.local_names[static_cast<size_t>(l)],
                  "p_" + r.automaton->local_names[static_cast<size_t>(l)]);
    const std::vector<std::string> in = inputs_of(copy);
    EXPECT_EQ(run(copy, 40, 2, in), run(*r.automaton, 40, 2, in));

    // Two automata defining the output y: its equation is the disjunction.
    read_result a = read_text(".model a\n.inputs x\n.outputs y\n.names x y\n1 1\n.end\n");
    read_result b = read_text(".model b\n.inputs w x\n.outputs y\n.names w x y\n10 1\n.end\n");
    b_automaton* two[2] = {a.automaton.get(), b.automaton.get()};
    String q[2] = {"a", "b"};
    b_automaton both(2, two, q, 0, nullptr);
    // Inputs are merged by name in first-seen order, so x appears once, before w.
    EXPECT_EQ(both.input_names, (std::vector<String>{"x", "w"}));
    EXPECT_EQ(both.output_names, (std::vector<String>{"y"}));
    bddpp_manager* m = both.manager_associe();
    bdd x = m->Bdd_var_by_name("x"), w = m->Bdd_var_by_name("w");
    EXPECT_TRUE(m->Bdd_equiv(both.bdd_exp_ident_associe("y"), m->Bdd_or(x, w)));
    EXPECT_TRUE(m->Bdd_is_tautology(both.assertion, 1));
}

TEST(AutomatonCompose, MergeConnectsByName) {
    read_result a = read_text(".model a\n.inputs x\n.outputs y\n.names x y\n0 1\n.end\n");
    read_result b = read_text(".model b\n.inputs y\n.outputs x\n.latch y s 1\n.names s x\n1 1\n.end\n");
    ASSERT_TRUE(a.automaton && b.automaton);
    // A null argument makes merge return null.
    EXPECT_EQ(merge(a.automaton.get(), nullptr), nullptr);
    // a's output y feeds b's input y and b's output x feeds a's input x, so nothing is left free
    // (ni = no = 0). Each side's names take the prefix inst0_ or inst1_.
    std::unique_ptr<b_automaton> c(merge(a.automaton.get(), b.automaton.get()));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->ni, 0);
    EXPECT_EQ(c->no, 0);
    EXPECT_EQ(std::vector<String>(c->local_names.begin(), c->local_names.begin() + 4),
              (std::vector<String>{"inst0_x", "inst1_y", "inst0_y", "inst1_x"}));
    bddpp_manager* m = c->manager_associe();
    EXPECT_TRUE(m->Bdd_equiv(c->bdd_exp_ident_associe("inst0_x"), m->Bdd_var_by_name("inst1_x")));
    EXPECT_TRUE(m->Bdd_equiv(c->bdd_exp_ident_associe("inst1_y"), m->Bdd_var_by_name("inst0_y")));
    // The ring toggles the register: 1, 0, 1 ...
    c->sort();
    std::vector<int> cur(static_cast<size_t>(m->Nb_vars())), next(cur.size());
    c->etat_init(cur.data());
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(cur[0], t % 2 == 0 ? 1 : 0);
        ASSERT_EQ(c->evaluation_etat_suivant(cur.data(), 0, next.data()), 1);
        cur = next;
    }
}

// ---------------------------------------------------------------------------
// Equivalence observers

TEST(AutomatonObserver, ConnectorsOfTheCommonOutputs) {
    // The common outputs are y and z; u is only in o1.
    std::list<String> o1{"y", "z", "u"}, o2{"z", "y"};
    int count = -1;
    b_automaton_connector* links = nullptr;
    std::unique_ptr<b_automaton> obs(equiv_observer(o1, o2, &count, &links));
    // Each common output gets two connectors, one from each list, so two outputs give 4.
    ASSERT_EQ(count, 4);
    std::ostringstream s;
    for (int k = 0; k < 5; ++k)
        s << links[k];
    // Automaton 0's y (position 0) and automaton 1's y (position 1) go to observer inputs 0 and 1,
    // then the two z's to inputs 2 and 3. A fifth entry of -1s ends the array, so links holds
    // count + 1 entries and the caller frees it with delete[].
    EXPECT_EQ(s.str(), "0:0 --> 2:0\n1:1 --> 2:1\n0:1 --> 2:2\n1:0 --> 2:3\n-1:-1 --> -1:-1\n");
    delete[] links;
    EXPECT_EQ(obs->input_names,
              (std::vector<String>{"equiv_observer_autom1_y", "equiv_observer_autom2_y",
                                   "equiv_observer_autom1_z", "equiv_observer_autom2_z"}));
    EXPECT_EQ(obs->output_names, (std::vector<String>{"equiv"}));

    // With no output in common, count is 0 and equiv is constantly 1.
    std::list<String> none{"q"};
    std::unique_ptr<b_automaton> empty(equiv_observer(o1, none, &count, &links));
    EXPECT_EQ(count, 0);
    delete[] links;
    EXPECT_TRUE(empty->manager_associe()->Bdd_is_tautology(empty->bdd_exp_ident_associe("equiv"), 1));
}

TEST(AutomatonObserver, SelfKeepsEquivAndAMutantDropsItWhenAnOutputFirstDiffers) {
    const std::string s27 = slurp(iscas("s27"));
    // One cover of a register's logic changed: the outputs differ later.
    std::string mutant_text = s27;
    // The cover of G13 goes from "00 1" (not G2 and not G12) to "0- 1" (not G2); the assertion
    // first checks that the row is present.
    const std::string row = ".names G2 G12 G13\n00 1\n";
    ASSERT_NE(mutant_text.find(row), std::string::npos);
    mutant_text.replace(mutant_text.find(row), row.size(), ".names G2 G12 G13\n0- 1\n");
    read_result a = read_text(s27), b = read_text(s27), mutant = read_text(mutant_text);
    ASSERT_TRUE(a.automaton && b.automaton && mutant.automaton);
    const std::vector<std::string> in = inputs_of(*a.automaton);

    std::unique_ptr<b_automaton> same(observateur_equivalence(a.automaton.get(), b.automaton.get()));
    ASSERT_TRUE(same);
    // A null automaton gives a null observer.
    EXPECT_EQ(observateur_equivalence(nullptr, b.automaton.get()), nullptr);
    EXPECT_EQ(same->output_names, (std::vector<String>{"equiv"}));
    EXPECT_EQ(same->input_names, a.automaton->input_names);
    // The observer constrains nothing: the assertion is the automata's own.
    std::vector<int> any(static_cast<size_t>(same->manager_associe()->Nb_vars()), 2);
    EXPECT_EQ(same->verifie_assertion(any.data()), 1);
    // s27 against its own copy keeps equiv at 1 on every one of the 80 steps.
    const auto trace = run(*same, 80, 4, in);
    ASSERT_EQ(trace.size(), 80u);
    for (const auto& step : trace)
        EXPECT_EQ(step.at("equiv"), 1);

    // The first step where the mutant's output differs.
    const auto want = run(*a.automaton, 80, 4, in);
    const auto got = run(*mutant.automaton, 80, 4, in);
    size_t first = 0;
    // first is the first step where the mutant's outputs differ from s27's under the same draws.
    while (first < want.size() && want[first] == got[first])
        ++first;
    ASSERT_LT(first, want.size()) << "the mutant never differs";
    // first must be above 0, so that the observer's 1s before the difference are actually tested.
    ASSERT_GT(first, 0u);
    std::unique_ptr<b_automaton> diff(
        observateur_equivalence(a.automaton.get(), mutant.automaton.get()));
    const auto seen = run(*diff, 80, 4, in);
    ASSERT_EQ(seen.size(), 80u);
    // equiv must be 1 on each step before first and 0 at first; later steps are not checked.
    for (size_t t = 0; t <= first; ++t)
        EXPECT_EQ(seen[t].at("equiv"), t < first ? 1 : 0) << "step " << t;
}

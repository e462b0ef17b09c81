// The Boolean automaton: its declarations and variable indices, accessors
// and their range checks, the dump, dating, assertion and renaming.
#include <gtest/gtest.h>

#include <sstream>

#include "blif_test_util.h"

namespace {

using blif_test::read_result;

// Reads a netlist with stderr captured and thrown away, so reader messages stay out of the test
// log; the zero result is still required, and the text is shown on failure.
read_result quiet_read(const std::string& text) {
    testing::internal::CaptureStderr();
    read_result r = blif_test::read_text(text);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(r.result, 0) << text;
    return r;
}

// One latch from n to s with initial value 1, local t = a and not s, next state n = t or b, output
// x = a and b; the inputs are declared b then a, so the sort order of the inputs shows.
const char* const with_latch =
    ".model m\n.inputs b a\n.outputs x\n.latch n s 1\n"
    ".names a s t\n10 1\n.names t b n\n1- 1\n-1 1\n.names a b x\n11 1\n.end\n";

// Indices run state variables, then next-state variables, inputs, outputs and locals. A set gives
// its names sorted, so here s1=0, s2=1, n1=2, n2=3, a=4, b=5, c=6, y=7, l=8.
TEST(BAutomaton, DeclarationsFixTheIndices) {
    b_autom_dec d({"s1", "s2"}, {"n1", "n2"}, std::set<String>{"b", "a", "c"},
                  std::set<String>{"y"}, std::set<String>{"l"});
    EXPECT_EQ(d.ns, 2);
    EXPECT_EQ(d.ni, 3);
    EXPECT_EQ(d.input_names, (std::vector<String>{"a", "b", "c"}));
    const char* order[] = {"s1", "s2", "n1", "n2", "a", "b", "c", "y", "l"};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(d.ident_associe(String(order[i])), i) << order[i];
    EXPECT_EQ(d.ident_associe(String("nothing")), -1);
    // Name, BDD variable and index convert both ways: the BDD of "c" maps back to "c", and the BDD
    // of "y" to index 7.
    EXPECT_EQ(d.nom_ident_associe(d.bdd_ident_associe("c")), "c");
    EXPECT_EQ(d.ident_associe(d.bdd_ident_associe("y")), 7);
    // add_ident appends a local after l, so k takes index 9 and the manager holds 10 variables.
    d.add_ident("k");
    d.add_ident("a");  // already a variable: nothing
    EXPECT_EQ(d.nl, 2);
    EXPECT_EQ(d.local_names, (std::vector<String>{"l", "k"}));
    EXPECT_EQ(d.ident_associe(String("k")), 9);
    EXPECT_EQ(d.manager_associe()->Nb_vars(), 10);

    // The list constructor keeps the declared order, and with no state variables b takes index 0.
    b_autom_dec lists({}, {}, std::list<String>{"b", "a"}, std::list<String>{}, std::list<String>{});
    EXPECT_EQ(lists.input_names, (std::vector<String>{"b", "a"}));
    EXPECT_EQ(lists.ident_associe(String("b")), 0);
}

// Unequal counts of state and next-state names exit with status 1, and the message says which
// constructor, sets or lists, refused them.
TEST(BAutomatonDeathTest, DeclarationsRefuseBadTables) {
    EXPECT_EXIT(b_autom_dec({"s"}, {}, std::set<String>{}, std::set<String>{}, std::set<String>{}),
                testing::ExitedWithCode(1), "Parameters error in b_autom_dec::b_autom_dec\\(sets\\)");
    EXPECT_EXIT(b_autom_dec({}, {"n"}, std::list<String>{}, std::list<String>{}, std::list<String>{}),
                testing::ExitedWithCode(1), "Parameters error in b_autom_dec::b_autom_dec\\(lists\\)");
    // a name given twice would move every later index
    EXPECT_EXIT(b_autom_dec({"s"}, {"n"}, std::set<String>{"a"}, std::set<String>{"s"},
                            std::set<String>{}),
                testing::ExitedWithCode(1), "name \"s\" given twice");
}

// In with_latch the indices are s=0, n=1, a=2, b=3, x=4, t=5, and the inputs are sorted to a, b.
// num_local returns -1 for x because x is an output and not a local.
TEST(BAutomaton, AccessorsAndRangeChecks) {
    read_result r = quiet_read(with_latch);
    b_automaton& a = *r.automaton;
    EXPECT_EQ(a.nb_state_vars(), 1);
    EXPECT_EQ(a.nb_inputs(), 2);
    EXPECT_EQ(a.nb_outputs(), 1);
    EXPECT_EQ(a.nb_locals(), 1);
    EXPECT_EQ(a.nom_state_var(0), "s");
    EXPECT_EQ(a.nom_next_state_var(0), "n");
    EXPECT_EQ(a.nom_input(1), "b");
    EXPECT_EQ(a.nom_local(0), "t");
    EXPECT_EQ(a.nom_associe(2), "a");
    EXPECT_EQ(a.num_input("b"), 1);
    EXPECT_EQ(a.num_output("x"), 0);
    EXPECT_EQ(a.num_local("x"), -1);
    EXPECT_EQ(a.nb_equ_def(), 3);
    EXPECT_EQ(a.equ_def(0)->name, "n");
    EXPECT_EQ(a.equ_def(2)->name, "t");
    // The equations are those of n, x and t only, so an input such as a gets the empty bdd.
    EXPECT_EQ(a.bdd_exp_ident_associe("a"), bdd());  // an input has no equation

    // Each row pairs an accessor with an index outside its range (one state variable, two inputs,
    // one output, one local). The accessor must return "?" and print exactly its French error line
    // to stderr.
    struct row {
        String (b_automaton::*get)(int) const;
        int index;
        const char* message;
    };
    for (const row& c : std::vector<row>{
             {&b_automaton::nom_output, 1, "dans b_automaton::nom_output() : indice hors limite !\n"},
             {&b_automaton::nom_input, -1, "dans b_automaton::nom_input() : indice hors limite !\n"},
             {&b_automaton::nom_state_var, 1,
              "dans b_automaton::nom_state_var() : indice hors limite !\n"},
             {&b_automaton::nom_next_state_var, 5,
              "dans b_automaton::nom_next_state_var() : indice hors limite !\n"},
             {&b_automaton::nom_local, 1, "dans b_automaton::nom_local() : indice hors limite !\n"}}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ((a.*c.get)(c.index), "?");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    }

    // Renaming with a bad index prints the same kind of line, one per call, in call order.
    testing::internal::CaptureStderr();
    a.change_nom_input(2, "z");
    a.change_nom_output(-1, "z");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "dans b_automaton::change_nom_input() : indice hors limite !\n"
              "dans b_automaton::change_nom_output() : indice hors limite !\n");
    // Only the output's listed name changes; ident_associe still finds the variable under "x" at
    // index 4.
    a.change_nom_output(0, "renamed");
    EXPECT_EQ(a.outputs_list(), (std::list<String>{"renamed"}));
    EXPECT_EQ(a.ident_associe(String("x")), 4);  // the variable keeps its name
}

// The dump prints inputs sorted (a, b although b comes first in the text), an empty initial part,
// assertion 1 and invariant 0. With no state variables, a has index 0.
TEST(BAutomaton, DumpWithoutLatches) {
    read_result r = quiet_read(".model m\n.inputs b a\n.outputs x\n.names a b x\n11 1\n.end\n");
    std::ostringstream s;
    s << *r.automaton;
    EXPECT_EQ(s.str(),
              "inputs a, b;\n\n"
              "outputs x;\n\n"
              "initial \n\n"
              "definitions\n"
              "x = a and b;\n\n"
              "assertion 1;\n\n"
              "invariant 0;\n\n");
    EXPECT_EQ(r.automaton->ident_associe(String("a")), 0);
}

// A latch adds the "state s:n:1" line, the locals line and an initial line built from the latch
// value. Definitions come in index order n, x, t.
TEST(BAutomaton, DumpWithALatch) {
    read_result r = quiet_read(with_latch);
    std::ostringstream s;
    s << *r.automaton;
    EXPECT_EQ(s.str(),
              "state s:n:1;\n\n"
              "inputs a, b;\n\n"
              "outputs x;\n\n"
              "locals t;\n\n"
              "initial \n"
              "n' = 1\n\n"
              "definitions\n"
              "n = b or t;\n"
              "x = a and b;\n"
              "t = not s and a;\n\n"
              "assertion 1;\n\n"
              "invariant 0;\n\n");
}

// nb_levels stays 0 until sort runs. For this acyclic netlist sort returns an empty list. The
// lambda gathers each variable's EarlyDate (-1 where there is no expression), then the LateDate
// values, so that the test can show a second sort leaves every date and the level count unchanged.
TEST(BAutomaton, SortDatesOnceAndAgain) {
    read_result r = quiet_read(with_latch);
    b_automaton& a = *r.automaton;
    EXPECT_EQ(a.nb_levels, 0);
    EXPECT_TRUE(a.sort().empty());
    Bddexpressionwood* w = a.wood_associee();
    auto dates = [&] {
        std::vector<int32_t> d;
        for (int32_t i = 0; i < w->Nb_bdd_vars(); ++i)
            d.push_back(w->Exp_table()[i] ? w->Exp_table()[i]->EarlyDate : -1);
        d.insert(d.end(), w->LateDate.begin(), w->LateDate.begin() + w->Nb_bdd_vars());
        return d;
    };
    const std::vector<int32_t> once = dates();
    const int levels = a.nb_levels;
    EXPECT_EQ(levels, 3);  // t, then n
    // n needs t, and t needs a and s, so n is dated after t, here at 2.
    EXPECT_EQ(w->exp_by_bddname("n")->EarlyDate, 2);
    a.sort();
    EXPECT_EQ(dates(), once);
    EXPECT_EQ(a.nb_levels, levels);
}

// x = a and y, y = not x forms a loop. With a=0, x=1, y=2, sort returns the indices 1 and 2 of the
// loop.
TEST(BAutomaton, CombinationalCycleIsListed) {
    read_result r = quiet_read(".model m\n.inputs a\n.outputs x\n"
                               ".names a y x\n11 1\n.names x y\n0 1\n.end\n");
    const std::list<int32_t> loops = r.automaton->sort();
    EXPECT_EQ(loops, (std::list<int32_t>{1, 2}));
}

TEST(BAutomaton, AssertionTextsAndRendering) {
    read_result r = quiet_read(with_latch);
    b_automaton& a = *r.automaton;
    bddpp_manager* m = a.manager_associe();
    const bdd na = m->Bdd_not(a.bdd_ident_associe("a"));
    // change_assertion parses the text into a BDD over the automaton's variables. On a parse error
    // it prints a message, and the assertion is then the constant one.
    a.change_assertion("a and not b");
    EXPECT_EQ(a.assertion, m->Bdd_and(a.bdd_ident_associe("a"), m->Bdd_not(a.bdd_ident_associe("b"))));
    testing::internal::CaptureStderr();
    a.change_assertion("a and b c");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Error in parsing assertion ...\n"),
              std::string::npos);
    EXPECT_EQ(a.assertion, m->Bdd_one());

    // bddtoString puts a leading space before the text, and putbdd writes the same text without
    // it.
    EXPECT_EQ(a.bddtoString(na, 0), " not a");
    std::ostringstream s;
    a.putbdd(na, s, 0);
    EXPECT_EQ(s.str(), "not a");
}

TEST(BAutomaton, ReverseOutputAndUserTypes) {
    read_result r = quiet_read(with_latch);
    b_automaton& a = *r.automaton;
    bddpp_manager* m = a.manager_associe();
    const bdd before = a.bdd_exp_ident_associe("x");
    // reverse_output negates the output's equation in place.
    a.reverse_output(0);
    EXPECT_EQ(a.bdd_exp_ident_associe("x"), m->Bdd_not(before));
    a.reverse_output(1);  // no such output: nothing
    Bddexpressionwood* w = a.wood_associee();
    // The user type is 1 for the next-state variable n and the output x, and 0 for the local t.
    EXPECT_EQ(w->exp_by_bddname("n")->getUserType(), 1);
    EXPECT_EQ(w->exp_by_bddname("x")->getUserType(), 1);
    EXPECT_EQ(w->exp_by_bddname("t")->getUserType(), 0);
}

}  // namespace

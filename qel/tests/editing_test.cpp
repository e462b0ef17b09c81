// Editing of the file object: appends, removals with their renumbering,
// replacements and the layout operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "qel_test_util.h"

namespace {

using qel_test::graph;

// The transitions as "source>target:guard" texts.
std::vector<String> transitions_of(qel_tpen_fichier& f) {
    // The graph helper names guards after their transition index (t0, t1, ...), so the guard shows
    // which original transition survived a renumbering.
    std::vector<String> out;
    for (int j = 0; j < f.nbr_transitions(); ++j) {
        const qel_tpen_transition& t = f.ma_table_transitions()[j];
        out.push_back(std::to_string(t.mon_ident_etat_amont()) + ">" +
                      std::to_string(t.mon_ident_etat_aval()) + ":" + t.ma_receptivite());
    }
    return out;
}

TEST(QelEditing, AddFinEtatAddsItsOwnComponent) {
    // Components are computed first; the appended state is joined to nothing, so it becomes its
    // own component {3} while {0,1} and {2} are kept.
    auto f = graph(3, 3, {{0, 1}});
    f->update_simple_connexite();
    const String name = "new";
    f->add_fin_etat(qel_tpen_etat(1, &name, 0.0, 0.0, qel_run_instance(), nullptr));
    EXPECT_EQ(f->nbr_etats(), 4);
    EXPECT_EQ(f->composantes_connexes(), (std::list<std::list<int>>{{0, 1}, {2}, {3}}));
    EXPECT_EQ(f->nom_etat(3), "new");
}

TEST(QelEditing, AddFinTransitionRegistersInItsStates) {
    auto f = graph(3, 3, {});
    // A transition from -1 has no source state, so only the pre list of its target records it; the
    // second transition is recorded in both of its states and joins states 0 and 2 into one
    // component.
    f->add_fin_transition(qel_tpen_transition(-1, 2, 0.0, 0.0));
    EXPECT_EQ(f->ma_table_etats()[2].mes_transitions_pre(), (std::list<int>{0}));
    EXPECT_TRUE(f->ma_table_etats()[2].mes_transitions_post().empty());
    f->add_fin_transition(qel_tpen_transition(2, 0, 0.0, 0.0));
    EXPECT_EQ(f->ma_table_etats()[2].mes_transitions_post(), (std::list<int>{1}));
    EXPECT_EQ(f->ma_table_etats()[0].mes_transitions_pre(), (std::list<int>{1}));
    EXPECT_EQ(f->composantes_connexes(), (std::list<std::list<int>>{{0, 2}, {1}}));
}

// Appending a copy of one of the file's own transitions, below the capacity
// and when the table has to grow.
TEST(QelEditing, AddFinTransitionOfAnOwnTransition) {
    // Transition 3 runs the other way (1 to 0) so its copy can be told apart; the argument is a
    // reference into the very table that receives it, and both counts must give the copy the next
    // index and add it to the lists of both its states.
    for (int count : {7, 8}) {
        std::vector<std::pair<int, int>> pairs(static_cast<size_t>(count), {0, 1});
        pairs[3] = {1, 0};
        auto f = graph(0, 2, pairs);
        f->add_fin_transition(f->ma_table_transitions()[3]);
        ASSERT_EQ(f->nbr_transitions(), count + 1) << count;
        EXPECT_EQ(transitions_of(*f).back(), "1>0:t3") << count;
        EXPECT_EQ(f->ma_table_etats()[1].mes_transitions_post(), (std::list<int>{3, count}));
        EXPECT_EQ(f->ma_table_etats()[0].mes_transitions_pre(), (std::list<int>{3, count}));
    }
}

TEST(QelEditing, AppendsKeepCallOrder) {
    qel_tpen_fichier f;
    f.add_fin_input(qel_declaration_variables("bool", "a"));
    f.add_fin_input(qel_declaration_variables("bool", "a"));  // no check on names
    f.add_fin_local(qel_declaration_variables("int", "l"));
    f.add_fin_output(qel_declaration_variables("bool", "o"));
    f.add_fin_action("x");
    f.add_fin_pre(qel_declaration_pres("p", "o", "---"));
    f.add_fin_progs_externes(qel_declaration_progs("d", "f", "m", {}, {}, {}));
    // Duplicate input names are both kept, giving 2 inputs.
    EXPECT_EQ(f.nbr_inputs(), 2);
    EXPECT_EQ(f.nom_local(0), "l");
    EXPECT_EQ(f.nom_output(0), "o");
    EXPECT_EQ(f.action(0), "x");
    EXPECT_EQ(f.nom_module_prog_externe(0), "m");
}

TEST(QelEditing, SupEtatRemovesItsTransitionsAndRenumbers) {
    // Removing state 1 drops every transition touching it (0>1 and 1>2); the states above it move
    // down by one, so s2 becomes state 1, and the remaining transitions are renumbered 0, 1 and 2
    // while keeping their guards.
    auto f = graph(0, 4, {{-1, 0}, {0, 1}, {1, 2}, {2, 2}, {3, 2}});
    f->sup_etat(1);
    EXPECT_EQ(f->nbr_etats(), 3);
    EXPECT_EQ(f->nom_etat(1), "s2");
    EXPECT_EQ(transitions_of(*f), (std::vector<String>{"-1>0:t0", "1>1:t3", "2>1:t4"}));
    // Old state 2 had the loop and the transition from 3 as incoming and the loop as outgoing;
    // after renumbering these are transitions 1 and 2, and 1.
    EXPECT_EQ(f->ma_table_etats()[1].mes_transitions_pre(), (std::list<int>{1, 2}));
    EXPECT_EQ(f->ma_table_etats()[1].mes_transitions_post(), (std::list<int>{1}));
    // The removal does not shrink the capacity, which stays at 8.
    EXPECT_EQ(f->capacite_transitions(), 8);
}

TEST(QelEditing, OutOfRangeRemovalsChangeNothing) {
    // There are five states and one transition, so state 5 and transitions 1 and -1 are out of
    // range; each refused removal writes one error line.
    auto f = graph(0, 5, {{0, 1}});
    const String before = qel_test::qel_text(*f);
    const int32_t signature = f->modif_signature();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    testing::internal::CaptureStderr();
    f->sup_etat(5);
    f->sup_transition(1);
    f->sup_transition(-1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERROR in qel_tpen_fichier::sup_etat: out of range\n"
              "ERROR in qel_tpen_fichier::sup_transition: out of range\n"
              "ERROR in qel_tpen_fichier::sup_transition: out of range\n");
    // There are no outputs or actions, no transition 3 and no state 9, so these calls are refused
    // without a message.
    testing::internal::CaptureStderr();
    f->sup_output(0);
    f->sup_action(0);
    f->replace_transition(3, qel_tpen_transition());
    f->homogenise_boucles_etat(9);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Neither the modification signature nor the written text changes after any of the refused
    // calls.
    EXPECT_EQ(f->modif_signature(), signature);
    EXPECT_EQ(qel_test::qel_text(*f), before);
}

TEST(QelEditing, SupTransitionRenumbersTheLists) {
    // Removing transition 0 moves the other two down one index; state 0 keeps them as incoming
    // (old 1 and 2 become 0 and 1) and the loop as outgoing.
    auto f = graph(0, 2, {{0, 1}, {1, 0}, {0, 0}});
    f->sup_transition(0);
    EXPECT_EQ(transitions_of(*f), (std::vector<String>{"1>0:t1", "0>0:t2"}));
    EXPECT_EQ(f->ma_table_etats()[0].mes_transitions_pre(), (std::list<int>{0, 1}));
    EXPECT_EQ(f->ma_table_etats()[0].mes_transitions_post(), (std::list<int>{1}));
}

TEST(QelEditing, SupOutput) {
    qel_tpen_fichier f;
    for (const char* o : {"a", "b", "c"})
        f.add_fin_output(qel_declaration_variables("bool", o));
    // Later outputs move down, so c takes index 1.
    f.sup_output(1);
    ASSERT_EQ(f.nbr_outputs(), 2);
    EXPECT_EQ(f.nom_output(1), "c");
}

TEST(QelEditing, SupActionRenumbersAndReversesPerStep) {
    struct Case {
        int removed;
        std::list<int> state_actions;
        std::vector<String> table;
        std::list<int> expected;
    };
    const std::vector<String> abc = {"A", "B", "C"}, abcd = {"A", "B", "C", "D"};
    const Case cases[] = {
        {0, {0, 2}, {"B", "C"}, {0, 1}},               // two steps: order kept
        {1, {0, 2}, {"A", "C"}, {1, 0}},               // one step: reversed
        {2, {1, 0}, {"A", "B"}, {1, 0}},               // last action: no step
        {1, {3, 0, 2}, {"A", "C", "D"}, {2, 0, 1}},    // two steps on four actions
        {0, {1, 2, 3}, {"B", "C", "D"}, {2, 1, 0}},    // three steps
    };
    // References above the removed action drop by one, and the list is reversed once per action
    // after the removed one. Tracing the fourth case: in {3,0,2}, removing action 1 of four turns
    // 3 into 2 and 2 into 1, and the two reversals keep the order, giving {2,0,1}.
    for (const Case& c : cases) {
        auto f = graph(0, 1, {{0, 0}});
        // Two expected names means three actions before the removal, so the size of the case's
        // table picks which list to load.
        for (const String& a : c.table.size() == 2 ? abc : abcd)
            f->add_fin_action(a);
        for (int a : c.state_actions)
            f->ma_table_etats()[0].add_action(a);
        // The transition gets the same list as the state, so both kinds of reference are checked
        // against one expectation.
        f->ma_table_transitions()[0].modif_actions(c.state_actions);
        f->sup_action(c.removed);
        EXPECT_EQ(f->ma_table_etats()[0].mes_actions(), c.expected) << c.removed;
        EXPECT_EQ(f->ma_table_transitions()[0].mes_actions(), c.expected) << c.removed;
        ASSERT_EQ(f->nbr_actions(), int(c.table.size()));
        for (size_t k = 0; k < c.table.size(); ++k)
            EXPECT_EQ(f->action(int(k)), c.table[k]);
    }
}

// Removing unused actions in one pass gives what removing them one by one,
// highest first, gives.
TEST(QelEditing, InternalRajActionsMatchesRemovalsOneByOne) {
    // Each entry lists which of seven actions are referenced; {} uses none, and {5,5,1} repeats
    // one.
    const std::vector<std::vector<int>> uses = {{0, 3}, {1}, {4, 2, 0}, {}, {5, 5, 1}, {2, 6, 0, 4}};
    for (const auto& used : uses) {
        std::unique_ptr<qel_tpen_fichier> f[2] = {graph(0, 2, {{0, 1}}), graph(0, 2, {{0, 1}})};
        for (auto& g : f) {
            for (const char* a : {"A", "B", "C", "D", "E", "F", "G"})
                g->add_fin_action(a);
            for (int a : used)
                g->ma_table_etats()[1].add_action(a);
            // The transition gets the list reversed, so its order differs from the state's.
            g->ma_table_transitions()[0].modif_actions(std::list<int>(used.rbegin(), used.rend()));
        }
        f[0]->internal_raj_actions();
        // Removing from the highest index down keeps the lower indices that are still to be
        // removed valid.
        for (int a = 6; a >= 0; --a)
            if (std::find(used.begin(), used.end(), a) == used.end())
                f[1]->sup_action(a);
        // Whole-file texts are compared, so the states, the transitions and the action table must
        // all agree.
        EXPECT_EQ(qel_test::qel_text(*f[0]), qel_test::qel_text(*f[1]));
        // Every reference still names the same text.
        std::list<String> texts;
        for (int a : f[0]->ma_table_etats()[1].mes_actions())
            texts.push_back(f[0]->action(a));
        std::list<String> expected;
        for (int a : used)
            expected.push_back(String(1, char('A' + a)));
        // Sorting drops the order, which the renumbering may reverse, so only the set of named
        // texts is compared.
        texts.sort();
        expected.sort();
        EXPECT_EQ(texts, expected);
    }
}

TEST(QelEditing, InternalRajActionsExample) {
    // A and D are used and B and C are not; after the pass only A and D remain, and D's reference
    // moves from 3 to 1.
    auto f = graph(0, 2, {});
    for (const char* a : {"A", "B", "C", "D"})
        f->add_fin_action(a);
    f->ma_table_etats()[0].add_action(0);
    f->ma_table_etats()[1].add_action(3);
    f->internal_raj_actions();
    ASSERT_EQ(f->nbr_actions(), 2);
    EXPECT_EQ(f->action(1), "D");
    EXPECT_EQ(f->ma_table_etats()[1].mes_actions(), (std::list<int>{1}));
}

TEST(QelEditing, ReplaceTransitionKeepsItsStates) {
    auto f = graph(0, 2, {{0, 1}});
    // A replacement with the same source and target is accepted, and its guard is taken.
    qel_tpen_transition same(0, 1, 0.0, 0.0);
    same.modif_receptivite("new");
    f->replace_transition(0, same);
    EXPECT_EQ(f->receptivite_transition(0), "new");
    // A new source or a new target is refused, each with its own message, and the stored guard
    // stays "new".
    const struct {
        qel_tpen_transition t;
        const char* err;
    } refused[] = {
        {qel_tpen_transition(1, 1, 0.0, 0.0),
         "probleme interne dans qel_tpen_fichier::replace_transition() sur l'etat amont\n"},
        {qel_tpen_transition(0, 0, 0.0, 0.0),
         "probleme interne dans qel_tpen_fichier::replace_transition() sur l'etat aval\n"},
    };
    for (const auto& r : refused) {
        testing::internal::CaptureStderr();
        f->replace_transition(0, r.t);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), r.err);
        EXPECT_EQ(f->receptivite_transition(0), "new");
    }
}

TEST(QelEditing, ReplaceActionInStatesAndTransitions) {
    auto f = graph(0, 1, {{0, 0}});
    f->ma_table_etats()[0].add_action(1);
    f->ma_table_etats()[0].add_action(2);
    f->ma_table_transitions()[0].modif_actions({2, 3});
    // Action 2 becomes 5 in both lists; the expectations also fix the resulting order, {5,1} for
    // the state and {3,5} for the transition.
    f->replace_action(2, 5);
    EXPECT_EQ(f->ma_table_etats()[0].mes_actions(), (std::list<int>{5, 1}));
    EXPECT_EQ(f->ma_table_transitions()[0].mes_actions(), (std::list<int>{3, 5}));
}

TEST(QelEditing, NormaliseDiametreEtats) {
    const String body = "Star: NS: \"a\" 0 0 : 0 : , NS: \"b\" 0 0 : 1 : , NS: \"c\" 0 0; "
                        "Transition: ;";
    const String runs = "Run: \"p/f\": seventeen_letters, \"p/g\": abc;";
    const String header = "Type: ; Input: ; Sensor: ; Output: ; Local: ; Variable: ; " + runs +
                          " Function: ; Constant: ; Action: ; ";
    auto pallido = qel_test::read_text("Name: m : pallido_model:; " + header + body);
    ASSERT_TRUE(pallido.file) << pallido.err;
    const qel_tpen_etat* s = pallido.file->ma_table_etats();
    // In the pallido model, state a gets 17/3.4 = 5, the length of seventeen_letters divided by
    // 3.4, while the state for abc gets 1.0 rather than 3/3.4, as does the state without a run.
    EXPECT_DOUBLE_EQ(s[0].mon_diametre(), 17 / 3.4);
    EXPECT_EQ(s[1].mon_diametre(), 1.0);
    EXPECT_EQ(s[2].mon_diametre(), 1.0);
    auto basic = qel_test::read_text("Name: m : basic_model:; " + header + body);
    ASSERT_TRUE(basic.file);
    // In a basic model, even the state with the long run name has a diameter of 1.0.
    EXPECT_EQ(basic.file->ma_table_etats()[0].mon_diametre(), 1.0);
    // A state without run keeps its diameter in a pallido model.
    pallido.file->ma_table_etats()[2].change_mon_diametre(3);
    pallido.file->normalise_diametre_etats();
    EXPECT_EQ(pallido.file->ma_table_etats()[2].mon_diametre(), 3);
}

TEST(QelEditing, HomogeniseBouclesEtat) {
    const String name = "s";
    auto f = std::make_unique<qel_tpen_fichier>();
    // One state centred at (10, 10) with one self-loop that carries four coordinates, that is, two
    // bend points.
    f->add_fin_etat(qel_tpen_etat(1, &name, 10.0, 10.0, qel_run_instance(), nullptr));
    f->add_fin_transition(qel_tpen_transition(0, 0, 1, {0, 0, 0, 0}, 0.0, 0.0));
    f->homogenise_boucles_etat(0);
    const qel_tpen_transition& one = f->ma_table_transitions()[0];
    // The label goes 1.2 to the right of the centre at the same height, and the bend points sit at
    // 10 ± 0.7071 on each axis, giving points (10.7071, 10.7071) and (10.7071, 9.2929).
    EXPECT_DOUBLE_EQ(one.posx_receptivite(), 11.2);
    EXPECT_EQ(one.posy_receptivite(), 10);
    const std::list<double> lp = one.liste_positions();
    const std::vector<double> p(lp.begin(), lp.end());
    ASSERT_EQ(p.size(), 4u);
    EXPECT_NEAR(p[0], 10.7071, 1e-4);
    EXPECT_NEAR(p[1], 10.7071, 1e-4);
    EXPECT_NEAR(p[2], 10.7071, 1e-4);
    EXPECT_NEAR(p[3], 9.2929, 1e-4);

    f->add_fin_transition(qel_tpen_transition(0, 0, 1, {0, 0, 0, 0}, 0.0, 0.0));
    // A second loop on the same state spreads the two loops: its label goes 1.2 to the left, and
    // the first loop's points move to new positions.
    f->homogenise_boucles_etat(0);
    const qel_tpen_transition& second = f->ma_table_transitions()[1];
    EXPECT_NEAR(second.posx_receptivite(), 8.8, 1e-4);
    EXPECT_NEAR(second.posy_receptivite(), 10.000111, 1e-6);
    const std::list<double> lq = f->ma_table_transitions()[0].liste_positions();
    const std::vector<double> q(lq.begin(), lq.end());
    EXPECT_NEAR(q[0], 10.8090, 1e-4);
    EXPECT_NEAR(q[1], 9.4122, 1e-4);
    EXPECT_NEAR(q[2], 10.8090, 1e-4);
    EXPECT_NEAR(q[3], 10.5878, 1e-4);

    // A loop without bend points gets its label and the two error lines per point.
    auto g = std::make_unique<qel_tpen_fichier>();
    // A loop built without coordinates has no points to move, so each of its two points gets an
    // error line, yet the label is still placed at 11.2.
    g->add_fin_etat(qel_tpen_etat(1, &name, 10.0, 10.0, qel_run_instance(), nullptr));
    g->add_fin_transition(qel_tpen_transition(0, 0, 0.0, 0.0));
    testing::internal::CaptureStderr();
    g->homogenise_boucles_etat(0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "probleme dans qel_tpen_transition:: modif_coords_point();\npoint 0 non trouve ...\n"
              "probleme dans qel_tpen_transition:: modif_coords_point();\npoint 1 non trouve ...\n");
    EXPECT_DOUBLE_EQ(g->ma_table_transitions()[0].posx_receptivite(), 11.2);
}

TEST(QelEditing, AddBootstate) {
    auto f = graph(0, 2, {{-1, 0}, {0, 1}});
    // The boot state is appended as state 2; the entry transition from -1 now targets it, and a
    // new transition from it to the old initial state 0, with guard "1", is added at the end.
    f->add_bootstate();
    ASSERT_EQ(f->nbr_etats(), 3);
    EXPECT_EQ(f->nom_etat(2), "bootstate");
    EXPECT_EQ(transitions_of(*f), (std::vector<String>{"-1>2:t0", "0>1:t1", "2>0:1"}));
    EXPECT_EQ(f->ma_table_etats()[2].mes_transitions_pre(), (std::list<int>{0}));
    EXPECT_EQ(f->ma_table_etats()[2].mes_transitions_post(), (std::list<int>{2}));
    EXPECT_EQ(f->ma_table_etats()[0].mes_transitions_pre(), (std::list<int>{2}));
    // The added transition gets type 1.
    EXPECT_EQ(f->ma_table_transitions()[2].mon_type_trans(), 1);
}

TEST(QelEditingDeathTest, AddBootstateEndsTheProcess) {
    // Both failures end the process with code 1: the first for a graph built with 3 as its first
    // argument, the second when no transition starts at -1.
    EXPECT_EXIT(graph(3, 1, {{-1, 0}})->add_bootstate(), testing::ExitedWithCode(1),
                "ERROR: adding a boot state is not implemented about this model ...");
    EXPECT_EXIT(graph(0, 1, {{0, 0}})->add_bootstate(), testing::ExitedWithCode(1),
                "ERROR: no initial state found !");
}

}  // namespace

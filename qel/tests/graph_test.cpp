// States and transitions.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <sstream>

#include "qel_norm.h"

namespace {

// A state with an empty name generates 16 uppercase letters on un_nom, and a second default state
// draws a different name. A copy made after the call returns the same name, and replace_nom then
// takes precedence.
TEST(QelTpenEtat, DefaultStateAndGeneratedNames) {
    qel_tpen_etat a;
    EXPECT_EQ(a.convert_type(), "NS");
    EXPECT_EQ(a.mon_diametre(), 1.0);
    EXPECT_EQ(a.mon_nom(), "");
    const String g = a.un_nom();
    ASSERT_EQ(g.size(), 16u);
    for (char c : g)
        EXPECT_TRUE(c >= 'A' && c <= 'Z') << g;
    const qel_tpen_etat b;
    EXPECT_NE(b.un_nom(), g);
    const qel_tpen_etat copy(a);
    EXPECT_EQ(copy.un_nom(), g);
    a.replace_nom("idle");
    EXPECT_EQ(a.un_nom(), "idle");
}

// Fifty generated names, taken together, must use every letter from A to Z.
TEST(QelTpenEtat, GeneratedNamesDrawOverTheWholeAlphabet) {
    std::set<char> letters;
    for (int i = 0; i < 50; ++i)
        for (char c : qel_norm_genere_nom())
            letters.insert(c);
    EXPECT_EQ(letters.size(), 26u);
}

// Kind 2 prints FS and kind 3 prints nothing. The != operator ignores the diameter but notices an
// added action.
TEST(QelTpenEtat, KindTextAndComparison) {
    const String n = "s";
    const qel_tpen_etat final_state(2, &n, 1.0, 2.0, qel_run_instance(), nullptr);
    EXPECT_EQ(final_state.convert_type(), "FS");
    EXPECT_EQ(qel_tpen_etat(3, &n, 1.0, 2.0, qel_run_instance(), nullptr).convert_type(), "");

    qel_tpen_etat a(1, &n, 1.0, 2.0, qel_run_instance(), nullptr), b(a);
    EXPECT_FALSE(a != b);
    b.change_mon_diametre(4);  // the diameter is not compared
    EXPECT_FALSE(a != b);
    b.add_action(0);
    EXPECT_TRUE(a != b);
    // An x position of NaN makes a state unequal to itself, since NaN never compares equal.
    qel_tpen_etat nan_state(a);
    nan_state.change_ma_posx(std::nan(""));
    EXPECT_TRUE(nan_state != nan_state);
}

// The printed order is kind, name, x, y and diameter (1 by default), then pre and post lists each
// opened by a comma. A default run instance prints ident -1 with an empty renaming, and each
// action is preceded by ": ".
TEST(QelTpenEtat, Printer) {
    const String n = "s";
    const std::list<int> actions = {3, 4};
    qel_tpen_etat s(1, &n, 1.5, 2.0, qel_run_instance(), &actions);
    s.add_pre_transition(1);
    s.add_pre_transition(2);
    std::ostringstream os;
    os << s;
    EXPECT_EQ(os.str(),
              "NS s 1.5 2 1 pre trans: (,1,2) post trans: () ident run: -1 renommage: "
              "table des actions:\n: 3: 4");
}

// Actions added as 1, 9, 3. replace_action hands back the list reversed, {3,4,1}, and a call that
// matches nothing still reverses it. translate_ident_actions adds 10 to each action without
// reordering.
TEST(QelTpenEtat, ActionListsComeOutReversed) {
    qel_tpen_etat s;
    for (int a : {1, 9, 3})
        s.add_action(a);
    s.replace_action(9, 4);
    EXPECT_EQ(s.mes_actions(), (std::list<int>{3, 4, 1}));
    s.replace_action(7, 8);  // nothing replaced, still reversed
    EXPECT_EQ(s.mes_actions(), (std::list<int>{1, 4, 3}));
    s.translate_ident_actions(10);
    EXPECT_EQ(s.mes_actions(), (std::list<int>{13, 14, 11}));
    EXPECT_TRUE(s.existe_action(14));
    EXPECT_FALSE(s.existe_action(4));
}

// Actions are stored as 1, 0, 2. The lookup prints "ident= n" and then the table text for each
// visited action, and it stops at action 0 ("a"), so action 2 is never printed.
TEST(QelTpenEtat, ExisteActionByTextTracesEachVisitedAction) {
    qel_tpen_etat s;
    s.add_action(1);
    s.add_action(0);
    s.add_action(2);
    const String table[] = {"a", "b", "c"};
    testing::internal::CaptureStderr();
    EXPECT_TRUE(s.existe_action(table, "a"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ident= 1\nb\nident= 0\na\n");
}

TEST(QelTpenEtat, RunInstance) {
    const String n = "s";
    // Run instance 2 with renaming "a\\x" maps signal x to a. Translating by 3 gives ident 5.
    qel_tpen_etat s(1, &n, 0.0, 0.0, qel_run_instance(2, "a\\x"), nullptr);
    EXPECT_EQ(s.renaming_signal_run_instance("x"), "a");
    s.translate_ident_run(3);
    EXPECT_EQ(s.mon_ident_run(), 5);
    // Without a run instance, the ident stays -1 under translation and signal names pass through
    // unchanged.
    qel_tpen_etat none;
    none.translate_ident_run(3);
    EXPECT_EQ(none.mon_ident_run(), -1);
    EXPECT_EQ(none.renaming_signal_run_instance("x"), "x");
    // Offsets wrap around instead of overflowing.
    qel_tpen_etat far(1, &n, 0.0, 0.0, qel_run_instance(INT32_MAX, ""), nullptr);
    far.translate_ident_run(1);
    EXPECT_EQ(far.mon_ident_run(), INT32_MIN);
}

TEST(QelTpenTransition, Defaults) {
    const qel_tpen_transition t;
    EXPECT_EQ(t.ma_receptivite(), "???");
    EXPECT_EQ(t.mon_type_trans(), 1);
    EXPECT_EQ(t.ma_priorite(), 0);
    EXPECT_EQ(t.mon_ident_etat_amont(), -1);
    EXPECT_EQ(t.mon_ident_etat_aval(), -1);
    EXPECT_TRUE(t.est_initiale());
    EXPECT_FALSE(qel_tpen_transition(-2, 0, 0.0, 0.0).est_initiale());
    EXPECT_EQ(qel_tpen_transition(0, 1, 0.0, 0.0).ma_receptivite(), "");
}

// Only real ids are shifted: the target goes from 4 to 7, while the source -1 stays.
TEST(QelTpenTransition, TranslateStatesKeepsMinusOne) {
    qel_tpen_transition t(-1, 4, 0.0, 0.0);
    t.translate_ident_etats(3);
    EXPECT_EQ(t.mon_ident_etat_amont(), -1);
    EXPECT_EQ(t.mon_ident_etat_aval(), 7);
}

// Bend points are capped at two. modif_coords_point(1,7,8) sets the second point to (7,8), while
// the first- and last-point calls add their offsets: (1,2)+(10,20) and (7,8)+(1,1).
TEST(QelTpenTransition, BendPoints) {
    qel_tpen_transition t(0, 1, 0.0, 0.0);
    t.add_point(1, 2);
    t.add_point(3, 4);
    t.add_point(5, 6);  // a third point is refused
    EXPECT_EQ(t.liste_positions(), (std::list<double>{1, 2, 3, 4}));
    t.modif_coords_point(1, 7, 8);
    t.modif_coords_premier_point(10, 20);
    t.modif_coords_dernier_point(1, 1);
    EXPECT_EQ(t.liste_positions(), (std::list<double>{11, 22, 8, 9}));
    // The translation moves both points and the guard label, which goes from (0,0) to (1,-1).
    t.translation_points(1, -1);
    EXPECT_EQ(t.liste_positions(), (std::list<double>{12, 21, 9, 8}));
    EXPECT_EQ(t.posx_receptivite(), 1);
    EXPECT_EQ(t.posy_receptivite(), -1);

    testing::internal::CaptureStderr();
    // Index 2 is past the two points, so a message is printed and the points stay unchanged.
    t.modif_coords_point(2, 0, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "probleme dans qel_tpen_transition:: modif_coords_point();\npoint 2 non trouve ...\n");
    EXPECT_EQ(t.liste_positions(), (std::list<double>{12, 21, 9, 8}));
}

TEST(QelTpenTransition, AlignePoints) {
    const String n = "s";
    qel_tpen_etat states[3] = {
        qel_tpen_etat(1, &n, 0.0, 0.0, qel_run_instance(), nullptr),
        qel_tpen_etat(1, &n, 5.0, 0.0, qel_run_instance(), nullptr),
        qel_tpen_etat(1, &n, 0.0, 5.0, qel_run_instance(), nullptr)};
    // Between states at (0,0) and (5,0), the four bend values are replaced by two points on the
    // segment. The label sits at x 2.5, the midpoint, and 0.2 off the axis.
    qel_tpen_transition t(0, 1, 1, {9, 9, 9, 9}, 0.0, 0.0);
    t.aligne_points(states);
    EXPECT_EQ(t.liste_positions(), (std::list<double>{1, 0, 2, 0}));
    EXPECT_EQ(t.posx_receptivite(), 2.5);
    EXPECT_EQ(t.posy_receptivite(), 0.2);
    // For states at (0,0) and (0,5), the offset moves to the other axis, giving (0.2, 2.5).
    qel_tpen_transition u(0, 2, 1, {}, 0.0, 0.0);
    u.aligne_points(states);
    EXPECT_EQ(u.posx_receptivite(), 0.2);
    EXPECT_EQ(u.posy_receptivite(), 2.5);
    qel_tpen_transition initial(-1, 2, 1, {9, 9}, 0.0, 0.0);
    initial.aligne_points(states);  // nothing for an initial transition
    EXPECT_EQ(initial.liste_positions(), (std::list<double>{9, 9}));
}

// The label at (1,1) with the seven-character guard "a and b" reaches x 1+7/3.4, and the label's
// height spans y from 1 to 1.5.
TEST(QelTpenTransition, Extents) {
    qel_tpen_transition t(0, 1, 1, 1.0, 1.0, 0, "a and b", {});
    EXPECT_NEAR(t.posxmax(), 1 + 7 / 3.4, 1e-12);
    EXPECT_EQ(t.posymin(), 1);
    EXPECT_EQ(t.posymax(), 1.5);
    // With every coordinate negative, both maxima clamp at 0. The minimum x is the lowest bend x,
    // -4.
    qel_tpen_transition negative(0, 1, 1, {-5, -5}, -9.0, -9.0);
    EXPECT_EQ(negative.posxmax(), 0);
    EXPECT_EQ(negative.posymax(), 0);
    qel_tpen_transition left(0, 1, 1, {-3, 0, -4, 0}, 2.0, 2.0);
    EXPECT_EQ(left.posxmin(), -4);
    EXPECT_EQ(qel_tpen_transition(0, 1, 1, {}, 2e12, 2e12).posxmin(), 1e12);
}

// test_syntaxe_receptivite returns 0 for a valid guard, 1 for "a/b" and 2 for an unclosed
// parenthesis.
TEST(QelTpenTransition, GuardSyntaxTest) {
    const std::pair<const char*, int> cases[] = {{"a/b", 1}, {"(a and b", 2}, {"(a) and b", 0}};
    for (const auto& c : cases) {
        qel_tpen_transition t;
        t.modif_receptivite(c.first);
        EXPECT_EQ(t.test_syntaxe_receptivite(), c.second) << c.first;
    }
}

TEST(QelTpenTransition, ActionsAndAssignment) {
    // The constructor's action list {1,9,3} is reversed by replace_action, in the same way as for
    // states. add_actions then appends 7 and 8 in the order given.
    qel_tpen_transition t(0, 1, 1, 0.0, 0.0, 2, "g", {1, 9, 3});
    t.replace_action(9, 4);
    EXPECT_EQ(t.mes_actions(), (std::list<int>{3, 4, 1}));
    t.add_actions({7, 8});
    EXPECT_EQ(t.mes_actions(), (std::list<int>{3, 4, 1, 7, 8}));
    const String table[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i"};
    // Unlike the state lookup, the transition lookup prints nothing. Action 7 maps to "h", and "a"
    // (index 0) is not in the list.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(t.existe_action(table, "h"));
    EXPECT_FALSE(t.existe_action(table, "a"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Self-assignment through a reference leaves the priority of 2 intact.
    qel_tpen_transition& self = t;
    t = self;
    EXPECT_EQ(t.ma_priorite(), 2);
}

}  // namespace

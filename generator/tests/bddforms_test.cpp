// Tests of the BDD step-simulation panels. Without a display the panels keep
// their variables, pages and state; the BddFormsDisplay tests need widgets
// and run under a private X server (they are skipped elsewhere).
#include <gtest/gtest.h>

#include "bddforms.h"

#include <functional>
#include <vector>

namespace {

// A manager with the variables v0, v1, ... (v0 on top).
struct Variables {
    bddpp_manager manager;
    std::vector<bdd> v;
    explicit Variables(int n) {
        for (int i = 0; i < n; ++i) v.push_back(manager.New_var_last("v" + long2S(i)));
    }
    bdd cube(const std::vector<int>& literals) {  // 1, 0, or 2 for absent
        bdd c = manager.Bdd_one();
        for (size_t i = 0; i < literals.size(); ++i) {
            if (literals[i] == 2) continue;
            bdd l = literals[i] ? v[i] : manager.Bdd_not(v[i]);
            c = manager.Bdd_and(c, l);
        }
        return c;
    }
};

#define NEEDS_NO_DISPLAY() \
    if (fl_display_available()) GTEST_SKIP() << "a display is open"
#define NEEDS_DISPLAY() \
    if (!fl_display_available()) GTEST_SKIP() << "no display"

TEST(BddForms, InputWithoutDisplayAnswersQuit) {
    NEEDS_NO_DISPLAY();
    Variables vars(3);
    OFD_bdd_simulator_input panel(&vars.manager, 300);
    EXPECT_EQ(panel.window, nullptr);
    panel.add(vars.v[2]);
    panel.add(vars.v[0]);
    EXPECT_EQ(panel.nb_vars, 2);
    EXPECT_EQ(panel.variables, (std::list<int32_t>{2, 0}));
    int init = 5, quit = 0;
    bdd result = panel.check(&init, &quit);
    EXPECT_EQ(quit, 1);
    EXPECT_EQ(init, 5);
    EXPECT_EQ(result.node(), nullptr);
}

TEST(BddForms, OutputPagesAndState) {
    NEEDS_NO_DISPLAY();
    Variables vars(5);
    OFD_bdd_simulator_output panel(&vars.manager, 85 + 3 * 16, "outs");  // 3 lights a page
    EXPECT_EQ(panel.per_page, 3);
    EXPECT_EQ(panel.state, vars.manager.Bdd_one());
    for (int i = 0; i < 3; ++i) panel.add(vars.v[static_cast<size_t>(i)]);
    EXPECT_EQ(panel.page, 0);
    panel.add(vars.v[3]);  // the fourth name: page 1
    EXPECT_EQ(panel.page, 1);
    EXPECT_EQ(panel.names, (std::vector<String>{"v0", "v1", "v2", "v3"}));
    panel.next_page();  // the last page
    EXPECT_EQ(panel.page, 1);
    panel.previous_page();
    panel.previous_page();
    EXPECT_EQ(panel.page, 0);

    // The state: 1 for what it implies.
    EXPECT_EQ(panel.bdd_true(vars.v[0]), 0);
    EXPECT_EQ(panel.bdd_true(vars.manager.Bdd_one()), 1);
    panel.bdds_eval(vars.cube({1, 0, 2}));
    const std::vector<std::pair<bdd, int>> cases = {
        {vars.v[0], 1}, {vars.manager.Bdd_not(vars.v[0]), 0}, {vars.v[1], 0},
        {vars.manager.Bdd_not(vars.v[1]), 1}, {vars.v[2], 0}, {vars.cube({1, 0}), 1},
        {vars.manager.Bdd_or(vars.v[2], vars.v[0]), 1},
    };
    for (const auto& [g, expected] : cases) EXPECT_EQ(panel.bdd_true(g), expected);
    // An empty handle (a poll that read no GO) leaves the state as it was.
    const bdd before = panel.state;
    panel.bdds_eval(bdd());
    EXPECT_EQ(panel.state, before);
    for (const auto& [g, expected] : cases) EXPECT_EQ(panel.bdd_true(g), expected);
    EXPECT_EQ(panel.bdd_true(bdd()), 0);
}

TEST(BddForms, HeightsAlwaysGiveOneLightAPage) {
    NEEDS_NO_DISPLAY();
    Variables vars(2);
    for (int h : {0, 100, -40}) {
        OFD_bdd_simulator_output panel(&vars.manager, h, "small");
        EXPECT_EQ(panel.per_page, 1) << h;
        panel.add(vars.v[0]);
        panel.add(vars.v[1]);
        EXPECT_EQ(panel.page, 1) << h;
    }
}

// ---------------------------------------------------------------------------
// With widgets. Buttons are "pressed" by queuing them, as a click does.

void press(Fl_Widget* button) { button->do_callback(); }

// Polls the panel until it reads GO, INIT or QUIT (at most 200 polls).
bdd poll(OFD_bdd_simulator_input& panel, int* init, int* quit) {
    for (int i = 0; i < 200; ++i) {
        bdd result = panel.check(init, quit);
        if (*quit || *init || result.node()) return result;
    }
    return bdd();
}

TEST(BddFormsDisplay, GoGivesTheCubeOfTheTicks) {
    NEEDS_DISPLAY();
    Variables vars(3);
    OFD_bdd_simulator_input panel(&vars.manager, 300);
    EXPECT_FALSE(panel.window->modal());
    EXPECT_EQ(panel.signals->h(), 230);
    EXPECT_EQ(panel.quit_button->x(), 330);
    int init = 0, quit = 0;

    // No variable: the constant one.
    press(panel.go_button);
    EXPECT_EQ(poll(panel, &init, &quit), vars.manager.Bdd_one());

    panel.add(vars.v[0]);
    panel.add(vars.v[2]);
    press(panel.go_button);  // nothing ticked: every variable false
    EXPECT_EQ(poll(panel, &init, &quit), vars.cube({0, 2, 0}));

    panel.signals->checked(1, 1);
    panel.sticky->checked(1, 1);
    panel.signals->checked(2, 1);
    press(panel.go_button);
    EXPECT_EQ(poll(panel, &init, &quit), vars.cube({1, 2, 1}));
    EXPECT_EQ(panel.signals->checked(1), 1);  // sticky
    EXPECT_EQ(panel.signals->checked(2), 0);
    EXPECT_EQ(quit, 0);
    EXPECT_EQ(init, 0);

    press(panel.init_button);
    bdd result = poll(panel, &init, &quit);
    EXPECT_EQ(result.node(), nullptr);
    EXPECT_EQ(init, 1);
    EXPECT_EQ(panel.signals->checked(1), 0);

    press(panel.quit_button);
    init = 9;
    result = panel.check(&init, &quit);
    EXPECT_EQ(quit, 1);
    EXPECT_EQ(init, 9);
    EXPECT_EQ(result.node(), nullptr);

    panel.window->hide();  // closed: the polls answer QUIT
    quit = 0;
    panel.check(&init, &quit);
    EXPECT_EQ(quit, 1);
}

TEST(BddFormsDisplay, LightsShowTheState) {
    NEEDS_DISPLAY();
    Variables vars(5);
    OFD_bdd_simulator_output panel(&vars.manager, 85 + 3 * 16, "outs");
    EXPECT_EQ(panel.lights.size(), 3u);
    EXPECT_EQ(panel.lights[0]->selection_color(), 255u);
    for (int i : {4, 0, 1, 3}) panel.add(vars.v[static_cast<size_t>(i)]);
    EXPECT_EQ(panel.page, 1);
    EXPECT_EQ(panel.browser->size(), 1);
    EXPECT_STREQ(panel.browser->text(1), "v3");
    EXPECT_TRUE(panel.lights[0]->visible());
    EXPECT_FALSE(panel.lights[1]->visible());
    press(panel.my_moins_button());
    EXPECT_EQ(panel.page, 0);
    EXPECT_EQ(panel.browser->size(), 3);
    EXPECT_STREQ(panel.browser->text(1), "v4");

    panel.bdds_eval(vars.manager.Bdd_one());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(panel.lights[static_cast<size_t>(i)]->color(), 88u) << i;
    panel.bdds_eval(vars.cube({1, 2, 2, 2, 0}));  // v0 true, v4 false
    EXPECT_EQ(panel.lights[0]->color(), 95u);   // v4
    EXPECT_EQ(panel.lights[1]->color(), 216u);  // v0
    EXPECT_EQ(panel.lights[2]->color(), 88u);   // v1: no value
    EXPECT_EQ(panel.lights[0]->selection_color(), 56u);
    panel.bdds_eval(bdd());  // no state: the lights stay
    EXPECT_EQ(panel.lights[0]->color(), 95u);
    EXPECT_EQ(panel.lights[1]->color(), 216u);
    press(panel.my_plus_button());
    press(panel.my_plus_button());  // the last page: stays
    EXPECT_EQ(panel.page, 1);
    EXPECT_STREQ(panel.browser->text(1), "v3");
}

TEST(BddFormsDisplay, BuiltIntoACallersWindow) {
    NEEDS_DISPLAY();
    Variables vars(2);
    Fl_Window window(800, 405);
    OFD_bdd_simulator_input inputs(&window, &vars.manager, 0, 405);
    OFD_bdd_simulator_output outputs(&window, &vars.manager, 400, 405, "outs");
    window.end();
    EXPECT_EQ(inputs.go_button->x(), 180);
    EXPECT_EQ(outputs.plus_button->x(), 550);
    EXPECT_EQ(outputs.minus_button->x(), 470);
    EXPECT_EQ(outputs.browser->x(), 420);
    EXPECT_EQ(outputs.lights[0]->selection_color(), 88u);
    window.show();
    outputs.add(vars.v[0]);
    press(outputs.my_plus_button());
    int init = 0, quit = 0;
    press(inputs.go_button);
    EXPECT_EQ(poll(inputs, &init, &quit), vars.manager.Bdd_one());
    window.hide();
    inputs.check(&init, &quit);
    EXPECT_EQ(quit, 1);
}

}  // namespace

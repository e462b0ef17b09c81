// bddforms.cpp: the BDD step-simulation panels.
#include "bddforms.h"

#include "g_time.h"

#include <FL/forms.H>

#include <algorithm>
#include <cstdint>

using simulator_detail::at_least_zero;
using simulator_detail::panel_button;
using simulator_detail::show_panel;

// ---------------------------------------------------------------------------
// Input panel.

OFD_bdd_simulator_input::OFD_bdd_simulator_input(bddpp_manager* m, int h) : manager(m) {
    if (!fl_display_available()) return;
    h = at_least_zero(h);
    own_window = true;
    window = fl_bgn_form(FL_NO_BOX, 400, h);
    fl_add_box(FL_FLAT_BOX, 0, 0, 400, h, "");
    build(0, h);
    fl_end_form();
    show_panel(window, "Inputs Pannel");
}

OFD_bdd_simulator_input::OFD_bdd_simulator_input(Fl_Window* caller_window, bddpp_manager* m, int a,
                                                 int b)
    : window(caller_window), manager(m) {
    if (!fl_display_available()) return;
    build(a, at_least_zero(b));
}

// Copies the handles from add_input_widgets. check compares the pressed widget against go_button,
// init_button and quit_button, so these must be set before it runs.
void OFD_bdd_simulator_input::build(int x, int h) {
    const simulator_detail::input_widgets w = simulator_detail::add_input_widgets(x, h);
    signals = w.signals;
    sticky = w.sticky;
    go_button = w.go;
    init_button = w.init;
    quit_button = w.quit;
}

// Both constructors return early without a display, so window can be null. The caller's window
// passed to the second constructor is hidden but deleted only when own_window was set.
OFD_bdd_simulator_input::~OFD_bdd_simulator_input() {
    if (window) window->hide();
    if (own_window) delete window;
    variables.clear();
}

// The variable is recorded even when there are no lists. Its position in variables matches its
// 1-based row in signals and sticky, which check relies on when it counts rows.
void OFD_bdd_simulator_input::add(const bdd& v) {
    const int32_t index = manager->Bdd_if_index(v);
    variables.push_back(index);
    ++nb_vars;
    const String name = manager->Name_var_by_index(index);
    if (signals) signals->add(name.c_str(), 0);
    if (sticky) sticky->add(name.c_str(), 0);
}

// Returns an empty handle unless GO was pressed. *init is left untouched when QUIT is read,
// because *quit is set first. Callers should test *quit before *init.
bdd OFD_bdd_simulator_input::check(int* init, int* quit) {
    // A panel that no one can see has no button to wait for.
    if (!signals || !window || !window->shown()) {
        *quit = 1;
        return bdd();
    }
    Fl::check();
    Fl_Widget* pressed = Fl::readqueue();
    if (pressed && pressed == quit_button) {
        *quit = 1;
        return bdd();
    }
    *quit = 0;
    if (pressed && pressed == init_button) {
        signals->check_none();
        *init = 1;
        return bdd();
    }
    *init = 0;
    // No widget, or another widget, yields an empty handle, which bdds_eval ignores.
    if (!pressed || pressed != go_button) return bdd();
    // Builds a full cube over every added variable. With variables a and b, where only row 1 is
    // checked, the result is a AND NOT b. A variable whose row is missing counts as unchecked.
    bdd cube = manager->Bdd_one();
    int row = 1;
    for (int32_t index : variables) {
        bdd variable = manager->Bdd_var_by_index(index);
        if (row <= signals->nitems() && signals->checked(row)) {
            cube = manager->Bdd_and(cube, variable);
        } else {
            bdd negation = manager->Bdd_not(variable);
            cube = manager->Bdd_and(cube, negation);
        }
        ++row;
    }
    // Rows not marked sticky are cleared after each GO, so they act as one-step pulses. The loop
    // stops at the shorter of the two lists.
    for (int r = 1; r <= signals->nitems() && r <= sticky->nitems(); ++r)
        if (!sticky->checked(r)) signals->checked(r, 0);
    return cube;
}

// ---------------------------------------------------------------------------
// Output panel.

void OFD_bdd_simulator_output_callback_plus(Fl_Widget*, void* data) {
    // data is the panel that build registered with the button.
    static_cast<OFD_bdd_simulator_output*>(data)->next_page();
}

void OFD_bdd_simulator_output_callback_moins(Fl_Widget*, void* data) {
    static_cast<OFD_bdd_simulator_output*>(data)->previous_page();
}

// per_page and state are set before the display check, so a panel without a display still pages
// and evaluates correctly.
OFD_bdd_simulator_output::OFD_bdd_simulator_output(bddpp_manager* m, int h, const String& title)
    : manager(m), per_page(simulator_detail::lights_per_page(h)), state(m->Bdd_one()) {
    if (!fl_display_available()) return;
    h = at_least_zero(h);
    own_window = true;
    window = fl_bgn_form(FL_NO_BOX, 240, h);
    fl_add_box(FL_FLAT_BOX, 0, 0, 240, h, "");
    plus_button = panel_button(70, h - 30, 20, 20, "+");
    minus_button = panel_button(30, h - 30, 20, 20, "-");
    build(h, 255);
    fl_end_form();
    show_panel(window, title);
}

OFD_bdd_simulator_output::OFD_bdd_simulator_output(Fl_Window* caller_window, bddpp_manager* m,
                                                   int a, int b, const String& label)
    : window(caller_window), x(a), manager(m), per_page(simulator_detail::lights_per_page(b)),
      state(m->Bdd_one()) {
    if (!fl_display_available()) return;
    b = at_least_zero(b);
    fl_add_Stext(FL_NO_BOX, a + 80, 10, 40, 20, label);
    plus_button = panel_button(a + 150, b - 30, 20, 20, "+");
    minus_button = panel_button(a + 70, b - 30, 20, 20, "-");
    build(b, 88);
}

// Dereferences plus_button and minus_button, so both constructors create them before calling
// build.
void OFD_bdd_simulator_output::build(int h, Fl_Color light_selection) {
    plus_button->callback(OFD_bdd_simulator_output_callback_plus, this);
    minus_button->callback(OFD_bdd_simulator_output_callback_moins, this);
    browser = simulator_detail::add_output_lights(x, h, per_page, light_selection, lights);
}

OFD_bdd_simulator_output::~OFD_bdd_simulator_output() {
    if (window) window->hide();
    if (own_window) delete window;
    variables.clear();
    state = bdd();
}

void OFD_bdd_simulator_output::hide_lights() {
    for (Fl_Box* light : lights) light->hide();
}

// Shows only the current page's entries. With per_page 10, 23 names and page 2, entries 20 to 22
// are listed and three lights are shown.
void OFD_bdd_simulator_output::refill() {
    if (browser) browser->clear();
    for (int i = 0; i < per_page; ++i) {
        const int e = i + per_page * page;
        if (e >= nb_names) break;
        if (browser) fl_add_browser_Sline(browser, names[static_cast<size_t>(e)]);
        if (i < static_cast<int>(lights.size())) lights[static_cast<size_t>(i)]->show();
    }
}

// entry_page is the page of the new name. The view moves forward by at most one page: with
// per_page 10, the 11th name gives entry_page 1 and moves page 0 to 1.
void OFD_bdd_simulator_output::add(const bdd& v) {
    const int32_t index = manager->Bdd_if_index(v);
    variables.push_back(index);
    names.push_back(manager->Name_var_by_index(index));
    ++nb_names;
    const int entry_page = (nb_names - 1) / per_page;
    hide_lights();
    if (page < entry_page) ++page;
    refill();
}

void OFD_bdd_simulator_output::next_page() {
    hide_lights();
    if (browser) browser->clear();
    // With no names, (0 - 1) / per_page truncates to 0, so page stays 0.
    if (page < (nb_names - 1) / per_page) ++page;
    refill();
}

void OFD_bdd_simulator_output::previous_page() {
    hide_lights();
    if (page > 0) --page;
    refill();
}

// Each light gets the literal value of the variable named on its current-page entry. Value 2
// stands for a variable absent from the cube, for a constant true state, or for an unknown index.
void OFD_bdd_simulator_output::bdds_eval(const bdd& s) {
    // An empty handle (a poll that read no GO) is no state: the previous one
    // stays, and so do the lights.
    if (!s.node()) return;
    state = s;
    // A negative variable count is clamped to zero, so the vector size cannot wrap to a huge
    // value.
    const size_t count = static_cast<size_t>(std::max(manager->Nb_vars(), 0));
    std::vector<int> values(count, 2);
    if (!manager->Bdd_is_tautology(s, 1)) manager->Bdd_to_literals(s, values.data());
    for (int i = 0; i < static_cast<int>(lights.size()); ++i) {
        Fl_Box* light = lights[static_cast<size_t>(i)];
        const int e = i + per_page * page;
        // Hidden lights belong to no entry on this page and keep their colour.
        if (!light->visible() || e >= manager->Nb_vars() || e >= nb_names) continue;
        const int32_t index = manager->Index_var_by_name(names[static_cast<size_t>(e)]);
        const int value = index >= 0 && static_cast<size_t>(index) < count ? values[static_cast<size_t>(index)] : 2;
        simulator_detail::colour_light(light, simulator_detail::light_colour(value));
    }
}

// state AND NOT g is tested against the constant 0, which holds exactly when the current state
// implies g. With state a AND NOT b and g = a, rest is 0 and the result is nonzero.
int OFD_bdd_simulator_output::bdd_true(const bdd& g) {
    if (!g.node()) return 0;  // an empty handle is no function
    bdd not_g = manager->Bdd_not(g);
    bdd rest = manager->Bdd_and(state, not_g);
    return manager->Bdd_is_tautology(rest, 0);
}

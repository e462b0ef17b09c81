// bddforms.h: panels of a step-by-step simulation over the variables of one
// BDD manager.
//
// OFD_bdd_simulator_input lets the user tick the input values of the next
// step and gives them as one cube; OFD_bdd_simulator_output shows the values
// of chosen variables in a state (a BDD) as coloured lights beside their
// names (blue 1, yellow 0, red no value), page by page. Each panel has a
// window of its own or is built into a window the caller is building. The
// caller polls the input panel (check). Neither window is modal, so the
// output panel's pages turn while the input panel is polled.
//
// Without a display no widget is made: check answers QUIT at once, and the
// output panel keeps its names, pages and state.
#ifndef BDDFORMS_H
#define BDDFORMS_H

#include "bddpp.h"
#include "formspp.h"

#include <list>
#include <vector>

class OFD_bdd_simulator_input {
public:
    Fl_Window* window = nullptr;  // own window, or the caller's (not owned)
    Fl_Button* quit_button = nullptr;
    Fl_Button* go_button = nullptr;
    Fl_Button* init_button = nullptr;
    Fl_Check_Browser* signals = nullptr;
    Fl_Check_Browser* sticky = nullptr;
    bddpp_manager* manager;
    int nb_vars = 0;                // variables added
    std::list<int32_t> variables;   // their order indices, in the order added
    int unused_1 = 0, unused_2 = 0;

    // A window of its own, 400 x h, shown under the mouse.
    OFD_bdd_simulator_input(bddpp_manager* manager, int h);
    // Built into the window being built, shifted right by a, b high.
    OFD_bdd_simulator_input(Fl_Window* window, bddpp_manager* manager, int a, int b);
    ~OFD_bdd_simulator_input();
    OFD_bdd_simulator_input(const OFD_bdd_simulator_input&) = delete;
    OFD_bdd_simulator_input& operator=(const OFD_bdd_simulator_input&) = delete;

    // Appends v's top variable, unticked in both columns.
    void add(const bdd& v);
    // One poll. QUIT (or the panel's window closed, or no display): *quit =
    // 1, *init unchanged. INIT: unticks every signal, *init = 1. GO: the cube
    // of the listed variables, each true when its signal is ticked, false
    // otherwise; then the signals that are not sticky are unticked. An empty
    // handle unless GO was read.
    bdd check(int* init, int* quit);

private:
    void build(int x, int h);
    bool own_window = false;
};

class OFD_bdd_simulator_output {
public:
    Fl_Window* window = nullptr;  // own window, or the caller's (not owned)
    int x = 0;                    // offset of the panel in its window
    std::vector<String> names;    // names shown, in the order added
    bddpp_manager* manager;
    int nb_names = 0;
    int page = 0;                 // current page, from 0
    int per_page = 1;             // lights per page
    bdd state;                    // the constant one until the first bdds_eval
    std::list<int32_t> variables; // order indices, in the order added
    std::vector<Fl_Box*> lights;  // per_page lights
    Fl_Browser* browser = nullptr;
    Fl_Button* plus_button = nullptr;
    Fl_Button* minus_button = nullptr;
    void* unused_1 = nullptr;
    void* unused_2 = nullptr;

    // A window of its own, 240 x h, shown under the mouse with the title.
    OFD_bdd_simulator_output(bddpp_manager* manager, int h, const String& title);
    // Built into the window being built, shifted right by a, b high, with
    // the label as a text.
    OFD_bdd_simulator_output(Fl_Window* window, bddpp_manager* manager, int a, int b,
                             const String& label);
    ~OFD_bdd_simulator_output();
    OFD_bdd_simulator_output(const OFD_bdd_simulator_output&) = delete;
    OFD_bdd_simulator_output& operator=(const OFD_bdd_simulator_output&) = delete;

    // Appends v's top variable; turns one page forward when its name lies
    // beyond the current page.
    void add(const bdd& v);
    // Keeps s as the state and colours the visible lights with the values of
    // their variables in s. An empty s (no GO read) leaves state and lights.
    void bdds_eval(const bdd& s);
    // 1 when the state implies g, else 0 (0 for an empty g).
    int bdd_true(const bdd& g);
    void next_page();
    void previous_page();
    Fl_Button* my_plus_button() { return plus_button; }
    Fl_Button* my_moins_button() { return minus_button; }
    void check() {}

private:
    void build(int h, Fl_Color light_selection);
    void refill();
    void hide_lights();
    bool own_window = false;
};

// Callbacks of the "+" and "-" buttons; data is the panel.
void OFD_bdd_simulator_output_callback_plus(Fl_Widget* widget, void* data);
void OFD_bdd_simulator_output_callback_moins(Fl_Widget* widget, void* data);

#endif

// simulator_panels.h: the input and output panels of a step-by-step
// simulation driven by hand.
//
// The input panel lists the input signals with two check boxes each,
// "Signal" (present at the next step) and "Sticky" (stays present from step
// to step), and the buttons GO, INIT and QUIT. The output panel lists the
// output signals page by page, each with a light showing its value after the
// last step (blue 1, yellow 0, red unknown), with "+" and "-" to turn pages.
// Each panel has a window of its own, or is built into a window the caller is
// building. Neither is modal: the output panel's pages turn while the input
// panel waits for its buttons.
//
// Without a display no widget is made: the panels keep their names, values
// and pages, and the input panel's check answers QUIT at once.
#ifndef SIMULATOR_PANELS_H
#define SIMULATOR_PANELS_H

#include "Stringpp.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Browser.H>
#include <FL/Fl_Window.H>

#include <cstdint>
#include <list>
#include <vector>

namespace simulator_detail {
constexpr int kMaxLights = 32768;
// Lights a panel of height h shows per page: (h - 85) / 16, at least one
// (a smaller panel would leave the page arithmetic nothing to divide by) and
// at most kMaxLights.
int lights_per_page(int h);
// Colour of a light for a value: 216 (blue) for 1, 95 (yellow) for 0, 88
// (red) for any other value.
Fl_Color light_colour(int value);
// Whether a panel built in window can still be seen (no window: no).
bool panel_shown(Fl_Window* window);

// The parts the simulation panels (here and elsewhere) build alike.
// A forms button of the normal type, label font 8 and size 12.
Fl_Button* panel_button(int x, int y, int w, int h, const char* label);
// Shows a panel's own window under the mouse, titled, above the others but
// not modal.
void show_panel(Fl_Window* window, const String& title);
// Heights below the panel's own parts are taken as 0, never negative.
int at_least_zero(int64_t v);
// The widgets of an input panel shifted right by x, h high: the columns
// "Signal" and "Sticky" and the buttons GO, INIT and QUIT.
struct input_widgets {
    Fl_Check_Browser* signals;
    Fl_Check_Browser* sticky;
    Fl_Button* go;
    Fl_Button* init;
    Fl_Button* quit;
};
input_widgets add_input_widgets(int x, int h);
// The browser of an output panel shifted right by x, h high, with
// per_page hidden lights (appended to lights) of that selection colour.
Fl_Browser* add_output_lights(int x, int h, int per_page, Fl_Color selection,
                              std::vector<Fl_Box*>& lights);
// Gives a light a colour (selection black), redrawn only when it changes.
void colour_light(Fl_Box* light, Fl_Color colour);
}  // namespace simulator_detail

class OFD_simulator_input {
public:
    Fl_Window* window = nullptr;  // own window, or the caller's (not owned)
    Fl_Button* quit_button = nullptr;
    Fl_Button* go_button = nullptr;
    Fl_Button* init_button = nullptr;
    Fl_Check_Browser* signals = nullptr;
    Fl_Check_Browser* sticky = nullptr;
    std::list<String> names;
    int nb_inputs = 0;

    // A window of its own, 400 x h, shown under the mouse.
    explicit OFD_simulator_input(int h);
    // Built into the window being built, shifted right by x.
    OFD_simulator_input(Fl_Window* window, int x, int h);
    ~OFD_simulator_input();
    OFD_simulator_input(const OFD_simulator_input&) = delete;
    OFD_simulator_input& operator=(const OFD_simulator_input&) = delete;

    // Appends an input, unchecked in both columns.
    void add(const String& name);
    // Waits for GO, INIT or QUIT. QUIT (or the panel's window closed, or no
    // display): *quit = 1. INIT: unchecks every signal, *init = 1. GO: values
    // gets the signals of the step (1 checked, 0 not), and the signals that
    // are not sticky are unchecked. values has room for one int per input.
    void check(int* init, int* quit, int* values);
    // One poll: *quit = 1 when QUIT was pressed (or the window is closed),
    // else 0 and the signals show values (not 0 checks).
    void eval(int* quit, const int* values);

private:
    void build(int x, int h);
    bool own_window = false;
};

class OFD_simulator_output {
public:
    Fl_Window* window = nullptr;  // own window, or the caller's (not owned)
    int x = 0;                    // offset of the panel in its window
    std::vector<String> output_names;
    int n = 0;                    // number of outputs
    int page = 0;                 // current page, from 0
    int per_page = 1;             // lights per page
    std::list<String> names;
    std::vector<Fl_Box*> lights;  // per_page lights
    Fl_Browser* browser = nullptr;
    Fl_Button* plus_button = nullptr;
    Fl_Button* minus_button = nullptr;
    std::vector<int> values;      // 1 true, 0 false, other unknown (2 when added)

    // A window of its own, 240 x h, titled title, shown under the mouse.
    OFD_simulator_output(int h, const String& title);
    // Built into the window being built, shifted right by x, with title as
    // a text.
    OFD_simulator_output(Fl_Window* window, int x, int h, const String& title);
    ~OFD_simulator_output();
    OFD_simulator_output(const OFD_simulator_output&) = delete;
    OFD_simulator_output& operator=(const OFD_simulator_output&) = delete;

    // Appends an output (value unknown) and keeps the last page in view.
    void add(const String& name);
    void next_page();
    void previous_page();
    // Takes the n values and colours the visible lights.
    void eval(const int* new_values);
    // Gives light i the colour of its output's value.
    void internal_colorise(int i);
    void check() {}
    Fl_Button* my_plus_button() { return plus_button; }
    Fl_Button* my_moins_button() { return minus_button; }

private:
    void build(int h, Fl_Color light_selection);
    // Hides the lights, moves the page by step (within the pages) and
    // refills the browser and the lights.
    void show_page(int step);
    bool own_window = false;
};

// Callbacks of the "+" and "-" buttons; data is the panel.
void OFD_simulator_output_callback_plus(Fl_Widget* widget, void* data);
void OFD_simulator_output_callback_moins(Fl_Widget* widget, void* data);

#endif

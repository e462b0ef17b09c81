// simulator_panels.cpp: the input and output panels of a step-by-step
// simulation.
#include "simulator_panels.h"

#include "formspp.h"
#include "g_time.h"

#include <FL/forms.H>

#include <algorithm>
#include <cstdint>

namespace simulator_detail {

// Computed in 64 bits so that h near INT_MIN cannot overflow when 85 is taken off, and the
// division truncates toward zero. For h = 500, (500 - 85) / 16 gives 25 lights. For h = 100, 15 /
// 16 gives 0, raised to 1. For h = 60, -25 / 16 gives -1, also raised to 1.
int lights_per_page(int h) {
    const int64_t p = (int64_t(h) - 85) / 16;
    return static_cast<int>(std::clamp<int64_t>(p, 1, kMaxLights));
}

Fl_Color light_colour(int value) {
    return value == 1 ? Fl_Color(216) : value == 0 ? Fl_Color(95) : Fl_Color(88);
}

bool panel_shown(Fl_Window* window) { return window && window->shown(); }

Fl_Button* panel_button(int x, int y, int w, int h, const char* label) {
    Fl_Button* b = fl_add_button(FL_NORMAL_BUTTON, x, y, w, h, label);
    b->labelfont(8);
    b->labelsize(12);
    return b;
}

// The forms call (fl_show_form) makes a transient window modal, and of two
// modal panels only the last shown would take clicks.
void show_panel(Fl_Window* window, const String& title) {
    // copy_label keeps its own copy of the title, so the String may go away after the call.
    // hotspot(window) puts the window's centre under the mouse before it is shown.
    window->copy_label(title.c_str());
    window->hotspot(window);
    window->set_non_modal();
    window->show();
}

// Clamped in 64 bits so that sizes such as h - 70 stay in int range: h = 50 gives 50 - 70 = -20,
// which becomes 0.
int at_least_zero(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, 0, INT32_MAX)); }

// The widgets join whatever group is open, the panel's own form or the caller's window, so this
// must run between that group's begin and end. For h = 400 the lists are 330 high from y = 30,
// ending at 360, and the buttons sit at y = 370.
input_widgets add_input_widgets(int x, int h) {
    fl_add_Stext(FL_NO_BOX, x + 80, 10, 40, 20, "Signal");
    fl_add_Stext(FL_NO_BOX, x + 280, 10, 40, 20, "Sticky");
    const int list_height = at_least_zero(int64_t(h) - 70);
    input_widgets w;
    w.signals = new Fl_Check_Browser(x + 10, 30, 180, list_height);
    w.signals->type(FL_MULTI_BROWSER);
    w.sticky = new Fl_Check_Browser(x + 210, 30, 180, list_height);
    w.sticky->type(FL_MULTI_BROWSER);
    w.go = panel_button(x + 180, h - 30, 60, 20, "GO");
    w.init = panel_button(x + 10, h - 30, 60, 20, "INIT");
    w.quit = panel_button(x + 330, h - 30, 60, 20, "QUIT");
    return w;
}

// The lights stand in a column at x + 7, one every 16 pixels from y = 34 (light 2 is at y = 66).
// That is the same 16-pixel step lights_per_page divides by. They start hidden, and show_page
// shows only those with an output on the page. build calls this once, on an empty vector, so index
// i in lights is slot i of the page.
Fl_Browser* add_output_lights(int x, int h, int per_page, Fl_Color selection,
                              std::vector<Fl_Box*>& lights) {
    Fl_Browser* browser =
        fl_add_browser(FL_NORMAL_BROWSER, x + 20, 30, 198, at_least_zero(int64_t(h) - 68), "");
    lights.reserve(lights.size() + static_cast<size_t>(per_page));
    for (int i = 0; i < per_page; ++i) {
        Fl_Box* light = fl_add_box(FL_FLAT_BOX, x + 7, 34 + 16 * i, 10, 12, "");
        light->selection_color(selection);
        light->labelfont(8);
        light->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
        light->hide();
        lights.push_back(light);
    }
    return browser;
}

// Skipping an unchanged colour spares a redraw on each step whose value did not move. Once
// coloured, a light's selection colour is black, whatever add_output_lights gave it.
void colour_light(Fl_Box* light, Fl_Color colour) {
    if (light->color() == colour) return;
    light->color(colour);
    light->selection_color(FL_BLACK);
    light->redraw();
}

}  // namespace simulator_detail

using simulator_detail::at_least_zero;
using simulator_detail::panel_button;
using simulator_detail::show_panel;

// ---------------------------------------------------------------------------
// Input panel.

OFD_simulator_input::OFD_simulator_input(int h) {
    // Without a display nothing is built: every widget pointer stays null and own_window stays
    // false. check then answers QUIT and the destructor deletes nothing.
    if (!fl_display_available()) return;
    h = at_least_zero(h);
    own_window = true;
    // fl_bgn_form opens the window as the current group, and build must run before fl_end_form
    // closes it so that its widgets land inside. The flat box, added first, lies beneath them as
    // the background.
    window = fl_bgn_form(FL_NO_BOX, 400, h);
    fl_add_box(FL_FLAT_BOX, 0, 0, 400, h, "");
    build(0, h);
    fl_end_form();
    show_panel(window, "Inputs Pannel");
}

OFD_simulator_input::OFD_simulator_input(Fl_Window* caller_window, int x, int h) {
    // The caller's window is kept even without a display. The widgets go into the group the caller
    // has open, and own_window stays false so the destructor only hides that window.
    window = caller_window;
    if (!fl_display_available()) return;
    build(x, at_least_zero(h));
}

void OFD_simulator_input::build(int x, int h) {
    const simulator_detail::input_widgets w = simulator_detail::add_input_widgets(x, h);
    signals = w.signals;
    sticky = w.sticky;
    go_button = w.go;
    init_button = w.init;
    quit_button = w.quit;
}

OFD_simulator_input::~OFD_simulator_input() {
    // The window is hidden whether owned or not. Deleting an owned window also deletes the widgets
    // it holds.
    if (window) window->hide();
    if (own_window) delete window;
    names.clear();
}

// The name and count are kept with or without widgets. Each browser gets the name as its next
// item, unchecked, numbered from 1.
void OFD_simulator_input::add(const String& name) {
    names.push_back(name);
    ++nb_inputs;
    if (signals) signals->add(name.c_str(), 0);
    if (sticky) sticky->add(name.c_str(), 0);
}

// Polls instead of blocking: Fl::check handles pending events without waiting, readqueue hands
// back a widget the default callback queued, and a 1 ms sleep spaces the polls. Only the three
// buttons end the wait; any other queued widget, or none, loops again. On QUIT *init is left
// untouched.
void OFD_simulator_input::check(int* init, int* quit, int* values) {
    for (;;) {
        // A panel that no one can see has no button to wait for.
        if (!simulator_detail::panel_shown(window) || !signals) {
            *quit = 1;
            return;
        }
        Fl::check();
        Fl_Widget* pressed = Fl::readqueue();
        if (pressed == quit_button) {
            *quit = 1;
        } else {
            *quit = 0;
            if (pressed == init_button) {
                signals->check_none();
                *init = 1;
            } else {
                *init = 0;
                if (pressed == go_button) {
                    // Items are numbered from 1 while values is indexed from 0, and the loop also
                    // stops at the browser's item count. A signal that is not sticky is cleared
                    // once read, so the next step starts with it unchecked.
                    for (int i = 1; i <= nb_inputs && i <= signals->nitems(); ++i) {
                        values[i - 1] = signals->checked(i) ? 1 : 0;
                        if (!sticky->checked(i)) signals->checked(i, 0);
                    }
                }
            }
        }
        g_usleep(1000);
        if (pressed && (pressed == quit_button || pressed == init_button || pressed == go_button))
            return;
    }
}

// Unlike check, this polls once and returns, so the caller drives the loop. Any non-zero value
// checks its signal.
void OFD_simulator_input::eval(int* quit, const int* values) {
    if (!simulator_detail::panel_shown(window) || !signals) {
        *quit = 1;
        return;
    }
    Fl::check();
    Fl_Widget* pressed = Fl::readqueue();
    if (pressed && pressed == quit_button) {
        *quit = 1;
    } else {
        *quit = 0;
        for (int i = 1; i <= nb_inputs && i <= signals->nitems(); ++i)
            signals->checked(i, values[i - 1] != 0);
    }
    g_usleep(1000);
}

// ---------------------------------------------------------------------------
// Output panel.

void OFD_simulator_output_callback_plus(Fl_Widget*, void* data) {
    static_cast<OFD_simulator_output*>(data)->next_page();
}

void OFD_simulator_output_callback_moins(Fl_Widget*, void* data) {
    static_cast<OFD_simulator_output*>(data)->previous_page();
}

OFD_simulator_output::OFD_simulator_output(int h, const String& title) {
    // per_page is set before the display check because show_page divides by it even when no widget
    // exists.
    per_page = simulator_detail::lights_per_page(h);
    if (!fl_display_available()) return;
    h = at_least_zero(h);
    own_window = true;
    window = fl_bgn_form(FL_NO_BOX, 240, h);
    fl_add_box(FL_FLAT_BOX, 0, 0, 240, h, "");
    // The buttons must exist before build, which hooks their callbacks. 255 is the lights'
    // selection colour in a window of their own; 88 is used when the panel is built into the
    // caller's window.
    plus_button = panel_button(70, h - 30, 20, 20, "+");
    minus_button = panel_button(30, h - 30, 20, 20, "-");
    build(h, 255);
    fl_end_form();
    show_panel(window, title);
}

OFD_simulator_output::OFD_simulator_output(Fl_Window* caller_window, int x_offset, int h,
                                           const String& title) {
    window = caller_window;
    x = x_offset;
    per_page = simulator_detail::lights_per_page(h);
    if (!fl_display_available()) return;
    h = at_least_zero(h);
    fl_add_Stext(FL_NO_BOX, x + 80, 10, 40, 20, title);
    plus_button = panel_button(x + 150, h - 30, 20, 20, "+");
    minus_button = panel_button(x + 70, h - 30, 20, 20, "-");
    build(h, 88);
}

void OFD_simulator_output::build(int h, Fl_Color light_selection) {
    plus_button->callback(OFD_simulator_output_callback_plus, this);
    minus_button->callback(OFD_simulator_output_callback_moins, this);
    page = 0;
    browser = simulator_detail::add_output_lights(x, h, per_page, light_selection, lights);
}

OFD_simulator_output::~OFD_simulator_output() {
    if (window) window->hide();
    if (own_window) delete window;
    names.clear();
}

void OFD_simulator_output::show_page(int step) {
    // All lights are hidden first so a short last page shows none left over. The page stays within
    // 0 to (n - 1) / per_page. With n = 30 and per_page = 25 the last page is 1, holding outputs
    // 25 to 29 in slots 0 to 4. With n = 0, -1 / 25 truncates to 0.
    for (Fl_Box* light : lights) light->hide();
    if (step > 0 && page < (n - 1) / per_page) ++page;
    if (step < 0 && page > 0) --page;
    if (browser) browser->clear();
    for (int i = 0; i < per_page; ++i) {
        // k is the output's index across all pages and i its slot on this page: lights are indexed
        // by slot, names and values by k.
        const int k = i + per_page * page;
        if (k >= n) break;
        if (browser) fl_add_browser_Sline(browser, output_names[static_cast<size_t>(k)]);
        if (i < static_cast<int>(lights.size())) {
            internal_colorise(i);
            lights[static_cast<size_t>(i)]->show();
        }
    }
}

void OFD_simulator_output::add(const String& name) {
    // Each add grows n by one, so one forward step reaches the new last page. With per_page = 25,
    // the 26th add makes (26 - 1) / 25 = 1 and moves to page 1. The value 2 shows the light red
    // until an eval.
    names.push_back(name);
    output_names.push_back(name);
    values.push_back(2);
    ++n;
    show_page(+1);
}

void OFD_simulator_output::next_page() { show_page(+1); }

void OFD_simulator_output::previous_page() { show_page(-1); }

void OFD_simulator_output::eval(const int* new_values) {
    // new_values must hold n ints. Only lights shown on the current page are recoloured; the
    // others get their colour when show_page brings them in.
    std::copy(new_values, new_values + n, values.begin());
    for (int i = 0; i < static_cast<int>(lights.size()); ++i)
        if (lights[static_cast<size_t>(i)]->visible_r()) internal_colorise(i);
}

void OFD_simulator_output::internal_colorise(int i) {
    const int k = i + per_page * page;
    if (i < 0 || i >= static_cast<int>(lights.size()) || k >= n) return;
    Fl_Box* light = lights[static_cast<size_t>(i)];
    simulator_detail::colour_light(light, simulator_detail::light_colour(values[static_cast<size_t>(k)]));
}

// formspp.cpp: wait window, scrolling message window and the String
// wrappers of the toolkit (the modal windows are in message_windows.cpp).
#include "formspp.h"
#include "file_sink.h"
#include "g_time.h"

#include <FL/Fl_Button.H>
#include <FL/Fl_Multi_Browser.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>
#include <FL/forms.H>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>

namespace {

// Pause between two polls of the toolkit's queue (2 ms).
void pause_between_polls() { g_usleep(1000); }

// Makes forms coordinates count from the top-left corner.
void use_top_left_coordinates() { fl_flip = 0; }

}  // namespace

void fl_show_Sbigmessages(const String& text, int width) {
    if (!fl_display_available()) return formspp_detail::print_instead(text);
    use_top_left_coordinates();
    // 6 pixels per character, with width clamped to 0..10000: a width of 80 gives a 480-pixel
    // browser in a 490-pixel window.
    const int columns = std::clamp(width, 0, 10000) * 6;
    Fl_Window* window = new Fl_Window(columns + 10, 570, "Messages");
    Fl_Multi_Browser* browser = new Fl_Multi_Browser(5, 10, columns, 500);
    Fl_Button* quit = new Fl_Button(250, 530, 50, 30, "Quit");
    Fl_Button* save = new Fl_Button(80, 530, 50, 30, "save");
    // The widgets made since the window was created are its children, so the final delete frees
    // them all.
    window->end();
    window->set_modal();
    formspp_detail::add_text_lines(browser, text);
    window->show();
    // Closing the window (window manager, Escape) hides it: that ends the
    // loop as Quit does.
    for (;;) {
        // Fl::check handles pending events without blocking. readqueue then returns a widget that
        // fired with no callback of its own, such as these buttons, or null.
        Fl::check();
        Fl_Widget* pressed = Fl::readqueue();
        if (pressed == quit || !window->shown()) break;
        if (pressed == save) {
            const char* path = fl_show_file_selector("save message", "", "*.txt", "");
            // Nothing is written when no path comes back.
            if (path) formspp_detail::save_text(path, text);
        }
        pause_between_polls();
    }
    delete window;
}

// ---------------------------------------------------------------------------

OFD_wait_form::OFD_wait_form(const String& text) {
    // window stays null here, so the destructor does nothing.
    if (!fl_display_available()) {
        formspp_detail::print_instead(text);
        return;
    }
    use_top_left_coordinates();
    window = fl_bgn_form(FL_NO_BOX, 600, 60);
    fl_add_box(FL_UP_BOX, 0, 0, 600, 60, "");
    text_object = fl_add_text(FL_NO_BOX, 10, 10, 580, 40, nullptr);
    text_object->copy_label(formspp_detail::escape_symbols(text).c_str());
    text_object->align(FL_ALIGN_INSIDE);
    text_object->labelsize(FL_NORMAL_SIZE);
    fl_end_form();
    fl_show_form(window, FL_PLACE_MOUSE, FL_TRANSIENT, "travail en cours ...");
    // Lets the window appear before the caller starts its long work without returning to the event
    // loop.
    Fl::check();
    pause_between_polls();
}

OFD_wait_form::~OFD_wait_form() {
    if (!window) return;
    window->hide();
    delete window;
}

// ---------------------------------------------------------------------------

void fl_set_Sinput(Fl_Input_* input, const String& text) { input->value(text.c_str()); }

Fl_Widget* fl_add_Stext(Fl_Boxtype box, int x, int y, int w, int h, const String& label) {
    Fl_Widget* text = fl_add_text(box, x, y, w, h, nullptr);
    text->align(FL_ALIGN_LEFT);
    text->copy_label(label.c_str());
    return text;
}

void fl_add_browser_Sline(Fl_Browser* browser, const String& text) { browser->add(text.c_str()); }

void fl_replace_browser_Sline(Fl_Browser* browser, int line, const String& text) {
    browser->replace(line, text.c_str());
}

int fl_add_browser_Sline_if_new(Fl_Browser* browser, const String& text) {
    // Browser lines are numbered from 1. A null line text never matches.
    for (int line = 1; line <= browser->size(); ++line) {
        const char* present = browser->text(line);
        if (present && text == present) return 0;
    }
    browser->add(text.c_str());
    return 1;
}

void fl_set_object_Slabel(Fl_Widget* widget, const String& text, int n) {
    // Example: "Hello" with n = 3 gives "Hel"; n = -1 or n = 9 gives "Hello".
    if (n >= 0 && static_cast<size_t>(n) < text.size())
        widget->copy_label(text.substr(0, static_cast<size_t>(n)).c_str());
    else
        widget->copy_label(text.c_str());
}

void fl_drw_String(Fl_Align align, int x, int y, int w, int h, Fl_Color colour,
                   int size, Fl_Font font, const String& text) {
    fl_font(font, size);
    fl_color(colour);
    // The final 1 asks fl_draw to read "@" as the start of a symbol.
    fl_draw(text.c_str(), x, y, w, h, align, nullptr, 1);
}

// ---------------------------------------------------------------------------

void fl_ovalf(int x, int y, int w, int h, Fl_Color colour) {
    fl_color(colour);
    // An arc from 0 to 360 degrees fills the whole ellipse.
    fl_pie(x, y, w, h, 0, 360);
}

void fl_ovalf(int x, int y, int w, int h, int colour) {
    fl_ovalf(x, y, w, h, static_cast<Fl_Color>(colour));
}

void fl_circf(int x, int y, int d, Fl_Color colour) { fl_ovalf(x, y, d, d, colour); }

void fl_circf(int x, int y, int d, int colour) {
    fl_ovalf(x, y, d, d, static_cast<Fl_Color>(colour));
}

void fl_rectbound(int x, int y, int w, int h, Fl_Color colour) {
    fl_color(colour);
    // The fill comes first so that the outline is drawn over its edge; black is left as the
    // current colour.
    fl_rectf(x, y, w, h);
    fl_color(FL_BLACK);
    fl_rect(x, y, w, h);
}

void fl_rectbound(const int& x, const int& y, const int& w, const int& h, const int& colour) {
    fl_rectbound(int(x), int(y), int(w), int(h), static_cast<Fl_Color>(colour));
}

void fl_line(int x, int y, int x1, int y1, Fl_Color colour) {
    fl_color(colour);
    fl_line(x, y, x1, y1);
}

void fl_line(int x, int y, int x1, int y1, const int& colour) {
    fl_line(x, y, x1, y1, static_cast<Fl_Color>(colour));
}

// ---------------------------------------------------------------------------

int point_dans_segment(double px, double py, double x1, double y1,
                       double x2, double y2, double tolerance) {
    const double epsilon = 1e-10;
    auto between = [](double v, double a, double b) {
        return std::min(a, b) <= v && v <= std::max(a, b);
    };
    // A vertical or horizontal segment has a flat bounding box, so only the other coordinate is
    // held to the tolerance.
    if (std::fabs(x1 - x2) <= epsilon)
        return between(py, y1, y2) && std::fabs(px - x1) < tolerance;
    if (std::fabs(y1 - y2) <= epsilon)
        return between(px, x1, x2) && std::fabs(py - y1) < tolerance;
    // A slanted segment needs the point inside its bounding box, with no tolerance, so points
    // beyond the ends are rejected.
    if (!between(px, x1, x2) || !between(py, y1, y2)) return 0;
    const double dx = x1 - x2, dy = y1 - y2;
    const double length = std::sqrt(dx * dx + dy * dy);
    // The cross product over the length gives the distance to the line. For (0,0)-(10,10) and
    // (5,6) it is 10 / 14.14 ≈ 0.71, which is below a tolerance of 1, so the result is 1.
    return length > epsilon && std::fabs((px - x1) * dy - (py - y1) * dx) / length < tolerance;
}

// ---------------------------------------------------------------------------

namespace formspp_detail {

void add_text_lines(Fl_Browser* browser, const String& text) {
    size_t pos = 0;
    // do-while: an empty text still adds one empty line.
    do {
        fl_add_browser_Sline(browser, next_record(text, '\n', pos));
    } while (pos < text.size());
}

bool save_text(const char* path, const String& text) { return replace_file_whole(path, text); }

}  // namespace formspp_detail

// fltk_windows.cpp: the modal windows over FLTK, loaded on demand.
#include "fltk_windows.h"

#include <FL/Fl.H>
#include <FL/fl_ask.H>
#include <FL/forms.H>
#include <FL/x.H>
#include <X11/Xlib.h>

int dialogs_fltk_open_display() {
    // Only when the toolkit has no display. XOpenDisplay(nullptr) reads DISPLAY. fl_flip is reset
    // on both paths.
    if (!fl_display) {
        Display* display = XOpenDisplay(nullptr);
        if (!display) return 0;
        fl_open_display(display);
    }
    fl_flip = 0;
    return 1;
}

// The text passes through "%s" so that its "%" signs are not read as formats.
void dialogs_fltk_message(const char* text) { fl_message("%s", text); }

void dialogs_fltk_alert(const char* text) { fl_alert("%s", text); }

int dialogs_fltk_question(const char* text) {
    // fl_choice returns the button's index: fl_no is 0 and fl_yes is 1.
    return fl_choice("%s", fl_no, fl_yes, nullptr, text);
}

const char* dialogs_fltk_input(const char* prompt, const char* default_text) {
    return fl_input("%s", default_text, prompt);
}

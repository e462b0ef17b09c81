// fltk_windows.h: the toolkit's side of the modal windows, in a module of
// its own that the dialogs library loads (dlopen) only when a display may
// be opened, so that a program run without one never loads the toolkit and
// the X libraries. The texts given are shown as they are (the caller
// doubles the "@"s).
#ifndef FLTK_WINDOWS_H
#define FLTK_WINDOWS_H

extern "C" {
// Opens the display named by DISPLAY and hands it to the toolkit, unless
// the toolkit has one already, and makes forms coordinates count from the
// top-left corner; 1 when a display is open, 0 when none can be.
int dialogs_fltk_open_display();
// The toolkit's message and alert boxes; each returns once it is closed.
void dialogs_fltk_message(const char* text);
void dialogs_fltk_alert(const char* text);
// The question box with the buttons fl_no and fl_yes: 1 for yes, else 0.
int dialogs_fltk_question(const char* text);
// The input box: the typed text (owned by the toolkit, valid until the next
// box), or null when the user cancels.
const char* dialogs_fltk_input(const char* prompt, const char* default_text);
}

#endif

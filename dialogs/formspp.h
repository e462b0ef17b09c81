// formspp.h: the windows of both programs, over FLTK 1.3 and its forms layer.
//
// Message, alert, question and input windows on String, a wait window, a
// scrolling message window that can save its text, wrappers of the toolkit's
// widget calls that take String, a few drawing shortcuts and a test of a
// point against a segment.
//
// With no display (DISPLAY unset or empty, or the X server cannot be
// reached) no window is opened: the text of a window goes to the standard
// error stream followed by a newline, and the call returns as if the user had
// closed the window at once (a question gives 0, an input its default).
//
// The modal windows reach the toolkit through a module of their own
// (fltk_windows/), loaded the first time a window is asked for while DISPLAY
// names a display: a program that calls no other function of this layer
// than they do (mesquel) does not load the toolkit and the X libraries when
// it runs without a display. A module that cannot be loaded is named on
// the standard error stream, and the windows act as without a display.
#ifndef FORMSPP_H
#define FORMSPP_H

#include "Stringpp.h"
#include "message_windows.h"

// Only headers that leave Xlib's macros (None, Bool, Status ...) out of
// the files that include this one: <FL/forms.H> brings them in.
#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Input_.H>
#include <FL/Fl_Window.H>

// Returns whether windows can be shown. The first call loads the toolkit's
// module when DISPLAY is set, opens the X display (and hands it to the
// toolkit, unless the toolkit has one already) and makes forms coordinates
// count from the top-left corner (fl_flip = 0); the answer is kept for the
// whole run.
bool fl_display_available();

// ---------------------------------------------------------------------------
// Modal windows. Their texts are shown as written: no character is special.

// fl_show_Smessages and fl_log_Salert: see message_windows.h.
// Shows text in the toolkit's alert box; returns once it is closed.
void fl_show_Salert(const String& text);
// Asks question with the buttons fl_no and fl_yes; returns 1 for the second
// (yes), 0 for the first or when the box is closed. The int has no effect.
int fl_show_Squestion(const String& question, int unused);
// Asks for one line of text; returns it, or "" when the user cancels.
String fl_show_Sinput(const String& prompt, const String& default_value);
// Asks for a number shown with "%lf"; returns what the user typed, or the
// default when the user cancels or the text does not begin with a number.
double fl_show_double(const char* prompt, double default_value);
double fl_show_double(const String& prompt, double default_value);
// The same for an int ("%d"); a number outside int also gives the default.
int fl_show_int(const char* prompt, int default_value);
// Scrolling window of text, one browser line per line of text, width
// characters wide, with a "save" button that writes the text to a file.
// Returns when Quit is pressed or the window is closed.
void fl_show_Sbigmessages(const String& text, int width);
// Shows the credits box.
void fl_show_ms();

// ---------------------------------------------------------------------------
// A window saying that work is under way: shown by the constructor, hidden
// and freed by the destructor.
class OFD_wait_form {
public:
    explicit OFD_wait_form(const String& text);
    ~OFD_wait_form();
    OFD_wait_form(const OFD_wait_form&) = delete;
    OFD_wait_form& operator=(const OFD_wait_form&) = delete;

private:
    Fl_Window* window = nullptr;    // none without a display
    Fl_Widget* text_object = nullptr;
};

// ---------------------------------------------------------------------------
// Widget wrappers.

// Sets the value of a text input (the toolkit copies the text).
void fl_set_Sinput(Fl_Input_* input, const String& text);
// Creates a forms text object in the group being built, label aligned left
// (a copy owned by the object); returns it.
Fl_Widget* fl_add_Stext(Fl_Boxtype box, int x, int y, int w, int h, const String& label);
// Appends text as a new line of the browser.
void fl_add_browser_Sline(Fl_Browser* browser, const String& text);
// Replaces the text of line (counted from 1) of the browser.
void fl_replace_browser_Sline(Fl_Browser* browser, int line, const String& text);
// Appends text unless a line of the browser already equals it; returns 1
// when it was appended, 0 otherwise.
int fl_add_browser_Sline_if_new(Fl_Browser* browser, const String& text);
// Copies text into the widget's label, only its first n characters when
// 0 <= n < length of text.
void fl_set_object_Slabel(Fl_Widget* widget, const String& text, int n);
// Draws text in the box (x, y, w, h) with the font, size and colour given;
// "@" starts a toolkit symbol.
void fl_drw_String(Fl_Align align, int x, int y, int w, int h, Fl_Color colour,
                   int size, Fl_Font font, const String& text);

// ---------------------------------------------------------------------------
// Drawing shortcuts: each makes its colour the current one and draws.

// Filled ellipse inside the box (x, y, w, h).
void fl_ovalf(int x, int y, int w, int h, Fl_Color colour);
void fl_ovalf(int x, int y, int w, int h, int colour);
// Filled circle inside the square of side d whose top-left corner is (x, y).
void fl_circf(int x, int y, int d, Fl_Color colour);
void fl_circf(int x, int y, int d, int colour);
// Filled rectangle with a black outline.
void fl_rectbound(int x, int y, int w, int h, Fl_Color colour);
void fl_rectbound(const int& x, const int& y, const int& w, const int& h, const int& colour);
// Line from (x, y) to (x1, y1).
void fl_line(int x, int y, int x1, int y1, Fl_Color colour);
void fl_line(int x, int y, int x1, int y1, const int& colour);

// Returns 1 when (px, py) lies on the segment (x1, y1)-(x2, y2) within
// tolerance (strictly), else 0.
int point_dans_segment(double px, double py, double x1, double y1,
                       double x2, double y2, double tolerance);

// ---------------------------------------------------------------------------
// Steps of the windows above, open to tests.
namespace formspp_detail {
// Writes text and a newline on the standard error stream: what a window
// shows when there is no display.
void print_instead(const String& text);
// Returns text with every "@" doubled, so that the toolkit draws no symbol.
String escape_symbols(const String& text);
// Adds text to the browser, one line per newline-separated record; a final
// newline adds no empty line.
void add_text_lines(Fl_Browser* browser, const String& text);
// Writes text to the file at path, creating or emptying it; returns false
// when the file cannot be opened or written.
bool save_text(const char* path, const String& text);
}  // namespace formspp_detail

// The paged table viewer, the drawing sheet and the simulation panels.
#include "afficheur.h"
#include "simulator_panels.h"
#include "vision_sheet.h"

#endif

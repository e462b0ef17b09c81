// message_windows.h: the two message windows that the readers and writers
// of the models show, declared without the toolkit's headers.
//
// As in every window of formspp.h: with no display the text goes to the
// standard error stream followed by a newline, and the call returns as if
// the window had been closed; the toolkit is loaded only once a window is
// asked for while DISPLAY names a display.
#ifndef MESSAGE_WINDOWS_H
#define MESSAGE_WINDOWS_H

#include "Stringpp.h"

// Shows text in the toolkit's message box; returns once it is closed.
void fl_show_Smessages(const String& text);
// Writes text and a line end on the standard error stream, then shows it
// in the alert box; with no display the alert is that line, written once.
void fl_log_Salert(const String& text);

#endif

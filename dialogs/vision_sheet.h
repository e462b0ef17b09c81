// vision_sheet.h: a rectangle of a window in which a caller draws lines,
// rectangles, circles, arrows and texts, each clipped to the rectangle and
// drawn in the colour given with the call. Use it inside a window's drawing
// code, where the toolkit's drawing calls are valid.
#ifndef VISION_SHEET_H
#define VISION_SHEET_H

#include "Stringpp.h"

#include <FL/Enumerations.H>

class OFL_vision_sheet {
public:
    int x0, y0;  // top-left corner, in pixels of the window
    int x1, y1;  // opposite corner: the sheet covers x0 <= x < x1, y0 <= y < y1
    int colour;  // kept by define; the drawing calls take their own colour

    OFL_vision_sheet();
    // Places the sheet at (x, y), w x h pixels, and keeps the colour.
    void define(int x, int y, int w, int h, int colour);
    void resize(int x, int y, int w, int h);
    // A sheet clips when it has an area; a new sheet draws unclipped.
    bool clipping() const { return x0 < x1 && y0 < y1; }

    void ofl_line(int x1, int y1, int x2, int y2, int colour);
    void ofl_dash_line(int x1, int y1, int x2, int y2, int colour);
    // Zig-zag of three lines from (x1, y1) to (x2, y2), its corners a quarter
    // and three quarters of the way, half the length to either side.
    void ofl_break_line(int x1, int y1, int x2, int y2, int colour);
    void ofl_rect(int x, int y, int w, int h, int colour);
    void ofl_rectf(int x, int y, int w, int h, int colour);
    void ofl_rectbound(int x, int y, int w, int h, int colour);  // black outline
    // Circles inside the square of side d whose top-left corner is (x, y).
    void ofl_circ(int x, int y, int d, int colour);
    void ofl_circf(int x, int y, int d, int colour);
    void ofl_circbound(int x, int y, int d, int colour);  // black outline
    // Filled wedge of an arrow head at (x2, y2); leaves black selected.
    void ofl_arrowbound(int x1, int y1, int x2, int y2, int colour);
    // Line with an open head at (x2, y2): barbs of length head_length at
    // head_angle (radians) from the line.
    void ofl_drw_arrow_line(int x1, int y1, int x2, int y2, int head_length, double head_angle,
                            int colour);
    // Text in the box (x, y, w, h); "@" starts a toolkit symbol.
    void ofl_drw_text(Fl_Align align, int x, int y, int w, int h, int colour, int size,
                      Fl_Font font, const char* text);
    void ofl_drw_String(Fl_Align align, int x, int y, int w, int h, int colour, int size,
                        Fl_Font font, const String& text);

private:
    // Pushes the clip rectangle (when clipping) and selects colour.
    void begin(int colour);
    void end();
};

#endif

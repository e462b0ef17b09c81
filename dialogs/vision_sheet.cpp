// vision_sheet.cpp: the clipped drawing sheet.
#include "vision_sheet.h"

#include <FL/fl_draw.H>

#include <cmath>
#include <cstdint>

// With all corners at 0 the sheet has no area, so a new sheet draws unclipped until define or
// resize gives it one.
OFL_vision_sheet::OFL_vision_sheet() : x0(0), y0(0), x1(0), y1(0), colour(FL_BLACK) {}

void OFL_vision_sheet::define(int x, int y, int w, int h, int c) {
    resize(x, y, w, h);
    colour = c;
}

// Stores the far corner as an exclusive bound: (10, 20, 100, 50) gives x1 = 110 and y1 = 70; a
// width or height of 0 or less turns clipping off.
void OFL_vision_sheet::resize(int x, int y, int w, int h) {
    x0 = x;
    y0 = y;
    x1 = x + w;
    y1 = y + h;
}

void OFL_vision_sheet::begin(int c) {
    // The clip's width and height are recovered from the corners; every drawing call pairs begin
    // with end so that each push is matched by a pop.
    if (clipping()) fl_push_clip(x0, y0, x1 - x0, y1 - y0);
    fl_color(static_cast<Fl_Color>(c));
}

void OFL_vision_sheet::end() {
    // Pops only when begin pushed, which holds as long as the sheet is not resized between the two
    // calls.
    if (clipping()) fl_pop_clip();
}

void OFL_vision_sheet::ofl_line(int xa, int ya, int xb, int yb, int c) {
    begin(c);
    fl_line(xa, ya, xb, yb);
    end();
}

void OFL_vision_sheet::ofl_dash_line(int xa, int ya, int xb, int yb, int c) {
    begin(c);
    // The style goes back to solid before the clip is popped, so later drawing is not dashed.
    fl_line_style(FL_DASH, 0);
    fl_line(xa, ya, xb, yb);
    fl_line_style(FL_SOLID, 0);
    end();
}

void OFL_vision_sheet::ofl_break_line(int xa, int ya, int xb, int yb, int c) {
    // The corners sit a quarter and three quarters of the way along, pushed sideways by half the
    // length; from (0, 0) to (8, 0) they are (2, 4) and (6, -4), with integer division truncating.
    const int ax = (xb + 2 * (ya - yb) + 3 * xa) / 4, ay = (yb + 2 * (xb - xa) + 3 * ya) / 4;
    const int bx = (xa + 2 * (yb - ya) + 3 * xb) / 4, by = (ya + 2 * (xa - xb) + 3 * yb) / 4;
    begin(c);
    fl_line(xa, ya, ax, ay);
    fl_line(ax, ay, bx, by);
    fl_line(bx, by, xb, yb);
    end();
}

void OFL_vision_sheet::ofl_rect(int x, int y, int w, int h, int c) {
    begin(c);
    fl_rect(x, y, w, h);
    end();
}

void OFL_vision_sheet::ofl_rectf(int x, int y, int w, int h, int c) {
    begin(c);
    fl_rectf(x, y, w, h);
    end();
}

void OFL_vision_sheet::ofl_rectbound(int x, int y, int w, int h, int c) {
    begin(c);
    fl_rectf(x, y, w, h);
    // The outline is drawn in black over the same rectangle after the fill in c.
    fl_color(FL_BLACK);
    fl_rect(x, y, w, h);
    end();
}

void OFL_vision_sheet::ofl_circ(int x, int y, int d, int c) {
    begin(c);
    // d is both the width and the height of the bounding box at (x, y).
    fl_arc(x, y, d, d, 0, 360);
    end();
}

void OFL_vision_sheet::ofl_circf(int x, int y, int d, int c) {
    begin(c);
    fl_pie(x, y, d, d, 0, 360);
    end();
}

void OFL_vision_sheet::ofl_circbound(int x, int y, int d, int c) {
    begin(c);
    fl_pie(x, y, d, d, 0, 360);
    fl_color(FL_BLACK);
    fl_arc(x, y, d, d, 0, 360);
    end();
}

void OFL_vision_sheet::ofl_arrowbound(int xa, int ya, int xb, int yb, int c) {
    // In 64 bits: the squares of far-apart points do not fit an int.
    const int64_t dx = int64_t(xb) - xa, dy = int64_t(yb) - ya;
    const double length = std::sqrt(static_cast<double>(dx * dx + dy * dy));
    // The box side is twice the length and t is the direction in degrees, so the 40-degree wedge
    // runs from 160 - t to 200 - t: from (0, 0) to (3, 4), r = 10 and the wedge spans 106.87 to
    // 146.87.
    const int r = static_cast<int>(2 * length);
    const float t = static_cast<float>(std::atan2(double(dy), double(dx)) * 180 / M_PI);
    begin(c);
    fl_pie(xb, yb, r, r, 160 - t, 200 - t);
    fl_color(FL_BLACK);
    end();
}

void OFL_vision_sheet::ofl_drw_arrow_line(int xa, int ya, int xb, int yb, int head_length,
                                          double a, int c) {
    const double L = head_length;
    int px, py, qx, qy;
    // Vertical and horizontal lines are handled on their own, the vertical one because the slope
    // below would divide by zero; the barbs go back co pixels along the line and s pixels to each
    // side.
    if (xb == xa) {
        const int s = int(L * std::sin(a)), co = int(L * std::cos(a));
        const int y = ya < yb ? yb - co : yb + co;
        px = xb - s, py = y, qx = xb + s, qy = y;
    } else if (yb == ya) {
        const int s = int(L * std::sin(a)), co = int(L * std::cos(a));
        const int sign = xb > xa ? 1 : -1;
        px = xb - sign * co, py = yb - s, qx = xb - sign * co, qy = yb + s;
    } else {
        // atan gives only -90 to 90 degrees, so sign turns the barbs back when the line runs
        // leftward: at 45 degrees with a = 0.5 and L = 10, the barbs end at (91, 98) and (98, 91)
        // for a tip at (100, 100).
        const double b = std::atan(double(yb - ya) / double(xb - xa));
        const int sign = xb > xa ? 1 : -1;
        px = xb - sign * int(L * std::cos(b - a)), py = yb - sign * int(L * std::sin(b - a));
        qx = xb - sign * int(L * std::cos(b + a)), qy = yb - sign * int(L * std::sin(b + a));
    }
    begin(c);
    fl_line(px, py, xb, yb);
    fl_line(qx, qy, xb, yb);
    // The shaft is drawn last, after both barbs.
    fl_line(xa, ya, xb, yb);
    end();
}

void OFL_vision_sheet::ofl_drw_text(Fl_Align align, int x, int y, int w, int h, int c, int size,
                                    Fl_Font font, const char* text) {
    // Does the same as begin, but sets the font between the clip and the colour; the last fl_draw
    // argument turns symbols on, so "@@" draws "@".
    if (clipping()) fl_push_clip(x0, y0, x1 - x0, y1 - y0);
    fl_font(font, size);
    fl_color(static_cast<Fl_Color>(c));
    fl_draw(text, x, y, w, h, align, nullptr, 1);
    end();
}

void OFL_vision_sheet::ofl_drw_String(Fl_Align align, int x, int y, int w, int h, int c, int size,
                                      Fl_Font font, const String& text) {
    // The copy from Stoa is freed with delete[] once the text is drawn.
    char* copy = Stoa(text);
    ofl_drw_text(align, x, y, w, h, c, size, font, copy);
    delete[] copy;
}

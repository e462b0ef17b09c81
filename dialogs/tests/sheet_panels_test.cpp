// Tests of the drawing sheet through a graphics driver that records what it
// is asked to draw, and of the simulation panels with no display.
#include <gtest/gtest.h>

#include "formspp.h"

#include <FL/Fl_Device.H>  // brings Xlib's macros: after gtest

#include <cmath>
#include <functional>
#include <sstream>
#include <vector>

namespace {

// DISPLAY is emptied during static initialisation, so the panels below are built with no display.
const bool no_display = [] { return setenv("DISPLAY", "", 1) == 0; }();

// A graphics driver that records clips, colours, styles and shapes.
class Recorder : public Fl_Graphics_Driver {
public:
    std::ostringstream log;
    void color(Fl_Color c) override { log << "color " << c << ";"; }
    // Clip pushes and pops are logged so each case shows whether the sheet clipped around its
    // drawing.
    void push_clip(int x, int y, int w, int h) override {
        log << "clip " << x << " " << y << " " << w << " " << h << ";";
    }
    void pop_clip() override { log << "unclip;"; }
    // Logs the style and the width; the dash array is ignored.
    void line_style(int style, int width, char*) override { log << "style " << style << " " << width << ";"; }
    void line(int x, int y, int x1, int y1) override {
        log << "line " << x << " " << y << " " << x1 << " " << y1 << ";";
    }
    void rect(int x, int y, int w, int h) override { log << "rect " << x << " " << y << " " << w << " " << h << ";"; }
    void rectf(int x, int y, int w, int h) override { log << "rectf " << x << " " << y << " " << w << " " << h << ";"; }
    void arc(int x, int y, int w, int h, double a1, double a2) override {
        log << "arc " << x << " " << y << " " << w << " " << h << " " << a1 << " " << a2 << ";";
    }
    void pie(int x, int y, int w, int h, double a1, double a2) override {
        log << "pie " << x << " " << y << " " << w << " " << h << " " << a1 << " " << a2 << ";";
    }
    void font(Fl_Font face, Fl_Fontsize size) override {
        Fl_Graphics_Driver::font(face, size);
        log << "font " << face << " " << size << ";";
    }
    void draw(const char* text, int n, int, int) override { log << "text " << String(text, n) << ";"; }
};

TEST(VisionSheet, DefineAndResize) {
    OFL_vision_sheet sheet;
    // A new sheet has 56, the colour set by its constructor, and no area, so it does not clip.
    EXPECT_EQ(sheet.colour, 56);
    EXPECT_FALSE(sheet.clipping());
    sheet.define(10, 20, 100, 50, 88);
    // The far corner is the start plus the size: 10 + 100 = 110 and 20 + 50 = 70.
    EXPECT_EQ(sheet.x1, 110);
    EXPECT_EQ(sheet.y1, 70);
    EXPECT_EQ(sheet.colour, 88);
    // resize moves the corners, to 1 + 3 = 4 and 2 + 4 = 6, but keeps the colour that define
    // stored.
    sheet.resize(1, 2, 3, 4);
    EXPECT_EQ(sheet.x1, 4);
    EXPECT_EQ(sheet.y1, 6);
    EXPECT_EQ(sheet.colour, 88);
    sheet.resize(5, 5, 0, 10);  // no area: draws unclipped
    EXPECT_FALSE(sheet.clipping());
}

TEST(VisionSheet, EveryDrawingIsClippedAndColoured) {
    Recorder recorder;
    Fl_Graphics_Driver* screen = fl_graphics_driver;
    fl_graphics_driver = &recorder;
    OFL_vision_sheet sheet;
    // The sheet's own colour, 1, never shows in the logs: each drawing selects the colour passed
    // with it.
    sheet.define(10, 20, 100, 50, 1);
    // Expected at the front of every clipped log, with "unclip;" at its end.
    const String clip = "clip 10 20 100 50;";
    // break_line from (0, 0) to (8, 0): ax = 8 / 4 = 2, ay = 16 / 4 = 4, bx = 24 / 4 = 6, by = -16
    // / 4 = -4. arrowbound to (3, 4): the length is 5, so r = 10, and the angle is 53.13, so the
    // wedge spans 106.87 to 146.87. For the horizontal arrow, int(10 sin 0.5) = 4 and int(10 cos
    // 0.5) = 8, so the barbs end at (92, -4) and (92, 4).
    const std::vector<std::pair<std::function<void(OFL_vision_sheet&)>, String>> cases = {
        {[](auto& s) { s.ofl_line(0, 0, 200, 200, 88); }, "color 88;line 0 0 200 200;"},
        {[](auto& s) { s.ofl_dash_line(0, 1, 2, 3, 4); }, "color 4;style 1 0;line 0 1 2 3;style 0 0;"},
        {[](auto& s) { s.ofl_break_line(0, 0, 8, 0, 5); }, "color 5;line 0 0 2 4;line 2 4 6 -4;line 6 -4 8 0;"},
        {[](auto& s) { s.ofl_rect(1, 2, 3, 4, 6); }, "color 6;rect 1 2 3 4;"},
        {[](auto& s) { s.ofl_rectf(1, 2, 3, 4, 6); }, "color 6;rectf 1 2 3 4;"},
        {[](auto& s) { s.ofl_rectbound(1, 2, 3, 4, 6); }, "color 6;rectf 1 2 3 4;color 56;rect 1 2 3 4;"},
        {[](auto& s) { s.ofl_circ(10, 20, 8, 7); }, "color 7;arc 10 20 8 8 0 360;"},
        {[](auto& s) { s.ofl_circf(10, 20, 8, 7); }, "color 7;pie 10 20 8 8 0 360;"},
        {[](auto& s) { s.ofl_circbound(10, 20, 8, 7); }, "color 7;pie 10 20 8 8 0 360;color 56;arc 10 20 8 8 0 360;"},
        {[](auto& s) { s.ofl_arrowbound(0, 0, 3, 4, 9); }, "color 9;pie 3 4 10 10 106.87 146.87;color 56;"},
        {[](auto& s) { s.ofl_arrowbound(0, 0, -10, 0, 9); }, "color 9;pie -10 0 20 20 -20 20;color 56;"},
        {[](auto& s) { s.ofl_drw_arrow_line(0, 0, 100, 0, 10, 0.5, 3); },
         "color 3;line 92 -4 100 0;line 92 4 100 0;line 0 0 100 0;"},
        {[](auto& s) { s.ofl_drw_arrow_line(100, 0, 0, 0, 10, 0.5, 3); },
         "color 3;line 8 -4 0 0;line 8 4 0 0;line 100 0 0 0;"},
        {[](auto& s) { s.ofl_drw_arrow_line(50, 0, 50, 100, 10, 0.5, 3); },
         "color 3;line 46 92 50 100;line 54 92 50 100;line 50 0 50 100;"},
        {[](auto& s) { s.ofl_drw_arrow_line(50, 100, 50, 0, 10, 0.5, 3); },
         "color 3;line 46 8 50 0;line 54 8 50 0;line 50 100 50 0;"},
        // 45 degrees: b = pi/4, barbs at b -/+ a
        {[](auto& s) { s.ofl_drw_arrow_line(0, 0, 100, 100, 10, 0.5, 3); },
         "color 3;line 91 98 100 100;line 98 91 100 100;line 0 0 100 100;"},
        {[](auto& s) { s.ofl_drw_arrow_line(100, 100, 0, 0, 10, 0.5, 3); },
         "color 3;line 9 2 0 0;line 2 9 0 0;line 100 100 0 0;"},
        {[](auto& s) { s.ofl_drw_String(FL_ALIGN_LEFT, 0, 0, 50, 20, 88, 12, FL_COURIER, "a@@b 100%"); },
         "font 4 12;color 88;text a@b 100%;"},
    };
    // Each case runs first on the defined sheet, wrapped in clip and unclip, then on a default
    // sheet, which must log the same drawing with no clip.
    for (const auto& [draw, expected] : cases) {
        recorder.log.str("");
        draw(sheet);
        EXPECT_EQ(recorder.log.str(), clip + expected + "unclip;");
        OFL_vision_sheet unclipped;
        recorder.log.str("");
        draw(unclipped);
        EXPECT_EQ(recorder.log.str(), expected);
    }
    fl_graphics_driver = screen;
}

// ---------------------------------------------------------------------------

TEST(SimulatorPanelsHeadless, NothingWaitsForAClick) {
    ASSERT_TRUE(no_display);
    OFD_simulator_input inputs(300);
    // With no display the panel builds no window.
    EXPECT_EQ(inputs.window, nullptr);
    inputs.add("A");
    inputs.add("B");
    EXPECT_EQ(inputs.nb_inputs, 2);
    int init = 0, quit = 0, values[2] = {7, 7};
    // check returns at once with quit set to 1 and leaves values untouched, so 7 stays; eval below
    // does the same.
    inputs.check(&init, &quit, values);
    EXPECT_EQ(quit, 1);
    EXPECT_EQ(values[0], 7);
    quit = 0;
    inputs.eval(&quit, values);
    EXPECT_EQ(quit, 1);
}

TEST(SimulatorPanelsHeadless, OutputPagesWithoutWidgets) {
    OFD_simulator_output outputs(101, "outs");  // one light a page
    EXPECT_EQ(outputs.per_page, 1);
    for (const char* name : {"a", "b", "c"}) outputs.add(name);
    // After three adds the page is 2, the last one, and every value starts at 2.
    EXPECT_EQ(outputs.page, 2);
    EXPECT_EQ(outputs.values, (std::vector<int>{2, 2, 2}));
    // Three steps back from page 2 stop at page 0.
    outputs.previous_page();
    outputs.previous_page();
    outputs.previous_page();
    EXPECT_EQ(outputs.page, 0);
    const int values[3] = {1, 0, 1};
    // eval copies one value per output.
    outputs.eval(values);
    EXPECT_EQ(outputs.values, (std::vector<int>{1, 0, 1}));
    // light_colour maps 1 to 216 and 0 to 95; 5 and -1 both give 88.
    EXPECT_EQ(simulator_detail::light_colour(1), 216u);
    EXPECT_EQ(simulator_detail::light_colour(0), 95u);
    EXPECT_EQ(simulator_detail::light_colour(5), 88u);
    EXPECT_EQ(simulator_detail::light_colour(-1), 88u);
}

}  // namespace

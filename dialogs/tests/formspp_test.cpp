// Tests of the message windows without a display, of the widget wrappers and
// drawing shortcuts (no window is shown) and of the point-on-segment test.
// The browser tests need a display: see display/browser_test.cpp.
#include <gtest/gtest.h>

#include "formspp.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Device.H>  // brings Xlib's macros: after gtest
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <vector>

namespace {

// These tests never open a window, even when started from a desktop.
const bool no_display = [] { return setenv("DISPLAY", "", 1) == 0; }();

// Returns what run wrote on the standard error stream.
String stderr_of(const std::function<void()>& run) {
    // gtest's internal capture redirects standard error around run and returns everything written
    // during it as one string.
    testing::internal::CaptureStderr();
    run();
    return testing::internal::GetCapturedStderr();
}

TEST(FormsppHeadless, NoDisplayIsDetected) {
    // no_display is set during static initialisation, before any test runs; an empty DISPLAY must
    // make the toolkit report that there is no display.
    ASSERT_TRUE(no_display);
    EXPECT_FALSE(fl_display_available());
}

// Each window writes its text, unchanged, and a newline, and returns at once.
TEST(FormsppHeadless, WindowsWriteTheirTextOnStderr) {
    // what names the window in a failure message; show displays the given text.
    struct Case {
        const char* what;
        std::function<void(const String&)> show;
    };
    // The wait form is built and destroyed at once; its text must still appear, like the others'.
    const std::vector<Case> windows = {
        {"message", [](const String& t) { fl_show_Smessages(t); }},
        {"alert", [](const String& t) { fl_show_Salert(t); }},
        {"bigmessages", [](const String& t) { fl_show_Sbigmessages(t, 60); }},
        {"wait", [](const String& t) { OFD_wait_form wait(t); }},
    };
    // Texts with printf directives and @ sequences must come out unchanged; the last holds ten
    // bytes with a NUL inside, so the whole length must be written, not only the part before the
    // NUL.
    const std::vector<String> texts = {
        "100% done",
        "%s %d %n a@b @-> @@",
        "missing input filename in parameter !\nsyntax :\n\n   torvane <filename> -t <filename>\n",
        "",
        String("nul\0inside", 10),
    };
    // Four windows times five texts give 20 checks, each expecting the text followed by one
    // newline.
    for (const Case& window : windows)
        for (const String& text : texts)
            EXPECT_EQ(stderr_of([&] { window.show(text); }), text + "\n") << window.what;
}

TEST(FormsppHeadless, QuestionAndInputsGiveTheirDefaults) {
    int answer = -1;
    // Without a display the question answers 0 even when 1 is given as the second argument, and
    // the prompt is written as is.
    EXPECT_EQ(stderr_of([&] { answer = fl_show_Squestion("Overwrite 100% of it?", 1); }),
              "Overwrite 100% of it?\n");
    EXPECT_EQ(answer, 0);

    String text;
    // The %s in the prompt is not filled in, and the default comes back unchanged.
    EXPECT_EQ(stderr_of([&] { text = fl_show_Sinput("Name (%s)?", "a@b 50%"); }), "Name (%s)?\n");
    EXPECT_EQ(text, "a@b 50%");

    double value = 0;
    EXPECT_EQ(stderr_of([&] { value = fl_show_double("Ratio %lf", 2.5); }), "Ratio %lf\n");
    EXPECT_EQ(value, 2.5);
    // The String overload, given a default near the top of the double range, returns it exactly.
    EXPECT_EQ(stderr_of([&] { value = fl_show_double(String("Huge"), 1e300); }), "Huge\n");
    EXPECT_EQ(value, 1e300);

    int count = 0;
    // A negative default also comes back unchanged.
    EXPECT_EQ(stderr_of([&] { count = fl_show_int("Count %d", -7); }), "Count %d\n");
    EXPECT_EQ(count, -7);
}

TEST(FormsppHeadless, CreditsAreWritten) {
    String credits = stderr_of([] { fl_show_ms(); });
    // Only checks that some text ending in a newline is written, not what it says.
    EXPECT_GT(credits.size(), 1u);
    EXPECT_EQ(credits.back(), '\n');
}

// A display that cannot be opened also means no window, and no end of the
// program in the toolkit ("Can't open display").
TEST(FormsppHeadlessDeathTest, UnreachableDisplayFallsBackToStderr) {
    // The threadsafe style runs the death test in a freshly started copy of the test binary, so
    // the setenv inside the child does not change this process's DISPLAY.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits with 0 only when the question answered 0 and the display is still
    // unavailable, and with 3 otherwise; the last argument is a regular expression matched on
    // standard error, so the ? is escaped.
    EXPECT_EXIT(
        {
            setenv("DISPLAY", "unreachable.invalid:77", 1);
            fl_show_Salert("PARSING ERROR: 100% wrong");
            int answer = fl_show_Squestion("go on?", 0);
            std::exit(answer == 0 && !fl_display_available() ? 0 : 3);
        },
        testing::ExitedWithCode(0), "PARSING ERROR: 100% wrong\ngo on\\?\n");
}

// ---------------------------------------------------------------------------

TEST(FormsppSymbols, EveryAtSignIsDoubled) {
    // Covers the empty text, an @ at the start, in the middle and at the end, a doubled @ that
    // becomes four, and text with no @ left as is.
    const std::vector<std::pair<String, String>> cases = {
        {"", ""}, {"a@b", "a@@b"}, {"@->", "@@->"}, {"x@", "x@@"}, {"@@", "@@@@"}, {"100% done", "100% done"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(formspp_detail::escape_symbols(text), expected) << text;
}

TEST(FormsppBigMessages, SaveWritesTheWholeTextUnchanged) {
    const String path = testing::TempDir() + "formspp_saved.txt";
    const String text = "first 100%\n\nthird a@b\n";
    {
        // A longer old content is written first, so the check below also shows that the file is
        // truncated, not overwritten in place.
        std::ofstream old(path);
        old << "an older and much longer content that must go away\n";
    }
    ASSERT_TRUE(formspp_detail::save_text(path.c_str(), text));
    // Read in binary mode so the bytes compare exactly with text.
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(String(std::istreambuf_iterator<char>(in), {}), text);
    std::remove(path.c_str());

    // A folder that does not exist makes save_text return false.
    EXPECT_FALSE(formspp_detail::save_text("/nonexistent-folder/x/saved.txt", text));
}

// ---------------------------------------------------------------------------

TEST(FormsppWrappers, LabelIsCutToItsLength) {
    Fl_Box box(0, 0, 10, 10);
    // A length of -1 and any length at or past 6 keep the whole label; 0 gives an empty one, and 2
    // and 5 cut it to that many characters.
    const std::vector<std::pair<int, String>> cases = {
        {-1, "abcdef"}, {6, "abcdef"}, {99, "abcdef"}, {0, ""}, {2, "ab"}, {5, "abcde"},
    };
    for (const auto& [n, expected] : cases) {
        String text = "abcdef";
        fl_set_object_Slabel(&box, text, n);
        text = "changed";  // the label is a copy
        EXPECT_STREQ(box.label(), expected.c_str()) << n;
    }
}

TEST(FormsppWrappers, TextObjectAndInput) {
    // The window's constructor makes it the current group, so the input and the text object become
    // its children until window.end().
    Fl_Window window(200, 100);
    Fl_Input* input = new Fl_Input(10, 60, 100, 20);
    Fl_Widget* text = nullptr;
    {
        String label = "count: 100% a@b";
        // label is changed after the call and then leaves scope; the checks below show that the
        // widget kept its own text.
        text = fl_add_Stext(FL_DOWN_BOX, 10, 20, 150, 30, label);
        label = "changed";
    }
    window.end();
    EXPECT_EQ(text->parent(), &window);
    EXPECT_STREQ(text->label(), "count: 100% a@b");
    // The text object gets left alignment, the given box and the given geometry.
    EXPECT_EQ(text->align(), FL_ALIGN_LEFT);
    EXPECT_EQ(text->box(), FL_DOWN_BOX);
    EXPECT_EQ(text->x(), 10);
    EXPECT_EQ(text->w(), 150);
    EXPECT_EQ(text->h(), 30);

    fl_set_Sinput(input, "typed 50%");
    EXPECT_STREQ(input->value(), "typed 50%");
}

// ---------------------------------------------------------------------------

// A graphics driver that records what it is asked to draw.
class RecordingDriver : public Fl_Graphics_Driver {
public:
    // Each overridden call appends one entry ending in ";", so the log reads as the sequence of
    // calls.
    std::ostringstream log;
    void color(Fl_Color c) override { log << "color " << c << ";"; }
    void pie(int x, int y, int w, int h, double a1, double a2) override {
        log << "pie " << x << " " << y << " " << w << " " << h << " " << a1 << " " << a2 << ";";
    }
    void rectf(int x, int y, int w, int h) override {
        log << "rectf " << x << " " << y << " " << w << " " << h << ";";
    }
    void rect(int x, int y, int w, int h) override {
        log << "rect " << x << " " << y << " " << w << " " << h << ";";
    }
    void line(int x, int y, int x1, int y1) override {
        log << "line " << x << " " << y << " " << x1 << " " << y1 << ";";
    }
    void font(Fl_Font face, Fl_Fontsize size) override {
        // Calls the base first so the driver's own font state is still kept.
        Fl_Graphics_Driver::font(face, size);
        log << "font " << face << " " << size << ";";
    }
    // Logs the n bytes it is given, so the log shows the text after symbol handling.
    void draw(const char* text, int n, int, int) override { log << "text " << String(text, n) << ";"; }
};

TEST(FormsppDrawing, ShortcutsSetTheirColourThenDraw) {
    RecordingDriver recorder;
    // The shortcuts draw through the global fl_graphics_driver; it is swapped for the recorder
    // here and put back at the end.
    Fl_Graphics_Driver* screen = fl_graphics_driver;
    fl_graphics_driver = &recorder;
    const int colour = 88;  // an int variable takes the by-reference forms
    const int x = 1, y = 2, w = 3, h = 4;
    // Each expected log starts with the colour that the call selects: FL_RED logs as 88, the same
    // as the int colour. rectbound fills, then selects 56 for the outline, and circles and ovals
    // are full pies from 0 to 360 in their box.
    const std::vector<std::pair<std::function<void()>, String>> cases = {
        {[] { fl_circf(10, 20, 8, FL_RED); }, "color 88;pie 10 20 8 8 0 360;"},
        {[&] { fl_circf(10, 20, 8, colour); }, "color 88;pie 10 20 8 8 0 360;"},
        {[] { fl_ovalf(5, 6, 30, 10, FL_BLUE); }, "color 216;pie 5 6 30 10 0 360;"},
        {[] { fl_ovalf(5, 6, 30, 10, 3); }, "color 3;pie 5 6 30 10 0 360;"},
        {[] { fl_rectbound(1, 2, 3, 4, FL_GREEN); }, "color 63;rectf 1 2 3 4;color 56;rect 1 2 3 4;"},
        {[&] { fl_rectbound(x, y, w, h, colour); }, "color 88;rectf 1 2 3 4;color 56;rect 1 2 3 4;"},
        {[] { fl_line(0, 1, 10, 11, FL_RED); }, "color 88;line 0 1 10 11;"},
        {[&] { fl_line(x, y, w, h, colour); }, "color 88;line 1 2 3 4;"},
        {[] { fl_drw_String(FL_ALIGN_LEFT, 0, 0, 200, 20, FL_RED, 12, FL_COURIER, "100% done"); },
         "font 4 12;color 88;text 100% done;"},
        {[] { fl_drw_String(FL_ALIGN_LEFT, 0, 0, 200, 20, FL_RED, 12, FL_COURIER, "mail@@home"); },
         "font 4 12;color 88;text mail@home;"},  // symbols are on: "@@" draws "@"
    };
    for (const auto& [draw, expected] : cases) {
        // Cleared before each case so that the comparison holds only that call's log.
        recorder.log.str("");
        draw();
        EXPECT_EQ(recorder.log.str(), expected);
    }
    fl_graphics_driver = screen;
}

// ---------------------------------------------------------------------------

TEST(FormsppGeometry, PointOnSegment) {
    struct Case {
        double px, py, x1, y1, x2, y2, tolerance;
        int expected;
    };
    // (1, 1.1) lies 0.1 / sqrt 2 = 0.0707 from the line y = x, so a tolerance of 0.05 rejects it
    // and 0.1 accepts it; a distance equal to the tolerance, as in the second case, is rejected.
    const std::vector<Case> cases = {
        {5, 0.05, 0, 0, 10, 0, 0.1, 1},     // horizontal, within
        {5, 0.05, 0, 0, 10, 0, 0.05, 0},    // the tolerance is strict
        {11, 0, 0, 0, 10, 0, 0.1, 0},       // beyond the end
        {10, 0, 10, 0, 0, 0, 0.1, 1},       // end point, ends in either order
        {1, 1, 0, 0, 2, 2, 0.001, 1},       // oblique, on the line
        {1, 1.1, 0, 0, 2, 2, 0.05, 0},      // oblique, off the line
        {1, 1.1, 0, 0, 2, 2, 0.1, 1},       // distance 0.0707
        {3, 3, 0, 0, 2, 2, 0.1, 0},         // on the line, outside the box
        {0.02, 5, 0, 10, 0, 0, 0.05, 1},    // vertical, ends reversed
        {0.02, 10.5, 0, 10, 0, 0, 0.05, 0}, // vertical, beyond the end
        {0, 0, 0, 0, 0, 0, 0.1, 1},         // a point segment counts as vertical
    };
    // On a failure the message gives the point and both ends of the segment.
    for (const Case& c : cases)
        EXPECT_EQ(point_dans_segment(c.px, c.py, c.x1, c.y1, c.x2, c.y2, c.tolerance), c.expected)
            << c.px << "," << c.py << " against " << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
}

}  // namespace

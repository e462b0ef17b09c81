// Tests of the table viewer, the simulation panels and the drawing sheet with
// real widgets: they run under a private X server (xvfb-run). Buttons are
// "pressed" by queuing them as a click does, from timers that the windows'
// own polling runs.
#include <gtest/gtest.h>

#include "formspp.h"

#include <FL/Fl_Box.H>
#include <FL/fl_draw.H>  // brings Xlib's macros: after gtest

#include <functional>
#include <memory>
#include <vector>

namespace {

// Steps run one after the other from the toolkit's timers, 20 ms apart,
// while a window polls.
class Script {
public:
    explicit Script(std::vector<std::function<void()>> steps) : steps_(std::move(steps)) {
        Fl::add_timeout(0.05, &Script::tick, this);
    }
    ~Script() { Fl::remove_timeout(&Script::tick, this); }
    size_t done() const { return next_; }

private:
    static void tick(void* data) {
        Script* s = static_cast<Script*>(data);
        if (s->next_ < s->steps_.size()) s->steps_[s->next_++]();
        if (s->next_ < s->steps_.size()) Fl::repeat_timeout(0.02, &Script::tick, data);
    }
    std::vector<std::function<void()>> steps_;
    size_t next_ = 0;
};

// What a click on a forms button does: the button goes to the queue.
void press(Fl_Widget* button) { button->do_callback(); }

std::vector<String> table(int data_lines) {
    std::vector<String> lines{"#C 8 12 "};
    for (int i = 1; i <= data_lines; ++i) lines.push_back("row" + long2S(i) + "#cell " + long2S(i));
    return lines;
}

TEST(ViewerWindow, IsBuiltHiddenWithItsLabels) {
    ASSERT_TRUE(fl_display_available());
    OFD_afficheur english(nullptr, 1), french(nullptr, 0);
    ASSERT_NE(english.window, nullptr);
    EXPECT_FALSE(english.window->shown());
    EXPECT_EQ(english.window->w(), 920);
    EXPECT_STREQ(english.next_button->label(), "next page");
    EXPECT_STREQ(french.next_button->label(), "page suivante");
    EXPECT_STREQ(french.cancel_button->label(), "ANNULER");
    EXPECT_EQ(english.pdf_button->x(), 500);
    EXPECT_EQ(english.go_button->y(), 645);
}

TEST(ViewerWindow, PagesThroughTheTable) {
    OFD_afficheur viewer(nullptr, 1);
    Fl_Window parent(100, 100);
    parent.end();
    viewer.parent = &parent;
    const std::vector<String> lines = table(160);  // three pages
    std::vector<String> labels;
    std::vector<int> sizes;
    bool parent_inactive = false;
    auto note = [&] {
        labels.push_back(viewer.page_text->label());
        sizes.push_back(viewer.browser->size());
    };
    Script script({
        [&] { parent_inactive = !parent.active(); note(); press(viewer.next_button); },
        [&] { note(); press(viewer.next_button); },
        [&] { note(); press(viewer.next_button); },  // past the last page: nothing
        [&] { note(); viewer.page_input->value("1"); press(viewer.go_button); },
        [&] { note(); viewer.page_input->value("0"); press(viewer.go_button); },  // not a page
        [&] { note(); viewer.page_input->value("x7"); press(viewer.go_button); },
        [&] { note(); press(viewer.previous_button); },
        [&] { note(); press(viewer.cancel_button); },
    });
    viewer.activation(lines.data(), static_cast<int>(lines.size()), "title", "");
    EXPECT_EQ(script.done(), 8u);
    EXPECT_TRUE(parent_inactive);
    EXPECT_TRUE(parent.active());
    EXPECT_FALSE(viewer.window->shown());
    EXPECT_EQ(labels, (std::vector<String>{"page 1 / 3    ", "page 2 / 3    ", "page 3 / 3    ", "page 3 / 3    ",
                                           "page 1 / 3    ", "page 1 / 3    ", "page 1 / 3    ", "page 1 / 3    "}));
    EXPECT_EQ(sizes, (std::vector<int>{78, 77, 6, 6, 78, 78, 78, 78}));
    EXPECT_STREQ(viewer.title_text->label(), "title");
    EXPECT_STREQ(viewer.browser->text(2), "@f@S14 row1    cell 1");
}

// Escape or the window manager's close hide the window: the viewer's loop
// ends then, it does not poll a window no one can see.
TEST(ViewerWindow, ClosingTheWindowEndsTheActivation) {
    OFD_afficheur viewer(nullptr, 0);
    const std::list<String> lines = {"#C 5 ", "a", "b"};
    const String long_title(200, 't');
    Script script({[&] { viewer.window->hide(); }});
    viewer.activation(lines, long_title, "");
    EXPECT_EQ(script.done(), 1u);
    EXPECT_EQ(String(viewer.title_text->label()).size(), 81u);
    Script close_again({[&] { viewer.window->hide(); }});
    viewer.activation(lines, "100% a@b", "");
    EXPECT_STREQ(viewer.title_text->label(), "100% a@@b");  // drawn as written
    EXPECT_EQ(viewer.browser->size(), 3);
    EXPECT_STREQ(viewer.page_input->value(), "1");
}

TEST(ViewerWindow, EmptyListOnlyTogglesTheParent) {
    OFD_afficheur viewer(nullptr, 1);
    Fl_Window parent(100, 100);
    parent.end();
    viewer.parent = &parent;
    viewer.activation(std::list<String>{}, "t", "");
    viewer.activation(nullptr, 3, "t", "");
    EXPECT_TRUE(parent.active());
    EXPECT_EQ(viewer.browser->size(), 0);
}

// ---------------------------------------------------------------------------

TEST(SimulatorInput, GoInitQuit) {
    OFD_simulator_input panel(300);
    EXPECT_EQ(panel.signals->h(), 230);
    EXPECT_EQ(panel.go_button->y(), 270);
    EXPECT_STREQ(panel.window->label(), "Inputs Pannel");
    EXPECT_FALSE(panel.window->modal());
    panel.add("A");
    panel.add("B");
    int init = -1, quit = -1, values[2] = {-1, -1};

    Script go({[&] {
        panel.signals->checked(1, 1);
        panel.sticky->checked(1, 1);
        panel.signals->checked(2, 1);
        press(panel.go_button);
    }});
    panel.check(&init, &quit, values);
    EXPECT_EQ(quit, 0);
    EXPECT_EQ(init, 0);
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[1], 1);
    EXPECT_EQ(panel.signals->checked(1), 1);  // sticky
    EXPECT_EQ(panel.signals->checked(2), 0);  // present for one step

    Script init_step({[&] { press(panel.init_button); }});
    panel.check(&init, &quit, values);
    EXPECT_EQ(init, 1);
    EXPECT_EQ(quit, 0);
    EXPECT_EQ(panel.signals->checked(1), 0);
    EXPECT_EQ(panel.sticky->checked(1), 1);

    Script quit_step({[&] { press(panel.quit_button); }});
    init = 7;
    panel.check(&init, &quit, values);
    EXPECT_EQ(quit, 1);
    EXPECT_EQ(init, 0);  // polls before QUIT found nothing: no INIT

    const int shown[2] = {0, 5};
    panel.eval(&quit, shown);
    EXPECT_EQ(quit, 0);
    EXPECT_EQ(panel.signals->checked(1), 0);
    EXPECT_EQ(panel.signals->checked(2), 1);

    // Closed by the window manager or Escape: the wait ends as QUIT.
    panel.window->hide();
    quit = 0;
    panel.check(&init, &quit, values);
    EXPECT_EQ(quit, 1);
    panel.eval(&quit, shown);
    EXPECT_EQ(quit, 1);
}

TEST(SimulatorInput, BuiltIntoACallersWindow) {
    Fl_Window window(900, 300);
    OFD_simulator_input panel(&window, 100, 300);
    window.end();
    EXPECT_EQ(panel.signals->parent(), &window);
    EXPECT_EQ(panel.signals->x(), 110);
    EXPECT_EQ(panel.quit_button->x(), 430);
    int init = 0, quit = 0, values[1];
    panel.check(&init, &quit, values);  // the window is not shown
    EXPECT_EQ(quit, 1);
}

TEST(SimulatorInput, SmallHeightsGiveNoNegativeSizes) {
    OFD_simulator_input panel(20);
    EXPECT_EQ(panel.signals->h(), 0);
    panel.add("A");
}

TEST(SimulatorOutput, PagesAndColours) {
    OFD_simulator_output panel(405, "Outputs");
    EXPECT_EQ(panel.per_page, 20);
    EXPECT_EQ(panel.lights.size(), 20u);
    EXPECT_STREQ(panel.window->label(), "Outputs");
    EXPECT_EQ(panel.lights[19]->y(), 34 + 16 * 19);
    EXPECT_EQ(panel.lights[0]->selection_color(), 255u);
    for (int i = 1; i <= 21; ++i) panel.add("out" + long2S(i));
    EXPECT_EQ(panel.page, 1);
    EXPECT_EQ(panel.browser->size(), 1);
    EXPECT_STREQ(panel.browser->text(1), "out21");
    EXPECT_TRUE(panel.lights[0]->visible());
    EXPECT_FALSE(panel.lights[1]->visible());
    EXPECT_EQ(panel.lights[0]->color(), 88u);
    panel.next_page();  // on the last page: stays
    EXPECT_EQ(panel.page, 1);
    EXPECT_EQ(panel.browser->size(), 1);
    press(panel.my_moins_button());
    EXPECT_EQ(panel.page, 0);
    EXPECT_EQ(panel.browser->size(), 20);
    EXPECT_STREQ(panel.browser->text(20), "out20");
    panel.previous_page();
    EXPECT_EQ(panel.page, 0);

    std::vector<int> values(21, 5);
    values[0] = 1;
    values[1] = 0;
    panel.eval(values.data());
    EXPECT_EQ(panel.lights[0]->color(), 216u);
    EXPECT_EQ(panel.lights[1]->color(), 95u);
    EXPECT_EQ(panel.lights[2]->color(), 88u);
    EXPECT_EQ(panel.lights[0]->selection_color(), 56u);
    press(panel.my_plus_button());
    EXPECT_EQ(panel.page, 1);
    EXPECT_EQ(panel.lights[0]->color(), 88u);
}

// Heights too small for one light still page (one light a page), and heights
// asking for more lights than the table holds stop at its size.
TEST(SimulatorOutput, LightsPerPageStayInRange) {
    for (int h : {0, 50, 100, -5}) {
        OFD_simulator_output panel(h, "small");
        EXPECT_EQ(panel.per_page, 1) << h;
        for (const char* name : {"a", "b", "c"}) panel.add(name);
        EXPECT_EQ(panel.page, 2) << h;
        panel.previous_page();
        EXPECT_STREQ(panel.browser->text(1), "b");
    }
    EXPECT_EQ(simulator_detail::lights_per_page(405), 20);
    EXPECT_EQ(simulator_detail::lights_per_page(2147483647), simulator_detail::kMaxLights);
    EXPECT_EQ(simulator_detail::lights_per_page(-2147483647 - 1), 1);
}

TEST(SimulatorOutput, BuiltIntoACallersWindow) {
    Fl_Window window(600, 405);
    OFD_simulator_output panel(&window, 300, 405, "outs");
    window.end();
    EXPECT_EQ(panel.browser->x(), 320);
    EXPECT_EQ(panel.plus_button->x(), 450);
    EXPECT_EQ(panel.minus_button->x(), 370);
    EXPECT_EQ(panel.lights[0]->x(), 307);
    EXPECT_EQ(panel.lights[0]->selection_color(), 88u);
}

// Both panels side by side: the output panel's buttons act while the input
// panel waits for GO (neither window is modal).
TEST(SimulatorPanels, OutputPagesTurnWhileTheInputPanelWaits) {
    OFD_simulator_input inputs(300);
    OFD_simulator_output outputs(405, "Outputs");
    EXPECT_FALSE(outputs.window->modal());
    EXPECT_FALSE(inputs.window->modal());
    for (int i = 1; i <= 25; ++i) outputs.add("o" + long2S(i));
    int init = 0, quit = 0, values[1];
    Script script({[&] { press(outputs.my_moins_button()); }, [&] { press(inputs.go_button); }});
    inputs.check(&init, &quit, values);
    EXPECT_EQ(outputs.page, 0);
    EXPECT_EQ(quit, 0);
}

// ---------------------------------------------------------------------------

// Colour of a pixel of an image read from the screen or an offscreen.
struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.r << "," << c.g << "," << c.b << ")";
}

// Draws into a white offscreen picture of 200 x 200 and reads it back.
std::vector<uchar> picture(const std::function<void()>& draw) {
    Fl_Window window(200, 200);
    window.end();
    window.show();
    Fl::check();
    window.make_current();
    Fl_Offscreen offscreen = fl_create_offscreen(200, 200);
    fl_begin_offscreen(offscreen);
    fl_color(FL_WHITE);
    fl_rectf(0, 0, 200, 200);
    draw();
    std::vector<uchar> pixels(200 * 200 * 3);
    fl_read_image(pixels.data(), 0, 0, 200, 200);
    fl_end_offscreen();
    fl_delete_offscreen(offscreen);
    window.hide();
    return pixels;
}

Rgb at(const std::vector<uchar>& pixels, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * 200 + static_cast<size_t>(x)) * 3;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
}

TEST(VisionSheet, DrawsOnlyInsideItsRectangleInTheGivenColour) {
    const Rgb white{255, 255, 255}, red{255, 0, 0}, blue{0, 0, 255};
    OFL_vision_sheet sheet;
    sheet.define(10, 20, 100, 50, FL_GREEN);
    const auto clipped = picture([&] {
        sheet.ofl_rectf(0, 0, 200, 200, FL_BLUE);
        sheet.ofl_line(0, 0, 199, 199, FL_RED);
    });
    EXPECT_EQ(at(clipped, 10, 20), blue);
    EXPECT_EQ(at(clipped, 109, 69), blue);
    EXPECT_EQ(at(clipped, 9, 20), white);
    EXPECT_EQ(at(clipped, 10, 19), white);
    EXPECT_EQ(at(clipped, 110, 69), white);
    EXPECT_EQ(at(clipped, 109, 70), white);
    EXPECT_EQ(at(clipped, 50, 50), red);
    EXPECT_EQ(at(clipped, 150, 150), white);  // the line, past the sheet

    OFL_vision_sheet whole;  // a new sheet does not clip
    const auto unclipped = picture([&] {
        whole.ofl_line(0, 0, 199, 199, FL_RED);
        whole.ofl_circf(150, 10, 20, FL_BLUE);
        whole.ofl_rectbound(20, 150, 30, 30, FL_RED);
    });
    EXPECT_EQ(at(unclipped, 150, 150), red);
    EXPECT_EQ(at(unclipped, 160, 20), blue);
    EXPECT_EQ(at(unclipped, 35, 165), red);
    EXPECT_EQ(at(unclipped, 20, 150), (Rgb{0, 0, 0}));  // black outline
}

}  // namespace

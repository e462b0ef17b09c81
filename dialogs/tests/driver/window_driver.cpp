// window_driver: shows one window of formspp and prints on the standard
// output what the call returned, for the window tests run under xvfb-run.
//
//   window_driver <case> [stop file]
#include "formspp.h"

#include <FL/fl_draw.H>

#include <chrono>
#include <fstream>
#include <iostream>
#include <thread>
#include <vector>

namespace {

// Returns whether a file exists at path.
bool exists(const char* path) { return std::ifstream(path).good(); }

// A window that draws with a drawing sheet: a blue rectangle and a red
// diagonal, both clipped to the sheet at (20, 30), 100 x 60, on white.
class SheetWindow : public Fl_Window {
public:
    // A fixed 200 x 150 window titled "sheet"; draw() below repaints all of it on each redraw.
    SheetWindow() : Fl_Window(200, 150, "sheet") {}
    void draw() override {
        // The white fill covers the whole window first, so anything the sheet clips away stays
        // white.
        fl_color(FL_WHITE);
        fl_rectf(0, 0, w(), h());
        OFL_vision_sheet sheet;
        // The sheet spans x 20 to 119 and y 30 to 89, so the blue fill of the whole window and the
        // red corner-to-corner line show only inside it, and any of the text that runs past x 120
        // is cut.
        sheet.define(20, 30, 100, 60, FL_BLACK);
        sheet.ofl_rectf(0, 0, 200, 150, FL_BLUE);
        sheet.ofl_line(0, 0, 199, 149, FL_RED);
        sheet.ofl_drw_String(FL_ALIGN_LEFT | FL_ALIGN_INSIDE, 25, 70, 90, 15, FL_YELLOW, 12, FL_HELVETICA,
                             "clipped text that runs past the edge");
        // A sheet never defined has no area, so these two drawings are not clipped: the green
        // circle fills the square of side 30 at (150, 100), outside the first sheet, and the
        // arrow's head is at (190, 20).
        OFL_vision_sheet whole;
        whole.ofl_circbound(150, 100, 30, FL_GREEN);
        whole.ofl_drw_arrow_line(130, 20, 190, 20, 10, 0.5, FL_BLACK);
    }
};

// Processes events until the window is hidden (at most 30 s).
void run_until_hidden(Fl_Window* window) {
    // 3000 rounds of 10 ms give the 30 s bound; the loop also ends as soon as the window is no
    // longer shown, for example after a WM_DELETE_WINDOW message.
    for (int i = 0; i < 3000 && window->shown(); ++i) {
        Fl::check();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// A table of three pages with texts that the documents must escape.
std::list<String> viewer_table() {
    std::list<String> lines = {"#C 8T 30T 12T ", "#T", "name#xvalue (unit)#xnote", "#T"};
    // The rows carry a backslash, a percent sign, an at sign and a lone byte 0xE9, and each ends
    // with the square of its number, so row3 ends with 9.
    for (int i = 1; i <= 200; ++i)
        lines.push_back("row" + long2S(i) + "#xback\\slash 100% a@b caf\xe9#x" + long2S(i * i));
    lines.push_back("#T");
    return lines;
}

}  // namespace

// Exits with 2 on a usage error, a missing display or an unknown case, and with 0 otherwise; each
// case writes its results to standard output, one line per event, for the test to read.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: window_driver <case> [stop file]\n";
        return 2;
    }
    // Checked before any case runs, so a test without a display gets status 2 instead of the text
    // fallback the dialogs use when there is no display.
    if (!fl_display_available()) {
        std::cerr << "window_driver: no display\n";
        return 2;
    }
    const String kind = argv[1];
    if (kind == "message") {
        fl_show_Smessages("100% done\na@b");
        std::cout << "closed\n";
    } else if (kind == "screenshot") {
        // printf directives and @ sequences are passed to the window so that they are shown as
        // written.
        fl_show_Smessages("100% done, %s %d\na@b @-> @@ stay as written\n\nlast line");
        std::cout << "closed\n";
    } else if (kind == "alert") {
        fl_show_Salert("PARSING ERROR: 50% of %s @-> stays text");
        std::cout << "closed\n";
    } else if (kind == "question") {
        std::cout << fl_show_Squestion("Overwrite 100% of file@home?", 0) << "\n";
    } else if (kind == "input") {
        // The answer is printed between brackets so an empty answer still shows as [].
        std::cout << "[" << fl_show_Sinput("Name (%s)?", "default@text") << "]\n";
    } else if (kind == "double") {
        std::cout << fl_show_double("Value %f?", 2.5) << "\n";
    } else if (kind == "int") {
        std::cout << fl_show_int("Count %d?", 7) << "\n";
    } else if (kind == "bigmessages") {
        fl_show_Sbigmessages("first line 100%\n\nthird line a@b\n", 60);
        std::cout << "closed\n";
    } else if (kind == "wait" && argc > 2) {
        {
            // The form lives only in this block; std::endl flushes "shown" so a test reading the
            // pipe sees it while the process still waits.
            OFD_wait_form wait("computing 100% of a@b ...");
            std::cout << "shown" << std::endl;
            // Stay until the test says so (at most 30 s).
            for (int i = 0; i < 3000 && !exists(argv[2]); ++i) {
                // Events are processed every 10 ms until the test creates the stop file named by
                // the second argument.
                Fl::check();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        // Runs after the form has been destroyed at the end of the block, so pending events are
        // handled before "hidden" is reported.
        Fl::check();
        std::cout << "hidden" << std::endl;
    } else if (kind == "viewer") {
        OFD_afficheur viewer(nullptr, 1);
        viewer.activation(viewer_table(), "Table 100% of a@b", "");
        // current_page counts from 0; the printed number counts from 1.
        std::cout << "page " << viewer.current_page + 1 << std::endl;
    } else if (kind == "sim_input") {
        OFD_simulator_input panel(300);
        panel.add("A");
        panel.add("B");
        // values has one entry per input added above; each return of check is reported as "init"
        // when init is set, otherwise as "go" with both values, until quit is set.
        int init = 0, quit = 0, values[2] = {0, 0};
        std::cout << "shown" << std::endl;
        for (;;) {
            panel.check(&init, &quit, values);
            if (quit) break;
            if (init) std::cout << "init" << std::endl;
            else std::cout << "go " << values[0] << " " << values[1] << std::endl;
        }
        std::cout << "quit" << std::endl;
    } else if (kind == "sim_both") {
        // The input panel waits while the output panel's pages are turned.
        OFD_simulator_input inputs(300);
        inputs.add("A");
        inputs.window->position(0, 0);  // side by side
        OFD_simulator_output outputs(405, "Outputs");
        outputs.window->position(450, 0);
        for (int i = 1; i <= 25; ++i) outputs.add("out" + long2S(i));
        // One value per output, all starting at 2.
        std::vector<int> values(25, 2);
        int init = 0, quit = 0, in[1] = {0};
        std::cout << "shown" << std::endl;
        for (;;) {
            inputs.check(&init, &quit, in);
            if (quit) break;
            // Every third output keeps 2; the others take in[0] or its other bit, alternating:
            // with in[0] = 1, outputs 0, 1 and 2 get 1, 0 and 2.
            for (int i = 0; i < 25; ++i) values[static_cast<size_t>(i)] = (i % 3 == 2) ? 2 : in[0] ^ (i % 2);
            outputs.eval(values.data());
            // The page is printed after eval so the test sees which page is shown.
            std::cout << "go " << in[0] << " page " << outputs.page << std::endl;
        }
        std::cout << "quit" << std::endl;
    } else if (kind == "sim_output") {
        OFD_simulator_output outputs(150, "Outputs");
        for (int i = 1; i <= 9; ++i) outputs.add("out" + long2S(i));
        std::cout << "page " << outputs.page << std::endl;
        int last = outputs.page;
        // Polls every 10 ms and prints a page line only when the number changes, so each turn of
        // the page gives one line.
        while (outputs.window->shown()) {
            Fl::check();
            if (outputs.page != last) std::cout << "page " << (last = outputs.page) << std::endl;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::cout << "closed" << std::endl;
    } else if (kind == "sheet") {
        SheetWindow window;
        // Ends the window's group, which its constructor made current, before the window is shown.
        window.end();
        window.show();
        std::cout << "shown" << std::endl;
        run_until_hidden(&window);
        std::cout << "closed" << std::endl;
    } else {
        std::cerr << "window_driver: unknown case " << kind << "\n";
        return 2;
    }
    return 0;
}

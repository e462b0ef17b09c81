// window_driver: shows one window of formspp and prints on the standard
// output what the call returned, for the window tests run under xvfb-run.
//
//   window_driver <case> [stop file]
#include "formspp.h"

#include <chrono>
#include <fstream>
#include <iostream>
#include <thread>

namespace {

// Returns whether a file exists at path.
bool exists(const char* path) { return std::ifstream(path).good(); }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: window_driver <case> [stop file]\n";
        return 2;
    }
    if (!fl_display_available()) {
        std::cerr << "window_driver: no display\n";
        return 2;
    }
    const String kind = argv[1];
    if (kind == "message") {
        fl_show_Smessages("100% done\na@b");
        std::cout << "closed\n";
    } else if (kind == "screenshot") {
        fl_show_Smessages("100% done, %s %d\na@b @-> @@ stay as written\n\nlast line");
        std::cout << "closed\n";
    } else if (kind == "alert") {
        fl_show_Salert("PARSING ERROR: 50% of %s @-> stays text");
        std::cout << "closed\n";
    } else if (kind == "question") {
        std::cout << fl_show_Squestion("Overwrite 100% of file@home?", 0) << "\n";
    } else if (kind == "input") {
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
            OFD_wait_form wait("computing 100% of a@b ...");
            std::cout << "shown" << std::endl;
            // Stay until the test says so (at most 30 s).
            for (int i = 0; i < 3000 && !exists(argv[2]); ++i) {
                Fl::check();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        Fl::check();
        std::cout << "hidden" << std::endl;
    } else {
        std::cerr << "window_driver: unknown case " << kind << "\n";
        return 2;
    }
    return 0;
}

// message_windows.cpp: the modal windows of formspp.h. The toolkit is
// reached through its module (fltk_windows/), loaded the first time a
// window is asked for while DISPLAY names a display: a run without one never
// loads the toolkit nor the X libraries.
#include "formspp.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <type_traits>

namespace {

// The calls of the toolkit's module (see fltk_windows/fltk_windows.h).
struct toolkit_calls {
    int (*open_display)();
    void (*message)(const char*);
    void (*alert)(const char*);
    int (*question)(const char*);
    const char* (*input)(const char*, const char*);
};

// The folder of the running program (from /proc/self/exe); empty when it
// cannot be told.
std::string program_folder() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return std::string();
    const std::string program(path, static_cast<size_t>(n));
    const size_t slash = program.rfind('/');
    return slash == std::string::npos ? std::string() : program.substr(0, slash);
}

// Loads the module: beside the running program, else from the library
// folder that the install lays out beside the program's folder (the build
// tree lays out the same), else by its file name through the library search
// path; never from a path fixed when the program was built. Null (after a
// line on the standard error stream) when it cannot be loaded or lacks a
// call.
const toolkit_calls* load_toolkit() {
    void* module = nullptr;
    bool found = false;
    const std::string folder = program_folder();
    if (!folder.empty()) {
        for (const std::string& path :
             {folder + "/" DIALOGS_FLTK_MODULE_NAME,
              folder + "/" DIALOGS_FLTK_MODULE_DIR "/" DIALOGS_FLTK_MODULE_NAME}) {
            if (access(path.c_str(), F_OK) != 0) continue;
            module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            found = true;
            break;
        }
    }
    if (!found) module = dlopen(DIALOGS_FLTK_MODULE_NAME, RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* why = dlerror();
        std::cerr << "cannot load the windows' toolkit: " << (why ? why : DIALOGS_FLTK_MODULE_NAME)
                  << std::endl;
        return nullptr;
    }
    static toolkit_calls calls;
    auto find = [&](auto& call, const char* name) {
        call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(dlsym(module, name));
        return call != nullptr;
    };
    if (find(calls.open_display, "dialogs_fltk_open_display") &&
        find(calls.message, "dialogs_fltk_message") && find(calls.alert, "dialogs_fltk_alert") &&
        find(calls.question, "dialogs_fltk_question") && find(calls.input, "dialogs_fltk_input"))
        return &calls;
    std::cerr << "cannot load the windows' toolkit: " << DIALOGS_FLTK_MODULE_NAME
              << " lacks a call" << std::endl;
    return nullptr;
}

// The module once a display is open; null without a display.
const toolkit_calls* toolkit = nullptr;

// Returns the text of a number asked for with fmt.
template <typename T>
String number_text(const char* fmt, T value) {
    char small[64];
    int n = std::snprintf(small, sizeof small, fmt, value);
    if (n < 0) return String();
    if (static_cast<size_t>(n) < sizeof small) return String(small, static_cast<size_t>(n));
    String big(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(&big[0], big.size(), fmt, value);
    big.resize(static_cast<size_t>(n));
    return big;
}

// Asks with the input box; returns the typed text, or nullptr on cancel.
const char* ask_line(const String& prompt, const String& default_text) {
    String shown = formspp_detail::escape_symbols(prompt);
    return toolkit->input(shown.c_str(), default_text.c_str());
}

}  // namespace

bool fl_display_available() {
    // looked for once, by whichever thread asks first; the others wait for
    // its answer
    static const bool available = [] {
        const char* name = std::getenv("DISPLAY");
        const toolkit_calls* calls = (name && *name) ? load_toolkit() : nullptr;
        if (!calls || !calls->open_display()) return false;
        toolkit = calls;
        return true;
    }();
    return available;
}

void fl_show_Smessages(const String& text) {
    if (!fl_display_available()) return formspp_detail::print_instead(text);
    toolkit->message(formspp_detail::escape_symbols(text).c_str());
}

void fl_show_Salert(const String& text) {
    if (!fl_display_available()) return formspp_detail::print_instead(text);
    toolkit->alert(formspp_detail::escape_symbols(text).c_str());
}

void fl_log_Salert(const String& text) {
    if (fl_display_available()) std::cerr << text << std::endl;
    fl_show_Salert(text);
}

int fl_show_Squestion(const String& question, int /*unused*/) {
    if (!fl_display_available()) {
        formspp_detail::print_instead(question);
        return 0;
    }
    return toolkit->question(formspp_detail::escape_symbols(question).c_str());
}

String fl_show_Sinput(const String& prompt, const String& default_value) {
    if (!fl_display_available()) {
        formspp_detail::print_instead(prompt);
        return default_value;
    }
    const char* typed = ask_line(prompt, default_value);
    return typed ? String(typed) : String();
}

double fl_show_double(const String& prompt, double default_value) {
    if (!fl_display_available()) {
        formspp_detail::print_instead(prompt);
        return default_value;
    }
    const char* typed = ask_line(prompt, number_text("%lf", default_value));
    if (!typed) return default_value;
    char* end = nullptr;
    double value = std::strtod(typed, &end);
    return end == typed ? default_value : value;
}

double fl_show_double(const char* prompt, double default_value) {
    return fl_show_double(String(prompt ? prompt : ""), default_value);
}

int fl_show_int(const char* prompt, int default_value) {
    String label(prompt ? prompt : "");
    if (!fl_display_available()) {
        formspp_detail::print_instead(label);
        return default_value;
    }
    const char* typed = ask_line(label, number_text("%d", default_value));
    if (!typed) return default_value;
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(typed, &end, 10);
    if (end == typed || errno == ERANGE || value < INT_MIN || value > INT_MAX) return default_value;
    return static_cast<int>(value);
}

void fl_show_ms() {
    const String credits =
        "torvane and mesquel\n"
        "design tools for synchronous reactive controllers\n\n"
        "windows by FLTK, the Fast Light Tool Kit (www.fltk.org)";
    fl_show_Smessages(credits);
}

namespace formspp_detail {

void print_instead(const String& text) {
    std::cerr.write(text.data(), static_cast<std::streamsize>(text.size()));
    std::cerr << '\n' << std::flush;
}

String escape_symbols(const String& text) {
    String out;
    out.reserve(text.size());
    for (char c : text) {
        out += c;
        if (c == '@') out += '@';
    }
    return out;
}

}  // namespace formspp_detail

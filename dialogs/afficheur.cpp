// afficheur.cpp: the table mark-up, the screen and text filters, and the
// paged table viewer window.
#include "afficheur.h"

#include "file_sink.h"
#include "formspp.h"
#include "g_time.h"

#include <FL/forms.H>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <sstream>

// Declared here so that posix_spawnp can hand this process's environment to the started program.
extern char** environ;

namespace afficheur_detail {

// Only the first two characters decide: "#C..." gives 1, while "#", "#X..." and any line not
// starting with "#" are data lines (0).
int line_kind(const String& line) {
    if (line.size() < 2 || line[0] != '#') return 0;
    switch (line[1]) {
    case 'C': return 1;
    case 'P': return 2;
    case 'T': return 3;
    default: return 0;
    }
}

// Digits build a number that a blank then stores in the next column, and each "T" marks a rule at
// the left edge of the column about to be filled. For example, "#C 10 T20 " gives widths {10, 20}
// and rules[1] = 1. A number of 0 fills no column, and digits not followed by a blank are never
// stored.
void Columns::read(const String& line) {
    std::fill(std::begin(widths), std::end(widths), 0);
    std::fill(std::begin(rules), std::end(rules), 0);
    int next = 0;    // the next column to receive a width
    int number = 0;  // the number being read
    for (char c : line) {
        if (c >= '0' && c <= '9') {
            // Clamping before the next digit keeps number * 10 far from overflow, and keeps the
            // sum of 15 widths within an int.
            number = std::min(number * 10 + (c - '0'), kMaxWidth);
        } else if (c == ' ') {
            // Widths past the fifteenth column have no place: they are dropped.
            if (number != 0 && next < kColumns) widths[next++] = number;
            number = 0;
        } else if (c == 'T') {
            // After fifteen widths next is 15, which marks the rule at the right edge; rules has
            // 16 entries for this.
            if (next <= kColumns) rules[next] = 1;
        }
    }
}

int Columns::before(int k) const {
    int sum = 0;
    // k is clamped to 15, and a negative k gives 0.
    for (int i = 0; i < std::min(k, kColumns); ++i) sum += widths[i];
    return sum;
}

// A new page starts at line i once 77 lines have been counted before it, so a column line that
// follows the 77th counted line opens the next page. With 77 data lines then "#C 5 " then data,
// the starts are {0, 77}; exactly 77 counted lines give {0} only. Null lines give {0}.
std::vector<int> page_starts(const String* lines, int n) {
    std::vector<int> starts{0};
    int counted = 0;
    for (int i = 0; lines && i < n; ++i) {
        if (counted == kLinesPerPage) {
            starts.push_back(i);
            counted = 0;
        }
        int kind = line_kind(lines[i]);
        if (kind == 0 || kind == 3) ++counted;
    }
    return starts;
}

bool replace_file(const char* name, const String& bytes) {
    // A fresh name made with O_EXCL: nothing that was planted is followed;
    // rename replaces a link planted at name by the file, never its target.
    return replace_file_whole(name, bytes, file_sink::links::replaced);
}

// argv needs writable, NUL-terminated strings, so program and argument are copied into vectors
// that outlive the spawn.
bool run_program(const String& program, const String& argument) {
    if (program.empty()) return false;
    std::vector<char> prog(program.begin(), program.end());
    prog.push_back('\0');
    std::vector<char> arg(argument.begin(), argument.end());
    arg.push_back('\0');
    char* argv[] = {prog.data(), arg.data(), nullptr};
    // The viewer starts with SIGPIPE at its default action, as from a
    // shell: this program ignores it only so that its own writes fail.
    posix_spawnattr_t attributes;
    // If the attributes cannot be set up, nothing is started and the call reports failure.
    if (posix_spawnattr_init(&attributes) != 0) return false;
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // The default set takes effect only with the POSIX_SPAWN_SETSIGDEF flag; the set holds SIGPIPE
    // alone.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid;
    // posix_spawnp searches PATH when the name has no slash; no file actions are given, so the
    // child inherits this process's open descriptors.
    const int spawned = posix_spawnp(&pid, prog.data(), nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) return false;
    int status = 0;
    // Waiting is retried only when a signal interrupts it, so the child's exit status is read.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The shell's "command not found" has no counterpart: posix_spawnp
    // reports a missing program itself, or the child ends with status 127.
    return !(WIFEXITED(status) && WEXITSTATUS(status) == 127);
}

}  // namespace afficheur_detail

using afficheur_detail::kColumns;
using afficheur_detail::kLinesPerPage;

// ---------------------------------------------------------------------------

OFD_afficheur_filtre_affichage::OFD_afficheur_filtre_affichage(const String* lines, int n)
    : n(lines ? std::max(n, 0) : 0), lines(lines) {}

// The page starts are recomputed on each call; their count minus one is the last page's index, so
// a single page gives 0.
int OFD_afficheur_filtre_affichage::nb_pages() const {
    return static_cast<int>(afficheur_detail::page_starts(lines, n).size()) - 1;
}

// Column lines change the filter's columns, which then persist: a data line is laid out with the
// column line this filter read last, on any page.
String OFD_afficheur_filtre_affichage::visu_ligne(const String& line) {
    const String prefix = "@f@S14 ";
    int kind = typeligne(line);
    if (kind == 1 || kind == 2) {
        columns.read(line);
        return String();
    }
    // A rule line spans the total width: widths {10, 20} give 30 dashes.
    if (kind == 3) return prefix + String(static_cast<size_t>(columns.total()), '-');
    String out = prefix;
    int column = 0;
    size_t start = 0;
    // Each "#" closes a cell, which is cut or padded to its column's width; the text after the
    // last "#" is only cut. With widths {3, 4}, "ab#cdefg#x" gives "ab " + "cdef" + "" (column 2
    // has width 0).
    for (;;) {
        size_t end = line.find('#', start);
        const size_t width = static_cast<size_t>(columns.width(column));
        String cell = line.substr(start, end == String::npos ? String::npos : end - start);
        if (cell.size() > width) cell.resize(width);
        if (end == String::npos) {  // the last cell is not filled
            out += cell;
            break;
        }
        cell.resize(width, ' ');
        out += cell;
        ++column;
        start = end + 1;
    }
    return out;
}

// page_text is cleared first, so an out-of-range p leaves it empty. The line loop stops after 77
// counted lines, matching page_starts.
String OFD_afficheur_filtre_affichage::visu_page(int p) {
    page_text.clear();
    std::vector<int> starts = afficheur_detail::page_starts(lines, n);
    if (p < 0 || p >= static_cast<int>(starts.size())) return page_text;
    int counted = 0;
    for (int i = starts[p]; i < n && counted < kLinesPerPage; ++i) {
        int kind = typeligne(lines[i]);
        if (kind == 0 || kind == 3) ++counted;
        page_text += visu_ligne(lines[i]);
        page_text += '\n';
    }
    return page_text;
}

// ---------------------------------------------------------------------------

OFD_afficheur_filtre_texte::OFD_afficheur_filtre_texte(const String* lines, int n)
    : n(lines ? std::max(n, 0) : 0), lines(lines) {}

// Both column lines and rule lines become the same 55 dashes, so column widths play no part in the
// text file.
void OFD_afficheur_filtre_texte::imprime_ligne(std::ostream& out, const String& line) {
    if (typeligne(line) != 0)
        out << String(55, '-');
    else
        out.write(line.data(), static_cast<std::streamsize>(line.size()));
    out << '\n' << std::flush;
}

void OFD_afficheur_filtre_texte::imprime(std::ostream& out) {
    for (int i = 0; i < n; ++i) imprime_ligne(out, lines[i]);
}

// ---------------------------------------------------------------------------

OFD_afficheur::OFD_afficheur(Fl_Window* parent_window, int english_flag)
    : english(english_flag), current_page(0), parent(parent_window) {
    // Without a display no widgets are made and window stays null, which run_window checks before
    // it does anything.
    if (!fl_display_available()) return;
    fl_flip = 0;
    const bool en = english != 0;
    window = fl_bgn_form(FL_NO_BOX, 920, 700);
    fl_add_box(FL_UP_BOX, 0, 0, 930, 700, "");
    browser = fl_add_browser(FL_SELECT_BROWSER, 10, 50, 910, 570, "");
    browser->box(FL_DOWN_BOX);
    browser->color(49);
    browser->labelfont(8);
    title_text = fl_add_text(FL_NO_BOX, 280, 20, 310, 20, "");
    title_text->labelsize(14);
    title_text->labelfont(1);
    title_text->align(FL_ALIGN_INSIDE);
    page_text = fl_add_text(FL_NO_BOX, 80, 20, 120, 20, "");
    page_text->align(FL_ALIGN_LEFT);
    // Every button gets the same label font and size.
    auto button = [](int x, int y, int w, int h, const char* label) {
        Fl_Button* b = fl_add_button(FL_NORMAL_BUTTON, x, y, w, h, label);
        b->labelfont(8);
        b->labelsize(14);
        return b;
    };
    next_button = button(300, 630, 120, 20, en ? "next page" : "page suivante");
    previous_button = button(300, 660, 120, 20, en ? "previous page" : "page precedente");
    cancel_button = button(40, 630, 90, 50, en ? "CANCEL" : "ANNULER");
    pdf_button = button(500, 630, 100, 50, en ? "pdf file" : "fichier pdf");
    text_button = button(750, 630, 100, 50, en ? "text file" : "fichier texte");
    page_input = fl_add_input(FL_NORMAL_INPUT, 150, 645, 40, 20, "");
    go_button = button(190, 645, 20, 20, "");
    fl_end_form();
}

OFD_afficheur::~OFD_afficheur() { delete window; }

String OFD_afficheur::say(const char* in_english, const char* in_french) const {
    return english ? in_english : in_french;
}

// The filters keep the lines pointer, not a copy, so the lines must stay alive until the next
// prepare. Each activation starts again at page 0.
void OFD_afficheur::prepare(const String* lines, int n, const String& viewer) {
    pdf_viewer = viewer;
    current_page = 0;
    screen_filter = std::make_unique<OFD_afficheur_filtre_affichage>(lines, n);
    print_filter = std::make_unique<OFD_afficheur_filtre_impression>(lines, n);
    text_filter = std::make_unique<OFD_afficheur_filtre_texte>(lines, n);
}

void OFD_afficheur::activation(const String* lines, int n, const String& title,
                               const String& viewer) {
    // The parent takes no input while the viewer runs and is enabled again on every path,
    // including null lines.
    if (parent) parent->deactivate();
    if (lines) {
        prepare(lines, n, viewer);
        run_window(title);
    }
    if (parent) parent->activate();
}

void OFD_afficheur::activation(const std::list<String>& lines, const String& title,
                               const String& viewer) {
    // An empty list prepares nothing, so the filters of an earlier activation are left in place.
    if (lines.empty()) {
        if (parent) parent->deactivate();
        if (parent) parent->activate();
        return;
    }
    // The copy stays until the next activation, so that the files can still
    // be written after a run without a display.
    list_copy.assign(lines.begin(), lines.end());
    // list_copy keeps its storage until the next assign, so the filters' pointer stays valid after
    // this returns.
    activation(list_copy.data(), static_cast<int>(list_copy.size()), title, viewer);
}

void OFD_afficheur::run_window(const String& title) {
    if (!window) return;
    visu_page();
    // The title is shown as written: an "@" starts no symbol.
    title_text->copy_label(formspp_detail::escape_symbols(title.substr(0, 81)).c_str());
    fl_show_form(window, FL_PLACE_MOUSE, FL_TRANSIENT, "");
    // The loop ends with the cancel button, and also as soon as the window
    // is hidden (Escape, the window manager's close): never spins on a
    // window no one can see.
    for (;;) {
        // Fl::check handles pending events without blocking, and readqueue returns a pressed
        // widget or null; the 1 ms sleep keeps the loop from spinning at full speed.
        Fl::check();
        Fl_Widget* pressed = Fl::readqueue();
        g_usleep(1000);
        if (pressed == previous_button) page_precedente();
        else if (pressed == next_button) page_suivante();
        else if (pressed == pdf_button) fichier_pdf();
        else if (pressed == text_button) fichier_texte();
        else if (pressed == go_button) page_numero(Stol(page_input->value()) - 1);
        if (pressed == cancel_button || !window->shown()) break;
    }
    // The extra check lets the hide take effect before control returns to the caller.
    window->hide();
    Fl::check();
}

void OFD_afficheur::visu_page() {
    if (!screen_filter) return;
    String text = screen_filter->visu_page(current_page);
    if (!browser) return;
    browser->clear();
    size_t pos = 0;
    while (pos < text.size()) fl_add_browser_Sline(browser, next_record(text, '\n', pos));
    browser->show();
    // Pages are shown 1-based: the last index from nb_pages plus one is the page count.
    String label = "page " + unslong2S(static_cast<uint32_t>(current_page + 1)) + " / " +
                   unslong2S(static_cast<uint32_t>(screen_filter->nb_pages() + 1)) + "    ";
    fl_set_object_Slabel(page_text, label, 25);
    fl_set_Sinput(page_input, unslong2S(static_cast<uint32_t>(current_page + 1)));
}

void OFD_afficheur::page_precedente() {
    if (screen_filter && current_page > 0) {
        --current_page;
        visu_page();
    }
}

void OFD_afficheur::page_suivante() {
    // nb_pages is the last valid index, so the next page exists only while current_page is below
    // it.
    if (screen_filter && current_page < screen_filter->nb_pages()) {
        ++current_page;
        visu_page();
    }
}

void OFD_afficheur::page_numero(int p) {
    if (screen_filter && p >= 0 && p <= screen_filter->nb_pages()) {
        current_page = p;
        visu_page();
    }
}

void OFD_afficheur::fichier_texte() {
    if (!text_filter) return;
    std::ostringstream text;
    text_filter->imprime(text);
    // The whole text is built in memory first and written in one replacement, so a failure leaves
    // any older tmp.txt unchanged.
    if (afficheur_detail::replace_file("tmp.txt", text.str()))
        fl_show_Smessages(say("generation of tmp.txt file", "generation du fichier tmp.txt"));
    else
        fl_show_Smessages(say("cannot write tmp.txt file", "impossible d'ecrire le fichier tmp.txt"));
}

void OFD_afficheur::fichier_pdf() {
    if (!print_filter) return;
    std::ostringstream document;
    print_filter->imprime_pdf(document);
    if (!afficheur_detail::replace_file("tmp.pdf", document.str())) {
        fl_show_Smessages(say("cannot write tmp.pdf file", "impossible d'ecrire le fichier tmp.pdf"));
        return;
    }
    // With no viewer program, the PDF stays on disk and is only reported; otherwise it is shown
    // and then removed.
    if (pdf_viewer.empty())
        fl_show_Smessages(say("generation of tmp.pdf file", "generation du fichier tmp.pdf"));
    else
        imprime_tmp_pdf();
}

void OFD_afficheur::imprime_tmp_pdf() {
    // run_program waits for the viewer to exit, so removing the file afterwards does not take it
    // away while it is shown.
    if (!afficheur_detail::run_program(pdf_viewer, "tmp.pdf"))
        fl_show_Smessages(say("cannot start ", "impossible de lancer ") + pdf_viewer);
    std::error_code ignored;
    // The error code overload throws nothing when the file is already gone.
    std::filesystem::remove("tmp.pdf", ignored);
}

void OFD_afficheur::imprime_tmp_ps() {
    // Same flow as the PDF, with the program fixed to ghostview.
    if (!afficheur_detail::run_program("ghostview", "tmp.ps"))
        fl_show_Smessages(say("cannot start ghostview", "impossible de lancer ghostview"));
    std::error_code ignored;
    std::filesystem::remove("tmp.ps", ignored);
}

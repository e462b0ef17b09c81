// afficheur.h: the paged table viewer and the three filters that read its
// table mark-up: for the screen, for a plain text file and for the printed
// forms (PDF 1.4 and PostScript).
//
// Mark-up: a table is a sequence of lines. "#C" (or "#P", which also
// restarts the page) starts a column line giving the widths of up to 15
// columns and their vertical rules ("T"); "#T" starts a horizontal rule line;
// every other line is a data line whose cells are separated by "#". Data and
// rule lines are counted for paging, 77 per page.
#ifndef AFFICHEUR_H
#define AFFICHEUR_H

#include "Stringpp.h"

#include <FL/Fl_Browser.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>

#include <cstdint>
#include <list>
#include <memory>
#include <ostream>
#include <vector>

namespace afficheur_detail {

constexpr int kColumns = 15;       // columns a column line defines at most
constexpr int kLinesPerPage = 77;  // counted lines (data and rule) per page
constexpr int kMaxWidth = 100000;  // a wider column is read as this wide

// Kind of a line: 1 column line ("#C"), 2 column line with page restart
// ("#P"), 3 rule line ("#T"), 0 data line (everything else).
int line_kind(const String& line);

// Widths of the columns and their vertical rules, as the last column line
// read them. rules[k] marks a rule at the left edge of column k; rules[15]
// the right edge of a table of 15 columns.
struct Columns {
    int widths[kColumns] = {};
    unsigned char rules[kColumns + 1] = {};

    // Resets the widths and rules, then reads them from a column line.
    void read(const String& line);
    // Sum of the widths of the columns before column k (0 <= k <= 15).
    int before(int k) const;
    int total() const { return before(kColumns); }
    // Width of column k; 0 past the last column.
    int width(int k) const { return k >= 0 && k < kColumns ? widths[k] : 0; }
};

// Index of the first line of every page (page 0 starts at line 0): a page
// ends after its 77th counted line, and the next one starts at the line that
// follows, whatever its kind. An empty table has the one page 0.
std::vector<int> page_starts(const String* lines, int n);

// Writes bytes to a new file created next to name in the current folder
// (never through a link or a file planted there), then moves it onto name.
// Returns false, leaving name as it was, when any step fails.
bool replace_file(const char* name, const String& bytes);

}  // namespace afficheur_detail

// ---------------------------------------------------------------------------
// Screen filter: the page texts shown in the viewer's browser.
class OFD_afficheur_filtre_affichage {
public:
    String page_text;                  // text of the page last built
    afficheur_detail::Columns columns; // widths and rules of the last column line
    int n;                             // number of lines
    const String* lines;               // the caller's lines, not owned

    OFD_afficheur_filtre_affichage(const String* lines, int n);

    int typeligne(const String& line) const { return afficheur_detail::line_kind(line); }
    // Number of the last page (0 for one page and for an empty table).
    int nb_pages() const;
    // Screen form of one line ("" for a column line, which it reads).
    String visu_ligne(const String& line);
    // Screen text of page p, one line per line of the table followed by a
    // newline; "" when there is no such page. Kept as page_text.
    String visu_page(int p);
};

// Text filter: the table as a plain text file.
class OFD_afficheur_filtre_texte {
public:
    int n;
    const String* lines;  // not owned

    OFD_afficheur_filtre_texte(const String* lines, int n);

    int typeligne(const String& line) const { return afficheur_detail::line_kind(line); }
    // Writes one line: column and rule lines as 55 "-", data lines as they
    // are; then a newline, and flushes.
    void imprime_ligne(std::ostream& out, const String& line);
    void imprime(std::ostream& out);
};

// Print filter: the table as a PDF 1.4 or PostScript document on a 612 x 792
// point page, Times-Roman 7 points, 10 points a line, 5 points a character
// of column width.
//
// Every line of both documents ends with CR LF whatever the stream, so that
// each cross-reference entry of the PDF is 20 bytes long. Texts are written
// as strings of the page description with "\", control and non-ASCII bytes
// escaped, and strings longer than a line are continued on the next one.
class OFD_afficheur_filtre_impression {
public:
    const String* lines;   // not owned
    int n;
    int top_postscript;    // 800 points
    int top_pdf;           // 780 points
    int pdf_breaks;        // page breaks written in the current PDF
    int left_margin;       // 40 points
    afficheur_detail::Columns columns;
    int current_line;      // line on the page, the first is 1
    int rule_start;        // line where the current vertical rules start

    OFD_afficheur_filtre_impression(const String* lines, int n);

    int typeligne(const String& line) const { return afficheur_detail::line_kind(line); }

    // Write the whole table as one document.
    void imprime_pdf(std::ostream& out);
    void imprime_postscript(std::ostream& out);

    // The steps of the documents.
    void begin_pdf(std::ostream& out);
    void pdf(std::ostream& out, const String& line);
    void next_page_pdf(std::ostream& out, int break_number);
    void end_pdf(std::ostream& out);
    void begin_postscript(std::ostream& out);
    void postscript(std::ostream& out, const String& line);
    void next_page_postscript(std::ostream& out, int break_number);
    void end_postscript(std::ostream& out);

private:
    // The steps of one language's document, and the whole table written
    // through them, a new page at each page start.
    struct Steps {
        void (OFD_afficheur_filtre_impression::*begin)(std::ostream&);
        void (OFD_afficheur_filtre_impression::*line)(std::ostream&, const String&);
        void (OFD_afficheur_filtre_impression::*next_page)(std::ostream&, int);
        void (OFD_afficheur_filtre_impression::*end)(std::ostream&);
    };
    void print_document(std::ostream& out, const Steps& steps);

    enum class Language { pdf, postscript };
    // One line of a line kind, for either language.
    void print_line(Language language, const String& line);
    void vertical_rules(Language language, bool at_end);
    void segment(Language language, int x1, int y1, int x2, int y2, const char* indent);
    void cell(Language language, int x, int y, const String& text);
    // PostScript goes straight to the stream; a PDF page is kept until its
    // end, when its length is known.
    void emit(const String& line);
    void put_pdf(std::ostream& out, const String& line);
    void flush_pdf_page(std::ostream& out);
    void start_pdf_page(std::ostream& out, int object);

    std::ostream* ps_out = nullptr;
    String page_content;            // content stream of the current PDF page
    uint64_t pdf_written = 0;       // bytes of the PDF written so far
    std::vector<uint64_t> offsets;  // of objects 1 to 5, then 10, 11, ...
    int pdf_pages = 1;
    int page_object = 10;           // object of the current PDF page
};

// ---------------------------------------------------------------------------
// The paged table viewer. Without a display it opens no window: an
// activation only prepares its filters, so that the text and PDF files can
// still be written, and returns at once.
class OFD_afficheur {
public:
    int english;        // not 0: English labels and messages, 0: French
    int current_page;
    std::unique_ptr<OFD_afficheur_filtre_affichage> screen_filter;
    std::unique_ptr<OFD_afficheur_filtre_impression> print_filter;
    std::unique_ptr<OFD_afficheur_filtre_texte> text_filter;
    String pdf_viewer;  // program that shows "tmp.pdf"; "" for none
    Fl_Window* window = nullptr;
    Fl_Window* parent = nullptr;
    Fl_Widget* title_text = nullptr;
    Fl_Widget* page_text = nullptr;
    Fl_Browser* browser = nullptr;
    Fl_Button* previous_button = nullptr;
    Fl_Button* next_button = nullptr;
    Fl_Button* cancel_button = nullptr;
    Fl_Button* pdf_button = nullptr;
    Fl_Button* text_button = nullptr;
    Fl_Input* page_input = nullptr;
    Fl_Button* go_button = nullptr;

    OFD_afficheur(Fl_Window* parent, int english);
    ~OFD_afficheur();
    OFD_afficheur(const OFD_afficheur&) = delete;
    OFD_afficheur& operator=(const OFD_afficheur&) = delete;

    // Shows the table and returns when the user leaves the window (cancel
    // button, Escape or the window manager's close).
    void activation(const String* lines, int n, const String& title, const String& viewer);
    void activation(const std::list<String>& lines, const String& title, const String& viewer);

    void visu_page();
    void page_precedente();
    void page_suivante();
    void page_numero(int p);  // 0 <= p <= nb_pages, else nothing

    // Write "tmp.txt" or "tmp.pdf" in the current folder and report it.
    void fichier_texte();
    void fichier_pdf();
    // Show "tmp.pdf" (in the viewer program) or "tmp.ps" (in ghostview),
    // then remove it.
    void imprime_tmp_pdf();
    void imprime_tmp_ps();

private:
    void prepare(const String* lines, int n, const String& viewer);
    void run_window(const String& title);
    String say(const char* in_english, const char* in_french) const;
    std::vector<String> list_copy;  // lines of the list form
};

namespace afficheur_detail {
// Starts program with the one argument and waits for it; no shell is
// involved. Returns false when it cannot be started.
bool run_program(const String& program, const String& argument);
}  // namespace afficheur_detail

#endif

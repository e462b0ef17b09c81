// Tests of the table viewer's mark-up, its screen and text filters, its PDF
// and PostScript writers (read back with qpdf, pdftotext and ghostscript)
// and its files, with no display.
#include <gtest/gtest.h>

#include "formspp.h"
#include "required_tools.h"
#include "tool_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using afficheur_detail::Columns;

// Runs at static initialisation, before any test asks for a window. fl_display_available reads
// DISPLAY once and caches its answer, and an empty name counts as no display, so the toolkit is
// never loaded. The headless test asserts that setenv succeeded.
const bool no_display = [] { return setenv("DISPLAY", "", 1) == 0; }();

// Reads every byte; a missing file yields an empty string.
String read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return String(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path& path, const String& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Runs a tool; its standard output and error go to output. Returns its exit
// status (-1 when it cannot be started).
int run_tool(const std::vector<String>& args, String* output = nullptr) {
    // Standard output goes to one log file, truncated on each run, and standard error is made a
    // copy of it so both streams land together. The log is read only after the tool has been
    // waited for.
    const fs::path log = fs::path(testing::TempDir()) / "afficheur_tool.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int status = test_support::spawn_and_wait(args, &actions);
    posix_spawn_file_actions_destroy(&actions);
    if (output) *output = read_file(log);
    return status;
}

// Captures file descriptor 2 around run, so it sees what the code under test writes on std::cerr.
String captured_stderr(const std::function<void()>& run) {
    testing::internal::CaptureStderr();
    run();
    return testing::internal::GetCapturedStderr();
}

// Runs the test body in a fresh current folder.
class InTempFolder : public testing::Test {
protected:
    // The folder is named after the test and emptied first, so leftovers from an earlier run
    // cannot satisfy the file checks. The viewer writes tmp.pdf and tmp.txt into the current
    // folder, hence the change of folder.
    void SetUp() override {
        old = fs::current_path();
        folder = fs::path(testing::TempDir()) /
                 ("afficheur_" + String(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::current_path(folder);
    }
    void TearDown() override {
        // The old folder is restored before the removal so the next test does not start in a
        // deleted folder.
        fs::current_path(old);
        fs::remove_all(folder);
    }
    fs::path old, folder;
};

String pdf_of(const std::vector<String>& lines) {
    OFD_afficheur_filtre_impression filter(lines.data(), static_cast<int>(lines.size()));
    std::ostringstream out;
    filter.imprime_pdf(out);
    return out.str();
}

String postscript_of(const std::vector<String>& lines) {
    OFD_afficheur_filtre_impression filter(lines.data(), static_cast<int>(lines.size()));
    std::ostringstream out;
    filter.imprime_postscript(out);
    return out.str();
}

// Gives count + 1 lines: the header, then row1 to rowN. The default header declares one column 20
// wide.
std::vector<String> data_lines(int count, const String& header = "#C 20 ") {
    std::vector<String> lines{header};
    for (int i = 1; i <= count; ++i) lines.push_back("row" + long2S(i));
    return lines;
}

// ---------------------------------------------------------------------------
// Mark-up.

TEST(AfficheurMarkup, LineKinds) {
    // Mark-up is recognised only at the very start of a line and only in capitals: C gives 1, P 2,
    // T 3, anything else 0. Text after #T does not matter.
    const std::vector<std::pair<String, int>> cases = {
        {"#C 2 ", 1}, {"#C", 1}, {"#P 3 ", 2}, {"#T", 3}, {"#Tanything", 3},
        {"", 0}, {"#", 0}, {"C", 0}, {"#c 2 ", 0}, {"#X", 0}, {"ab#C", 0}, {"a#b", 0},
    };
    for (const auto& [line, kind] : cases) EXPECT_EQ(afficheur_detail::line_kind(line), kind) << line;
}

TEST(AfficheurMarkup, ColumnLines) {
    struct Case {
        String line;
        std::vector<int> widths;
        std::set<int> rules;
    };
    const std::vector<Case> cases = {
        {"#C 2 4 3 ", {2, 4, 3}, {}},
        {"#C 2 4 3", {2, 4}, {}},             // a last number without a space defines nothing
        {"#C 2T 4 3T ", {2, 4, 3}, {0, 2}},   // T marks the column being read
        {"#C 2 4 T", {2, 4}, {2}},            // the right edge of the last column
        {"#P 0 5 x7 ", {5, 7}, {}},           // zeros and other characters
        {"#C 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 ",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {}},
        {"#C 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 T 1T 1 ", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {15}},
        {"#C 99999999999999999999 ", {afficheur_detail::kMaxWidth}, {}},
    };
    for (const Case& c : cases) {
        Columns columns;
        columns.widths[3] = 9;  // reading resets everything first
        columns.rules[5] = 1;
        columns.read(c.line);
        std::vector<int> widths;
        std::set<int> rules;
        // Up to 15 widths and 16 column edges (0 to 15) are looked at. A zero width cannot be told
        // from an unset one, so the expected lists leave zeros out, as in "#P 0 5 x7 ".
        for (int k = 0; k < 15; ++k)
            if (columns.widths[k]) widths.push_back(columns.widths[k]);
        for (int k = 0; k <= 15; ++k)
            if (columns.rules[k]) rules.insert(k);
        EXPECT_EQ(widths, c.widths) << c.line;
        EXPECT_EQ(rules, c.rules) << c.line;
    }
}

TEST(AfficheurScreen, LineForms) {
    // With no lines the filter has no columns until this call reads "#C 2 4 3 ", so the cases
    // below rely on it coming first. The column line itself shows as an empty string.
    OFD_afficheur_filtre_affichage filter(nullptr, 0);
    EXPECT_EQ(filter.visu_ligne("#C 2 4 3 "), "");
    // Cells are cut or padded to widths 2, 4 and 3, the last cell only cut. "abc#de#fghij" gives
    // "ab" + "de  " + "fgh", and #T gives 2 + 4 + 3 = 9 dashes after the prefix.
    const std::vector<std::pair<String, String>> cases = {
        {"abc#de#fghij", "@f@S14 abde  fgh"},
        {"#T", "@f@S14 ---------"},
        {"#Tignored", "@f@S14 ---------"},
        {"abc", "@f@S14 ab"},            // no "#": cut to column 0
        {"a#b", "@f@S14 a b"},           // the last cell is not filled
        {"##", "@f@S14       "},         // two empty cells filled, an empty last one
        {"a#b#c#d", "@f@S14 a b   c  "}, // past the last column: width 0
        {"", "@f@S14 "},
    };
    for (const auto& [line, shown] : cases) EXPECT_EQ(filter.visu_ligne(line), shown) << line;
}

TEST(AfficheurScreen, Paging) {
    struct Case {
        std::vector<String> lines;
        int last_page;
        std::vector<int> lines_per_page;
    };
    // Five column lines are slipped in to show they do not count toward the 77 rows a page holds:
    // 83 lines, one page.
    std::vector<String> with_columns = data_lines(77);
    for (int i : {10, 30, 50, 60, 70}) with_columns.insert(with_columns.begin() + i, "#C 5 ");
    // A rule counts like a row: 76 rows and #T fill the page, so the column line after them starts
    // page 1.
    std::vector<String> rules_count = data_lines(76);
    rules_count.push_back("#T");
    rules_count.push_back("#C 4 ");  // after the 77th counted line: opens page 1
    // nb_pages gives the index of the last page. Page 0 holds the header plus 77 rows, so 78 rows
    // spill one onto page 1, and 155 rows (77 + 77 + 1) need a third page.
    const std::vector<Case> cases = {
        {{}, 0, {0}},
        {data_lines(77), 0, {78}},
        {data_lines(78), 1, {78, 1}},
        {with_columns, 0, {83}},
        {rules_count, 1, {78, 1}},
        {data_lines(154), 1, {78, 77}},
        {data_lines(155), 2, {78, 77, 1}},
    };
    for (const Case& c : cases) {
        OFD_afficheur_filtre_affichage filter(c.lines.data(), static_cast<int>(c.lines.size()));
        EXPECT_EQ(filter.nb_pages(), c.last_page) << c.lines.size();
        for (size_t p = 0; p < c.lines_per_page.size(); ++p) {
            String text = filter.visu_page(static_cast<int>(p));
            // Each shown line ends in a newline, column lines included, so counting newlines
            // counts the page's lines. page_text keeps the last page asked for.
            EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), c.lines_per_page[p]) << c.lines.size() << " page " << p;
            EXPECT_EQ(filter.page_text, text);
        }
        EXPECT_EQ(filter.visu_page(c.last_page + 1), "");
        EXPECT_EQ(filter.visu_page(-1), "");
    }
    // The 78th data line is alone on the second page.
    std::vector<String> lines = data_lines(78);
    OFD_afficheur_filtre_affichage filter(lines.data(), static_cast<int>(lines.size()));
    // Pages keep state between calls. Asked for first, page 1 has seen no column line and shows
    // row78 with width 0; once page 0 has been shown, its column line is in force.
    EXPECT_EQ(filter.visu_page(1), "@f@S14 \n");  // no column line read yet: width 0
    filter.visu_page(0);
    EXPECT_EQ(filter.visu_page(1), "@f@S14 row78\n");
}

TEST(AfficheurText, ColumnAndRuleLinesBecomeDashes) {
    const std::vector<String> lines = {"#C 2 4 ", "#T", "#P 3 ", "abc#de", "", "#x"};
    OFD_afficheur_filtre_texte filter(lines.data(), static_cast<int>(lines.size()));
    std::ostringstream out;
    filter.imprime(out);
    // The text filter turns column, page and rule lines into 55 dashes and copies every other line
    // as it is, # included.
    const String dashes(55, '-');
    EXPECT_EQ(out.str(), dashes + "\n" + dashes + "\n" + dashes + "\nabc#de\n\n#x\n");
}

// ---------------------------------------------------------------------------
// PDF and PostScript.

// Byte for byte, the document of a table without content.
TEST(AfficheurPdf, DocumentOfOneColumnLine) {
    const String pdf = pdf_of({"#C 10 "});
    String expected;
    std::vector<size_t> offsets;
    // Every line ends in CR LF, two bytes. offsets records where each "N 0 obj" line begins, which
    // the cross-reference entries must match.
    auto line = [&](const String& text) { expected += text + "\r\n"; };
    auto object = [&](const String& head) {
        offsets.push_back(expected.size());
        line(head);
    };
    line("%PDF-1.4");
    object("1 0 obj");
    for (const char* l : {"  << /Type /Catalog", "     /Outlines 2 0 R", "     /Pages 3 0 R", "  >>", "endobj", ""}) line(l);
    object("2 0 obj");
    for (const char* l : {"  << /Type /Outlines", "     /Count 0", "  >>", "endobj", ""}) line(l);
    object("3 0 obj");
    for (const char* l : {"  << /Type /Pages", "     /Kids [", "10 0 R", "         ]", "     /Count 1", "  >>", "endobj", ""}) line(l);
    object("4 0 obj");
    for (const char* l : {"   [/PDF /Text]", "endobj", ""}) line(l);
    object("5 0 obj");
    for (const char* l : {"  << /Type /Font", "     /Subtype /Type1", "     /Name /F1", "     /BaseFont /Times-Roman",
                          "     /Encoding /WinAnsiEncoding", "  >>", "endobj", ""}) line(l);
    object("10 0 obj");
    for (const char* l : {"  << /Type /Page", "     /Parent 3 0 R", "     /MediaBox [0 0 612 792]", "     /Contents 11 0 R",
                          "     /Resources << /ProcSet 4 0 R", "                   /Font << /F1 5 0 R >>", "                >>",
                          "  >>", "endobj", ""}) line(l);
    object("11 0 obj");
    for (const char* l : {"  << /Length 0 >>", "stream", "endstream", "endobj", ""}) line(l);
    // The xref has two subsections. "0 6" covers the free entry and objects 1 to 5. "10 2" covers
    // the page and its empty content stream, starting at the sixth recorded offset (i == 5). /Size
    // 12 is the highest object number plus one, and startxref gives the offset of the xref line.
    const size_t xref = expected.size();
    line("xref");
    line("0 6");
    line("0000000000 65535 f");
    char entry[32];
    for (size_t i = 0; i < offsets.size(); ++i) {
        if (i == 5) line("10 2");
        // %010zu plus " 00000 n" is 18 characters, so with CR LF each entry has the 20 bytes the
        // PDF format requires.
        std::snprintf(entry, sizeof entry, "%010zu 00000 n", offsets[i]);
        line(entry);
    }
    for (const char* l : {"", "trailer", "  << /Size 12", "     /Root 1 0 R", "  >>", "startxref"}) line(l);
    line(std::to_string(xref));
    line("%%EOF");
    EXPECT_EQ(pdf, expected);
}

TEST(AfficheurPdf, CellsRulesAndPlaces) {
    const std::vector<String> lines = {"#C 2T 4 3T ", "abc#defg#hij", "#T", "#C 5 ", "a(b)c#  # #x",
                                       "ab## ", "\\back\\slash"};
    const String pdf = pdf_of(lines);
    // Text starts at x = 45 and rules at x = 40, with 5 points per character of column width. For
    // widths 2, 4, 3 the second column starts at 45 + 2 * 5 = 55, the third at 45 + 6 * 5 = 75,
    // and the rule runs from 40 to 40 + 9 * 5 = 85. The first row is at y = 770, each later line
    // is 10 lower, and column lines take no height.
    for (const char* expected : {
             "     45 770 Td\r\n(ab) Tj", "     55 770 Td\r\n(efg) Tj", "     75 770 Td\r\n(ij) Tj",
             "    40 760 m\r\n    85 760 l\r\n       S",            // rule, total width 9
             "    40 760 m\r\n    40 780 l\r\n       S",            // vertical rules of the
             "    70 760 m\r\n    70 780 l\r\n       S",            // first column line
             "     45 750 Td\r\n(abc) Tj",                           // ( and ) removed
             "     45 740 Td\r\n(ab) Tj\r\n   ET\r\n   BT\r\n     /F1 7 Tf\r\n     70 740 Td\r\n() Tj",
             "(\\\\back) Tj",                                      // backslash escaped
         })
        EXPECT_NE(pdf.find(expected), String::npos) << expected;
    // "  " is cut to "" in a column of width... 5: it is written; " " is not.
    EXPECT_EQ(pdf.find("( ) Tj"), String::npos);

    const String ps = postscript_of(lines);
    // PostScript keeps the same x and 5-point columns, but texts and rules sit 20 points higher
    // than in the PDF.
    for (const char* expected : {"45 790 moveto (ab) show\r\n", "55 790 moveto (efg) show\r\n",
                                 "newpath 40 780 moveto 85 780 lineto stroke \r\n",
                                 "newpath 70 780 moveto 70 800 lineto stroke \r\n"})
        EXPECT_NE(ps.find(expected), String::npos) << expected;
    EXPECT_EQ(ps.substr(0, 16), "%!PS-Adobe-2.0\r\n");
    EXPECT_EQ(ps.substr(ps.size() - 10), "showpage\r\n");
}

TEST(AfficheurPdf, SecondPageHoldsThe78thLine) {
    // Page 2 is object 12 with its content in 13, so /Size rises to 14. The second page's text
    // starts again at the top, y = 770.
    const String pdf = pdf_of(data_lines(78));
    EXPECT_NE(pdf.find("     /Kids [\r\n10 0 R\r\n         12 0 R\r\n         ]\r\n     /Count 2"), String::npos);
    const size_t second = pdf.find("13 0 obj");
    ASSERT_NE(second, String::npos);
    EXPECT_NE(pdf.find("     45 770 Td\r\n(row78) Tj", second), String::npos);
    EXPECT_NE(pdf.find("  << /Size 14"), String::npos);
    const String ps = postscript_of(data_lines(78));
    EXPECT_NE(ps.find("showpage\r\n%%page : 1 1\r\na4\r\n/Times-Roman findfont\r\n"), String::npos);
}

// A page restart in the middle of a page does not go back over what the page
// already holds; at the top of a page it gains the line above.
TEST(AfficheurPdf, PageRestartNeverOverprints) {
    // Page restarts at the top and in the middle and a rule, with 80 more lines to push the text
    // onto a second page.
    std::vector<String> lines = {"#P 10 ", "first", "second", "#P 10 ", "third", "#T"};
    for (int i = 0; i < 80; ++i) lines.push_back(i == 40 ? "#P 12 " : "more" + long2S(i));
    for (const String& doc : {pdf_of(lines), postscript_of(lines)}) {
        const bool is_pdf = doc.compare(0, 4, "%PDF") == 0;
        std::set<String> seen;  // heights of the texts and rules of a page
        std::istringstream in(doc);
        String line;
        // Collects the y of every PDF text position and rule start at x = 40, and of every
        // PostScript string move and path. The set is emptied at the end of each page, so a
        // repeated y means two things overprint on one page.
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::vector<String> w{std::istream_iterator<String>(words), {}};
            if (!w.empty() && (w[0] == "endstream" || w[0] == "showpage")) seen.clear();
            String y;
            if (is_pdf && w.size() == 3 && (w[2] == "Td" || (w[0] == "40" && w[2] == "m"))) y = w[1];
            if (!is_pdf && w.size() >= 4 && w[2] == "moveto" && w[3][0] == '(') y = w[1];
            if (!is_pdf && w.size() >= 4 && w[0] == "newpath") y = w[2];
            if (!y.empty()) {
                EXPECT_TRUE(seen.insert(y).second) << "two lines at y = " << y;
            }
        }
    }
    // A restart at the top of the page moves the first text up a line, from 770 to 780.
    EXPECT_NE(pdf_of(lines).find("     45 780 Td\r\n(first) Tj"), String::npos);
}

// Tables that every tool reads: the cross-reference table must be exact,
// texts come back, and strings of any bytes and length are escaped.
const std::vector<std::pair<const char*, std::vector<String>>>& documents() {
    // Built once and shared by the qpdf and Ghostscript tests. The special-bytes case keeps a NUL
    // through the length-taking constructor, and the long line is 2704 characters in a 3000-wide
    // column.
    static const std::vector<std::pair<const char*, std::vector<String>>> cases = [] {
        std::vector<std::pair<const char*, std::vector<String>>> c;
        c.push_back({"empty", {}});
        c.push_back({"column line only", {"#C 10 "}});
        c.push_back({"two pages", data_lines(78)});
        c.push_back({"three pages with rules",
                     [] {
                         std::vector<String> l = data_lines(160, "#C 8T 12T 6T ");
                         for (size_t i = 5; i < l.size(); i += 9) l[i] = "#T";
                         l.insert(l.begin() + 100, "#C 4T 9 T");
                         return l;
                     }()});
        c.push_back({"special bytes",
                     {"#C 30 30 40 ", "paren(s)#back\\slash\\#caf\xe9 \xfc\x62\x65r", "%percent#tab\there#end)",
                      "#T", "\x01\x7f\x80\xff#\\(#x", String("nul\0byte", 8)}});
        c.push_back({"long line",
                     {"#C 3000 ", String(1200, 'w') + String(600, '\\') + String(900, '\xe9') + "tail"}});
        c.push_back({"page restarts", {"#P 10 ", "top", "#P 12 ", "middle", "#C 3T 3T ", "x#y"}});
        return c;
    }();
    return cases;
}

TEST(AfficheurPdf, QpdfChecksEveryDocument) {
    REQUIRE_TOOLS("qpdf");
    const fs::path path = fs::path(testing::TempDir()) / "afficheur_check.pdf";
    for (const auto& [name, lines] : documents()) {
        const String pdf = pdf_of(lines);
        // The section is made of lines ending with CR LF; each entry is 20
        // bytes long and gives the offset of the line that opens its object.
        const size_t xref = pdf.rfind("\r\nxref\r\n");
        const size_t trailer = pdf.find("\r\ntrailer\r\n", xref);
        ASSERT_NE(xref, String::npos) << name;
        ASSERT_NE(trailer, String::npos) << name;
        // The + 2 skips the CR LF before xref, giving the offset startxref must report.
        EXPECT_NE(pdf.find("startxref\r\n" + std::to_string(xref + 2) + "\r\n%%EOF\r\n"), String::npos) << name;
        std::vector<String> section;
        size_t pos = xref + 2;
        while (pos < trailer) {
            size_t end = pdf.find("\r\n", pos);
            section.push_back(pdf.substr(pos, end - pos));
            pos = end + 2;
        }
        int object = 0;
        size_t entries = 0;
        for (const String& line : section) {
            if (line == "xref" || line.empty()) continue;
            // Subsection headers set the number of the next entry: 0 after "0 6", 10 after "10
            // ...". Entry 0 is the free entry, and its offset is not checked.
            if (line == "0 6") { object = 0; continue; }
            if (line.compare(0, 3, "10 ") == 0) { object = 10; continue; }
            ASSERT_EQ(line.size() + 2, 20u) << name << ": " << line;
            if (object > 0) {
                const size_t offset = std::stoul(line.substr(0, 10));
                EXPECT_EQ(pdf.compare(offset, std::to_string(object).size() + 6, std::to_string(object) + " 0 obj"), 0)
                    << name << ": object " << object;
            }
            ++object;
            ++entries;
        }
        // Enough for at least the free entry, objects 1 to 5, and one page with its content.
        EXPECT_GE(entries, 8u) << name;
        write_file(path, pdf);
        String report;
        EXPECT_EQ(run_tool({"qpdf", "--check", path.string()}, &report), 0) << name << "\n" << report;
        EXPECT_EQ(report.find("WARNING"), String::npos) << name << "\n" << report;
    }
}

TEST(AfficheurPdf, PdftotextGivesBackTheCells) {
    REQUIRE_TOOLS("pdftotext");
    const fs::path path = fs::path(testing::TempDir()) / "afficheur_text.pdf";
    const fs::path text_path = fs::path(testing::TempDir()) / "afficheur_text.txt";
    // Parentheses are dropped from cells, so paren(s) comes back as parens. A byte in the table's
    // encoding is expected back in UTF-8.
    const std::vector<std::pair<std::vector<String>, std::vector<String>>> cases = {
        {data_lines(78), {"row1", "row77", "row78"}},
        {{"#C 30 30 ", "paren(s)#xback\\slash", "caf\xe9 ok#x%percent"}, {"parens", "back\\slash", "caf\xc3\xa9 ok", "%percent"}},
        {{"#C 3000 ", "start" + String(400, 'w') + "end"}, {"start" + String(400, 'w') + "end"}},
    };
    for (const auto& [lines, texts] : cases) {
        write_file(path, pdf_of(lines));
        // A long line runs past the right edge of the page: read a wider area.
        ASSERT_EQ(run_tool({"pdftotext", "-raw", "-x", "0", "-y", "0", "-W", "5000", "-H", "792", path.string(),
                            text_path.string()}), 0);
        const String text = read_file(text_path);
        for (const String& t : texts) EXPECT_NE(text.find(t), String::npos) << t << " in\n" << text;
    }
    // The 78th line is on the second page.
    write_file(path, pdf_of(data_lines(78)));
    ASSERT_EQ(run_tool({"pdftotext", "-f", "2", "-l", "2", path.string(), text_path.string()}), 0);
    // Only page 2 is converted; after trimming, row78 must be the first text on it.
    EXPECT_EQ(cancel_begin_end_spaces(read_file(text_path)).find("row78"), 0u);
}

TEST(AfficheurPostscript, GhostscriptReadsEveryDocument) {
    REQUIRE_TOOLS("gs");
    const fs::path path = fs::path(testing::TempDir()) / "afficheur_check.ps";
    for (const auto& [name, lines] : documents()) {
        write_file(path, postscript_of(lines));
        String output;
        // txtwrite sends the recovered text to standard output. -dBATCH and -dNOPAUSE let
        // Ghostscript run to the end without waiting for input, and -dSAFER limits its file
        // access.
        EXPECT_EQ(run_tool({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=txtwrite", "-sOutputFile=-",
                            path.string()}, &output), 0)
            << name << "\n" << output;
        EXPECT_EQ(output.find("Error"), String::npos) << name << "\n" << output;
    }
    write_file(path, postscript_of({"#C 3000 30 ", "paren(s)#xback\\slash", "#T", "start" + String(300, 'w') + "end",
                                    "caf\xe9 \xfc\x62\x65r"}));
    String output;
    // A 5000-point page held fixed by -dFIXEDMEDIA keeps the long text of the 3000-wide column on
    // the page so it can be read back.
    ASSERT_EQ(run_tool({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=txtwrite", "-dDEVICEWIDTHPOINTS=5000",
                        "-dFIXEDMEDIA", "-sOutputFile=-", path.string()}, &output), 0);
    for (const String& t : {String("parens"), String("back\\slash"), "start" + String(300, 'w') + "end",
                            String("caf\xc3\xa9 \xc3\xbc\x62\x65r")})
        EXPECT_NE(output.find(t), String::npos) << t << " in\n" << output;
}

// ---------------------------------------------------------------------------
// The viewer's files, with no display.

using AfficheurFiles = InTempFolder;

TEST_F(AfficheurFiles, HeadlessActivationReturnsAndFilesAreWritten) {
    // With no display the viewer makes no window and activation returns at once. The second
    // constructor argument picks English messages (1) or French (0), as the two halves show.
    ASSERT_TRUE(no_display);
    OFD_afficheur viewer(nullptr, 1);
    EXPECT_EQ(viewer.window, nullptr);
    const std::list<String> lines = {"#C 5 5 ", "abc#de", "#T"};
    viewer.activation(lines, "title", "");
    EXPECT_EQ(captured_stderr([&] { viewer.fichier_texte(); }), "generation of tmp.txt file\n");
    const String dashes(55, '-');
    EXPECT_EQ(read_file("tmp.txt"), dashes + "\nabc#de\n" + dashes + "\n");
    EXPECT_EQ(captured_stderr([&] { viewer.fichier_pdf(); }), "generation of tmp.pdf file\n");
    EXPECT_EQ(read_file("tmp.pdf"), pdf_of({lines.begin(), lines.end()}));
    EXPECT_EQ(fs::status("tmp.pdf").permissions() & fs::perms::others_write, fs::perms::none);
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 2);

    OFD_afficheur french(nullptr, 0);
    french.activation(lines, "titre", "");
    EXPECT_EQ(captured_stderr([&] { french.fichier_texte(); }), "generation du fichier tmp.txt\n");
    EXPECT_EQ(captured_stderr([&] { french.fichier_pdf(); }), "generation du fichier tmp.pdf\n");
    // Nothing to write before an activation, nor after an empty one.
    OFD_afficheur idle(nullptr, 1);
    EXPECT_EQ(captured_stderr([&] { idle.fichier_pdf(); idle.fichier_texte(); }), "");
}

TEST_F(AfficheurFiles, PlantedLinksAreNotFollowed) {
    // Both output names are symbolic links to a file that must survive. The writers must replace
    // the links with regular files rather than write through them.
    const fs::path victim = folder / "victim.txt";
    write_file(victim, "keep me");
    fs::create_symlink(victim, "tmp.pdf");
    fs::create_symlink(victim, "tmp.txt");
    OFD_afficheur viewer(nullptr, 1);
    const String lines[] = {"#C 5 ", "x"};
    viewer.activation(lines, 2, "t", "");
    captured_stderr([&] { viewer.fichier_pdf(); viewer.fichier_texte(); });
    EXPECT_EQ(read_file(victim), "keep me");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("tmp.pdf")));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("tmp.txt")));
}

TEST_F(AfficheurFiles, WriteFailuresAreReported) {
    // Directories in place of the two files make every write fail. The count of 2 later shows no
    // temporary file was left beside them.
    fs::create_directory("tmp.pdf");
    fs::create_directory("tmp.txt");
    OFD_afficheur viewer(nullptr, 1);
    const String lines[] = {"#C 5 ", "x"};
    viewer.activation(lines, 2, "t", "");
    EXPECT_EQ(captured_stderr([&] { viewer.fichier_pdf(); }), "cannot write tmp.pdf file\n");
    EXPECT_EQ(captured_stderr([&] { viewer.fichier_texte(); }), "cannot write tmp.txt file\n");
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 2);
    OFD_afficheur french(nullptr, 0);
    french.activation(lines, 2, "t", "");
    EXPECT_EQ(captured_stderr([&] { french.fichier_pdf(); }), "impossible d'ecrire le fichier tmp.pdf\n");
}

TEST_F(AfficheurFiles, ViewerProgramGetsTheFileThenItIsRemoved) {
    // A viewer whose path holds a space: it copies what it is given.
    fs::create_directory("my viewers");
    const fs::path viewer_program = folder / "my viewers" / "show pdf";
    // The script records its argument count and first argument, then copies the file. This shows
    // the viewer got exactly one argument, tmp.pdf, and read the whole document before it was
    // removed.
    write_file(viewer_program, "#!/bin/sh\necho \"$#:$1\" > seen.txt\ncat \"$1\" > copy.pdf\n");
    fs::permissions(viewer_program, fs::perms::owner_all);
    OFD_afficheur viewer(nullptr, 1);
    const String lines[] = {"#C 5 ", "x"};
    viewer.activation(lines, 2, "t", viewer_program.string());
    EXPECT_EQ(captured_stderr([&] { viewer.fichier_pdf(); }), "");
    EXPECT_EQ(read_file("seen.txt"), "1:tmp.pdf\n");
    EXPECT_EQ(read_file("copy.pdf"), pdf_of({lines[0], lines[1]}));
    EXPECT_FALSE(fs::exists("tmp.pdf"));
}

TEST_F(AfficheurFiles, ViewerStartsWithSigpipeAtItsDefault) {
    // The programs ignore SIGPIPE; the viewer they start must not inherit it.
    const fs::path viewer_program = folder / "viewer";
    write_file(viewer_program, "#!/bin/sh\ngrep '^SigIgn' /proc/self/status > ignored.txt\n");
    fs::permissions(viewer_program, fs::perms::owner_all);
    // SIGPIPE is ignored here as the programs do, and the old action is restored right after the
    // call so later tests run with it.
    struct sigaction ignore = {}, before = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &before);
    OFD_afficheur viewer(nullptr, 1);
    const String lines[] = {"#C 5 ", "x"};
    viewer.activation(lines, 2, "t", viewer_program.string());
    const String said = captured_stderr([&] { viewer.fichier_pdf(); });
    sigaction(SIGPIPE, &before, nullptr);
    EXPECT_EQ(said, "");
    const String ignored = read_file("ignored.txt");  // "SigIgn:\t<hex mask>\n"
    // Bit SIGPIPE - 1 of the hexadecimal mask stands for SIGPIPE; it must be clear in the viewer.
    const unsigned long long mask = std::stoull(ignored.substr(ignored.find('\t') + 1), nullptr, 16);
    EXPECT_EQ(mask & (1ull << (SIGPIPE - 1)), 0u) << ignored;
}

TEST_F(AfficheurFiles, NoShellRunsTheViewerCommand) {
    OFD_afficheur viewer(nullptr, 1);
    const String lines[] = {"#C 5 ", "x"};
    // The command is taken as one program name, not parsed by a shell. No program of that name
    // starts, injected is never made, and tmp.pdf is removed anyway.
    const String command = "true; touch injected";
    viewer.activation(lines, 2, "t", command);
    EXPECT_EQ(captured_stderr([&] { viewer.fichier_pdf(); }), "cannot start " + command + "\n");
    EXPECT_FALSE(fs::exists("injected"));
    EXPECT_FALSE(fs::exists("tmp.pdf"));

    write_file("tmp.ps", "%!PS\n");
    fs::create_directory("bin");  // an empty PATH: ghostview cannot be found
    const String path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // PATH points at an empty folder so ghostview cannot be found. tmp.ps must be removed even
    // though no viewer started, and PATH is restored before the checks.
    setenv("PATH", (folder / "bin").c_str(), 1);
    const String said = captured_stderr([&] { viewer.imprime_tmp_ps(); });
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(said, "cannot start ghostview\n");
    EXPECT_FALSE(fs::exists("tmp.ps"));
}

}  // namespace

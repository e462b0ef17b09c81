// afficheur_print.cpp: the print filter of the table viewer, which writes a
// table as a PDF 1.4 or a PostScript document.
#include "afficheur.h"

#include <algorithm>

namespace {

// Every emitted line ends in these two bytes, and put_pdf adds 2 to the byte count per line, and
// start_pdf_page subtracts 2 for the stream length, so both depend on this being exactly two
// characters.
const char* const kLineEnd = "\r\n";
// Between "/Times-Roman findfont" and "7 scalefont": the font with the
// Latin-1 encoding of the table's bytes (the standard encoding of a Type 1
// font would draw "é" as "Ø").
const char* const kLatin1Font =
    "dup length dict begin {1 index /FID ne {def} {pop pop} ifelse} forall "
    "/Encoding ISOLatin1Encoding def currentdict end /Times-Roman-ISOLatin1 exch definefont";
// The count is of escaped bytes, so "\351" counts as 4. A piece is never split: the continuation
// comes before a piece that would pass 200, so a line holds at most 200 bytes plus the backslash.
constexpr size_t kStringPiece = 200;  // bytes of a string on one line, at most

String number(int64_t v) { return longlong2S(v); }

// The 10-digit, zero-filled offset of a cross-reference entry.
String offset_text(uint64_t offset) {
    char text[32];
    // %010llu zero-pads to ten digits, so offset 1234 becomes "0000001234". With " 00000 n" and
    // the two-byte line end, each cross-reference entry is 20 bytes.
    std::snprintf(text, sizeof text, "%010llu", static_cast<unsigned long long>(offset));
    return text;
}

// Text as the inside of a string of PDF or PostScript (both read the same
// escapes): "\", "(" and ")" behind a backslash, control and non-ASCII bytes
// as three octal digits; a string longer than one line goes on over the
// next ones, each line but the last ending with a backslash.
String string_body(const String& text) {
    String out;
    size_t on_line = 0;
    for (unsigned char c : text) {
        // The longest piece is an octal escape, a backslash and three digits (0xE9 gives "\351"),
        // plus the terminator.
        char piece[5];
        if (c == '\\' || c == '(' || c == ')') {
            piece[0] = '\\';
            piece[1] = static_cast<char>(c);
            piece[2] = '\0';
        } else if (c < 0x20 || c >= 0x7f) {
            std::snprintf(piece, sizeof piece, "\\%03o", c);
        } else {
            piece[0] = static_cast<char>(c);
            piece[1] = '\0';
        }
        size_t length = std::char_traits<char>::length(piece);
        // The backslash before the line end continues the string in both languages and adds no
        // character to it.
        if (on_line + length > kStringPiece) {
            out += '\\';
            out += kLineEnd;
            on_line = 0;
        }
        out += piece;
        on_line += length;
    }
    return out;
}

// Cells of a data line: the k-th "#" ends cell k, and cell k + 1 starts two
// characters after it (the character right after each "#" is skipped).
struct Cell {
    // end is the index of the "#" or the line size. start is i + 2, so a "#" as the last character
    // leaves start one past end; print_line treats that as an empty cell.
    size_t start, end;
};
// Example: "ab# cd#x" gives {0,2}, {4,6}, {7,8}, read as "ab", "cd", "x". There is always one more
// cell than there are "#"s, so an empty line yields one empty cell.
std::vector<Cell> cells_of(const String& line) {
    std::vector<Cell> cells;
    size_t start = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '#') continue;
        cells.push_back({start, i});
        start = i + 2;
    }
    cells.push_back({start, line.size()});
    return cells;
}

}  // namespace

using afficheur_detail::kColumns;

OFD_afficheur_filtre_impression::OFD_afficheur_filtre_impression(const String* lines, int n)
    : lines(lines), n(lines ? std::max(n, 0) : 0), top_postscript(800), top_pdf(780),
      pdf_breaks(0), left_margin(40), current_line(1), rule_start(1) {}

void OFD_afficheur_filtre_impression::print_document(std::ostream& out, const Steps& steps) {
    // starts[0] is the first page, which the begin step opens; next_start therefore begins at 1. A
    // break fires only when the line index equals the next expected start, so the starts must
    // ascend.
    std::vector<int> starts = afficheur_detail::page_starts(lines, n);
    (this->*steps.begin)(out);
    size_t next_start = 1;
    for (int i = 0; i < n; ++i) {
        if (next_start < starts.size() && starts[next_start] == i)
            (this->*steps.next_page)(out, static_cast<int>(next_start++));
        (this->*steps.line)(out, lines[i]);
    }
    (this->*steps.end)(out);
}

void OFD_afficheur_filtre_impression::imprime_pdf(std::ostream& out) {
    // print_document calls begin once, then line per table line, with next_page before each later
    // page, then end.
    print_document(out, {&OFD_afficheur_filtre_impression::begin_pdf,
                         &OFD_afficheur_filtre_impression::pdf,
                         &OFD_afficheur_filtre_impression::next_page_pdf,
                         &OFD_afficheur_filtre_impression::end_pdf});
}

void OFD_afficheur_filtre_impression::imprime_postscript(std::ostream& out) {
    print_document(out, {&OFD_afficheur_filtre_impression::begin_postscript,
                         &OFD_afficheur_filtre_impression::postscript,
                         &OFD_afficheur_filtre_impression::next_page_postscript,
                         &OFD_afficheur_filtre_impression::end_postscript});
}

// ---------------------------------------------------------------------------
// What both languages share.

void OFD_afficheur_filtre_impression::emit(const String& line) {
    // PostScript goes straight out. PDF text is held in page_content because a content stream's
    // /Length must be written before its data.
    if (ps_out) {
        ps_out->write(line.data(), static_cast<std::streamsize>(line.size()));
        *ps_out << kLineEnd;
    } else {
        page_content += line;
        page_content += kLineEnd;
    }
}

void OFD_afficheur_filtre_impression::segment(Language language, int x1, int y1, int x2, int y2,
                                              const char* indent) {
    if (language == Language::postscript) {
        emit("newpath " + number(x1) + " " + number(y1) + " moveto " + number(x2) + " " +
             number(y2) + " lineto stroke ");
    } else {
        // indent only shapes the PDF lines. The m, l and S operators move, draw and stroke, one
        // per line.
        emit(indent + number(x1) + " " + number(y1) + " m");
        emit(indent + number(x2) + " " + number(y2) + " l");
        emit("       S");
    }
}

void OFD_afficheur_filtre_impression::vertical_rules(Language language, bool at_end) {
    const int top = language == Language::pdf ? top_pdf : top_postscript;
    const char* indent = at_end && language == Language::pdf ? "      " : "    ";
    // kColumns + 1 rule positions are tried: columns.rules marks which are drawn. x grows 5 per
    // unit of columns.before(k), so before(k) = 12 gives 40 + 60 = 100.
    for (int k = 0; k <= kColumns; ++k) {
        if (!columns.rules[k]) continue;
        const int x = left_margin + 5 * columns.before(k);
        // The rule runs from the current line up to rule_start, 10 points per line. In PDF with
        // rule_start 1 and current_line 5, it goes from y 740 to y 780.
        segment(language, x, top + 10 - 10 * current_line, x, top + 10 - 10 * rule_start, indent);
    }
}

void OFD_afficheur_filtre_impression::cell(Language language, int x, int y, const String& text) {
    if (language == Language::postscript) {
        emit(number(x) + " " + number(y) + " moveto (" + string_body(text) + ") show");
    } else {
        // Each cell gets its own text block with font F1 at size 7, matching the PostScript "7
        // scalefont".
        emit("   BT");
        emit("     /F1 7 Tf");
        emit("     " + number(x) + " " + number(y) + " Td");
        emit("(" + string_body(text) + ") Tj");
        emit("   ET");
    }
}

void OFD_afficheur_filtre_impression::print_line(Language language, const String& line) {
    const int top = language == Language::pdf ? top_pdf : top_postscript;
    switch (typeligne(line)) {
    case 2:
        // The page restarts one line above its first line only while nothing
        // is written on it: further down, going back would overprint.
        if (current_line <= 1) current_line = 0;
        columns.read(line);
        break;
    case 1:
        // Closes the rules drawn since rule_start before columns.read installs the new layout; the
        // new run starts at this row.
        vertical_rules(language, false);
        rule_start = current_line;
        columns.read(line);
        break;
    case 3: {
        const int y = top - 10 * current_line;
        // Horizontal rule across the whole layout, 5 points per unit of columns.total().
        segment(language, left_margin, y, left_margin + 5 * columns.total(), y, "    ");
        ++current_line;
        break;
    }
    default: {
        const std::vector<Cell> cells = cells_of(line);
        const int y = top - 10 * current_line;
        // Cells past the fifteenth column have no place on the page.
        for (size_t k = 0; k < cells.size() && k < static_cast<size_t>(kColumns); ++k) {
            const Cell& c = cells[k];
            String text;
            if (c.end > c.start) {
                const size_t width = static_cast<size_t>(columns.width(static_cast<int>(k)));
                // The cell is cut to its column width, e.g. width 4 turns "abcdef" into "abcd"; an
                // empty or reversed cell stays "".
                text = line.substr(c.start, std::min(c.end - c.start, width));
            }
            // Parentheses are dropped after cutting, so a cell can show fewer than width
            // characters.
            text.erase(std::remove_if(text.begin(), text.end(),
                                      [](char ch) { return ch == '(' || ch == ')'; }),
                       text.end());
            // A cell of exactly one space produces no text operation; an empty cell still does.
            if (text == " ") continue;
            // Text starts 5 points right of the column's rule position.
            cell(language, left_margin + 5 + 5 * columns.before(static_cast<int>(k)), y, text);
        }
        ++current_line;
        break;
    }
    }
}

// ---------------------------------------------------------------------------
// PostScript.

void OFD_afficheur_filtre_impression::begin_postscript(std::ostream& out) {
    // From here on, emit writes to out directly instead of buffering.
    ps_out = &out;
    for (const char* line :
         {"%!PS-Adobe-2.0", "%%Creator: tarquell", "%%Title: tmp.ps", "%%Pages: 1",
          "%%PageOrder: Ascend", "%%BoundingBox: 0 0 612 792", "%%DocumentPaperSizes: a4",
          "%%EndComments", "a4", "/Times-Roman findfont", kLatin1Font, "7 scalefont", "setfont"})
        emit(line);
    // Rows are counted from 1 on every page, so the first line sits 10 points below top.
    current_line = rule_start = 1;
}

void OFD_afficheur_filtre_impression::postscript(std::ostream& out, const String& line) {
    // Set on every call because print_line reaches the stream only through emit.
    ps_out = &out;
    print_line(Language::postscript, line);
}

void OFD_afficheur_filtre_impression::next_page_postscript(std::ostream& out, int break_number) {
    ps_out = &out;
    // The finished page's rules are closed before showpage, then the page setup and font lines of
    // the header are repeated.
    vertical_rules(Language::postscript, false);
    emit("showpage");
    emit("%%page : " + number(break_number) + " " + number(break_number));
    for (const char* line : {"a4", "/Times-Roman findfont", kLatin1Font, "7 scalefont", "setfont"}) emit(line);
    current_line = rule_start = 1;
}

void OFD_afficheur_filtre_impression::end_postscript(std::ostream& out) {
    ps_out = &out;
    vertical_rules(Language::postscript, true);
    emit("showpage");
    out.flush();
    // Cleared so that a later PDF run's emit buffers into page_content.
    ps_out = nullptr;
}

// ---------------------------------------------------------------------------
// PDF.

void OFD_afficheur_filtre_impression::put_pdf(std::ostream& out, const String& line) {
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
    out << kLineEnd;
    // pdf_written is the byte offset of the next write. The object offsets in the cross-reference
    // table come from it, so every byte of the file must pass through put_pdf or be added by hand.
    pdf_written += line.size() + 2;
}

void OFD_afficheur_filtre_impression::begin_pdf(std::ostream& out) {
    ps_out = nullptr;
    // Objects 1 to 5 are fixed. Page k (from 0) is object 10 + 2k, and its content stream is 11 +
    // 2k.
    pdf_pages = static_cast<int>(afficheur_detail::page_starts(lines, n).size());
    current_line = rule_start = 1;
    pdf_breaks = 0;
    pdf_written = 0;
    offsets.clear();
    page_content.clear();
    page_object = 10;

    put_pdf(out, "%PDF-1.4");
    auto object = [&](int number_of_object, std::initializer_list<String> body) {
        // The offset is taken before "N 0 obj", where the cross-reference entry must point.
        offsets.push_back(pdf_written);
        put_pdf(out, number(number_of_object) + " 0 obj");
        for (const String& line : body) put_pdf(out, line);
        put_pdf(out, "endobj");
        put_pdf(out, "");
    };
    object(1, {"  << /Type /Catalog", "     /Outlines 2 0 R", "     /Pages 3 0 R", "  >>"});
    object(2, {"  << /Type /Outlines", "     /Count 0", "  >>"});
    // Object 3 is written by hand because its /Kids list grows with the page count: three pages
    // give 10, 12 and 14.
    offsets.push_back(pdf_written);
    put_pdf(out, "3 0 obj");
    put_pdf(out, "  << /Type /Pages");
    put_pdf(out, "     /Kids [");
    put_pdf(out, "10 0 R");
    for (int i = 1; i < pdf_pages; ++i) put_pdf(out, "         " + number(10 + 2 * i) + " 0 R");
    put_pdf(out, "         ]");
    put_pdf(out, "     /Count " + number(pdf_pages));
    put_pdf(out, "  >>");
    put_pdf(out, "endobj");
    put_pdf(out, "");
    object(4, {"   [/PDF /Text]"});
    // WinAnsiEncoding draws the table's Latin-1 bytes, which string_body writes as octal escapes.
    object(5, {"  << /Type /Font", "     /Subtype /Type1", "     /Name /F1",
               "     /BaseFont /Times-Roman", "     /Encoding /WinAnsiEncoding", "  >>"});
}

void OFD_afficheur_filtre_impression::pdf(std::ostream&, const String& line) {
    ps_out = nullptr;
    print_line(Language::pdf, line);
}

void OFD_afficheur_filtre_impression::start_pdf_page(std::ostream& out, int object) {
    // Two offsets are pushed per page, for the page object and for its content stream, in the
    // order end_pdf lists them.
    offsets.push_back(pdf_written);
    put_pdf(out, number(object) + " 0 obj");
    for (const char* line : {"  << /Type /Page", "     /Parent 3 0 R", "     /MediaBox [0 0 612 792]"})
        put_pdf(out, line);
    put_pdf(out, "     /Contents " + number(object + 1) + " 0 R");
    for (const char* line : {"     /Resources << /ProcSet 4 0 R", "                   /Font << /F1 5 0 R >>",
                             "                >>", "  >>", "endobj", ""})
        put_pdf(out, line);
    offsets.push_back(pdf_written);
    put_pdf(out, number(object + 1) + " 0 obj");
    // The data runs up to the line end before "endstream", not included.
    const size_t length = page_content.empty() ? 0 : page_content.size() - 2;
    put_pdf(out, "  << /Length " + number(static_cast<int64_t>(length)) + " >>");
    put_pdf(out, "stream");
}

void OFD_afficheur_filtre_impression::flush_pdf_page(std::ostream& out) {
    start_pdf_page(out, page_object);
    out.write(page_content.data(), static_cast<std::streamsize>(page_content.size()));
    // Written raw rather than through put_pdf, so the count is advanced here to keep later offsets
    // right.
    pdf_written += page_content.size();
    page_content.clear();
    put_pdf(out, "endstream");
    put_pdf(out, "endobj");
    put_pdf(out, "");
}

void OFD_afficheur_filtre_impression::next_page_pdf(std::ostream& out, int) {
    ps_out = nullptr;
    vertical_rules(Language::pdf, false);
    flush_pdf_page(out);
    // The first break gives object 12 and the second 14, matching the /Kids list written by
    // begin_pdf.
    page_object = 12 + 2 * pdf_breaks;
    ++pdf_breaks;
    current_line = rule_start = 1;
}

void OFD_afficheur_filtre_impression::end_pdf(std::ostream& out) {
    ps_out = nullptr;
    vertical_rules(Language::pdf, true);
    flush_pdf_page(out);
    const int pages = pdf_breaks + 1;
    // Taken before "xref" is written, because startxref must point at that keyword.
    const uint64_t xref = pdf_written;
    put_pdf(out, "xref");
    // Subsection 0 to 5 covers the free entry and the fixed objects, which are offsets[0..4].
    // Objects 6 to 9 are not listed.
    put_pdf(out, "0 6");
    put_pdf(out, "0000000000 65535 f");
    for (size_t i = 0; i < 5 && i < offsets.size(); ++i) put_pdf(out, offset_text(offsets[i]) + " 00000 n");
    // Second subsection from object 10: two entries per page, so two pages give "10 4" and /Size
    // 14.
    put_pdf(out, "10 " + number(2 * pages));
    for (size_t i = 5; i < offsets.size(); ++i) put_pdf(out, offset_text(offsets[i]) + " 00000 n");
    put_pdf(out, "");
    put_pdf(out, "trailer");
    put_pdf(out, "  << /Size " + number(10 + 2 * pages));
    put_pdf(out, "     /Root 1 0 R");
    put_pdf(out, "  >>");
    put_pdf(out, "startxref");
    put_pdf(out, number(static_cast<int64_t>(xref)));
    put_pdf(out, "%%EOF");
    out.flush();
}

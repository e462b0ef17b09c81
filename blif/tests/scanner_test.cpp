// The BLIF scanner: token sequences of small texts, the newline mode and
// the characters copied to the output stream.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "blif_parser.hh"
#include "lex.blif.h"

namespace {

struct scan_result {
    std::vector<int> codes;
    std::vector<std::string> texts;
    std::string echoed;
};

// Scans the whole text from newline mode `mode`.
scan_result scan(const std::string& text, int mode = 0) {
    std::istringstream in(text);
    std::ostringstream out;
    blifFlexLexer scanner(&in, &out);
    scanner.newline_mode = mode;
    scan_result r;
    for (int code; (code = scanner.yylex()) != 0;) {
        r.codes.push_back(code);
        r.texts.emplace_back(scanner.YYText(), static_cast<size_t>(scanner.YYLeng()));
    }
    r.echoed = out.str();
    return r;
}

const int NL = TOKEN_NL, ZERO = TOKEN_ZERO, ONE = TOKEN_ONE, DC = TOKEN_indif,
          ID = TOKEN_ident, NAMES = TOKEN_names, LATCH = TOKEN_latch, MODEL = TOKEN_model,
          INPUTS = TOKEN_inputs, END = TOKEN_end;

TEST(BlifScanner, TokenCodes) {
    EXPECT_EQ(TOKEN_NL, 258);
    EXPECT_EQ(TOKEN_model, 259);
    EXPECT_EQ(TOKEN_inputs, 260);
    EXPECT_EQ(TOKEN_outputs, 261);
    EXPECT_EQ(TOKEN_latch, 262);
    EXPECT_EQ(TOKEN_names, 263);
    EXPECT_EQ(TOKEN_end, 264);
    EXPECT_EQ(TOKEN_ZERO, 265);
    EXPECT_EQ(TOKEN_ONE, 266);
    EXPECT_EQ(TOKEN_indif, 267);
    EXPECT_EQ(TOKEN_ident, 268);
}

TEST(BlifScanner, TokenSequences) {
    struct row {
        const char* text;
        std::vector<int> codes;
        const char* echoed;
    };
    const std::vector<row> table = {
        // a row with or without blanks between its values
        {".names a b x\n11 1\n", {NAMES, ID, ID, ID, NL, ONE, ONE, ONE, NL}, ""},
        {".names a b x\n1 1 1\n", {NAMES, ID, ID, ID, NL, ONE, ONE, ONE, NL}, ""},
        {".names a b x\n-0 1\n", {NAMES, ID, ID, ID, NL, DC, ZERO, ONE, NL}, ""},
        // empty lines and lines of blanks add nothing
        {".names x\n\n\n1\n", {NAMES, ID, NL, ONE, NL}, ""},
        {".names x\n \n\t \n1\n", {NAMES, ID, NL, ONE, NL}, ""},
        {".names x\n1\r\n \r\n1\n", {NAMES, ID, NL, ONE, NL, ONE, NL}, "\r\r"},
        // a comment at the end of a row keeps the row's line end
        {".names a x\n1 1 # one\n0 0\n", {NAMES, ID, ID, NL, ONE, ONE, NL, ZERO, ZERO, NL}, ""},
        {".names a x # header\n1 1\n", {NAMES, ID, ID, NL, ONE, ONE, NL}, ""},
        // a whole-line comment between rows adds nothing
        {".names a x\n1 1\n# c\n0 0\n", {NAMES, ID, ID, NL, ONE, ONE, NL, ZERO, ZERO, NL}, ""},
        {".names a x\n1 1\n  # c\n\n# d\n0 0\n",
         {NAMES, ID, ID, NL, ONE, ONE, NL, ZERO, ZERO, NL}, ""},
        // "\" continues the names or a row on the next line
        {".names a \\\n b x\n11 1\n", {NAMES, ID, ID, ID, NL, ONE, ONE, ONE, NL}, ""},
        {".names a b x\n1 \\\n1 1\n", {NAMES, ID, ID, ID, NL, ONE, ONE, ONE, NL}, ""},
        // outside covers the line end of a keyword's line is swallowed ...
        {".model m\n.inputs a b\n", {MODEL, ID, INPUTS, ID, ID}, ""},
        {".latch a b 0\n.end\n", {LATCH, ID, ID, ZERO, END}, ""},
        // ... also when "\" continued the line, whatever its section
        {".inputs a \\\n b\n.end\n", {INPUTS, ID, ID, END}, ""},
        {".inputs a\\ \t\n b\n\n.end\n", {INPUTS, ID, ID, END}, ""},
        {".latch a \\\n b \\\n 0\n.end\n", {LATCH, ID, ID, ZERO, END}, ""},
        {".names a \\\r\n x\r\n1 1\r\n", {NAMES, ID, ID, NL, ONE, ONE, NL}, "\r\r\r"},
        // keywords match as prefixes; other words after a dot are names
        {".modelx\n", {MODEL, ID}, ""},
        {".foo\n", {ID}, "."},
        // names: letter, _ or @ first, then letters, digits, _ and @
        {"a1_@b _x @y\n", {ID, ID, ID}, ""},
        {"2a\n", {ID}, "2"},
        // an initial value 2 is echoed and skipped
        {".latch a b 2\n", {LATCH, ID, ID}, "2"},
        // carriage returns are echoed
        {".names x\r\n1\r\n", {NAMES, ID, NL, ONE, NL}, "\r\r"},
        // bytes of 128 and above are echoed
        {"a\xe9z\n", {ID, ID}, "\xe9"},
    };
    for (const row& r : table) {
        const scan_result got = scan(r.text);
        EXPECT_EQ(got.codes, r.codes) << r.text;
        EXPECT_EQ(got.echoed, r.echoed) << r.text;
    }
}

TEST(BlifScanner, NameText) {
    const scan_result got = scan(".names G0 a_b@1 x\n");
    ASSERT_EQ(got.texts.size(), 5u);
    EXPECT_EQ(got.texts[1], "G0");
    EXPECT_EQ(got.texts[2], "a_b@1");
    EXPECT_EQ(got.texts[3], "x");
}

TEST(BlifScanner, ModePersistsAcrossCalls) {
    // In mode 1 a run of line ends is a token; in mode 0 it is swallowed and
    // turns the mode on.
    EXPECT_EQ(scan("\n\na\n", 1).codes, (std::vector<int>{NL, ID, NL}));
    EXPECT_EQ(scan("\n\na\n", 0).codes, (std::vector<int>{ID, NL}));
    std::istringstream in;
    blifFlexLexer scanner(&in, nullptr);
    EXPECT_EQ(scanner.newline_mode, 0);
    scanner.context(TOKEN_names);
    EXPECT_EQ(scanner.newline_mode, 1);
    scanner.context(TOKEN_ident);
    EXPECT_EQ(scanner.newline_mode, 1);
    scanner.context(TOKEN_latch);
    EXPECT_EQ(scanner.newline_mode, 0);
    EXPECT_EQ(blifwrap(), 1);
}

TEST(BlifScanner, EndOfInputWithoutLineEnd) {
    EXPECT_EQ(scan(".names x\n1").codes, (std::vector<int>{NAMES, ID, NL, ONE}));
    EXPECT_EQ(scan(".end # done").codes, (std::vector<int>{END}));
}

}  // namespace

namespace {

// Counts the scanner's reads of its input.
class counting_scanner : public blifFlexLexer {
public:
    counting_scanner(std::istream* in, std::ostream* out) : blifFlexLexer(in, out) {}
    int reads = 0;

protected:
    int LexerInput(char* buffer, int max_size) override {
        ++reads;
        return blifFlexLexer::LexerInput(buffer, max_size);
    }
};

TEST(BlifScanner, LongTokensAreReadInFewRefills) {
    // A token of megabytes (here a comment, then a name) grows the buffer by
    // doubling and each refill fills it: a few dozen reads, not one per
    // small chunk (which rescans the token each time, quadratic in its size).
    const std::string long_text(4 << 20, 'c');
    for (const std::string& text :
         {".names x # " + long_text + "\n1\n", ".names " + long_text + " x\n1 1\n"}) {
        std::istringstream in(text);
        std::ostringstream out;
        counting_scanner scanner(&in, &out);
        int tokens = 0;
        while (scanner.yylex() != 0)
            ++tokens;
        EXPECT_GE(tokens, 4);
        EXPECT_LT(scanner.reads, 40);
    }
}

}  // namespace

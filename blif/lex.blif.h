// lex.blif.h: the scanner of BLIF netlists, `blifFlexLexer`.
//
// Constructed on an input stream and an output stream; `yylex` gives the
// next token code (0 at the end of the input) and copies every character
// that begins no token to the output stream. `YYText()` is the text of the
// token read last. Every piece of a scanner's state is in its object: the
// scanners of different threads read side by side.
#ifndef LEX_BLIF_H
#define LEX_BLIF_H

#include <iosfwd>

// The generated scanner declares the base class itself before it includes
// this header.
#ifndef BLIF_SCANNER_SOURCE
#undef yyFlexLexer
#define yyFlexLexer blif_baseFlexLexer
#include <FlexLexer.h>
#undef yyFlexLexer
#endif

class blifFlexLexer : public blif_baseFlexLexer {
public:
    explicit blifFlexLexer(std::istream* in = nullptr, std::ostream* out = nullptr)
        : blif_baseFlexLexer(in, out) {}

    using blif_baseFlexLexer::yylex;
    int yylex() override;

    // Sets the newline mode as the keyword of that token code does (0 for
    // .model, .inputs, .outputs, .latch and .end, 1 for .names); other codes
    // change nothing.
    void context(int token);

    // The newline mode, kept across tokens: 1 makes a run of line ends a
    // TOKEN_NL, 0 swallows the next run and turns it to 1. The section
    // keywords set it (0, and 1 for .names); 0 when the scanner is made.
    int newline_mode = 0;
};

// The end-of-input hook: 1, the end of the netlist ends the scan.
int blifwrap();

#endif

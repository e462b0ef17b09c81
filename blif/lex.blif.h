// lex.blif.h: the scanner of BLIF netlists, `blifFlexLexer`.
//
// Constructed on an input stream and an output stream; `yylex` gives the
// next token code (0 at the end of the input) and copies every character
// that begins no token to the output stream. `YYText()` is the text of the
// token read last.
#ifndef LEX_BLIF_H
#define LEX_BLIF_H

#undef yyFlexLexer
#define yyFlexLexer blifFlexLexer
#include <FlexLexer.h>
#undef yyFlexLexer

// The newline mode, shared by every scanner and kept across tokens: 1 makes
// a run of line ends a TOKEN_NL, 0 swallows the next run and turns it to 1.
// The section keywords set it (0, and 1 for .names); 0 when the program
// starts.
extern int lex_blif_newline_mode;

// The end-of-input hook: 1, the end of the netlist ends the scan.
int blifwrap();

// Sets the newline mode as the keyword of that token code does (0 for
// .model, .inputs, .outputs, .latch and .end, 1 for .names); other codes
// change nothing.
void blif_context(int token);

#endif

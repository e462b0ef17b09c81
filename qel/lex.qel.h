// lex.qel.h: the scanner of qel text, `qelFlexLexer`.
//
// Constructed on an input stream and an output stream; `yylex` gives the
// next token code (0 at the end of the input) and copies every character
// that begins no token to the output stream.
#ifndef LEX_QEL_H
#define LEX_QEL_H

#undef yyFlexLexer
#define yyFlexLexer qelFlexLexer
#include <FlexLexer.h>
#undef yyFlexLexer

#endif

// parse_qel.h: the qel reader.
//
// `parse` reads one qel automaton file into a new `qel_tpen_fichier` and
// writes the trace of every grammar rule it recognises into the file named
// after the path with ".log" appended. The scanner `qelFlexLexer` (see
// lex.qel.h) cuts the text into tokens, the LALR(1) parser `qelparse` builds
// the declarations, states and transitions, and once the whole text is read
// every index it gave (states, actions, runs, kinds of transition) is
// checked against the tables.
#ifndef PARSE_QEL_H
#define PARSE_QEL_H

#include <cstdint>
#include <ostream>

#include "Stringpp.h"
#include "qel_norm.h"

class qelFlexLexer;

// Reads the qel file at `path`. Writes "reading " and the path on stdout and
// the trace into path + ".log" (created or emptied, even when the input
// cannot be read). Returns the new file object, owned by the caller, or null
// after "FILE NOT FOUND !", a syntax error or an index out of range, each
// reported on stderr (the last two followed by "ERROR about loading file : "
// and the path).
qel_tpen_fichier* parse(const String& path);

// The reader of one read. The rule actions and `qellex` reach it as the
// parser's argument: every piece of a read's state is in the reader and its
// scanner, so readers of different threads (each with its own scanner) read
// side by side.
class class_qel_parser {
public:
    class_qel_parser();
    ~class_qel_parser();
    class_qel_parser(const class_qel_parser&) = delete;
    class_qel_parser& operator=(const class_qel_parser&) = delete;

    // Stores the log stream and the trace flag and runs qelparse; returns
    // its result (0 accepted, 1 syntax error or index out of range, 2 stack
    // exhausted).
    int parse(std::ostream& log, int trace_flag);

    int32_t trace;               // non-zero writes the trace
    std::ostream* log;           // the trace log, also the scanner's output
    qelFlexLexer* scanner;       // set by the caller before `parse`
    qel_tpen_fichier* result;    // built by the header rule; owned by the caller
    String token_text;           // text of the token read last
    String path;                 // named in the messages on indices
};

// The parser over the reader's scanner: 0 when the text was accepted, 1
// after a syntax error, 2 when its stacks would exceed 10000 entries.
int qelparse(class_qel_parser& reader);

// When flag is non-zero, writes the trace line "law --> text" (alternative
// 1) or "law,alternative --> text" on the stream.
void qel_debuger_law(int law, int alternative, const String& text, int flag, std::ostream& stream);

// The display name of a token code ("OTHER" for the codes without one).
String type_lexeme(int code);

#endif

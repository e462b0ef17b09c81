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

#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <utility>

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

// A value of the parse stack (a name, a list, a declaration), linked into
// the list of the values its read owns.
class qel_parse_value {
public:
    qel_parse_value() = default;
    qel_parse_value(const qel_parse_value&) = delete;
    qel_parse_value& operator=(const qel_parse_value&) = delete;
    virtual ~qel_parse_value() = default;

private:
    friend class qel_parse_values;
    qel_parse_value* previous_ = nullptr;
    qel_parse_value* next_ = nullptr;
};

template <class T>
struct qel_value final : qel_parse_value {
    template <class... A>
    explicit qel_value(A&&... arguments) : value(std::forward<A>(arguments)...) {}
    T value;
};

// The values one read has made and not yet freed: a value belongs to the
// list from the moment it is made, so whatever way the read ends, the list
// frees those left when it goes.
class qel_parse_values {
public:
    qel_parse_values() = default;
    ~qel_parse_values() {
        while (first_)
            Free(first_);
    }
    qel_parse_values(const qel_parse_values&) = delete;
    qel_parse_values& operator=(const qel_parse_values&) = delete;

    // A new value made of the arguments, owned by the list.
    template <class T, class... A>
    qel_value<T>* Make(A&&... arguments) {
        auto* v = new qel_value<T>(std::forward<A>(arguments)...);
        v->next_ = first_;
        if (first_)
            first_->previous_ = v;
        first_ = v;
        return v;
    }
    // Frees a value of the list (nothing for null).
    void Free(qel_parse_value* v) noexcept {
        if (!v)
            return;
        (v->previous_ ? v->previous_->next_ : first_) = v->next_;
        if (v->next_)
            v->next_->previous_ = v->previous_;
        delete v;
    }
    // The value, moved out, its holder freed.
    template <class T>
    T Take(qel_value<T>* v) {
        T taken = std::move(v->value);
        Free(v);
        return taken;
    }

private:
    qel_parse_value* first_ = nullptr;
};

// The reader of one read. The rule actions and `qellex` reach it as the
// parser's argument: every piece of a read's state is in the reader and its
// scanner, so readers of different threads (each with its own scanner) read
// side by side. The reader owns what the read makes (the values of the
// parse stack, the parse stacks, the file object) until it is handed over:
// when a read ends by an exception, the reader frees it as it goes.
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

    // The parse stacks' memory when they grow past their first room (the
    // parser's YYMALLOC and YYFREE, through Qel_stack_take and
    // Qel_stack_give_back): blocks the reader frees when it goes, if the
    // parse has not. Memory that runs out is as for operator new (see
    // Allocate_or_run_out).
    void* Stack_take(std::size_t bytes);
    void Stack_give_back(void* block) noexcept;

    int32_t trace;               // non-zero writes the trace
    std::ostream* log;           // the trace log, also the scanner's output
    qelFlexLexer* scanner;       // set by the caller before `parse`
    std::unique_ptr<qel_tpen_fichier> result;  // built by the header rule
    String token_text;           // text of the token read last
    String path;                 // named in the messages on indices
    qel_parse_values values;     // the values on the parse stack

private:
    struct stack_block;
    stack_block* stack_blocks_ = nullptr;  // those taken and not given back
};

// The stack memory of the reader parsing on this thread (see Stack_take).
void* Qel_stack_take(std::size_t bytes);
void Qel_stack_give_back(void* block) noexcept;

// The parser over the reader's scanner: 0 when the text was accepted, 1
// after a syntax error, 2 when its stacks would exceed 10000 entries.
int qelparse(class_qel_parser& reader);

// When flag is non-zero, writes the trace line "law --> text" (alternative
// 1) or "law,alternative --> text" on the stream.
void qel_debuger_law(int law, int alternative, const String& text, int flag, std::ostream& stream);

// The display name of a token code ("OTHER" for the codes without one).
String type_lexeme(int code);

#endif

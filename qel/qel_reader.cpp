// The qel reader: the read of one file, the reader object, the link between
// scanner and parser, and the trace lines.
#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "lex.qel.h"
#include "file_sink.h"
#include "out_of_memory.h"
#include "parse_qel.h"
#include "qel_file_out.h"
#include "qel_parser.hh"

namespace {

// The scanner on a file: a read that fails ends the input (the scanner of
// the library would end the process) and is remembered.
class file_scanner : public qelFlexLexer {
public:
    file_scanner(std::istream* in, std::ostream* out) : qelFlexLexer(in, out) {}
    bool input_failed = false;

protected:
    int LexerInput(char* buffer, int max_size) override {
        const int n = qelFlexLexer::LexerInput(buffer, max_size);
        if (n < 0) {
            input_failed = true;
            return 0;
        }
        return n;
    }
};

}  // namespace

namespace {

// The reader parsing on this thread: the parser's stack memory is its own.
thread_local class_qel_parser* parsing_reader = nullptr;

}  // namespace

// A block of the parse stacks: its links, then the room the parser asked
// for, aligned as malloc aligns.
struct class_qel_parser::stack_block {
    union {
        struct {
            stack_block* previous;
            stack_block* next;
        } links;
        std::max_align_t alignment;
    };
};

class_qel_parser::class_qel_parser() : trace(0), log(nullptr), scanner(nullptr) {}

class_qel_parser::~class_qel_parser() {
    while (stack_blocks_)
        Stack_give_back(stack_blocks_ + 1);
}

void* class_qel_parser::Stack_take(std::size_t bytes) {
    auto* b = static_cast<stack_block*>(Allocate_or_run_out(sizeof(stack_block) + bytes));
    b->links.previous = nullptr;
    b->links.next = stack_blocks_;
    if (stack_blocks_)
        stack_blocks_->links.previous = b;
    stack_blocks_ = b;
    return b + 1;
}

void class_qel_parser::Stack_give_back(void* block) noexcept {
    if (!block)
        return;
    stack_block* b = static_cast<stack_block*>(block) - 1;
    (b->links.previous ? b->links.previous->links.next : stack_blocks_) = b->links.next;
    if (b->links.next)
        b->links.next->links.previous = b->links.previous;
    Free_allocated(b);
}

void* Qel_stack_take(std::size_t bytes) { return parsing_reader->Stack_take(bytes); }

void Qel_stack_give_back(void* block) noexcept { parsing_reader->Stack_give_back(block); }

int class_qel_parser::parse(std::ostream& log_stream, int trace_flag) {
    log = &log_stream;
    trace = trace_flag;
    // this reader parses on this thread until the parse ends, however
    struct parsing {
        class_qel_parser* outer;
        explicit parsing(class_qel_parser* r) : outer(parsing_reader) { parsing_reader = r; }
        ~parsing() { parsing_reader = outer; }
    } scope(this);
    return qelparse(*this);
}

int qellex(QELSTYPE* /*value*/, class_qel_parser& reader) {
    qelFlexLexer& scanner = *reader.scanner;
    const int code = scanner.yylex();
    reader.token_text.assign(scanner.YYText(), static_cast<size_t>(scanner.YYLeng()));
    return code;
}

void qelerror(class_qel_parser& /*reader*/, const char* message) {
    std::cerr << message << std::endl;
}

// The log is written through a buffer and flushed when the read ends, not
// after every line: a trace of a large file stays linear in time.
void qel_debuger_law(int law, int alternative, const String& text, int flag, std::ostream& stream) {
    if (!flag)
        return;
    stream << law;
    if (alternative != 1)
        stream << ',' << alternative;
    stream << " --> " << text << '\n';
}

String type_lexeme(int code) {
    switch (code) {
    case 267: return "Normal Star";
    case 268: return "Final Star";
    case 269: return "DEUX_POINTS";
    case 270: return "VIRGULE";
    case 271: return "POINT_VIRGULE";
    case 272: return "NAME";
    case 273: return "TYPE";
    case 274: return "INPUT";
    case 275: return "SENSOR";
    case 276: return "OUTPUT";
    case 277: return "LOCAL";
    case 280: return "VARIABLE";
    case 281: return "RUN";
    case 282: return "FUNCTION";
    case 283: return "CONSTANT";
    case 285: return "STAR";
    case 286: return "TRANSITION";
    case 287: return "ENCAPSULATION";
    case 288: return "TO";
    case 289: return "FROM";
    case 290: return "BY";
    case 292: return "(";
    case 293: return ")";
    case 294: return "NUMBER";
    case 296: return "WORD";
    case 297: return "STRING";
    default: return "OTHER";
    }
}

qel_tpen_fichier* parse(const String& path) {
    std::cout << "reading " << path << std::endl;
    // the names that a failed read drew for its states are drawn again by
    // the next one, as if it had never run
    const qel_norm_names_drawn names_before = qel_norm_names_drawn_now();
    try {
        std::ifstream input;
        std::error_code ignored;
        if (!std::filesystem::is_directory(path, ignored)) {
            input.open(path, std::ios::in | std::ios::binary);
            // the stream's C library file could not be had: no missing file
            if (!input.is_open() && errno == ENOMEM)
                Run_out_of_memory();
        }
        // the trace is part of the read: a log that cannot be written whole
        // fails the read, named once the read ends
        const String log_path = path + ".log";
        file_sink log;
        log.open(log_path);
        if (!input.is_open()) {
            std::cerr << "FILE NOT FOUND !" << std::endl;
            close_written_file(log, log_path);
            return nullptr;
        }
        file_scanner scanner(&input, &log);
        class_qel_parser reader;
        reader.scanner = &scanner;
        reader.path = path;
        int status = reader.parse(log, 1);
        input.close();
        if (scanner.input_failed) {
            std::cerr << "ERROR: cannot read " << path << std::endl;
            status = 1;
        }
        if (status != 0) {
            std::cerr << "ERROR about loading file : " << path << std::endl;
            reader.result.reset();
        }
        if (!close_written_file(log, log_path))
            reader.result.reset();
        return reader.result.release();
    } catch (...) {
        qel_norm_names_drawn_restore(names_before);
        throw;
    }
}

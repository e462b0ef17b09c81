// parse_blif.h: the BLIF reader.
//
// A reader turns one netlist into a Boolean automaton in two passes over the
// file. `preparse` reads the file as words, collects the names of the inputs,
// outputs, locals and latches, checks that they are consistent and creates
// the declarations (the BDD manager, the equation forest and every
// variable). `parse` then runs the LALR(1) grammar `blifparse` over the
// tokens of the scanner `blifFlexLexer` (see lex.blif.h): every cover becomes
// an equation of the forest, every latch gives its initial value, and .end
// builds the automaton.
//
// Use:
//   std::ifstream in(path);  std::ofstream log(...);
//   blifFlexLexer scanner(&in, &log);
//   class_blif_parser reader;  reader.scanner = &scanner;
//   reader.preparse(path);  scanner.yyrestart(&in);
//   if (reader.parse(log, 0) == 0) { b_automaton* a = reader.automaton; ... }
//
// Every netlist the reader accepts gives an automaton whose five name tables
// hold pairwise distinct variables at the indices b_automaton.h gives. Where
// the netlist uses one signal in two roles that the automaton keeps apart,
// the reader adds a variable of a fresh name (a name the netlist does not
// use, made from the latch output's name):
//   - a latch output that is also a primary output X: the state variable is
//     named X + "_state", and the output X gets the equation X = X_state;
//   - a latch whose input signal is a primary input, a primary output, a
//     latch output, or the input of an earlier latch: its next-state variable
//     is named after the latch output Y, Y + "_next", with the equation
//     Y_next = that signal.
// (On a clash with a name of the netlist, "_1", "_2" ... follow.) A signal
// that the netlist reads or declares but never defines (an output, a local,
// a latch input) is the constant 0, with a warning on the standard error
// stream. Netlists that contradict themselves are refused, each with a
// message naming the signal (standard error stream and alert window): an
// input that is also an output, a signal that is the output of two latches,
// a latch output that is also an input, a signal defined twice (two covers,
// or a cover of an input or of a latch output), a cover that mixes rows of
// output 0 and 1, and a cover row longer than its names. A netlist outside
// the subset read here is refused at the first word that leaves it, with a
// message naming that word and its line: a name that is not a letter, "_"
// or "@" followed by letters, digits, "_" and "@"; a construct other than
// .model, .inputs, .outputs, .latch, .names and .end (.subckt, .gate,
// .mlatch, .exdc, .search ...) or a second .model; a latch that is not an
// input, an output and an initial value 0 or 1 on one line; a cover row
// holding something else than 0, 1 and -. A "\" at the end of a line
// continues it.
#ifndef PARSE_BLIF_H
#define PARSE_BLIF_H

#include <cstdint>
#include <deque>
#include <list>
#include <ostream>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "Stringpp.h"
#include "b_automaton.h"

class blifFlexLexer;

// One cover: its names (the defined signal last) and its rows (each value
// 0, 1 or 2 for "-").
class class_equation_blif {
public:
    class_equation_blif() = default;
    class_equation_blif(const class_equation_blif&) = default;
    class_equation_blif& operator=(const class_equation_blif&) = default;

    void add_vars(const std::list<String>& names) { vars = names; }
    void add_pla(const std::list<std::list<int>>& rows) { pla = rows; }
    std::list<String> my_vars() const { return vars; }

    // Builds the equation of the defined signal over the variables of w's
    // manager (found by name) and registers it in w. A row with more values
    // than there are names, or a cover mixing rows of output 0 and rows of
    // output 1, is reported (standard error stream and alert window) and
    // gives null with nothing registered.
    Bddexpression* bddexpression_convert(Bddexpressionwood* w);

    std::list<String> vars;
    std::list<std::list<int>> pla;
};

// The rows of one cover, one after the other: row r holds the values
// values[ends[r - 1]] to values[ends[r] - 1] (from 0 for the first row),
// each 0, 1 or 2 for "-".
struct blif_rows {
    std::vector<int> values;
    std::vector<size_t> ends;

    void clear() {
        values.clear();
        ends.clear();
    }
};

// What the reader knows of one name. The pre-scan enters every name of the
// netlist; the parse enters each name it reads that the pre-scan did not
// see, as unknown.
struct blif_signal {
    std::string_view name;   // in the reader's copy of the netlist or of the name
    uint8_t roles = 0;       // how the pre-scan met it (bits of blif_reader.cpp)
    bool known = true;       // false: the pre-scan did not see it
    bool definable = false;  // a cover may define it
    bool defined = false;    // a cover or the reader defined it
    bool seen = false;       // the parse met it in a cover or a latch
    int32_t index = -1;      // order index of its variable
};

// The records of the names of a netlist, found by name: an open-addressing
// hash table of record numbers over the records, which never move.
class blif_signal_table {
public:
    // The record of that name; null when there is none.
    blif_signal* find(std::string_view name);
    // The record of that name, made (with the name as given, which must
    // outlive the table) when there was none.
    blif_signal* enter(std::string_view name);
    // Room for n names without growing.
    void reserve(size_t n);
    // Every record, in the order of entry.
    std::deque<blif_signal>& records() { return records_; }

private:
    struct slot {
        uint32_t tag;     // the high half of the name's hash
        uint32_t record;  // record number + 1; 0 for an empty slot
    };
    // The slot that holds the name, or the empty slot where it would go.
    size_t position(std::string_view name, uint64_t hash) const;
    void rehash(size_t slots);

    std::deque<blif_signal> records_;
    std::vector<slot> slots_;  // a power of two of them, at most half full
};

// The reader of one netlist. The grammar's actions and `bliflex` reach it
// as the parser's argument: every piece of a read's state is in the reader
// and its scanner, so readers of different threads (each with its own
// scanner) read side by side.
class class_blif_parser {
public:
    class_blif_parser();
    // Releases the declarations, and with them the forest and the manager
    // when no automaton took them over. The automaton belongs to whoever took
    // it; the scanner to the caller.
    ~class_blif_parser();
    class_blif_parser(const class_blif_parser&) = delete;
    class_blif_parser& operator=(const class_blif_parser&) = delete;

    // The pre-scan of the file at path. Sets status to 1 and creates the
    // declarations and the initial values when the names are consistent;
    // otherwise shows one alert per offending name (one alert for the first
    // word outside the subset, one naming the file and the system's reason
    // when it cannot be read) and sets status to 0.
    // Returns 1.
    int preparse(const char* path);

    // Stores the trace stream and the debug flag, sets the scanner's newline
    // mode to 0 and runs the grammar over the scanner. Returns 0 when the
    // netlist was accepted (the automaton is then in `automaton`, status is
    // 0), 1 after a syntax error (reported by bliferror), 2 when the
    // parser's stack is exhausted, and 3 when the netlist was refused (the
    // pre-scan found its names inconsistent, or the parse met one of the
    // contradictions listed above; the reasons were reported already).
    int parse(std::ostream& trace, int debug);

    // The manager of the declarations collects the nodes that the covers'
    // construction leaves behind once this many nodes have been made since
    // the last collection (and as many as that collection kept): reading
    // takes memory in proportion to the netlist. A netlist whose covers
    // are narrow never makes so many, so its nodes keep the numbers they
    // would have without collection.
    static constexpr int64_t collection_threshold = int64_t(1) << 17;

    int status;                       // 1: declarations made by the pre-scan
    int debug;                        // 1: every reduction writes a trace line
    std::ostream* trace;              // where the trace lines go
    blifFlexLexer* scanner;           // set by the caller
    b_autom_dec* declarations;        // made by the pre-scan
    b_automaton* automaton;           // the result; owned by the caller
    std::vector<int> initial_values;  // by latch, in latch order
    // Text of the token read last, in the scanner's buffer: valid until the
    // scanner reads the next token.
    std::string_view token_text;
    // When set, the wall-clock seconds spent making the covers' functions
    // are added to it (for measurements).
    double* cover_seconds = nullptr;

    // The grammar's actions; false refuses the netlist (parse gives 3). The
    // grammar never holds two name lists, or the rows of two covers, at
    // once: the list being read and the rows of the current cover live
    // here.
    bool declarations_ready();                         // start of the parse
    blif_signal* signal_of(std::string_view name);     // a name read
    void first_name(blif_signal* s);                   // starts the name list
    void next_name(blif_signal* s);                    // appends to it
    void declared_inputs();                            // the .inputs line
    void declared_outputs();                           // the .outputs line
    void begin_rows();                                 // the names of a cover are read
    void row_value(int value);                         // a value of the current row
    void end_row();                                    // the current row is read
    bool latch(blif_signal* input, blif_signal* output, int init);
    bool cover();                                      // the names and rows read
    bool finish();                                     // at .end

private:
    struct latch_names {
        blif_signal* input;
        blif_signal* output;
    };
    // A name as the pre-scan met it: its text there and its record (null
    // for the model's name, which the pre-scan does not enter).
    struct name_met {
        std::string_view text;
        blif_signal* signal;
    };

    bool refuse(const char* text, std::string_view name);
    bool refuse_mismatch(std::string_view name);
    String fresh_name(const String& base);
    bool same_names(const std::vector<blif_signal*>& parsed,
                    const std::vector<blif_signal*>& declared);

    std::deque<String> texts_;               // the netlist as the pre-scan read it
    std::deque<String> unknown_names_;       // names only the parse read
    std::vector<name_met> names_met_;        // the names in file order
    size_t next_met_ = 0;                    // the one the parse should read next
    blif_signal_table signals_;              // every name
    std::unordered_set<String> fresh_;       // names the reader made
    std::vector<latch_names> latches_;       // latches in file order
    std::vector<blif_signal*> inputs_, outputs_, locals_;  // in table order
    std::vector<blif_signal*> variables_;    // by order index; null for fresh names
    std::vector<blif_signal*> names_;        // the name list being read
    blif_rows rows_;                         // the rows of the current cover
    std::vector<blif_signal*> parsed_inputs_, parsed_outputs_;
    // (next-state index, index of the signal it copies) of the latches
    // whose next-state variable is a fresh one, and the same for the
    // outputs that are latch outputs.
    std::vector<std::pair<int32_t, int32_t>> copies_;
    size_t latches_read_;
    bool refused_;
    // Where each cover's .names lies, in file order (the text it lies in,
    // and the keyword), and the covers the parse has read so far.
    struct cover_place {
        std::string_view text;
        const char* keyword;
    };
    std::vector<cover_place> cover_places_;
    size_t covers_read_ = 0;
    // The nodes one cover's function may keep (see Function_node_bound);
    // 0 until the first cover asks for it.
    int64_t node_bound_ = 0;
    size_t cover_line(size_t cover) const;  // from 1; 0 when unknown
};

// The parser over the reader's scanner: 0 accepted, 1 syntax error, 2
// stack exhausted (more than 10000 entries); a refused netlist also ends it
// with 1 (see parse).
int blifparse(class_blif_parser& reader);

// When debug is 1, writes the trace line "rule --> text" (alternative 1) or
// "rule,alternative --> text" on the stream and flushes it.
void blif_debuger_law(int rule, int alternative, const String& text, int debug,
                      std::ostream& stream);

#endif

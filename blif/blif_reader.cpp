// The BLIF reader: the pre-scan, the grammar's actions, the link between
// scanner and parser, and the trace lines.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "message_windows.h"
#include "memory_room.h"
#include "lex.blif.h"
#include "parse_blif.h"
#include "blif_parser.hh"

namespace {

using word = std::string_view;

// The words of a netlist as the pre-scan reads them: separated by white
// space; a "#" ends the word it is in and starts a comment that runs to the
// end of its line; a "\" followed by nothing but blanks up to the line end
// (or the end of the text) continues the line and ends the word it is in.
// Words are views into the text.
class word_reader {
public:
    explicit word_reader(const String& text) : text_(text) {}

    // The next word; false at the end of the text.
    bool next(word& w) {
        line_start_ = false;
        for (;;) {
            while (pos_ < text_.size() && is_space(static_cast<unsigned char>(text_[pos_]))) {
                if (text_[pos_] == '\n')
                    line_start_ = true;
                ++pos_;
            }
            if (pos_ >= text_.size())
                return false;
            if (text_[pos_] == '#')
                skip_comment();
            else if (continuation(pos_))
                pos_ = continuation_end_;
            else
                break;
        }
        const size_t start = pos_;
        for (;;) {
            while (pos_ < text_.size() && !ends_word(static_cast<unsigned char>(text_[pos_])))
                ++pos_;
            // a "\" that continues nothing belongs to the word
            if (pos_ < text_.size() && text_[pos_] == '\\' && !continuation(pos_))
                ++pos_;
            else
                break;
        }
        w = word(text_.data() + start, pos_ - start);
        last_end_ = pos_;
        if (pos_ < text_.size() && text_[pos_] == '#')
            skip_comment();
        return true;
    }
    // Whether a line end that no "\" continues came before the last word.
    bool line_start() const { return line_start_; }
    // Whether anything (white space or a comment) follows the last word.
    bool trailing() const { return last_end_ < text_.size(); }

private:
    static bool is_space(unsigned char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    }
    // White space, "#" and "\": the characters that may end a word.
    static bool ends_word(unsigned char c) {
        static const struct table {
            bool ends[256] = {};
            table() {
                for (unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r', '#', '\\'})
                    ends[c] = true;
            }
        } stops;
        return stops.ends[c];
    }
    void skip_comment() {
        while (pos_ < text_.size() && text_[pos_] != '\n')
            ++pos_;
    }
    // Whether a "\" at p continues its line; continuation_end_ is then the
    // position after the line end it joins.
    bool continuation(size_t p) {
        if (text_[p] != '\\')
            return false;
        size_t q = p + 1;
        while (q < text_.size() && (text_[q] == ' ' || text_[q] == '\t' || text_[q] == '\r'))
            ++q;
        if (q < text_.size() && text_[q] != '\n')
            return false;
        continuation_end_ = q < text_.size() ? q + 1 : q;
        return true;
    }

    const String& text_;
    size_t pos_ = 0;
    size_t last_end_ = 0;
    size_t continuation_end_ = 0;
    bool line_start_ = false;
};

// Whether the scanner reads the whole text as one name: a letter, "_" or
// "@", then letters, digits, "_" and "@".
bool scanner_name(word s) {
    auto letter = [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '@';
    };
    if (s.empty() || !letter(static_cast<unsigned char>(s[0])))
        return false;
    for (unsigned char c : s)
        if (!letter(c) && !(c >= '0' && c <= '9'))
            return false;
    return true;
}

// Whether the word is made of the values of a cover row: 0, 1 and -.
bool row_values(word w) {
    for (char c : w)
        if (c != '0' && c != '1' && c != '-')
            return false;
    return true;
}

String with_signal(const char* text, word name) {
    String message = String(text) + "\n --> Found Signal: \"";
    message.append(name.data(), name.size());
    return message + "\"";
}

// The message, then what was found between double quotes and the line
// where it is (from 1).
String with_place(const char* text, const char* found, word what, size_t line) {
    String message = String(text) + "\n --> " + found + ": \"";
    message.append(what.data(), what.size());
    return message + "\" on line " + std::to_string(line);
}

// What the reader says of a netlist outside the subset it reads.
const char* const name_message =
    "PARSING ERROR: a name holds a character that names cannot hold "
    "(a letter, _ or @, then letters, digits, _ and @) !";
const char* const construct_message =
    "PARSING ERROR: a construct that this BLIF reader does not read "
    "(it reads .model, .inputs, .outputs, .latch, .names and .end) !";
const char* const second_model_message =
    "PARSING ERROR: a second model (a netlist holds one .model) !";
const char* const latch_message =
    "PARSING ERROR: a latch that this BLIF reader does not read "
    "(it reads an input, an output and an initial value 0 or 1) !";
const char* const row_message =
    "PARSING ERROR: a cover row holds something else than the values 0, 1 and - !";

// The whole file at path; *error is the system's error number when it
// cannot be opened or read (0 when it was read whole).
String file_text(const char* path, int* error) {
    String text;
    *error = 0;
    const int fd = ::open(path, O_RDONLY);
    if (fd < 0) {
        *error = errno;
        return text;
    }
    struct stat info;
    if (::fstat(fd, &info) == 0 && info.st_size > 0)
        text.reserve(static_cast<size_t>(info.st_size));
    char chunk[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            *error = errno;
        if (n <= 0)
            break;
        text.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    return text;
}

// How the pre-scan met a name (bits of blif_signal::roles).
enum : uint8_t {
    role_input = 1,        // on the .inputs line
    role_output = 2,       // on the .outputs line
    role_cover = 4,        // in the names of a cover
    role_latch_input = 8,  // input of a latch
    role_latch_output = 16,
    role_plain_next = 32,  // its latch's next-state variable bears its name
};

// The first eight bytes of a name (zeros after its end) as a number: names
// whose numbers differ compare as their numbers do.
uint64_t name_prefix(word name) {
    uint64_t prefix = 0;
    for (size_t i = 0; i < 8; ++i)
        prefix = prefix << 8 | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
    return prefix;
}

// Sorts the records by name. Most names differ in their first eight bytes,
// which sort beside the records: few comparisons have to reach the names.
void sort_by_name(std::vector<blif_signal*>& signals) {
    struct keyed {
        uint64_t prefix;
        blif_signal* signal;
    };
    std::vector<keyed> order;
    order.reserve(signals.size());
    for (blif_signal* s : signals)
        order.push_back({name_prefix(s->name), s});
    std::sort(order.begin(), order.end(), [](const keyed& a, const keyed& b) {
        return a.prefix != b.prefix ? a.prefix < b.prefix : a.signal->name < b.signal->name;
    });
    for (size_t i = 0; i < order.size(); ++i)
        signals[i] = order[i].signal;
}

std::vector<String> names_of(const std::vector<blif_signal*>& signals) {
    std::vector<String> names;
    names.reserve(signals.size());
    for (const blif_signal* s : signals)
        names.emplace_back(s->name);
    return names;
}

// The equation of a cover over the variables of column (the defined
// signal's last), registered in w; see class_equation_blif.
Bddexpression* cover_equation(Bddexpressionwood* w, const std::vector<bdd>& column,
                              const String& defined, const blif_rows& rows);

}  // namespace

// ---------------------------------------------------------------------------
// The table of names.

size_t blif_signal_table::position(word name, uint64_t hash) const {
    const size_t mask = slots_.size() - 1;
    const uint32_t tag = static_cast<uint32_t>(hash >> 32);
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const slot& s = slots_[i];
        if (s.record == 0 || (s.tag == tag && records_[s.record - 1].name == name))
            return i;
    }
}

blif_signal* blif_signal_table::find(word name) {
    if (slots_.empty())
        return nullptr;
    const slot& s = slots_[position(name, std::hash<word>()(name))];
    return s.record == 0 ? nullptr : &records_[s.record - 1];
}

blif_signal* blif_signal_table::enter(word name) {
    if (2 * (records_.size() + 1) > slots_.size())
        rehash(std::max<size_t>(64, 2 * slots_.size()));
    const uint64_t hash = std::hash<word>()(name);
    slot& s = slots_[position(name, hash)];
    if (s.record == 0) {
        if (records_.size() >= UINT32_MAX)
            throw std::length_error("blif_signal_table: too many names");
        records_.emplace_back();
        records_.back().name = name;
        s = {static_cast<uint32_t>(hash >> 32), static_cast<uint32_t>(records_.size())};
    }
    return &records_[s.record - 1];
}

void blif_signal_table::reserve(size_t n) {
    size_t slots = 64;
    while (slots < 2 * n)
        slots *= 2;
    if (slots > slots_.size())
        rehash(slots);
}

void blif_signal_table::rehash(size_t slots) {
    slots_.assign(slots, slot{0, 0});
    for (size_t r = 0; r < records_.size(); ++r) {
        const uint64_t hash = std::hash<word>()(records_[r].name);
        slots_[position(records_[r].name, hash)] = {static_cast<uint32_t>(hash >> 32),
                                                    static_cast<uint32_t>(r + 1)};
    }
}

// ---------------------------------------------------------------------------
// The pre-scan.

class_blif_parser::class_blif_parser()
    : status(0), debug(0), trace(nullptr), scanner(nullptr), declarations(nullptr),
      automaton(nullptr), latches_read_(0), refused_(false) {}

class_blif_parser::~class_blif_parser() { delete declarations; }

String class_blif_parser::fresh_name(const String& base) {
    String name = base;
    for (uint64_t n = 1; signals_.find(name) || fresh_.count(name); ++n)
        name = base + "_" + std::to_string(n);
    fresh_.insert(name);
    return name;
}

int class_blif_parser::preparse(const char* path) {
    // The names of the netlist are views into its text, kept to the end of
    // the read.
    int error = 0;
    texts_.push_back(file_text(path, &error));
    const String& text = texts_.back();
    if (error != 0) {
        // the file went, or its mode changed, since the scanner opened it
        fl_log_Salert(String("PARSING ERROR: cannot read file ") + path + ": " +
                      std::strerror(error) + " !");
        status = 0;
        return 1;
    }
    signals_.reserve(text.size() / 32);
    // a name of a netlist takes some ten to twelve bytes of its text: the
    // list of names met is made once instead of being grown and copied
    names_met_.reserve(text.size() / 10);

    std::vector<latch_names> latches;
    static const word keywords[] = {".model", ".inputs", ".outputs", ".names", ".latch", ".end"};
    auto keyword = [&](word w) {
        if (w.empty() || w[0] != '.')
            return -1;
        for (int k = 0; k < 6; ++k)
            if (w == keywords[k])
                return k;
        return -1;
    };

    // Enters a name, remembering where the parse will meet it.
    auto met = [&](word w) {
        blif_signal* s = signals_.enter(w);
        names_met_.push_back({w, s});
        return s;
    };

    // The first word that the subset does not hold, found while the words
    // are read (a bad name of a signal is looked for afterwards), and what
    // to say of it.
    const char* problem = nullptr;
    word problem_word;
    auto refuse_word = [&](const char* text, word w) {
        problem = text;
        problem_word = w;
        return false;
    };

    word_reader words(text);
    int state = 0;
    bool header = false;  // on the line of a .names: names, not rows
    // The latch being read: its keyword, the count of words after it and
    // the first two of them.
    word latch_keyword;
    int latch_words = 0;
    blif_signal* latch_input = nullptr;
    blif_signal* latch_output = nullptr;
    auto end_latch = [&]() {
        if (latch_words != 3)
            return refuse_word(latch_message, latch_keyword);
        latch_input->roles |= role_latch_input;
        latch_output->roles |= role_latch_output;
        latches.push_back({latch_input, latch_output});
        state = 4;
        header = false;
        return true;
    };
    // Handles one word in the current state; false when the netlist
    // leaves the subset there.
    auto handle = [&](word w, bool line_start) {
        const int k = keyword(w);
        if (w[0] == '.') {
            if (k < 0)
                return refuse_word(construct_message, w);
            if (k == 0 && state != 0)
                return refuse_word(second_model_message, w);
        }
        if (state == 5 && (line_start || k >= 0) && !end_latch())
            return false;
        if (line_start)
            header = false;
        switch (state) {
        case 0:
            if (k == 0)
                state = 1;
            break;
        case 1:
            if (k >= 1)
                state = k + 1;
            else if (!scanner_name(w))
                return refuse_word(name_message, w);
            else
                names_met_.push_back({w, nullptr});
            break;
        case 2:
        case 3:
            // (a keyword out of its order is left to the grammar)
            if (k >= state)
                state = k + 1;
            else if (k < 0)
                met(w)->roles |= state == 2 ? role_input : role_output;
            break;
        case 4:
            if (k >= 4)
                state = k + 1;
            else if (k >= 0)
                break;
            else if (header)
                met(w)->roles |= role_cover;
            else if (!row_values(w))
                return refuse_word(row_message, w);
            break;
        case 5:
            ++latch_words;
            if (latch_words == 1)
                latch_input = met(w);
            else if (latch_words == 2)
                latch_output = met(w);
            else if (latch_words > 3 || (w != "0" && w != "1"))
                return refuse_word(latch_message, latch_keyword);
            return true;
        default:
            std::cerr << "preparsing file ..." << std::endl;
            return true;
        }
        if (k == 3) {
            header = true;
            cover_places_.push_back({text, w.data()});
        }
        if (k == 4 && state == 5) {
            latch_keyword = w;
            latch_words = 0;
        }
        return true;
    };
    word w;
    bool within = true;
    while (within && words.next(w))
        within = handle(w, words.line_start());
    if (within && state == 5)
        within = end_latch();
    // White space after the last word counts as one more word after .end.
    if (within && state == 6 && words.trailing())
        std::cerr << "preparsing file ..." << std::endl;

    // A name that the scanner does not read as one name: the first one in
    // the file, when it comes before the word found above.
    for (const blif_signal& s : signals_.records())
        if (!scanner_name(s.name)) {
            if (!problem || s.name.data() < problem_word.data()) {
                problem = name_message;
                problem_word = s.name;
            }
            break;
        }
    if (problem) {
        const size_t offset = static_cast<size_t>(problem_word.data() - text.data());
        const size_t line = 1 + static_cast<size_t>(std::count(text.begin(),
                                                               text.begin() + offset, '\n'));
        fl_log_Salert(with_place(problem, problem == name_message ? "Found Signal" : "Found",
                                 problem_word, line));
        status = 0;
        return 1;
    }

    // The locals: the names of covers that have no other role (the inputs
    // and outputs are all known before the first cover).
    std::vector<blif_signal*> inputs, outputs, locals;
    for (blif_signal& record : signals_.records()) {
        blif_signal* s = &record;
        if (s->roles & role_input)
            inputs.push_back(s);
        if (s->roles & role_output)
            outputs.push_back(s);
        if ((s->roles & (role_cover | role_input | role_output | role_latch_input |
                         role_latch_output)) == role_cover)
            locals.push_back(s);
    }
    sort_by_name(inputs);

    status = 1;
    for (const blif_signal* s : inputs)
        if (s->roles & role_output) {
            fl_log_Salert(with_signal(
                "PARSING ERROR: sets of inputs and outputs are not exclusive !", s->name));
            status = 0;
        }
    if (status == 0)
        return 1;
    sort_by_name(outputs);
    sort_by_name(locals);

    std::unordered_set<const blif_signal*> outputs_of_latches;
    for (const latch_names& l : latches) {
        if (!outputs_of_latches.insert(l.output).second) {
            fl_log_Salert(with_signal("PARSING ERROR: a signal is the output of two latches !",
                                      l.output->name));
            status = 0;
        }
        if (l.output->roles & role_input) {
            fl_log_Salert(with_signal(
                "PARSING ERROR: sets of inputs and latch outputs are not exclusive !",
                l.output->name));
            status = 0;
        }
    }
    if (status == 0)
        return 1;

    // What a cover may define. A name that the scanner does not read as one
    // name makes the two passes see different signals; the parse refuses
    // such a netlist once its syntax is known to be right.
    for (blif_signal* s : outputs)
        if (!(s->roles & role_latch_output))
            s->definable = true;
    for (blif_signal* s : locals)
        s->definable = true;

    // The state and next-state variables, with fresh names where one signal
    // has two roles.
    const int32_t ns = static_cast<int32_t>(latches.size());
    std::vector<String> states, next_states;
    std::vector<bool> fresh_state(latches.size(), false), fresh_next(latches.size(), false);
    for (int32_t k = 0; k < ns; ++k) {
        blif_signal* input = latches[k].input;
        blif_signal* output = latches[k].output;
        fresh_state[k] = (output->roles & role_output) != 0;
        states.push_back(fresh_state[k] ? fresh_name(String(output->name) + "_state")
                                        : String(output->name));
        const bool plain = !(input->roles & (role_input | role_output | role_latch_output |
                                             role_plain_next));
        if (plain) {
            input->roles |= role_plain_next;
            input->definable = true;
            next_states.emplace_back(input->name);
        } else {
            fresh_next[k] = true;
            next_states.push_back(fresh_name(String(output->name) + "_next"));
        }
    }
    declarations = new b_autom_dec(std::move(states), std::move(next_states), names_of(inputs),
                                   names_of(outputs), names_of(locals));
    declarations->manager_associe()->Set_collection_threshold(collection_threshold);

    // Each name's variable, at the order index its table gives it.
    const int32_t ni = static_cast<int32_t>(inputs.size());
    const int32_t no = static_cast<int32_t>(outputs.size());
    variables_.assign(static_cast<size_t>(2 * ns + ni + no) + locals.size(), nullptr);
    for (int32_t k = 0; k < ns; ++k) {
        if (!fresh_state[k])
            variables_[k] = latches[k].output;
        if (!fresh_next[k])
            variables_[ns + k] = latches[k].input;
    }
    std::copy(inputs.begin(), inputs.end(), variables_.begin() + 2 * ns);
    std::copy(outputs.begin(), outputs.end(), variables_.begin() + 2 * ns + ni);
    std::copy(locals.begin(), locals.end(), variables_.begin() + 2 * ns + ni + no);
    for (size_t i = 0; i < variables_.size(); ++i)
        if (variables_[i])
            variables_[i]->index = static_cast<int32_t>(i);

    inputs_ = std::move(inputs);
    outputs_ = std::move(outputs);
    locals_ = std::move(locals);
    latches_ = std::move(latches);
    initial_values.assign(latches_.size(), 0);

    // The equations the reader adds at the end: fresh next-state variables
    // copy their latch's input signal, and outputs that are latch outputs
    // copy their state variable.
    std::unordered_map<const blif_signal*, int32_t> state_of_output;
    for (int32_t k = 0; k < ns; ++k)
        state_of_output[latches_[k].output] = k;
    for (int32_t k = 0; k < ns; ++k)
        if (fresh_next[k]) {
            const blif_signal* source = latches_[k].input;
            auto s = state_of_output.find(source);
            copies_.emplace_back(ns + k, s != state_of_output.end() ? s->second : source->index);
        }
    for (const blif_signal* output : outputs_) {
        auto s = state_of_output.find(output);
        if (s != state_of_output.end())
            copies_.emplace_back(output->index, s->second);
    }
    return 1;
}

// ---------------------------------------------------------------------------
// The grammar's actions.

bool class_blif_parser::refuse(const char* text, word name) {
    fl_log_Salert(with_signal(text, name));
    refused_ = true;
    return false;
}

// The parse met a name or a latch that the pre-scan read otherwise (the
// pre-scan refuses the names and lines that would make the two passes
// differ; this guards what is left).
bool class_blif_parser::refuse_mismatch(word name) {
    return refuse("PARSING ERROR: the pre-scan and the scanner read different names !", name);
}

bool class_blif_parser::same_names(const std::vector<blif_signal*>& parsed,
                                   const std::vector<blif_signal*>& declared) {
    std::set<word> got, want;
    for (const blif_signal* s : parsed)
        got.insert(s->name);
    for (const blif_signal* s : declared)
        want.insert(s->name);
    if (got == want)
        return true;
    std::vector<word> differ;
    std::set_symmetric_difference(got.begin(), got.end(), want.begin(), want.end(),
                                  std::back_inserter(differ));
    return refuse_mismatch(differ.front());
}

bool class_blif_parser::declarations_ready() {
    if (status != 0 && declarations)
        return true;
    refused_ = true;
    return false;
}

blif_signal* class_blif_parser::signal_of(word name) {
    // The parse meets the names in the order in which the pre-scan met
    // them: the next name the pre-scan met spares the look-up when it is
    // the one read.
    if (next_met_ < names_met_.size() && names_met_[next_met_].text == name) {
        const name_met& m = names_met_[next_met_++];
        if (m.signal)
            return m.signal;
    }
    if (blif_signal* s = signals_.find(name))
        return s;
    unknown_names_.emplace_back(name);
    blif_signal* unknown = signals_.enter(unknown_names_.back());
    unknown->known = false;
    return unknown;
}

void class_blif_parser::first_name(blif_signal* s) {
    names_.clear();
    names_.push_back(s);
}

void class_blif_parser::next_name(blif_signal* s) { names_.push_back(s); }

void class_blif_parser::declared_inputs() { parsed_inputs_ = names_; }

void class_blif_parser::declared_outputs() { parsed_outputs_ = names_; }

void class_blif_parser::begin_rows() { rows_.clear(); }

void class_blif_parser::row_value(int value) { rows_.values.push_back(value); }

void class_blif_parser::end_row() { rows_.ends.push_back(rows_.values.size()); }

bool class_blif_parser::latch(blif_signal* input, blif_signal* output, int init) {
    const size_t k = latches_read_;
    if (k >= latches_.size() || latches_[k].input != input || latches_[k].output != output)
        return refuse_mismatch(output->name);
    input->seen = true;
    output->seen = true;
    initial_values[k] = init;
    ++latches_read_;
    return true;
}

bool class_blif_parser::cover() {
    for (blif_signal* s : names_) {
        if (!s->known)
            return refuse_mismatch(s->name);
        s->seen = true;
    }
    blif_signal& defined = *names_.back();
    if (!defined.definable || defined.defined)
        return refuse("PARSING ERROR: signal defined more than once !", defined.name);
    defined.defined = true;
    bddpp_manager* m = declarations->manager_associe();
    std::vector<bdd> column;
    column.reserve(names_.size());
    for (const blif_signal* s : names_)
        column.push_back(m->Bdd_var_by_index(s->index));
    const size_t cover = covers_read_++;
    // A function that would keep more nodes than one function may (a bound
    // taken from the memory the process can count on) stops the read here,
    // named, rather than the process later, unnamed.
    if (node_bound_ == 0)
        node_bound_ = Function_node_bound();
    m->Node_limit_for_function(node_bound_);
    bool made = false;
    const auto start = cover_seconds ? std::chrono::steady_clock::now()
                                     : std::chrono::steady_clock::time_point();
    try {
        made = cover_equation(declarations->wood_associee(), column, String(defined.name),
                              rows_) != nullptr;
    } catch (const bdd_node_limit_reached&) {
        m->Set_node_limit(0);
        const String text = "PARSING ERROR: the function of a cover needs more than " +
                            std::to_string(node_bound_) +
                            " BDD nodes, more than one function may keep !";
        const size_t line = cover_line(cover);
        if (line > 0)
            fl_log_Salert(with_place(text.c_str(), "Found Signal", defined.name, line));
        else
            fl_log_Salert(with_signal(text.c_str(), defined.name));
        refused_ = true;
        return false;
    } catch (...) {
        m->Set_node_limit(0);
        throw;
    }
    m->Set_node_limit(0);
    if (cover_seconds)
        *cover_seconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!made) {
        refused_ = true;
        return false;
    }
    return true;
}

size_t class_blif_parser::cover_line(size_t cover) const {
    if (cover >= cover_places_.size())
        return 0;
    const cover_place& place = cover_places_[cover];
    const size_t offset = static_cast<size_t>(place.keyword - place.text.data());
    if (offset > place.text.size())
        return 0;
    return 1 + static_cast<size_t>(std::count(place.text.begin(),
                                              place.text.begin() + offset, '\n'));
}

bool class_blif_parser::finish() {
    if (!same_names(parsed_inputs_, inputs_) || !same_names(parsed_outputs_, outputs_))
        return false;
    if (latches_read_ != latches_.size())
        return refuse_mismatch(latches_[latches_read_].output->name);
    for (const blif_signal* s : locals_)
        if (!s->seen)
            return refuse_mismatch(s->name);

    Bddexpressionwood* forest = declarations->wood_associee();
    bddpp_manager* m = forest->manager;
    // Signals that nothing defines are the constant 0: the next-state
    // variables, outputs and locals, in this order.
    const int32_t ns = declarations->ns, ni = declarations->ni;
    for (int32_t i = ns; i < static_cast<int32_t>(variables_.size()); ++i) {
        if (i >= 2 * ns && i < 2 * ns + ni)
            continue;  // the inputs
        blif_signal* s = variables_[i];
        if (!s || !s->definable || s->defined)
            continue;
        std::cerr << "Warning: signal \"" << s->name << "\" is never defined: it is the constant 0"
                  << std::endl;
        s->defined = true;
        new Bddexpression(String(s->name), forest, m->Bdd_var_by_index(i), m->Bdd_zero(), 0, 0);
    }
    // Variables that copy another one: fresh next-state variables and
    // outputs that are latch outputs.
    for (const auto& copy : copies_) {
        const bdd var = m->Bdd_var_by_index(copy.first);
        new Bddexpression(m->Name_var_by_index(copy.first), forest, var,
                          m->Bdd_var_by_index(copy.second), 0, 0);
    }

    automaton = new b_automaton(declarations, initial_values.data(), m->Bdd_one(),
                                m->Bdd_zero());
    std::cerr << "parsing terminated ..." << std::endl;
    status = 0;
    return true;
}

int class_blif_parser::parse(std::ostream& trace_stream, int debug_flag) {
    trace = &trace_stream;
    debug = debug_flag;
    scanner->newline_mode = 0;
    refused_ = false;
    int result;
    try {
        result = blifparse(*this);
    } catch (...) {
        // an automaton built at .end is no one's yet
        delete automaton;
        automaton = nullptr;
        throw;
    }
    if (refused_)
        result = 3;
    if (result != 0 && automaton) {
        // .end was read, but what follows it is no end of file: no
        // automaton comes out of a netlist the grammar rejects.
        delete automaton;
        automaton = nullptr;
    }
    return result;
}

// ---------------------------------------------------------------------------
// One cover as an equation.

namespace {

Bddexpression* cover_equation(Bddexpressionwood* w, const std::vector<bdd>& column,
                              const String& defined, const blif_rows& rows) {
    const size_t n = column.size();
    if (n == 0)
        return nullptr;
    bddpp_manager* m = w->manager;
    std::vector<bdd> cubes;
    cubes.reserve(rows.ends.size());
    bool output_zero = false, output_one = false;
    size_t begin = 0;
    for (const size_t end : rows.ends) {
        bdd cube = m->Bdd_one();
        int output = 1;
        for (size_t j = 0; j < end - begin; ++j) {
            const int value = rows.values[begin + j];
            if (j < n - 1) {
                if (value == 0) {
                    const bdd literal = m->Bdd_not(column[j]);
                    cube = m->Bdd_and(cube, literal);
                } else if (value == 1) {
                    cube = m->Bdd_and(cube, column[j]);
                }
                // every function still needed is held: the cube so far, the
                // rows' cubes, the columns and the forest's equations
                m->Collect_if_grown();
            } else if (j == n - 1) {
                output = value == 0 ? 0 : 1;
            } else {
                fl_log_Salert(String("error in blif definition about \"") + defined +
                              "\" variable");
                return nullptr;
            }
        }
        begin = end;
        (output == 0 ? output_zero : output_one) = true;
        cubes.push_back(cube);
    }
    if (output_zero && output_one) {
        fl_log_Salert(with_signal(
            "PARSING ERROR: a cover mixes rows of output 0 and rows of output 1 !", defined));
        return nullptr;
    }
    bdd function = m->Bdd_zero();
    for (const bdd& cube : cubes) {
        function = m->Bdd_or(function, cube);
        m->Collect_if_grown();
    }
    if (output_zero)
        function = m->Bdd_not(function);
    return new Bddexpression(defined, w, column[n - 1], function, 0, 0);
}

}  // namespace

Bddexpression* class_equation_blif::bddexpression_convert(Bddexpressionwood* w) {
    bddpp_manager* m = w->manager;
    std::vector<bdd> column;
    column.reserve(vars.size());
    for (const String& name : vars)
        column.push_back(m->Bdd_var_by_name(name));
    blif_rows rows;
    for (const std::list<int>& row : pla) {
        rows.values.insert(rows.values.end(), row.begin(), row.end());
        rows.ends.push_back(rows.values.size());
    }
    return cover_equation(w, column, vars.empty() ? String() : vars.back(), rows);
}

// ---------------------------------------------------------------------------
// Scanner and parser meet here.

int bliflex(BLIFSTYPE* /*value*/, class_blif_parser& reader) {
    blifFlexLexer& scanner = *reader.scanner;
    const int code = scanner.yylex();
    reader.token_text = word(scanner.YYText(), static_cast<size_t>(scanner.YYLeng()));
    return code;
}

void bliferror(class_blif_parser& /*reader*/, const char* message) { fl_log_Salert(message); }

void blif_debuger_law(int rule, int alternative, const String& text, int debug,
                      std::ostream& stream) {
    if (debug != 1)
        return;
    stream << rule;
    if (alternative != 1)
        stream << ',' << alternative;
    stream << " --> " << text << std::endl;
}

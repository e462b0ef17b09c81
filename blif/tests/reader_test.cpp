// The BLIF reader: covers as functions, the pre-scan's name sets, the
// netlists it refuses and why, the trace lines and syntax errors.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "blif_test_util.h"

namespace {

using blif_test::read_result;
using blif_test::read_text;

// The truth table of the variable `name` over the inputs (in table order),
// one character per input combination, the first input as the highest bit.
std::string truth_table(b_automaton& a, const std::string& name) {
    // step needs the dated forest. Variables are laid out as state variables, next-state
    // variables, then inputs, so inputs start at index 2 * ns, and state variables stay 0. With
    // two inputs, code 2 sets the first to 1 and the second to 0, and gives the third character.
    a.sort();
    const int ns = a.nb_state_vars(), ni = a.nb_inputs();
    const int32_t index = a.ident_associe(name);
    std::string table;
    for (int code = 0; code < (1 << ni); ++code) {
        std::vector<int> values(static_cast<size_t>(2 * ns + ni), 0);
        for (int i = 0; i < ni; ++i)
            values[2 * ns + i] = (code >> (ni - 1 - i)) & 1;
        // A variable left without a value would show up as the character '2'.
        table += static_cast<char>('0' + blif_test::step(a, values)[index]);
    }
    return table;
}

// Every case names a single output, x, and the body's covers come before .end.
std::string netlist(const std::string& inputs, const std::string& body) {
    return ".model m\n.inputs " + inputs + "\n.outputs x\n" + body + ".end\n";
}

// Columns are matched by name, not position: in ".names b a x" with the row "10 1", b = 1 and a =
// 0, which is input code 01, so only the second character is 1. Rows of output 0 define the
// complement, so "11 0" and "00 0" give exclusive or.
TEST(BlifReader, CoversAsFunctions) {
    struct row {
        const char* inputs;
        const char* body;
        const char* table;  // x over the inputs: 00, 01, 10, 11
    };
    const std::vector<row> table = {
        {"a b", ".names x\n", "0000"},                     // no rows: 0
        {"a b", ".names a b x\n", "0000"},                 // no rows: 0
        {"a b", ".names x\n1\n", "1111"},                  // the constant 1
        {"a b", ".names x\n0\n", "0000"},                  // the constant 0
        {"a b", ".names a b x\n11 0\n00 0\n", "0110"},     // rows of output 0
        {"a b", ".names a b x\n1\n", "0011"},              // a short row: x = a
        {"a b", ".names a b x\n1-1\n-11\n", "0111"},       // rows without blanks
        {"a b", ".names a b x\n0- -\n", "1100"},           // output value -: 1
        {"a b", ".names b a x\n10 1\n", "0100"},           // columns by name
        {"a b", ".names a b x\n1 1 1 # one\n0 0 1\n", "1001"},  // comment ends a row
        {"a b", ".names a b x\n11 1\n# c\n00 1\n", "1001"},     // comment line
        {"a b", ".names a \\\nb x\n1\\\n1 1\n", "0001"},         // continuations
        {"a b", ".names a \\\r\nb x\r\n11 1\r\n", "0001"},  // with carriage returns
        {"a b", ".names a b x\n11 1\n \n\t\n\n00 1\n", "1001"},  // blank lines between rows
        {"a \\\n b", ".names a b x\n11 1\n", "0001"},        // a continued inputs line
        {"a b", ".names a b t\n11 1\n.names t x\n0 1\n", "1110"},  // a local
    };
    // ASSERT stops at the first row the reader refuses, since there is no automaton to evaluate.
    for (const row& r : table) {
        read_result got = read_text(netlist(r.inputs, r.body));
        ASSERT_EQ(got.result, 0) << r.body;
        EXPECT_EQ(truth_table(*got.automaton, "x"), r.table) << r.body;
    }
}

TEST(BlifReader, PreScanNameTables) {
    // Inputs come out sorted whatever their order in the file; latches keep
    // theirs; a comment on the inputs line adds no input; locals are what
    // the covers name besides.
    read_result r = read_text(
        ".model m\n.inputs c a b # d e\n.outputs x\n"
        ".latch n2 s2 0\n.latch n1 s1 1\n"
        ".names a s1 t\n11 1\n.names t b n2\n1- 1\n.names c n1\n1 1\n"
        ".names s2 x\n1 1\n.end\n");
    // The layout is state variables, next-state variables, inputs, outputs, then locals: s2 0, s1
    // 1, n2 2, n1 3, a 4, b 5, c 6, x 7, t 8.
    ASSERT_EQ(r.result, 0);
    b_automaton& a = *r.automaton;
    EXPECT_EQ(a.inputs_list(), (std::list<String>{"a", "b", "c"}));
    EXPECT_EQ(a.state_vars_list(), (std::list<String>{"s2", "s1"}));
    EXPECT_EQ(a.next_state_vars_list(), (std::list<String>{"n2", "n1"}));
    EXPECT_EQ(a.outputs_list(), (std::list<String>{"x"}));
    EXPECT_EQ(a.locals_list(), (std::list<String>{"t"}));
    EXPECT_EQ(a.ident_associe(String("s2")), 0);
    EXPECT_EQ(a.ident_associe(String("n1")), 3);
    EXPECT_EQ(a.ident_associe(String("a")), 4);
    EXPECT_EQ(a.ident_associe(String("c")), 6);
    EXPECT_EQ(a.ident_associe(String("x")), 7);
    EXPECT_EQ(a.ident_associe(String("t")), 8);
    // Initial values follow latch order: the first latch (n2 to s2) is 0, and the second is 1.
    EXPECT_EQ(a.initial_values, (std::vector<int>{0, 1}));
    // next-state and output equations are marked, locals are not
    EXPECT_EQ(a.wood_associee()->exp_by_index(2)->getUserType(), 1);
    EXPECT_EQ(a.wood_associee()->exp_by_index(7)->getUserType(), 1);
    EXPECT_EQ(a.wood_associee()->exp_by_index(8)->getUserType(), 0);
}

// Byte order puts 'S' before 's', '9' before '@' before '_', a prefix before its extensions
// ("signal_lo" before "signal_long"), and "local_name_10" before "local_name_2".
TEST(BlifReader, NameTablesInByteOrder) {
    // Names that share their first eight bytes or more, or that begin
    // other names, sort as byte strings; each keeps its own variable.
    read_result r = read_text(
        ".model m\n.inputs signal_long_b signal_long_a signal_lo signal_long Signal_long_a "
        "sig@ sig9 sig_\n.outputs x\n"
        ".names signal_long_b sig9 local_name_2\n11 1\n"
        ".names signal_lo sig_ local_name_10\n11 1\n"
        ".names local_name_2 local_name_10 local_name_1\n1- 1\n-1 1\n"
        ".names local_name_1 x\n1 1\n.end\n");
    ASSERT_EQ(r.result, 0);
    b_automaton& a = *r.automaton;
    EXPECT_EQ(a.inputs_list(),
              (std::list<String>{"Signal_long_a", "sig9", "sig@", "sig_", "signal_lo",
                                 "signal_long", "signal_long_a", "signal_long_b"}));
    EXPECT_EQ(a.locals_list(),
              (std::list<String>{"local_name_1", "local_name_10", "local_name_2"}));
    // With no latches, the eight inputs take 0 to 7, x takes 8 and the locals follow, so
    // local_name_10, the second local, is 10.
    EXPECT_EQ(a.ident_associe(String("signal_long_b")), 7);
    EXPECT_EQ(a.ident_associe(String("local_name_10")), 10);
    // x = (signal_long_b and sig9) or (signal_lo and sig_)
    a.sort();
    // Index 7 is signal_long_b and 1 is sig9; setting both makes the first product true.
    std::vector<int> values(8, 0);
    values[7] = values[1] = 1;
    EXPECT_EQ(blif_test::step(a, values)[8], 1);
    values[7] = 0;
    EXPECT_EQ(blif_test::step(a, values)[8], 0);
    // Index 4 is signal_lo and 3 is sig_, the second product of the OR.
    values[4] = values[3] = 1;
    EXPECT_EQ(blif_test::step(a, values)[8], 1);
}

TEST(BlifReader, SignalsInTwoRolesGetVariablesOfTheirOwn) {
    // q is a latch output and a primary output; i (an input), q (a latch
    // output) and n (already the input of the first latch) feed latches.
    read_result r = read_text(
        ".model m\n.inputs i\n.outputs q\n"
        ".latch n q 0\n.latch i r 0\n.latch q s 1\n.latch n q_state 0\n"
        ".names i r n\n11 1\n.end\n");
    ASSERT_EQ(r.result, 0);
    b_automaton& a = *r.automaton;
    // q is already a primary output and q_state is already taken, so the first latch's state
    // becomes q_state_1. Latch inputs that already have other roles get the suffix _next, while n,
    // first used by the first latch, keeps its name.
    EXPECT_EQ(a.state_vars_list(), (std::list<String>{"q_state_1", "r", "s", "q_state"}));
    EXPECT_EQ(a.next_state_vars_list(), (std::list<String>{"n", "r_next", "s_next", "q_state_next"}));
    EXPECT_EQ(a.outputs_list(), (std::list<String>{"q"}));
    bddpp_manager* m = a.manager_associe();
    // Four latches give 8 state and next-state variables, plus input i and output q; n, defined by
    // the cover, is a next-state variable, not a local.
    EXPECT_EQ(m->Nb_vars(), 2 * 4 + 1 + 1);
    auto equation = [&](const char* name) { return a.bdd_exp_ident_associe(name); };
    EXPECT_EQ(equation("q"), a.bdd_ident_associe("q_state_1"));
    EXPECT_EQ(equation("r_next"), a.bdd_ident_associe("i"));
    EXPECT_EQ(equation("s_next"), a.bdd_ident_associe("q_state_1"));
    EXPECT_EQ(equation("q_state_next"), a.bdd_ident_associe("n"));
}

// d feeds a latch, y is an output and h is read by a cover; none is ever defined, so each becomes
// the constant 0, with a warning.
TEST(BlifReader, SignalsNeverDefinedAreZero) {
    testing::internal::CaptureStderr();
    read_result r = read_text(".model m\n.inputs a\n.outputs x y\n.latch d s 1\n"
                              ".names a h x\n11 1\n.end\n");
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(r.result, 0);
    for (const char* name : {"d", "y", "h"}) {
        EXPECT_EQ(r.automaton->bdd_exp_ident_associe(name), r.automaton->manager_associe()->Bdd_zero())
            << name;
        EXPECT_NE(err.find(std::string("Warning: signal \"") + name +
                           "\" is never defined: it is the constant 0"),
                  std::string::npos)
            << err;
    }
}

// Every refusal returns 3, leaves no automaton and stops before the "parsing terminated" line.
TEST(BlifReader, RefusedNetlists) {
    struct row {
        const char* text;
        const char* message;
    };
    const std::vector<row> table = {
        {".model m\n.inputs a b\n.outputs b\n.names a b\n1 1\n.end\n",
         "PARSING ERROR: sets of inputs and outputs are not exclusive !\n"
         " --> Found Signal: \"b\""},
        {".model m\n.inputs a\n.outputs x\n.names a b x\n1011\n.end\n",
         "error in blif definition about \"x\" variable"},
        {".model m\n.inputs a\n.outputs x\n.names a x\n1 1\n0 0\n.end\n",
         "PARSING ERROR: a cover mixes rows of output 0 and rows of output 1 !\n"
         " --> Found Signal: \"x\""},
        {".model m\n.inputs a\n.outputs x\n.names a x\n1 1\n.names a x\n0 1\n.end\n",
         "PARSING ERROR: signal defined more than once !\n --> Found Signal: \"x\""},
        {".model m\n.inputs a\n.outputs x\n.names x a\n1 1\n.names a x\n1 1\n.end\n",
         "PARSING ERROR: signal defined more than once !\n --> Found Signal: \"a\""},
        {".model m\n.inputs a\n.outputs x\n.latch x s 0\n.names a s\n1 1\n.names a x\n1 1\n.end\n",
         "PARSING ERROR: signal defined more than once !\n --> Found Signal: \"s\""},
        {".model m\n.inputs a\n.outputs x\n.latch a s 0\n.latch x s 1\n.names s x\n1 1\n.end\n",
         "PARSING ERROR: a signal is the output of two latches !\n --> Found Signal: \"s\""},
        {".model m\n.inputs a\n.outputs x\n.latch x a 0\n.names a x\n1 1\n.end\n",
         "PARSING ERROR: sets of inputs and latch outputs are not exclusive !\n"
         " --> Found Signal: \"a\""},
    };
    for (const row& r : table) {
        testing::internal::CaptureStderr();
        read_result got = read_text(r.text);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(got.result, 3) << r.text;
        EXPECT_FALSE(got.automaton) << r.text;
        EXPECT_NE(err.find(std::string(r.message) + "\n"), std::string::npos)
            << r.text << "\n" << err;
        EXPECT_EQ(err.find("parsing terminated"), std::string::npos) << r.text;
    }
}

// A netlist outside the subset read here is refused at its first word that
// leaves it: one message, naming that word and its line.
TEST(BlifReader, OutsideTheSubset) {
    // Each expected message is one of these prefixes followed by the offending word in quotes and
    // its line number.
    const std::string name =
        "PARSING ERROR: a name holds a character that names cannot hold "
        "(a letter, _ or @, then letters, digits, _ and @) !\n --> Found Signal: ";
    const std::string construct =
        "PARSING ERROR: a construct that this BLIF reader does not read "
        "(it reads .model, .inputs, .outputs, .latch, .names and .end) !\n --> Found: ";
    const std::string latch =
        "PARSING ERROR: a latch that this BLIF reader does not read "
        "(it reads an input, an output and an initial value 0 or 1) !\n --> Found: ";
    const std::string row_value =
        "PARSING ERROR: a cover row holds something else than the values 0, 1 and - !\n"
        " --> Found: ";
    const std::string second_model =
        "PARSING ERROR: a second model (a netlist holds one .model) !\n --> Found: ";
    struct row {
        std::string body;  // after ".model m\n.inputs a\n.outputs x\n" (lines 1 to 3)
        std::string message;
    };
    const std::vector<row> table = {
        {".names a.b x\n1 1\n", name + "\"a.b\" on line 4"},
        {".names a pt[64] x\n11 1\n", name + "\"pt[64]\" on line 4"},
        {".names a $abc$12$n3 x\n11 1\n", name + "\"$abc$12$n3\" on line 4"},
        {".names a 1 x\n1 1\n", name + "\"1\" on line 4"},
        {".names a 2b x\n1 1\n", name + "\"2b\" on line 4"},
        {".names a b\\c x\n1 1\n", name + "\"b\\c\" on line 4"},
        {".names a \\ b x\n1 1\n", name + "\"\\\" on line 4"},
        {".latch a s\\ 0\n", name + "\"s\\\" on line 4"},
        {"# c\n\n.names a x\n1 1\n.names x y@\n1 1\n.names y@ z%\n1 1\n",
         name + "\"z%\" on line 10"},
        {".names a x\n1 1\n.subckt $ff D=a Q=x\n", construct + "\".subckt\" on line 6"},
        {".gate and2 A=a B=a O=x\n", construct + "\".gate\" on line 4"},
        {".mlatch dff a x c 0\n", construct + "\".mlatch\" on line 4"},
        {".names a x\n1 1\n.exdc\n.names a x\n0 1\n", construct + "\".exdc\" on line 6"},
        {".search lib.blif\n", construct + "\".search\" on line 4"},
        {".names a x\n1 1\n.clock c\n", construct + "\".clock\" on line 6"},
        {".names a x\n1 1\n.end\n.model n\n.end\n", second_model + "\".model\" on line 7"},
        {".latch a s 2\n", latch + "\".latch\" on line 4"},
        {".latch a s\n.names a x\n1 1\n", latch + "\".latch\" on line 4"},
        {".names a x\n1 1\n.latch a s re c 0\n", latch + "\".latch\" on line 6"},
        {".latch a s 0 1\n", latch + "\".latch\" on line 4"},
        {".latch a s\n0\n", latch + "\".latch\" on line 4"},
        {".latch a", latch + "\".latch\" on line 4"},
        {".names a x\n2 1\n", row_value + "\"2\" on line 5"},
        {".names a x\n1 1\n1x 1\n", row_value + "\"1x\" on line 6"},
        {".names a\nx\n1 1\n", row_value + "\"x\" on line 5"},
        // the first of two words outside the subset, whatever kinds they are
        {".names a x\n1 1\n.names a[0] y\n1 1\n.subckt f\n", name + "\"a[0]\" on line 6"},
        {".subckt f\n.names a[0] y\n1 1\n", construct + "\".subckt\" on line 4"},
        {".names a b[1] x\n11 1\n.names a b[0]\n1 1\n", name + "\"b[1]\" on line 4"},
        {".latch a \\\n s 3\n.latch a t 5\n", latch + "\".latch\" on line 4"},
    };
    // A word continued over two lines is reported on the line where its statement begins, as the
    // last row shows.
    for (const row& r : table) {
        const std::string text = ".model m\n.inputs a\n.outputs x\n" + r.body;
        testing::internal::CaptureStderr();
        read_result got = read_text(text);
        const std::string err = testing::internal::GetCapturedStderr();
        // Refusals outside the subset also return 3, with the message printed exactly once and
        // nothing else on the standard error stream.
        EXPECT_EQ(got.result, 3) << text;
        EXPECT_FALSE(got.automaton) << text;
        // once on the standard error stream: with no display to show the
        // alert in, the alert is that line
        EXPECT_EQ(err, r.message + "\n") << text;
    }
    // the model's name too
    testing::internal::CaptureStderr();
    read_result got = read_text("# a netlist\n.model top.v\n.outputs x\n.end\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), name + "\"top.v\" on line 2\n");
    EXPECT_EQ(got.result, 3);
}

// Grammar errors return 1, with the parser's own "syntax error" wording, unlike the refusals that
// return 3.
TEST(BlifReader, SyntaxErrors) {
    struct row {
        const char* text;
        const char* message;
    };
    const std::vector<row> table = {
        {".model m\n.inputs a\n.outputs x\n.names a x\n1 1\n.names\n.end\n",
         "syntax error, unexpected TOKEN_NL, expecting TOKEN_ident"},
        {".model m\n.inputs a\n.outputs x\n.names a x\n1 1\n",
         "syntax error, unexpected $end, expecting TOKEN_latch or TOKEN_names or TOKEN_end"},
        // .end builds the automaton, but what follows must be the end of file
        {".model m\n.outputs x\n.names x\n.end\n.end\n",
         "syntax error, unexpected TOKEN_end, expecting $end"},
        // a second inputs line
        {".model m\n.inputs a\n.inputs b\n.outputs x\n.end\n",
         "syntax error, unexpected TOKEN_inputs, expecting TOKEN_latch or TOKEN_names or TOKEN_end"},
        // a row outside a cover
        {".model m\n.inputs a\n.outputs x\n.latch a x 0\n11 1\n.end\n",
         "syntax error, unexpected TOKEN_ONE, expecting TOKEN_latch or TOKEN_names or TOKEN_end"},
    };
    for (const row& r : table) {
        testing::internal::CaptureStderr();
        read_result got = read_text(r.text);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(got.result, 1) << r.text;
        EXPECT_FALSE(got.automaton);
        EXPECT_NE(err.find(std::string(r.message) + "\n"), std::string::npos)
            << r.text << "\n" << err;
    }
}

// Both reads run in one process; the test passes only if the scanner state left by the unfinished
// first read does not carry over into the second.
TEST(BlifReader, ANewReadStartsInNewlineModeZero) {
    // The first read stops inside a cover (newline mode 1); the second
    // starts with empty lines, which must not reach the grammar.
    testing::internal::CaptureStderr();
    read_result first = read_text(".model m\n.outputs x\n.names x\n1 1 1 1\n");
    read_result second = read_text("\n\n.model m\n.outputs x\n.names x\n1\n.end\n");
    testing::internal::GetCapturedStderr();
    EXPECT_NE(first.result, 0);
    EXPECT_EQ(second.result, 0);
}

// The netlist is read twice, by the scanner's stream (opened first) and by
// the pre-scan: when the file went, or became something else, in between,
// the message names it with the system's reason, and no automaton comes out.
TEST(BlifReader, NetlistGoneBeforeThePreScanNamesTheReason) {
    // The scanner's stream is opened before the file is removed; the pre-scan then opens the path
    // itself, finding either nothing or a folder there.
    struct row {
        const char* change;
        const char* reason;
    };
    for (const row& r : std::vector<row>{{"removed", "No such file or directory"},
                                         {"replaced by a folder", "Is a directory"}}) {
        const std::string path = blif_test::temp_path("gone.blif");
        std::ofstream(path) << ".model m\n.inputs a\n.outputs x\n.names a x\n1 1\n.end\n";
        std::ifstream in(path, std::ios::in | std::ios::binary);
        std::remove(path.c_str());
        if (std::string(r.change) != "removed") {
            // A folder at the same path makes the pre-scan's open fail with "Is a directory"
            // instead of "No such file or directory".
            ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
        }
        std::ostringstream log, trace;
        blifFlexLexer scanner(&in, &log);
        class_blif_parser reader;
        reader.scanner = &scanner;
        testing::internal::CaptureStderr();
        reader.preparse(path.c_str());
        scanner.yyrestart(&in);
        const int result = reader.parse(trace, 0);
        const std::string err = testing::internal::GetCapturedStderr();
        // For the row that only removed the file there is no folder, and rmdir simply fails.
        rmdir(path.c_str());
        EXPECT_EQ(result, 3) << r.change;
        EXPECT_FALSE(reader.automaton) << r.change;
        // Frees an automaton if the expectation above failed; deleting null does nothing.
        delete reader.automaton;
        EXPECT_NE(err.find("PARSING ERROR: cannot read file " + path + ": " + r.reason + " !\n"),
                  std::string::npos)
            << r.change << "\n" << err;
        // The failure must be reported as the unreadable file, not as a disagreement between the
        // two passes.
        EXPECT_EQ(err.find("read different names"), std::string::npos) << r.change << "\n" << err;
    }
}

// This test calls preparse alone; it returns 1 and sets status to 1 in every case.
TEST(BlifReader, WordsAfterTheEnd) {
    // Each word after .end, and the last word once more when white space
    // follows it, prints the pre-scan's message.
    struct row {
        const char* text;
        int messages;
    };
    // "foo bar\n" counts foo, bar, then bar again because a newline follows it, giving 3; ".end\n"
    // counts .end once; ".end" with nothing after it gives 0.
    for (const row& r : std::vector<row>{{".model m\n.end", 0},
                                         {".model m\n.end\n", 1},
                                         {".model m\n.end\nfoo bar\n", 3}}) {
        const std::string path = blif_test::temp_path("end.blif");
        std::ofstream(path) << r.text;
        testing::internal::CaptureStderr();
        class_blif_parser reader;
        EXPECT_EQ(reader.preparse(path.c_str()), 1);
        const std::string err = testing::internal::GetCapturedStderr();
        std::remove(path.c_str());
        int count = 0;
        // Searching again from p + 1 counts each occurrence once.
        for (size_t p = err.find("preparsing file ...\n"); p != std::string::npos;
             p = err.find("preparsing file ...\n", p + 1))
            ++count;
        EXPECT_EQ(count, r.messages) << r.text;
        EXPECT_EQ(reader.status, 1);
    }
}

// With debug 1, the trace stream gets one line per grammar reduction, in order; the standard error
// stream still shows only the two progress lines.
TEST(BlifReader, TraceLines) {
    testing::internal::CaptureStderr();
    read_result r = read_text(".model m\n.inputs a\n.outputs x\n.latch x s 1\n"
                              ".names a s x\n1- 1\n-1 1\n.end\n",
                              1);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(err, "preparsing file ...\nparsing terminated ...\n");
    EXPECT_EQ(r.trace,
              "6 --> m\n"
              "19 --> nom circuit\n"
              "2 --> definition nom declaration\n"
              "6 --> a\n"
              "5 --> creation liste ident\n"
              "3,2 --> definition liste inputs\n"
              "6 --> x\n"
              "5 --> creation liste ident\n"
              "4,2 --> definition liste output\n"
              "7 --> equation booleenne gen seule\n"
              "6 --> x\n"
              "12 --> def var suivante\n"
              "6 --> s\n"
              "13 --> def var actuelle\n"
              "14,2 --> valeur initiale 1\n"
              "9 --> def equation latch\n"
              "8 --> equation de latch\n"
              "7,2 --> ajout equation gen liste\n"
              "6 --> a\n"
              "5 --> creation liste ident\n"
              "6 --> s\n"
              "5,2 --> ajout ident liste\n"
              "6 --> x\n"
              "5,2 --> ajout ident liste\n"
              "11 --> def declaration bool\n"
              "18,2 --> operateur ``1 logique''\n"
              "17 -->  liste de var a 1 element\n"
              "18,3 --> indiferent detecte :\n"
              "17,2 -->  add var liste\n"
              "18,2 --> operateur ``1 logique''\n"
              "17,2 -->  add var liste\n"
              "16 --> produit\n"
              "15 --> premier produit\n"
              "18,3 --> indiferent detecte :\n"
              "17 -->  liste de var a 1 element\n"
              "18,2 --> operateur ``1 logique''\n"
              "17,2 -->  add var liste\n"
              "18,2 --> operateur ``1 logique''\n"
              "17,2 -->  add var liste\n"
              "16 --> produit\n"
              "15,2 --> OR produit\n"
              "10 --> def equation bool\n"
              "8 --> equation boolenne\n"
              "7,2 --> ajout equation gen liste\n"
              "1 --> definition finale\n");
    // With debug 0 nothing is traced.
    testing::internal::CaptureStderr();
    // A netlist with no inputs and one empty cover is still accepted.
    read_result quiet = read_text(".model m\n.outputs x\n.names x\n.end\n", 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(quiet.result, 0);
    EXPECT_EQ(quiet.trace, "");
}

// Each of the five \r matches no scanner rule, so it is copied to the scanner's output stream, and
// the read still succeeds.
TEST(BlifReader, UnmatchedCharactersGoToTheOutputStream) {
    testing::internal::CaptureStderr();
    read_result r = read_text(".model m\r\n.outputs x\r\n.names x\r\n1\r\n.end\r\n");
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.echoed, "\r\r\r\r\r");
}

}  // namespace

// The BLIF and Arduino writers of the automaton: berkeley-abc proves the
// written netlists equal to the originals; g++ compiles the sketch, which
// then runs like the automaton.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>

#include "automaton_ops_tools.h"
#include "list_templates.h"
#include "required_tools.h"

using namespace automaton_ops;

namespace {

const char* small_netlist =
    ".model small\n"
    ".inputs a b\n"
    ".outputs y z\n"
    ".latch n s 1\n"
    ".names a s n\n"
    "1- 1\n"
    "-1 1\n"
    ".names a b t\n"
    "11 1\n"
    ".names t s y\n"
    "10 1\n"
    "01 1\n"
    ".names s z\n"
    "0 1\n"
    ".end\n";

}  // namespace

TEST(AutomatonBlifWriter, SmallNetlistsReadWrittenAndReadAgainAreEquivalent) {
    REQUIRE_TOOLS("berkeley-abc");
    for (const char* name : {"s27", "s208", "s298", "s386"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(round_trip(iscas(name)), "");
    }
}

TEST(AutomatonBlifWriter, HeaderLinesAndLatchValues) {
    read_result r = read_text(small_netlist);
    ASSERT_TRUE(r.automaton);
    const std::string text = blif_of(*r.automaton, "m");
    EXPECT_EQ(text.rfind(".model m\n.inputs a b\n.outputs y z\n.latch n s 1\n\n", 0), 0u) << text;
    EXPECT_NE(text.find("\n\n.end\n\n"), std::string::npos);

    // Without inputs: an empty line in place of ".inputs".
    read_result c = read_text(".model c\n.outputs o\n.latch o s 0\n.names s o\n0 1\n.end\n");
    ASSERT_TRUE(c.automaton);
    EXPECT_EQ(blif_of(*c.automaton, "c").rfind(".model c\n\n.outputs o\n.latch s_next s 0\n", 0), 0u)
        << blif_of(*c.automaton, "c");
}

TEST(AutomatonBlifWriter, RestrictedForms) {
    REQUIRE_TOOLS("berkeley-abc");
    read_result r = read_file(TEST_DATA_DIR "/iscas89/s27.blif");
    ASSERT_TRUE(r.automaton);
    b_automaton& a = *r.automaton;
    const std::string full = blif_of(a);
    const int n = a.manager_associe()->Nb_vars();
    std::vector<int> keep(static_cast<size_t>(n), 1);
    std::ostringstream all;
    a.BLIF_restrict_put(all, 0, "written", keep.data());
    EXPECT_EQ(all.str(), full);

    // Nothing kept: no ".inputs" line (an empty line in its place, as for
    // an automaton without inputs), every output, no latch, one empty line
    // per emitted index.
    std::fill(keep.begin(), keep.end(), 0);
    std::ostringstream none;
    a.BLIF_restrict_put(none, 0, "written", keep.data());
    const size_t emitted = a.wood_associee()->earliest_sort().size();
    EXPECT_EQ(none.str(), ".model written\n\n.outputs G17\n\n" + std::string(emitted, '\n') +
                              "\n.end\n\n");

    // No input kept, the rest kept: read back by our reader and by abc
    // (which drives the inputs' nets with 0, as our reader does).
    for (int i = 0; i < n; ++i)
        keep[static_cast<size_t>(i)] = (i >= 2 * a.ns && i < 2 * a.ns + a.ni) ? 0 : 1;
    std::ostringstream no_input;
    a.BLIF_restrict_put(no_input, 0, "no_input", keep.data());
    EXPECT_EQ(no_input.str().find(".inputs"), std::string::npos) << no_input.str();
    {
        testing::internal::CaptureStderr();
        read_result back = read_text(no_input.str());
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(back.result, 0);
        const std::string path = temp_path("no_input.blif"), out = temp_path("no_input.txt");
        write_text(path, no_input.str());
        EXPECT_EQ(run_program({"berkeley-abc", "-c", "read_blif " + path + "; print_io"}, out), 0);
        EXPECT_NE(slurp(out).find("Primary inputs (0)"), std::string::npos) << slurp(out);
        std::remove(path.c_str());
        std::remove(out.c_str());
    }

    // The combinational part (inputs and latch outputs kept, no latch line)
    // is a netlist abc reads, and it computes the outputs of s27.
    for (int i = 0; i < n; ++i)
        keep[static_cast<size_t>(i)] = (i >= 2 * a.ns) ? 1 : 0;
    std::ostringstream part;
    a.BLIF_restrict_put(part, 0, "part", keep.data());
    const std::string path = temp_path("part.blif");
    write_text(path, part.str());
    const std::string out = temp_path("part.txt");
    EXPECT_EQ(run_program({"berkeley-abc", "-c", "read_blif " + path + "; print_io"}, out), 0);
    EXPECT_NE(slurp(out).find("Primary outputs (1)"), std::string::npos) << slurp(out);
    std::remove(path.c_str());
    std::remove(out.c_str());
}

namespace {

// The signals that a BLIF text defines more than once (inputs, latch
// outputs and the last name of each .names).
std::vector<std::string> defined_twice(const std::string& text) {
    std::map<std::string, int> count;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string x; words >> x;)
            w.push_back(x);
        if (w.empty())
            continue;
        if (w[0] == ".inputs")
            for (size_t i = 1; i < w.size(); ++i)
                ++count[w[i]];
        else if (w[0] == ".latch" && w.size() > 2)
            ++count[w[2]];
        else if (w[0] == ".names" && w.size() > 1)
            ++count[w.back()];
    }
    std::vector<std::string> twice;
    for (const auto& c : count)
        if (c.second > 1)
            twice.push_back(c.first);
    return twice;
}

}  // namespace

// Signals named like the node signals: the writer takes a prefix that no
// name of the netlist begins with, and the written netlist reads back and
// is equivalent, for the whole automaton and for a restriction.
TEST(AutomatonBlifWriter, NodeSignalsNeverTakeANetlistName) {
    REQUIRE_TOOLS("berkeley-abc");
    const std::string netlist =
        ".model clash\n"
        ".inputs node_1 node_2 node_3\n"
        ".outputs node_4 node1_5\n"
        ".latch node_6 node_7 1\n"
        ".names node_1 node_2 node_7 node_8\n11- 1\n--1 1\n"
        ".names node_8 node_3 node_4\n10 1\n01 1\n"
        ".names node_4 node_1 node_6\n0- 1\n-1 1\n"
        ".names node_8 node1_5\n0 1\n"
        ".end\n";
    const std::string path = temp_path("clash.blif");
    write_text(path, netlist);
    read_result r = read_file(path);
    ASSERT_TRUE(r.automaton);
    b_automaton& a = *r.automaton;
    const std::string text = blif_of(a);
    EXPECT_EQ(defined_twice(text), std::vector<std::string>{}) << text;
    EXPECT_NE(text.find(" node2_"), std::string::npos) << text;
    EXPECT_EQ(round_trip(path), "");

    // the restriction to everything but the latch
    std::vector<int> keep(static_cast<size_t>(a.manager_associe()->Nb_vars()), 1);
    keep[0] = 0;
    std::ostringstream part;
    a.BLIF_restrict_put(part, 0, "part", keep.data());
    EXPECT_EQ(defined_twice(part.str()), std::vector<std::string>{}) << part.str();
    testing::internal::CaptureStderr();
    read_result back = read_text(part.str());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(back.result, 0) << part.str();
    const std::string part_path = temp_path("clash_part.blif"), out = temp_path("clash_part.txt");
    write_text(part_path, part.str());
    EXPECT_EQ(run_program({"berkeley-abc", "-c", "read_blif " + part_path + "; print_io"}, out), 0);
    EXPECT_NE(slurp(out).find("Primary outputs (2)"), std::string::npos) << slurp(out);
    for (const std::string& f : {path, part_path, out})
        std::remove(f.c_str());
}

// ---------------------------------------------------------------------------
// Arduino sketch

namespace {

// The board's functions for a run on a file of input vectors: each call of
// loop() reads one line, and every output call is printed.
std::string board_stub(const b_automaton& a, const std::list<String>& single) {
    std::ostringstream s;
    s << "#include <stdio.h>\n#include <string.h>\n"
         "static char line[4096];\nstatic int step_no;\n"
         "void my_setup(void) {}\n"
         "void my_before(void) { if (!fgets(line, sizeof line, stdin)) line[0] = 0; "
         "printf(\"step %d\\n\", step_no++); }\n"
         "void my_after(void) {}\n";
    for (int i = 0; i < a.ni; ++i)
        s << "int " << a.input_names[static_cast<size_t>(i)] << "(void) { return line[" << i
          << "] == '1'; }\n";
    for (int o = 0; o < a.no; ++o) {
        const std::string y = a.output_names[static_cast<size_t>(o)];
        if (item_in(single, String(y)))
            s << "void " << y << "(void) { printf(\"" << y << "=1\\n\"); }\n";
        else
            s << "void " << y << "_true(void) { printf(\"" << y << "=1\\n\"); }\n"
              << "void " << y << "_false(void) { printf(\"" << y << "=0\\n\"); }\n";
    }
    return s.str();
}

const char* board_main =
    "void setup(); void loop();\n"
    "int main(void) { int n = 0; setup(); while (n++ < STEPS) loop(); return 0; }\n";

}  // namespace

TEST(AutomatonArduinoWriter, SketchCompilesAndRunsLikeTheAutomaton) {
    REQUIRE_TOOLS("g++");
    for (const char* name : {"s27", "s298", "s386", "s1196"}) {
        SCOPED_TRACE(name);
        read_result r = read_file(iscas(name));
        ASSERT_TRUE(r.automaton);
        b_automaton& a = *r.automaton;
        a.sort();
        // The first output is driven by one call, the others by two.
        std::list<String> single{a.output_names[0], "not_a_variable"};
        std::ostringstream sketch;
        a.INO_put_grafcet(sketch, 0, "B", single);
        const std::string text = sketch.str();
        EXPECT_NE(text.find("extern void " + a.output_names[0] + "(void);"), std::string::npos);
        if (a.no > 1) {
            EXPECT_NE(text.find("extern void " + a.output_names[1] + "_true(void);"),
                      std::string::npos);
        }

        const int steps = 30;
        const std::string dir = temp_path(std::string("ino_") + name);
        const std::string ino = dir + "_sketch.cpp", stub = dir + "_board.cpp",
                          exe = dir + "_run", in = dir + "_in.txt", out = dir + "_out.txt";
        write_text(ino, text);
        write_text(stub, board_stub(a, single) + board_main);
        const std::string compile_log = dir + "_gcc.txt";
        const std::string compile = "g++ -Wall -Werror -Wno-parentheses -DSTEPS=" + std::to_string(steps) +
                                    " -o " + exe + " -x c++ " + ino + " " + stub + " > " +
                                    compile_log + " 2>&1";
        ASSERT_EQ(std::system(compile.c_str()), 0)
            << slurp(compile_log);

        // The same random inputs through the automaton's own step.
        bit_source bits(7);
        std::ostringstream vectors, expected;
        const int n = a.manager_associe()->Nb_vars();
        std::vector<int> current(static_cast<size_t>(n)), next(static_cast<size_t>(n));
        a.etat_init(current.data());
        for (int t = 0; t < steps; ++t) {
            for (int i = 0; i < a.ni; ++i) {
                const int v = bits.next();
                vectors << v;
                current[static_cast<size_t>(2 * a.ns + i)] = v;
            }
            vectors << "\n";
            ASSERT_EQ(a.evaluation_etat_suivant(current.data(), 0, next.data()), 1);
            expected << "step " << t << "\n";
            for (int32_t x : a.wood_associee()->earliest_sort())
                if (x >= 2 * a.ns + a.ni && x < 2 * a.ns + a.ni + a.no) {
                    const std::string y = a.output_names[static_cast<size_t>(x - 2 * a.ns - a.ni)];
                    const int v = next[static_cast<size_t>(x)];
                    if (v == 1 || !item_in(single, String(y)))
                        expected << y << "=" << v << "\n";
                }
            current = next;
        }
        write_text(in, vectors.str());
        const std::string script = exe + " < " + in + " > " + out;
        ASSERT_EQ(std::system(script.c_str()), 0);
        EXPECT_EQ(slurp(out), expected.str());
        for (const std::string& f : {ino, stub, exe, in, out, compile_log})
            std::remove(f.c_str());
    }
}

TEST(AutomatonArduinoWriter, WithoutInputsOrLocals) {
    read_result c = read_text(".model c\n.outputs o\n.latch o s 1\n.names s o\n0 1\n.end\n");
    ASSERT_TRUE(c.automaton);
    b_automaton& a = *c.automaton;
    a.sort();
    std::list<String> none;
    std::ostringstream s;
    a.INO_put_grafcet(s, 0, "B", none);
    const std::string text = s.str();
    EXPECT_EQ(text.find("extern int "), std::string::npos);
    EXPECT_NE(text.find("  B_s= !0;\n"), std::string::npos);
    EXPECT_NE(text.find("extern void o_true(void);\nextern void o_false(void);\n"),
              std::string::npos);
    // One declaration in loop(): the next state; none of locals or inputs.
    EXPECT_NE(text.find("void loop()\n{\n  int B_s_next;\n\n  int B_def_node["), std::string::npos)
        << text;
}

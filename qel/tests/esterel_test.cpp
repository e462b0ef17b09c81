// The Esterel writer.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "qel_test_util.h"

namespace {

using qel_test::graph;
using qel_test::read_file;
using qel_test::read_text;
using qel_test::temp_path;

// The Esterel text of a file object, and what the writer wrote on stderr.
String esterel_text(const qel_tpen_fichier& f, const String& module, String* err = nullptr) {
    // The same file name is asked for on each call, so each call's output replaces the one before
    // it.
    const String path = temp_path("out.strl");
    // Capturing stderr around the write hands the writer's warnings to the caller (ExpectedModule
    // checks them) instead of letting them reach the test log.
    testing::internal::CaptureStderr();
    // put_strl5 returns false when it refuses to write (see RefusesNamesThatAreNotIdentifiers), so
    // a refusal here fails the test, but the path is still read back.
    EXPECT_TRUE(f.put_strl5(path, module));
    const String e = testing::internal::GetCapturedStderr();
    if (err)
        *err = e;
    return read_file(path);
}

// Every header section is written in a fixed order and only the four given ones are filled; for
// example, model "synccharts_model:" with nothing else gives "Name: x : synccharts_model:; Type: ;
// Input: ; ...".
String declarations(const String& model, const String& types, const String& inputs,
                    const String& locals) {
    return "Name: x : " + model + "; Type: " + types + "; Input: " + inputs +
           "; Sensor: ; Output: ; Local: " + locals +
           "; Variable: ; Run: ; Function: ; Constant: ; Pre: ; Action: ; Star: ; Transition: ;";
}

TEST(EsterelWriter, GuardExpressions) {
    // Each pair is a guard and its expected Esterel text. Only a number, "default" or "other" in
    // angle brackets at the head is dropped ("<x> a" and "a <2> b" stay). A lone "1" becomes tick,
    // "#" becomes immediate, and a guard with and/or/not is bracketed while a lone comparison is
    // not.
    const std::pair<String, String> cases[] = {
        {"<2> a and b", "[a and b]"}, {"1", "tick"},         {" x ", "x"},
        {"#x", "immediate x"},        {"a", "a"},            {"not a", "[not a]"},
        {"<other> 1", "tick"},        {"a > 2", "a > 2"},    {"a OR b", "[a OR b]"},
        {"x > 2 and y < 3", "[x > 2 and y < 3]"},
        // only a priority at the head is dropped; comparisons stay whole
        {"x < 3 and y > 2", "[x < 3 and y > 2]"},
        {"a < b", "a < b"},
        {"x<3 or y>2", "[x<3 or y>2]"},
        {" < 12 > #x > 1", "immediate x > 1"},
        {"<default> a", "a"},
        {"<x> a", "<x> a"},
        {"<2 a > 1", "<2 a > 1"},
        {"a <2> b", "a <2> b"},
    };
    // The guard is streamed with a failure so that the failing case can be identified.
    for (const auto& c : cases)
        EXPECT_EQ(strl5_recept(c.first), c.second) << c.first;
}

TEST(EsterelWriter, PriorityOrder) {
    // The first argument is the model kind (3 is synccharts, 2 pallido, as the later tests use
    // it), then the state count, then (from, to) pairs with -1 as the source of an initial
    // transition; here there are four transitions from s0 to s1.
    auto f = graph(3, 2, {{0, 1}, {0, 1}, {0, 1}, {0, 1}});
    const int priorities[] = {-1, 2, 0, 1};
    for (int t = 0; t < 4; ++t)
        f->ma_table_transitions()[t].modif_priorite(priorities[t]);
    // Priorities run ascending with -1 placed last: t2 (0), t3 (1), t1 (2), then t0 (-1).
    EXPECT_EQ(f->sort_transitions_list({0, 1, 2, 3}), (std::list<int>{2, 3, 1, 0}));
    // Equal priorities keep their order.
    f->ma_table_transitions()[3].modif_priorite(2);
    // t3 and t1 now both have priority 2 and keep their input order, 3 before 1, so the result is
    // unchanged.
    EXPECT_EQ(f->sort_transitions_list({3, 0, 1, 2}), (std::list<int>{2, 3, 1, 0}));
    EXPECT_EQ(f->sort_transitions_list({1}), (std::list<int>{1}));
}

TEST(EsterelWriter, ModulesWithoutStates) {
    auto r = read_text(declarations("synccharts_model:", "", "", ""));
    ASSERT_TRUE(r.file) << r.err;
    // With no states and no declarations, only the module frame is written.
    EXPECT_EQ(esterel_text(*r.file, "m"), "module m : \nend module\n\n");

    r = read_text(declarations("synccharts_model:", "", "", "l: bool, p: pure"));
    ASSERT_TRUE(r.file) << r.err;
    // Locals become a signal block; a pure local is written bare and a bool one keeps its type.
    EXPECT_EQ(esterel_text(*r.file, "m"),
              "module m : \nsignal \nl: bool,\np\nin \nend signal\nend module\n\n");
}

TEST(EsterelWriter, TypesAndInterfaceByModel) {
    auto r = read_text(declarations("basic_model:", "bool, int", "b: bool, i: int, p: pure", ""));
    ASSERT_TRUE(r.file) << r.err;
    // In a basic model only int is written as a type, the bool input loses its type, and the pure
    // one is bare.
    EXPECT_EQ(esterel_text(*r.file, "m"),
              "module m : \ntype int;\n\ninput\nb,\ni: int,\np\n;\nend module\n\n");

    // Of the six types listed, only bool is written, and the input keeps ": bool".
    r = read_text(declarations("synccharts_model:", "boolean, integer, float, double, string, bool",
                               "b: bool", ""));
    ASSERT_TRUE(r.file) << r.err;
    EXPECT_EQ(esterel_text(*r.file, "m"),
              "module m : \ntype bool;\n\ninput\nb: bool\n;\nend module\n\n");
}

// The block of one state of a file object, from its "handling star" line to
// its "end loop" line.
String state_block(const String& text, const String& state) {
    // The eight-space indent and the trailing newline keep "s0" from matching a state such as
    // "s01".
    const size_t begin = text.find("        % handling star " + state + "\n");
    // The search starts at begin, so the end found is the first "end loop" after this state's
    // header; the returned block excludes that line.
    const size_t end = text.find("    end loop\n", begin);
    // A missing header or end gives "", so the EXPECT_EQ calls that follow show the whole
    // mismatch.
    if (begin == String::npos || end == String::npos)
        return "";
    return text.substr(begin, end - begin);
}

TEST(EsterelWriter, WeakTransitionsOutsideSynccharts) {
    // A pallido model: a weak transition joins the strong ones.
    auto f = graph(2, 2, {{-1, 0}, {0, 1}, {0, 1}});
    // Type 0 marks transition 1 as weak, which this pallido model folds into the one strong abort
    // alongside t2.
    f->ma_table_transitions()[1].modif_type_trans(0);
    f->ma_table_transitions()[2].modif_priorite(1);
    // Called after changing the graph so the components the writer uses match its transitions.
    f->update_simple_connexite();
    const String block = state_block(esterel_text(*f, "m"), "s0");
    EXPECT_EQ(block,
              "        % handling star s0\n"
              "        present start_s0 then\n"
              "          abort\n"
              "          halt\n"
              "          when\n"
              "             case t1 do\n"
              "             emit start_s1\n"
              "             case t2 do\n"
              "             emit start_s1\n"
              "          end abort\n"
              "        else\n"
              "          pause\n"
              "        end present\n"
              "        ||\n"
              "        pause\n"
              "      ]\n");

    // In a synccharts model it is a weak abort inside the strong one.
    f->def_modele(3);
    const String weak = state_block(esterel_text(*f, "m"), "s0");
    // After switching to synccharts, t1 becomes a weak abort nested inside the strong one, and t2
    // stays a case of the outer when.
    EXPECT_NE(weak.find("          abort\n          weak abort\n          halt\n          when\n"
                        "             case t1 do\n             emit start_s1\n"
                        "          end weak abort\n          when\n             case t2 do\n"),
              String::npos)
        << weak;
}

TEST(EsterelWriter, EveryNormalTerminationTransitionIsWritten) {
    auto f = graph(3, 4, {{-1, 0}, {0, 1}, {0, 2}, {0, 3}});
    // Type 3 makes all three transitions leave at normal termination, which is written as halt
    // followed by a present with no abort.
    for (int t = 1; t <= 3; ++t)
        f->ma_table_transitions()[t].modif_type_trans(3);
    f->ma_table_transitions()[1].modif_priorite(-1);
    f->ma_table_transitions()[2].modif_priorite(2);
    f->ma_table_transitions()[3].modif_priorite(1);
    f->update_simple_connexite();
    // The cases follow sort_transitions_list: t3 (priority 1), t2 (2), t1 (-1 last).
    EXPECT_EQ(state_block(esterel_text(*f, "m"), "s0"),
              "        % handling star s0\n"
              "        present start_s0 then\n"
              "          halt\n"
              "          ;\n"
              "          present\n"
              "             case t3 do\n"
              "             emit start_s3\n"
              "             case t2 do\n"
              "             emit start_s2\n"
              "             case t1 do\n"
              "             emit start_s1\n"
              "          end present\n"
              "        else\n"
              "          pause\n"
              "        end present\n"
              "        ||\n"
              "        pause\n"
              "      ]\n");
}

TEST(EsterelWriter, CasesOfAPresentTakeNoImmediate) {
    // Two ways out at normal termination and one strong transition, all
    // guarded by immediate tests: the cases of the present test the
    // current instant as they are, those of the abort keep "immediate".
    auto f = graph(3, 3, {{-1, 0}, {0, 1}, {0, 2}, {0, 1}});
    f->ma_table_transitions()[1].modif_type_trans(3);
    f->ma_table_transitions()[2].modif_type_trans(3);
    f->ma_table_transitions()[1].modif_receptivite("#a");
    // The head "<other>" is dropped and "#" goes in a present case, so this guard becomes "[b or
    // c]".
    f->ma_table_transitions()[2].modif_receptivite("<other> #b or c");
    f->ma_table_transitions()[3].modif_receptivite("#c");
    f->update_simple_connexite();
    const String block = state_block(esterel_text(*f, "m"), "s0");
    EXPECT_NE(block.find("          present\n"
                         "             case a do\n"
                         "             emit start_s1\n"
                         "             case [b or c] do\n"
                         "             emit start_s2\n"
                         "          end present\n"),
              String::npos)
        << block;
    // The strong transition t3 keeps "immediate" in the abort's when.
    EXPECT_NE(block.find("          when\n"
                         "             case immediate c do\n"),
              String::npos)
        << block;
}

// A file object of synccharts model with the states named as given, in a
// row, each the target of the one before, the first initial.
std::unique_ptr<qel_tpen_fichier> named_states(const std::vector<String>& names) {
    std::vector<std::pair<int, int>> transitions{{-1, 0}};
    // Chains state s-1 to s, so each state after the first has exactly one incoming transition.
    for (int s = 1; s < static_cast<int>(names.size()); ++s)
        transitions.push_back({s - 1, s});
    auto f = graph(3, static_cast<int>(names.size()), transitions);
    // Names are replaced after the graph is built, before the components are computed.
    for (size_t s = 0; s < names.size(); ++s)
        f->ma_table_etats()[s].replace_nom(names[s]);
    f->update_simple_connexite();
    return f;
}

TEST(EsterelWriter, StateNamesAreIdentifiers) {
    // A name that is not made of word characters, two states of one name,
    // and a state whose signal an input already has.
    auto f = named_states({"A; emit HACK; %", "A__emit_HACK___", "S", "S", "B"});
    f->add_fin_input(qel_declaration_variables("pure", "start_B"));
    const String text = esterel_text(*f, "m");
    // Non-word characters become '_'. A clash gets "_2" appended: the first state's cleaned name
    // equals the second's, the second "S" clashes, and "B" clashes with the input start_B.
    // Declarations follow state order.
    EXPECT_NE(text.find("  signal start_A__emit_HACK____2\n"
                        "       , start_A__emit_HACK___\n"
                        "       , start_S\n"
                        "       , start_S_2\n"
                        "       , start_B_2\n"),
              String::npos)
        << text;
    // No semicolon from a raw state name reaches the output.
    EXPECT_EQ(text.find("HACK;"), String::npos);
    EXPECT_NE(text.find("        % handling star A__emit_HACK____2\n"
                        "        present start_A__emit_HACK____2 then\n"),
              String::npos);
    // Every start signal emitted or tested is declared, once.
    std::set<String> declared;
    std::istringstream lines(text);
    for (String line; std::getline(lines, line);) {
        const size_t at = line.find("start_");
        if (at == String::npos)
            continue;
        String name = line.substr(at);
        // The signal name runs from "start_" to the first space or semicolon.
        name = name.substr(0, name.find_first_of(" ;"));
        // A line counts as a declaration when it holds "signal start_" or ", start_"; inserting
        // must succeed, so a name declared twice fails.
        if (line.find("signal start_") != String::npos || line.find(", start_") != String::npos) {
            EXPECT_TRUE(declared.insert(name).second) << name;
        } else if (name != "start_B") {
            // Every other use must already be declared on an earlier line; start_B is skipped
            // because it is the input, not a state signal.
            EXPECT_EQ(declared.count(name), 1u) << line;
        }
    }
    // Five states give exactly five declared start signals.
    EXPECT_EQ(declared.size(), 5u);
}

TEST(EsterelWriter, RefusesNamesThatAreNotIdentifiers) {
    const struct {
        const char* input;
        const char* module;
        const char* message;
    } cases[] = {
        {"1a", "m", "the signal \"1a\" is not an Esterel identifier"},
        {"loop", "m", "the signal \"loop\" is not an Esterel identifier"},
        {"a;emit b", "m", "the signal \"a;emit b\" is not an Esterel identifier"},
        {"_a", "m", "the signal \"_a\" is not an Esterel identifier"},
        {"a", "m : emit", "the module name \"m : emit\" is not an Esterel identifier"},
        {"m_ctl0_terminate", "m",
         "the signal \"m_ctl0_terminate\" has the name of a signal that the module declares "
         "itself"},
    };
    for (const auto& c : cases) {
        auto f = named_states({"A"});
        f->add_fin_input(qel_declaration_variables("pure", c.input));
        const String path = temp_path("refused.strl");
        // Removing the file first means the exists check below cannot see a file left by an
        // earlier case.
        std::filesystem::remove(path);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(f->put_strl5(path, c.module));
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  String("ERROR: ") + c.message + "; the file " + path + " is not written\n");
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

TEST(EsterelWriter, ExpectedModule) {
    const auto r = read_text(read_file(TEST_DATA_DIR "/qel/writers.qel"), "writers.qel");
    ASSERT_TRUE(r.file) << r.err;
    const qel_tpen_fichier* f = r.file.get();
    String err;
    // The full output is compared against a stored expected file.
    EXPECT_EQ(esterel_text(*f, "lift", &err), read_file(TEST_DATA_DIR "/qel/expected/writers.strl"));
    // The second component has no initial transition.
    EXPECT_EQ(err, "WARNING: No initial transition found about one of synccharts at least!\n\n"
                   "Esterel code generation will be incomplete ...\n");

    // One component without initial transition.
    auto g = graph(3, 1, {});
    g->update_simple_connexite();
    // A single state with no transitions is one component lacking an initial transition, which
    // yields the singular wording of the warning.
    esterel_text(*g, "m", &err);
    EXPECT_EQ(err, "WARNING: No initial transition found!\n\n"
                   "Esterel code generation will be incomplete ...\n");
}

}  // namespace

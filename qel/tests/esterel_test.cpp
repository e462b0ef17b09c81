// The Esterel writer.
#include <gtest/gtest.h>

#include "qel_test_util.h"

namespace {

using qel_test::graph;
using qel_test::read_file;
using qel_test::read_text;
using qel_test::temp_path;

// The Esterel text of a file object, and what the writer wrote on stderr.
String esterel_text(const qel_tpen_fichier& f, const String& module, String* err = nullptr) {
    const String path = temp_path("out.strl");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(f.put_strl5(path, module));
    const String e = testing::internal::GetCapturedStderr();
    if (err)
        *err = e;
    return read_file(path);
}

String declarations(const String& model, const String& types, const String& inputs,
                    const String& locals) {
    return "Name: x : " + model + "; Type: " + types + "; Input: " + inputs +
           "; Sensor: ; Output: ; Local: " + locals +
           "; Variable: ; Run: ; Function: ; Constant: ; Pre: ; Action: ; Star: ; Transition: ;";
}

TEST(EsterelWriter, GuardExpressions) {
    const std::pair<String, String> cases[] = {
        {"<2> a and b", "[a and b]"}, {"1", "tick"},         {" x ", "x"},
        {"#x", "immediate x"},        {"a", "a"},            {"not a", "[not a]"},
        {"<other> 1", "tick"},        {"a > 2", "a > 2"},    {"a OR b", "[a OR b]"},
        {"x > 2 and y < 3", "[x > 2 and y < 3]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(strl5_recept(c.first), c.second) << c.first;
}

TEST(EsterelWriter, PriorityOrder) {
    auto f = graph(3, 2, {{0, 1}, {0, 1}, {0, 1}, {0, 1}});
    const int priorities[] = {-1, 2, 0, 1};
    for (int t = 0; t < 4; ++t)
        f->ma_table_transitions()[t].modif_priorite(priorities[t]);
    EXPECT_EQ(f->sort_transitions_list({0, 1, 2, 3}), (std::list<int>{2, 3, 1, 0}));
    // Equal priorities keep their order.
    f->ma_table_transitions()[3].modif_priorite(2);
    EXPECT_EQ(f->sort_transitions_list({3, 0, 1, 2}), (std::list<int>{2, 3, 1, 0}));
    EXPECT_EQ(f->sort_transitions_list({1}), (std::list<int>{1}));
}

TEST(EsterelWriter, ModulesWithoutStates) {
    auto r = read_text(declarations("synccharts_model:", "", "", ""));
    ASSERT_TRUE(r.file) << r.err;
    EXPECT_EQ(esterel_text(*r.file, "m"), "module m : \nend module\n\n");

    r = read_text(declarations("synccharts_model:", "", "", "l: bool, p: pure"));
    ASSERT_TRUE(r.file) << r.err;
    EXPECT_EQ(esterel_text(*r.file, "m"),
              "module m : \nsignal \nl: bool,\np\nin \nend signal\nend module\n\n");
}

TEST(EsterelWriter, TypesAndInterfaceByModel) {
    auto r = read_text(declarations("basic_model:", "bool, int", "b: bool, i: int, p: pure", ""));
    ASSERT_TRUE(r.file) << r.err;
    EXPECT_EQ(esterel_text(*r.file, "m"),
              "module m : \ntype int;\n\ninput\nb,\ni: int,\np\n;\nend module\n\n");

    r = read_text(declarations("synccharts_model:", "boolean, integer, float, double, string, bool",
                               "b: bool", ""));
    ASSERT_TRUE(r.file) << r.err;
    EXPECT_EQ(esterel_text(*r.file, "m"),
              "module m : \ntype bool;\n\ninput\nb: bool\n;\nend module\n\n");
}

// The block of one state of a file object, from its "handling star" line to
// its "end loop" line.
String state_block(const String& text, const String& state) {
    const size_t begin = text.find("        % handling star " + state + "\n");
    const size_t end = text.find("    end loop\n", begin);
    if (begin == String::npos || end == String::npos)
        return "";
    return text.substr(begin, end - begin);
}

TEST(EsterelWriter, WeakTransitionsOutsideSynccharts) {
    // A pallido model: a weak transition joins the strong ones.
    auto f = graph(2, 2, {{-1, 0}, {0, 1}, {0, 1}});
    f->ma_table_transitions()[1].modif_type_trans(0);
    f->ma_table_transitions()[2].modif_priorite(1);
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
    EXPECT_NE(weak.find("          abort\n          weak abort\n          halt\n          when\n"
                        "             case t1 do\n             emit start_s1\n"
                        "          end weak abort\n          when\n             case t2 do\n"),
              String::npos)
        << weak;
}

TEST(EsterelWriter, EveryNormalTerminationTransitionIsWritten) {
    auto f = graph(3, 4, {{-1, 0}, {0, 1}, {0, 2}, {0, 3}});
    for (int t = 1; t <= 3; ++t)
        f->ma_table_transitions()[t].modif_type_trans(3);
    f->ma_table_transitions()[1].modif_priorite(-1);
    f->ma_table_transitions()[2].modif_priorite(2);
    f->ma_table_transitions()[3].modif_priorite(1);
    f->update_simple_connexite();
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

TEST(EsterelWriter, ExpectedModule) {
    const auto r = read_text(read_file(TEST_DATA_DIR "/qel/writers.qel"), "writers.qel");
    ASSERT_TRUE(r.file) << r.err;
    const qel_tpen_fichier* f = r.file.get();
    String err;
    EXPECT_EQ(esterel_text(*f, "lift", &err), read_file(TEST_DATA_DIR "/qel/expected/writers.strl"));
    // The second component has no initial transition.
    EXPECT_EQ(err, "WARNING: No initial transition found about one of synccharts at least!\n\n"
                   "Esterel code generation will be incomplete ...\n");

    // One component without initial transition.
    auto g = graph(3, 1, {});
    g->update_simple_connexite();
    esterel_text(*g, "m", &err);
    EXPECT_EQ(err, "WARNING: No initial transition found!\n\n"
                   "Esterel code generation will be incomplete ...\n");
}

}  // namespace

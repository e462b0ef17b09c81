// The qel writer: the texts of each element, number formats, the file
// header, failures to write, and round trips through the reader.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "qel_test_util.h"

namespace {

using qel_test::qel_text;
using qel_test::read_text;

// Directory of the sample .qel files that RoundTripsAreStable reads and expects the writer to
// reproduce byte for byte.
const String fixtures = String(TEST_DATA_DIR) + "/qel/";

// Even with no contents, every section is written with its lone ";" in a fixed order from Name to
// Transition, and model 0 names itself basic_model: in the header.
TEST(QelWriter, EmptyFile) {
    qel_tpen_fichier f;
    // Without a model kind the writer refuses to write anything (see UndefinedModelWritesNoFile),
    // so even the empty text needs this call.
    f.def_modele(0);
    // The second argument is the module name that follows "Name:".
    EXPECT_EQ(qel_text(f, "m"),
              "Name: m : basic_model:;\n\nType:\n;\n\nInput:\n;\n\nSensor:\n;\n\nOutput:\n;\n\n"
              "Local:\n;\n\nVariable:\n;\n\nRun:\n;\n\nFunction:\n;\n\nConstant:\n;\n\nPre:\n;\n\n"
              "Action:\n;\n\nStar:\n;\n\nTransition:\n;\n");
}

TEST(QelWriter, UndefinedModelWritesNoFile) {
    qel_tpen_fichier f;  // model kind -1
    const String path = qel_test::temp_path("undefined.qel");
    // Removing any file left from an earlier run lets the exists check below prove that put_qel
    // created nothing this time.
    std::filesystem::remove(path);
    EXPECT_FALSE(f.put_qel(path, "m"));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(QelWriter, UnwritableFileIsReported) {
    qel_tpen_fichier f;
    f.def_modele(0);
    // The directory no_such_dir is never created, so opening the file fails with ENOENT.
    const String path = qel_test::temp_path("no_such_dir/x.qel");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(f.put_qel(path, "m"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERROR: cannot write the file " + path + ": " + strerror(ENOENT) + "\n");
    // /dev/full opens but fails every write with ENOSPC, so this case covers failures after a
    // successful open. It is skipped where the device does not exist.
    if (std::filesystem::exists("/dev/full")) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(f.put_qel("/dev/full", "m"));
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "ERROR: cannot write the file /dev/full: " + String(strerror(ENOSPC)) + "\n");
    }
    // After the two failures the same object still writes. The first 30 characters are exactly the
    // header line: "Name: written : basic_model:;" plus its newline.
    const String ok = qel_test::temp_path("written.qel");
    EXPECT_TRUE(f.put_qel(ok, "written"));
    EXPECT_EQ(qel_test::read_file(ok).substr(0, 30), "Name: written : basic_model:;\n");
}

TEST(QelWriter, ElementTexts) {
    auto r = read_text(qel_test::short_header("synccharts_model:") + "Star: ; Transition: ;");
    ASSERT_TRUE(r.file);
    qel_tpen_fichier& f = *r.file;
    f.add_fin_input(qel_declaration_variables("bool", "a"));
    // An input with an empty type is written as "b: ", with nothing after the colon. Inputs are
    // joined by commas, and the last has none.
    f.add_fin_input(qel_declaration_variables("", "b"));
    f.add_fin_action("x");
    f.add_fin_action("y");
    const String name = "A";
    // Indices into the action table (x is 0, y is 1), written as "0 1" at the end of the Star
    // line.
    const std::list<int> actions = {0, 1};
    // State kind 1 at (1.0, 2.0). The coordinates come out as "1 2", and the default run instance
    // is written as -1 between the colons.
    f.add_fin_etat(qel_tpen_etat(1, &name, 1.0, 2.0, qel_run_instance(), &actions));
    // An initial transition from -1 with no bend points, so nothing is written between "By:" and
    // its ":".
    f.add_fin_transition(qel_tpen_transition(-1, 0, 2, 0.0, 0.0, 0, "1", {}));
    qel_declaration_constants lustre("bool", "k");
    // Value kind 4 writes the value in quotes after lustre_assign:.
    lustre.value(4, "true");
    std::ostringstream c;
    lustre.put_qel(c);
    EXPECT_EQ(c.str(), "bool k lustre_assign: \"true\"");

    const String text = qel_text(f, "m");
    EXPECT_NE(text.find("\nInput:\na: bool,\nb: \n;\n"), String::npos) << text;
    EXPECT_NE(text.find("\nStar:\nNS: \"A\" 1 2 : -1 : 0 1  \n;\n"), String::npos) << text;
    EXPECT_NE(text.find("\nTransition:\nFrom: -1 To: 0 Type: 2 By: : 0 0 0 \"1\" / \n;\n"),
              String::npos)
        << text;
    f.def_modele(0);  // kinds are written for models 2 and 3 only
    EXPECT_NE(qel_text(f, "m").find("\nFrom: -1 To: 0 By: : 0 0 0 \"1\" / \n"), String::npos);
}

TEST(QelWriter, TransitionText) {
    // Bend points are taken in pairs and written as x,y groups separated by spaces ("1.5,-2 3,4").
    // Actions keep their given order, 4 0 2, and are not sorted.
    qel_tpen_transition t(0, 3, 1, {1.5, -2, 3, 4}, 0.25, 7.0);
    t.modif_priorite(-1);
    t.modif_receptivite("a or b");
    t.modif_actions({4, 0, 2});
    std::ostringstream os;
    // Passing model 3 makes the writer include "Type: 1".
    t.put_qel(os, 3);
    EXPECT_EQ(os.str(), "From: 0 To: 3 Type: 1 By: 1.5,-2 3,4 : 0.25 7 -1 \"a or b\" / 4 0 2");
}

// Numbers are written with six significant digits in fixed notation. For example, 1234567 rounds
// to 1234570 and 999999.5 to 1000000, 1e20 is spelled out in full, and -0, NaN and infinity are
// all written as 0.
TEST(QelWriter, CoordinatesNeverInScientificNotation) {
    const std::pair<double, const char*> cases[] = {
        {2.0, "2"},
        {1.5, "1.5"},
        {0.1, "0.1"},
        {-3.25, "-3.25"},
        {1234567.0, "1234570"},
        {999999.5, "1000000"},
        {0.00001, "0.00001"},
        {0.000123456789, "0.000123457"},
        {1e20, "100000000000000000000"},
        {-1.23456789e-10, "-0.000000000123457"},
        {123456.4, "123456"},
        {-0.0, "0"},
        {std::nan(""), "0"},
        {HUGE_VAL, "0"},
    };
    for (const auto& c : cases) {
        // The case value becomes the first of the two numbers after "By: :". Model 0 leaves out
        // "Type:".
        qel_tpen_transition t(0, 0, 0, {}, c.first, 0.0);
        std::ostringstream os;
        t.put_qel(os, 0);
        EXPECT_EQ(os.str(), String("From: 0 To: 0 By: : ") + c.second + " 0 0 \"\" / ") << c.first;
    }
}

// Each read of a written file writes the same text again.
TEST(QelWriter, RoundTripsAreStable) {
    for (const char* name : {"basic.qel", "synccharts.qel"}) {
        const String original = qel_test::read_file(fixtures + name);
        ASSERT_FALSE(original.empty()) << name;
        auto first = read_text(original, String("round_") + name);
        ASSERT_TRUE(first.file) << first.err;
        // Reusing the module name read from the fixture makes the Name line match the original.
        const String module = first.file->mon_nom_module();
        const String written = qel_text(*first.file, module);
        EXPECT_EQ(written, original) << name;  // the fixtures are in the writer's own form
        // Reading the written text back and writing it again proves that the writer's output
        // parses and reproduces itself.
        auto second = read_text(written, String("round2_") + name);
        ASSERT_TRUE(second.file) << second.err;
        EXPECT_EQ(qel_text(*second.file, module), written) << name;
    }
}

// Texts the writer does not produce itself come back stable after one write.
TEST(QelWriter, ForeignFormsSettleAfterOneWrite) {
    // The writer turns these inputs into its own form on the first write. Only the second write is
    // compared.
    const String texts[] = {
        // short header form, kind from a number above 3, encapsulation
        "Name: m : 7; Input: a: ; Output: o: bool; Local: l: int; Run: \"x\": y; Encapsulation: ;",
        // model 0 with transition kinds, which are not written back
        qel_test::short_header() + "Star: NS: \"s\" -0.0 1.25 : -1 : ; Transition: "
                                   "From: 0 To: 0 Type: 2 By: : 0 0 \"g\" / , "
                                   "From: -1 To: 0 By: : 0.000001 -12345678.9 3 \"h\" / ;",
        // long decimals, priorities out of the 32-bit range
        qel_test::short_header("pallido_model:") +
            "Star: NS: \"s\" 1.23456789 9.99999999; Transition: "
            "From: 0 To: 0 By: 0.00000012345678,1 : 0 0 99999999999 \"g\" / ;",
    };
    // n is advanced only at the second read, so both reads of one text share its index in their
    // file names.
    int n = 0;
    for (const String& text : texts) {
        auto first = read_text(text, "foreign" + std::to_string(n) + ".qel");
        ASSERT_TRUE(first.file) << text << first.err;
        const String once = qel_text(*first.file, "m");
        auto second = read_text(once, "foreign_again" + std::to_string(n++) + ".qel");
        ASSERT_TRUE(second.file) << once << second.err;
        EXPECT_EQ(qel_text(*second.file, "m"), once);
        // The model kind survives the round trip, including a kind given as a number above 3.
        EXPECT_EQ(second.file->mon_modele(), first.file->mon_modele());
    }
}

// Names that are keywords without their colon are written so that they read
// back as names.
TEST(QelWriter, KeywordNamesReadBack) {
    qel_tpen_fichier f;
    f.def_modele(0);
    // Each name matches a section or transition keyword without its colon, or c_assign. If a name
    // were read as a keyword, the inputs after it would be lost.
    for (const char* name : {"Name", "Type", "Input", "To", "From", "By", "NS", "FS", "c_assign"})
        f.add_fin_input(qel_declaration_variables("bool", name));
    // The external program's file and module names are also keywords, Output and Star.
    f.add_fin_progs_externes(qel_declaration_progs("p", "Output", "Star", {}, {}, {}));
    auto r = read_text(qel_text(f, "m"));
    ASSERT_TRUE(r.file) << r.err;
    // All nine names came back as inputs and none started a new section. The first and last are
    // checked by name.
    ASSERT_EQ(r.file->nbr_inputs(), 9);
    EXPECT_EQ(r.file->nom_input(0), "Name");
    EXPECT_EQ(r.file->nom_input(8), "c_assign");
    EXPECT_EQ(r.file->nom_fichier_prog_externe(0), "Output");
    EXPECT_EQ(r.file->nom_module_prog_externe(0), "Star");
}

}  // namespace

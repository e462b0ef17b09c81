// The run and declaration consistency checks.
#include <gtest/gtest.h>

#include "qel_test_util.h"

namespace {

using qel_test::read_text;
using qel_test::temp_path;
using qel_test::write_file;

using Signals = std::list<qel_declaration_variables>;

// A qel module file declaring those inputs and outputs (texts of the
// sections, e.g. "x: int").
String module_text(const String& inputs, const String& outputs) {
    // Builds a complete synccharts_model text in which only the Input and Output sections carry
    // content; every other section is present but empty, so the text reads as a whole module.
    return "Name: sub : synccharts_model:; Type: ; Input: " + inputs +
           "; Sensor: ; Output: " + outputs +
           "; Local: ; Variable: ; Run: ; Function: ; Constant: ; Pre: ; Action: ; Star: ; "
           "Transition: ;";
}

// A basic file object with one run of module `module` whose file is
// dir/file.qel, listing those inputs and outputs.
qel_tpen_fichier with_run(const String& dir, const String& file, const String& module,
                          const Signals& inputs, const Signals& outputs) {
    // The model is set before the run is added, because without def_modele the run check stops at
    // "Automaton Model undefined ..." instead of comparing signals, as the first RunCheck test
    // shows.
    qel_tpen_fichier f;
    f.def_modele(0);
    // The run takes the given inputs and outputs, with the list passed between them left empty.
    f.add_fin_progs_externes(qel_declaration_progs(dir, file, module, inputs, Signals(), outputs));
    return f;
}

// Runs the run check, keeping what it writes elsewhere than in the report.
int run_check(const qel_tpen_fichier& f, String& report, String* out = nullptr) {
    // Both streams are captured before the check and collected after it, so nothing it prints
    // reaches the test log; stdout is handed back through out when asked, and stderr is dropped.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int result = f.test_external_progs_io(report);
    const String o = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    if (out)
        *out = o;
    return result;
}

// A lone double quote, used to build expected reports in which names and paths appear between
// quotes.
const String dq = "\"";

TEST(RunCheck, NoRunAndUndefinedModel) {
    qel_tpen_fichier f;
    // The pre-filled report shows that the check overwrites it rather than appending: with no
    // model the result is 0 and the report holds only the undefined-model message.
    String report = "old";
    EXPECT_EQ(run_check(f, report), 0);
    EXPECT_EQ(report, "Automaton Model undefined ...");
    f.def_modele(0);
    // Once a model is set and no run is declared, nothing is compared, so the result is 1 and the
    // stale message is cleared.
    EXPECT_EQ(run_check(f, report), 1);
    EXPECT_EQ(report, "");
}

TEST(RunCheck, TypeMismatchIsReportedOnBothSides) {
    // Only the directory of the temporary path is kept; the run names its file without extension,
    // and the check opens dir/sub.qel, the file written here.
    const String dir = std::filesystem::path(temp_path("sub.qel")).parent_path().string();
    const String path = dir + "/sub.qel";
    write_file(path, module_text("x: int", ""));
    // The run says x is a bool input and the file says int, so both sides get a finding: the run's
    // entry "is not defined as such", the file's entry "is defined only in file" with a colon
    // after the path, then the closing hint line once.
    const auto f = with_run(dir, "sub", "Sub", {qel_declaration_variables("bool", "x")}, {});
    String report, out;
    EXPECT_EQ(run_check(f, report, &out), 0);
    EXPECT_EQ(report, "Input: " + dq + "x" + dq + " with type " + dq + "bool" + dq +
                          "\n is not defined as such in file:\n" + dq + path + dq + "\n\n" +
                          "Input: " + dq + "x" + dq + " with type " + dq + "int" + dq +
                          "\n is defined only in file:\n" + dq + path + dq + ":\n\n" +
                          "You have to probably update the IO/Run section ...");
    // Standard output receives one "reading" line with the full path of the file opened.
    EXPECT_EQ(out, "reading " + path + "\n");
}

TEST(RunCheck, SignalsMissingOnOneSide) {
    const String dir = std::filesystem::path(temp_path("m2.qel")).parent_path().string();
    const String path = dir + "/m2.qel";
    write_file(path, module_text("", "c: bool"));
    // Two inputs the file does not have, no output where the file has one.
    const auto f = with_run(dir, "m2", "M2",
                            {qel_declaration_variables("bool", "a"),
                             qel_declaration_variables("int", "b")},
                            {});
    String report;
    EXPECT_EQ(run_check(f, report), 0);
    // Findings from the run side come first, in its declaration order (a then b), then the file's
    // own extra signal c; a name missing entirely reads "is not defined in file", unlike the type
    // mismatch in the test above.
    EXPECT_EQ(report, "Input: " + dq + "a" + dq + " with type " + dq + "bool" + dq +
                          "\n is not defined in file:\n" + dq + path + dq + "\n\n" +
                          "Input: " + dq + "b" + dq + " with type " + dq + "int" + dq +
                          "\n is not defined in file:\n" + dq + path + dq + "\n\n" +
                          "Output: " + dq + "c" + dq + " with type " + dq + "bool" + dq +
                          "\n is defined only in file:\n" + dq + path + dq + ":\n\n" +
                          "You have to probably update the IO/Run section ...");

    // Matching signals give nothing.
    const auto g = with_run(dir, "m2", "M2", {}, {qel_declaration_variables("bool", "c")});
    // Declaring exactly the file's one output leaves nothing to report: the result is 1 and the
    // report, which still held the previous findings, is emptied.
    EXPECT_EQ(run_check(g, report), 1);
    EXPECT_EQ(report, "");
}

TEST(RunCheck, MissingOrUnreadableFilesAreFindings) {
    const String dir = std::filesystem::path(temp_path("good.qel")).parent_path().string();
    // Four runs cover the ways a file can fail: none on disk, a text cut off after "Input: ", a
    // directory named like a module file, and one well-formed file whose single input the run
    // matches.
    write_file(dir + "/good.qel", module_text("i: bool", ""));
    write_file(dir + "/broken.qel", "Name: broken : basic_model:; Input: ");
    std::filesystem::create_directories(dir + "/adir.qel");
    qel_tpen_fichier f;
    // The model number here is 3 rather than the 0 used elsewhere, and the file checks still run
    // with it.
    f.def_modele(3);
    const Signals none;
    const Signals i{qel_declaration_variables("bool", "i")};
    f.add_fin_progs_externes(qel_declaration_progs(dir, "absent", "A", none, none, none));
    f.add_fin_progs_externes(qel_declaration_progs(dir, "broken", "B", none, none, none));
    f.add_fin_progs_externes(qel_declaration_progs(dir, "adir", "C", none, none, none));
    f.add_fin_progs_externes(qel_declaration_progs(dir, "good", "G", i, none, none));
    String report;
    EXPECT_EQ(run_check(f, report), 0);
    String expected;
    // Each failing run gives one "not found or unreadable" block, in the order the runs were
    // added; each pair is split at the colon, so "broken:B" gives file broken and module B. The
    // good run adds nothing.
    for (const char* run : {"absent:A", "broken:B", "adir:C"}) {
        const String file = String(run).substr(0, String(run).find(':'));
        const String module = String(run).substr(String(run).find(':') + 1);
        expected += "used file " + dq + dir + "/" + file + ".qel" + dq + "\nto define " + dq +
                    module + dq + " run\nnot found or unreadable...\n\n";
    }
    // The hint closes the report once, after all findings, not after each one.
    expected += "You have to probably update the IO/Run section ...";
    EXPECT_EQ(report, expected);
}

// ---------------------------------------------------------------------------
// Names declared twice and pres

struct Declarations {
    // Aggregate order matters: the brace lists in the tests below fill inputs, outputs, locals,
    // variables, sensors, pres and constants in that order, which is not the order of the sections
    // in the text.
    String inputs, outputs, locals, variables, sensors, pres, constants;
};

// Builds a synccharts_model text from those sections with Run, Function, Action, Star and
// Transition left empty, and reads it; a read error is printed with the failed expectation, and
// ownership of the parsed object passes to the caller.
std::unique_ptr<qel_tpen_fichier> declared(const Declarations& d) {
    auto r = read_text("Name: m : synccharts_model:; Type: ; Input: " + d.inputs +
                       "; Sensor: " + d.sensors + "; Output: " + d.outputs +
                       "; Local: " + d.locals + "; Variable: " + d.variables +
                       "; Run: ; Function: ; Constant: " + d.constants + "; Pre: " + d.pres +
                       "; Action: ; Star: ; Transition: ;");
    EXPECT_TRUE(r.file) << r.err;
    return std::move(r.file);
}

TEST(DeclarationCheck, NamesInTwoFamilies) {
    String report = "old";
    qel_tpen_fichier undefined;
    // An object with nothing declared passes: the result is 1 and the report is emptied.
    EXPECT_EQ(undefined.test_exclusion_ES_et_coherence_type_definition_pre(report), 1);
    EXPECT_EQ(report, "");

    const auto f = declared({"n: bool, i: int", "n: bool", "", "", "", "", ""});
    EXPECT_EQ(f->test_exclusion_ES_et_coherence_type_definition_pre(report), 0);
    // Each finding begins with a line break, so a single finding yields a report that starts with
    // "\n".
    EXPECT_EQ(report, "\nSignal " + dq + "n" + dq + " is defined as input and output");

    // Every pair, in the order of the families; a name twice in one family
    // is not reported, and the types play no part.
    const auto g = declared({"a: bool, b: bool, c: bool, d: bool, e: bool, e: int",
                             "a: int, f: bool, g: bool, h: bool", "b: bool, f: bool, k: bool, l: bool",
                             "c: bool, g: bool, k: bool, p: bool", "d: bool, h: bool, l: bool, p: bool",
                             "e x ---, a y ---, q z ---, p w ---, l u ---, h v ---", ""});
    // The pre names (the first word of each pre) are matched against the other families; the
    // actual names x, y, z, w, u and v play no part, and q matches nothing. Because e appears
    // twice among the inputs, the input/pre finding for e is reported once per input entry.
    EXPECT_EQ(g->test_exclusion_ES_et_coherence_type_definition_pre(report), 0);
    // Families are compared in the order input, output, local, variable, sensor, pre, each against
    // every later one; for example, a appears as input, output and pre, which gives three
    // findings: input/output, input/pre and output/pre.
    const char* const expected[] = {
        "a\" is defined as input and output",    "a\" is defined as input and pre",
        "b\" is defined as input and local",     "c\" is defined as input and variable",
        "d\" is defined as input and sensor",    "e\" is defined as input and pre",
        "e\" is defined as input and pre",       "a\" is defined as output and pre",
        "f\" is defined as output and local",    "g\" is defined as output and variable",
        "h\" is defined as output and sensor",   "h\" is defined as output and pre",
        "k\" is defined as local and variable",  "l\" is defined as local and sensor",
        "l\" is defined as local and pre",       "p\" is defined as variables and sensor",
        "p\" is defined as variables and pre",   "h\" is defined as sensor and pre",
        "l\" is defined as sensor and pre",      "p\" is defined as sensor and pre",
    };
    String all;
    // Rebuilds the full report by putting "\nSignal \"" before each expected tail.
    for (const char* e : expected)
        all += "\nSignal \"" + String(e);
    EXPECT_EQ(report, all);
}

TEST(DeclarationCheck, Pres) {
    struct Case {
        Declarations d;
        String report;
    };
    // Constants are written as type, name and then the value in quotes; zero is an int and no is a
    // bool.
    const String ok_constant = "int zero \"0\", bool no \"false\"";
    const Case cases[] = {
        // A pure signal without constant, an int signal with an int constant.
        {{"s: pure, i: int", "", "", "", "", "ps s ---, pi i zero", ok_constant}, ""},
        // A pure signal with a constant.
        {{"s: pure", "", "", "", "", "ps s zero", ok_constant},
         "\nSignal \"s\" is a pure signal: no constant have to be associated to the signal \"ps\""},
        // No constant, or one that is not declared.
        {{"i: int", "", "", "", "", "pi i ---, pj i nothing", ok_constant},
         "\nUndefined constant about pre signal \"pi\" or signal \"i\" should be pure"
         "\nUndefined constant about pre signal \"pj\" or signal \"i\" should be pure"},
        // A constant of another type. The signal is searched among the
        // inputs, then the locals and the outputs: x is the input's.
        {{"x: bool", "o: int", "x: int, l: bool", "", "", "px x zero, po o no, pl l no",
          ok_constant},
         "\nSignal \"x\" is defined as input and local"
         "\nAbout the pre signal \"px\": Type \"int\" of the constant \"zero\" is not "
         "corresponding with the type \"bool\" of the signal \"x\""
         "\nAbout the pre signal \"po\": Type \"bool\" of the constant \"no\" is not "
         "corresponding with the type \"int\" of the signal \"o\""},
        // A pre of a variable, of a sensor or of a name declared nowhere.
        {{"", "", "", "v: int", "t: int", "pv v ---, pt t ---, pn nowhere ---", ""}, ""},
    };
    // In the fourth case the name clash is reported before the pre findings, and pl passes because
    // local l is bool like the constant no; in the fifth case, pres of a variable, a sensor or an
    // undeclared name produce nothing.
    for (const Case& c : cases) {
        const auto f = declared(c.d);
        String report;
        // The expected result follows the report: 1 when nothing is found, 0 otherwise.
        EXPECT_EQ(f->test_exclusion_ES_et_coherence_type_definition_pre(report),
                  c.report.empty() ? 1 : 0);
        EXPECT_EQ(report, c.report);
    }
}

}  // namespace

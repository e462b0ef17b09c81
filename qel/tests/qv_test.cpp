// The qv writer.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "qel_test_util.h"

namespace {

using qel_test::read_file;
using qel_test::read_text;
using qel_test::temp_path;

// The qv text of a file object, and what the writer wrote on stderr.
String qv_text(const qel_tpen_fichier& f, const String& module, String* err = nullptr) {
    // put_qv takes a path, not a stream, so the text is written to one fixed file in this
    // process's temporary directory and read back from it; each call overwrites the output of the
    // previous one.
    const String path = temp_path("out.qv");
    // Capture starts before put_qv so its warnings are collected, and ends before the file is read
    // back, so the returned text holds only what the writer put in the file.
    testing::internal::CaptureStderr();
    // A refused export only marks the test failed; the function still returns whatever the file
    // holds at that path.
    EXPECT_TRUE(f.put_qv(path, module));
    const String e = testing::internal::GetCapturedStderr();
    // Stderr is captured even when the caller passes no pointer, so the writer's warnings never
    // reach the test log.
    if (err)
        *err = e;
    return read_file(path);
}

// Writes any element that has a stream put_qv, such as the declaration types below, and returns
// the text it wrote.
template <class T>
String qv_of(const T& element) {
    std::ostringstream os;
    element.put_qv(os);
    return os.str();
}

// One synccharts file traced end to end. The From: -1 transition becomes "initial->", kind 1
// prints "strong->" and kind 0 "weak->". The FS state is marked "final", the pure input b loses
// its type, and the priority 1 is printed after the source name. Action 0 ("o") follows "/" on
// state S0 and on the second transition. The guard "b and x>2" gets a "value:" prefix while "a"
// does not. States print coordinates with one decimal (<10.0,20.0>), transitions without (<5,5>).
TEST(QvWriter, WorkedExample) {
    const auto r = read_text(
        "Name: x : synccharts_model:; Type: ; Input: a: bool, b: pure; Sensor: ; "
        "Output: o: bool; Local: ; Variable: ; Run: ; Function: ; Constant: ; Pre: ; "
        "Action: \"o\"; Star: NS: \"S0\" 10 20 : -1 : 0, FS: \"S1\" 30 20; "
        "Transition: From: -1 To: 0 Type: 1 By: : 5 5 0 \"a\" / , "
        "From: 0 To: 1 Type: 0 By: : 20 15 1 \"b and x>2\" / 0;");
    // ASSERT rather than EXPECT, because a refused read leaves a null file that the next line
    // dereferences.
    ASSERT_TRUE(r.file) << r.err;
    String err;
    // Empty sections (Sensor, Local, Pre) are left out of the module; the header line keeps a
    // trailing space after "m :".
    EXPECT_EQ(qv_text(*r.file, "m", &err),
              "module m : \n"
              "Input:\n"
              "a: bool,\n"
              "b\n"
              ";\n"
              "Output:\n"
              "o: bool\n"
              ";\n"
              "automaton\n"
              "state: S0 / o geometry: <10.0,20.0> 1.0; \n"
              "state: S1 final geometry: <30.0,20.0> 1.0; \n"
              "\n"
              "transition:\n"
              "initial->  [a]  strong-> S0 geometry: <5,5>; \n"
              "S0 1  [value:b and x>2] / o weak-> S1 geometry: <20,15>; \n"
              "end\n"
              "\n");
    // A file with an initial transition exports with nothing on stderr, unlike the
    // SectionsAndMissingInitialTransition case below.
    EXPECT_EQ(err, "");
}

// The constant form depends on which of the six value slots are non-empty: slot 4 alone prints
// ":lustre=", slot 0 alone prints ":=", and slots 0 and 1 together print ":default=" then ":c=".
TEST(QvWriter, DeclarationTexts) {
    String values[6];
    values[4] = "true";
    EXPECT_EQ(qv_of(qel_declaration_constants("bool", "t", values)), "bool t :lustre= \"true\"");
    values[4] = "";
    values[0] = "0";
    EXPECT_EQ(qv_of(qel_declaration_constants("int", "z", values)), "int z := \"0\"");
    // Slot 0 still holds "0" from the previous case, so this checks the pair form, not slot 1
    // alone.
    values[1] = "4";
    EXPECT_EQ(qv_of(qel_declaration_constants("int", "N", values)),
              "int N :default= \"0\" :c= \"4\"");
    // An empty type writes nothing to the stream and reports the quoted type and name on stderr
    // instead.
    testing::internal::CaptureStderr();
    EXPECT_EQ(qv_of(qel_declaration_constants("", "N", values)), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "internal definition constant error: \"\",\"N\"\n");

    // Only the type "pure" drops the ": type" part; an empty type still prints ": ".
    EXPECT_EQ(qv_of(qel_declaration_variables("pure", "s")), "s");
    EXPECT_EQ(qv_of(qel_declaration_variables("int", "s")), "s: int");
    EXPECT_EQ(qv_of(qel_declaration_variables("", "s")), "s: ");
    // A third part of "---" means no third part; any other value follows " $ ".
    EXPECT_EQ(qv_of(qel_declaration_pres("p", "a", "---")), "p : a");
    EXPECT_EQ(qv_of(qel_declaration_pres("p", "a", "k")), "p : a $ k");
    const std::list<qel_declaration_variables> none;
    // With empty input, sensor and output lists, a run is only its quoted path, file name and
    // module.
    EXPECT_EQ(qv_of(qel_declaration_progs("lib/x", "f", "M", none, none, none)),
              "\"lib/x\": f: M");

    // These results match the transition cases below: "x >= 3" is written with a "value:" prefix
    // and "a and b" is written without one.
    EXPECT_TRUE(data_QV_expression("x >= 3"));
    EXPECT_TRUE(data_QV_expression("#a"));
    EXPECT_TRUE(data_QV_expression("a != b"));
    EXPECT_FALSE(data_QV_expression("a and b"));
}

// State and transition writers called directly, with one run whose module is "M" and two actions
// named "x" and "y".
TEST(QvWriter, StatesAndTransitions) {
    const std::list<qel_declaration_variables> none;
    const qel_declaration_progs runs[] = {qel_declaration_progs("p", "f", "M", none, none, none)};
    const String actions[] = {"x", "y"};
    struct StateCase {
        int kind;
        double x, y;
        qel_run_instance run;
        std::list<int> actions;
        String text;
    };
    // Worked cases: kind 2 adds "final"; a run instance adds "run M", with its renaming text in
    // brackets only when that text is non-empty; actions {1, 0} print "y,x" in list order. Whole
    // coordinates print with ".0", and 1e6 prints as "1e+06".
    const StateCase states[] = {
        {1, 10, 20, qel_run_instance(), {}, "state: S geometry: <10.0,20.0> 1.0;"},
        // Coordinates that are not whole numbers stay numbers.
        {1, 1.5, -0.25, qel_run_instance(), {}, "state: S geometry: <1.5,-0.25> 1.0;"},
        {1, -3, 1e6, qel_run_instance(), {}, "state: S geometry: <-3.0,1e+06> 1.0;"},
        {2, 0, 0, qel_run_instance(0, "x\\y"), {1, 0},
         "state: S final run M[x\\y] / y,x geometry: <0.0,0.0> 1.0;"},
        {1, 0, 0, qel_run_instance(0, ""), {}, "state: S run M geometry: <0.0,0.0> 1.0;"},
    };
    for (const StateCase& c : states) {
        const String name = "S";
        const qel_tpen_etat s(c.kind, &name, c.x, c.y, c.run, &c.actions);
        std::ostringstream os;
        // Counts 1 and 2 match the run and action tables, so every index in the cases is in range.
        s.put_qv(os, runs, 1, actions, 2);
        EXPECT_EQ(os.str(), c.text);
    }

    // The two-entry table resolves state 0 to "S1" and state 1 to "S2" in the transition texts.
    const String n0 = "S1", n2 = "S2";
    const qel_tpen_etat table[] = {qel_tpen_etat(1, &n0, 0, 0, qel_run_instance(), nullptr),
                                   qel_tpen_etat(1, &n2, 0, 0, qel_run_instance(), nullptr)};
    struct TransitionCase {
        int source, target, kind, priority;
        String guard;
        std::list<int> actions;
        String text, err;
    };
    // Traced: priority -1 prints "other", 0 prints nothing and 3 prints "3". Kind 1 is "strong->"
    // and kind 3 "normalterm->". Source -1 is "initial->", and target -1 puts "final->" at the
    // front with no arrow after the guard. Kind 2 (suspend) and kind 7 each warn; kind 7 also
    // drops the space before the target. The position arguments 1.5 and 2 print as "<1.5,2>".
    const TransitionCase transitions[] = {
        {0, 1, 1, -1, "a and b", {}, "S1 other  [a and b]  strong-> S2 geometry: <1.5,2>;", ""},
        {0, 1, 3, 0, "x >= 3", {0, 1},
         "S1  [value:x >= 3] / x,y normalterm-> S2 geometry: <1.5,2>;", ""},
        {1, -1, 1, 0, "1", {}, "final-> S2  [1]  geometry: <1.5,2>;", ""},
        {-1, -1, 1, 0, "", {}, "initial-> final->  []  geometry: <1.5,2>;", ""},
        {0, 0, 2, 3, "s", {}, "S1 3  [s]  -> S1 geometry: <1.5,2>;",
         "Warning in  qel_tpen_transition::put_qv(): a suspend transition is not exportable in "
         "qv format ...\n"},
        {0, 0, 7, 0, "s", {}, "S1  [s]  ->S1 geometry: <1.5,2>;",
         "Warning in  qel_tpen_transition::put_qv(): found abnormal transition ...\n"},
    };
    for (const TransitionCase& c : transitions) {
        const qel_tpen_transition t(c.source, c.target, c.kind, 1.5, 2, c.priority, c.guard,
                                    c.actions);
        std::ostringstream os;
        testing::internal::CaptureStderr();
        t.put_qv(os, table, 2, actions, 2);
        // Stderr is compared exactly, so an empty expected text also proves that normal kinds
        // print no warning.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
        EXPECT_EQ(os.str(), c.text);
    }
}

// Type, Function and Constant put a "data:" block before the module, with functions listed under
// "Method:" and the constant in ":=" form. Runs are separated by ";" and the last one is closed by
// ";" on its own line. A transition without Type: prints "weak->". There is no From: -1
// transition, so the writer warns but still writes the file and returns true.
TEST(QvWriter, SectionsAndMissingInitialTransition) {
    const auto r = read_text(
        "Name: x : basic_model:; Type: t; Input: ; Sensor: ; Output: ; Local: ; Variable: ; "
        "Run: \"p\": f: M: Input: ; Sensor: ; Output: ; , \"q\": g: N: Input: ; Sensor: ; Output: ; ; "
        "Function: int f(int), bool g(); Constant: int k \"1\"; Pre: ; Action: ; "
        "Star: NS: \"A\" 0 0; Transition: From: 0 To: 0 By: : 0 0 0 \"1\" / ;");
    ASSERT_TRUE(r.file) << r.err;
    String err;
    EXPECT_EQ(qv_text(*r.file, "m", &err),
              "data:\n"
              "Type: t;\n"
              "Method:\n"
              "  int f(int);\n"
              "  bool g();\n"
              "Constant:\n"
              "  int k := \"1\";\n"
              "end data\n"
              "\n"
              "module m : \n"
              "Run:\n"
              "\"p\": f: M;\n"
              "\"q\": g: N\n"
              ";\n"
              "automaton\n"
              "state: A geometry: <0.0,0.0> 1.0; \n"
              "\n"
              "transition:\n"
              "A  [1]  weak-> A geometry: <0,0>; \n"
              "end\n"
              "\n");
    EXPECT_EQ(err, "WARNING: No initial transition found!\n\nqv code generation will be incomplete ...\n");
}

// A pallido model with locals and pres. "Local: " and "Pre: " keep a space after the colon and are
// followed by a blank line; "po o ---" prints as "po : o" and "pl l k" as "pl : l $ k". With no
// states, the automaton keeps only its empty "transition:" part.
TEST(QvWriter, LocalsAndPresOfOneAutomaton) {
    const auto r = read_text(
        "Name: x : pallido_model:; Type: ; Input: ; Sensor: ; Output: o: int; "
        "Local: l: bool, m: pure; Variable: ; Run: ; Function: ; Constant: ; "
        "Pre: po o ---, pl l k; Action: ; Star: ; Transition: ;");
    ASSERT_TRUE(r.file) << r.err;
    String err;
    EXPECT_EQ(qv_text(*r.file, "m", &err),
              "module m : \n"
              "Output:\n"
              "o: int\n"
              ";\n"
              "Local: \n"
              "l: bool,\n"
              "m\n"
              ";\n"
              "\n"
              "Pre: \n"
              "po : o,\n"
              "pl : l $ k\n"
              ";\n"
              "\n"
              "automaton\n"
              "\n"
              "transition:\n"
              "end\n"
              "\n");
}

// Worked identifiers: each character of "A -> B; end" that is not allowed becomes "_", giving
// "A____B__end". The second "S" becomes "S_2", the word "final" becomes "final_2", and "1st"
// becomes "s_1st". Transitions use the same identifiers as their states.
TEST(QvWriter, StateNamesAreIdentifiers) {
    // Free-text names, two states of one name, a qv word and a name that
    // begins with a digit; each is written under one identifier everywhere.
    const auto r = read_text(
        "Name: x : synccharts_model:; Type: ; Input: a: pure; Sensor: ; Output: ; Local: ; "
        "Variable: ; Run: ; Function: ; Constant: ; Pre: ; Action: ; "
        "Star: NS: \"A -> B; end\" 0 0, NS: \"S\" 1 0, NS: \"S\" 2 0, FS: \"final\" 3 0, "
        "NS: \"1st\" 4 0; "
        "Transition: From: -1 To: 0 Type: 1 By: : 0 0 0 \"a\" / , "
        "From: 0 To: 1 Type: 1 By: : 0 0 0 \"a\" / , From: 1 To: 2 Type: 1 By: : 0 0 0 \"a\" / , "
        "From: 2 To: 3 Type: 1 By: : 0 0 0 \"a\" / , From: 3 To: 4 Type: 1 By: : 0 0 0 \"a\" / ;");
    ASSERT_TRUE(r.file) << r.err;
    EXPECT_EQ(qv_text(*r.file, "m"),
              "module m : \n"
              "Input:\n"
              "a\n"
              ";\n"
              "automaton\n"
              "state: A____B__end geometry: <0.0,0.0> 1.0; \n"
              "state: S geometry: <1.0,0.0> 1.0; \n"
              "state: S_2 geometry: <2.0,0.0> 1.0; \n"
              "state: final_2 final geometry: <3.0,0.0> 1.0; \n"
              "state: s_1st geometry: <4.0,0.0> 1.0; \n"
              "\n"
              "transition:\n"
              "initial->  [a]  strong-> A____B__end geometry: <0,0>; \n"
              "A____B__end  [a]  strong-> S geometry: <0,0>; \n"
              "S  [a]  strong-> S_2 geometry: <0,0>; \n"
              "S_2  [a]  strong-> final_2 geometry: <0,0>; \n"
              "final_2  [a]  strong-> s_1st geometry: <0,0>; \n"
              "end\n"
              "\n");
    // The file object keeps its names.
    EXPECT_EQ(r.file->ma_table_etats()[0].un_nom(), "A -> B; end");

    // Two components: the component modules use the same identifiers.
    r.file->sup_transition(2);
    // Removing transition 2 (S to S_2) splits the states into two components, {A, S} and {S_2,
    // final_2, 1st}; the two finds check one transition inside each component.
    r.file->update_simple_connexite();
    const String two = qv_text(*r.file, "m");
    EXPECT_NE(two.find("A____B__end  [a]  strong-> S geometry"), String::npos) << two;
    EXPECT_NE(two.find("S_2  [a]  strong-> final_2 geometry"), String::npos) << two;
}

// Each case makes one name a non-identifier: a leading digit ("1a", "2o"), a qv word ("Input",
// "state") or a module name containing ";" and a line break. The read accepts all of them, so only
// put_qv refuses.
TEST(QvWriter, RefusesNamesThatAreNotIdentifiers) {
    const struct {
        const char *inputs, *outputs, *locals, *pres, *module, *message;
    } cases[] = {
        {"1a: pure", "", "", "", "m", "the signal \"1a\" is not a qv identifier"},
        {"", "Input : bool", "", "", "m", "the signal \"Input\" is not a qv identifier"},
        {"", "", "state: pure", "", "m", "the signal \"state\" is not a qv identifier"},
        {"", "o: bool", "", "2o o ---", "m", "the pre \"2o\" is not a qv identifier"},
        {"a: pure", "", "", "", "m;\nend", "the module name \"m;\nend\" is not a qv identifier"},
    };
    for (const auto& c : cases) {
        const auto r = read_text(String("Name: x : synccharts_model:; Type: ; Input: ") + c.inputs +
                                 "; Sensor: ; Output: " + c.outputs + "; Local: " + c.locals +
                                 "; Variable: ; Run: ; Function: ; Constant: ; Pre: " + c.pres +
                                 "; Action: ; Star: ; Transition: ;");
        ASSERT_TRUE(r.file) << r.err << c.message;
        const String path = temp_path("refused.qv");
        // The file is removed first, so the exists check after a refusal shows that put_qv created
        // nothing, not that an earlier case left nothing behind.
        std::filesystem::remove(path);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(r.file->put_qv(path, c.module));
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  String("ERROR: ") + c.message + "; the file " + path + " is not written\n");
        // A refused export creates no file at all, not even an empty one.
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

// A default file object is used, so only the opening of the path can fail: the directory does not
// exist.
TEST(QvWriter, WritesAFileItCannotOpenAsAFailure) {
    qel_tpen_fichier f;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(f.put_qv(temp_path("no/such/dir/x.qv"), "m"));
    const String err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("ERROR: cannot write the file "), String::npos);
}

}  // namespace

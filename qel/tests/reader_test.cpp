// The qel reader: header forms and their defaults, values of the items,
// the syntax error messages, the trace log, and the index checks.
#include <gtest/gtest.h>

#include <climits>

#include "qel_test_util.h"

namespace {

using qel_test::read_text;
using qel_test::short_header;

// The header sections between Name and Pre, in full order. Tests append Pre, Action or neither to
// pick the header form. The local "l: " has an empty type.
const String full_sections =
    "Type: bool, int; Input: a: bool; Sensor: s: int; Output: o: bool, p: int; Local: l: ; "
    "Variable: v: int; Run: ; Function: bool f(int, int); Constant: int c \"1\"; ";

// The short header followed by Encapsulation reads with no stderr: model 0, the encapsulation flag
// set to 1, and every table empty.
TEST(QelReader, MinimalEncapsulatedFile) {
    const auto r = read_text(short_header() + "Encapsulation: ;");
    ASSERT_TRUE(r.file) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.file->mon_modele(), 0);
    EXPECT_EQ(r.file->mon_nom_module(), "m");
    EXPECT_EQ(r.file->encapsulated(), 1);
    EXPECT_EQ(r.file->nbr_etats(), 0);
    EXPECT_EQ(r.file->nbr_inputs() + r.file->nbr_outputs() + r.file->nbr_locals() +
                  r.file->nbr_progs_externes() + r.file->nbr_types() + r.file->nbr_actions(),
              0);
}

// Four header forms: full, without Pre (trace rule 2,2), without Pre and Action (rule 2,3, actions
// built from outputs), and short (rule 2,4, see TraceOfAMinimalFile).
TEST(QelReader, HeaderForms) {
    const String body = "Star: ; Transition: ;";
    // Full form: pres and actions as given.
    auto full = read_text("Name: m : synccharts_model:; " + full_sections +
                          "Pre: q o ---, r o c; Action: \"x\"; " + body);
    ASSERT_TRUE(full.file) << full.err;
    EXPECT_EQ(full.file->nbr_types(), 2);
    // Two type names are read, but type_local(0) is the type of local "l", which was given none.
    EXPECT_EQ(full.file->type_local(0), "");
    EXPECT_EQ(full.file->nbr_actions(), 1);
    const String full_text = qel_test::qel_text(*full.file);
    // The writer puts each list item on its own line, with a comma after all but the last and ";"
    // alone on the closing line. Function arguments lose their space: "int, int" becomes
    // "int,int".
    EXPECT_NE(full_text.find("Pre:\nq o ---,\nr o c\n;"), String::npos) << full_text;
    EXPECT_NE(full_text.find("Sensor:\ns: int\n;"), String::npos);
    EXPECT_NE(full_text.find("Variable:\nv: int\n;"), String::npos);
    EXPECT_NE(full_text.find("Function:\nbool f(int,int)\n;"), String::npos);

    // Without Pre: no pres.
    auto no_pre = read_text("Name: m : synccharts_model:; " + full_sections + "Action: \"x\"; " + body);
    ASSERT_TRUE(no_pre.file) << no_pre.err;
    EXPECT_EQ(no_pre.err, "");
    // A missing Pre section is written back as an empty "Pre:" section.
    EXPECT_NE(qel_test::qel_text(*no_pre.file).find("Pre:\n;"), String::npos);
    EXPECT_NE(no_pre.log.find("2,2 --> entete et table bdd cree version anterieur a 3.6.0\n"),
              String::npos);

    // Without Pre and Action: the actions are the output names.
    auto no_action = read_text("Name: m : synccharts_model:; " + full_sections + body);
    ASSERT_TRUE(no_action.file);
    EXPECT_EQ(no_action.err, "Construction de la table des actions a partir de celle des outputs...\n");
    ASSERT_EQ(no_action.file->nbr_actions(), 2);
    EXPECT_EQ(no_action.file->action(0), "o");
    EXPECT_EQ(no_action.file->action(1), "p");
    EXPECT_NE(no_action.log.find("2,3 --> entete et table bdd cree syntaxe anterieure a 1.3.0\n"),
              String::npos);

    // Short form.
    auto short_form = read_text("Name: m : 3; Input: a: ; Output: o: bool; Local: ; Run: ; " + body);
    ASSERT_TRUE(short_form.file);
    EXPECT_EQ(short_form.file->mon_modele(), 4);
    EXPECT_EQ(short_form.file->type_input(0), "");
    EXPECT_EQ(short_form.file->nbr_actions(), 0);
    EXPECT_EQ(short_form.file->nbr_types(), 0);
}

// Keywords map to 0 to 3. Numbers 0 to 3 map to 0, 2, 3 and 4, and any other number is kept as it
// is, so -3 stays -3. A number above INT32_MAX, such as 99999999999, becomes INT32_MAX.
TEST(QelReader, ModelKinds) {
    const std::pair<const char*, int> cases[] = {
        {"basic_model:", 0}, {"par_automata_model:", 1}, {"pallido_model:", 2},
        {"synccharts_model:", 3}, {"0", 0}, {"1", 2}, {"2", 3}, {"3", 4}, {"-3", -3},
        {"2147483647", INT32_MAX}, {"99999999999", INT32_MAX}};
    for (const auto& c : cases) {
        auto r = read_text(short_header(c.first) + "Encapsulation: ;");
        ASSERT_TRUE(r.file) << c.first;
        EXPECT_EQ(r.file->mon_modele(), c.second) << c.first;
    }
}

// Of the two c_assign values the last ("3") is kept. The writer orders assigns as vhdl, nusmv,
// lustre, esterel whatever their input order.
TEST(QelReader, Constants) {
    auto r = read_text("Name: m : basic_model:; Type: ; Input: ; Sensor: ; Output: ; Local: ; "
                       "Variable: ; Run: ; Function: ; Constant: int c \"1\" c_assign: \"2\" "
                       "c_assign: \"3\", bool d esterel_assign: \"true\" vhdl_assign: \"'1'\" "
                       "nusmv_assign: \"TRUE\" lustre_assign: \"true\"; Pre: ; Action: ; "
                       "Star: ; Transition: ;");
    ASSERT_TRUE(r.file) << r.err;
    const String text = qel_test::qel_text(*r.file);
    EXPECT_NE(text.find("int c \"1\" c_assign: \"3\",\n"), String::npos) << text;
    EXPECT_NE(text.find("bool d vhdl_assign: \"'1'\" nusmv_assign: \"TRUE\" lustre_assign: "
                        "\"true\" esterel_assign: \"true\"\n"),
              String::npos)
        << text;
}

// Traced run forms: "a/b/c" with only a module splits at the last "/" into path "a/b" and file
// "c"; "nopath" has no "/" and gets an empty file name; "p": f: gives the file name directly; the
// fourth run also carries input, sensor and output lists.
TEST(QelReader, Runs) {
    auto r = read_text("Name: m : pallido_model:; Type: ; Input: ; Sensor: ; Output: ; Local: ; "
                       "Variable: ; Run: \"a/b/c\": m1, \"nopath\": m2, \"p\": f: m3, "
                       "\"q\": g: m4: Input: i: bool; Sensor: s: ; Output: o: bool, o2: int; ; "
                       "Function: ; Constant: ; Pre: ; Action: ; Star: ; Transition: ;");
    ASSERT_TRUE(r.file) << r.err;
    const qel_tpen_fichier& f = *r.file;
    ASSERT_EQ(f.nbr_progs_externes(), 4);
    const char* expected[4][3] = {
        {"a/b", "c", "m1"}, {"nopath", "", "m2"}, {"p", "f", "m3"}, {"q", "g", "m4"}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(f.chemin_prog_externe(i), expected[i][0]);
        EXPECT_EQ(f.nom_fichier_prog_externe(i), expected[i][1]);
        EXPECT_EQ(f.nom_module_prog_externe(i), expected[i][2]);
    }
    // The copy keeps run 3's own lists: two outputs and the input "i".
    qel_tpen_fichier copy(f);
    EXPECT_EQ(copy.ma_table_progs_externes()[3].my_outputs_list().size(), 2u);
    EXPECT_EQ(copy.ma_table_progs_externes()[3].my_inputs_list().front().nom(), "i");
    // "REGLE FINIE" follows the one-element run list only.
    EXPECT_NE(r.log.find("15,2 --> liste run a un element\nREGLE FINIE\n"), String::npos);
    // Counting every "REGLE FINIE" shows it appears once, so it belongs to rule 15,2 and not to
    // the other run rules such as 16,3.
    size_t n = 0;
    for (size_t p = r.log.find("REGLE FINIE"); p != String::npos; p = r.log.find("REGLE FINIE", p + 1))
        ++n;
    EXPECT_EQ(n, 1u);
}

TEST(QelReader, StatesAndTransitions) {
    auto r = read_text(
        short_header("synccharts_model:") +
        "Star: NS: \"a\" 3 3.5, FS: \"\" -2 1. : -1 : , NS: \"c\" 01.5 -0.5 : 0 \"x\\y\" : ; "
        "Transition: From: -1 To: 0 By: : 1 2 \"g\nh\" / , "
        "From: 0 To: 1 Type: 2 By: 1,2 3.5,4 : 0 0 -1 \"\" / , "
        "From: 1 To: 2 Type: 3 By: : 0 0 \"x\" / , "
        "From: 2 To: -1 By: : 0 0 7 \"y\" / ;");
    // The short header declares no runs, so state 2's run 0 is out of range and the read fails.
    ASSERT_FALSE(r.file) << "run 0 does not exist";
    EXPECT_EQ(r.err.find("index out of range"), 0u) << r.err;

    // The same body read with one run. It shows that a quoted guard keeps its line break and that
    // "By: 1,2 3.5,4" gives the position list {1, 2, 3.5, 4}.
    auto ok = read_text(
        "Name: m : synccharts_model:; Input: ; Output: ; Local: ; Run: \"p\": f: mod; "
        "Star: NS: \"a\" 3 3.5, FS: \"\" -2 1. : -1 : , NS: \"c\" 01.5 -0.5 : 0 \"x\\y\" : ; "
        "Transition: From: -1 To: 0 By: : 1 2 \"g\nh\" / , "
        "From: 0 To: 1 Type: 2 By: 1,2 3.5,4 : 0 0 -1 \"\" / , "
        "From: 1 To: 2 Type: 3 By: : 0 0 \"x\" / , "
        "From: 2 To: -1 By: : 0 0 7 \"y\" / ;");
    ASSERT_TRUE(ok.file) << ok.err;
    const qel_tpen_etat* s = ok.file->ma_table_etats();
    EXPECT_EQ(s[0].ma_posx(), 3.0);
    EXPECT_EQ(s[0].ma_posy(), 3.5);
    EXPECT_EQ(s[0].mon_ident_run(), -1);
    EXPECT_TRUE(s[0].mes_actions().empty());
    EXPECT_EQ(s[1].convert_type(), "FS");
    EXPECT_EQ(s[1].ma_posx(), -2.0);
    EXPECT_EQ(s[1].ma_posy(), 0.0);  // "1." is refused: 0
    EXPECT_EQ(s[2].ma_posx(), 0.0);  // "01.5" is refused: 0
    EXPECT_EQ(s[2].ma_posy(), -0.5);
    EXPECT_EQ(s[2].mes_renomages_param_run(), "x\\y");

    const qel_tpen_transition* t = ok.file->ma_table_transitions();
    EXPECT_EQ(t[0].ma_receptivite(), "g\nh");
    EXPECT_EQ(t[0].mon_type_trans(), 0);  // no Type: gives 0
    EXPECT_EQ(t[0].ma_priorite(), 0);     // no priority gives 0
    EXPECT_EQ(t[1].mon_type_trans(), 2);
    EXPECT_EQ(t[1].ma_priorite(), -1);
    EXPECT_EQ(t[1].liste_positions(), (std::list<double>{1, 2, 3.5, 4}));
    EXPECT_EQ(t[3].ma_priorite(), 7);
    // Lists rebuilt and components computed after the read.
    EXPECT_EQ(s[1].mes_transitions_pre(), (std::list<int>{1}));
    EXPECT_EQ(s[1].mes_transitions_post(), (std::list<int>{2}));
    EXPECT_EQ(ok.file->composantes_connexes(), (std::list<std::list<int>>{{0, 1, 2}}));
    EXPECT_DOUBLE_EQ(s[2].mon_diametre(), 1.0);
}

// Each bad text must give exactly the parser's message, then the loading error naming the file,
// and nothing more on stderr.
TEST(QelReader, SyntaxErrorMessages) {
    const String decl = "Name: m : basic_model:; Type: ; Input: ; Sensor: ; Output: ; Local: ; "
                        "Variable: ; Run: ; Function: ; Constant: ;";
    // "1.5e3" is read as a WORD, not a number. When four or fewer tokens are expected, they are
    // listed joined by "or".
    const std::pair<String, String> cases[] = {
        {"", "syntax error, unexpected $end, expecting NAME_TOKEN"},
        {"counter : basic_model:;", "syntax error, unexpected WORD_TOKEN, expecting NAME_TOKEN"},
        {"Name: m basic_model:;",
         "syntax error, unexpected BASIC_MODEL_TOKEN, expecting DEUX_POINTS_TOKEN"},
        {"Name: m : basic_model:; Input: a b;",
         "syntax error, unexpected WORD_TOKEN, expecting DEUX_POINTS_TOKEN"},
        {short_header() + "Star: ; Transition: ; extra",
         "syntax error, unexpected WORD_TOKEN, expecting $end"},
        {short_header() + "Star: NS: \"a\" 1.5e3 1; Transition: ;",
         "syntax error, unexpected WORD_TOKEN, expecting NUMBER_TOKEN or DNUMBER_TOKEN"},
        // The header without Pre and Action could end here, but the word
        // is refused before that header is reduced (no message of its own),
        // and every section that may follow is expected.
        {decl + " x", "syntax error, unexpected WORD_TOKEN, expecting PRE_TOKEN or "
                      "ACTION_TOKEN or STAR_TOKEN or ENCAPSULATION_TOKEN"},
        // Expected tokens in ascending code order.
        {short_header() + "Star: ; Transition: From: 0 To: 0 By: x",
         "syntax error, unexpected WORD_TOKEN, expecting DEUX_POINTS_TOKEN or NUMBER_TOKEN or "
         "DNUMBER_TOKEN"},
        // Five or more: the expected tokens are not listed.
        {"Name: m : ;", "syntax error, unexpected POINT_VIRGULE_TOKEN"},
        {short_header() + "Star: ; Transition: From: 0 To: 0 By: : 0 0 \"g\" ;",
         "syntax error, unexpected POINT_VIRGULE_TOKEN, expecting SLASH_TOKEN"},
        {short_header() + "Star: ; Transition: From: 0 To: 0 By: : 0 0 \"g\"",
         "syntax error, unexpected $end, expecting SLASH_TOKEN"},
        {"Name: m : basic_model:; Type: bool int;",
         "syntax error, unexpected WORD_TOKEN, expecting VIRGULE_TOKEN or POINT_VIRGULE_TOKEN"},
        {short_header() + "Star: NS: \"a\" 1 1 : -1 : 1 2 x; Transition: ;",
         "syntax error, unexpected WORD_TOKEN, expecting VIRGULE_TOKEN or POINT_VIRGULE_TOKEN or "
         "NUMBER_TOKEN"},
    };
    for (const auto& c : cases) {
        const auto r = read_text(c.first, "syntax.qel");
        EXPECT_FALSE(r.file) << c.first;
        EXPECT_EQ(r.err, c.second + "\nERROR about loading file : " +
                             qel_test::temp_path("syntax.qel") + "\n")
            << c.first;
    }
}

// A missing file prints "reading <path>" on stdout and "FILE NOT FOUND !" on stderr. Its log file
// is emptied, not removed, so an old trace cannot pass for this read.
TEST(QelReader, MissingFileStillEmptiesTheLog) {
    const String path = qel_test::temp_path("absent.qel");
    std::filesystem::remove(path);
    qel_test::write_file(path + ".log", "old trace");
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(parse(path), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "reading " + path + "\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "FILE NOT FOUND !\n");
    EXPECT_TRUE(std::filesystem::exists(path + ".log"));
    EXPECT_EQ(qel_test::read_file(path + ".log"), "");
}

// A directory at the path gives the same message as a missing file.
TEST(QelReader, DirectoryIsNoFile) {
    const String path = qel_test::temp_path("directory.qel");
    std::filesystem::create_directories(path);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(parse(path), nullptr);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "FILE NOT FOUND !\n");
}

// A read error ends the input and fails the read instead of ending the process.
TEST(QelReader, ReadErrorFailsTheRead) {
    const String path = "/proc/self/mem";  // opens, but reading at offset 0 fails
    // Skipped where /proc is absent, because the failing read needs that file.
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no " << path;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(parse(path), nullptr);
    testing::internal::GetCapturedStdout();
    const String err = testing::internal::GetCapturedStderr();
    // The read error is reported, then the usual loading error, so a read failure takes the same
    // path as a syntax error.
    EXPECT_NE(err.find("ERROR: cannot read /proc/self/mem\nERROR about loading file : /proc/self/mem\n"),
              String::npos)
        << err;
}

// Each rule reduction logs "rule --> text", or "rule,alternative --> text" when the alternative is
// not 1, in reduction order. Each empty signal list logs "6 --> liste inoutput vide" before the
// line that defines its list.
TEST(QelReader, TraceOfAMinimalFile) {
    const auto r = read_text("Name: m : basic_model:;\nInput: ;\nOutput: ;\nLocal: ;\nRun: ;\n"
                             "Encapsulation: ;\n");
    ASSERT_TRUE(r.file);
    EXPECT_EQ(r.log,
              "9 --> m\n"
              "3,2 --> basic_model:\n"
              "6 --> liste inoutput vide\n"
              "5 --> definition de la liste des inputs\n"
              "6 --> liste inoutput vide\n"
              "11 --> definition de la liste des outputs\n"
              "6 --> liste inoutput vide\n"
              "12 --> definition de la liste des locals\n"
              "15 --> liste run vide\n"
              "14 --> definition de la liste des runs\n"
              "2,4 --> entete et table bdd cree syntaxe V0\n"
              "50 --> mode encapsulation\n"
              "32,2 --> mode encapsulation\n"
              "1 --> synccharts cree\n");
}

// Characters outside the tokens go to the log, in order with the trace
// lines; carriage returns before line feeds change nothing else.
TEST(QelReader, TraceInterleavesCopiedCharacters) {
    // Every line ends in "\r\n", and the transition list has the stray characters "# @" after a
    // comma.
    const String text =
        "Name: m : basic_model:;\r\nType: ;\r\nInput: go: bool;\r\nSensor: ;\r\nOutput: ;\r\n"
        "Local: ;\r\nVariable: ;\r\nRun: \"d/f\": f: g: Input: ; Sensor: ; Output: ; ;\r\n"
        "Function: ;\r\nConstant: ;\r\nPre: ;\r\nAction: \"act\";\r\n"
        "Star: NS: \"s\" 1 2.5 : -1 : 0 , FS: \"t\" 3 4;\r\n"
        "Transition: From: -1 To: 0 By: : 0 0 \"1\" / , # @\r\n"
        "From: 0 To: 1 Type: 1 By: 1,2 : 0.5 0 2 \"go\" / 0;\r\n";
    const auto r = read_text(text);
    ASSERT_TRUE(r.file) << r.err;
    String lf = text;
    // The same text with line feeds only must give the same written qel text.
    lf.erase(std::remove(lf.begin(), lf.end(), '\r'), lf.end());
    const auto plain = read_text(lf, "plain.qel");
    EXPECT_EQ(qel_test::qel_text(*r.file), qel_test::qel_text(*plain.file));
    // With its "\r" characters removed, the CRLF log equals the LF log, so the carriage returns
    // are the only thing the log gains.
    String log_without_cr = r.log;
    log_without_cr.erase(std::remove(log_without_cr.begin(), log_without_cr.end(), '\r'),
                         log_without_cr.end());
    EXPECT_EQ(log_without_cr, plain.log + "");
    // Each "\r" is copied just before the first trace line reduced after its line break. "# @"
    // appears as "#@": the "#" and "@" are copied, but the space and the line feeds are not.
    EXPECT_EQ(r.log,
              "9 --> m\n"
              "3,2 --> basic_model:\n"
              "\r8 --> liste types vide\n"
              "4 --> definition de la liste des types\n"
              "\r9 --> go\n"
              "9 --> bool\n"
              "7 --> input/output bool\n"
              "6,2 --> liste inoutput a un element\n"
              "5 --> definition de la liste des inputs\n"
              "\r6 --> liste inoutput vide\n"
              "10 --> definition de la liste des sensors\n"
              "\r6 --> liste inoutput vide\n"
              "11 --> definition de la liste des outputs\n"
              "\r6 --> liste inoutput vide\n"
              "12 --> definition de la liste des locals\n"
              "\r6 --> liste inoutput vide\n"
              "13 --> definition de la liste des variables\n"
              "\r31 --> \"d/f\"\n"
              "9 --> f\n"
              "9 --> g\n"
              "6 --> liste inoutput vide\n"
              "5 --> definition de la liste des inputs\n"
              "6 --> liste inoutput vide\n"
              "10 --> definition de la liste des sensors\n"
              "6 --> liste inoutput vide\n"
              "11 --> definition de la liste des outputs\n"
              "16,3 --> creation d'un run\n"
              "15,2 --> liste run a un element\n"
              "REGLE FINIE\n"
              "14 --> definition de la liste des runs\n"
              "\r18 --> liste fonction vide\n"
              "17 --> definition de la liste des fonctions\n"
              "\r21 --> liste constante vide\n"
              "20 --> definition de la liste des constantes\n"
              "\r26 --> liste pres vide\n"
              "25 --> definition de la liste des pres\n"
              "\r31 --> \"act\"\n"
              "29,2 --> liste action a un element\n"
              "28 --> definition de la liste des actions\n"
              "2 --> entete et table bdd cree\n"
              "\r38 --> etat de type Normal Star\n"
              "31 --> \"s\"\n"
              "39 --> nom etat detecte\n"
              "49 --> 1\n"
              "36 --> 1\n"
              "49,2 --> 2.5\n"
              "37 --> 2.5\n"
              "46 --> -1\n"
              "40 --> ident run\n"
              "41 --> generation liste vide d'actions associee\n"
              "46 --> 0\n"
              "42 --> reconnaissance action associee\n"
              "41,2 --> ajoute action liste (actions associees)\n"
              "35 --> genere etat\n"
              "34,2 --> generation liste a un etat\n"
              "38,2 --> etat de type Final Star\n"
              "31 --> \"t\"\n"
              "39 --> nom etat detecte\n"
              "49 --> 3\n"
              "36 --> 3\n"
              "49 --> 4\n"
              "37 --> 4\n"
              "35,2 --> genere etat\n"
              "34,3 --> ajoute etat liste\n"
              "33 --> definition table etat\n"
              "\r46 --> -1\n"
              "46 --> 0\n"
              "48 --> liste vide\n"
              "49 --> 0\n"
              "49 --> 0\n"
              "47 --> \"1\"\n"
              "41 --> generation liste vide d'actions associee\n"
              "45,4 --> genere transition avec receptivite (compatibilite)\n"
              "44,2 --> ajoute transition liste\n"
              "#@\r46 --> 0\n"
              "46 --> 1\n"
              "46 --> 1\n"
              "48 --> liste vide\n"
              "49 --> 1\n"
              "49 --> 2\n"
              "48,2 --> ajout point liste points\n"
              "49,2 --> 0.5\n"
              "49 --> 0\n"
              "46 --> 2\n"
              "47 --> \"go\"\n"
              "41 --> generation liste vide d'actions associee\n"
              "46 --> 0\n"
              "42 --> reconnaissance action associee\n"
              "41,2 --> ajoute action liste (actions associees)\n"
              "45 --> genere transition avec receptivite\n"
              "44,3 --> ajoute transition liste\n"
              "43 --> definition table transition\n"
              "32 --> corps cree\n"
              "1 --> synccharts cree\n"
              "\r");
}

// Every case parses, but one index is out of range. Runs may be -1 up to runs-1, so -2 fails;
// actions must be 0 up to actions-1; transition ends may be -1 up to states-1, so -5 fails; kinds
// must be 0 to 3. The out-of-range number 99999999999 is first clamped to 2147483647, and with no
// states even 0 is out of range.
TEST(QelReader, IndicesOutOfRangeGiveNoAutomaton) {
    const String runs_header =
        "Name: m : synccharts_model:; Type: ; Input: ; Sensor: ; Output: ; Local: ; Variable: ; "
        "Run: \"p\": f: g; Function: ; Constant: ; Action: \"a\", \"b\"; ";
    struct Case {
        String body;
        String message;
    };
    const Case cases[] = {
        {"Star: NS: \"s\" 0 0 : 1 : ; Transition: ;", "state 0 names run 1 (the file has 1 runs)"},
        {"Star: NS: \"s\" 0 0 : -2 : ; Transition: ;", "state 0 names run -2 (the file has 1 runs)"},
        {"Star: NS: \"s\" 0 0, NS: \"t\" 0 0 : 0 : 1 2 ; Transition: ;",
         "state 1 names action 2 (the file has 2 actions)"},
        {"Star: NS: \"s\" 0 0 : -1 : -1; Transition: ;",
         "state 0 names action -1 (the file has 2 actions)"},
        {"Star: NS: \"s\" 0 0; Transition: From: 1 To: 0 By: : 0 0 \"g\" / ;",
         "transition 0 comes from state 1 (the file has 1 states)"},
        {"Star: NS: \"s\" 0 0; Transition: From: 0 To: 0 By: : 0 0 \"g\" /, "
         "From: -1 To: -5 By: : 0 0 \"g\" / ;",
         "transition 1 goes to state -5 (the file has 1 states)"},
        {"Star: NS: \"s\" 0 0; Transition: From: 0 To: 99999999999 By: : 0 0 \"g\" / ;",
         "transition 0 goes to state 2147483647 (the file has 1 states)"},
        {"Star: NS: \"s\" 0 0; Transition: From: 0 To: 0 Type: 4 By: : 0 0 \"g\" / ;",
         "transition 0 has kind 4 (kinds are 0 to 3)"},
        {"Star: NS: \"s\" 0 0; Transition: From: 0 To: 0 Type: -1 By: : 0 0 \"g\" / ;",
         "transition 0 has kind -1 (kinds are 0 to 3)"},
        {"Star: NS: \"s\" 0 0; Transition: From: 0 To: 0 By: : 0 0 \"g\" / 0 1 2;",
         "transition 0 names action 2 (the file has 2 actions)"},
        {"Star: ; Transition: From: -1 To: 0 By: : 0 0 \"g\" / ;",
         "transition 0 goes to state 0 (the file has 0 states)"},
    };
    for (const Case& c : cases) {
        const auto r = read_text(runs_header + c.body, "index.qel");
        const String path = qel_test::temp_path("index.qel");
        EXPECT_FALSE(r.file) << c.body;
        // The message names the path and the first failing item, then the loading error follows.
        EXPECT_EQ(r.err, "index out of range in " + path + ": " + c.message +
                             "\nERROR about loading file : " + path + "\n");
    }
    // The same file with every index in range reads.
    const auto ok = read_text(runs_header + "Star: NS: \"s\" 0 0 : 0 : 1 0; Transition: "
                                            "From: -1 To: 0 Type: 3 By: : 0 0 \"g\" / 1, "
                                            "From: 0 To: -1 By: : 0 0 \"g\" / ;");
    // The in-range file uses run 0, actions 1 and 0, kind 3 and both -1 ends, so the bounds
    // themselves are accepted.
    EXPECT_TRUE(ok.file) << ok.err;
}

// Token codes map to their text; codes with no entry here, including 0 and 300, give "OTHER".
TEST(QelReader, TypeLexeme) {
    EXPECT_EQ(type_lexeme(267), "Normal Star");
    EXPECT_EQ(type_lexeme(292), "(");
    EXPECT_EQ(type_lexeme(297), "STRING");
    for (int code : {258, 266, 278, 279, 284, 291, 295, 0, 300})
        EXPECT_EQ(type_lexeme(code), "OTHER") << code;
}

// The second argument 1 prints the rule number alone, 2 prints "3,2"; a last argument of 0 writes
// nothing, so "z" is absent.
TEST(QelReader, DebugerLaw) {
    std::ostringstream os;
    qel_debuger_law(3, 1, "x", 1, os);
    qel_debuger_law(3, 2, "y", 1, os);
    qel_debuger_law(4, 1, "z", 0, os);
    EXPECT_EQ(os.str(), "3 --> x\n3,2 --> y\n");
}

}  // namespace

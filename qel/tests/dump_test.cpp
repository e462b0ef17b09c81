// The table dump of a file object.
#include <gtest/gtest.h>

#include <sstream>

#include "qel_test_util.h"

namespace {

using qel_test::read_text;

// Collects what put writes into a string.
String dump(const qel_tpen_fichier& f) {
    std::ostringstream os;
    f.put(os);
    return os.str();
}

// The lines of a text, without their line ends.
std::vector<String> lines(const String& text) {
    // getline strips each line end, and a text ending in a line break gives no trailing empty
    // entry.
    std::vector<String> out;
    std::istringstream in(text);
    String line;
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

// The lines of the section that starts with the line `first`, up to the
// next empty line after its header (count line and empty line skipped).
std::vector<String> section_rows(const String& text, const String& first) {
    // For example, when "  NB CAPTEURS : 2" is found at index i, lines i+1 to i+3 are the blank
    // line, the table title and the column header, so rows are read from i+4 up to the first empty
    // line. Nothing is returned when the header line is absent.
    const auto all = lines(text);
    std::vector<String> rows;
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i] == first) {
            for (size_t k = i + 4; k < all.size() && !all[k].empty(); ++k)
                rows.push_back(all[k]);
            break;
        }
    return rows;
}

TEST(TableDump, EmptyFileWithOneState) {
    qel_tpen_fichier f;
    const String name = "A";
    f.add_fin_etat(qel_tpen_etat(1, &name, 0, 0, qel_run_instance(), nullptr));
    String expected = "  NOM MODULE : \n\n";
    const char* const sections[][3] = {
        {"  NB TYPES : ", "  TABLE DES TYPES", "  n  type"},
        {"  NB FONCTIONS : ", "  TABLE DES FONCTIONS", "  n  resultat nom parametre(s)"},
        {"  NB CONSTANTES : ", "  TABLE DES CONSTANTES", "  n  nom valeur"},
        {"  NB ENTREES : ", "  TABLE DES ENTREES", "  n  variables : type"},
        {"  NB CAPTEURS : ", "  TABLE DES CAPTEURS", "  n  variables : type"},
        {"  NB SORTIES : ", "  TABLE DES SORTIES", "  n  variables : type"},
        {"  NB LOCAUX : ", "  TABLE DES LOCAUX", "  n  variables : type"},
        {"  NB PRE : ", "  TABLE DES PRES", "  n  pre : actuel : constante initiale"},
        {"  NB VARIABLES : ", "  TABLE DES VARIABLES", "  n  variables : type"},
        {"  NB PROGS EXTERNES : ", "  TABLE DES PROGS EXTERNES", "  n  nom : chemin reel"},
        {"  NB ACTIONS : ", "  TABLE DES ACTIONS", "  n  actions "},
    };
    // Each of the eleven empty declaration tables prints its count line with 0, a blank line, the
    // title, the column header and a closing blank line.
    for (const auto& s : sections)
        expected += String(s[0]) + "0\n\n" + s[1] + "\n" + s[2] + "\n\n";
    // The single state forms the single component, and the transition count line shows the same "8
    // POSSIBLES" figure as the three-transition file in the next test.
    expected +=
        "  NB COMPOSANTES : 1\n"
        "  - 0 \n"
        "\n"
        "  NB ETATS : 1\n"
        "\n"
        "  TABLE DES ETATS \n"
        "  n   type        nom    actions associees \n"
        "  0 NS A ()\n"
        "\n"
        "  NB TRANSITIONS : 0 SUR : 8 POSSIBLES\n"
        "\n"
        "  TABLE DES TRANSITIONS\n"
        "  n nom receptivite   actions associees etats associees\n"
        "\n";
    EXPECT_EQ(dump(f), expected);
}

TEST(TableDump, RowsOfEveryTable) {
    // One file with every table filled, so each table's row format can be checked.
    const auto r = read_text(
        "Name: dumped : synccharts_model:; Type: bool, int; "
        "Input: a: bool; Sensor: s1: int, s2: bool; Output: o: int; "
        "Local: l0: bool, l1: bool, l2: int, l3: , l4: pure; Variable: v: int; "
        "Run: \"lib\": f: Mod; Function: int f(int,bool), bool g(); "
        "Constant: int k \"3\" c_assign: \"4\"; Pre: pa a ---, po o k; "
        "Action: \"x\", \"y\", \"z\", \"w\"; "
        "Star: NS: \"P\" 0 0, NS: \"Q\" 1 0, NS: \"\" 2 0, NS: \"R\" 3 0, FS: \"S\" 4 0 : -1 : 0 3; "
        "Transition: From: -1 To: 0 Type: 1 By: : 0 0 0 \"1\" / , "
        "From: 0 To: 1 Type: 1 By: : 0 0 0 \"b\" / 1 2, "
        "From: 0 To: 1 Type: 1 By: : 0 0 0 \"a\" / ;");
    ASSERT_TRUE(r.file);
    const String text = dump(*r.file);
    EXPECT_EQ(lines(text)[0], "  NOM MODULE : dumped");
    EXPECT_NE(text.find("  NB CAPTEURS : 2\n\n  TABLE DES CAPTEURS\n"), String::npos);
    EXPECT_EQ(section_rows(text, "  NB CAPTEURS : 2"),
              (std::vector<String>{"  0 s1 : int", "  1 s2 : bool"}));
    // All five locals are listed, including l3 with an empty type and the pure l4.
    EXPECT_EQ(section_rows(text, "  NB LOCAUX : 5").size(), 5u);
    EXPECT_EQ(section_rows(text, "  NB FONCTIONS : 2"),
              (std::vector<String>{"  0 int f(int,bool)", "  1 bool g()"}));
    EXPECT_EQ(section_rows(text, "  NB CONSTANTES : 1"),
              (std::vector<String>{
                  "  0 int k = \"3\" c= \"4\" vhdl= \"\" nusmv= \"\" lustre= \"\" esterel= \"\""}));
    EXPECT_EQ(section_rows(text, "  NB PRE : 2"),
              (std::vector<String>{"  0 pa a --- ", "  1 po o k "}));
    // A run row prints the module, an arrow, then the directory and the file joined by " : ".
    EXPECT_EQ(section_rows(text, "  NB PROGS EXTERNES : 1"),
              (std::vector<String>{"  0 Mod --> lib : f"}));
    EXPECT_EQ(section_rows(text, "  NB ACTIONS : 4"),
              (std::vector<String>{"  0 x", "  1 y", "  2 z", "  3 w"}));
    // The state rows: the name field only (empty for an unnamed state).
    EXPECT_NE(text.find("  2 NS  ()\n  3 NS R ()\n  4 FS S (0, 3)\n\n"), String::npos);
    EXPECT_NE(text.find("  NB TRANSITIONS : 3 SUR : 8 POSSIBLES\n\n"), String::npos);
    // Each transition row shows the quoted guard and its action list in parentheses, then its
    // source as AMONT and its target as AVAL; the entry transition keeps -1 as its source.
    EXPECT_NE(text.find("  0 \"1\" ()  AMONT=-1  AVAL=0\n"
                        "  1 \"b\" (1, 2)  AMONT=0  AVAL=1\n"
                        "  2 \"a\" ()  AMONT=0  AVAL=1\n\n"),
              String::npos);
    // States 0 and 1 share a component through their transitions, while 2, 3 and 4 have no
    // transitions between them and stand alone, giving four components; the -1 source links
    // nothing.
    EXPECT_NE(text.find("  NB COMPOSANTES : 4\n  - 0 1 \n  - 2 \n  - 3 \n  - 4 \n\n"),
              String::npos);
}

}  // namespace

// The file object: construction, model kind, accessors, searches and
// connected components.
#include <gtest/gtest.h>

#include "qel_test_util.h"

namespace {

using qel_test::graph;
using qel_test::read_text;
using qel_test::short_header;

// A default-constructed object has model kind -1, an empty module name, no states or transitions,
// null input and state tables, encapsulation flag 0, and room for eight transitions before the
// table has to grow.
TEST(QelTpenFichier, DefaultObject) {
    qel_tpen_fichier f;
    EXPECT_EQ(f.mon_modele(), -1);
    EXPECT_EQ(f.mon_nom_module(), "");
    EXPECT_EQ(f.nbr_etats(), 0);
    EXPECT_EQ(f.nbr_transitions(), 0);
    EXPECT_EQ(f.capacite_transitions(), 8);
    EXPECT_EQ(f.ma_table_inputs(), nullptr);
    EXPECT_EQ(f.ma_table_etats(), nullptr);
    EXPECT_EQ(f.encapsulated(), 0);
}

// Input c has no type, so type_input(2) returns an empty string rather than the "?" that an
// out-of-range index gives.
TEST(QelTpenFichier, IndexedReadsOutOfRange) {
    const auto r = read_text("Name: m : basic_model:; Type: ; Input: a: bool, b: int, c: ; "
                             "Sensor: ; Output: ; Local: ; Variable: ; Run: ; Function: ; "
                             "Constant: ; Pre: ; Action: ; Star: ; Transition: ;");
    ASSERT_TRUE(r.file);
    const qel_tpen_fichier& f = *r.file;
    EXPECT_EQ(f.nom_input(1), "b");
    EXPECT_EQ(f.type_input(2), "");

    // read wraps each accessor so the stderr capture can surround exactly one call; expected is
    // the returned value and err is the full text printed on standard error.
    struct Case {
        std::function<String()> read;
        String expected;
        String err;
    };
    // The fallbacks differ by accessor: the name and type readers return "?", the state and
    // transition readers return "", and nbr_actions returns 0. The messages differ too: index -1
    // on inputs reports no variable of that type, the type readers for outputs and locals omit the
    // index, and nbr_actions uses a backquote.
    const Case cases[] = {
        {[&] { return f.nom_input(-1); }, "?",
         "PROBLEME DANS L'UTILISATION DE 'nom_input()':\nAUCUNE VARIABLE DE CE TYPE\n"},
        {[&] { return f.type_input(7); }, "?",
         "PROBLEME DANS L'UTILISATION DE 'type_input()':\nIDENT 7 HORS LIMITE\n"},
        {[&] { return f.nom_output(0); }, "?",
         "PROBLEME DANS L'UTILISATION DE 'nom_output()':\nIDENT 0 HORS LIMITE\n"},
        {[&] { return f.type_output(0); }, "?",
         "PROBLEME DANS L'UTILISATION DE 'type_output()':\nIDENT HORS LIMITE\n"},
        {[&] { return f.nom_local(2); }, "?",
         "PROBLEME DANS L'UTILISATION DE 'nom_local()':\nIDENT 2 HORS LIMITE\n"},
        {[&] { return f.type_local(2); }, "?",
         "PROBLEME DANS L'UTILISATION DE 'type_local()':\nIDENT HORS LIMITE\n"},
        {[&] { return f.nom_module_prog_externe(0); }, "?",
         "PROBLEME DANS L'UTILISATION DE 'nom_module_prog_externe()':\nIDENT 0 HORS LIMITE\n"},
        {[&] { return f.nom_fichier_prog_externe(1); }, "?",
         "PROBLEME DANS L'UTILISATION DE 'nom_fichier_prog_externe()':\nIDENT 1 HORS LIMITE\n"},
        {[&] { return f.chemin_prog_externe(-3); }, "?",
         "PROBLEME DANS L'UTILISATION DE 'chemin_prog_externe()':\nIDENT -3 HORS LIMITE\n"},
        {[&] { return f.action(0); }, "?",
         "PROBLEME DANS L'UTILISATION DE 'action()':\nIDENT 0 HORS LIMITE\n"},
        {[&] { return f.nom_etat(0); }, "",
         "PROBLEME DANS L'UTILISATION DE 'nom_etat()':\nIDENT 0 DEMANDE\n"},
        {[&] { return f.receptivite_transition(4); }, "",
         "PROBLEME DANS L'UTILISATION DE 'receptivite_transition()':\nIDENT 4 DEMANDE\n"},
        {[&] { return std::to_string(f.nbr_actions(5)); }, "0",
         "PROBLEME DANS L'UTILISATION DE `nbr_actions()':\nIDENT ETAT 5 DEMANDE\n"},
    };
    // Capture starts just before each read and is collected just after it, so each message is
    // matched only against its own call.
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.read(), c.expected);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
    }
}

// Output "o" and action "x" are each declared twice. The searches return the first index, so both
// give 0.
TEST(QelTpenFichier, Searches) {
    const auto r = read_text(
        "Name: m : basic_model:; Type: ; Input: a: bool, b: int, c: bool, d: ; Sensor: ; "
        "Output: o: bool, o: int; Local: l: bool; Variable: ; Run: \"p/f\": g; Function: ; "
        "Constant: ; Pre: ; Action: \"x\", \"y\", \"x\"; "
        "Star: NS: \"\" 0 0, NS: \"s\" 0 0; Transition: ;");
    ASSERT_TRUE(r.file);
    qel_tpen_fichier& f = *r.file;
    EXPECT_EQ(f.ident_output("o"), 0);
    EXPECT_EQ(f.ident_output(String("p")), -1);
    EXPECT_EQ(f.ident_local("l"), 0);
    EXPECT_EQ(f.ident_action("x"), 0);
    EXPECT_EQ(f.ident_action("y"), 1);
    EXPECT_EQ(f.ident_etat("s"), 1);
    // State 0 has an empty name, so un_nom hands back a generated name, and ident_etat does not
    // find it.
    EXPECT_EQ(f.ident_etat(f.ma_table_etats()[0].un_nom()), -1);  // generated names not compared
    // Only a and c are declared bool, so the count is 2. An empty type string selects the untyped
    // input d.
    EXPECT_EQ(f.nbr_inputs_bool(), 2);
    EXPECT_EQ(f.ens_entrees("bool"), (std::set<String>{"a", "c"}));
    EXPECT_EQ(f.ens_entrees(""), (std::set<String>{"d"}));

    // ident_et_add_prog_externe returns the index of the existing program g without adding it. The
    // unknown name h is appended at index 1, with path "." and both file and module name set to h.
    EXPECT_EQ(f.ident_et_add_prog_externe("g"), 0);
    EXPECT_EQ(f.nbr_progs_externes(), 1);
    EXPECT_EQ(f.ident_et_add_prog_externe("h"), 1);
    EXPECT_EQ(f.chemin_prog_externe(1), ".");
    EXPECT_EQ(f.nom_fichier_prog_externe(1), "h");
    EXPECT_EQ(f.nom_module_prog_externe(1), "h");

    // An object with no output table answers -1 rather than failing.
    EXPECT_EQ(qel_tpen_fichier().ident_output("o"), -1);
}

// add_type skips a type already present, so the second "bool" leaves two types, with int still at
// index 1.
TEST(QelTpenFichier, AddTypeOnce) {
    qel_tpen_fichier f;
    f.add_type("bool");
    f.add_type(String("int"));
    f.add_type("bool");
    ASSERT_EQ(f.nbr_types(), 2);
    EXPECT_EQ(f.ma_table_types()[1], "int");
}

// The same synccharts text is read twice so that kind 2 and kind 0 can be compared on equal
// tables.
TEST(QelTpenFichier, DefModeleReshapesTables) {
    const String text =
        "Name: m : synccharts_model:; Type: ; Input: i: bool; Sensor: s: int; Output: ; "
        "Local: a: bool, b: bool; Variable: c: int; Run: ; Function: ; Constant: ; "
        "Pre: p x ---; Action: ; Star: ; Transition: ;";
    auto pallido = read_text(text);
    ASSERT_TRUE(pallido.file);
    // Kind 2 appends the variable c after locals a and b, giving three locals, and appends the
    // sensor s after input i, giving two inputs.
    pallido.file->def_modele(2);
    EXPECT_EQ(pallido.file->mon_modele(), 2);
    ASSERT_EQ(pallido.file->nbr_locals(), 3);
    EXPECT_EQ(pallido.file->nom_local(2), "c");
    ASSERT_EQ(pallido.file->nbr_inputs(), 2);
    EXPECT_EQ(pallido.file->nom_input(1), "s");
    // Writing shows the tables the accessors do not reach.
    const String written = qel_test::qel_text(*pallido.file);
    EXPECT_NE(written.find("Sensor:\n;"), String::npos);
    EXPECT_NE(written.find("Variable:\n;"), String::npos);
    EXPECT_NE(written.find("Pre:\np x ---\n;"), String::npos);

    auto basic = read_text(text);
    // Kind 0 empties the locals, and the writer then prints the Variable, Pre and Sensor sections
    // with no entries.
    basic.file->def_modele(0);
    EXPECT_EQ(basic.file->nbr_locals(), 0);
    EXPECT_NE(qel_test::qel_text(*basic.file).find("Variable:\n;\n\nRun:"), String::npos);
    EXPECT_NE(qel_test::qel_text(*basic.file).find("Pre:\n;"), String::npos);
    EXPECT_NE(qel_test::qel_text(*basic.file).find("Sensor:\n;"), String::npos);
}

TEST(QelTpenFichier, ConnectedComponents) {
    // A basic model leaves the components alone.
    auto basic = graph(0, 4, {{2, 0}, {1, 3}});
    // For kind 0, update_simple_connexite leaves the component list empty even though the states
    // are linked.
    basic->update_simple_connexite();
    EXPECT_TRUE(basic->composantes_connexes().empty());

    // Kind 3 with edges 2->0 and 1->3 gives two components. Each starts from its lowest unvisited
    // state.
    auto sync = graph(3, 4, {{2, 0}, {1, 3}});
    sync->update_simple_connexite();
    EXPECT_EQ(sync->composantes_connexes(),
              (std::list<std::list<int>>{{0, 2}, {1, 3}}));

    // Breadth first, incoming neighbours before outgoing ones, in
    // transition order; initial and final transitions join nothing.
    auto bfs = graph(1, 6, {{0, 3}, {4, 0}, {2, 0}, {-1, 5}, {5, -1}, {3, 3}, {4, 1}});
    // Trace: starting at 0, the incoming transitions in order add 4 and then 2, and the outgoing
    // 0->3 adds 3. Visiting 4 then follows 4->1. State 5 touches only initial and final
    // transitions, so it forms its own component.
    bfs->update_simple_connexite();
    EXPECT_EQ(bfs->composantes_connexes(),
              (std::list<std::list<int>>{{0, 4, 2, 3, 1}, {5}}));
}

TEST(QelTpenFichier, SinksAndNeighbours) {
    // Every state in f has an outgoing transition, and the final 3->-1 counts as one, so f has no
    // sinks. In g, states 1 and 2 have none.
    auto f = graph(0, 4, {{-1, 0}, {0, 0}, {1, 2}, {0, 1}, {3, -1}, {2, 1}});
    EXPECT_EQ(f->liste_etats_puits(), (std::list<int>{}));
    auto g = graph(0, 3, {{-1, 0}, {0, 0}, {0, 1}});
    EXPECT_EQ(g->liste_etats_puits(), (std::list<int>{1, 2}));
    // The predecessors of 1 come from 0->1 and 2->1, taken in transition order. The successors of
    // 0 come from 0->0 and 0->1.
    EXPECT_EQ(f->ident_etats_pre(1), (std::list<int>{0, 2}));
    EXPECT_EQ(f->ident_etats_post(0), (std::list<int>{0, 1}));
    EXPECT_EQ(f->ident_etats_pre(0), (std::list<int>{0}));  // the initial transition names no state
    // A state id with no transitions, and an empty object, both give empty lists.
    EXPECT_EQ(f->ident_etats_pre(9), (std::list<int>{}));
    EXPECT_EQ(qel_tpen_fichier().liste_etats_puits(), (std::list<int>{}));
}

// Capacity starts at 8, and parsing seven or eight transitions keeps it there. Appending a ninth
// doubles it to 16.
TEST(QelTpenFichier, ParseTransitionsCapacity) {
    std::list<qel_tpen_transition> seven(7), eight(8);
    qel_tpen_fichier a, b;
    a.parse_transitions(seven);
    EXPECT_EQ(a.capacite_transitions(), 8);
    EXPECT_EQ(a.nbr_transitions(), 7);
    b.parse_transitions(eight);
    EXPECT_EQ(b.capacite_transitions(), 8);
    EXPECT_EQ(b.nbr_transitions(), 8);
    b.add_fin_transition(qel_tpen_transition());
    EXPECT_EQ(b.capacite_transitions(), 16);
    EXPECT_EQ(b.nbr_transitions(), 9);
}

// The copy keeps the modification signature, the state count and the computed components, and it
// writes the same text as the original.
TEST(QelTpenFichier, CopyKeepsSignatureAndTables) {
    auto f = graph(3, 3, {{0, 1}, {1, 2}});
    f->update_simple_connexite();
    const qel_tpen_fichier copy(*f);
    EXPECT_EQ(copy.modif_signature(), f->modif_signature());
    EXPECT_EQ(copy.nbr_etats(), 3);
    EXPECT_EQ(copy.composantes_connexes(), f->composantes_connexes());
    EXPECT_EQ(qel_test::qel_text(copy), qel_test::qel_text(*f));
}

// element_neutre_transitions replaces the standalone bool input a with 1. It also does so inside
// parentheses, but it leaves ab and a.b unchanged.
TEST(QelTpenFichier, GuardNeutralElementAndInputTable) {
    auto r = read_text("Name: m : basic_model:; Type: ; Input: a: bool, x: int; Sensor: ; "
                       "Output: ; Local: l: bool; Variable: ; Run: ; Function: ; Constant: ; "
                       "Action: ; Star: NS: \"s\" 0 0; "
                       "Transition: From: 0 To: 0 By: : 0 0 \"a and ab or a.b or (a)\" / ;");
    ASSERT_TRUE(r.file);
    qel_tpen_fichier& f = *r.file;
    f.element_neutre_transitions(qel_declaration_variables("bool", "a"));
    EXPECT_EQ(f.receptivite_transition(0), "1 and ab or a.b or (1)");

    // Clearing the inputs also nulls the table pointer. add_fin_input then appends in call order,
    // starting from index 0.
    f.efface_table_inputs();
    EXPECT_EQ(f.nbr_inputs(), 0);
    EXPECT_EQ(f.ma_table_inputs(), nullptr);
    f.add_fin_input(qel_declaration_variables("bool", "k"));
    f.add_fin_input(qel_declaration_variables("bool", "constraint_0"));
    ASSERT_EQ(f.nbr_inputs(), 2);
    EXPECT_EQ(f.nom_input(0), "k");
    EXPECT_EQ(f.nom_input(1), "constraint_0");
    f.efface_table_locals();
    EXPECT_EQ(f.nbr_locals(), 0);
}

// The text names pallido_model and has an Encapsulation section. After clear, the inputs and
// outputs are gone, but the name, the kind 2 and the flag 1 remain.
TEST(QelTpenFichier, ClearKeepsNameKindAndFlag) {
    auto r = read_text("Name: m : pallido_model:; Input: i: bool; Output: o: bool; Local: ; "
                       "Run: ; Encapsulation: ;");
    ASSERT_TRUE(r.file);
    r.file->clear();
    EXPECT_EQ(r.file->nbr_inputs(), 0);
    EXPECT_EQ(r.file->nbr_outputs(), 0);
    EXPECT_EQ(r.file->mon_nom_module(), "m");
    EXPECT_EQ(r.file->mon_modele(), 2);
    EXPECT_EQ(r.file->encapsulated(), 1);
}

}  // namespace

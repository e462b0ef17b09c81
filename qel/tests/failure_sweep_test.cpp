// The qel reader made to fail at every allocation (failure_injection.h),
// its own requests for memory (the scanner's buffers, the parse stacks)
// included: whatever failed, a read that follows gives the file object, the
// trace log and the state names of a read that never failed, nothing ends
// the process and nothing is left allocated (the sanitizers' leak check
// runs as each sweep's child process ends).
//
// The reader's public calls are `parse` (a row per kind of text below) and
// the calls it is made of; those that `parse` does not reach on its own
// cannot fail or allocate: `qel_debuger_law` writes on a stream it is given
// (a stream that cannot have its memory sets its state, it throws nothing),
// and `type_lexeme` returns texts short enough to be held in the String
// itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <set>
#include <stdexcept>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "failure_injection.h"
#include "parse_qel.h"
#include "public_members.h"
#include "qel_norm.h"
#include "qel_test_util.h"

namespace {

using failure_injection::injector;
using failure_injection::row;

// A stream buffer that takes every character and keeps none: the reader's
// words on the standard streams, silenced without an allocation.
class discarding_buffer : public std::streambuf {
protected:
  int overflow(int c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

struct silenced {
  discarding_buffer nowhere;
  std::streambuf* out;
  std::streambuf* err;
  silenced() : out(std::cout.rdbuf(&nowhere)), err(std::cerr.rdbuf(&nowhere)) {}
  ~silenced() {
    std::cout.rdbuf(out);
    std::cerr.rdbuf(err);
  }
};

// Where the generator of state names stood before the first row: each run
// of a row starts from there, so that the names it draws are its own.
qel_norm_names_drawn First_names() {
  static const qel_norm_names_drawn first = qel_norm_names_drawn_now();
  return first;
}

// The later results of a read: the file object (its table dump, its qel
// text, the names under which its states are written, its components),
// the trace log, and the next name the generator draws.
std::string Later(const qel_tpen_fichier* f, const String& path) {
  std::ostringstream out;
  if (!f) {
    out << "no file object\n";
  } else {
    f->put(out);
    f->put_qel(out, "m");
    qel_tpen_fichier& g = const_cast<qel_tpen_fichier&>(*f);
    for (int s = 0; s < g.nbr_etats(); ++s) out << "state " << s << ": " << g.ma_table_etats()[s].un_nom() << '\n';
    for (const auto& c : g.composantes_connexes()) {
      out << "component:";
      for (int s : c) out << ' ' << s;
      out << '\n';
    }
  }
  out << "log:\n" << qel_test::read_file(path + ".log");
  out << "next name: " << qel_norm_genere_nom() << '\n';
  return out.str();
}

// The text read: a fixture copied beside the test's other files (the log
// goes beside it), or a text of the test's own.
struct text {
  std::string name;
  std::string fixture;  // a path under the source tree, or empty
  std::string body;     // when there is no fixture
};

const std::vector<text>& Texts() {
  static const std::vector<text> texts = {
      {"example cruise control", std::string(TEST_DATA_DIR) + "/../../examples/cruise.qel", ""},
      {"synccharts with runs, functions, constants and pres",
       std::string(TEST_DATA_DIR) + "/qel/synccharts.qel", ""},
      {"writers fixture", std::string(TEST_DATA_DIR) + "/qel/writers.qel", ""},
      {"runs of the older forms", std::string(TEST_DATA_DIR) + "/qel/malformed/run_old_forms.qel",
       ""},
      // a header without actions (their table made from the outputs), and
      // the oldest header form
      {"header without actions", "",
       "Name: m : basic_model:; Type: bool; Input: a: bool, b: int; Sensor: ; Output: o: bool,"
       " p: bool; Local: ; Variable: ; Run: ; Function: ; Constant: ;\n"
       "Star: NS: \"s\" 1 2 : -1 : 1, FS: \"\" 3 4 : -1 : 0;\n"
       "Transition: From: -1 To: 0 By: : 0 0 0 \"1\" / , From: 0 To: 1 By: 5,6 7,8 : 1 1 0"
       " \"a\" / 0 1;\n"},
      {"oldest header", "",
       "Name: m : 2; Input: a: bool; Output: o: bool; Local: l: bool; Run: \"x/y\": z;\n"
       "Encapsulation: ;\n"},
      // the values on the parse stack when a syntax error is found
      {"syntax error deep in a transition", "",
       "Name: m : basic_model:; Type: bool; Input: a: bool; Sensor: ; Output: o: bool; Local: ;"
       " Variable: ; Run: ; Function: int f(int, bool); Constant: int k \"1\" c_assign: \"2\";"
       " Pre: ; Action: \"emit o\";\n"
       "Star: NS: \"s\" 1 2 : -1 : 0;\n"
       "Transition: From: -1 To: 0 By: 1,2 : 0 0 0 \"a and\" / 0 0 From: 1;\n"},
      {"syntax error in the header", std::string(TEST_DATA_DIR) + "/abstraction/broken.qel", ""},
      // the file object made, then refused at its end
      {"index out of range", std::string(TEST_DATA_DIR) + "/qel/malformed/run_out_of_range.qel",
       ""},
  };
  return texts;
}

std::vector<row> Rows() {
  std::vector<row> rows;
  for (const text& t : Texts()) {
    rows.push_back({"read of " + t.name, [t](injector& inject) {
                      const String path = qel_test::temp_path("sweep.qel");
                      if (t.fixture.empty()) {
                        qel_test::write_file(path, t.body);
                      } else {
                        std::filesystem::copy_file(
                            t.fixture, path, std::filesystem::copy_options::overwrite_existing);
                      }
                      silenced quiet;
                      qel_norm_names_drawn_restore(First_names());
                      std::unique_ptr<qel_tpen_fichier> f;
                      inject([&] { f.reset(parse(path)); });
                      return Later(f.get(), path);
                    }});
  }
  return rows;
}

class QelReaderFailureSweep : public ::testing::TestWithParam<row> {};

TEST_P(QelReaderFailureSweep, LaterReadsAreAFreshReads) {
  failure_injection::Expect_clean_sweep(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Texts, QelReaderFailureSweep, ::testing::ValuesIn(Rows()),
                         [](const auto& info) { return failure_injection::name_of(info.param); });

}  // namespace

namespace {

// The file object's public calls, each made to fail at every allocation on
// an object read from a fixture: whatever failed, once the call is made
// again the object is the one of a run that never failed (its table dump,
// qel text, state names and components) and so is what the call gave.
//
// Beside the table, the public calls of qel_norm.h and parse_qel.h that
// need no row are in the lists below, each with its reason; the test
// EveryPublicCallHasARowOrNeedsNone reads the two headers' public
// declarations and fails on a call in no row's list and no list, and on a
// name listed that the headers do not declare. The names are bare: the
// classes share many (put_qel, nom, operator==), and a list holds the name
// for each class that declares it.
// Each row's later results also read the object through the dump and the
// qel writer, so that a call that changed nothing is seen to.

// The calls the reader's rows run: parse and the parser it is made of,
// with its values and stacks, which every read row runs.
const std::vector<std::string> kReaderRowCalls = {
    "parse",           "class_qel_parser",  "~class_qel_parser", "qel_parse_values",
    "~qel_parse_values", "qel_parse_value", "~qel_parse_value",  "qel_value",
    "Make",            "Free",              "Take",              "Stack_take",
    "Stack_give_back", "Qel_stack_take",    "Qel_stack_give_back", "qelparse"};

// The calls the object's rows run (the table below).
const std::vector<std::string> kObjectRowCalls = {
    "operator=", "add_actions", "add_bootstate", "add_fin_action", "add_fin_etat",
    "add_fin_input", "add_fin_local", "add_fin_output", "add_fin_pre", "add_fin_progs_externes",
    "add_fin_transition", "add_point", "add_type", "def_modele", "element_neutre_transitions",
    "expression_valide", "homogenise_boucles_etat", "ident_et_add_prog_externe",
    "internal_raj_actions", "internal_raj_pre_post_transitions", "modif_actions",
    "normalise_diametre_etats", "parse_etats", "parse_transitions", "put",
    "raj_pre_post_transitions", "replace_action", "replace_transition", "sort_transitions_list",
    "sup_action", "sup_etat", "sup_output", "sup_transition", "test_determinisme",
    "test_determinisme_avec_auto_completion", "test_exclusion_ES_et_coherence_type_definition_pre",
    "test_external_progs_io", "translate_ident_actions", "update_simple_connexite"};

// Those that cannot fail, asking for no memory: the counts, the live
// tables, the flags, the budget, what frees tables (efface_table_inputs,
// efface_table_locals, clear) or list nodes only (clear_pre_post_transitions,
// efface_actions, sup_post_transition, sup_pre_transition) and the
// destructors; the draw of names saved and restored; of the states and
// transitions the number fields and their setters (ident of a run
// instance too) and the bend points moved in place; existe_action,
// compare_prio, frontieres_corrections and the comparisons.
// `qel_debuger_law` writes on a stream it is given (a stream that cannot
// have its memory sets its state, it throws nothing), and `type_lexeme`
// returns texts short enough to be held in the String itself.
const std::vector<std::string> kCannotFail = {
    "nbr_types", "nbr_inputs", "nbr_outputs", "nbr_locals", "nbr_progs_externes", "nbr_actions",
    "nbr_etats", "nbr_transitions", "capacite_transitions", "ma_table_types", "ma_table_inputs",
    "ma_table_outputs", "ma_table_locals", "ma_table_progs_externes", "ma_table_actions",
    "ma_table_etats", "ma_table_transitions", "mon_modele", "encapsulated", "set_encapsulation",
    "modif_signature", "change_modif_signature", "composantes_connexes", "set_state_node_budget",
    "efface_table_inputs", "efface_table_locals", "clear", "~qel_tpen_fichier",
    "qel_norm_names_drawn_now", "qel_norm_names_drawn_restore", "ma_posx", "ma_posy",
    "mon_diametre", "change_ma_posx", "change_ma_posy", "change_mon_diametre", "mon_ident_run",
    "translate_ident_run", "ma_priorite", "modif_priorite", "mon_type_trans", "modif_type_trans",
    "posx_receptivite", "posy_receptivite", "modif_coords_condition", "mon_ident_etat_amont",
    "modif_ident_etat_amont", "mon_ident_etat_aval", "modif_ident_etat_aval", "est_initiale",
    "translate_ident_etats", "ident", "modif_coords_point", "modif_coords_premier_point",
    "modif_coords_dernier_point", "translation_points", "aligne_points", "posxmax", "posxmin",
    "posymax", "posymin", "clear_pre_post_transitions", "efface_actions", "sup_post_transition",
    "sup_pre_transition", "existe_action", "compare_prio", "frontieres_corrections",
    "operator==", "operator!=", "operator<", "qel_debuger_law", "type_lexeme"};

// Those that change nothing, const and with no state outside the object,
// whose failure only throws: the texts and lists given by copy,
// the elements' writers (put_qel, put_qv, put_xfig, put_strl5 and the
// stream operators, which the file's writers run), the indexed reads, the
// searches, the guards' checks and texts; put_strl5_handling_star (the
// Esterel writer's row runs it), and what the XFig writer's row runs
// (largueur_max to SC_ymin).
const std::vector<std::string> kChangesNothing = {
    "mon_nom", "un_nom", "convert_type", "mes_actions", "mes_transitions_post",
    "mes_transitions_pre", "mes_renomages_param_run", "ma_receptivite", "liste_positions", "nom",
    "typev", "name", "result", "arguments", "value", "chemin", "nom_fichier", "nom_module",
    "my_inputs_list", "my_outputs_list", "prename", "actualname", "initialname", "renaming",
    "mon_nom_module", "renaming_signal", "renaming_signal_run_instance",
    "test_syntaxe_receptivite", "strl5_recept", "data_QV_expression", "put_qel", "put_qv",
    "put_xfig", "put_strl5", "operator<<", "nom_input", "type_input", "nom_output", "type_output",
    "nom_local", "type_local", "nom_module_prog_externe", "nom_fichier_prog_externe",
    "chemin_prog_externe", "action", "nom_etat", "receptivite_transition", "ident_output",
    "ident_local", "ident_action", "ident_etat", "ens_entrees", "nbr_inputs_bool",
    "liste_etats_puits", "ident_etats_pre", "ident_etats_post", "put_strl5_handling_star",
    "largueur_max", "hauteur_max", "nombre_SC", "SC_liste_etats", "SC_xmax", "SC_ymax", "SC_xmin",
    "SC_ymin"};

// The constructors, which own what they made as they go (a constructor
// that throws leaves nothing), and the setters of one text: a std::string
// is assigned whole or left as it was; rows "transition's guard", "state's
// name" and "module name" run them; the additions of one entry to a list,
// which leave the list as it was when the entry cannot be had (rows
// "state's actions" and "transition after ..."). qel_norm_genere_nom
// makes its text before it draws.
const std::vector<std::string> kWholeOrUnchanged = {
    "qel_tpen_fichier", "qel_tpen_etat", "qel_tpen_transition", "qel_declaration_variables",
    "qel_declaration_pres", "qel_declaration_progs", "qel_declaration_constants",
    "qel_declaration_functions", "qel_run_instance", "typev", "name", "value", "prename",
    "actualname", "initialname", "renaming", "replace_nom", "modif_receptivite", "def_nom_module",
    "add_action", "add_post_transition", "add_pre_transition", "qel_norm_genere_nom"};

// An object read from a fixture, the reader's words silenced.
std::unique_ptr<qel_tpen_fichier> Read_fixture(const std::string& fixture) {
  const String path = qel_test::temp_path("object.qel");
  std::filesystem::copy_file(fixture, path, std::filesystem::copy_options::overwrite_existing);
  std::unique_ptr<qel_tpen_fichier> f(parse(path));
  if (!f) throw std::runtime_error("the fixture " + fixture + " does not read");
  return f;
}

struct object_call {
  std::string name;
  std::string fixture;
  // Runs the call on the object; what it gave, as a text.
  std::function<std::string(qel_tpen_fichier&)> call;
  std::string written;  // the file the call writes, read back after it
  // made ready before the call (none when empty)
  std::function<void(qel_tpen_fichier&)> before;
};

// A file the call wrote, read back (none when there is none).
std::string Written(const String& path) {
  if (!std::filesystem::exists(path)) return "no file\n";
  return qel_test::read_file(path);
}

// What was written on a stream, as a caller that checks its stream takes
// it: a stream that could not have its memory fails the call.
std::string Checked(const std::ostringstream& out) {
  if (!out) throw std::bad_alloc();
  return out.str();
}

const std::string kWriters = std::string(TEST_DATA_DIR) + "/qel/writers.qel";
const std::string kCruise = std::string(TEST_DATA_DIR) + "/../../examples/cruise.qel";
const std::string kCompletion = std::string(TEST_DATA_DIR) + "/qel/completion.qel";
const std::string kSynccharts = std::string(TEST_DATA_DIR) + "/qel/synccharts.qel";

std::vector<object_call> Object_calls() {
  std::vector<object_call> calls;
  auto add = [&calls](std::string name, std::string fixture,
                      std::function<std::string(qel_tpen_fichier&)> call,
                      std::string written = "",
                      std::function<void(qel_tpen_fichier&)> before = nullptr) {
    calls.push_back({std::move(name), std::move(fixture), std::move(call), std::move(written),
                     std::move(before)});
  };
  // copies
  add("copy", kWriters, [](qel_tpen_fichier& f) {
    qel_tpen_fichier copy(f);
    std::ostringstream out;
    copy.put_qel(out, "m");
    return Checked(out);
  });
  add("assignment", kWriters, [](qel_tpen_fichier& f) {
    qel_tpen_fichier other(f);
    other.sup_etat(0);
    f = other;
    return std::string();
  });
  // header and declarations
  for (int kind = 0; kind <= 3; ++kind)
    add("model " + std::to_string(kind), kSynccharts, [kind](qel_tpen_fichier& f) {
      f.def_modele(kind);
      return std::string();
    });
  add("module name", kWriters, [](qel_tpen_fichier& f) {
    f.def_nom_module("a module name longer than a short string");
    return f.mon_nom_module();
  });
  add("run found or added", kSynccharts, [](qel_tpen_fichier& f) {
    return std::to_string(f.ident_et_add_prog_externe("Sub")) +
           std::to_string(f.ident_et_add_prog_externe("a module not declared yet"));
  });
  add("type", kWriters, [](qel_tpen_fichier& f) {
    f.add_type("a type name longer than a short string");
    return std::string();
  });
  add("neutral element", kWriters, [](qel_tpen_fichier& f) {
    f.element_neutre_transitions(qel_declaration_variables("pure", "hail"));
    return std::string();
  });
  add("inputs", kWriters, [](qel_tpen_fichier& f) {
    f.add_fin_input(qel_declaration_variables("bool", "an input name longer than a short string"));
    return std::string();
  });
  add("locals", kWriters, [](qel_tpen_fichier& f) {
    f.add_fin_local(qel_declaration_variables("bool", "a local name longer than a short string"));
    return std::string();
  });
  add("outputs", kWriters, [](qel_tpen_fichier& f) {
    f.add_fin_output(qel_declaration_variables("bool", "an output name longer than a short one"));
    return std::string();
  });
  add("pres", kSynccharts, [](qel_tpen_fichier& f) {
    f.add_fin_pre(qel_declaration_pres("a pre name longer than a short string", "speed", "zero"));
    return std::string();
  });
  add("actions", kWriters, [](qel_tpen_fichier& f) {
    f.add_fin_action("emit a signal whose name is longer than a short string");
    return std::string();
  });
  add("runs", kSynccharts, [](qel_tpen_fichier& f) {
    f.add_fin_progs_externes(qel_declaration_progs("a/long/path/to/a/file", "file", "Module", {},
                                                   {}, {}));
    return std::string();
  });
  // the graph
  {
    // the tables read back, reversed, before the call
    auto states = std::make_shared<std::list<qel_tpen_etat>>();
    add(
        "states parsed", kWriters,
        [states](qel_tpen_fichier& f) {
          f.parse_etats(*states);
          return std::string();
        },
        "",
        [states](qel_tpen_fichier& f) {
          states->assign(f.ma_table_etats(), f.ma_table_etats() + f.nbr_etats());
          states->reverse();
        });
    auto transitions = std::make_shared<std::list<qel_tpen_transition>>();
    add(
        "transitions parsed", kWriters,
        [transitions](qel_tpen_fichier& f) {
          f.parse_transitions(*transitions);
          return std::string();
        },
        "",
        [transitions](qel_tpen_fichier& f) {
          transitions->assign(f.ma_table_transitions(),
                              f.ma_table_transitions() + f.nbr_transitions());
          transitions->reverse();
          // more than the table holds room for
          for (int k = 0; k < 20; ++k) transitions->push_back(transitions->front());
        });
  }
  add("components", kWriters, [](qel_tpen_fichier& f) {
    f.update_simple_connexite();
    return std::string();
  });
  add("incoming and outgoing transitions", kWriters, [](qel_tpen_fichier& f) {
    f.raj_pre_post_transitions();
    f.internal_raj_pre_post_transitions();
    return std::string();
  });
  {
    // made before the call: the state draws its name as it is made
    const String name = "a state name longer than a short string";
    const auto state = std::make_shared<qel_tpen_etat>(1, &name, 5, 6, qel_run_instance(), nullptr);
    add("state", kWriters, [state](qel_tpen_fichier& f) {
      f.add_fin_etat(*state);
      return std::string();
    });
  }
  for (int more = 0; more <= 7; more += 7)
    // one past the room of the table as read, then one within the room
    // made then
    add(
        "transition after " + std::to_string(more) + " more", kWriters,
        [](qel_tpen_fichier& f) {
          f.add_fin_transition(
              qel_tpen_transition(0, 1, 1, 0, 0, 0, "a guard longer than a short string", {0}));
          return std::string();
        },
        "",
        [more](qel_tpen_fichier& f) {
          for (int k = 0; k < more; ++k) f.add_fin_transition(qel_tpen_transition(1, 1, 0, 0));
        });
  add("boot state", kCruise, [](qel_tpen_fichier& f) {
    f.add_bootstate();
    return std::string();
  });
  add("state removed", kWriters, [](qel_tpen_fichier& f) {
    f.sup_etat(1);
    return std::string();
  });
  add("transition removed", kWriters, [](qel_tpen_fichier& f) {
    f.sup_transition(1);
    return std::string();
  });
  add("output removed", kWriters, [](qel_tpen_fichier& f) {
    f.sup_output(0);
    return std::string();
  });
  add("action removed", kWriters, [](qel_tpen_fichier& f) {
    f.sup_action(0);
    return std::string();
  });
  add("transition replaced", kWriters, [](qel_tpen_fichier& f) {
    qel_tpen_transition t = f.ma_table_transitions()[1];
    t.modif_receptivite("a guard longer than a short string");
    f.replace_transition(1, t);
    return std::string();
  });
  add("action replaced", kWriters, [](qel_tpen_fichier& f) {
    f.replace_action(0, 1);
    return std::string();
  });
  add(
      "unused actions removed", kWriters,
      [](qel_tpen_fichier& f) {
        f.internal_raj_actions();
        return std::string();
      },
      "", [](qel_tpen_fichier& f) { f.add_fin_action("an action no one lists, a long one"); });
  add("diameters", kSynccharts, [](qel_tpen_fichier& f) {
    f.normalise_diametre_etats();
    return std::string();
  });
  add("loops spread", kWriters, [](qel_tpen_fichier& f) {
    for (int s = 0; s < f.nbr_etats(); ++s) f.homogenise_boucles_etat(s);
    return std::string();
  });
  add("cleared", kWriters, [](qel_tpen_fichier& f) {
    f.clear();
    return std::string();
  });
  // the calls of the states and transitions in the object's live tables
  add("transition's guard", kWriters, [](qel_tpen_fichier& f) {
    f.ma_table_transitions()[1].modif_receptivite("a guard longer than a short string");
    return std::string();
  });
  add("transition's actions set", kWriters, [](qel_tpen_fichier& f) {
    f.ma_table_transitions()[1].modif_actions({2, 0, 1, 2});
    return std::string();
  });
  add("transition's actions added", kWriters, [](qel_tpen_fichier& f) {
    f.ma_table_transitions()[1].add_actions({1, 2, 0});
    return std::string();
  });
  add("transition's actions replaced and moved", kWriters, [](qel_tpen_fichier& f) {
    qel_tpen_transition& t = f.ma_table_transitions()[1];
    t.replace_action(0, 2);
    return std::string();
  });
  add("transition's actions translated", kWriters, [](qel_tpen_fichier& f) {
    f.ma_table_transitions()[1].translate_ident_actions(1);
    return std::string();
  });
  add("bend point", kWriters, [](qel_tpen_fichier& f) {
    for (int t = 0; t < f.nbr_transitions(); ++t)
      if (f.ma_table_transitions()[t].liste_positions().empty()) {
        f.ma_table_transitions()[t].add_point(1.5, 2.5);
        return std::to_string(t);
      }
    return std::string("none");
  });
  add("state's actions", kWriters, [](qel_tpen_fichier& f) {
    qel_tpen_etat& s = f.ma_table_etats()[1];
    s.add_action(2);
    return std::string();
  });
  add("state's actions replaced", kWriters, [](qel_tpen_fichier& f) {
    f.ma_table_etats()[1].replace_action(0, 2);
    return std::string();
  });
  add("state's actions translated", kWriters, [](qel_tpen_fichier& f) {
    f.ma_table_etats()[1].translate_ident_actions(1);
    return std::string();
  });
  add("state's name", kWriters, [](qel_tpen_fichier& f) {
    f.ma_table_etats()[1].replace_nom("a state name longer than a short string");
    return std::string();
  });
  {
    // a function declaration, which the object keeps in no live table
    const auto function = std::make_shared<qel_declaration_functions>(
        String("int"), String("f"), std::list<String>{"bool", "int"});
    add("function's arguments", kWriters, [function](qel_tpen_fichier&) {
      function->arguments({"an argument type longer than a short string", "int", "bool"});
      std::ostringstream out;
      function->put_qel(out);
      return Checked(out);
    });
  }
  // the writers
  add("qel text", kWriters, [](qel_tpen_fichier& f) {
    std::ostringstream out;
    f.put_qel(out, "module");
    return Checked(out);
  });
  add("table dump", kWriters, [](qel_tpen_fichier& f) {
    std::ostringstream out;
    f.put(out);
    return Checked(out);
  });
  struct writer {
    const char* name;
    bool (qel_tpen_fichier::*write)(const String&, const String&) const;
  };
  for (const writer& w : {writer{"qel", &qel_tpen_fichier::put_qel},
                          writer{"esterel", &qel_tpen_fichier::put_strl5},
                          writer{"qv", &qel_tpen_fichier::put_qv},
                          writer{"xfig", &qel_tpen_fichier::put_xfig}}) {
    const String path = qel_test::temp_path(std::string("written.") + w.name);
    add(
        std::string(w.name) + " file", kWriters,
        [w, path](qel_tpen_fichier& f) { return std::to_string((f.*w.write)(path, "module")); },
        path);
  }
  add("priority order", kWriters, [](qel_tpen_fichier& f) {
    std::string out;
    for (int t : f.sort_transitions_list({0, 1, 2, 3, 4})) out += std::to_string(t) + ' ';
    return out;
  });
  // the checks
  add("guard check", kWriters, [](qel_tpen_fichier& f) {
    return std::to_string(f.expression_valide("hail and (level or not ok)")) +
           std::to_string(f.expression_valide("hail and or"));
  });
  for (const std::string& fixture : {kCruise, kCompletion})
    add("determinism " + std::filesystem::path(fixture).stem().string(), fixture,
        [](qel_tpen_fichier& f) {
          String report;
          const int r = f.test_determinisme(report);
          return std::to_string(r) + '\n' + report;
        });
  add("determinism with completion", kCompletion, [](qel_tpen_fichier& f) {
    return std::to_string(f.test_determinisme_avec_auto_completion());
  });
  add("runs' declarations", kSynccharts, [](qel_tpen_fichier& f) {
    String report;
    const int r = f.test_external_progs_io(report);
    return std::to_string(r) + '\n' + report;
  });
  add("signal families and pres", kSynccharts, [](qel_tpen_fichier& f) {
    String report;
    const int r = f.test_exclusion_ES_et_coherence_type_definition_pre(report);
    return std::to_string(r) + '\n' + report;
  });
  return calls;
}

std::vector<row> Object_rows() {
  std::vector<row> rows;
  for (const object_call& c : Object_calls())
    rows.push_back({c.name, [c](injector& inject) {
                      silenced quiet;
                      qel_norm_names_drawn_restore(First_names());
                      std::unique_ptr<qel_tpen_fichier> f = Read_fixture(c.fixture);
                      if (!c.written.empty()) std::filesystem::remove(c.written);
                      if (c.before) c.before(*f);
                      std::string gave;
                      inject([&] { gave = c.call(*f); });
                      std::string later = gave + "\n";
                      if (!c.written.empty()) later += Written(c.written);
                      later += "later:\n";
                      qel_tpen_fichier& g = *f;
                      std::ostringstream out;
                      g.put(out);
                      g.put_qel(out, "m");
                      for (int s = 0; s < g.nbr_etats(); ++s)
                        out << "state " << s << ": " << g.ma_table_etats()[s].un_nom() << '\n';
                      for (const auto& comp : g.composantes_connexes()) {
                        out << "component:";
                        for (int s : comp) out << ' ' << s;
                        out << '\n';
                      }
                      out << "next name: " << qel_norm_genere_nom() << '\n';
                      return later + out.str();
                    }});
  return rows;
}

class QelObjectFailureSweep : public ::testing::TestWithParam<row> {};

TEST(QelFailureSweepTable, EveryPublicCallHasARowOrNeedsNone) {
  std::set<std::string> declared;
  const std::string folder = public_members::Folder_above(__FILE__);
  for (const char* header : {"qel_norm.h", "parse_qel.h"})
    for (const std::string& name : public_members::Declared(folder + header))
      declared.insert(name.substr(name.find("::") + 2));
  // the reading of the headers finds the calls it must find
  for (const char* sure : {"parse", "qelparse", "put_qel", "operator==", "~qel_tpen_fichier",
                           "qel_norm_genere_nom", "sort_transitions_list"})
    EXPECT_EQ(declared.count(sure), 1u) << sure;
  std::set<std::string> listed;
  for (const auto* list : {&kReaderRowCalls, &kObjectRowCalls, &kCannotFail, &kChangesNothing,
                           &kWholeOrUnchanged}) {
    std::set<std::string> once;
    for (const std::string& name : *list) {
      EXPECT_TRUE(once.insert(name).second) << name << " twice in one list";
      listed.insert(name);
    }
  }
  for (const std::string& name : declared)
    EXPECT_TRUE(listed.count(name)) << name << " is in no row's list and no list";
  for (const std::string& name : listed)
    EXPECT_EQ(declared.count(name), 1u) << name << " is listed but not declared";
}

TEST_P(QelObjectFailureSweep, LaterResultsAreAFreshObjects) {
  // the long calls sampled: a few hundred points each
  failure_injection::sweep_options options;
  options.most_points = 300;
  options.node_limits = 0;
  // a call that asks for no memory, on these objects, has the one run
  failure_injection::Expect_clean_sweep(GetParam(), options, 1);
}

INSTANTIATE_TEST_SUITE_P(Calls, QelObjectFailureSweep, ::testing::ValuesIn(Object_rows()),
                         [](const auto& info) { return failure_injection::name_of(info.param); });

}  // namespace

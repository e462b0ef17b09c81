// torvane.cpp: command line and flow of the guard abstraction tool.
#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <vector>

#include "formspp.h"
#include "memory_room.h"
#include "parse_qel.h"
#include "torvane.h"

const char* const torvane_version = "0.0.2";

namespace {

String usage_text() {
  return String("missing input filename in parameter !\n") + "syntax :\n\n" +
         "   torvane <filename> -t <filename>\n\n\n" + "   or torvane -v\n\n" +
         "   or torvane -h";
}

String help_text() {
  return String("        torvane: automaton transition abstraction\n") +
         "        author the torvane developers, version " + torvane_version +
         "\n\n   syntax:\n\n" + "         torvane <filename> -t <filename>" +
         "         or torvane -v\n\n" + "         or torvane -h\n\n" + "   options:\n\n" +
         "      -h : this help\n\n" + "      -v : version\n\n" +
         "      -t <filename> : target file\n";
}

// Answers a command line of one argument; returns the exit status.
int single_argument(const String& argument) {
  if (argument == "-h") {
    std::cout << std::endl;
    fl_show_Smessages(help_text());
    return 0;
  }
  if (argument == "-v") {
    fl_show_Smessages(String("torvane : version  ") + torvane_version);
    return 0;
  }
  fl_show_Smessages(String("Unknown option!\n") + "\n  syntax:\n\n" +
                    "         torvane <filename> -t <filename>\n");
  return 1;
}

// True when the qel reader reads the name back as the module name of the
// header that the writer makes of it: a word of its scanner, made of the
// letters A to Z and a to z, the digits and "_", beginning with a letter.
bool readable_module_name(const String& name) {
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (name.empty() || !letter(name[0])) return false;
  for (const char c : name)
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '_') return false;
  return true;
}

// Reads the options after the input name into *target; false (after the
// error window) when the command line cannot run.
bool read_options(int argc, char** argv, String* target) {
  bool has_target = false;
  for (int i = 2; i < argc; ++i) {
    const String argument = argv[i];
    if (argument != "-t") {
      fl_show_Smessages("Unknown option \"" + argument + "\"!\n\n   skiping ...");
      continue;
    }
    if (i + 1 >= argc) {
      fl_show_Smessages(String("Option error!\n") + "\n target filename not found:\n" +
                        "         torvane <filename> -t <filename>]\n");
      return false;
    }
    *target = argv[++i];
    const String target_file = *target + ".qel";
    // The target name is also the module name written in the target's
    // header: one that the reader could not read back is refused as well.
    if (!check_ISO_8859_1_alphabetical_letter(target_file[0]) ||
        !readable_module_name(*target)) {
      fl_show_Smessages("\"" + target_file + "\" is not a correct name for a file!");
      return false;
    }
    has_target = true;
  }
  if (!has_target) fl_show_Smessages("Error: no specified target file ...\n");
  return has_target;
}

// Keeps the inputs whose type is none of byte, int and integer, then appends
// one bool input per constraint and lists the constraints, in table order.
void rebuild_inputs(qel_tpen_fichier& automaton, lddpp_manager& manager) {
  std::vector<qel_declaration_variables> kept;
  const qel_declaration_variables* inputs = automaton.ma_table_inputs();
  for (int i = 0; i < automaton.nbr_inputs(); ++i) {
    const String type = inputs[i].typev();
    if (type != "byte" && type != "int" && type != "integer") kept.push_back(inputs[i]);
  }
  automaton.efface_table_inputs();
  for (qel_declaration_variables& input : kept) automaton.add_fin_input(input);

  for (int32_t c = 0; c < manager.ldd_constraint_number(); ++c) {
    const String name = manager.bdd_manager.Name_var_by_index(c);
    qel_declaration_variables input("bool", name);
    automaton.add_fin_input(input);
    std::cout << name << ": \"" << manager.Constraint_at(c).str() << "\"\n";
  }
}

// The line (from 1) where the t-th transition (from 0) of the qel file
// begins: its "From:" counted from the Transition section, quoted texts
// skipped; 0 when the file does not say.
size_t transition_line(const String& path, int t) {
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t section = text.find("Transition:");
  if (section == std::string::npos) return 0;
  size_t line = 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + section, '\n'));
  int seen = -1;
  bool quoted = false;
  for (size_t k = section; k < text.size(); ++k) {
    const char c = text[k];
    if (c == '\n') ++line;
    if (c == '"') quoted = !quoted;
    if (!quoted && text.compare(k, 5, "From:") == 0 && ++seen == t) return line;
  }
  return 0;
}

}  // namespace

int abstract_transition(lddpp_manager& manager, int t, qel_tpen_transition* transitions) {
  const String guard = transitions[t].ma_receptivite();
  if (guard.empty()) return 0;
  if (find(guard, "<other>") >= 0) {
    transitions[t].modif_receptivite("<other> 1");
    return 0;
  }
  int priority = 0, error = 0;
  const ldd diagram = manager.Parse_expression(guard, &priority, &error);
  if (error != 0) {
    std::cout << "erreur LDD detectee au parsing de \"" << guard << "\"" << std::endl;
    return 1;
  }
  transitions[t].modif_receptivite(
      manager.Bdd_print_sop_to_String(" or ", " and ", "not ", "", diagram, 1));
  return 0;
}

int torvane_main(int argc, char** argv) {
  if (argc <= 1) {
    fl_show_Smessages(usage_text());
    return 0;
  }
  if (argc == 2) return single_argument(argv[1]);
  String target;
  if (!read_options(argc, argv, &target)) return 1;
  const String target_file = target + ".qel";

  // A missing, unreadable or non-basic automaton is a failed run.
  std::unique_ptr<qel_tpen_fichier> automaton(parse(String(argv[1]) + ".qel"));
  if (!automaton) return 1;
  if (automaton->mon_modele() != 0) {
    fl_show_Smessages("BAD MODEL OF AUTOMATON!\n\n -->  Awaited: \"Basic automaton\"");
    return 1;
  }

  auto manager = std::make_unique<lddpp_manager>();
  const qel_declaration_variables* inputs = automaton->ma_table_inputs();
  for (int i = 0; i < automaton->nbr_inputs(); ++i)
    if (inputs[i].typev() != "bool") manager->New_var_last(inputs[i].nom());
  if (automaton->nbr_etats() <= 0) return 0;

  qel_tpen_transition* transitions = automaton->ma_table_transitions();
  // A guard whose diagram would keep more nodes than the memory can hold
  // stops the run here, named, rather than the process later, unnamed.
  const int64_t node_bound = Function_node_bound();
  for (int t = 0; t < automaton->nbr_transitions(); ++t) {
    manager->bdd_manager.Node_limit_for_function(node_bound);
    try {
      if (abstract_transition(*manager, t, transitions) != 0) return 1;
    } catch (const bdd_node_limit_reached&) {
      const int from = transitions[t].mon_ident_etat_amont();
      const int to = transitions[t].mon_ident_etat_aval();
      String text = "the guard of the transition from state " +
                    (from < 0 ? String("(initial)") : "\"" + automaton->nom_etat(from) + "\"") +
                    " to state \"" + automaton->nom_etat(to) + "\"";
      const size_t line = transition_line(String(argv[1]) + ".qel", t);
      if (line > 0) text += " (line " + std::to_string(line) + ")";
      text += " needs more than " + std::to_string(node_bound) +
              " BDD nodes, more than the memory can hold: run stopped!";
      std::cout.flush();
      std::cerr << text << std::endl;
      return 1;
    }
    manager->bdd_manager.Set_node_limit(0);
    // the diagrams of the guards done are text now: their nodes can go
    manager->Collect_if_grown();
  }

  rebuild_inputs(*automaton, *manager);
  std::cout << "writing " << target_file << std::endl;
  if (!automaton->put_qel(target_file, target)) return 1;
  return 0;
}

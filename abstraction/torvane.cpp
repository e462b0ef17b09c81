// torvane.cpp: command line and flow of the guard abstraction tool.
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <vector>

#include "file_sink.h"
#include "message_windows.h"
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

// The line (from 1) at which each transition of a qel file begins: the
// "From:" words after the "Transition:" word, strings skipped as the
// reader's scanner skips them. Empty when the file cannot be read.
std::vector<int> transition_lines(const String& file_name) {
  std::vector<int> lines;
  std::ifstream in(file_name, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto word_char = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  };
  auto word_at = [&](size_t i, const char* word) {
    return text.compare(i, std::char_traits<char>::length(word), word) == 0 &&
           (i == 0 || !word_char(text[i - 1]));
  };
  bool in_transitions = false;
  int line = 1;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
    } else if (c == '"') {
      const size_t close = text.find('"', i + 1);
      if (close == std::string::npos) continue;
      for (size_t k = i + 1; k < close; ++k) line += text[k] == '\n' ? 1 : 0;
      i = close;
    } else if (!in_transitions && word_at(i, "Transition:")) {
      in_transitions = true;
    } else if (in_transitions && word_at(i, "From:")) {
      lines.push_back(line);
    }
  }
  return lines;
}

// The transition as a message names it: its states and its line.
String transition_text(qel_tpen_fichier& automaton, int t, const std::vector<int>& lines) {
  const qel_tpen_transition& transition = automaton.ma_table_transitions()[t];
  auto state_name = [&](int s) -> String {
    if (s < 0 || s >= automaton.nbr_etats()) return "(initial)";
    return "\"" + automaton.ma_table_etats()[s].mon_nom() + "\"";
  };
  String text = "the transition from " + state_name(transition.mon_ident_etat_amont()) +
                " to " + state_name(transition.mon_ident_etat_aval());
  if (t < static_cast<int>(lines.size())) text += " (line " + longlong2S(lines[t]) + ")";
  return text;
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
  {
    // a target that is the log (a link from one to the other) would leave
    // one text in place of both: nothing is written
    const std::vector<String> written = {String(argv[1]) + ".qel.log", target_file};
    std::size_t first = 0, second = 0;
    if (names_of_one_file(written, &first, &second)) {
      std::cerr << "ERROR: cannot write the files " << written[first] << " and " << written[second]
                << ": they are one file" << std::endl;
      return 1;
    }
    // nor is a folder's lock file written, through a link or by its name
    for (const String& name : written) {
      String lock;
      if (leads_to_folder_lock(name, &lock)) {
        std::cerr << "ERROR: cannot write the file " << name << ": it leads to " << lock
                  << ", a folder's lock file" << std::endl;
        return 1;
      }
    }
  }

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
  // A guard whose diagram would keep more nodes than one function may (a
  // bound taken from the memory the process can count on) stops the run
  // here, named, rather than the process later, unnamed.
  const int64_t node_bound = Function_node_bound();
  for (int t = 0; t < automaton->nbr_transitions(); ++t) {
    manager->bdd_manager.Node_limit_for_function(node_bound);
    try {
      if (abstract_transition(*manager, t, transitions) != 0) return 1;
    } catch (const cover_too_large&) {
      // a cover that would take minutes and gigabytes is refused at once
      std::cerr << "torvane: the guard of "
                << transition_text(*automaton, t, transition_lines(String(argv[1]) + ".qel"))
                << " has a sum of products too large to write" << std::endl;
      return 1;
    } catch (const bdd_node_limit_reached&) {
      std::cout.flush();
      std::cerr << "the guard of "
                << transition_text(*automaton, t, transition_lines(String(argv[1]) + ".qel"))
                << " needs more than " << node_bound
                << " BDD nodes, more than one function may keep: run stopped!" << std::endl;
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

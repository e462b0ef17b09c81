// csharp.cpp: the automaton as one C# class with a property per input and
// output, a reset, and one step (Automaton: React, Next, Reset_Inputs).
//
// The bodies are those of the C writer with Boolean values: the node array is
// a bool array, the constant node reads "!false", inputs are read through
// copies named like the C variables, and the outputs are computed into locals
// and then stored into their fields. Next copies every next state into its
// register.
//
// A runtime takes only so much in one method: .NET at most 65,535 locals,
// and mono's compiler overflows its stack on a method of some 45,000 node
// lines (each a branch). A step past either bound is written in parts:
// the copies of the inputs, the locals and the node array become fields,
// and the copies, the bodies and the stores of the outputs go, in their
// order, into methods React_1, React_2 ... of at most 500 statements
// each (mono compiles a method in a time that grows faster than its
// length), which React calls in turn.

#include "Bddexpression.h"
#include "target_writers.h"
#include "text_identifiers.h"
#include "line_map_sink.h"

namespace {

const char* const rule =
    "//.............................................................................";

void property_block(std::ostream& s, const String& prefix, const String& v, bool input) {
  s << " public bool " << prefix << v << "\n";
  s << " {\n\n";
  s << "   get {\n";
  s << "   return " << v << ";\n\n";
  s << "      }\n\n";
  s << "   set {\n";
  if (input) s << "     if (value != " << v << "){\n";
  else s << "     if (value !=  " << v << "){\n";
  s << (input ? "        " : "       ") << v << " = value;\n\n";
  s << "      }\n";
  s << "    }\n";
  s << "  }\n\n";
}

// The C body with Boolean constants.
void csharp_line(std::string_view line, String& out) {
  const std::string_view tail = "= !0;";
  if (line.size() >= tail.size() && line.substr(line.size() - tail.size()) == tail) {
    out.append(line.substr(0, line.size() - 2));
    out += "false;";
  } else {
    out.append(line);
  }
}

// Past these, the step is written in parts: under half the branching node
// lines on which mono's compiler overflows (some 45,000 on a stack of
// 8 MB), four times the statements of the largest ISCAS'89 step, and
// locals well within the 65,535 of one method. The bodies are counted from
// their nodes before they are written (a walk that makes no node).
constexpr std::size_t most_branches_in_one_step = 20000;
constexpr std::size_t most_statements_in_one_step = 200000;
constexpr std::size_t most_locals_in_one_step = 50000;
// The lines of one part of a step written in parts.
constexpr std::size_t lines_in_one_part = 500;

// The parts of a step: the lines given in order, cut into methods
// React_1, React_2 ... at statement ends, each taking at most
// lines_in_one_part lines that are statements.
class step_parts {
public:
  // Appends the line (with no end) to the text, opening a part before it
  // when none is open and closing the part after it when full.
  void line(std::string_view text, String& out) {
    if (!open_) {
      out += "private void React_" + long2S(static_cast<long>(++parts_)) + "()\n {\n\n";
      open_ = true;
      lines_ = 0;
    }
    out.append(text);
    if (text.empty() || text.back() != ';') return;
    if (++lines_ >= lines_in_one_part) {
      out += "\n }\n";
      open_ = false;
    }
  }
  // Closes the last part; the text that ends it.
  String finish() {
    if (!open_) return "";
    open_ = false;
    return " }\n\n";
  }
  std::size_t count() const { return parts_; }

private:
  std::size_t parts_ = 0;
  std::size_t lines_ = 0;
  bool open_ = false;
};

// One line "<head><name>;" per name, in one text.
String declarations(const std::vector<String>& names, const String& head) {
  String text;
  for (const String& name : names) {
    text += head;
    text += name;
    text += ";\n";
  }
  return text;
}

// Whether no variable's name holds a line end or a "|": the bodies' lines
// are then counted from their nodes (their names could only add lines or
// "||" to them).
bool names_keep_lines_whole(const automaton_view& v) {
  for (int32_t id = 0; id < v.manager->Nb_vars(); ++id)
    if (v.manager->Var_name(id).find_first_of("\n|") != String::npos) return false;
  return true;
}

}  // namespace

void CSHARP_put(const automaton_view& v, std::ostream& s, int, const String& B) {
  const std::vector<bool> apart = outputs_apart(v, target_language::csharp);
  const target_identifiers ids = writer_identifiers(v, target_language::csharp, B);
  const String& cls = ids.base;
  const String P = cls + "_";
  const std::vector<String> in = ids_of(ids, v.input_index, v.inputs);
  const std::vector<String>& out = ids.port;
  const std::vector<String> st = ids_of(ids, v.state_index, v.states);
  const std::vector<String> nx = ids_of(ids, v.next_index, v.nexts);
  const std::vector<String> lo = ids_of(ids, v.local_index, v.locals);

  s << rule << "\n// Libraries :\n" << rule << "\n\n using System; \n";
  s << rule << "\n// Class :\n" << rule << "\n\n public class " << cls << "\n {\n";
  s << rule << "\n// private attributs:\n" << rule << "\n\n// private input variables :\n\n";
  if (in.empty()) {
    s << "// No inputs ...\n\n\n";
  } else {
    for (const String& x : in) s << "private bool " << x << ";\n";
    s << "\n\n\n";
  }
  s << "// get & set methods for inputs from the FSM inputs :\n\n";
  for (const String& x : in) property_block(s, "P_", x, true);
  s << "\n\n// private output variables :\n";
  if (out.empty()) {
    s << "// No output ...\n\n\n";
  } else {
    for (const String& o : out) s << "private bool " << o << ";\n";
    s << "\n\n\n";
  }
  s << "// private registers variables :\n\n";
  if (!st.empty()) {
    unique_names unique;
    for (const String& x : st) unique.add(P + x);
    for (const String& x : nx) unique.add(P + x);
    const std::vector<String>& fields = unique.list();
    s << "private bool " << join(fields, ",\n   ") << ";\n\n";
  }
  s << "\n\n";
  s << rule << "\n//The constructor :\n" << rule << "\n\n";
  s << "public " << cls << "()\n{\n\n  Reset_Automaton();\n\n}\n\n";
  s << rule << "\n//The methods :\n" << rule << "\n\n";
  s << "// get & set methods for outputs from the FSM inputs :\n\n";
  for (const String& o : out) property_block(s, "GS_", o, false);
  s << "\n\n";
  s << "// Initialisation of the automaton:\n\n private void Reset_Automaton()\n {\n\n";
  s << "  Reset_Inputs();\n  Reset_Outputs();\n  Reset_Registers();\n\n }\n\n";
  s << "// Initialisation methods of the automaton boolean inputs:\n\n";
  s << " private void Reset_Inputs()\n {\n\n";
  for (const String& x : in) s << "   " << x << " = false;\n\n";
  s << " }\n\n";
  s << "// Initialisation methods of the automaton boolean outputs:\n\n";
  s << " private void Reset_Outputs()\n {\n\n";
  for (const String& o : out) s << "   " << o << " = false;\n\n";
  s << " }\n\n";
  s << "// Initialisation methods of the automaton boolean registers:\n\n";
  s << " private void Reset_Registers()\n {\n\n";
  for (std::size_t r = 0; r < st.size(); ++r)
    s << "  " << P << st[r] << " = " << (v.init[r] == 1 ? "!false" : "false") << ";\n\n";
  s << " }\n\n";
  s << "// FSM Transition methods:\n\npublic void Automaton()\n {\n\n";
  s << "  React();\n  Next();\n  Reset_Inputs();\n\n }\n\n";

  // the bodies read the inputs and write the outputs and locals under the
  // prefixed names
  unique_names locals;
  locals.add_all(lo);
  for (std::size_t o = 0; o < v.outputs.size(); ++o)
    if (v.has_equation(v.output_index[o]) && !apart[o]) locals.add(ids.var[v.output_index[o]]);
  const String node_array = P + "def_node";
  const std::size_t nodes = static_cast<std::size_t>(v.manager->Bdd_total_size());
  std::list<String> no_pointers;
  // the statements of the bodies, and those of them that branch
  std::size_t statements = 0, branches = 0;
  if (v.has_equations() && names_keep_lines_whole(v)) {
    int64_t statement_lines = 0, branching_lines = 0;
    v.forest->Count_c(statement_lines, branching_lines);
    statements = static_cast<std::size_t>(statement_lines);
    branches = static_cast<std::size_t>(branching_lines);
  } else if (v.has_equations()) {
    std::ostream nowhere(nullptr);
    auto count = [&](std::string_view line, String&) {
      if (!line.empty() && line.back() == ';') ++statements;
      if (line.find("||") != std::string_view::npos) ++branches;
    };
    line_map_sink<decltype(count)> counted(nowhere, count);
    v.forest->Put_c(counted, node_array, no_pointers, P, "");
    counted.finish();
  }
  statements += in.size() + v.outputs.size();
  // what each output gets once the bodies have run
  auto output_store = [&](std::size_t o) {
    const int32_t idx = v.output_index[o];
    return "  " + out[o] + " = " + (apart[o] || v.has_equation(idx) ? P + ids.var[idx] : String("false")) + ";";
  };

  if (branches > most_branches_in_one_step || statements > most_statements_in_one_step ||
      in.size() + locals.list().size() > most_locals_in_one_step) {
    s << "// Next state method computing:\n\n";
    s << "// the values that the parts of the step share:\n\n";
    for (const String& x : in) s << "private bool " << P << x << ";\n";
    s << declarations(locals.list(), "private bool " + P);
    s << "private bool[] " << node_array << " = new bool[" << nodes << "];\n\n";
    step_parts parts;
    String text;
    auto put = [&](std::string_view line) {
      parts.line(line, text);
      text += '\n';
      if (text.size() >= (1u << 16)) {
        s << text;
        text.clear();
      }
    };
    for (const String& x : in) put("  " + P + x + " = " + x + ";");
    s << text;
    text.clear();
    if (v.has_equations()) {
      put("// internal definitions ");
      s << text;
      text.clear();
      scoped_renaming renaming(v.manager, ids.var);
      auto body_line = [&parts](std::string_view line, String& mapped) {
        String statement;
        csharp_line(line, statement);
        parts.line(statement, mapped);
      };
      line_map_sink<decltype(body_line)> body_out(s, body_line);
      v.forest->Put_c(body_out, node_array, no_pointers, P, "");
      body_out.finish();
    }
    for (std::size_t o = 0; o < v.outputs.size(); ++o) put(output_store(o));
    s << text << parts.finish();
    s << "private void  React()\n {\n\n";
    for (std::size_t k = 1; k <= parts.count(); ++k) s << "  React_" << k << "();\n";
    s << " }\n\n";
  } else {
    s << "// Next state method computing:\n\nprivate void  React()\n {\n\n";
    for (std::size_t i = 0; i < in.size(); ++i) s << "  bool " << P << in[i] << " = " << in[i] << ";\n";
    s << declarations(locals.list(), "  bool " + P);
    s << "  bool[] " << node_array << " = new bool[" << nodes << "];\n";
    if (v.has_equations()) {
      s << "// internal definitions \n";
      {
        scoped_renaming renaming(v.manager, ids.var);
        line_map_sink body_out(s, csharp_line);
        v.forest->Put_c(body_out, node_array, no_pointers, P, "");
        body_out.finish();
      }
      s << "\n";
    }
    for (std::size_t o = 0; o < v.outputs.size(); ++o) s << output_store(o) << "\n";
    s << " }\n\n";
  }
  s << "// Changing method X=Xnext\n\nprivate void Next()\n {\n\n";
  for (std::size_t r = 0; r < st.size(); ++r) s << "  " << P << st[r] << " = " << P << nx[r] << ";\n";
  s << " }\n\n";
  s << "}\n";
}

void CSHARP_put(b_automaton& a, std::ostream& s, int level, const String& B) {
  CSHARP_put(automaton_view(a), s, level, B);
}

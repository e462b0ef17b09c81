// text_evaluators.cpp: small evaluators of the Lustre, Esterel and qv that the
// writers emit (no compiler of these languages is packaged). Each reads the
// generated file, refuses any name used but never declared, any signal
// defined twice and any equation system with a cycle, and runs the module
// cycle by cycle: registers take their initial value at the first cycle and
// their next state's previous value afterwards.
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "target_checks.h"

using harness::trace;

namespace checks {

namespace {

// A character that may belong to a name: ASCII letters, digits, the underscore and '@'.
bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '@';
}

// Each run of name characters becomes one token, blanks only separate tokens, and any other
// character is a token of its own; for example "not a1,b" gives "not", "a1", ",", "b".
std::vector<std::string> tokens(const std::string& text) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      ++i;
    } else if (is_name_char(c)) {
      std::size_t j = i;
      while (j < text.size() && is_name_char(text[j])) ++j;
      out.push_back(text.substr(i, j - i));
      i = j;
    } else {
      out.push_back(std::string(1, c));
      ++i;
    }
  }
  return out;
}

// A text of blanks only, or an empty one, gives the empty string.
std::string trim(const std::string& s) {
  const std::size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  const std::size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

// Only commas are dropped, so other punctuation stays in the list as its own one-character name.
std::vector<std::string> name_list(const std::string& text) {
  std::vector<std::string> names;
  for (const std::string& t : tokens(text))
    if (t != ",") names.push_back(t);
  return names;
}

// A sum of products: "or" of "and" of literals ("not" name, name, or the
// constants of the language), as a list of cubes.
struct literal {
  std::string name;  // "#true" or "#false" for a constant
  bool negated = false;
};
using cube = std::vector<literal>;
using sop = std::vector<cube>;

// Literals and operators must alternate: "and" extends the current cube and "or" closes it, so "a
// and not b or c" gives the two cubes {a, not b} and {c}. A constant is folded at once: with
// "false" among constants_false, "not false" gives (0 != 0) != true, that is "#true". The cubes
// are appended to *out without clearing it. Empty input, or a trailing "and", "or" or "not", fails
// with "an expression ends without its literal".
bool parse_sop(const std::vector<std::string>& t, const std::set<std::string>& constants_true,
               const std::set<std::string>& constants_false, sop* out, std::string* error) {
  cube current;
  bool expect_literal = true;
  for (std::size_t k = 0; k < t.size(); ++k) {
    if (expect_literal) {
      literal l;
      if (t[k] == "not") {
        l.negated = true;
        // A "not" at the end stops the loop while expect_literal is still true, so the check after
        // the loop reports it.
        if (++k >= t.size()) break;
      }
      if (constants_true.count(t[k]) || constants_false.count(t[k])) {
        // a constant, negated when written after "not"
        const bool value = (constants_true.count(t[k]) != 0) != l.negated;
        l.name = value ? "#true" : "#false";
        // The negation is already folded into the constant's name.
        l.negated = false;
        current.push_back(l);
      } else {
        if (t[k].empty() || !is_name_char(t[k][0])) {
          *error = "unexpected \"" + t[k] + "\" in an expression";
          return false;
        }
        l.name = t[k];
        current.push_back(l);
      }
      expect_literal = false;
    } else if (t[k] == "and") {
      expect_literal = true;
    } else if (t[k] == "or") {
      out->push_back(current);
      current.clear();
      expect_literal = true;
    } else {
      *error = "unexpected \"" + t[k] + "\" after a literal";
      return false;
    }
  }
  if (expect_literal) {
    *error = "an expression ends without its literal";
    return false;
  }
  out->push_back(current);
  return true;
}

// An equation system of one module: registers and combinational equations,
// with the declared names.
struct module_model {
  // Inputs and outputs keep their declared order, which is the order of a trace line's characters.
  std::vector<std::string> inputs, outputs;
  std::set<std::string> declared;
  std::map<std::string, sop> equations;
  struct reg {
    std::string state, next;
    // The register's value at the first cycle.
    bool init = false;
  };
  std::vector<reg> registers;
  std::set<std::string> undefined_is_false;  // signals that may stay undefined (Esterel)
};

// A name must be declared before it is defined, and each name may have only one equation.
bool define(module_model& m, const std::string& name, const sop& body, std::string* error) {
  if (!m.declared.count(name)) {
    *error = "\"" + name + "\" is defined but never declared";
    return false;
  }
  if (m.equations.count(name)) {
    *error = "\"" + name + "\" is defined twice";
    return false;
  }
  m.equations[name] = body;
  return true;
}

// All checks run before the first cycle. After that, each cycle seeds the values from the cycle's
// input characters and the register states, then evaluates the outputs on demand and then each
// register's next value. On any error it returns an empty trace and sets *error.
trace simulate(const module_model& m, const trace& inputs, bool absent_is_false, std::string* error) {
  std::set<std::string> registers;
  for (const auto& r : m.registers) {
    if (!m.declared.count(r.state) || !m.declared.count(r.next)) {
      *error = "register \"" + r.state + "\" on \"" + r.next + "\" uses an undeclared name";
      return {};
    }
    // A register's state may have no equation and may belong to only one register.
    if (m.equations.count(r.state) || !registers.insert(r.state).second) {
      *error = "\"" + r.state + "\" is defined twice";
      return {};
    }
  }
  std::set<std::string> input_set(m.inputs.begin(), m.inputs.end());
  for (const auto& [name, body] : m.equations) {
    if (input_set.count(name)) {
      *error = "input \"" + name + "\" is defined";
      return {};
    }
    // Names starting with '#' are folded constants and need no declaration.
    for (const cube& c : body)
      for (const literal& l : c)
        if (l.name[0] != '#' && !m.declared.count(l.name)) {
          *error = "\"" + l.name + "\" is used but never declared";
          return {};
        }
  }
  for (const std::string& o : m.outputs)
    if (!m.equations.count(o) && !registers.count(o) && !absent_is_false) {
      *error = "output \"" + o + "\" is never defined";
      return {};
    }
  std::map<std::string, bool> state;
  for (const auto& r : m.registers) state[r.state] = r.init;
  trace out;
  for (const std::string& cycle : inputs) {
    // A computed value is cached in this map for the rest of the cycle. The mark 2 means the name
    // is still being computed, so meeting it again means it depends on itself.
    std::map<std::string, int> value;  // 0, 1, or 2 while being computed
    // Input k takes the k-th character of the cycle's line, and only '1' counts as true.
    for (std::size_t k = 0; k < m.inputs.size(); ++k) value[m.inputs[k]] = cycle[k] == '1';
    for (const auto& [s, v] : state) value[s] = v;
    std::function<int(const std::string&)> eval = [&](const std::string& name) -> int {
      if (name == "#true") return 1;
      if (name == "#false") return 0;
      auto found = value.find(name);
      if (found != value.end()) {
        if (found->second == 2) {
          *error = "combinational cycle through \"" + name + "\"";
          return -1;
        }
        return found->second;
      }
      auto eq = m.equations.find(name);
      if (eq == m.equations.end()) {
        // The 0 is cached, so later reads of the same undefined signal agree.
        if (absent_is_false) return value[name] = 0;
        *error = "\"" + name + "\" has no value";
        return -1;
      }
      value[name] = 2;
      int result = 0;
      for (const cube& c : eq->second) {
        int product = 1;
        for (const literal& l : c) {
          const int v = eval(l.name);
          if (v < 0) return -1;
          product &= l.negated ? !v : v;
        }
        result |= product;
      }
      // The result replaces the mark 2. Every cube is evaluated, with no short cut, so a cycle is
      // reported even when an earlier cube is already true.
      return value[name] = result;
    };
    std::string line;
    for (const std::string& o : m.outputs) {
      const int v = eval(o);
      if (v < 0) return {};
      line += v ? '1' : '0';
    }
    out.push_back(line);
    std::map<std::string, bool> next;
    // Next values are computed with this cycle's values, and state is replaced only after all of
    // them are known, so during a cycle every register reads its old state.
    for (const auto& r : m.registers) {
      const int v = eval(r.next);
      if (v < 0) return {};
      next[r.state] = v;
    }
    state = next;
  }
  return out;
}

std::string strip_comments(const std::string& text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, 2, "/*") == 0) {
      const std::size_t end = text.find("*/", i + 2);
      i = end == std::string::npos ? text.size() : end + 2;
    } else {
      out += text[i++];
    }
  }
  return out;
}

bool check_io(const module_model& m, std::size_t ni, std::size_t no, std::string* error) {
  if (m.inputs.size() != ni || m.outputs.size() != no) {
    *error = "the module has " + std::to_string(m.inputs.size()) + " inputs and " +
             std::to_string(m.outputs.size()) + " outputs";
    return false;
  }
  return true;
}

}  // namespace

// The file must begin with "node ". Inputs lie between the first '(' and the first ')', and their
// list must end with exactly ": bool".
trace run_lustre(const std::string& dir, const std::string& B, std::size_t ni, std::size_t no,
                 const trace& inputs, std::string* error) {
  const std::string text = strip_comments(harness::read_file(dir + "/" + B + ".lus"));
  module_model m;
  const std::size_t open = text.find('('), close = text.find(')');
  if (text.compare(0, 5, "node ") != 0 || open == std::string::npos || close < open) {
    *error = "no node head";
    return {};
  }
  std::string in_text = text.substr(open + 1, close - open - 1);
  const std::size_t colon = in_text.find(':');
  if (in_text.substr(colon) != ": bool") {
    *error = "inputs are not declared bool";
    return {};
  }
  m.inputs = name_list(in_text.substr(0, colon));
  // A single input named "useless" means the node has no inputs. That name is always declared, so
  // equations may still mention it.
  if (m.inputs.size() == 1 && m.inputs[0] == "useless") m.inputs.clear();
  m.declared.insert("useless");
  // "let" and "tel" must each stand on a line of their own.
  const std::size_t let = text.find("\nlet\n"), tel = text.find("\ntel\n");
  if (let == std::string::npos || tel == std::string::npos) {
    *error = "no let ... tel";
    return {};
  }
  std::string head = text.substr(close + 1, let - close - 1);
  const std::size_t returns = head.find("returns (");
  if (returns != std::string::npos) {
    const std::size_t end = head.find(": bool);", returns);
    // The offset 9 skips "returns (", and head is cut after the 8 characters of ": bool);" so that
    // the var search starts past the outputs.
    m.outputs = name_list(head.substr(returns + 9, end - returns - 9));
    head = head.substr(end + 8);
  }
  const std::size_t var = head.find("var ");
  if (var != std::string::npos) {
    const std::size_t end = head.find(": bool;", var);
    for (const std::string& n : name_list(head.substr(var + 4, end - var - 4)))
      if (!m.declared.insert(n).second) {
        *error = "\"" + n + "\" is declared twice";
        return {};
      }
  }
  // Inputs are added without a duplicate check, while outputs clashing with a local or an input
  // are refused.
  for (const std::string& n : m.inputs) m.declared.insert(n);
  for (const std::string& n : m.outputs)
    if (!m.declared.insert(n).second) {
      *error = "\"" + n + "\" is declared twice";
      return {};
    }
  if (!check_io(m, ni, no, error)) return {};
  std::stringstream body(text.substr(let + 5, tel - let - 5));
  std::string statement;
  while (std::getline(body, statement, ';')) {
    statement = trim(statement);
    if (statement.empty()) continue;
    const std::size_t eq = statement.find('=');
    if (eq == std::string::npos) {
      *error = "not an equation: " + statement;
      return {};
    }
    const std::string lhs = trim(statement.substr(0, eq));
    const std::string rhs = trim(statement.substr(eq + 1));
    // "init -> pre(next)" makes a register: init must be true or false, and next is the text
    // between "pre(" and the first ')' after the arrow.
    const std::size_t arrow = rhs.find("-> pre(");
    if (arrow != std::string::npos) {
      module_model::reg r;
      r.state = lhs;
      const std::string init = trim(rhs.substr(0, arrow));
      if (init != "true" && init != "false") {
        *error = "register " + lhs + " starts with " + init;
        return {};
      }
      r.init = init == "true";
      // The 7 skips the characters of "-> pre(".
      r.next = trim(rhs.substr(arrow + 7, rhs.find(')', arrow) - arrow - 7));
      m.registers.push_back(r);
      continue;
    }
    sop s;
    if (!parse_sop(tokens(rhs), {"true"}, {"false"}, &s, error)) return {};
    if (!define(m, lhs, s, error)) return {};
  }
  return simulate(m, inputs, false, error);
}

trace run_qv(const std::string& dir, const std::string& B, std::size_t ni, std::size_t no,
             const trace& inputs, std::string* error) {
  // Comments are not stripped here.
  const std::string text = harness::read_file(dir + "/" + B + ".qv");
  module_model m;
  std::stringstream lines(text);
  std::string line, registers;
  bool in_registers = false;
  std::vector<std::pair<std::string, std::string>> equations;
  while (std::getline(lines, line)) {
    const std::string l = trim(line);
    if (in_registers) {
      // A Register section may span several lines, up to the first line that ends with ';'.
      registers += l + "\n";
      if (!l.empty() && l.back() == ';') in_registers = false;
      continue;
    }
    if (l.empty() || l == "{" || l == "}" || l == "end" || l == "Mealy Machine" ||
        l.compare(0, 7, "module ") == 0)
      continue;
    if (l.compare(0, 7, "Input: ") == 0) {
      // The last character, the list's terminator, is dropped before the names are split.
      m.inputs = name_list(l.substr(7, l.size() - 8));
    } else if (l.compare(0, 8, "Output: ") == 0) {
      m.outputs = name_list(l.substr(8, l.size() - 9));
    } else if (l.compare(0, 6, "local ") == 0) {
      for (const std::string& n : name_list(l.substr(6))) m.declared.insert(n);
    } else if (l.compare(0, 10, "Register: ") == 0) {
      registers = l.substr(10) + "\n";
      in_registers = l.back() != ';';
    } else {
      const std::size_t eq = l.find(" = ");
      if (eq == std::string::npos || l.back() != ';') {
        *error = "not an equation: " + l;
        return {};
      }
      // Equations are only collected here and parsed after every declaration is read, so a local
      // line may follow the equations that use it.
      equations.emplace_back(l.substr(0, eq), l.substr(eq + 3, l.size() - eq - 4));
    }
  }
  for (const std::string& n : m.inputs) m.declared.insert(n);
  for (const std::string& n : m.outputs) m.declared.insert(n);
  if (!registers.empty()) {
    // Each comma-separated entry must be "state : init : next", five tokens. An init of "1" starts
    // the register at true; any other token starts it at false.
    std::stringstream entries(registers.substr(0, registers.rfind(';')));
    std::string entry;
    while (std::getline(entries, entry, ',')) {
      const std::vector<std::string> t = tokens(entry);
      if (t.size() != 5 || t[1] != ":" || t[3] != ":") {
        *error = "not a register: " + entry;
        return {};
      }
      m.declared.insert(t[0]);
      m.registers.push_back({t[0], t[4], t[2] == "1"});
    }
  }
  if (!check_io(m, ni, no, error)) return {};
  for (const auto& [lhs, rhs] : equations) {
    sop s;
    // In qv, 1 and 0 are the constants.
    if (!parse_sop(tokens(rhs), {"1"}, {"0"}, &s, error)) return {};
    if (!define(m, lhs, s, error)) return {};
  }
  return simulate(m, inputs, false, error);
}

trace run_esterel(const std::string& dir, const std::string& B, std::size_t ni, std::size_t no,
                  const trace& inputs, std::string* error) {
  const std::string text = harness::read_file(dir + "/" + B + ".strl");
  module_model m;
  // declarations: "input ...;", "output ...;", "signal ... in"
  auto list_after = [&](const std::string& key, const std::string& end) -> std::vector<std::string> {
    // A declaration counts only where its keyword starts a line after a newline. Its names run to
    // the first end marker after the keyword and its blank, which the + 2 skips.
    const std::size_t at = text.find("\n" + key + " ");
    if (at == std::string::npos) return {};
    const std::size_t start = at + key.size() + 2;
    return name_list(text.substr(start, text.find(end, start) - start));
  };
  m.inputs = list_after("input", ";");
  m.outputs = list_after("output", ";");
  for (const std::string& n : m.inputs) m.declared.insert(n);
  for (const std::string& n : m.outputs) m.declared.insert(n);
  for (const std::string& n : list_after("signal", " in\n"))
    if (!m.declared.insert(n).second) {
      *error = "\"" + n + "\" is declared twice";
      return {};
    }
  if (!check_io(m, ni, no, error)) return {};
  std::stringstream lines(text);
  std::string line, previous;
  bool pending_emit = false;
  std::string emitted, condition;
  bool in_present = false;
  int depth = 0;
  while (std::getline(lines, line)) {
    const std::string l = trim(line);
    if (l.empty()) continue;
    // A parallel bar must be followed by a bracket, a loop or a present statement.
    if (previous == "||" && l != "[" && l != "loop" && l.compare(0, 9, "present [") != 0) {
      *error = "a parallel bar is followed by \"" + l + "\"";
      return {};
    }
    if (l == "[") ++depth;
    if (l == "]") --depth;
    if (l.compare(0, 9, "present [") == 0) {
      // The condition is the text between "present [" and the last "] then".
      condition = l.substr(9, l.rfind("] then") - 9);
      in_present = true;
    } else if (l.compare(0, 5, "emit ") == 0) {
      emitted = trim(l.substr(5));
      // An emit ending with ';' is taken as a register's first-cycle emission and waits for the
      // next my_pre run. An emit without it inside a present defines the signal by the present's
      // condition.
      if (!emitted.empty() && emitted.back() == ';') {
        emitted.pop_back();
        pending_emit = true;  // a register's initial emission
      } else if (in_present) {
        sop s;
        // "tick" is the only constant and is true; there is no false constant.
        if (!parse_sop(tokens(condition), {"tick"}, {}, &s, error)) return {};
        if (!define(m, emitted, s, error)) return {};
      }
    } else if (l == "end present") {
      in_present = false;
    } else if (l.compare(0, 15, "run my_pre [signal ") == 0 || l.compare(0, 11, "run my_pre ") == 0) {
      const std::vector<std::string> t = tokens(l);
      // run my_pre [ signal n / S , s / preS ]
      if (t.size() != 12 || t[3] != "signal" || t[5] != "/" || t[6] != "S" || t[9] != "/" ||
          t[10] != "preS") {
        *error = "not a register: " + l;
        return {};
      }
      module_model::reg r;
      r.next = t[4];
      r.state = t[8];
      // The register starts true only when the pending emission names its own state; the pending
      // emission is consumed either way.
      r.init = pending_emit && emitted == r.state;
      pending_emit = false;
      m.registers.push_back(r);
    }
    previous = l;
  }
  if (depth != 0) {
    *error = "unbalanced brackets";
    return {};
  }
  if (previous != "end module") {
    *error = "the module does not end with end module";
    return {};
  }
  // Esterel signals that are never emitted read 0, so undefined names and outputs are not errors
  // here.
  return simulate(m, inputs, true, error);
}

}  // namespace checks

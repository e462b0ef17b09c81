// target_names.cpp: legal, collision-free identifiers for every target.
#include "target_names.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <set>

#include "text_set.h"

namespace {

const char* const c_keywords[] = {
    "auto", "break", "case", "char", "const", "continue", "default", "do", "double", "else",
    "enum", "extern", "float", "for", "goto", "if", "inline", "int", "long", "register",
    "restrict", "return", "short", "signed", "sizeof", "static", "struct", "switch",
    "typedef", "union", "unsigned", "void", "volatile", "while", "_Bool", "_Complex",
    "_Imaginary", "bool", "true", "false", nullptr};

const char* const cpp_keywords[] = {
    "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break",
    "case", "catch", "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept",
    "const", "consteval", "constexpr", "constinit", "const_cast", "continue", "co_await",
    "co_return", "co_yield", "decltype", "default", "delete", "do", "double",
    "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "float", "for",
    "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new",
    "noexcept", "not", "not_eq", "nullptr", "operator", "or", "or_eq", "private",
    "protected", "public", "register", "reinterpret_cast", "requires", "return", "short",
    "signed", "sizeof", "static", "static_assert", "static_cast", "struct", "switch",
    "template", "this", "thread_local", "throw", "true", "try", "typedef", "typeid",
    "typename", "union", "unsigned", "using", "virtual", "void", "volatile", "wchar_t",
    "while", "xor", "xor_eq", "override", "final",
    // names of the SystemC library and of the C library that the module sees
    "sensitive", "wait", "name", "kind", "next_trigger", "dont_initialize", "basename",
    "main", "std", "NULL", "EOF", "assert", "errno", "stdin", "stdout", "stderr", "BUFSIZ",
    "FILENAME_MAX", "EXIT_SUCCESS", "EXIT_FAILURE", "RAND_MAX", "INT_MAX", "INT_MIN",
    "SIGINT", "SIGTERM", "unix", "linux", "i386", "reset", "clk",
    // members of sc_module that the process macros reach through this->
    "sensitive_pos", "sensitive_neg", "simcontext",
#include "systemc_macro_names.inc"
    nullptr};

// Macros, types, functions and objects that a composed C identifier (base
// name, "_", signal) must not spell: a driver includes the standard headers
// before the generated files, or compiles the C file in one unit with them.
const char* const c_macro_names[] = {
#include "c_macro_names.inc"
    nullptr};
const char* const c_header_names[] = {
#include "c_header_names.inc"
    nullptr};

const char* const csharp_keywords[] = {
    "abstract", "as", "base", "bool", "break", "byte", "case", "catch", "char", "checked",
    "class", "const", "continue", "decimal", "default", "delegate", "do", "double", "else",
    "enum", "event", "explicit", "extern", "false", "finally", "fixed", "float", "for",
    "foreach", "goto", "if", "implicit", "in", "int", "interface", "internal", "is", "lock",
    "long", "namespace", "new", "null", "object", "operator", "out", "override", "params",
    "private", "protected", "public", "readonly", "ref", "return", "sbyte", "sealed",
    "short", "sizeof", "stackalloc", "static", "string", "struct", "switch", "this", "throw",
    "true", "try", "typeof", "uint", "ulong", "unchecked", "unsafe", "ushort", "using",
    "virtual", "void", "volatile", "while", "value", "var", "get", "set", "System",
    "Equals", "GetHashCode", "ToString", "GetType", "Finalize", "MemberwiseClone",
    "ReferenceEquals", "Reset_Automaton", "Reset_Inputs", "Reset_Outputs",
    "Reset_Registers", "Automaton", "React", "Next",
    // keywords of the C# compilers that the language's word list leaves out;
    // of the contextual keywords, mcs takes only await as one where these
    // names stand (a field, an operand, a class)
    "__arglist", "__makeref", "__reftype", "__refvalue", "await", nullptr};

// VHDL-93 and VHDL-2008 reserved words, and the names the framing uses.
const char* const vhdl_keywords[] = {
    "abs", "access", "after", "alias", "all", "and", "architecture", "array", "assert",
    "assume", "assume_guarantee", "attribute", "begin", "block", "body", "buffer", "bus",
    "case", "component", "configuration", "constant", "context", "cover", "default",
    "disconnect", "downto", "else", "elsif", "end", "entity", "exit", "fairness", "file",
    "for", "force", "function", "generate", "generic", "group", "guarded", "if", "impure",
    "in", "inertial", "inout", "is", "label", "library", "linkage", "literal", "loop",
    "map", "mod", "nand", "new", "next", "nor", "not", "null", "of", "on", "open", "or",
    "others", "out", "package", "parameter", "port", "postponed", "procedure", "process",
    "property", "protected", "pure", "range", "record", "register", "reject", "release",
    "rem", "report", "restrict", "restrict_guarantee", "return", "rol", "ror", "select",
    "sequence", "severity", "shared", "signal", "sla", "sll", "sra", "srl", "strong",
    "subtype", "then", "to", "transport", "type", "unaffected", "units", "until", "use",
    "variable", "vmode", "vprop", "vunit", "wait", "when", "while", "with", "xnor", "xor",
    "reset", "clk", "ieee", "std", "work", "std_logic", "std_ulogic", "std_logic_1164",
    "bit", "boolean", "integer", "natural", "positive", "string", "character", "time",
    "now", "true", "false", "rising_edge", "falling_edge", "to_x01", nullptr};

const char* const lustre_keywords[] = {
    "node", "returns", "var", "let", "tel", "pre", "current", "when", "fby", "true",
    "false", "and", "or", "not", "xor", "nor", "if", "then", "else", "bool", "int", "real",
    "const", "type", "function", "include", "assert", "extern", "unsafe", "imported",
    "package", "model", "uses", "needs", "provides", "body", "is", "end", "merge", "with",
    "step", "div", "mod", "struct", "enum", "operator", "useless", nullptr};

const char* const esterel_keywords[] = {
    "abort", "await", "call", "case", "combine", "constant", "do", "each", "else",
    "elsif", "emit", "end", "every", "exec", "exit", "function", "halt", "handle", "if",
    "immediate", "in", "input", "inputoutput", "loop", "module", "not", "nothing", "or",
    "and", "output", "pause", "positive", "pre", "present", "procedure", "relation",
    "repeat", "return", "run", "sensor", "signal", "suspend", "sustain", "task", "then",
    "tick", "times", "trap", "type", "upto", "var", "watching", "weak", "when", "with",
    "copymodule", "false", "true", "mod", "timeout", "my_pre", "S", "preS", nullptr};

const char* const qv_keywords[] = {"module", "Input", "Output", "local", "Mealy", "Machine",
                                   "Register", "end", "and", "or", "not", "true", "false",
                                   nullptr};

constexpr bool is_letter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
// Letters, digits and the underscore, by character: the name checks read
// every character of every name of a netlist once per target.
constexpr std::array<bool, 256> word_characters = [] {
  std::array<bool, 256> word{};
  for (int c = 0; c < 256; ++c)
    word[c] = is_letter(static_cast<unsigned char>(c)) || is_digit(static_cast<unsigned char>(c)) || c == '_';
  return word;
}();
bool is_word(unsigned char c) { return word_characters[c]; }

const char* const* keywords_of(target_language language) {
  switch (language) {
    case target_language::c: return c_keywords;
    case target_language::csharp: return csharp_keywords;
    case target_language::vhdl: return vhdl_keywords;
    case target_language::systemc: return cpp_keywords;
    case target_language::lustre: return lustre_keywords;
    case target_language::esterel: return esterel_keywords;
    case target_language::qv: return qv_keywords;
  }
  return c_keywords;
}

bool case_blind(target_language language) { return language == target_language::vhdl; }

String fold(target_language language, const String& text) {
  return case_blind(language) ? downcase(text) : text;
}

// The characters and shape a bare identifier of the language takes.
bool well_formed(target_language language, const String& text) {
  if (text.empty() || text.size() > identifier_limit(language)) return false;
  for (unsigned char c : text)
    if (!is_word(c)) return false;
  const unsigned char first = static_cast<unsigned char>(text[0]);
  switch (language) {
    case target_language::c:
      return !is_digit(first);
    case target_language::csharp:
      // a double underscore is the compiler's own (__arglist ...)
      return !is_digit(first) && text.find("__") == String::npos;
    case target_language::systemc:
      // a leading underscore, a double one and the library's prefixes are reserved
      if (!is_letter(first) || text.find("__") != String::npos) return false;
      return text.compare(0, 3, "sc_") != 0 && text.compare(0, 3, "SC_") != 0;
    case target_language::vhdl:
      return is_letter(first) && text.back() != '_' && text.find("__") == String::npos;
    case target_language::lustre:
    case target_language::esterel:
    case target_language::qv:
      return is_letter(first);
  }
  return false;
}

// A legal text made of the name: illegal characters become underscores and
// the shape is repaired.
String legalize(target_language language, const String& name) {
  String text;
  for (unsigned char c : name) text += is_word(c) ? static_cast<char>(c) : '_';
  if (text.empty()) text = "n";
  if (!is_letter(static_cast<unsigned char>(text[0]))) text = "n" + text;
  if (language == target_language::vhdl || language == target_language::systemc ||
      language == target_language::csharp) {
    String squeezed;
    for (char c : text)
      if (!(c == '_' && !squeezed.empty() && squeezed.back() == '_')) squeezed += c;
    text = squeezed;
    if (text.back() == '_') text += 'x';
  }
  if (language == target_language::systemc &&
      (text.compare(0, 3, "sc_") == 0 || text.compare(0, 3, "SC_") == 0))
    text = "n_" + text;
  return text;
}

// The text cut to at most `room` characters: a prefix of it, "_" and eight
// hexadecimal digits of a hash of the netlist name it was made from, so that
// names equal in their first characters stay apart. Texts that fit are
// kept. The prefix loses its trailing underscores (no "__" is made) and
// keeps at least its first character, a letter.
String fitted(const String& text, std::size_t room, const String& name) {
  if (text.size() <= room) return text;
  static const char digits[] = "0123456789abcdef";
  uint32_t hash = 2166136261u;  // FNV-1a
  for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
  String tail = "_";
  for (int shift = 28; shift >= 0; shift -= 4) tail += digits[(hash >> shift) & 0xfu];
  std::size_t keep = room > tail.size() ? room - tail.size() : 1;
  while (keep > 1 && text[keep - 1] == '_') --keep;
  return text.substr(0, keep) + tail;
}

// The texts one identifier puts into the files of the language: one to
// three, in strings kept from one identifier to the next.
struct emitted_texts {
  String text[3];
  int count = 0;
  String& next() { return text[count++]; }
  const String* begin() const { return text; }
  const String* end() const { return text + count; }
};

void emit(String& text, const String& before, const char* middle, const String& id) {
  text.assign(before);
  text += middle;
  text += id;
}

const emitted_texts& emitted(emitted_texts& e, target_language language, signal_role role,
                             bool own_port, const String& base, const String& id) {
  static const String none;
  e.count = 0;
  switch (language) {
    case target_language::c:
      emit(e.next(), base, "_", id);
      break;
    case target_language::csharp:
      if (role == signal_role::input) {
        emit(e.next(), base, "_", id);
        e.next().assign(id);
        emit(e.next(), none, "P_", id);
      } else if (role == signal_role::output_port) {
        e.next().assign(id);
        emit(e.next(), none, "GS_", id);
      } else if (role == signal_role::output && own_port) {
        emit(e.next(), base, "_", id);
        e.next().assign(id);
        emit(e.next(), none, "GS_", id);
      } else {
        emit(e.next(), base, "_", id);
      }
      break;
    default:
      e.next().assign(id);
  }
  return e;
}

// The text as a case-blind language compares it: in lower case.
void fold_into(String& folded, const String& text) {
  folded.assign(text);
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

// Whether the text has the form of a name that the language or the framing
// keeps: in C, a name ending in "_t" (POSIX reserves them for the types of
// its headers); in C#, the parts of a step written in parts (React_1 ...).
bool kept_form(target_language language, const String& text) {
  switch (language) {
    case target_language::c:
      return text.size() >= 2 && text.compare(text.size() - 2, 2, "_t") == 0;
    case target_language::csharp: {
      const std::size_t n = std::char_traits<char>::length("React_");
      if (text.size() <= n || text.compare(0, n, "React_") != 0) return false;
      for (std::size_t k = n; k < text.size(); ++k)
        if (!is_digit(static_cast<unsigned char>(text[k]))) return false;
      return true;
    }
    default:
      return false;
  }
}

class allocator {
public:
  explicit allocator(target_language language) : language_(language) {}
  // Room for n texts besides those taken already (the language's own
  // words: more than a thousand in C and SystemC).
  void expect(std::size_t n) { used_.reserve(used_.list().size() + n); }
  void reserve(const String& text) { used_.insert(compared(text)); }
  bool taken(const String& text) { return kept_form(language_, text) || used_.contains(compared(text)); }
  // Takes the texts when none of them is taken yet; whether it did.
  bool claim(const emitted_texts& texts) {
    for (const String& t : texts)
      if (t.size() > identifier_limit(language_) || kept_form(language_, t)) return false;
    if (texts.count == 1) return used_.insert(compared(texts.text[0]));
    for (const String& t : texts)
      if (used_.contains(compared(t))) return false;
    for (const String& t : texts) reserve(t);
    return true;
  }

private:
  // Only a case-blind language needs a folded copy of the text to look it up.
  const String& compared(const String& text) {
    if (!case_blind(language_)) return text;
    fold_into(folded_, text);
    return folded_;
  }

  target_language language_;
  text_set used_;
  String folded_;
};

}  // namespace

std::size_t identifier_limit(target_language language) {
  switch (language) {
    case target_language::csharp: return 511;   // mcs refuses longer ones
    case target_language::vhdl: return 1023;    // ghdl refuses longer ones
    default: return 255;
  }
}

String base_name_component(const String& base_path) {
  const std::size_t slash = base_path.find_last_of('/');
  return slash == String::npos ? base_path : base_path.substr(slash + 1);
}

namespace {

// The reserved words of the language as the name check compares them (folded
// to lower case where the language ignores case), built once per language.
const text_set& reserved_words(target_language language) {
  static const std::vector<text_set> words = [] {
    std::vector<text_set> all;
    for (target_language l : {target_language::c, target_language::csharp, target_language::vhdl,
                               target_language::systemc, target_language::lustre,
                               target_language::esterel, target_language::qv}) {
      text_set set;
      for (const char* const* k = keywords_of(l); *k; ++k) set.insert(fold(l, *k));
      all.push_back(std::move(set));
    }
    return all;
  }();
  return words[static_cast<std::size_t>(language)];
}

}  // namespace

bool legal_identifier(target_language language, const String& text) {
  if (!well_formed(language, text)) return false;
  const text_set& reserved = reserved_words(language);
  return case_blind(language) ? !reserved.contains(downcase(text)) : !reserved.contains(text);
}

target_identifiers make_identifiers(target_language language, const String& base_path,
                                    const netlist_signals& signals) {
  target_identifiers ids;
  allocator names(language);
  for (const char* const* k = keywords_of(language); *k; ++k) names.reserve(*k);

  if (language == target_language::c) {
    for (const char* const* k = c_macro_names; *k; ++k) names.reserve(*k);
    for (const char* const* k = c_header_names; *k; ++k) names.reserve(*k);
  }

  // The base name first: it prefixes or frames everything else. It takes
  // at most half of the language's length, leaving the other half to the
  // signal after it, and none of the framing names made of it may be taken.
  const String component = base_name_component(base_path);
  const std::size_t base_room = identifier_limit(language) / 2;
  auto framing = [language](const String& b) {
    switch (language) {
      case target_language::c:
        return std::vector<String>{b + "_automaton", b + "_reset_automaton", b + "_def_node"};
      case target_language::csharp:
        return std::vector<String>{b + "_def_node"};
      case target_language::vhdl:
        return std::vector<String>{b + "_a", b + "_node", "array_" + b + "_node"};
      case target_language::systemc:
        return std::vector<String>{b + "_thread", b + "_H"};
      default:
        return std::vector<String>{};
    }
  };
  auto base_free = [&](const String& b) {
    // C globals may not begin with an underscore
    if (b.size() > base_room || !legal_identifier(language, b) ||
        (language == target_language::c && !is_letter(static_cast<unsigned char>(b[0]))))
      return false;
    // a C# step written in parts keeps the copies of the inputs and the
    // outputs in fields b_x, which must not be the properties P_x and GS_x
    if (language == target_language::csharp && (b == "P" || b == "GS")) return false;
    for (const String& f : framing(b))
      if (names.taken(f)) return false;
    return true;
  };
  if (base_free(component)) {
    ids.base = component;
  } else {
    const String stem = legalize(language, component);
    ids.base = fitted(stem, base_room, component);
    for (int k = 1; !base_free(ids.base); ++k) {
      const String suffix = "_" + long2S(k);
      ids.base = fitted(stem, base_room - suffix.size(), component) + suffix;
    }
  }
  const String& b = ids.base;
  names.reserve(b);
  for (const String& f : framing(b)) names.reserve(f);

  const std::size_t n = signals.names.size();
  ids.var.assign(n, String());
  ids.port.assign(signals.outputs.size(), String());
  std::vector<bool> own_port(n, false);
  for (std::size_t o = 0; o < signals.outputs.size(); ++o) {
    const int32_t v = signals.outputs[o];
    if (v >= 0 && static_cast<std::size_t>(v) < n && !signals.separate_port[o]) own_port[v] = true;
  }

  // A language that writes an identifier as it is and compares it as it is:
  // when the names are pairwise distinct, each legal and none taken by a
  // reserved text (a word of the language, the base name or a framing name
  // made of it), and no output has a port apart, every name keeps its text,
  // as the passes below give, without a search among the names.
  const bool own_texts = language == target_language::systemc ||
                         language == target_language::lustre ||
                         language == target_language::esterel || language == target_language::qv;
  if (own_texts && signals.names_distinct &&
      std::none_of(signals.separate_port.begin(), signals.separate_port.end(),
                   [](bool separate) { return separate; }) &&
      std::all_of(signals.names.begin(), signals.names.end(), [&](const String& name) {
        return legal_identifier(language, name) && !names.taken(name);
      })) {
    ids.var = signals.names;
    for (std::size_t o = 0; o < signals.outputs.size(); ++o) {
      const int32_t v = signals.outputs[o];
      if (v >= 0 && static_cast<std::size_t>(v) < n) ids.port[o] = ids.var[v];
    }
    return ids;
  }

  // Pass 1: names already legal keep their text, first come first served.
  // Pass 2: the others get a legal text with the first free suffix.
  struct request {
    const String* name;
    signal_role role;
    bool own;
    String* slot;
  };
  std::vector<request> requests;
  requests.reserve(n + signals.outputs.size());
  for (std::size_t o = 0; o < signals.outputs.size(); ++o)
    if (signals.separate_port[o]) {
      const int32_t v = signals.outputs[o];
      const String* name = (v >= 0 && static_cast<std::size_t>(v) < n) ? &signals.names[v] : nullptr;
      if (name) requests.push_back({name, signal_role::output_port, false, &ids.port[o]});
    }
  for (std::size_t i = 0; i < n; ++i)
    requests.push_back({&signals.names[i], signals.roles[i], own_port[i], &ids.var[i]});

  // Room for every text the requests may take: C# gives an input or an
  // output three texts and a port two, every other language one per name.
  std::size_t expected = requests.size();
  if (language == target_language::csharp)
    for (const request& q : requests)
      if (q.role == signal_role::input || q.role == signal_role::output_port ||
          (q.role == signal_role::output && q.own))
        expected += q.role == signal_role::output_port ? 1 : 2;
  names.expect(512 + expected);

  // The longest identifier of a signal: what the language takes, less the
  // prefixes that some of its texts carry (the base name and "_" in C and
  // C#, "GS_" in C#).
  std::size_t room = identifier_limit(language);
  if (language == target_language::c) room -= b.size() + 1;
  if (language == target_language::csharp) room -= std::max<std::size_t>(b.size() + 1, 3);

  std::vector<bool> done(requests.size(), false);
  emitted_texts texts;
  for (std::size_t r = 0; r < requests.size(); ++r) {
    const request& q = requests[r];
    if (!legal_identifier(language, *q.name)) continue;
    if (!names.claim(emitted(texts, language, q.role, q.own, b, *q.name))) continue;
    *q.slot = *q.name;
    done[r] = true;
  }
  for (std::size_t r = 0; r < requests.size(); ++r) {
    if (done[r]) continue;
    const request& q = requests[r];
    String stem = legalize(language, *q.name);
    // a stem whose numbered forms the framing keeps (C#'s "React") takes
    // a letter before its number
    if (kept_form(language, stem + "_1")) stem += "_s";
    String candidate = fitted(stem, room, *q.name);
    for (int k = 1;; ++k) {
      if (legal_identifier(language, candidate) &&
          names.claim(emitted(texts, language, q.role, q.own, b, candidate)))
        break;
      const String suffix = "_" + long2S(k);
      candidate = fitted(stem, room - suffix.size(), *q.name) + suffix;
    }
    *q.slot = candidate;
  }

  for (std::size_t o = 0; o < signals.outputs.size(); ++o)
    if (!signals.separate_port[o]) {
      const int32_t v = signals.outputs[o];
      if (v >= 0 && static_cast<std::size_t>(v) < n) ids.port[o] = ids.var[v];
    }
  return ids;
}

namespace {

// The length of the UTF-8 sequence at `at` when it is a Latin-1 letter or
// sign that the document's encoding can print (U+00A0 to U+00FF but for
// Eth and Thorn, which OT1 lacks); 0 otherwise.
std::size_t printable_latin1(const String& name, std::size_t at) {
  const unsigned char lead = static_cast<unsigned char>(name[at]);
  if ((lead != 0xc2 && lead != 0xc3) || at + 1 >= name.size()) return 0;
  const unsigned char next = static_cast<unsigned char>(name[at + 1]);
  if (next < 0x80 || next > 0xbf) return 0;
  const unsigned code = ((lead & 0x1fu) << 6) | (next & 0x3fu);
  if (code < 0xa0 || code == 0xd0 || code == 0xde || code == 0xf0 || code == 0xfe) return 0;
  return 2;
}

// The length of the character at `at`: a whole UTF-8 sequence when it is
// well formed, else one byte.
std::size_t character_length(const String& name, std::size_t at) {
  const unsigned char lead = static_cast<unsigned char>(name[at]);
  const std::size_t n = lead >= 0xf0 && lead <= 0xf4 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc2 ? 2 : 1;
  if (lead < 0xc2 || at + n > name.size()) return 1;
  for (std::size_t k = 1; k < n; ++k) {
    const unsigned char c = static_cast<unsigned char>(name[at + k]);
    if (c < 0x80 || c > 0xbf) return 1;
  }
  return n;
}

}  // namespace

String latex_name_text(const String& name, bool in_math) {
  String text;
  bool special = false;
  for (std::size_t at = 0; at < name.size(); ++at) {
    const char c = name[at];
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 || byte < 0x20 || byte == 0x7f) {
      // a control character, a character the fonts do not have or a byte
      // that is no UTF-8 stops pdflatex: it shows as a question mark
      if (const std::size_t latin1 = printable_latin1(name, at)) {
        text += name.substr(at, latin1);
        at += latin1 - 1;
      } else {
        text += '?';
        at += character_length(name, at) - 1;
      }
      continue;
    }
    switch (c) {
      case '&': case '%': case '#': case '$': case '{': case '}':
        text += '\\';
        text += c;
        special = true;
        break;
      case '~': text += "\\textasciitilde{}"; special = true; break;
      case '^': text += "\\textasciicircum{}"; special = true; break;
      case '\\': text += "\\textbackslash{}"; special = true; break;
      case '<': text += "\\textless{}"; special = true; break;
      case '>': text += "\\textgreater{}"; special = true; break;
      case '|': text += "\\textbar{}"; special = true; break;
      // \textquotedbl does not exist in the document's OT1 encoding; the
      // typewriter font has the straight double quote at its code
      case '"': text += "\\texttt{\\char34}"; special = true; break;
      default: text += c;
    }
  }
  if (in_math && special) return "\\mbox{" + text + "}";
  return text;
}

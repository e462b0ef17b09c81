// Identifiers of the targets: legal names keep their text, the others get a
// legal one that meets no other name, no reserved word and no name of the
// framing.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "target_names.h"

namespace {

netlist_signals signals(const std::vector<String>& names, const std::vector<signal_role>& roles) {
  netlist_signals s;
  s.names = names;
  s.roles = roles;
  for (std::size_t i = 0; i < roles.size(); ++i)
    if (roles[i] == signal_role::output) {
      s.outputs.push_back(static_cast<int32_t>(i));
      s.separate_port.push_back(false);
    }
  return s;
}

const target_language every_language[] = {target_language::c,       target_language::csharp,
                                          target_language::vhdl,    target_language::systemc,
                                          target_language::lustre,  target_language::esterel,
                                          target_language::qv};

TEST(target_names, legal_names_keep_their_text) {
  const netlist_signals s = signals({"G0", "G17", "count_3"}, {signal_role::input,
                                                               signal_role::output,
                                                               signal_role::local});
  for (target_language l : every_language) {
    const target_identifiers ids = make_identifiers(l, "dir/s27", s);
    EXPECT_EQ(ids.base, "s27");
    EXPECT_EQ(ids.var, (std::vector<String>{"G0", "G17", "count_3"}));
    EXPECT_EQ(ids.port, std::vector<String>{"G17"});
  }
}

TEST(target_names, illegal_names_get_distinct_legal_identifiers) {
  // names the BLIF scanner reads: letters, digits, "_" and "@"
  const std::vector<String> names = {"signal", "begin", "int", "_lead", "a@b", "a_b", "Abc", "abc",
                                     "out_", "x__y", "reset", "clk", "node", "tick", "S", "s",
                                     "value", "automaton", "sensitive", "my_pre", "n_lead"};
  const netlist_signals s = signals(names, std::vector<signal_role>(names.size(), signal_role::local));
  for (target_language l : every_language) {
    const target_identifiers ids = make_identifiers(l, "m", s);
    std::set<String> seen;
    for (std::size_t i = 0; i < names.size(); ++i) {
      EXPECT_TRUE(legal_identifier(l, ids.var[i])) << ids.var[i];
      String key = ids.var[i];
      if (l == target_language::vhdl)
        for (char& c : key) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
      EXPECT_TRUE(seen.insert(key).second) << "two names give " << ids.var[i];
      if (legal_identifier(l, names[i]) && names[i] != "a_b" && names[i] != "abc" &&
          names[i] != "automaton" && names[i] != "n_lead" && names[i] != "s") {
        EXPECT_EQ(ids.var[i], names[i]);
      }
    }
    // the same netlist always gives the same identifiers
    EXPECT_EQ(make_identifiers(l, "m", s).var, ids.var);
  }
}

TEST(target_names, language_rules) {
  EXPECT_FALSE(legal_identifier(target_language::vhdl, "out_"));
  EXPECT_FALSE(legal_identifier(target_language::vhdl, "x__y"));
  EXPECT_FALSE(legal_identifier(target_language::vhdl, "Signal"));
  EXPECT_FALSE(legal_identifier(target_language::lustre, "_lead"));
  EXPECT_TRUE(legal_identifier(target_language::c, "_lead"));  // written after the prefix
  EXPECT_FALSE(legal_identifier(target_language::csharp, "value"));
  EXPECT_FALSE(legal_identifier(target_language::systemc, "sc_x"));
  EXPECT_FALSE(legal_identifier(target_language::esterel, "tick"));
  EXPECT_FALSE(legal_identifier(target_language::qv, "Register"));
  EXPECT_FALSE(legal_identifier(target_language::c, "a@b"));
  EXPECT_FALSE(legal_identifier(target_language::csharp, "__arglist"));
  EXPECT_FALSE(legal_identifier(target_language::csharp, "a__b"));
  EXPECT_FALSE(legal_identifier(target_language::systemc, "sensitive_pos"));
  EXPECT_FALSE(legal_identifier(target_language::systemc, "EIO"));  // a macro of the headers
  EXPECT_TRUE(legal_identifier(target_language::systemc, "G17"));
}

TEST(target_names, a_legal_name_keeps_its_text_before_a_mapped_one) {
  // "a@b" would become "a_b", which a later signal already holds
  const netlist_signals s = signals({"a@b", "a_b"}, {signal_role::input, signal_role::input});
  const target_identifiers ids = make_identifiers(target_language::lustre, "m", s);
  EXPECT_EQ(ids.var[1], "a_b");
  EXPECT_EQ(ids.var[0], "a_b_1");
}

TEST(target_names, vhdl_names_equal_up_to_case) {
  const netlist_signals s = signals({"Abc", "abc", "ABC"}, std::vector<signal_role>(3, signal_role::local));
  const target_identifiers ids = make_identifiers(target_language::vhdl, "m", s);
  EXPECT_EQ(ids.var, (std::vector<String>{"Abc", "abc_1", "ABC_2"}));
}

// Names known to be pairwise distinct give every language the identifiers
// it gives them unknown: the shortcut for names that keep their text must
// step aside for a reserved word of one language only, a name equal to the
// base name or to a framing name, an illegal name and an output whose port
// is apart.
TEST(target_names, names_known_distinct_give_the_same_identifiers) {
  using r = signal_role;
  struct {
    const char* what;
    std::vector<String> names;
    std::vector<signal_role> roles;
    bool port_apart;
  } cases[] = {
      {"legal names", {"G0", "G17", "count_3"}, {r::input, r::output, r::local}, false},
      {"an Esterel word", {"G0", "emit", "x"}, {r::input, r::output, r::local}, false},
      {"a Lustre word", {"node", "G1", "x"}, {r::input, r::output, r::local}, false},
      {"a qv word", {"a", "Register", "x"}, {r::input, r::output, r::local}, false},
      {"a C++ word", {"a", "b", "class"}, {r::input, r::output, r::local}, false},
      {"the base name", {"a", "s27", "x"}, {r::input, r::output, r::local}, false},
      {"a framing name", {"a", "s27_thread", "x"}, {r::input, r::output, r::local}, false},
      {"an illegal name", {"a", "b.c", "b_c"}, {r::input, r::output, r::local}, false},
      {"a port apart", {"a", "q", "x"}, {r::input, r::output, r::state}, true},
  };
  for (const auto& c : cases)
    for (target_language l : every_language) {
      netlist_signals unknown = signals(c.names, c.roles);
      if (c.port_apart) unknown.separate_port.assign(unknown.outputs.size(), true);
      netlist_signals known = unknown;
      known.names_distinct = true;
      const target_identifiers slow = make_identifiers(l, "dir/s27", unknown);
      const target_identifiers fast = make_identifiers(l, "dir/s27", known);
      EXPECT_EQ(fast.base, slow.base) << c.what << " in language " << static_cast<int>(l);
      EXPECT_EQ(fast.var, slow.var) << c.what << " in language " << static_cast<int>(l);
      EXPECT_EQ(fast.port, slow.port) << c.what << " in language " << static_cast<int>(l);
    }
}

TEST(target_names, base_name_from_a_path) {
  const netlist_signals s = signals({"x"}, {signal_role::input});
  EXPECT_EQ(make_identifiers(target_language::c, "dir/sub/2fast.v-1", s).base, "n2fast_v_1");
  EXPECT_EQ(make_identifiers(target_language::vhdl, "a/entity", s).base, "entity_1");
  EXPECT_EQ(base_name_component("a/b/c"), "c");
  EXPECT_EQ(base_name_component("c"), "c");
}

TEST(target_names, framing_names_are_reserved) {
  // B_automaton is the C step function; B_node the VHDL node array
  const netlist_signals s = signals({"automaton", "B_node", "B_thread"},
                                    std::vector<signal_role>(3, signal_role::local));
  EXPECT_NE(make_identifiers(target_language::c, "B", s).var[0], "automaton");
  EXPECT_NE(make_identifiers(target_language::vhdl, "B", s).var[1], "B_node");
  EXPECT_EQ(make_identifiers(target_language::vhdl, "B", s).var[0], "automaton");
  EXPECT_NE(make_identifiers(target_language::systemc, "B", s).var[2], "B_thread");
}

// Names longer than a language takes, and names alike in their first 1,000
// characters, under a base name of 250: every text written stays within the
// language's length (a C or C# name after the base name and "_", a C#
// property after "GS_"), legal and distinct; a name at the limit keeps its
// text.
TEST(target_names, long_names_are_cut_apart) {
  const String common(1000, 'a');
  const std::vector<String> names = {String(1100, 'q'), common + String(100, 'x'),
                                     common + String(100, 'y'), String(1100, '@'),
                                     String(1023, 'v'), String(1024, 'w')};
  const netlist_signals s = signals(names, {signal_role::input, signal_role::input,
                                            signal_role::output, signal_role::local,
                                            signal_role::local, signal_role::local});
  for (target_language l : every_language) {
    const std::size_t limit = identifier_limit(l);
    const target_identifiers ids = make_identifiers(l, String(250, 'B'), s);
    EXPECT_LE(ids.base.size(), limit / 2);
    std::size_t prefix = 0;
    if (l == target_language::c) prefix = ids.base.size() + 1;
    if (l == target_language::csharp) prefix = std::max<std::size_t>(ids.base.size() + 1, 3);
    std::set<String> seen;
    for (std::size_t i = 0; i < names.size(); ++i) {
      EXPECT_TRUE(legal_identifier(l, ids.var[i])) << ids.var[i];
      EXPECT_LE(prefix + ids.var[i].size(), limit);
      EXPECT_TRUE(seen.insert(ids.var[i]).second) << "two names give " << ids.var[i];
      if (names[i].size() + prefix <= limit && legal_identifier(l, names[i])) {
        EXPECT_EQ(ids.var[i], names[i]);
      }
    }
    EXPECT_EQ(make_identifiers(l, String(250, 'B'), s).var, ids.var);
  }
  EXPECT_EQ(identifier_limit(target_language::csharp), 511u);
  EXPECT_EQ(identifier_limit(target_language::vhdl), 1023u);
  EXPECT_TRUE(legal_identifier(target_language::vhdl, String(1023, 'v')));
  EXPECT_FALSE(legal_identifier(target_language::vhdl, String(1024, 'v')));
}

// A C name is written after the base name and "_": the pair may not spell a
// macro of the standard headers, nor may the base name and the framing.
TEST(target_names, names_never_spell_a_header_name_or_a_framing_form) {
  const struct {
    const char* base;
    const char* signal;
  } macros[] = {{"INT", "MAX"},      {"EXIT", "SUCCESS"}, {"SIG", "ERR"},    {"M", "PI"},
                {"and", "eq"},       {"UINT8", "C"},      {"FLT", "EPSILON"}, {"RAND", "MAX"},
                {"INT_LEAST8", "MAX"}, {"SEEK", "SET"},
                // types, functions and enumeration constants of the headers,
                // and names ending in _t, which POSIX reserves
                {"uint8", "t"},      {"jmp", "buf"},     {"va", "list"},      {"on", "exit"},
                {"memory", "order_relaxed"}, {"thrd", "success"}, {"x", "t"}, {"a", "b_t"}};
  for (const auto& m : macros) {
    const netlist_signals s = signals({m.signal}, {signal_role::input});
    const target_identifiers ids = make_identifiers(target_language::c, m.base, s);
    EXPECT_EQ(ids.base, m.base);
    EXPECT_NE(ids.var[0], m.signal) << m.base << "_" << m.signal;
    // the other languages write the signal alone
    EXPECT_EQ(make_identifiers(target_language::lustre, m.base, s).var[0], m.signal);
  }
  // the names of a C# step written in parts, and await, are kept
  const netlist_signals parts = signals({"React_1", "React_12x", "await"},
                                        {signal_role::input, signal_role::input, signal_role::output});
  const target_identifiers cs = make_identifiers(target_language::csharp, "m", parts);
  EXPECT_NE(cs.var[0], "React_1");
  EXPECT_EQ(cs.var[1], "React_12x");
  EXPECT_NE(cs.var[2], "await");
  // a signal named React, whose numbered renames would all be parts, still
  // finds a name
  const target_identifiers react = make_identifiers(
      target_language::csharp, "m", signals({"React", "React_s"}, {signal_role::input, signal_role::output}));
  EXPECT_EQ(react.var[1], "React_s");
  EXPECT_NE(react.var[0], "React");
  EXPECT_NE(react.var[0], "React_s");
  EXPECT_EQ(react.var[0].compare(0, 7, "React_s"), 0) << react.var[0];
  // nor may a C# base name be P or GS, whose copies would be the properties
  EXPECT_NE(make_identifiers(target_language::csharp, "P", parts).base, "P");
  EXPECT_NE(make_identifiers(target_language::csharp, "GS", parts).base, "GS");
  // a C global may not begin with an underscore
  const netlist_signals s = signals({"x"}, {signal_role::input});
  EXPECT_EQ(make_identifiers(target_language::c, "_IO", s).base, "n_IO");
}

TEST(target_names, latex_text) {
  EXPECT_EQ(latex_name_text("a_b", true), "a_b");
  EXPECT_EQ(latex_name_text("a&b", true), "\\mbox{a\\&b}");
  EXPECT_EQ(latex_name_text("%#${}~^\\", false),
            "\\%\\#\\$\\{\\}\\textasciitilde{}\\textasciicircum{}\\textbackslash{}");
  // what the document's fonts cannot print shows as a question mark
  EXPECT_EQ(latex_name_text("mod\xc3\xa8le", false), "mod\xc3\xa8le");
  EXPECT_EQ(latex_name_text("\xe6\x97\xa5\xe6\x9c\xac\xff\x01\n\xc3\xb0", false), "??????");
}

}  // namespace

// Per-node code emitters: the exact statement texts of every form, the
// sharing of nodes across functions through the marks, and the input lines
// of the signal form. The generated code itself is compiled and run by the
// real tools in test_emit_tools.cpp.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "bddpp_internal.h"

namespace {

// A text stream that notes how much of its text each flush had written.
class Flush_recorder : public std::stringbuf {
public:
  std::vector<size_t> flushed;

protected:
  int sync() override {
    flushed.push_back(str().size());
    return 0;
  }
};

// The end of every line of the text.
std::vector<size_t> Line_ends(const std::string& text) {
  std::vector<size_t> ends;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') ends.push_back(i + 1);
  return ends;
}

// A stream with a buffer of a few characters that, each time the buffer
// is full, first calls `between` (a writer that interleaves two targets
// through the same manager), then takes the rest of what is written.
class Interleaving_buffer : public std::streambuf {
public:
  explicit Interleaving_buffer(std::function<void()> between) : between_(std::move(between)) {
    setp(small_, small_ + sizeof small_);
  }
  std::string text;

protected:
  int_type overflow(int_type c) override {
    text.append(pbase(), pptr());
    setp(small_, small_ + sizeof small_);
    between_();
    if (!traits_type::eq_int_type(c, traits_type::eof())) text += traits_type::to_char_type(c);
    return traits_type::not_eof(c);
  }
  int sync() override {
    text.append(pbase(), pptr());
    setp(small_, small_ + sizeof small_);
    return 0;
  }

private:
  std::function<void()> between_;
  char small_[8];
};

class Emit : public testing::Test {
protected:
  bddpp_manager m;
  bdd a = m.New_var_last("a");        // global id 2
  bdd b = m.New_var_last("b");        // global id 3
  bdd f = m.Bdd_or(a, m.Bdd_not(b));  // global id 4: if a then 1 else not b
};

}  // namespace

TEST_F(Emit, EveryFormOnOneFunction) {
  ASSERT_EQ(f.node()->global_id, 4);
  struct Case {
    const char* name;
    std::function<void(std::ostream&)> run;
    const char* text;
  };
  const Case cases[] = {
      {"C array",
       [&](std::ostream& out) {
         m.Print_node_for_eval(" || ", " && ", "!", "", "", "", "0", ";", "n", out, f.node());
       },
       "   n[1]= !0;\n  n[3]= b;\n  n[4]= a && n[1] || !a && !n[3];\n"},
      {"Lustre array with prefixes",
       [&](std::ostream& out) {
         m.Print_node_for_eval(" or ", " and ", "not ", "", "<", ">", "false", ";", "n", out,
                               f.node());
       },
       "   n[1]= not false;\n  n[3]= <b>;\n  n[4]= <a> and n[1] or not <a> and not n[3];\n"},
      {"ten texts",
       [&](std::ostream& out) {
         m.Print_node_for_eval(" || ", " && ", "!", "", "", "", "false", ";", "\t", "nodes", out,
                               f.node());
       },
       "\tnodes[1]= !false;\n\tnodes[3]= b;\n\tnodes[4]= a && nodes[1] || !a && !nodes[3];\n"},
      {"arrayless",
       [&](std::ostream& out) {
         m.Print_node_for_eval_arrayless(" or ", " and ", "not ", "", "", "", "false", ";", "n",
                                         out, f.node());
       },
       "   n_1= not false;\n  n_3= b;\n  n_4= a and n_1 or not a and not n_3;\n"},
      {"arrayless ten texts",
       [&](std::ostream& out) {
         m.Print_node_for_eval_arrayless(" or ", " and ", "not ", "", "", "", "false", ";", "> ",
                                         "n", out, f.node());
       },
       "> n_1= not false;\n> n_3= b;\n> n_4= a and n_1 or not a and not n_3;\n"},
      {"definitions",
       [&](std::ostream& out) { m.Print_node_for_eval_NUSMV("", "", "  ", "n", out, f.node()); },
       "  n_1:= TRUE;\n  n_3:= b;\n  n_4:= a & n_1 | !a & !n_3;\n"},
      {"VHDL", [&](std::ostream& out) { m.Print_node_for_eval_VHDL("s", out, f.node()); },
       "      s(1) <= '1';\n      s(4) <= (s(2) and s(1)) or (not s(2) and not s(3));\n"},
      {"BLIF", [&](std::ostream& out) { m.Print_node_for_eval_BLIF("", "", "n", out, f.node()); },
       ".names n_1\n1\n\n.names b n_3\n1 1\n\n.names a n_1 n_3 n_4\n11- 1\n0-0 1\n\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    m.Bdd_global_clear_marks();
    Flush_recorder buffer;
    std::ostream out(&buffer);
    k.run(out);
    EXPECT_EQ(buffer.str(), k.text);
    // every line is flushed as soon as it is written
    EXPECT_EQ(buffer.flushed, Line_ends(k.text));
    // a second run without clearing the marks writes nothing
    std::ostringstream again;
    k.run(again);
    EXPECT_EQ(again.str(), "");
  }
}

TEST_F(Emit, SharingAndSpecialCases) {
  m.Bdd_global_clear_marks();
  // a variable alone writes only its own node; the constant its statement
  std::ostringstream one;
  m.Print_node_for_eval(" || ", " && ", "!", "", "", "", "0", ";", "n", one, m.Bdd_one().node());
  EXPECT_EQ(one.str(), "   n[1]= !0;\n");
  std::ostringstream var;
  m.Print_node_for_eval_VHDL("s", var, a.node());
  EXPECT_EQ(var.str(), "");
  EXPECT_EQ(a.node()->mark(), 1u);
  // the second function writes only its new nodes
  bdd g = m.Bdd_and(m.Bdd_xor(a, b), f);
  std::ostringstream first, second;
  m.Print_node_for_eval_arrayless(" or ", " and ", "not ", "", "", "", "false", ";", "n", first,
                                  f.node());
  m.Print_node_for_eval_arrayless(" or ", " and ", "not ", "", "", "", "false", ";", "n", second,
                                  g.node());
  EXPECT_EQ(first.str(), "  n_3= b;\n  n_4= a and n_1 or not a and not n_3;\n");
  EXPECT_EQ(second.str().find("n_3="), std::string::npos);
  EXPECT_EQ(second.str().find("n_4="), std::string::npos);
  EXPECT_NE(second.str().find("  n_" + std::to_string(g.node()->global_id) + "= "),
            std::string::npos);
}

// An emitter that writes to a stream which has the same manager's
// emitters write another function on the way writes its own lines whole,
// and so does the other one.
TEST_F(Emit, EmitterCalledWhileItWritesKeepsItsLines) {
  bdd c = m.New_var_last("c");
  bdd d = m.New_var_last("d");
  bdd g = m.Bdd_and(c, m.Bdd_not(d));
  using Print = std::function<void(std::ostream&, const bdd&)>;
  const Print forms[] = {
      [&](std::ostream& out, const bdd& h) {
        m.Print_node_for_eval(" || ", " && ", "!", "", "", "", "0", ";", "n", out, h.node());
      },
      [&](std::ostream& out, const bdd& h) { m.Print_node_for_eval_VHDL("s", out, h.node()); },
  };
  for (const Print& print : forms) {
    m.Bdd_global_clear_marks();
    std::ostringstream f_alone, g_after;
    print(f_alone, f);
    print(g_after, g);
    m.Bdd_global_clear_marks();
    std::ostringstream g_between;
    Interleaving_buffer buffer([&] { print(g_between, g); });
    std::ostream out(&buffer);
    print(out, f);
    out.flush();
    EXPECT_EQ(buffer.text, f_alone.str());
    EXPECT_EQ(g_between.str(), g_after.str());
  }
}

TEST_F(Emit, VhdlInputsAndNames) {
  m.Bdd_global_clear_marks();
  std::ostringstream out;
  m.Print_node_for_eval_VHDL_reset_input("s", out, "b");
  EXPECT_EQ(b.node()->mark(), 0u);
  m.Print_node_for_eval_VHDL_input("to_bit(", ")", "s", out, "b");
  EXPECT_EQ(b.node()->mark(), 1u);
  m.Print_node_for_eval_VHDL_input("", "", "s", out, "nothing");
  EXPECT_EQ(out.str(), "      s(3) <= '0';\n      s(3) <= to_bit(b);\n");
  EXPECT_EQ(f.vhdl_node_name("s"), "s(4)");
  EXPECT_EQ(m.Bdd_not(f).vhdl_node_name("sig"), "not sig(4)");
}

// The list forms give the lines of the one-name forms, name after name in
// the list's order, for names that several variables carry, names listed
// twice and names no variable carries, and mark the same nodes.
TEST(EmitInputs, ListFormsAreTheOneNameFormsInTurn) {
  bddpp_manager one, list;
  for (bddpp_manager* m : {&one, &list})
    for (const char* name : {"x", "y", "x", "z", "y", "x"}) m->New_var_last(name);
  const std::list<String> names{"y", "x", "absent", "y", "z"};
  std::ostringstream expected;
  one.Bdd_global_clear_marks();
  for (const String& name : names) one.Print_node_for_eval_VHDL_reset_input("s", expected, name);
  for (const String& name : names)
    one.Print_node_for_eval_VHDL_input("p(", ")", "s", expected, name);
  String text = "before\n";
  list.Bdd_global_clear_marks();
  list.Append_node_for_eval_VHDL_reset_inputs("s", text, names);
  list.Append_node_for_eval_VHDL_inputs("p(", ")", "s", text, names);
  EXPECT_EQ(text, "before\n" + expected.str());
  for (int32_t id = 0; id < one.Nb_vars(); ++id)
    EXPECT_EQ(list.Bdd_var_by_id(id).node()->mark(), one.Bdd_var_by_id(id).node()->mark()) << id;
}

TEST_F(Emit, UsedNodes) {
  m.Bdd_global_clear_marks();
  std::vector<int> used(m.Bdd_total_size(), 0);
  f.node()->Lustre_writing_node_used(used.data(), nullptr);
  EXPECT_EQ(used, (std::vector<int>{0, 1, 0, 1, 1}));
  EXPECT_EQ(f.node()->mark(), 1u);
}

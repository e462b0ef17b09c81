// Node-sharing Lustre (array and one variable per node) and doc forms: the
// texts of the edge cases, the table of defined nodes, and on random
// forests a small evaluator of the written equations (which also fails on
// a name used but never declared, on a declared node never defined and on
// a name defined twice) compared with the BDDs.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <sstream>

#include "Bddexpression.h"
#include "forest_tools.h"

namespace {

using namespace forest_tools;


// Inputs a, b, y; x = a.b, z = not (a.b), c = y, d = not y, k = 1, o = 0.
// Global ids: 1 the constant, 2 .. 10 the variables, 11 the node of a.b.
// Emission order: k, o, x, z, c, d.
using Small = Sample_forest;

TEST(Lustre, ArrayArraylessAndDocTexts) {
  Small s;
  std::ostringstream array, arrayless, doc;
  s.w.Put_lustre(array, "n");
  s.w.Put_lustre_arrayless(arrayless, "n");
  s.w.Put_doc(doc, "P");
  EXPECT_EQ(array.str(),
            "   n[1]= not false;\n   k= n[1];\n"
            "   o= not n[1];\n"
            "  n[3]= b;\n  n[11]= a and n[3] or not a and not n[1];\n   x= n[11];\n"
            "   z= not n[11];\n"
            "   c= y;\n"
            "  n[4]= y;\n   d= not n[4];\n");
  EXPECT_EQ(arrayless.str(),
            "   n_1= not false;\n   k= n_1;\n"
            "   o= not n_1;\n"
            "  n_3= b;\n  n_11= a and n_3 or not a and not n_1;\n   x= n_11;\n"
            "   z= not n_11;\n"
            "   c= y;\n"
            "  n_4= y;\n   d= not n_4;\n");
  // The constants write no node in the doc form: x's walk defines it.
  EXPECT_EQ(doc.str(),
            "   k= true;\n"
            "   o= false;\n"
            "   P_3:= b;\n   P_1:= TRUE;\n   P_11:= a & P_3 | !a & !P_1;\n   x= P_11;\n"
            "   z= !P_11;\n"
            "   c= y;\n"
            "   P_4:= y;\n   d= !P_4;\n");
  // Each forest writer clears the marks: a second call writes the same.
  std::ostringstream again;
  s.w.Put_lustre(again, "n");
  EXPECT_EQ(again.str(), array.str());
}

TEST(Lustre, DocOfIncompleteEquationsAndThePlaceholder) {
  Bddexpressionwood w;
  w.New_var_last("v");
  Bddexpression no_var(&w), no_exp(&w);
  no_exp.BddVar = w.manager->Bdd_var_by_index(0);
  std::ostringstream a, b, lustre;
  no_var.put_doc(a, "P");
  no_exp.put_doc(b, "P");
  no_exp.put_lustre(lustre, "P");
  EXPECT_EQ(a.str(), "   not defined!");
  EXPECT_EQ(b.str(), "   v= ???");
  EXPECT_EQ(lustre.str(), "");
  testing::internal::CaptureStderr();
  w.delete_prefixe_names("P");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "a faire\n");
}

TEST(Lustre, TableOfDefinedNodes) {
  Small s;
  const int size = s.w.manager->Bdd_total_size();
  std::vector<int> table(size_t(size), 7);
  s.w.Lustre_writing_node_used(size, table.data());
  std::set<int> used;
  for (int g = 0; g < size; ++g) {
    EXPECT_TRUE(table[size_t(g)] == 0 || table[size_t(g)] == 1);
    if (table[size_t(g)]) used.insert(g);
  }
  EXPECT_EQ(used, (std::set<int>{1, 3, 4, 11}));

  // x = not y defines y's node only: the constant below a variable's own
  // node is no definition of the Lustre forms, so it is not in the table.
  Bddexpressionwood w;
  for (const char* n : {"y", "x", "c"}) w.New_var_last(n);
  new Bddexpression("x", &w, V(w, "x"), w.manager->Bdd_not(V(w, "y")), 0, 0);
  new Bddexpression("c", &w, V(w, "c"), V(w, "y"), 0, 0);
  w.compute_dates();
  std::vector<int> small(8, 7);
  w.Lustre_writing_node_used(8, small.data());
  EXPECT_EQ(small, (std::vector<int>{0, 0, 1, 0, 0, 0, 0, 0}));

  // A table shorter than the node ids: nothing is written past its end.
  std::vector<int> short_table(5, 7);
  testing::internal::CaptureStderr();
  s.w.Lustre_writing_node_used(4, short_table.data());
  String warning = testing::internal::GetCapturedStderr();
  EXPECT_EQ(short_table, (std::vector<int>{0, 1, 0, 1, 7}));
  EXPECT_NE(warning.find("left out"), String::npos);
}

// ---------------------------------------------------------------------------
// The evaluator: "name= expression;" or "name:= expression;" lines, with
// not/and/or or !/&/| and the constants true, false and TRUE.

struct Program {
  std::map<String, std::vector<String>> definitions;
  std::vector<String> errors;
  std::set<String> declared;

  static std::vector<String> Tokens(const String& text) {
    std::vector<String> tokens;
    size_t i = 0;
    while (i < text.size()) {
      unsigned char c = static_cast<unsigned char>(text[i]);
      if (std::isspace(c)) {
        ++i;
      } else if (std::isalnum(c) || c == '_') {
        size_t j = i;
        while (j < text.size() && (std::isalnum(static_cast<unsigned char>(text[j])) ||
                                   text[j] == '_'))
          ++j;
        if (j < text.size() && text[j] == '[') j = text.find(']', j) + 1;
        tokens.push_back(text.substr(i, j - i));
        i = j;
      } else {
        tokens.push_back(String(1, text[i]));
        ++i;
      }
    }
    return tokens;
  }

  explicit Program(const String& text) {
    std::istringstream lines(text);
    String line;
    while (std::getline(lines, line)) {
      if (line.find_first_not_of(' ') == String::npos) continue;
      size_t eq = line.find('=');
      size_t end = line.rfind(';');
      if (eq == String::npos || end == String::npos || end < eq) {
        errors.push_back("malformed line: " + line);
        continue;
      }
      size_t name_end = eq > 0 && line[eq - 1] == ':' ? eq - 1 : eq;
      std::vector<String> left = Tokens(line.substr(0, name_end));
      if (left.size() != 1) {
        errors.push_back("malformed left side: " + line);
        continue;
      }
      if (definitions.count(left[0])) errors.push_back("defined twice: " + left[0]);
      definitions[left[0]] = Tokens(line.substr(eq + 1, end - eq - 1));
    }
  }

  std::map<String, int> values;
  std::set<String> open;

  int Value(const String& name) {
    if (!declared.count(name)) errors.push_back("not declared: " + name);
    auto known = values.find(name);
    if (known != values.end()) return known->second;
    auto d = definitions.find(name);
    if (d == definitions.end()) {
      errors.push_back("not defined: " + name);
      return 0;
    }
    if (open.count(name)) {
      errors.push_back("cycle through " + name);
      return 0;
    }
    open.insert(name);
    size_t at = 0;
    int v = Or(d->second, at);
    if (at != d->second.size()) errors.push_back("trailing tokens in " + name);
    open.erase(name);
    return values[name] = v;
  }
  int Or(const std::vector<String>& t, size_t& at) {
    int v = And(t, at);
    while (at < t.size() && (t[at] == "or" || t[at] == "|")) v |= And(t, ++at);
    return v;
  }
  int And(const std::vector<String>& t, size_t& at) {
    int v = Not(t, at);
    while (at < t.size() && (t[at] == "and" || t[at] == "&")) v &= Not(t, ++at);
    return v;
  }
  int Not(const std::vector<String>& t, size_t& at) {
    if (at >= t.size()) {
      errors.push_back("expression ends early");
      return 0;
    }
    const String& x = t[at++];
    if (x == "not" || x == "!") return !Not(t, at);
    if (x == "true" || x == "TRUE") return 1;
    if (x == "false" || x == "FALSE") return 0;
    if (x == "(") {
      int v = Or(t, at);
      if (at >= t.size() || t[at++] != ")") errors.push_back("missing )");
      return v;
    }
    return Value(x);
  }
};

enum class Form { array, arrayless, doc };

TEST(Lustre, EvaluatedFormsComputeTheEquations) {
  std::mt19937 rng(17);
  for (int n = 0; n < 20; ++n) {
    Random_forest f(rng);
    const int size = f.w.manager->Bdd_total_size();
    for (Form form : {Form::array, Form::arrayless, Form::doc}) {
      std::ostringstream out;
      std::set<String> declared;
      for (int k = 0; k < f.inputs; ++k) declared.insert(f.Input(k));
      for (int k = 0; k < f.equations; ++k) declared.insert(f.Equation(k));
      std::vector<int> table(size_t(size), 0);
      if (form == Form::array) {
        f.w.Put_lustre(out, "node");
        for (int g = 0; g < size; ++g) declared.insert("node[" + std::to_string(g) + "]");
      } else if (form == Form::arrayless) {
        f.w.Put_lustre_arrayless(out, "node");
        f.w.Lustre_writing_node_used(size, table.data());
        for (int g = 0; g < size; ++g)
          if (table[size_t(g)]) declared.insert("node_" + std::to_string(g));
      } else {
        f.w.Put_doc(out, "node");
      }
      for (uint32_t a = 0; a < (1u << f.inputs); ++a) {
        Program p(out.str());
        p.declared = declared;
        if (form == Form::doc)
          for (const auto& d : p.definitions) p.declared.insert(d.first);
        for (int k = 0; k < f.inputs; ++k) {
          p.values[f.Input(k)] = (a >> k) & 1;
          p.definitions[f.Input(k)];
        }
        std::vector<int> want = f.Values(a);
        for (int k = 0; k < f.equations; ++k)
          ASSERT_EQ(p.Value(f.Equation(k)), want[size_t(f.inputs + k)])
              << "forest " << n << " form " << int(form) << "\n" << out.str();
        // Every definition is of a declared name; in the arrayless form
        // every declared node is defined.
        for (const auto& d : p.definitions)
          if (!declared.count(d.first) && form != Form::doc)
            p.errors.push_back("defined, never declared: " + d.first);
        if (form == Form::arrayless)
          for (int g = 0; g < size; ++g)
            if (table[size_t(g)] && !p.definitions.count("node_" + std::to_string(g)))
              p.errors.push_back("declared, never defined: node_" + std::to_string(g));
        ASSERT_TRUE(p.errors.empty()) << p.errors.front() << "\n" << out.str();
      }
    }
  }
}

}  // namespace

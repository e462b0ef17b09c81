// The operations of the linear decision diagrams made to fail at every
// allocation and node limit (failure_injection.h): whatever failed, every
// later guard read and cover of the manager is the one a manager that never
// failed gives, nothing ends the process, and no node stays referenced.
//
// Every public member of the headers of the package (lddpp.h and the
// guard parser's parse_exp_ldd.h) has a row below, or is named in one of
// the lists beside the rows as one that cannot fail, or that makes a value
// and changes no object when it fails. The test PublicCallsAreAllSwept
// reads the headers' public declarations and fails on a member that is
// neither in a row nor in a list, and on a name in them that the headers
// no longer declare.
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "failure_injection.h"
#include "lddpp.h"
#include "parse_exp_ldd.h"
#include "public_members.h"

namespace {

using failure_injection::injector;
using failure_injection::row;

// Guards over x, y and z: the first read before the operation, the others
// after it, each making constraints of its own.
const char* const kGuards[] = {
    "(x < 3 and not (y < 1)) or (z < 9 and y >= 1) or (x + y > 4 and z < 9)",
    "(2 * x - z <= 1 and not (y < 1)) or (x + y > 4 and z >= 2) or (y - z == 3)",
    "(x > 7 or y + z < 5) and not (x - y >= 2 and z > 1) or (3 * z != 4)",
};

struct world {
  lddpp_manager m;
  std::vector<ldd> guards;

  world() {
    for (const char* name : {"x", "y", "z"}) m.New_var_last(name);
    guards.push_back(Read(kGuards[0]));
  }

  ldd Read(const String& text) {
    int priority = 0, error = 0;
    const ldd d = m.Parse_expression(text, &priority, &error);
    if (error) throw std::runtime_error("the guard \"" + text + "\" does not read");
    return d;
  }

  String Cover(const ldd& d, int mode) {
    return m.Print_sop_to_String_pref_suff(" or ", " and ", "not ", "", d, "", "", mode);
  }

  failure_injection::node_limit limit() {
    bddpp_manager& b = m.bdd_manager;
    return {[&b](long k) { b.Node_limit_for_function(k); }, [&b] { b.Set_node_limit(0); }};
  }

  // The later results: the guards not read yet, an atom, every guard's
  // cover at modes 0 and 1 (a row of covers covers again at its own), the table, and the nodes held
  // after a collection.
  std::string Later() {
    std::ostringstream out;
    {
      std::vector<ldd> all = guards;
      for (const char* text : kGuards) all.push_back(Read(text));
      all.push_back(Read("x - 2 * y < 6 and z > 1"));
      out << "atom at " << m.Find_index_or_create_abstracted_ldd_constraint("later") << '\n';
      for (const ldd& d : all)
        for (int mode = 0; mode <= 1; ++mode)
          out << "mode " << mode << ": " << Cover(d, mode) << '\n';
      out << "constraints " << m.ldd_constraint_number() << ", counter " << m.constraint_counter()
          << '\n';
      m.Ldd_stats(out);
    }
    m.bdd_manager.Bdd_gc();
    out << "nodes after a collection: " << m.bdd_manager.Unique_table_size() << '\n';
    return out.str();
  }
};

// A row and the public members whose failures it sweeps.
struct swept {
  std::vector<std::string> members;
  row r;
};

// Members that ask for no memory and throw nothing (or throw without
// changing anything: Charge_reading), and those deleted.
const char* const kCannotFail[] = {
    "cover_step_budget::cover_step_budget", "cover_step_budget::Spend", "cover_step_budget::Left",
    "hash_to_id_index::Find", "hash_to_id_index::Erase",
    "ldd_constraint::ldd_constraint", "ldd_constraint::operator=", "ldd_constraint::~ldd_constraint",
    "ldd_constraint::define_ldd_manager", "ldd_constraint::update", "ldd_constraint::coeff_number",
    "ldd_constraint::first_coeff_id", "ldd_constraint::alone_variable", "ldd_constraint::ldd_manager",
    "ldd_constraint::is_linear", "ldd_constraint::coeff", "ldd_constraint::named_coefficients",
    "ldd_constraint::constant", "ldd_constraint::id", "ldd_constraint::set_id",
    "ldd::ldd", "ldd::as_bdd", "ldd::operator==", "ldd::operator!=",
    "lddpp_manager::operator=", "lddpp_manager::nb_variables", "lddpp_manager::variables_capacity",
    "lddpp_manager::ldd_constraint_number", "lddpp_manager::constraint_counter",
    "lddpp_manager::table_capacity", "lddpp_manager::Associated_bdd_manager",
    "lddpp_manager::Constraint_at", "lddpp_manager::ID_variable_by_name",
    "lddpp_manager::Constant_comparison", "lddpp_manager::Set_collection_threshold",
    "lddpp_manager::Collection_threshold", "lddpp_manager::Charge_reading",
    "lddpp_manager::Set_cover_bounds", "lddpp_manager::Cover_step_bound",
    "lddpp_manager::Cover_literal_bound",
    "parse_values::operator[]", "parse_values::Drop", "parse_values::Clear",
    "class_exp_ldd_parser::class_exp_ldd_parser", "class_exp_ldd_parser::~class_exp_ldd_parser",
    "class_exp_ldd_parser::operator=", "class_exp_ldd_parser::lddexpression",
    "class_exp_ldd_parser::out_of_range", "class_exp_ldd_parser::manager",
    "class_exp_ldd_parser::token", "class_exp_ldd_parser::set_out_of_range",
    "class_exp_ldd_parser::free_stack",
    "::operator==", "::operator!=", "::operator<", "::operator>", "::generalized_greater",
    "::opposite_constraints",
};

// Members that make a value and change no object of the package when they
// fail (a copy, a text, an exception object, a new linear form, a room
// asked for before anything changes): a failure is std::bad_alloc and
// nothing else.
const char* const kValueOnly[] = {
    "cover_too_large::cover_too_large", "hash_to_id_index::Insert",
    "hash_to_id_index::Make_room_for_one", "ldd_constraint::str", "::Ldd_version",
    "parse_values::Keep", "class_exp_ldd_parser::rest", "class_exp_ldd_parser::token_constant",
    "class_exp_ldd_parser::set_result", "class_exp_ldd_parser::allocate_stack",
    "::debug_exp_lddlex", "::exp_ldderror",
};

// The later results of a row whose operation (a guard read, whose diagram
// it gives) a caller gives up after a failure (it does not try again):
// those of a manager where it ran when it did not fail, of one where it
// never ran when it failed.
template <class Operation>
std::string Given_up(injector& inject, Operation operation) {
  bool tried = false, done = false;
  world w;
  failure_injection::node_limit limit = w.limit();
  ldd read;
  inject(
      [&] {
        if (tried) return;
        tried = true;
        read = operation(w);
        done = true;
      },
      &limit);
  if (done) w.guards.push_back(read);
  world fresh;
  if (done) fresh.guards.push_back(operation(fresh));
  const std::string later = w.Later(), expected = fresh.Later();
  if (later == expected) return "as a fresh manager's\n";
  // the first line that differs, of each
  std::istringstream a(later), b(expected);
  std::string x, y;
  while (std::getline(a, x) && std::getline(b, y) && x == y) {
  }
  return "later results differ: \"" + x + "\" where a fresh manager gives \"" + y + "\"\n";
}

// A guard whose constraints no other guard of the rows makes.
const char* const kOwnGuard = "(x - y < 7 and z > 3) or (2 * y + z >= 5 and not (x < -1)) or x + z == 2";

std::vector<swept> Rows() {
  std::vector<swept> rows;
  rows.push_back(
      {{"lddpp_manager::lddpp_manager", "lddpp_manager::~lddpp_manager"},
       {"construction and destruction", [](injector& inject) {
          world w;
          std::unique_ptr<lddpp_manager> held = std::make_unique<lddpp_manager>();
          held->New_var_last("v");
          int priority = 0, error = 0;
          ldd d = held->Parse_expression("v < 2 or v > 7", &priority, &error);
          held->Bdd_print_sop_to_String(" or ", " and ", "not ", "", d, 1);
          d = ldd();
          int count = -1;
          inject([&] {
            held.reset();  // a manager destroyed with every allocation refused
            lddpp_manager other(std::list<String>{"x", "y", "z"});
            count = other.nb_variables();
          });
          return std::to_string(count) + '\n' + w.Later();
        }}});
  rows.push_back(
      {{"lddpp_manager::New_var_last", "lddpp_manager::Name_variable_by_id"},
       {"rational variables", [](injector& inject) {
          world w;
          String name;
          inject([&] {
            for (int k = 0; k < 70; ++k) w.m.New_var_last("v" + std::to_string(k));
            name = w.m.Name_variable_by_id(40);
          });
          return std::string(name) + ' ' + std::to_string(w.m.variables_capacity()) + '\n' +
                 w.Later();
        }}});
  rows.push_back(
      {{"lddpp_manager::Ldd_linear_equation", "lddpp_manager::Ldd_linear_equation_const_mult",
        "lddpp_manager::Ldd_linear_equation_add", "lddpp_manager::Ldd_linear_equation_sub",
        "lddpp_manager::Ldd_linear_equation_neg", "lddpp_manager::Find_index_or_create_ldd_constraint"},
       {"linear forms and a new constraint", [](injector& inject) {
          world w;
          int index = -1;
          inject([&] {
            std::unique_ptr<g_rationnel[]> x(w.m.Ldd_linear_equation("x"));
            std::unique_ptr<g_rationnel[]> y(w.m.Ldd_linear_equation("y"));
            std::unique_ptr<g_rationnel[]> twice(w.m.Ldd_linear_equation_const_mult(2, y.get()));
            std::unique_ptr<g_rationnel[]> sum(w.m.Ldd_linear_equation_add(x.get(), twice.get()));
            std::unique_ptr<g_rationnel[]> minus(w.m.Ldd_linear_equation_neg(sum.get()));
            std::unique_ptr<g_rationnel[]> form(w.m.Ldd_linear_equation_sub(minus.get(), y.get()));
            index = w.m.Find_index_or_create_ldd_constraint(form.get(), g_rationnel(5));
          });
          return "at " + std::to_string(index) + '\n' + w.Later();
        }}});
  rows.push_back(
      {{"lddpp_manager::Find_index_or_create_abstracted_ldd_constraint"},
       {"Boolean atom creation", [](injector& inject) {
         world w;
         int index = -1;
         inject([&] { index = w.m.Find_index_or_create_abstracted_ldd_constraint("alarm"); });
         return "alarm at " + std::to_string(index) + '\n' + w.Later();
       }}});
  for (int mode = 0; mode <= 3; ++mode) {
    rows.push_back(
        {{"lddpp_manager::Print_sop_to_String_pref_suff"},
         {"cover at mode " + std::to_string(mode), [mode](injector& inject) {
           world w;
           w.guards.push_back(w.Read(kGuards[1]));
           String text;
           failure_injection::node_limit limit = w.limit();
           inject([&] { text = w.Cover(w.guards[0], mode) + w.Cover(w.guards[1], mode); }, &limit);
           return text + '\n' + w.Later();
         }}});
  }
  rows.push_back(
      {{"lddpp_manager::Bdd_print_sop", "lddpp_manager::Bdd_print_sop_to_String",
        "lddpp_manager::Print_sop", "lddpp_manager::Print_product_to_String_pref_suff",
        "lddpp_manager::Ldd_sop", "lddpp_manager::Cover", "lddpp_manager::Disjoint_cover_size"},
       {"the other covers and printers", [](injector& inject) {
          world w;
          std::string text;
          failure_injection::node_limit limit = w.limit();
          inject(
              [&] {
                std::ostringstream out;
                const ldd& d = w.guards[0];
                w.m.Bdd_print_sop(" | ", " & ", "!", "", out, d, 1);
                out << w.m.Bdd_print_sop_to_String(" | ", " & ", "!", "", d, 2) << '\n';
                w.m.Print_sop(" | ", " & ", "!", "", out, d, 0);
                std::list<ldd> cubes;
                w.m.Ldd_sop(d, cubes, 1);
                for (const ldd& cube : cubes)
                  out << w.m.Print_product_to_String_pref_suff(" & ", "!", "", cube, "[", "]");
                std::list<bdd> covered;
                w.m.Cover(d.as_bdd(), covered, 3);
                const lddpp_manager::disjoint_cover_size size = w.m.Disjoint_cover_size(d.as_bdd());
                out << covered.size() << ' ' << size.cubes << ' ' << size.literals << '\n';
                // a stream that ran out of memory says so by its state
                if (!out) throw std::runtime_error("the report's stream failed");
                text = out.str();
              },
              &limit);
          return text + w.Later();
        }}});
  rows.push_back(
      {{"lddpp_manager::Ldd_stats", "lddpp_manager::Basic_print_ldd_structure",
        "lddpp_manager::internal_basic_print_ldd_structure", "lddpp_manager::Real_print_ldd_structure",
        "lddpp_manager::Chars", "lddpp_manager::My_ldd_constraint_table",
        "lddpp_manager::Constraint_by_index", "lddpp_manager::Top_constraint",
        "lddpp_manager::Ldd_ite", "lddpp_manager::Ldd_to_literals"},
       {"reports, table reads and literals", [](injector& inject) {
          world w;
          std::string text;
          failure_injection::node_limit limit = w.limit();
          inject(
              [&] {
                std::ostringstream out;
                const ldd& d = w.guards[0];
                w.m.Ldd_stats(out);
                w.m.Basic_print_ldd_structure(out, d);
                w.m.internal_basic_print_ldd_structure(out, 2, d);
                w.m.Real_print_ldd_structure(out, d);
                w.m.Chars('-', 3, out);
                const ldd_constraint* table = w.m.My_ldd_constraint_table();
                out << table[1].str() << w.m.Constraint_by_index(2).str()
                    << w.m.Top_constraint(d).str() << '\n';
                const ldd ite = w.m.Ldd_ite(-1, 2, d, w.m.bdd_manager.Bdd_one());
                std::list<int32_t> positives, negatives;
                w.m.Ldd_to_literals(w.m.Ldd_ite(1, 1, w.m.Ldd_ite(-1, 3, w.m.bdd_manager.Bdd_one(),
                                                                   w.m.bdd_manager.Bdd_zero()),
                                                w.m.bdd_manager.Bdd_zero()),
                                    positives, negatives);
                out << w.Cover(ite, 0) << ' ' << positives.size() << ' ' << negatives.size() << '\n';
                // a stream that ran out of memory says so by its state
                if (!out) throw std::runtime_error("the report's stream failed");
                text = out.str();
              },
              &limit);
          return text + w.Later();
        }}});
  rows.push_back(
      {{"lddpp_manager::bornes", "lddpp_manager::internal_bornes", "lddpp_manager::High_imply",
        "lddpp_manager::Low_imply", "lddpp_manager::exclusion_then", "lddpp_manager::exclusion_else"},
       {"bounds and simplifications", [](injector& inject) {
          world w;
          std::string text;
          failure_injection::node_limit limit = w.limit();
          inject(
              [&] {
                const ldd& d = w.guards[0];
                g_rationnel upper, lower, hi, lo, hi_not, lo_not;
                w.m.bornes(d, 0, g_rationnel(1), &upper, &lower);
                w.m.internal_bornes(d.as_bdd().node(), 2, g_rationnel(1), hi, lo, hi_not, lo_not);
                const ldd simpler =
                    w.m.exclusion_else(w.m.exclusion_then(w.m.Low_imply(w.m.High_imply(d))));
                text = g_rationnel2S(upper) + ' ' + g_rationnel2S(lower) + ' ' + g_rationnel2S(hi) + ' ' + g_rationnel2S(lo) + ' ' +
                       g_rationnel2S(hi_not) + ' ' + g_rationnel2S(lo_not) + '\n' + w.Cover(simpler, 0) + '\n';
              },
              &limit);
          return text + w.Later();
        }}});
  rows.push_back(
      {{"class_exp_ldd_parser::next_token"},
       {"the guard parser's tokens", [](injector& inject) {
          world w;
          class_exp_ldd_parser parser(&w.m);
          // a syntax error at ")": the rest of the text stays, tokens too
          // long to be kept in place in a string
          parser.parse("x < 1 and ) a_token_longer_than_in_place 2ah another_token_as_long_as_that");
          std::string tokens;
          inject([&] { parser.next_token(); });
          for (int code = 1; code != 0;) {
            code = parser.next_token();
            tokens += std::string(parser.token()) + ' ' + std::string(debug_exp_lddlex(code)) + ' ';
          }
          return tokens + '\n' + w.Later();
        }}});
  return rows;
}

// A guard read collects the nodes it left behind as it goes: a collection
// that cannot have its room fails before it frees anything, and the read
// is taken back as any other failed read.
std::vector<swept> Collecting_rows() {
  std::vector<swept> rows;
  rows.push_back({{"lddpp_manager::Parse_expression"}, {"guard read making constraints", [](injector& inject) {
                    world w;
                    ldd d;
                    failure_injection::node_limit limit = w.limit();
                    inject([&] { d = w.Read(kGuards[1]); }, &limit);
                    w.guards.push_back(d);
                    return w.Later();
                  }}});
  // A read given up after its failure: the constraints read next take the
  // names they take in a manager where it never ran.
  rows.push_back({{"lddpp_manager::Parse_expression"},
                  {"guard read given up", [](injector& inject) {
                     return Given_up(inject, [](world& w) { return w.Read(kOwnGuard); });
                   }}});
  rows.push_back({{"class_exp_ldd_parser::parse", "::exp_lddparse"},
                  {"guard parse given up", [](injector& inject) {
                     return Given_up(inject, [](world& w) {
                       class_exp_ldd_parser parser(&w.m);
                       if (parser.parse(kOwnGuard) != 0) throw std::runtime_error("no parse");
                       return parser.lddexpression();
                     });
                   }}});
  rows.push_back({{"lddpp_manager::Collect_if_grown"},
                  {"collection", [](injector& inject) {
                     world w;
                     w.guards.push_back(w.Read(kGuards[1]));
                     w.guards.pop_back();
                     w.m.Set_collection_threshold(1);
                     inject([&] { w.m.Collect_if_grown(); });
                     w.m.Set_collection_threshold(lddpp_manager::default_collection_threshold);
                     return w.Later();
                   }}});
  return rows;
}

std::vector<row> Rows_of(const std::vector<swept>& table) {
  std::vector<row> rows;
  for (const swept& s : table) rows.push_back(s.r);
  return rows;
}

TEST(LddFailureSweepTable, PublicCallsAreAllSwept) {
  const std::string folder = public_members::Folder_above(__FILE__);
  std::set<std::string> declared = public_members::Declared(folder + "lddpp.h");
  for (const std::string& name : public_members::Declared(folder + "parse_exp_ldd.h"))
    declared.insert(name);
  // the reading of the headers finds the members it must find
  for (const char* sure : {"lddpp_manager::Parse_expression", "lddpp_manager::~lddpp_manager",
                           "class_exp_ldd_parser::parse", "ldd_constraint::str", "::exp_lddparse",
                           "lddpp_manager::operator="})
    EXPECT_EQ(declared.count(sure), 1u) << sure;
  std::set<std::string> listed;
  for (const char* name : kCannotFail) EXPECT_TRUE(listed.insert(name).second) << name << " twice";
  for (const char* name : kValueOnly) EXPECT_TRUE(listed.insert(name).second) << name << " twice";
  std::set<std::string> in_rows;
  for (const auto& table : {Rows(), Collecting_rows()})
    for (const swept& s : table)
      for (const std::string& name : s.members) {
        EXPECT_EQ(listed.count(name), 0u) << name << " both in a row and in a list";
        in_rows.insert(name);
      }
  for (const std::string& name : declared)
    EXPECT_TRUE(listed.count(name) || in_rows.count(name)) << name << " is in no row and no list";
  for (const std::string& name : listed)
    EXPECT_EQ(declared.count(name), 1u) << name << " is listed but not declared";
  for (const std::string& name : in_rows)
    EXPECT_EQ(declared.count(name), 1u) << name << " is in a row but not declared";
}

class LddFailureSweep : public ::testing::TestWithParam<row> {};

TEST_P(LddFailureSweep, LaterResultsAreAFreshManagers) {
  // the long covers sampled: a few hundred points each
  failure_injection::sweep_options options;
  options.most_points = 100;
  failure_injection::Expect_clean_sweep(GetParam(), options);
}

INSTANTIATE_TEST_SUITE_P(Operations, LddFailureSweep, ::testing::ValuesIn(Rows_of(Rows())),
                         [](const auto& info) { return failure_injection::name_of(info.param); });

}  // namespace

namespace {

class LddCollectingFailureSweep : public ::testing::TestWithParam<row> {};

TEST_P(LddCollectingFailureSweep, LaterResultsAreAFreshManagers) {
  // a collection under way never fails half way: it fails before it starts
  failure_injection::sweep_options options;
  options.most_points = 100;
  options.node_limits = 40;
  failure_injection::Expect_clean_sweep(GetParam(), options);
}

INSTANTIATE_TEST_SUITE_P(Operations, LddCollectingFailureSweep,
                         ::testing::ValuesIn(Rows_of(Collecting_rows())),
                         [](const auto& info) { return failure_injection::name_of(info.param); });

}  // namespace

// The operations of the equation forest made to fail at every allocation
// (failure_injection.h): the registration of an equation, the BLIF reader
// that registers a netlist's, and every public call of the forest and of
// its equations on two netlists. Whatever failed, the forest that follows
// is the one of a run that never failed (after a simplification: one that
// computes the same functions), and nothing ends the process.
//
// Every public name that Bddexpression.h declares is a row's or stands in
// Cannot_fail(), the calls that ask for no memory and change nothing that
// could be left half done; a test reads the header and holds the two lists
// to it, so that a call added there without a row fails it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <list>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Bddexpression.h"
#include "b_automaton.h"
#include "failure_injection.h"
#include "forest_testing.h"
#include "lex.blif.h"
#include "parse_blif.h"
#include "public_members.h"

namespace {

using failure_injection::injector;
using failure_injection::row;

// The forest's equations, each a function printed, their dates, and the
// nodes held. (The netlist writers name nodes by their numbers, which a
// failed operation may have taken: the same forest may be written with
// other numbers.)
std::string Forest_text(Bddexpressionwood& w) {
  std::ostringstream out;
  bddpp_manager& m = *w.manager;
  // Walks every index the forest's tables cover, in order. An index with no equation prints as its
  // bare name, so inputs and equations share one listing. Each equation is printed as text rather
  // than as node numbers, so two runs that numbered their nodes differently still give the same
  // lines.
  for (int32_t i = 0; i < w.Nb_bdd_vars(); ++i) {
    out << m.Name_var_by_index(i);
    if (const Bddexpression* e = w.exp_table[static_cast<size_t>(i)]) {
      // An abstract equation prints its stored definition text ExpDef. Any other prints its BddExp
      // as a sum of products, built with the separators given here.
      if (e->abstraction)
        out << " = " << e->ExpDef << " (abstract)";
      else
        out << " = " << m.Print_sop_to_String(" or ", " and ", "not ", "", e->BddExp, 0);
    }
    out << '\n';
  }
  // The dates are worked out here, before Nb_level is read, so the count printed is that of the
  // forest as it now stands.
  w.compute_dates();
  out << w.Nb_level() << " date levels\n";
  // The collection comes before the count, so nodes that a failed operation built and then dropped
  // are not counted. Only the nodes still held by each run are compared.
  m.Bdd_gc();
  out << "nodes after a collection: " << m.Unique_table_size() << '\n';
  return out.str();
}

// Equation k of a small forest: it reads the inputs and earlier equations.
bdd Right(bddpp_manager& m, int k) {
  // Equation k reads variables k % 4, k+1 and k+3, all below 4+k, where it is registered. It
  // therefore reads only inputs and earlier equations, and no cycle forms. For k = 2: a = variable
  // 2, b = variable 3, c = variable 5 (e1), giving (i2 and not i3) or (i3 xor e1).
  bdd a = m.Bdd_var_by_index(k % 4), b = m.Bdd_var_by_index((k + 1) % (4 + k));
  bdd c = m.Bdd_var_by_index(k + 3 < 4 + k ? k + 3 : 0);
  return m.Bdd_or(m.Bdd_and(a, m.Bdd_not(b)), m.Bdd_xor(b, c));
}

// Equation k is put on variable 4+k, so the forest must already hold at least 5+k variables. The
// pointer from new is dropped here: the test reads the equation back only through the forest w
// handed to the constructor.
void Register(Bddexpressionwood& w, int k) {
  bddpp_manager& m = *w.manager;
  new Bddexpression("e" + std::to_string(k), &w, m.Bdd_var_by_index(4 + k), Right(m, k), 0, 0);
}

// Reads the netlist into an automaton, as mesquel does.
std::unique_ptr<b_automaton> Read(const std::string& path) {
  std::ifstream in(path, std::ios::in | std::ios::binary);
  std::ostringstream log, trace, said;
  // what the reader says of its progress
  struct quiet {
    std::streambuf* kept;
    explicit quiet(std::ostream& to) : kept(std::cerr.rdbuf(to.rdbuf())) {}
    ~quiet() { std::cerr.rdbuf(kept); }
  } hush(said);
  blifFlexLexer scanner(&in, &log);
  class_blif_parser reader;
  reader.scanner = &scanner;
  // preparse runs first on the path. The scanner is then restarted on the same stream before
  // parse, so the second pass begins from a fresh scanner state.
  reader.preparse(path.c_str());
  scanner.yyrestart(&in);
  // A nonzero result from the parser becomes an exception, so a row never goes on with a half-read
  // automaton.
  if (reader.parse(trace, 0) != 0) throw std::runtime_error("the netlist does not read");
  // Ownership of the automaton moves to the unique_ptr. The reader's pointer is then cleared, so
  // the reader keeps no pointer to the automaton now owned here.
  std::unique_ptr<b_automaton> a(reader.automaton);
  reader.automaton = nullptr;
  return a;
}

std::vector<row> Rows() {
  std::vector<row> rows;
  // The forest has inputs i0..i3 at indices 0-3 and equation variables e0..e7 at indices 4-11.
  rows.push_back({"registration of an equation", [](injector& inject) {
                    Bddexpressionwood w;
                    for (int k = 0; k < 4; ++k) w.New_var_last("i" + std::to_string(k));
                    for (int k = 0; k < 8; ++k) w.New_var_last("e" + std::to_string(k));
                    for (int k = 0; k < 5; ++k) Register(w, k);
                    // Only the sixth registration is run under the injector. Those before and
                    // after it run unarmed, so the row also checks that the registrations after a
                    // failed one still work and give the text of a run that never failed.
                    inject([&] { Register(w, 5); });
                    for (int k = 6; k < 8; ++k) Register(w, k);
                    return Forest_text(w);
                  }});
  // Paths are relative to TEST_DATA_DIR. The row names take the file stem, here traffic and s27.
  for (const char* netlist : {"../../examples/traffic.blif", "iscas89/s27.blif"}) {
    rows.push_back({std::string("BLIF reader on ") + std::filesystem::path(netlist).stem().string(),
                    [netlist](injector& inject) {
                      const std::string path = std::string(TEST_DATA_DIR "/") + netlist;
                      std::unique_ptr<b_automaton> a;
                      // The whole Read is wrapped, so each allocation of the scanner, the parser
                      // and the automaton they build is one the sweep can fail.
                      inject([&] { a = Read(path); });
                      return Forest_text(*a->wood_associee());
                    }});
  }
  return rows;
}

// ---------------------------------------------------------------------------
// Every public call, on a netlist's forest

// Everything a later call may read of the forest: its variables and
// equations (functions printed, reads, readers, dates, kinds), its tables'
// agreement, a writer's text, then Forest_text (dates worked out, the nodes
// still held after a collection).
// The forest's own tables: its equations (right members printed), their
// reads and kinds, the readers and the late dates, by index.
std::string Tables_text(Bddexpressionwood& w) {
  std::ostringstream out;
  bddpp_manager& m = *w.manager;
  out << w.Nb_bdd_vars() << " variables, " << w.exp_number() << " equations, levels "
      << w.Nb_level() << '\n';
  // Each index shows its readers (users) and its late date. An index holding an equation also
  // shows that equation's fields and reads, and, when the equation is not abstract, its right
  // member as a sum of products.
  for (int32_t i = 0; i < w.Nb_bdd_vars(); ++i) {
    out << i << ' ' << m.Name_var_by_index(i) << " readers " << w.users[size_t(i)] << " late "
        << w.LateDate[size_t(i)];
    if (const Bddexpression* e = w.exp_table[size_t(i)]) {
      out << " | " << e->name << " type " << e->UserType << " W " << e->W << " abstract "
          << e->abstraction << " " << e->ExpDef << " early " << e->EarlyDate << " reads "
          << e->dependances;
      if (!e->abstraction)
        out << " = " << m.Print_sop_to_String(" or ", " and ", "not ", "", e->BddExp, 0);
    }
    out << '\n';
  }
  return out.str();
}

// The manager's variables: their count and their names, in order.
std::string Variables_text(bddpp_manager& m) {
  // Reads the manager and not the forest, so a variable that a call added to the manager, but not
  // yet to the forest's tables, still shows.
  std::ostringstream out;
  out << m.Nb_vars() << " variables in the manager:";
  for (int32_t i = 0; i < m.Nb_vars(); ++i) out << ' ' << m.Name_var_by_index(i);
  return out.str() + '\n';
}

// The tables and their agreement with each other and with the manager,
// read without changing anything.
std::string Look(Bddexpressionwood& w) { return forest_testing::Inconsistencies(w) + Tables_text(w); }

// Forest_text comes last because it calls compute_dates and Bdd_gc. Look and the basic-doc writer
// before it read the forest as the call left it.
std::string State_text(Bddexpressionwood& w) {
  std::ostringstream out;
  out << Look(w);
  std::ostringstream doc;
  w.Put_basic_doc(doc, 1);
  out << doc.str();
  return out.str() + Forest_text(w);
}

// What the forest computes: the value of each equation of user type 1 (the
// netlist's outputs and next states, `kept`) for every valuation of the
// variables that had no equation before the call (at most 2^10, else 1024
// drawn; a variable whose equation went since reads 0), and its tables'
// agreement.
std::vector<String> Free_names(Bddexpressionwood& w) {
  // A manager variable at or past the forest's Nb_bdd_vars counts as free too, so the valuations
  // also cover variables the forest does not index.
  std::vector<String> names;
  for (int32_t i = 0; i < w.manager->Nb_vars(); ++i)
    if (i >= w.Nb_bdd_vars() || !w.exp_table[size_t(i)])
      names.push_back(w.manager->Name_var_by_index(i));
  return names;
}

std::string Functions_text(Bddexpressionwood& w, const std::vector<String>& free_names,
                           const std::vector<String>& kept) {
  std::ostringstream out;
  out << forest_testing::Inconsistencies(w);
  std::map<String, std::string> table;
  // With at most 10 free names, every valuation is run: the bits of k give the values. For 3 names
  // there are 8 runs, and k = 5 (binary 101) sets names 0 and 2 to 1 and name 1 to 0. With more
  // names, 1024 valuations are drawn.
  const bool all = free_names.size() <= 10;
  const uint64_t runs = all ? uint64_t(1) << free_names.size() : 1024;
  // The generator has a fixed seed, so the run with failures and the run without draw the same
  // valuations, and their tables can be compared.
  std::mt19937_64 r(7);
  for (uint64_t k = 0; k < runs; ++k) {
    std::map<String, int> given;
    const uint64_t bits = all ? k : r();
    for (size_t v = 0; v < free_names.size(); ++v)
      given[free_names[v]] = int((bits >> (v % 64)) & 1) ^ int(v >= 64 && (r() & 1));
    const std::map<String, int> values = forest_testing::Evaluate(w, given);
    for (const String& name : kept) {
      auto it = values.find(name);
      // Each run adds one character to each kept name's string: '-' when the evaluation gave no
      // value for the name, else the digit of its value. Each string ends up `runs` characters
      // long.
      table[name] += it == values.end() ? '-' : char('0' + it->second);
    }
  }
  // The std::map orders the lines by name, so the text does not depend on the order of `kept`.
  for (const auto& [name, bits] : table) out << name << ' ' << bits << '\n';
  return out.str();
}

// A public call made to fail: the names it stands for in the header, and
// what it does to the forest of a netlist (anything further it gives to
// compare is returned). A simplification may leave its work half done when
// it fails: the forest must then compute the same functions.
struct call {
  std::string name;
  // The header names that this row accounts for. EveryPublicNameHasARowOrCannotFail collects them.
  std::vector<std::string> covers;
  // When true, Call_rows compares Functions_text after the run in place of State_text.
  bool simplification;
  // Makes the call on the netlist's forest. The text it returns is put before the state that is
  // compared.
  std::function<std::string(Bddexpressionwood& w, injector& inject)> run;
};

// The equation of the first output or next state, and its index.
int32_t First_kept(Bddexpressionwood& w) {
  // exp_ids is walked in order, so the same netlist always gives the same index. If no equation
  // has user type 1, the first id is used. The forest must hold at least one equation.
  for (int32_t i : w.exp_ids)
    if (w.exp_table[size_t(i)]->UserType == 1) return i;
  return *w.exp_ids.begin();
}

// An equation that reads another equation: a local one when there is one.
int32_t First_read_local(Bddexpressionwood& w) {
  // Picks the first equation that is not of user type 1 and that some equation reads. Without one,
  // it falls back to First_kept.
  for (int32_t i : w.exp_ids)
    if (w.exp_table[size_t(i)]->UserType != 1 && !w.users[size_t(i)].empty()) return i;
  return First_kept(w);
}

// The text without the addresses that the diagnostics print.
std::string Without_addresses(const std::string& text) {
  // Each hexadecimal address becomes "0x", so two runs whose objects sit at different addresses
  // print alike.
  return std::regex_replace(text, std::regex("0x[0-9a-f]+"), "0x");
}

// Runs an all-or-nothing call through the injector and gives what `look`
// reads right after a failure, before the call is made again (unarmed), or
// before the call when it did not fail: the two must agree.
std::string Seen_after_failure(injector& inject, const std::function<void()>& op,
                               const std::function<std::string()>& look) {
  // seen starts as the state before the call, which is kept when no failure happens.
  std::string seen = look();
  int calls = 0;
  // calls counts entries into the body. A second entry comes only after the first one failed. seen
  // is then read before op runs again, so it holds what the failure left behind.
  inject([&] {
    if (++calls == 2) seen = look();
    op();
  });
  return "right after the call, or before it: " + seen;
}

// The stream is the one text for all runs of the body, and only what the last, complete run wrote
// is returned.
std::string Written(const std::function<void(std::ostream&)>& write, injector& inject) {
  std::ostringstream out;
  out.exceptions(std::ios::badbit);  // a refusal inside the stream throws
  inject([&] {
    // The stream is emptied, and its state flags reset, at each entry. Text from a run that failed
    // part way is then not left in front of the next run's full text.
    out.str("");
    out.clear();
    write(out);
  });
  return Without_addresses(out.str());
}

std::vector<call> Calls() {
  using W = Bddexpressionwood;
  std::vector<call> c;
  // Makes a row whose run only writes. It is never a simplification, and its output, without
  // addresses, is what is compared.
  auto writer = [&c](const std::string& name, std::vector<std::string> covers,
                     std::function<void(W&, std::ostream&)> write) {
    c.push_back({name, std::move(covers), false, [write](W& w, injector& inject) {
                   return Written([&](std::ostream& out) { write(w, out); }, inject);
                 }});
  };
  // Makes a row whose run makes op under the injector and returns no text. The comparison then
  // rests only on the forest's state afterwards.
  auto change = [&c](const std::string& name, std::vector<std::string> covers,
                     std::function<void(W&)> op, bool simplification = false) {
    c.push_back({name, std::move(covers), simplification, [op](W& w, injector& inject) {
                   inject([&] { op(w); });
                   return std::string();
                 }});
  };

  // Copies and assignment.
  c.push_back(
      {"assignment into a default-made forest", {"operator="}, false, [](W& w, injector& inject) {
         // A default-made target: a failed assignment must leave it looking as it did before, and
         // the successful one is then compared in full.
         W side;
         std::string seen =
             Seen_after_failure(inject, [&] { side = w; }, [&] { return Look(side); });
         return seen + State_text(side);
       }});
  c.push_back(
      {"assignment into a forest with equations", {"operator="}, false, [](W& w, injector& inject) {
         // A target that already holds equations, so the assignment also has to drop what it held.
         // The cast makes the call take the overload for a const forest.
         forest_testing::Random_forest other(3, forest_testing::Shape{});
         std::string seen = Seen_after_failure(
             inject, [&] { other.w = static_cast<const W&>(w); },
             [&] { return Look(other.w); });
         return seen + State_text(other.w);
       }});
  // The forest is copied twice: from a reference and from a pointer. Each copy is made under its
  // own injection.
  c.push_back({"copy", {"Bddexpressionwood"}, false, [](W& w, injector& inject) {
                 std::unique_ptr<W> copy;
                 inject([&] { copy.reset(new W(w)); });
                 std::unique_ptr<W> from_pointer;
                 inject([&] { from_pointer.reset(new W(&w)); });
                 return State_text(*copy) + State_text(*from_pointer);
               }});
  c.push_back({"new forests", {"Bddexpressionwood"}, false, [](W&, injector& inject) {
                 std::unique_ptr<W> made;
                 inject([&] { made.reset(new W()); });
                 // The manager is made outside the injection. Only the forest built over it is
                 // made to fail.
                 std::unique_ptr<bddpp_manager> m(new bddpp_manager());
                 m->New_var_last("a");
                 std::unique_ptr<W> over;
                 inject([&] {
                   over.reset(new W(m.get()));
                   // m gives up the manager only after the constructor has returned. A failed
                   // construction therefore leaves the manager with m, and a rerun finds it still
                   // there.
                   m.release();
                 });
                 return State_text(*made) + State_text(*over);
               }});

  // Variables.
  for (bool before : {true, false})
    for (bool by_index : {true, false})
      c.push_back({std::string("variable inserted ") + (before ? "before" : "after") +
                       (by_index ? " an index" : " a variable"),
                   {before ? (by_index ? "New_var_before_by_index" : "New_var_before_by_bdd")
                           : (by_index ? "New_var_after_by_index" : "New_var_after_by_bdd")},
                   false,
                   [before, by_index](W& w, injector& inject) {
                     // The by-index forms insert next to the first kept equation, and the
                     // by-variable forms next to a local one that is read. The two branches
                     // therefore touch different equations.
                     const int32_t i = by_index ? First_kept(w) : First_read_local(w);
                     // x is taken before the call, so the by-variable forms name the variable as
                     // it was before any insertion shifts the indices.
                     const bdd x = w.manager->Bdd_var_by_index(i);
                     return Seen_after_failure(
                         inject,
                         [&] {
                           if (before && by_index) w.New_var_before_by_index(i, "fresh");
                           if (before && !by_index) w.New_var_before_by_bdd(x, "fresh");
                           if (!before && by_index) w.New_var_after_by_index(i, "fresh");
                           if (!before && !by_index) w.New_var_after_by_bdd(x, "fresh");
                         },
                         [&] { return Look(w); });
                   }});
  c.push_back({"variable inserted after the last one",
               {"New_var_after_by_index"},
               false,
               [](W& w, injector& inject) {
                 // Inserting after the last index works on the end of the tables, where no entry
                 // follows.
                 const int32_t last = w.Nb_bdd_vars() - 1;
                 return Seen_after_failure(
                     inject, [&] { w.New_var_after_by_index(last, "fresh"); },
                     [&] { return Look(w); });
               }});
  change("variable made last", {"New_var_last", "Index_new_var_last"}, [](W& w) {
    w.New_var_last("fresh");
    w.Index_new_var_last("fresh2");
  });
  // Asks for room beyond the current count of variables.
  change("room for variables", {"Reserve_variables"},
         [](W& w) { w.Reserve_variables(w.Nb_bdd_vars() + 40, 400); });
  c.push_back(
      {"tables following the manager", {"update_bdd_vars"}, false, [](W& w, injector& inject) {
         // The variable is added to the manager only, so the forest's tables are one short until
         // update_bdd_vars. The second variable goes before index s, and that update is given s.
         w.manager->New_var_last("fresh");
         inject([&] { w.update_bdd_vars(); });
         const int32_t s = First_kept(w);
         w.manager->New_var_before(s, "fresh2");
         inject([&] { w.update_bdd_vars(s); });
         return std::string();
       }});

  // Registration and removal.
  change("abstract equation", {"learn_abstract_expression", "Bddexpression"}, [](W& w) {
    bdd x = w.New_var_last("abstract");
    // The reads are variables 0 and 1, and the only reader is the first kept equation. The
    // equation is built from these sets rather than from a right member alone.
    std::set<int32_t> reads{0, 1}, readers{First_kept(w)};
    new Bddexpression(w.manager->Bdd_if_id(x), &w, &readers, &reads, "DEF", 1, 2);
  });
  change("equation moved into the forest", {"setBddexpressionwood", "learn_expression", "setBddVar"}, [](W& w) {
    bdd x = w.New_var_last("moved");
    // The equation is made with no forest and filled in by setters. The unique_ptr frees it if any
    // step fails before it is handed over.
    std::unique_ptr<Bddexpression> e(new Bddexpression("moved", nullptr, x, x, 0, 0));
    e->setBddVar(w.manager, x);
    e->setBddExp(w.manager, w.manager->Bdd_not(w.manager->Bdd_var_by_index(0)));
    e->setAbstraction(0);
    e->setBddexpressionwood(&w);
    // Released only once setBddexpressionwood has returned; from then on the test leaves it to the
    // forest.
    e.release();
  });
  c.push_back({"equations forgotten",
               {"forget_expression_by_bddid", "absolute_forget_expression_by_bddid"},
               false,
               [](W& w, injector& inject) {
                 // i is a local that others read, and j is the equation with the highest id. The
                 // two calls therefore remove different equations.
                 const int32_t i = First_read_local(w), j = *w.exp_ids.rbegin();
                 inject([&] { w.forget_expression_by_bddid(i); });
                 inject([&] { w.absolute_forget_expression_by_bddid(j); });
                 return std::string();
               }});
  c.push_back({"clean with a set", {"clean"}, false, [](W& w, injector& inject) {
                 // Keeps the first three ids, so the netlist's forest must hold at least three
                 // equations.
                 std::set<int32_t> keep(w.exp_ids.begin(), std::next(w.exp_ids.begin(), 3));
                 inject([&] { w.clean(keep); });
                 return std::string();
               }});
  c.push_back({"clean with a list", {"clean"}, false, [](W& w, injector& inject) {
                 // Keeps only the first and the last ids.
                 std::list<int32_t> keep{*w.exp_ids.begin(), *w.exp_ids.rbegin()};
                 inject([&] { w.clean(keep); });
                 return std::string();
               }});
  c.push_back({"negated equation", {"append_not_expression"}, false, [](W& w, injector& inject) {
                 const int32_t i = First_kept(w);
                 inject([&] { w.append_not_expression(i); });
                 return std::string();
               }});
  c.push_back({"right members changed",
               {"setBddExp", "append_or_exp", "append_and_exp", "append_not_exp", "setLateDate",
                "setExpDef", "add_specific_var_dependance", "build_normal_dependances",
                "internal_build_dependances"},
               false,
               [](W& w, injector& inject) {
                 bddpp_manager& m = *w.manager;
                 // variables without equation: no cycle is made
                 std::vector<bdd> v;
                 // Only variables without an equation are used, so that no right member comes to
                 // read an equation that reads it back.
                 for (int32_t i = 0; i < w.Nb_bdd_vars(); ++i)
                   if (!w.exp_table[size_t(i)]) v.push_back(m.Bdd_var_by_index(i));
                 while (v.size() < 4) v.push_back(v[v.size() % 2]);
                 // Each append and setter below runs under its own injection, so each is made to
                 // fail alone, on the state the previous ones left.
                 Bddexpression* e = w.exp_table[size_t(First_kept(w))];
                 inject([&] { e->append_or_exp(v[0]); });
                 inject([&] { e->append_and_exp(m.Bdd_not(v[1])); });
                 inject([&] { e->append_not_exp(); });
                 // x and y are built outside the injections, so failures there fall only inside
                 // setBddExp.
                 const bdd x = m.Bdd_xor(e->BddExp, v[2]), y = m.Bdd_or(x, v[3]);
                 inject([&] { e->setBddExp(x); });
                 inject([&] { e->setBddExp(y, 2, 5); });
                 inject([&] { e->setLateDate(4); });
                 inject([&] { e->add_specific_var_dependance(0); });
                 inject([&] { e->build_normal_dependances(); });
                 inject([&] { e->internal_build_dependances(); });
                 inject([&] { e->internal_build_dependances(&m); });
                 Bddexpression* a = w.exp_table[size_t(First_read_local(w))];
                 inject([&] { a->setExpDef(""); });
                 return std::string();
               }});
  change("dependences rebuilt", {"internal_global_build_dependances"},
         [](W& w) { w.internal_global_build_dependances(); });

  // Simplifications.
  c.push_back({"constants propagated", {"constants_propagation"}, true, [](W& w, injector& inject) {
                 // a constant equation, so that there is something to propagate
                 w.exp_table[size_t(First_read_local(w))]->setBddExp(w.manager->Bdd_one());
                 // Each simplification below is run twice under its own injection: once with this
                 // list and once with the overload that takes none.
                 std::list<int> kept{1};
                 inject([&] { w.constants_propagation(kept); });
                 inject([&] { w.constants_propagation(); });
                 return std::string();
               }});
  change(
      "global tautology", {"global_tautology"}, [](W& w) { w.global_tautology(); }, true);
  change(
      "locals suppressed", {"suppress_locals"},
      [](W& w) {
        std::list<int> kept{1};
        w.suppress_locals(kept);
      },
      true);
  change(
      "locals suppressed, none kept", {"suppress_locals"}, [](W& w) { w.suppress_locals(); }, true);
  c.push_back({"one local suppressed",
               {"suppress_local", "useless_local"},
               true,
               [](W& w, injector& inject) {
                 // First_read_local is asked again after the suppression, because i may no longer
                 // hold an equation.
                 const int32_t i = First_read_local(w);
                 inject([&] { w.suppress_local(i); });
                 const int32_t j = First_read_local(w);
                 inject([&] { w.useless_local(j); });
                 return std::string();
               }});
  c.push_back({"wires suppressed", {"suppress_wires"}, true, [](W& w, injector& inject) {
                 std::list<int> kept{1};
                 inject([&] { w.suppress_wires(kept); });
                 inject([&] { w.suppress_wires(); });
                 return std::string();
               }});
  c.push_back({"expressions reduced", {"reduce_expressions"}, true, [](W& w, injector& inject) {
                 bddpp_manager& m = *w.manager;
                 std::list<int> kept{1};
                 // a care set over a variable without equation
                 bdd care = m.Bdd_one();
                 // The care set is the first variable without an equation. Without one, it stays
                 // the constant one.
                 for (int32_t i = 0; i < w.Nb_bdd_vars(); ++i)
                   if (!w.exp_table[size_t(i)]) {
                     care = m.Bdd_var_by_index(i);
                     break;
                   }
                 inject([&] { w.reduce_expressions(care, kept); });
                 // A second reduction, with the constant one as the care set.
                 inject([&] { w.reduce_expressions(m.Bdd_one()); });
                 return std::string();
               }});
  c.push_back({"variable forgotten",
               {"reduce_expressions_when_var_forgotten_by_exist_op",
                "reduce_expressions_when_var_forgotten_by_forall_op"},
               true,
               [](W& w, injector& inject) {
                 // Forgets variable 0 by the existential form and variable 1 by the universal one,
                 // each under its own injection.
                 inject([&] { w.reduce_expressions_when_var_forgotten_by_exist_op(0); });
                 inject([&] { w.reduce_expressions_when_var_forgotten_by_forall_op(1); });
                 return std::string();
               }});
  change(
      "propositions reduced", {"reduce_proposition_by_assertion", "reduce_proposition_by_variable"},
      [](W& w) {
        w.reduce_proposition_by_assertion();
        w.reduce_proposition_by_variable();
      },
      true);
  change(
      "loops broken", {"loop_breaking", "Shannon_expand"},
      [](W& w) {
        // loop_breaking writes its outcome into status, which is passed by reference.
        int status = 0;
        w.loop_breaking(std::set<int32_t>{0, 1}, status);
      },
      true);

  // Dating and the walks of the dependences.
  c.push_back({"dating", {"compute_dates", "PERT"}, false, [](W& w, injector& inject) {
                 std::ostringstream out;
                 out.exceptions(std::ios::badbit);  // a refusal inside the stream throws
                 // The results of the dating calls are written into `out`, so they are compared as
                 // well as the state.
                 inject([&] { out << w.compute_dates(); });
                 std::list<int32_t> ids(w.exp_ids.begin(), w.exp_ids.end());
                 // The list overload is given every id, in the order of exp_ids.
                 inject([&] { out << w.compute_dates(ids); });
                 inject([&] { out << PERT(&w); });
                 return out.str();
               }});
  c.push_back({"orders and cycles",
               {"loop_detection", "earliest_sort", "latest_sort", "emission_order", "cycle_names",
                "early_propagation", "late_propagation"},
               false,
               [](W& w, injector& inject) {
                 std::ostringstream out;
                 out.exceptions(std::ios::badbit);  // a refusal inside the stream throws
                 // The body rewrites the whole text at each entry. The orders, cycles and
                 // propagations are run together, and only the last, complete run's text is kept.
                 inject([&] {
                   out.str("");
                   out.clear();
                   for (int32_t i : w.loop_detection()) out << i << ' ';
                   for (int32_t i : w.earliest_sort()) out << i << ' ';
                   for (int32_t i : w.latest_sort()) out << i << ' ';
                   for (int32_t i : w.emission_order()) out << i << ' ';
                   for (const String& n : w.cycle_names()) out << n << ' ';
                   // Both propagations start from the first id, with 0 as their second argument.
                   w.early_propagation(*w.exp_ids.begin(), 0);
                   w.late_propagation(*w.exp_ids.begin(), 0);
                 });
                 return out.str();
               }});
  c.push_back({"dependences and critical paths",
               {"up_dependances", "down_dependances", "up_critical_path", "down_critical_path",
                "Set_of_index_used_variables", "set_of_index_used_variables"},
               false,
               [](W& w, injector& inject) {
                 std::ostringstream out;
                 out.exceptions(std::ios::badbit);  // a refusal inside the stream throws
                 inject([&] {
                   out.str("");
                   out.clear();
                   const int32_t i = First_kept(w);
                   std::set<int32_t> up, down;
                   // up and down start empty and are passed in for the walks to fill.
                   for (int32_t x : w.up_dependances(i, 0, up)) out << x << ' ';
                   for (int32_t x : w.down_dependances(0, 0, down)) out << x << ' ';
                   out << w.up_critical_path(i, 0, 0) << ' ' << w.down_critical_path(0, 0, 0);
                   for (int32_t x : w.Set_of_index_used_variables()) out << x << ' ';
                   for (int32_t x : w.exp_table[size_t(i)]->set_of_index_used_variables())
                     out << x << ' ';
                 });
                 return out.str();
               }});
  c.push_back({"lookups",
               {"exp_by_index", "exp_by_bdd", "exp_by_bddname", "exp_by_name", "Index_exp_by_name",
                "Name_exp_by_index", "Name_exp_by_bdd", "Bddname_exp_by_index",
                "Bddname_exp_by_bdd", "exp", "my_bddname", "debug_in_string", "getLateDate", "getExpDef"},
               false,
               [](W& w, injector& inject) {
                 std::ostringstream out;
                 out.exceptions(std::ios::badbit);  // a refusal inside the stream throws
                 inject([&] {
                   out.str("");
                   out.clear();
                   const int32_t i = First_kept(w);
                   const bdd x = w.manager->Bdd_var_by_index(i);
                   const Bddexpression* e = w.exp_table[size_t(i)];
                   // Each lookup's answer is compared with e and printed as 0 or 1. The names and
                   // other results are printed as they are.
                   out << (w.exp_by_index(i) == e) << (w.exp_by_bdd(x) == e)
                       << (w.exp_by_bddname(e->my_bddname()) == e) << (w.exp_by_name(e->name) == e)
                       << w.Index_exp_by_name(e->name) << w.Name_exp_by_index(i)
                       << w.Name_exp_by_bdd(x) << w.Bddname_exp_by_index(i)
                       << w.Bddname_exp_by_bdd(x) << (w.exp(2) == w.exp_table[size_t(i)])
                       << e->debug_in_string() << e->getLateDate() << e->getExpDef();
                 });
                 return out.str();
               }});

  // Instances. Right after a failure the forest's tables and its
  // manager's variables are as they were.
  c.push_back({"instance included with a suffix",
               {"Include_wood_instance"},
               false,
               [](W& w, injector& inject) {
                 // other is a copy of w, included back into w, so both share names and numbers
                 // before the suffix is applied.
                 W other(w);
                 String suffix = "_b";
                 std::string seen = Seen_after_failure(
                     inject, [&] { w.Include_wood_instance(other, suffix); },
                     [&] { return Variables_text(*w.manager) + Tables_text(w); });
                 // other is given in by reference and is compared after the inclusion as well.
                 return seen + State_text(other);
               }});
  c.push_back({"instance included through a renaming",
               {"Include_wood_instance"},
               false,
               [](W& w, injector& inject) {
                 W other(w);
                 std::map<String, String> renaming;
                 // Maps each manager variable name, then each equation name, to the same name
                 // followed by "_r".
                 for (int32_t i = 0; i < other.manager->Nb_vars(); ++i)
                   renaming[other.manager->Name_var_by_index(i)] =
                       other.manager->Name_var_by_index(i) + "_r";
                 for (int32_t i : other.exp_ids)
                   renaming[other.exp_table[size_t(i)]->name] =
                       other.exp_table[size_t(i)]->name + "_r";
                 std::string seen = Seen_after_failure(
                     inject, [&] { w.Include_wood_instance(other, &renaming); },
                     [&] { return Variables_text(*w.manager) + Tables_text(w); });
                 return seen + State_text(other);
               }});

  // Writers of the forest.
  writer("statistics and diagnostics",
         {"stat", "stat_early_dep", "internal_stat_early_dep", "coherence_dependances_check",
          "operator<<"},
         [](W& w, std::ostream& out) {
           // Every diagnostic writes into the one stream in turn, so a refusal in any of them
           // makes the row run again from the start.
           w.stat(out);
           w.stat_early_dep(out, First_kept(w));
           // The list of visited nodes starts empty for the internal walk.
           std::list<int32_t> visited;
           w.internal_stat_early_dep(out, First_kept(w), 0, visited);
           w.coherence_dependances_check(out);
           out << w << *w.exp_table[size_t(First_kept(w))];
         });
  // Each level writes with all four writers. A separate row is made for each level.
  for (int level : {0, 1, 2}) {
    writer("sums of products at level " + std::to_string(level),
           {"Put_basic_doc", "Put_esterel", "Put_systemc", "Put_latex"},
           [level](W& w, std::ostream& out) {
             w.Put_basic_doc(out, level);
             w.Put_esterel(out, level);
             w.Put_systemc(out, level);
             w.Put_latex(out, level);
           });
  }
  writer("C and VHDL", {"Put_c", "Count_c", "Put_vhdl"}, [](W& w, std::ostream& out) {
    // outputs holds only the first kept equation's name. inputs, resets and updates stay empty.
    std::list<String> outputs{w.Name_exp_by_index(First_kept(w))}, inputs, resets, updates;
    w.Put_c(out, "v", outputs, "p_", "_s");
    // The counters start at zero; Count_c is handed them by reference, and their values are
    // printed.
    int64_t statements = 0, branching = 0;
    w.Count_c(statements, branching);
    out << statements << ' ' << branching << '\n';
    w.Put_vhdl(out, "s", inputs, outputs, resets, updates);
    std::list<String> pointers;
    w.Put_c(out, "v", pointers);
  });
  writer("compiled qv forms", {"Put_qvc_0_3_0", "Put_qvc_2_0_4", "Put_qvc", "Put_qva"},
         [](W& w, std::ostream& out) {
           // The identity numbering: index i is given the number i.
           std::vector<int32_t> numbering(size_t(w.Nb_bdd_vars()));
           std::iota(numbering.begin(), numbering.end(), 0);
           w.Put_qvc_0_3_0(out, numbering.data(), 1, 1);
           w.Put_qvc_2_0_4(out, numbering.data(), 1);
           w.Put_qvc(out, numbering.data(), 0);
           std::set<int32_t> shown(w.exp_ids.begin(), w.exp_ids.end());
           w.Put_qva(out, numbering.data(), shown, 0, "file");
           w.Put_qva(out, numbering.data(), shown, 1);
         });
  writer("node-sharing forms",
         {"Put_blif", "Put_cat", "Put_lustre", "Put_lustre_arrayless", "Put_doc",
          "Lustre_writing_node_used", "delete_prefixe_names"},
         [](W& w, std::ostream& out) {
           w.Put_blif(out, "n");
           // One entry per variable, all set to 1.
           std::vector<int> keep(size_t(w.Nb_bdd_vars()), 1);
           w.Put_blif(out, "n", keep.data());
           w.Put_cat(out, "a", 1);
           w.Put_lustre(out, "l");
           w.Put_lustre_arrayless(out, "l");
           w.Put_doc(out, "d");
           // One slot per node of the manager. Lustre_writing_node_used fills the slots, and each
           // is printed after.
           std::vector<int> used(size_t(w.manager->Bdd_total_size()));
           w.Lustre_writing_node_used(int(used.size()), used.data());
           for (int u : used) out << u;
           w.delete_prefixe_names("l");
         });
  writer("C#, Arduino and VHDL processes", {"Put_csharp", "Put_ino_grafcet", "Put_vhdl_drune"},
         [](W& w, std::ostream& out) {
           w.Put_csharp(out, "v", 2);
           w.Put_csharp(out, "v");
           w.Put_csharp(out, "v", "p_", "_s", 2);
           w.Put_csharp(out, "v", "p_", "_s");
           std::list<String> outputs{w.Name_exp_by_index(First_kept(w))}, inputs, resets, clocks;
           // Only the first kept equation's slot is set to 1.
           std::vector<int> calls(size_t(w.Nb_bdd_vars()), 0);
           calls[size_t(First_kept(w))] = 1;
           w.Put_ino_grafcet(out, "v", outputs, "p_", "_s", calls.data());
           w.Put_vhdl_drune(out, "s", inputs, outputs, resets, clocks);
         });

  // Writers of one equation.
  writer("one equation's writers",
         {"append_basic_doc",
          "append_esterel",
          "append_systemc",
          "append_latex",
          "put_basic_doc",
          "put_esterel",
          "put_systemc",
          "put_latex",
          "put_c",
          "put_vhdl",
          "put_qvc_0_3_0",
          "put_qvc_2_0_4",
          "put_qvc",
          "put_lustre_compatibilite",
          "put_blif",
          "put_cat",
          "put_tree",
          "put_lustre",
          "put_lustre_arrayless",
          "put_doc",
          "put_csharp",
          "put_ino_grafcet",
          "put_vhdl_drune",
          "Lustre_writing_node_used"},
         [](W& w, std::ostream& out) {
           // each node is defined once from here, as in the forest writers
           w.manager->Bdd_global_clear_marks();
           // A local that other equations read, so its writers have to name an equation of the
           // forest.
           const Bddexpression& e = *w.exp_table[size_t(First_read_local(w))];
           // text gathers what the String forms write. It is put at the end of the stream, so both
           // the String forms and the stream forms are compared.
           String text;
           // Levels 0 and 2 only.
           for (int level : {0, 2}) {
             e.append_basic_doc(text, level);
             e.append_esterel(text, level);
             e.append_systemc(text, level);
             e.append_latex(text, level);
             e.put_basic_doc(out, level);
             e.put_esterel(out, level);
             e.put_systemc(out, level);
             e.put_latex(out, level);
             e.put_basic_doc(text, out, level);
             e.put_esterel(text, out, level);
             e.put_systemc(text, out, level);
             e.put_latex(text, out, level);
           }
           std::list<String> outputs{e.name}, pointers;
           const Bddexpression::name_set names{e.name};
           e.put_c(out, "v", outputs, "p_", "_s");
           e.put_vhdl(out, "s", outputs);
           e.put_c(out, "v", names, "p_", "_s");
           e.put_vhdl(out, "s", names);
           e.put_c(text, "v", names, "p_", "_s");
           e.put_vhdl(text, "s", names);
           std::vector<int32_t> numbering(size_t(w.Nb_bdd_vars()));
           std::iota(numbering.begin(), numbering.end(), 0);
           e.put_qvc_0_3_0(out, numbering.data(), 1);
           e.put_qvc_2_0_4(out, numbering.data());
           e.put_qvc(out, numbering.data());
           e.put_lustre_compatibilite(out, 1);
           e.put_blif(out, "n");
           e.put_cat(out, "a", 1);
           e.put_tree(out);
           e.put_lustre(out, "l");
           e.put_lustre_arrayless(out, "l");
           e.put_doc(out, "d");
           std::vector<int> used(size_t(w.manager->Bdd_total_size()));
           e.Lustre_writing_node_used(used.data());
           e.Lustre_writing_node_used(used.data(), int(used.size()));
           e.put_c(out, "v", pointers);
           e.put_csharp(out, "v", 1);
           e.put_csharp(out, "v");
           e.put_csharp(out, "v", "p_", "_s", 1);
           e.put_csharp(out, "v", "p_", "_s");
           // Every variable's slot is set to 1 here.
           std::vector<int> calls(size_t(w.Nb_bdd_vars()), 1);
           e.put_ino_grafcet(out, "v", outputs, "p_", "_s", calls.data());
           e.put_vhdl_drune(out, "s", outputs);
           out << text;
         });

  // Copies of one equation, and the older dating of arrays of equations.
  c.push_back({"equation copies",
               {"Bddexpression", "operator=", "operator==", "operator!="},
               false,
               [](W& w, injector& inject) {
                 std::ostringstream out;
                 out.exceptions(std::ios::badbit);  // a refusal inside the stream throws
                 const Bddexpression& e = *w.exp_table[size_t(First_kept(w))];
                 inject([&] {
                   out.str("");
                   out.clear();
                   // A copy, a copy made against the forest, and a default-made equation that is
                   // then assigned. Each is compared with e, and the results are printed.
                   Bddexpression same(e);
                   Bddexpression over(&w, e);
                   Bddexpression assigned;
                   assigned = e;
                   out << (same == e) << (over != e) << (assigned == e);
                 });
                 return out.str();
               }});
  c.push_back({"older dating",
               {"PERT_original_version", "learn_upstream_dependance", "learn_downstream_dependance",
                "normalise_min_min", "affiche_level", "set_reencoding"},
               false,
               [](W& w, injector& inject) {
                 std::ostringstream out;
                 out.exceptions(std::ios::badbit);  // a refusal inside the stream throws
                 // eqs holds the forest's own equations. copies holds value copies, made outside
                 // the injection, for the overload that takes an array of equations.
                 std::vector<Bddexpression*> eqs;
                 for (int32_t i : w.exp_ids) eqs.push_back(w.exp_table[size_t(i)]);
                 std::vector<Bddexpression> copies;
                 for (Bddexpression* e : eqs) copies.push_back(*e);
                 inject([&] {
                   out.str("");
                   out.clear();
                   out << PERT_original_version(int32_t(eqs.size()), eqs.data());
                   out << PERT_original_version(int32_t(copies.size()), copies.data());
                   const int32_t n = w.Nb_bdd_vars();
                   // Arrays of early and late values, one per variable, starting at zero. They are
                   // filled by the two learn calls and then normalised.
                   std::vector<int32_t> E(size_t(n), 0), L(size_t(n), 0);
                   int cycle = 0;
                   // Both learn calls start from the first equation, so the forest must hold at
                   // least one.
                   out << learn_upstream_dependance(n, E.data(), *eqs[0], &cycle);
                   out << learn_downstream_dependance(n, L.data(), *eqs[0], &cycle);
                   out << normalise_min_min(n, E.data(), L.data());
                   std::vector<int32_t> levels(size_t(n), 1);
                   // affiche_level prints to std::cout, so std::cout is pointed at `out` for the
                   // call. The catch puts the buffer back, and clears the stream's state, before
                   // the exception goes on.
                   std::streambuf* kept = std::cout.rdbuf(out.rdbuf());
                   try {
                     affiche_level(n, w.manager, levels.data());
                   } catch (...) {
                     std::cout.rdbuf(kept);
                     std::cout.clear();
                     throw;
                   }
                   // A refusal inside std::cout sets its state rather than throwing. It is read
                   // before the buffer is put back and turned into std::bad_alloc, so the injector
                   // sees it as a failure.
                   const bool refused = !std::cout;  // a refusal inside the standard stream
                   std::cout.rdbuf(kept);
                   if (refused) throw std::bad_alloc();
                   std::vector<int32_t> table(static_cast<size_t>(n), 0);
                   // table holds 5, 6, 7, and so on, one per variable. set_reencoding is given
                   // indices 0, 1 and 2.
                   std::iota(table.begin(), table.end(), 5);
                   for (int32_t x : set_reencoding({0, 1, 2}, table.data())) out << x;
                 });
                 return out.str();
               }});
  return c;
}

// Public names that ask for no memory and leave nothing half done: the
// readers of fields, the setters of one field, the destructors, and what
// only hands a pointer over.
const std::set<std::string>& Cannot_fail() {
  // Built once, on first use.
  static const std::set<std::string> names{"exp_number",
                                           "Nb_bdd_vars",
                                           "Nb_level",
                                           "Exp_table",
                                           "update_nb_level",
                                           "exp_ids_changed",
                                           "~Bddexpressionwood",
                                           "~Bddexpression",
                                           "getUserType",
                                           "setUserType",
                                           "getW",
                                           "setW",
                                           "setAbstraction",
                                           "getExpDef",
                                           "setBddVar"};
  return names;
}

// The rows of the calls on the two netlists.
std::vector<row> Call_rows() {
  std::vector<row> rows;
  for (const char* netlist : {"../../examples/traffic.blif", "iscas89/s27.blif"}) {
    const std::string stem = std::filesystem::path(netlist).stem().string();
    // Each call gives one row per netlist. The row name joins the call's name and the netlist's
    // stem.
    for (const call& k : Calls()) {
      // k is captured by copy, so the row keeps its call after the vector from Calls() is gone.
      rows.push_back({k.name + " on " + stem, [netlist, k](injector& inject) {
                        const std::string path = std::string(TEST_DATA_DIR "/") + netlist;
                        // The netlist is read outside the injection, so only the call's own run is
                        // made to fail. Each run starts from a forest freshly read.
                        std::unique_ptr<b_automaton> a = Read(path);
                        Bddexpressionwood& w = *a->wood_associee();
                        // The free names and the kept equations are taken before the call, since a
                        // simplification may remove equations. Functions_text then evaluates over
                        // these same names.
                        const std::vector<String> free_names = Free_names(w);
                        const std::vector<String> kept = forest_testing::Of_type(w, 1);
                        std::string said = k.run(w, inject);
                        return said + "\n" +
                               (k.simplification ? Functions_text(w, free_names, kept)
                                                 : State_text(w));
                      }});
    }
  }
  return rows;
}

// The public names that Bddexpression.h declares, bare (the lists above
// name a call without its class): the functions of its classes' public
// parts and the free functions.
std::set<std::string> Declared_public_names() {
  std::set<std::string> names;
  for (std::string name :
       public_members::Declared(public_members::Folder_above(__FILE__) + "Bddexpression.h")) {
    name.erase(0, name.find("::") + 2);
    // (the call operators of the scratch's deleter)
    if (name != "operator()") names.insert(name);
  }
  return names;
}

TEST(ForestFailureSweepTable, EveryPublicNameHasARowOrCannotFail) {
  const std::set<std::string> declared = Declared_public_names();
  // Guards against a header read that gave nothing, which would make both checks below pass with
  // no rows at all.
  ASSERT_GT(declared.size(), 100u) << "the header was not read";
  std::set<std::string> covered = Cannot_fail();
  // Covered by the registration row of Rows(), which has no entry in Calls().
  covered.insert("learn_expression");  // "registration of an equation"
  for (const call& k : Calls()) covered.insert(k.covers.begin(), k.covers.end());
  // One direction: each declared name has a row, or stands in Cannot_fail.
  for (const std::string& name : declared)
    EXPECT_TRUE(covered.count(name))
        << name << " has no row and is not named as one that cannot fail";
  // The other direction: a name in the lists that the header does not declare is reported.
  for (const std::string& name : covered)
    EXPECT_TRUE(declared.count(name)) << name << " is named beside the table but not declared";
}

class ForestFailureSweep : public ::testing::TestWithParam<row> {};

TEST_P(ForestFailureSweep, LaterResultsAreAFreshForests) {
  // Expect_clean_sweep runs the row without failures and then with failures injected, and compares
  // the texts, as the first comment describes.
  failure_injection::Expect_clean_sweep(GetParam());
}

// Two suites share the test. The first one uses the registration and BLIF reader rows, and name_of
// gives each row's test name.
INSTANTIATE_TEST_SUITE_P(Operations, ForestFailureSweep, ::testing::ValuesIn(Rows()),
                         [](const auto& info) { return failure_injection::name_of(info.param); });

// The second suite holds one row for each public call on each netlist.
INSTANTIATE_TEST_SUITE_P(PublicCalls, ForestFailureSweep, ::testing::ValuesIn(Call_rows()),
                         [](const auto& info) { return failure_injection::name_of(info.param); });

}  // namespace

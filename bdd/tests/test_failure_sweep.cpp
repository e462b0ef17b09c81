// The operations of the BDD package made to fail at every allocation and
// node limit (failure_injection.h): whatever failed, every later result of
// the manager is the one a manager that never failed gives, nothing ends
// the process, and no node stays referenced.
//
// Every public function of bddpp.h is named once here: by the rows that
// sweep it, or in the lists beside the table of those that cannot fail and
// of those that are the package's own. A test reads bddpp.h and this file
// and checks that no function of the header is missing and that every name
// of a list is one of the header's (see swept_members.py).
#include <gtest/gtest.h>

#include <cstdio>
#include <list>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bddpp.h"
#include "failure_injection.h"

namespace {

using failure_injection::injector;
using failure_injection::row;

// A manager with variables and functions of them, drawn from a fixed seed.
struct world {
  // The manager sits behind a unique_ptr so that the destruction rows can move it out and destroy
  // it on its own. Every other row reaches it through m.
  std::unique_ptr<bddpp_manager> owner = std::make_unique<bddpp_manager>();
  // Bound once, after owner is initialised, because members initialise in declaration order. It
  // names the same manager even after owner has been moved out, as the destruction row does before
  // it clears the handles.
  bddpp_manager& m = *owner;
  // Handles of the variables in creation order, named a0, a1, and so on. x[i] is the i-th variable
  // New_var_last appended, so with the defaults x holds a0..a5.
  std::vector<bdd> x;
  // The drawn functions. Rows read them, append to them or trim them, and hand them to Later as
  // the manager's functions whose later results are compared.
  std::vector<bdd> f;

  // Each function is an OR of 4 cubes of 3 literals each. With the defaults that gives 4 functions
  // over a0..a5. The generator is seeded with 7 at each construction, so two worlds built with the
  // same counts draw the same functions, and a run after a failure can be compared with one that
  // never failed.
  explicit world(int functions = 4, int variables = 6) {
    for (int i = 0; i < variables; ++i) x.push_back(m.New_var_last("a" + std::to_string(i)));
    std::mt19937 random(7);
    for (int k = 0; k < functions; ++k) {
      bdd sum = m.Bdd_zero();
      for (int c = 0; c < 4; ++c) {
        bdd cube = m.Bdd_one();
        for (int l = 0; l < 3; ++l) {
          // The variable is drawn as random() % x.size(): with 6 variables a draw of 17 picks
          // x[5]. The next draw's parity then picks the literal: odd keeps v, even takes its
          // complement.
          const bdd& v = x[random() % x.size()];
          cube = m.Bdd_and(cube, random() % 2 ? v : m.Bdd_not(v));
        }
        sum = m.Bdd_or(sum, cube);
      }
      f.push_back(sum);
    }
  }

  // The pair of callbacks a row's node_limit carries. The first receives k and passes it to
  // Node_limit_for_function. The second sets the manager's limit back to 0. Both capture this, so
  // the world must outlive the node_limit handed to inject.
  failure_injection::node_limit limit() {
    return {[this](long k) { m.Node_limit_for_function(k); }, [this] { m.Set_node_limit(0); }};
  }
};

String Text(bddpp_manager& m, const bdd& f, int mode = 0) {
  // Every row prints with these separators, so texts from a failed-then-finished run and from a
  // clean run are built alike. The mode passes through unchanged, with 0 by default.
  return m.Print_sop_to_String(" or ", " and ", "not ", "", f, mode);
}

// The later results of a manager: its variables, its functions printed,
// operations on them, a new variable, and the nodes still
// held once the temporaries are gone and the manager has collected.
std::string Later(bddpp_manager& m, const std::vector<bdd>& functions) {
  std::ostringstream out;
  // First line of the account, for example "6 variables: a0 a1 a2 a3 a4 a5" for a default world.
  // Names read back after a failure must match those of a manager that never failed.
  out << m.Nb_vars() << " variables:";
  for (int32_t i = 0; i < m.Nb_vars(); ++i) out << ' ' << m.Name_var_by_index(i);
  out << '\n';
  {
    // A copy of the caller's handles, held only inside the block. Like every other temporary of
    // the block, it is released before the collection below, so it cannot change the node count.
    std::vector<bdd> kept = functions;
    for (const bdd& f : functions) out << Text(m, f) << '\n';
    // Written as i + 1 < size, so an empty list yields no pair instead of wrapping the unsigned
    // size - 1. With 4 functions the pairs (0,1), (1,2) and (2,3) give six lines.
    for (size_t i = 0; i + 1 < functions.size(); ++i) {
      out << "and " << Text(m, m.Bdd_and(functions[i], functions[i + 1])) << '\n';
      out << "xor " << Text(m, m.Bdd_xor(functions[i], functions[i + 1])) << '\n';
    }
    // Named by the count at each call. In a 6-variable manager, late6 goes last, then Nb_vars is 7
    // and first7 goes before index 0. Creating variables after the operations is itself a later
    // result that must match.
    const bdd late = m.New_var_last("late" + std::to_string(m.Nb_vars()));
    const bdd before = m.New_var_before(0, "first" + std::to_string(m.Nb_vars()));
    // Built only when a function exists: (late and functions[0]) or first mixes both new variables
    // with an old function in one printed cover.
    if (!functions.empty())
      out << "with new variables " << Text(m, m.Bdd_or(m.Bdd_and(late, functions[0]), before))
          << '\n';
  }
  // The block has closed, so only the caller's handles remain. After the collection the table size
  // counts the nodes still held. A node left referenced by a failed operation would raise it above
  // the count of the run without failure.
  m.Bdd_gc();
  out << "nodes after a collection: " << m.Unique_table_size() << '\n';
  return out.str();
}

// What a caller reads of the manager between operations, besides its
// functions: the account of the last printed cover, the settings, the
// variables and their names.
std::string Seen(bddpp_manager& m) {
  std::ostringstream out;
  // The account fields come first, in a fixed order, each printed only through accessors. Flags
  // print as words only when set, so a cleared flag adds nothing to the text.
  out << "cover written at mode " << m.Cover_mode_written() << (m.Cover_stepped_down() ? ", down" : "")
      << (m.Cover_given_up() ? ", given up" : "") << "; bound " << m.Cover_bound() << "; limit "
      << m.Node_limit() << "; threshold " << m.Collection_threshold()
      << (m.Collects_on_its_own() ? " (own)" : "") << (m.Caches_on() ? "" : "; no caches") << "; "
      << m.Nb_vars() << " variables:";
  // Each name is printed with the id found by looking the same name up again. A name table out of
  // step with the variables shows up as a different id after the slash.
  for (int32_t i = 0; i < m.Nb_vars(); ++i)
    out << ' ' << m.Name_var_by_index(i) << '/' << m.Id_var_by_name(m.Name_var_by_index(i));
  return out.str();
}

// What a caller reads of a manager besides its functions, read without
// asking for memory: the account of the last printed cover, the settings
// and the number of variables.
struct account {
  // Fields in the order of() fills them. Every field is a plain value, so copying an account
  // cannot allocate.
  int mode_written;
  bool stepped_down, given_up, caches;
  int64_t bound, limit, threshold;
  int32_t variables;
  // The aggregate initialiser follows the field order: mode, the three flags, bound, limit,
  // threshold, then the variable count. Only accessors are called, so taking an account around a
  // call cannot itself fail.
  static account of(const bddpp_manager& m) {
    return {m.Cover_mode_written(), m.Cover_stepped_down(), m.Cover_given_up(), m.Caches_on(),
            m.Cover_bound(), m.Node_limit(), m.Collection_threshold(), m.Nb_vars()};
  }
  // All eight fields are compared. There is no operator!=, so callers negate this one.
  bool operator==(const account& o) const {
    return mode_written == o.mode_written && stepped_down == o.stepped_down &&
           given_up == o.given_up && caches == o.caches && bound == o.bound && limit == o.limit &&
           threshold == o.threshold && variables == o.variables;
  }
};

// Runs calls of a manager's functions: a call that fails must leave what
// the caller reads of the manager as it found it.
struct watch {
  // Held as a const reference: the wrapper only reads the account and never changes the manager.
  const bddpp_manager& m;
  // Set once any watched call has changed the account while failing. It is never cleared between
  // tries, so a drift in any try reaches the row's result.
  bool drift = false;
  template <class F>
  decltype(auto) operator()(F&& call) {
    // Taken by value before the call, so the comparison sees the account as the caller found it.
    const account before = account::of(m);
    try {
      return call();
    } catch (...) {
      // Compared only on the failing path. A call that succeeds may change the account, as a new
      // variable raises Nb_vars.
      if (!(account::of(m) == before)) drift = true;
      // The same exception goes on, so the injector still sees the failure the call met.
      throw;
    }
  }
  // Empty when nothing drifted, so a clean run's result is untouched. Otherwise the message leads
  // the row's result and makes it differ from the run without failure.
  std::string text() const { return drift ? "a failed call changed what its caller reads\n" : ""; }
};

// A row and the functions of bddpp.h that it sweeps; whether each of its
// runs is to start from the sweep's process as it is (a destruction whose
// process never made the table of supports must not make it).
struct swept {
  // Qualified signatures written without spaces or parameter names, in the same form as the lists
  // kCannotFail and kPackageOwn, so the header check can match each one against bddpp.h.
  std::vector<const char*> members;
  // The row itself: its name and the body the sweep runs with an injector.
  row sweep;
  // Rows with apart set go only to BddFailureSweepApart, where each run gets a process of its own.
  bool apart = false;
  // Whether its runs are to leave as many blocks allocated as the run
  // without a failure (the leak check of the sanitizers runs either way).
  bool count_blocks = true;
};

// Marks and local numbers that a walk sets for its caller may be left
// partly set by a walk that failed: the tries clear them first, as a
// caller does before such a walk.
void Clear_walk_marks(bddpp_manager& m) { m.Bdd_global_clear_marks(); }

// A stream whose failure to grow the caller sees as a throw.
struct throwing_stream : std::ostringstream {
  // With badbit in the exception mask, any operation that sets badbit, such as the buffer failing
  // to grow, throws std::ios_base::failure. Otherwise the stream would quietly stay bad, and
  // neither watch nor the injector would see the failure.
  throwing_stream() { exceptions(std::ios::badbit); }
};

// Built anew at each call. Rows calls it once per suite and keeps only the rows it selects.
std::vector<swept> Swept_rows() {
  std::vector<swept> rows;
  // Only the construction is injected. The manager left by the successful try then gets three
  // variables and p xor (q and r), so a construction that failed part way must not spoil the one
  // that follows.
  rows.push_back({{"bddpp_manager::bddpp_manager()"}, {"manager construction", [](injector& inject) {
                    std::unique_ptr<bddpp_manager> m;
                    inject([&] { m = std::make_unique<bddpp_manager>(); });
                    std::vector<bdd> x;
                    for (const char* name : {"p", "q", "r"}) x.push_back(m->New_var_last(name));
                    return Later(*m, {m->Bdd_xor(x[0], m->Bdd_and(x[1], x[2]))});
                  }}});
  rows.push_back({{"bddpp_manager::bddpp_manager(const bddpp_manager*)"},
                  {"manager construction with the variables of another", [](injector& inject) {
                    // The source world is built outside the injection, so only the copying
                    // construction meets failures.
                    world w;
                    std::unique_ptr<bddpp_manager> m;
                    inject([&] { m = std::make_unique<bddpp_manager>(&w.m); });
                    // Indexes 1 and 5 exist only if the copy took all six of the source's
                    // variables.
                    const bdd f = m->Bdd_or(m->Bdd_var_by_index(1), m->Bdd_var_by_index(5));
                    // The source's later results are compared too: a failed copy must leave the
                    // manager it copied from as it was.
                    return Later(*m, {f}) + Later(w.m, w.f);
                  }}});
  rows.push_back({{"bddpp_manager::New_var_last(const String&)",
                   "bddpp_manager::New_node_var_last(const String&)",
                   "bddpp_manager::New_var_before(int32_t,const String&)",
                   "bddpp_manager::New_node_var_before(int32_t,const String&)",
                   "bddpp_manager::New_var_before(const bdd&,const String&)",
                   "bddpp_manager::New_var_after(int32_t,const String&)",
                   "bddpp_manager::New_node_var_after(int32_t,const String&)",
                   "bddpp_manager::New_var_after(const bdd&,const String&)"},
                  {"variable creation", [](injector& inject) {
                    // the 17th variable and the next ones: every table of
                    // the variables grows
                    world w(4, 16);
                    // Eight slots assigned rather than pushed, so a later try overwrites the
                    // handles of an earlier one instead of adding after them.
                    std::vector<bdd> made(8);
                    watch call{w.m};
                    inject([&] {
                      made[0] = call([&] { return w.m.New_var_last("fresh0"); });
                      // The node form returns a bare node. It is wrapped in a handle within the
                      // same statement, so the new variable's node is held as soon as the call
                      // returns.
                      made[1] = bdd(&w.m, 1, call([&] { return w.m.New_node_var_last("fresh1"); }));
                      made[2] = call([&] { return w.m.New_var_before(3, "fresh2"); });
                      made[3] = bdd(&w.m, 1, call([&] { return w.m.New_node_var_before(0, "fresh3"); }));
                      // The forms taking a handle place the new variable relative to that
                      // variable: x[5] here and x[9] below, which exists because the world has 16
                      // variables.
                      made[4] = call([&] { return w.m.New_var_before(w.x[5], "fresh4"); });
                      made[5] = call([&] { return w.m.New_var_after(7, "fresh5"); });
                      made[6] = bdd(&w.m, 1, call([&] { return w.m.New_node_var_after(-1, "fresh6"); }));
                      made[7] = call([&] { return w.m.New_var_after(w.x[9], "fresh7"); });
                    });
                    // Each made variable joins f[0] in a new function, so every created variable
                    // appears in a function Later prints and combines.
                    for (const bdd& v : made) w.f.push_back(w.m.Bdd_and(v, w.f[0]));
                    return call.text() + Later(w.m, w.f);
                  }}});
  rows.push_back({{"bddpp_manager::Reserve_variables(int32_t,size_t)"},
                  {"room for variables", [](injector& inject) {
                    world w(2, 3);
                    // Only the reservation is injected. The 40 variables after it, r0..r39, bring
                    // the manager to 43 variables whether or not a reservation failed.
                    inject([&] { w.m.Reserve_variables(300, 4000); });
                    for (int i = 0; i < 40; ++i) w.m.New_var_last("r" + std::to_string(i));
                    return Later(w.m, w.f);
                  }}});
  rows.push_back({{"bddpp_manager::Bdd_and(const bdd&,const bdd&)",
                   "bddpp_manager::Bdd_or(const bdd&,const bdd&)",
                   "bddpp_manager::Bdd_xor(const bdd&,const bdd&)",
                   "bddpp_manager::Bdd_ite(const bdd&,const bdd&,const bdd&)",
                   "bddpp_manager::Bdd_nand(const bdd&,const bdd&)",
                   "bddpp_manager::Bdd_nor(const bdd&,const bdd&)",
                   "bddpp_manager::Bdd_xnor(const bdd&,const bdd&)",
                   "bddpp_manager::Bdd_eq(const bdd&,const bdd&)",
                   "bddpp_manager::Bdd_implication(const bdd&,const bdd&)",
                   "bddpp_manager::Bdd_ite(int32_t,int32_t,const bdd&,const bdd&)",
                   "bddpp_manager::Bdd_equiv(const bdd&,const bdd&)",
                   "bddpp_manager::Bdd_imply(const bdd&,const bdd&)",
                   "bddpp_manager::Bdds_excl(const bdd&,const bdd&)",
                   "bddpp_manager::Bdds_exclude(const bdd&,const bdd&)"},
                  {"Boolean operations", [](injector& inject) {
                    world w;
                    std::vector<bdd> results;
                    std::string tests;
                    // Passed as inject's second argument, so these operations are swept over node
                    // limits as well as allocations.
                    failure_injection::node_limit limit = w.limit();
                    inject(
                        [&] {
                          // Each try starts from empty lists, so results of a failed try never
                          // stay ahead of those of the try that finishes.
                          results.clear();
                          tests.clear();
                          results.push_back(w.m.Bdd_and(w.f[0], w.f[1]));
                          results.push_back(w.m.Bdd_or(w.f[1], w.m.Bdd_not(w.f[2])));
                          results.push_back(w.m.Bdd_xor(w.f[2], w.f[3]));
                          results.push_back(w.m.Bdd_ite(w.f[0], w.f[2], w.f[3]));
                          results.push_back(w.m.Bdd_nand(w.f[3], w.f[1]));
                          results.push_back(w.m.Bdd_nor(w.f[0], w.f[3]));
                          results.push_back(w.m.Bdd_xnor(w.f[1], w.f[2]));
                          results.push_back(w.m.Bdd_eq(w.f[2], w.f[0]));
                          results.push_back(w.m.Bdd_implication(w.f[3], w.f[2]));
                          results.push_back(w.m.Bdd_ite(-1, 2, w.f[1], w.f[0]));
                          // Four digits, one per predicate, in a fixed order. A predicate that
                          // answered differently after a failure changes this line.
                          tests += std::to_string(w.m.Bdd_equiv(results[0], w.f[1])) +
                                   std::to_string(w.m.Bdd_imply(results[0], w.f[0])) +
                                   std::to_string(w.m.Bdds_excl(w.f[2], w.f[3])) +
                                   std::to_string(w.m.Bdds_exclude(results[5], w.f[0]));
                        },
                        &limit);
                    // The digits lead the later results of the ten functions computed in the last
                    // try.
                    return tests + '\n' + Later(w.m, results);
                  }}});
  rows.push_back({{"bddpp_manager::Bdd_and(int32_t,bdd_node*,int32_t,bdd_node*,int32_t&)",
                   "bddpp_manager::Bdd_or(int32_t,bdd_node*,int32_t,bdd_node*,int32_t&)",
                   "bddpp_manager::Bdd_ite(int32_t,int32_t,bdd_node*,int32_t,bdd_node*,int32_t&)",
                   "bddpp_manager::Find_or_create_bdd_node(int32_t,int32_t,int32_t,bdd_node*,bdd_node*,"
                   "int32_t&)",
                   "bddpp_manager::Bdd_cube_reduce(int32_t,bdd_node*,int32_t,bdd_node*,int32_t&)",
                   "bddpp_manager::Bdd_cube_reduce(int32_t,bdd_node*,const int*,int32_t&)"},
                  {"node forms", [](injector& inject) {
                    world w;
                    std::vector<bdd> results;
                    failure_injection::node_limit limit = w.limit();
                    const bdd cube = w.m.Bdd_and(w.x[1], w.m.Bdd_not(w.x[4]));
                    const std::vector<int> literals{2, 1, 2, 0, 2, 2};
                    const bdd below = w.m.Bdd_or(w.x[3], w.m.Bdd_not(w.x[5]));
                    inject(
                        [&] {
                          results.clear();
                          // each node held by a handle as soon as it is made
                          int32_t link = 1;
                          bdd_node* n = w.m.Bdd_and(w.f[0].link, w.f[0].node(), w.f[1].link,
                                                    w.f[1].node(), link);
                          results.emplace_back(&w.m, link, n);
                          // f[3] goes in with its link negated, where the other operands pass
                          // theirs unchanged.
                          n = w.m.Bdd_or(w.f[2].link, w.f[2].node(), -w.f[3].link, w.f[3].node(),
                                         link);
                          results.emplace_back(&w.m, link, n);
                          // The ite works on the first two results through their handles, so its
                          // operands stay held while it runs.
                          n = w.m.Bdd_ite(0, results[0].link, results[0].node(), results[1].link,
                                          results[1].node(), link);
                          results.emplace_back(&w.m, link, n);
                          // Reset to -1 before the node is looked up or created from below and the
                          // one node.
                          link = -1;
                          n = w.m.Find_or_create_bdd_node(1, 1, -1, below.node(),
                                                          w.m.Bdd_node_one(), link);
                          results.emplace_back(&w.m, link, n);
                          n = w.m.Bdd_cube_reduce(w.f[3].link, w.f[3].node(), cube.link,
                                                  cube.node(), link);
                          results.emplace_back(&w.m, link, n);
                          // One entry per variable of the six-variable world, read from the
                          // literal array instead of a cube.
                          n = w.m.Bdd_cube_reduce(w.f[1].link, w.f[1].node(), literals.data(),
                                                  link);
                          results.emplace_back(&w.m, link, n);
                        },
                        &limit);
                    return Later(w.m, results);
                  }}});
  rows.push_back({{"bddpp_manager::Bdd_exist(const bdd&,const bdd&)",
                   "bddpp_manager::Bdd_forall(const bdd&,const bdd&)",
                   "bddpp_manager::Bdd_compose(const bdd&,const bdd&,const bdd&)",
                   "bddpp_manager::Bdd_compose_loc(const bdd&,const bdd&,const bdd&)",
                   "bddpp_manager::Bdd_replace_vars(const bdd&,const int32_t*)",
                   "bddpp_manager::Bdd_keep_first_variables(const bdd&,int32_t)",
                   "bddpp_manager::Bdd_cube_reduce(const bdd&,const bdd&)",
                   "bddpp_manager::Bdd_reduce(const bdd&,const bdd&)",
                   "bddpp_manager::Bdd_eval(const bdd&,const int*)",
                   "bddpp_manager::Bdd_simplify(const bdd&,const bdd&)",
                   "bddpp_manager::Bdd_simplify2(const bdd&,const bdd&)"},
                  {"quantification and composition", [](injector& inject) {
                    world w;
                    std::vector<bdd> results;
                    failure_injection::node_limit limit = w.limit();
                    const std::vector<int> literals{2, 0, 2, 2, 1, 2};
                    inject(
                        [&] {
                          // Cleared at the start of each try, like the lists of the other rows.
                          results.clear();
                          results.push_back(w.m.Bdd_exist(w.f[0], w.x[2]));
                          results.push_back(w.m.Bdd_forall(w.f[1], w.x[5]));
                          results.push_back(w.m.Bdd_compose(w.f[2], w.x[3], w.f[3]));
                          results.push_back(w.m.Bdd_compose_loc(w.f[1], w.x[0], w.f[2]));
                          std::vector<int32_t> map;
                          // The map sends i to (i + 3) % 6, so 0→3, 1→4, 2→5, 3→0, 4→1 and 5→2. It
                          // is built inside the try, so its allocations are swept too.
                          for (int32_t i = 0; i < 6; ++i) map.push_back((i + 3) % 6);
                          results.push_back(w.m.Bdd_replace_vars(w.f[3], map.data()));
                          results.push_back(w.m.Bdd_keep_first_variables(w.f[2], 3));
                          results.push_back(
                              w.m.Bdd_cube_reduce(w.f[0], w.m.Bdd_and(w.x[1], w.m.Bdd_not(w.x[3]))));
                          results.push_back(w.m.Bdd_reduce(w.f[3], w.m.Bdd_or(w.x[0], w.x[2])));
                          // The six-entry literal array gives one value per variable of the world.
                          results.push_back(w.m.Bdd_eval(w.f[1], literals.data()));
                          results.push_back(w.m.Bdd_simplify(w.f[0], w.m.Bdd_not(w.f[0])));
                          results.push_back(w.m.Bdd_simplify2(w.f[2], w.m.Bdd_and(w.f[1], w.f[3])));
                        },
                        &limit);
                    return Later(w.m, results);
                  }}});
  // the printers at every mode: the failed call first, then every function
  // at every mode
  for (int mode = 0; mode <= 3; ++mode) {
    rows.push_back(
        {{"bddpp_manager::Print_sop_to_String(const char*,const char*,const char*,const char*,const "
          "bdd&,int)",
          "bddpp_manager::Print_sop_to_String_pref_suff(const char*,const char*,const char*,const "
          "char*,const bdd&,const char*,const char*,int)",
          "bddpp_manager::Append_sop(String&,const char*,const char*,const char*,const char*,const "
          "bdd&,const char*,const char*,int)",
          "bddpp_manager::Write_sop(std::ostream&,const char*,const char*,const char*,const "
          "char*,const bdd&,const char*,const char*,int,String(*)(const String&))",
          "bddpp_manager::Write_sop(String&,std::ostream&,const char*,const char*,const "
          "char*,const char*,const bdd&,const char*,const char*,int,String(*)(const String&))",
          "bddpp_manager::Print_sop(const char*,const char*,const char*,const char*,std::ostream&,"
          "const bdd&,int)",
          "bddpp_manager::Print_sop_pref_suff(const char*,const char*,const char*,const "
          "char*,std::ostream&,const bdd&,const char*,const char*,int)",
          "bddpp_manager::Print_sop_to_ESTEREL_String(const bdd&,int)",
          "bddpp_manager::Print_sop_to_VHDL_String(const bdd&,int)",
          "bddpp_manager::Print_cat_sop(const char*,const char*,const char*,const "
          "char*,std::ostream&,const bdd&,const String&,int)",
          "bddpp_manager::Bdd_sop(const bdd&,std::list<bdd>&,int)"},
         {"printers at mode " + std::to_string(mode), [mode](injector& inject) {
            world w(1);
            // After both inserts, f holds x0 and x1, then x0 xnor x1, then the drawn function.
            w.f.insert(w.f.begin(), w.m.Bdd_xnor(w.x[0], w.x[1]));
            w.f.insert(w.f.begin(), w.m.Bdd_and(w.x[0], w.x[1]));
            std::string printed;
            failure_injection::node_limit limit = w.limit();
            // Every watched printer's failure is checked against the account read just before it.
            watch call{w.m};
            // no cover printed yet: a failed first call must leave the
            // account reading so
            Text(w.m, w.x[2], mode);
            w.m.Forget_printed_cover();
            inject(
                [&] {
                  printed.clear();
                  // the longest text first: its last allocations come after
                  // the cover is known
                  for (auto f = w.f.rbegin(); f != w.f.rend(); ++f)
                    printed += call([&] { return Text(w.m, *f, mode); }) + '\n';
                  // a stream that cannot grow goes bad: the caller sees its
                  // failure as a throw
                  throwing_stream out;
                  // The stream is the try's own throwing_stream, so a failure to grow the buffer
                  // reaches watch as a throw, like a failed allocation inside the package.
                  call([&] { w.m.Write_sop(out, " | ", " & ", "!", "", w.f[1], "(", ")", mode); });
                  out << '\n';
                  String gathered;
                  call([&] {
                    // Written into gathered with a callback that wraps each piece in angle
                    // brackets; the out stream is passed as well.
                    w.m.Write_sop(gathered, out, " + ", ".", "", "'", w.f[2], "", "", mode,
                                  [](const String& piece) { return "<" + piece + ">"; });
                  });
                  // gathered is copied into out only after the call has returned.
                  out << gathered << '\n';
                  call([&] { w.m.Print_sop(" or ", " and ", "~", "", out, w.f[0], mode); });
                  call([&] {
                    w.m.Print_sop_pref_suff(" or ", " and ", "~", "", out, w.f[2], "[", "]", mode);
                  });
                  out << call([&] {
                    return w.m.Print_sop_to_String_pref_suff("|", "&", "-", "", w.f[1], "i_", "",
                                                             mode);
                  });
                  // Appends to the same gathered that already holds the earlier text, so out
                  // receives that text a second time together with the new one.
                  call([&] { w.m.Append_sop(gathered, "|", "&", "!", "", w.f[2], "", "", mode); });
                  out << gathered << call([&] { return w.m.Print_sop_to_ESTEREL_String(w.f[2], mode); })
                      << call([&] { return w.m.Print_sop_to_VHDL_String(w.f[1], mode); });
                  call([&] { w.m.Print_cat_sop(" || ", " && ", "!", "", out, w.f[2], "in", mode); });
                  printed += out.str() + '\n';
                  std::list<bdd> cubes;
                  // The cubes are held only for their count, which is printed in place of their
                  // text.
                  call([&] { w.m.Bdd_sop(w.f[2], cubes, mode); });
                  printed += std::to_string(cubes.size()) + " cubes\n";
                },
                &limit);
            // Seen is read after the sweep, so the account and names the caller reads must also
            // match those of a run without failure.
            return call.text() + printed + Seen(w.m) + '\n' + Later(w.m, w.f);
          }}});
  }
  rows.push_back({{"bddpp_manager::Bdd_sop_0(const bdd&,std::list<bdd>&)",
                   "bddpp_manager::Bdd_sop_1(const bdd&,std::list<bdd>&)",
                   "bddpp_manager::Bdd_sop_2(const bdd&,std::list<bdd>&)",
                   "bddpp_manager::Bdd_sop_2plus(const bdd&,std::list<bdd>&)",
                   "bddpp_manager::Bdd_prime_implicants(const bdd&,std::list<bdd>&)",
                   "bddpp_manager::Bdd_essential_implicants(const bdd&,std::list<bdd>&,std::list<"
                   "bdd>&)",
                   "bddpp_manager::Bdd_simplify3(const bdd&,const bdd&)"},
                  {"covers", [](injector& inject) {
                    world w(3);
                    std::vector<bdd> results;
                    std::string counts;
                    failure_injection::node_limit limit = w.limit();
                    watch call{w.m};
                    inject(
                        [&] {
                          results.clear();
                          counts.clear();
                          // Declared inside the try, so each try starts with empty lists.
                          std::list<bdd> cubes, others;
                          // Copies the cubes the list holds at that point into results, so Later
                          // prints and combines them as functions.
                          auto add = [&] { results.insert(results.end(), cubes.begin(), cubes.end()); };
                          call([&] { w.m.Bdd_sop_0(w.f[0], cubes); });
                          add();
                          call([&] { w.m.Bdd_sop_1(w.f[1], cubes); });
                          add();
                          call([&] { w.m.Bdd_sop_2(w.f[2], cubes); });
                          add();
                          // Covers x0 xor x1, not a drawn function.
                          call([&] { w.m.Bdd_sop_2plus(w.m.Bdd_xor(w.x[0], w.x[1]), cubes); });
                          add();
                          call([&] { w.m.Bdd_prime_implicants(w.f[1], cubes); });
                          // Only the counts of the implicant lists are printed; the cubes
                          // themselves are not added to results.
                          counts += std::to_string(cubes.size()) + ' ';
                          call([&] { w.m.Bdd_essential_implicants(w.f[0], cubes, others); });
                          counts += std::to_string(cubes.size()) + ' ' +
                                    std::to_string(others.size());
                          results.push_back(
                              call([&] { return w.m.Bdd_simplify3(w.f[2], w.m.Bdd_not(w.f[1])); }));
                        },
                        &limit);
                    // Any drift message, the counts, then the later results of the gathered cubes
                    // and the simplified function.
                    return call.text() + counts + '\n' + Later(w.m, results);
                  }}});
  rows.push_back(
      {{"bddpp_manager::Set_cover_level_bounds(int64_t,int64_t,int64_t,int64_t)",
        "bddpp_manager::Cover_levels_tried(int,int)"},
       {"printers stepping down", [](injector& inject) {
          // a level-2 cover past its bound gives the level-1 one, a level-1
          // one past its bound the disjoint one
          world w(3, 8);
          w.m.Set_cover_level_bounds(0, 30, 4);
          std::string printed;
          std::vector<int> written;
          // Reserved for the three functions before the sweep, so the push_backs inside the tries
          // never reallocate.
          written.reserve(w.f.size());
          watch call{w.m};
          // One mode-3 print before the sweep, so the account already holds a written cover when
          // the first try starts.
          Text(w.m, w.f[2], 3);
          inject([&] {
            printed.clear();
            written.clear();
            for (const bdd& f : w.f) {
              printed += call([&] { return Text(w.m, f, 3); }) + '\n';
              // Encodes mode and step in one number: mode 1 stepped down gives 1*2+1 = 3, and mode
              // 2 not stepped down gives 4.
              written.push_back(w.m.Cover_mode_written() * 2 + w.m.Cover_stepped_down());
            }
          });
          for (int k : written)
            printed += std::to_string(k) + ' ' + bddpp_manager::Cover_levels_tried(3, k / 2) + '\n';
          return call.text() + printed + Seen(w.m) + '\n' + Later(w.m, w.f);
        }},
       false,
       // the first failure on the way of a cover that steps down leaves a
       // few blocks that the process keeps for the next ones
       false});
  rows.push_back(
      {{"bddpp_manager::Print_product_to_String_pref_suff(const char*,const char*,const char*,"
        "const bdd&,const char*,const char*)",
        "bddpp_manager::Print_product_to_String(const char*,const char*,const char*,const bdd&)",
        "bddpp_manager::Print_product(const char*,const char*,const char*,std::ostream&,const "
        "bdd&)",
        "bddpp_manager::Print_product_pref_suff(const char*,const char*,const "
        "char*,std::ostream&,const bdd&,const char*,const char*)",
        "bddpp_manager::Print_cat_product(const char*,const char*,const char*,std::ostream&,const "
        "bdd&,const String&)",
        "bddpp_manager::Print_cat_product(std::ostream&,const bdd&,const std::map<int32_t,int>&,"
        "int,bool)",
        "Print_debug_bdd(std::ostream&,const bdd&)", "operator<<(std::ostream&,const bdd&)",
        "bdd::vhdl_node_name(const String&)", "Bdd_version()", "bddpp_manager::Bdd_version()"},
       {"products printed", [](injector& inject) {
          world w(2);
          // The cube a0 and not a2 and a5, built before the sweep, so every printer writes one
          // known product.
          const bdd cube =
              w.m.Bdd_and(w.x[0], w.m.Bdd_and(w.m.Bdd_not(w.x[2]), w.x[5]));
          std::map<int32_t, int> numbers;
          // Numbers 10..15 for the variables 0..5, so 0→10 and 5→15.
          for (int32_t i = 0; i < 6; ++i) numbers[i] = 10 + i;
          std::string printed;
          inject([&] {
            // A fresh stream in each try, so a failed try's partial text is dropped with it.
            throwing_stream out;
            out << w.m.Print_product_to_String_pref_suff(" & ", "!", "", cube, "<", ">") << '\n'
                << w.m.Print_product_to_String(" . ", "", "'", cube) << '\n';
            w.m.Print_product(" and ", "not ", "", out, cube);
            w.m.Print_product_pref_suff("*", "~", "", out, cube, "v_", "");
            w.m.Print_cat_product(" && ", "!", "", out, cube, "in");
            w.m.Print_cat_product(out, cube, numbers, 3, true);
            Print_debug_bdd(out, w.f[1]);
            std::ostringstream address;  // an address differs from run to run
            address << cube;
            out << cube.vhdl_node_name("s") << ' ' << w.m.Bdd_not(cube).vhdl_node_name("t") << ' '
                << Bdd_version() << ' ' << w.m.Bdd_version() << ' ' << !address.str().empty();
            printed = out.str();
          });
          return printed + '\n' + Later(w.m, w.f);
        }}});
  rows.push_back(
      {{"bddpp_manager::PLA_print_pref_suff(std::ostream&,const bdd&,const bdd&,const "
        "String&,const String&,const String&,const String&,const String&,const String&,const "
        "String&,int)",
        "bddpp_manager::PLA_print_pref_suff_with_renaming(std::ostream&,const bdd&,const "
        "bdd&,const String&,const String&,const String&,const String&,const String&,const "
        "String&,const String&,int,const int32_t*)",
        "bddpp_manager::BLIF_print(std::ostream&,const bdd&,const bdd&,int)",
        "bddpp_manager::QVC_print(std::ostream&,const int32_t*,const bdd&,const bdd&,int)"},
       {"tables of rows", [](injector& inject) {
          world w(3);
          // The six ids in reverse order, used as the renaming and the number array of the
          // printers.
          std::vector<int32_t> numbers{5, 4, 3, 2, 1, 0};
          std::string printed;
          watch call{w.m};
          failure_injection::node_limit limit = w.limit();
          inject(
              [&] {
                // Fresh in each try and throwing on a failure to grow, like the printers' streams.
                throwing_stream out;
                call([&] {
                  w.m.PLA_print_pref_suff(out, w.x[0], w.f[0], "<", ">", "head ", "\n", "\n", ".\n",
                                          ",", 1);
                });
                call([&] {
                  w.m.PLA_print_pref_suff_with_renaming(out, w.x[1], w.f[1], "", "", "", ":\n",
                                                        ",\n", ";\n", " ", 2, numbers.data());
                });
                call([&] { w.m.BLIF_print(out, w.x[2], w.f[2], 3); });
                call([&] { w.m.QVC_print(out, numbers.data(), w.x[3], w.f[0], 0); });
                printed = out.str();
              },
              &limit);
          return call.text() + printed + Seen(w.m) + '\n' + Later(w.m, w.f);
        }}});
  rows.push_back({{"bddpp_manager::Parse_expression(const String&,int*)",
                   "bddpp_manager::Parse_expression(const String&,int*,int*)"},
                  {"expression parser", [](injector& inject) {
                    world w(1);
                    // a sum of products of the variables, drawn from a fixed seed
                    std::mt19937 random(11);
                    String text;
                    // Eight parenthesised products joined by or, each holding four literals joined
                    // by and, where each literal is an ai with i in 0..5 that may be preceded by
                    // not.
                    for (int p = 0; p < 8; ++p) {
                      text += p ? " or (" : "(";
                      for (int l = 0; l < 4; ++l)
                        text += String(l ? " and " : "") + (random() % 2 ? "not " : "") + "a" +
                                std::to_string(random() % 6);
                      text += ")";
                    }
                    bdd parsed, prioritised;
                    int error = 0;
                    failure_injection::node_limit limit = w.limit();
                    // The first form is swept with the node limit.
                    inject([&] { parsed = w.m.Parse_expression(text, &error); }, &limit);
                    int priority = 0;
                    inject([&] {
                      // The prefixed form fills priority as well. It is injected without the node
                      // limit.
                      prioritised = w.m.Parse_expression("<7> " + text, &priority, &error);
                    });
                    // error and priority are printed as the last tries left them, followed by both
                    // parsed functions.
                    return "error " + std::to_string(error) + " priority " +
                           std::to_string(priority) + '\n' + Later(w.m, {parsed, prioritised});
                  }}});
  rows.push_back({{"bddpp_manager::set_of_id_depend_on(const bdd&)",
                   "bddpp_manager::set_of_index_depend_on(const bdd&)",
                   "bddpp_manager::Support_ids(const bdd&,std::vector<int32_t>&)",
                   "bddpp_manager::Present_variables(const bdd&,int*)",
                   "bddpp_manager::exists_common_variables(const bdd&,const bdd&)",
                   "bddpp_manager::Bdd_depends_on(const bdd&,const bdd&)",
                   "bddpp_manager::Bdd_node_depends_on(const bdd_node*,const bdd_node*)",
                   "bddpp_manager::Variable_awaited(const bdd&,int32_t)",
                   "bddpp_manager::Variable_true_awaited(const bdd&,int32_t)",
                   "bddpp_manager::Variable_false_awaited(const bdd&,int32_t)"},
                  {"supports", [](injector& inject) {
                    world w;
                    std::string ids;
                    // Cleared at the start of each try, so text from a failed try does not stay
                    // ahead of the finished one.
                    inject([&] {
                      ids.clear();
                      for (const bdd& f : w.f) {
                        for (int32_t id : w.m.set_of_id_depend_on(f)) ids += std::to_string(id) + ' ';
                        ids += "/ ";
                      }
                      for (int32_t i : w.m.set_of_index_depend_on(w.m.Bdd_and(w.f[0], w.f[1])))
                        ids += std::to_string(i) + ' ';
                      std::vector<int32_t> support;
                      w.m.Support_ids(w.m.Bdd_or(w.f[2], w.f[3]), support);
                      for (int32_t id : support) ids += std::to_string(id) + ' ';
                      // Filled with 9 first, so any entry the call leaves unwritten prints as 9.
                      std::vector<int> present(6, 9);
                      w.m.Present_variables(w.f[3], present.data());
                      for (int p : present) ids += std::to_string(p);
                      ids += ' ' + std::to_string(w.m.exists_common_variables(w.f[0], w.f[2]));
                      const bdd h = w.m.Bdd_xor(w.f[1], w.f[2]);
                      // Five answers per variable for each of the six variables, in a fixed order,
                      // so any change after a failure shows in its place.
                      for (int32_t i = 0; i < 6; ++i)
                        ids += std::to_string(w.m.Bdd_depends_on(h, w.x[i])) +
                               std::to_string(w.m.Bdd_node_depends_on(w.f[0].node(), w.x[i].node())) +
                               std::to_string(w.m.Variable_awaited(w.f[3], i)) +
                               std::to_string(w.m.Variable_true_awaited(w.f[1], i)) +
                               std::to_string(w.m.Variable_false_awaited(w.f[2], i));
                    });
                    return ids + '\n' + Later(w.m, w.f);
                  }}});
  rows.push_back({{"bddpp_manager::Bdd_to_literals(const bdd&,int*)",
                   "bddpp_manager::Bdd_to_literals(const bdd&,std::list<int32_t>&,std::list<"
                   "int32_t>&)",
                   "bddpp_manager::Bdd_node_to_literals(int32_t,bdd_node*,int*)",
                   "bddpp_manager::Bdd_node_to_literals(int32_t,bdd_node*,std::list<int32_t>&,"
                   "std::list<int32_t>&)",
                   "bddpp_manager::Literals_to_bdd(const int*)",
                   "bddpp_manager::Bdd_cube_of_literals(const std::vector<std::pair<int32_t,int>>&)",
                   "bddpp_manager::Minterm(int32_t,int32_t,const bdd*)",
                   "bddpp_manager::Bdd_OneSat(bdd_node*,int32_t,int*)",
                   "bddpp_manager::Bdd_satisfy(const bdd&)",
                   "bddpp_manager::Bdd_one_implicant(const bdd&)",
                   "bddpp_manager::Bdd_eval_for_literal(const bdd&,const int*)",
                   "bddpp_manager::Id_function_by_bdd(bdd,int32_t,const bdd*)",
                   "bddpp_manager::Bdd_function_by_id(uint32_t,int32_t,const bdd*)"},
                  {"literals and cubes", [](injector& inject) {
                    world w;
                    std::vector<bdd> results;
                    std::string read;
                    failure_injection::node_limit limit = w.limit();
                    const bdd cube = w.m.Bdd_and(w.m.Bdd_not(w.x[1]), w.m.Bdd_and(w.x[3], w.x[4]));
                    inject(
                        [&] {
                          results.clear();
                          read.clear();
                          // Starts with all six entries at 9, so entries the call leaves unwritten
                          // show as 9.
                          std::vector<int> array(6, 9);
                          w.m.Bdd_to_literals(cube, array.data());
                          for (int v : array) read += std::to_string(v);
                          std::list<int32_t> positives, negatives;
                          w.m.Bdd_to_literals(cube, positives, negatives);
                          read += ' ' + std::to_string(positives.size()) +
                                  std::to_string(negatives.size());
                          // The node forms write into the same array and lists the handle forms
                          // used. Literals_to_bdd then reads the array as it stands.
                          w.m.Bdd_node_to_literals(cube.link, cube.node(), array.data());
                          w.m.Bdd_node_to_literals(cube.link, cube.node(), positives, negatives);
                          results.push_back(w.m.Literals_to_bdd(array.data()));
                          results.push_back(w.m.Bdd_cube_of_literals({{0, 1}, {2, 0}, {5, 1}}));
                          // Minterm is given 5, 3 and the world's variables.
                          results.push_back(w.m.Minterm(5, 3, w.x.data()));
                          // Starts with all six entries at 2 before Bdd_OneSat writes its path.
                          std::vector<int> path(6, 2);
                          read += ' ' + std::to_string(w.m.Bdd_OneSat(w.f[2].node(), w.f[2].link,
                                                                      path.data()));
                          for (int v : path) read += std::to_string(v);
                          results.push_back(w.m.Bdd_satisfy(w.f[1]));
                          results.push_back(w.m.Bdd_one_implicant(w.f[3]));
                          read += ' ' + std::to_string(w.m.Bdd_eval_for_literal(w.f[0], array.data()));
                          const int32_t code = w.m.Id_function_by_bdd(w.f[0], 5, w.x.data());
                          read += ' ' + std::to_string(code);
                          // A second id, obtained from the code by exclusive-or with a fixed mask,
                          // so a function other than f[0] is also built from an id.
                          results.push_back(
                              w.m.Bdd_function_by_id(static_cast<uint32_t>(code) ^ 0x5A5A, 5,
                                                     w.x.data()));
                        },
                        &limit);
                    return read + '\n' + Later(w.m, results);
                  }}});
  rows.push_back({{"bddpp_manager::Bdd_assoc_bdd_to_var(const bdd&,const bdd&)",
                   "bddpp_manager::Bdd_follow_assoc(const bdd&,int32_t&)",
                   "bddpp_manager::Bdd_association(int32_t)",
                   "bddpp_manager::Print_Fixes_Points(std::ostream&,const bdd&)",
                   "bddpp_manager::debug_variables(std::ostream&)"},
                  {"definitions of variables", [](injector& inject) {
                    world w;
                    std::vector<bdd> results;
                    std::string printed;
                    watch call{w.m};
                    inject([&] {
                      results.clear();
                      // Two associations are made in turn: f[0] to x[1], then x2 xor x3 to x[2].
                      call([&] { w.m.Bdd_assoc_bdd_to_var(w.f[0], w.x[1]); });
                      call([&] { w.m.Bdd_assoc_bdd_to_var(w.m.Bdd_xor(w.x[2], w.x[3]), w.x[2]); });
                      // Filled through the reference by Bdd_follow_assoc and printed first on the
                      // stream.
                      int32_t k = 0;
                      results.push_back(call([&] { return w.m.Bdd_follow_assoc(w.f[1], k); }));
                      results.push_back(call([&] { return w.m.Bdd_association(1); }));
                      throwing_stream out;
                      out << k << '\n';
                      call([&] { w.m.Print_Fixes_Points(out, w.x[2]); });
                      call([&] { w.m.Print_Fixes_Points(out, w.f[3]); });
                      call([&] { w.m.debug_variables(out); });
                      printed = out.str();
                    });
                    return call.text() + printed + Later(w.m, results);
                  }}});
  rows.push_back({{"bddpp_manager::Truth_table(const bdd&,int32_t,const bdd*,char*)",
                   "bddpp_manager::Bdd_truth_table(const bdd&,int32_t,const bdd*,bdd*)"},
                  {"truth tables", [](injector& inject) {
                    world w;
                    // Eight cells, one per row of a truth table over the three variables x[2],
                    // x[3] and x[4] (2^3 = 8).
                    std::vector<bdd> results(8);
                    // Sixteen cells for four variables (2^4 = 16), filled with dots first so any
                    // cell the call leaves unwritten shows.
                    std::string table(16, '.');
                    failure_injection::node_limit limit = w.limit();
                    inject(
                        [&] {
                          w.m.Truth_table(w.f[0], 4, w.x.data(), table.data());
                          w.m.Bdd_truth_table(w.f[1], 3, w.x.data() + 2, results.data());
                        },
                        &limit);
                    return table + '\n' + Later(w.m, results);
                  }}});
  rows.push_back({{"bddpp_manager::Rename_var(const String&,const String&)",
                   "bddpp_manager::Change_name_by_index(int32_t,const String&)",
                   "bddpp_manager::Change_name_by_id(int32_t,const String&)",
                   "bddpp_manager::Replace_char_in_all_names(char,char)",
                   "bddpp_manager::No_begin_underscore_name()",
                   "bddpp_manager::Name_var_by_id(int32_t)",
                   "bddpp_manager::Name_var_by_index(int32_t)",
                   "bddpp_manager::Name_var_by_bdd(const bdd&)"},
                  {"renaming", [](injector& inject) {
                    world w(2, 8);
                    std::string names;
                    watch call{w.m};
                    inject([&] {
                      // Each renaming is watched, so a failed one must leave the account,
                      // including Nb_vars, as it was.
                      call([&] { w.m.Rename_var("_first", "a0"); });
                      call([&] {
                        // A name long enough that its text is allocated, so the renaming asks for
                        // memory.
                        w.m.Change_name_by_index(3, "_a_fourth_name_long_enough_to_be_allocated");
                      });
                      call([&] { w.m.Change_name_by_id(5, "sixth"); });
                      call([&] { w.m.Replace_char_in_all_names('a', 'b'); });
                      call([&] { w.m.No_begin_underscore_name(); });
                      // The names are read back after all five changes; ids 0 and 5 and index 3
                      // are the ones touched above.
                      names = w.m.Name_var_by_id(0) + ' ' + w.m.Name_var_by_index(3) + ' ' +
                              w.m.Name_var_by_bdd(w.x[5]);
                    });
                    return call.text() + names + '\n' + Later(w.m, w.f);
                  }}});
  rows.push_back({{"bddpp_manager::Bdd_clear_marks(bdd_node*)",
                   "bddpp_manager::Bdd_clear_marks(const bdd&)",
                   "bddpp_manager::Bdd_global_clear_marks()",
                   "bddpp_manager::Bdd_incremental_id(bdd_node*,int32_t)",
                   "bddpp_manager::Bdd_node_size(bdd_node*)", "bddpp_manager::Bdd_size(const bdd&)",
                   "bddpp_manager::Bdd_is_correct(const bdd&)", "bdd_node::is_correct()",
                   "bdd_node::Mark()", "bdd_node::Set_mark(uint32_t)", "bdd_node::Local_number()",
                   "bdd_node::Lustre_writing_node_used(int*,bdd_node*)"},
                  {"marks and sizes", [](injector& inject) {
                    world w;
                    std::string counted;
                    inject([&] {
                      // Clears what an earlier failed try may have left, before any walk reads
                      // marks.
                      Clear_walk_marks(w.m);
                      counted.clear();
                      w.m.Bdd_clear_marks(w.f[0].node());
                      w.m.Bdd_clear_marks(w.f[1]);
                      // The number is printed with the local number Bdd_incremental_id left on the
                      // root node.
                      counted += std::to_string(w.m.Bdd_incremental_id(w.f[0].node(), 5)) + ' ';
                      counted += std::to_string(w.f[0].node()->Local_number()) + ' ';
                      w.m.Bdd_global_clear_marks();
                      counted += std::to_string(w.m.Bdd_node_size(w.f[2].node())) + ' ' +
                                 std::to_string(w.m.Bdd_size(w.f[3])) + ' ' +
                                 std::to_string(w.m.Bdd_is_correct(w.f[1])) +
                                 std::to_string(w.f[2].node()->is_correct());
                      w.m.Bdd_global_clear_marks();
                      // Set and read back, then cleared, so the next walk starts with no marks.
                      w.f[3].node()->Set_mark(7);
                      counted += ' ' + std::to_string(w.f[3].node()->Mark()) + ' ';
                      w.m.Bdd_global_clear_marks();
                      // One zeroed counter per node of the manager, allocated inside the try; only
                      // their sum is printed.
                      std::vector<int> used(static_cast<size_t>(w.m.Bdd_total_size()), 0);
                      w.f[1].node()->Lustre_writing_node_used(used.data(), nullptr);
                      int sum = 0;
                      for (int u : used) sum += u;
                      counted += std::to_string(sum);
                    });
                    return counted + '\n' + Later(w.m, w.f);
                  }}});
  rows.push_back(
      {{"bddpp_manager::Chars(char,int,std::ostream&)", "bddpp_manager::Chars(char,int,FILE*)",
        "bddpp_manager::Print_bdd_structure(std::ostream&,const bdd&)",
        "bddpp_manager::Print_bdd_structure(FILE*,const bdd&)",
        "bddpp_manager::Print_bdd_structure_loc(std::ostream&,int,bdd_node*)",
        "bddpp_manager::Print_bdd_structure_loc(FILE*,int,bdd_node*)",
        "bddpp_manager::Print_bdd_global_structure_loc(std::ostream&,int,bdd_node*)",
        "bddpp_manager::Print_bdd_global_structure_loc(FILE*,int,bdd_node*)",
        "bddpp_manager::Print_bdd_node(std::ostream&,bdd_node*)",
        "bddpp_manager::Print_bdd_node(std::ostream&,bdd_node*,const int32_t*)",
        "bddpp_manager::Print_bdd_node_with_adress(std::ostream&,bdd_node*)",
        "bddpp_manager::Print_bdd_by_nodes_list_loc(std::ostream&,bdd_node*)",
        "bddpp_manager::Print_bdd_by_nodes_list_loc(std::ostream&,bdd_node*,const int32_t*)",
        "bddpp_manager::Print_bdd_by_nodes_list(std::ostream&,const bdd&)",
        "bddpp_manager::Print_bdd_by_nodes_list(std::ostream&,const bdd&,const int32_t*)",
        "bddpp_manager::Print_bdds_list_by_nodes_list(std::ostream&,const std::list<bdd>&)",
        "bddpp_manager::Print_bdds_list_by_nodes_list(std::ostream&,const std::list<bdd>&,const "
        "int32_t*)",
        "Print_bdd_node(std::ostream&,bdd_node*)", "bddpp_manager::Bdd_stats(std::ostream&)"},
       {"structure dumps", [](injector& inject) {
          world w(3);
          std::vector<int32_t> map{5, 4, 3, 2, 1, 0};
          const std::list<bdd> functions(w.f.begin(), w.f.end());
          std::string printed;
          // Opened once, outside the sweep, and closed after it.
          std::FILE* file = std::tmpfile();
          inject([&] {
            // Clears any marks a failed try may have left before this try's walks.
            Clear_walk_marks(w.m);
            throwing_stream out;
            w.m.Chars('-', 3, out);
            w.m.Print_bdd_structure(out, w.f[0]);
            // the trees below a node write the local numbers a numbering left
            auto numbered = [&](bdd_node* n) {
              // Marks are cleared before and after the numbering: the walk starts unmarked, and
              // the printer gets the node with its local numbers set and no marks left.
              w.m.Bdd_global_clear_marks();
              w.m.Bdd_incremental_id(n, 0);
              w.m.Bdd_global_clear_marks();
              return n;
            };
            w.m.Print_bdd_structure_loc(out, 2, numbered(w.f[1].node()));
            w.m.Print_bdd_global_structure_loc(out, 1, numbered(w.f[2].node()));
            w.m.Bdd_global_clear_marks();
            w.m.Print_bdd_node(out, w.f[0].node());
            w.m.Print_bdd_node(out, w.f[1].node(), map.data());
            Print_bdd_node(out, w.f[2].node());
            std::ostringstream address;  // an address differs from run to run
            w.m.Print_bdd_node_with_adress(address, w.f[2].node());
            w.m.Print_bdd_by_nodes_list_loc(out, w.f[0].node());
            w.m.Bdd_global_clear_marks();
            w.m.Print_bdd_by_nodes_list_loc(out, w.f[1].node(), map.data());
            w.m.Bdd_global_clear_marks();
            w.m.Print_bdd_by_nodes_list(out, w.f[2]);
            w.m.Print_bdd_by_nodes_list(out, w.f[0], map.data());
            w.m.Print_bdds_list_by_nodes_list(out, functions);
            w.m.Print_bdds_list_by_nodes_list(out, functions, map.data());
            std::ostringstream stats;  // it writes the manager's address
            w.m.Bdd_stats(stats);
            // Each try writes the file from its start.
            std::rewind(file);
            w.m.Chars('=', 2, file);
            w.m.Print_bdd_structure(file, w.f[1]);
            w.m.Print_bdd_structure_loc(file, 1, numbered(w.f[2].node()));
            w.m.Print_bdd_global_structure_loc(file, 0, numbered(w.f[0].node()));
            // The buffered text must reach the file before it is read back after the sweep.
            std::fflush(file);
            printed = out.str();
          });
          std::rewind(file);
          char buffer[256];
          // Reads 256 bytes at a time until fread returns 0, appending what the last try wrote
          // after the stream text.
          for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            printed.append(buffer, n);
          std::fclose(file);
          return printed + '\n' + Later(w.m, w.f);
        }}});
  rows.push_back(
      {{"bddpp_manager::Print_node_for_eval(const String&,const String&,const String&,const "
        "String&,const String&,const String&,const String&,const String&,const "
        "String&,std::ostream&,bdd_node*)",
        "bddpp_manager::Print_node_for_eval(const String&,const String&,const String&,const "
        "String&,const String&,const String&,const String&,const String&,const String&,const "
        "String&,std::ostream&,bdd_node*)",
        "bddpp_manager::Append_node_for_eval(const String&,const String&,const String&,const "
        "String&,const String&,const String&,const String&,const String&,const "
        "String&,String&,bdd_node*)",
        "bddpp_manager::Count_node_for_eval(bdd_node*,int64_t&,int64_t&)",
        "bddpp_manager::Print_node_for_eval_arrayless(const String&,const String&,const "
        "String&,const String&,const String&,const String&,const String&,const String&,const "
        "String&,std::ostream&,bdd_node*)",
        "bddpp_manager::Print_node_for_eval_arrayless(const String&,const String&,const "
        "String&,const String&,const String&,const String&,const String&,const String&,const "
        "String&,const String&,std::ostream&,bdd_node*)",
        "bddpp_manager::Print_node_for_eval_NUSMV(const String&,const String&,const String&,const "
        "String&,std::ostream&,bdd_node*)",
        "bddpp_manager::Print_node_for_eval_VHDL(const String&,std::ostream&,bdd_node*)",
        "bddpp_manager::Append_node_for_eval_VHDL(const String&,String&,bdd_node*)",
        "bddpp_manager::Print_node_for_eval_BLIF(const String&,const String&,const "
        "String&,std::ostream&,bdd_node*)",
        "bddpp_manager::Print_node_for_eval_VHDL_reset_input(const String&,std::ostream&,const "
        "String&)",
        "bddpp_manager::Print_node_for_eval_VHDL_input(const String&,const String&,const "
        "String&,std::ostream&,const String&)",
        "bddpp_manager::Append_node_for_eval_VHDL_reset_inputs(const String&,String&,const "
        "std::list<String>&)",
        "bddpp_manager::Append_node_for_eval_VHDL_inputs(const String&,const String&,const "
        "String&,String&,const std::list<String>&)"},
       {"emitters", [](injector& inject) {
          world w(3);
          // The input names passed to the VHDL appenders.
          const std::list<String> inputs{"a2", "a0", "a5"};
          std::string printed;
          inject([&] {
            throwing_stream out;
            String text;
            // each emitter once over unmarked nodes
            auto fresh = [&] { w.m.Bdd_global_clear_marks(); };
            fresh();
            w.m.Print_node_for_eval(" || ", " && ", "!", "", "", "", "0", ";", "n", out,
                                    w.f[0].node());
            fresh();
            w.m.Print_node_for_eval(" or ", " and ", "not ", "", "<", ">", "false", ";", "\t",
                                    "nodes", out, w.f[1].node());
            fresh();
            w.m.Append_node_for_eval(" | ", " & ", "~", "", "", "", "0", ";", "v", text,
                                     w.f[2].node());
            fresh();
            // Both counts are filled through references and printed on one line.
            int64_t statements = 0, branching = 0;
            w.m.Count_node_for_eval(w.f[0].node(), statements, branching);
            out << statements << ' ' << branching << '\n';
            fresh();
            w.m.Print_node_for_eval_arrayless(" or ", " and ", "not ", "", "", "", "false", ";",
                                              "n", out, w.f[1].node());
            fresh();
            w.m.Print_node_for_eval_arrayless(" or ", " and ", "not ", "", "", "", "false", ";",
                                              "> ", "m", out, w.f[2].node());
            fresh();
            w.m.Print_node_for_eval_NUSMV("", "", "  ", "n", out, w.f[0].node());
            fresh();
            w.m.Print_node_for_eval_VHDL_reset_input("s", out, "a1");
            w.m.Print_node_for_eval_VHDL_input("i_", "", "s", out, "a1");
            w.m.Print_node_for_eval_VHDL("s", out, w.f[1].node());
            fresh();
            w.m.Append_node_for_eval_VHDL_reset_inputs("s", text, inputs);
            w.m.Append_node_for_eval_VHDL_inputs("i_", "_o", "s", text, inputs);
            w.m.Append_node_for_eval_VHDL("s", text, w.f[2].node());
            fresh();
            w.m.Print_node_for_eval_BLIF("", "", "n", out, w.f[0].node());
            printed = out.str() + text;
          });
          return printed + '\n' + Later(w.m, w.f);
        }}});
  rows.push_back(
      {{"Bdd_isomorphe(bddpp_manager*,bddpp_manager*,const bdd&,const int32_t*)",
        "Bdd_isomorphe(bddpp_manager*,bddpp_manager*,bdd_node*,const int32_t*)",
        "Bdd_isomorphe(bddpp_manager*,bddpp_manager*,const bdd&)",
        "Bdd_isomorphe(bddpp_manager*,bddpp_manager*,bdd_node*)",
        "Bdd_isomorphe_by_name(bddpp_manager*,bddpp_manager*,const bdd&)",
        "Bdd_isomorphe_by_name(bddpp_manager*,bddpp_manager*,bdd_node*)"},
       {"copies between managers", [](injector& inject) {
          // Source and destination are both built outside the sweep, with six variables each.
          world from(4, 6);
          world to(1, 6);
          // a third manager whose names differ: the copies by name create them
          bddpp_manager named;
          named.New_var_last("a3");
          named.New_var_last("other");
          // The map gives, for each of the six source variables, a variable of the destination.
          std::vector<int32_t> map{5, 3, 1, 0, 2, 4};
          std::vector<bdd> copies, by_name;
          // Only the by-name copies are watched, against the account of named, whose variables
          // they create.
          watch call{named};
          // The node limit applies to the destination manager, to.m.
          failure_injection::node_limit limit{[&](long k) { to.m.Node_limit_for_function(k); },
                                              [&] { to.m.Set_node_limit(0); }};
          inject(
              [&] {
                copies.clear();
                by_name.clear();
                copies.push_back(Bdd_isomorphe(&to.m, &from.m, from.f[0], map.data()));
                copies.emplace_back(&to.m, 1,
                                    Bdd_isomorphe(&to.m, &from.m, from.f[1].node(), map.data()));
                copies.push_back(Bdd_isomorphe(&to.m, &from.m, from.f[2]));
                copies.emplace_back(&to.m, 1, Bdd_isomorphe(&to.m, &from.m, from.f[3].node()));
                by_name.push_back(call([&] { return Bdd_isomorphe_by_name(&named, &from.m, from.f[0]); }));
                by_name.emplace_back(&named, 1, call([&] {
                                       return Bdd_isomorphe_by_name(&named, &from.m, from.f[2].node());
                                     }));
              },
              &limit);
          // The later results of all three managers: the destination, named, and the source, which
          // must be unchanged.
          return call.text() + Later(to.m, copies) + Later(named, by_name) + Later(from.m, from.f);
        }}});
  rows.push_back({{"bddpp_manager::Undo_mark()", "bddpp_manager::Undo_to(const undo_mark&)"},
                  {"work taken back", [](injector& inject) {
                    // a caller's work of several calls that makes variables
                    // and nodes over them, taken back when it fails
                    world w(4, 6);
                    std::vector<bdd> made;
                    inject([&] {
                      // A fresh mark taken at the start of each try.
                      const bddpp_manager::undo_mark mark = w.m.Undo_mark();
                      try {
                        made.clear();
                        for (int i = 0; i < 3; ++i) {
                          const bdd v = w.m.New_var_before(2, "taken" + std::to_string(i));
                          made.push_back(w.m.Bdd_xor(v, w.m.Bdd_and(w.f[i], w.f[i + 1])));
                        }
                      } catch (...) {
                        // The handles to the made nodes are dropped before the work is taken back,
                        // so none still refers to it. The exception then goes on to the injector.
                        made.clear();
                        w.m.Undo_to(mark);
                        throw;
                      }
                    });
                    // After any undo the account and the original functions must read as in a run
                    // without failure.
                    return Seen(w.m) + '\n' + Later(w.m, made) + Later(w.m, w.f);
                  }}});
  rows.push_back({{"bddpp_manager::Map_suppress(bdd_node*)", "bddpp_manager::Map_integrate(bdd_node*)"},
                  {"nodes taken out of the table and entered again", [](injector& inject) {
                    world w(4, 6);
                    inject([&] {
                      // Each node is taken out and then entered again: first a function's node,
                      // then a variable's node.
                      w.m.Map_suppress(w.f[1].node());
                      w.m.Map_integrate(w.f[1].node());
                      w.m.Map_suppress(w.x[2].node());
                      w.m.Map_integrate(w.x[2].node());
                    });
                    // A new function built from both, made after the sweep.
                    w.f.push_back(w.m.Bdd_and(w.f[1], w.x[2]));
                    return Later(w.m, w.f);
                  }}});
  rows.push_back({{"bdd_name_map::bdd_name_map()",
                   "bdd_name_map::try_emplace(const String&,int32_t)",
                   "bdd_name_map::Make_room(const String&)", "bdd_name_map::Reserve(size_t,size_t)"},
                  {"name map", [](injector& inject) {
                    std::unique_ptr<bdd_name_map> names;
                    // Only the construction is injected here. Each entry below gets its own
                    // injection.
                    inject([&] { names = std::make_unique<bdd_name_map>(); });
                    std::string read;
                    for (int i = 0; i < 40; ++i) {
                      // The names go name0, name7, ..., up to name273 for i = 39.
                      const String name = "name" + std::to_string(i * 7);
                      inject([&] {
                        // Inside the injected step, so a failed reservation at the twentieth entry
                        // is swept too.
                        if (i == 20) names->Reserve(60, 600);
                        names->Make_room(name);
                        // The id given is the size at entry, so the k-th new name gets k - 1 when
                        // nothing failed.
                        const auto entered = names->try_emplace(name, static_cast<int32_t>(names->size()));
                        // Prints the pair's first value, with a plus when the name was newly
                        // entered.
                        read += std::to_string(entered.first) + (entered.second ? "+ " : " ");
                      });
                    }
                    // Forty-five lookups. The last five, name280 to name308, were never entered,
                    // so each prints find's result for a missing name.
                    for (int i = 0; i < 45; ++i) read += std::to_string(names->find("name" + std::to_string(i * 7))) + ' ';
                    return read + std::to_string(names->size());
                  }}});
  rows.push_back({{"bdd_variable_order::bdd_variable_order()",
                   "bdd_variable_order::Insert(int32_t,int32_t)"},
                  {"variable order", [](injector& inject) {
                    std::unique_ptr<bdd_variable_order> order;
                    inject([&] { order = std::make_unique<bdd_variable_order>(); });
                    std::mt19937 random(5);
                    for (int32_t id = 0; id < 300; ++id) {
                      // Drawn outside the injection, so every try of one insertion uses the same
                      // place and the draws stay in step with a run without failure. With 3 ids
                      // entered, at lies in 0..3.
                      const int32_t at = static_cast<int32_t>(random() % (order->Count() + 1));
                      inject([&] { order->Insert(at, id); });
                    }
                    std::string read;
                    // Prints each position's id and what operator[] gives for that id.
                    for (int32_t i = 0; i < order->Count(); ++i)
                      read += std::to_string(order->Id_at(static_cast<size_t>(i))) + ':' +
                              std::to_string((*order)[static_cast<size_t>(order->Id_at(static_cast<size_t>(i)))]) + ' ';
                    return read;
                  }}});
  rows.push_back({{"bddpp_manager::Bdd_gc()", "bddpp_manager::Collect_if_grown()"},
                  {"collection", [](injector& inject) {
                    world w(6);
                    // known supports: the collection gives theirs back
                    for (const bdd& f : w.f) w.m.set_of_id_depend_on(f);
                    // Dropping three handles leaves f[3..5] with nothing holding them, for the
                    // collection to find.
                    w.f.resize(3);
                    inject([&] { w.m.Bdd_gc(); });
                    // a collection at the caller's point
                    w.m.Set_collection_threshold(1);
                    // Two new functions, then resize(4) drops the second, so the grown table holds
                    // something to collect.
                    w.f.push_back(w.m.Bdd_xor(w.f[0], w.f[2]));
                    w.f.push_back(w.m.Bdd_and(w.f[0], w.f[1]));
                    w.f.resize(4);
                    inject([&] { w.m.Collect_if_grown(); });
                    // The threshold is set back to 0 before Later.
                    w.m.Set_collection_threshold(0);
                    // The number of collections is printed before the later results.
                    return std::to_string(w.m.Gc_count()) + '\n' + Later(w.m, w.f);
                  }}});
  rows.push_back({{"bddpp_manager::~bddpp_manager()"},
                  {"manager destruction", [](injector& inject) {
                    {
                      world w(6);
                      // Each function's support is asked for, so the manager being destroyed holds
                      // supports.
                      for (const bdd& f : w.f) w.m.set_of_id_depend_on(f);
                      // The manager moves out of the world. x and f are cleared next, so no handle
                      // outlives it.
                      std::unique_ptr<bddpp_manager> doomed = std::move(w.owner);
                      w.x.clear();
                      w.f.clear();
                      inject([&] { doomed.reset(); });
                    }
                    // A fresh world in the same process, with supports asked for again, must work
                    // after the destruction whether it failed or not.
                    world again;
                    for (const bdd& f : again.f) again.m.set_of_id_depend_on(f);
                    return Later(again.m, again.f);
                  }},
                  true});
  rows.push_back({{"bddpp_manager::~bddpp_manager()"},
                  {"destruction of a manager that knows no support", [](injector& inject) {
                    // a manager with 8 variables that printed one cover
                    auto doomed = std::make_unique<bddpp_manager>();
                    // Eight variables, then one printed cover, and no support is ever asked for.
                    std::vector<bdd> x;
                    for (int i = 0; i < 8; ++i) x.push_back(doomed->New_var_last("v" + std::to_string(i)));
                    const String printed = Text(*doomed, doomed->Bdd_or(x[0], doomed->Bdd_and(x[3], x[7])), 0);
                    // The handles are released before the destruction.
                    x.clear();
                    inject([&] { doomed.reset(); });
                    world again;
                    // A fresh world's later results after the destruction.
                    return printed + '\n' + Later(again.m, again.f);
                  }},
                  true});
  return rows;
}

// Sorts each row into one suite: apart false with blocks counted, apart false without, or apart
// true with blocks counted. Every row as written falls into exactly one of these.
std::vector<row> Rows(bool apart, bool count_blocks = true) {
  std::vector<row> rows;
  for (const swept& s : Swept_rows())
    if (s.apart == apart && s.count_blocks == count_blocks) rows.push_back(s.sweep);
  return rows;
}

// The public functions of bddpp.h that no row sweeps.
// They cannot fail, nor ask for memory: they read or set a field, give a
// handle on a node that exists, or write a fixed message to the standard
// error stream.
const char* const kCannotFail[] = {
    "bdd_node_limit_reached::bdd_node_limit_reached(int64_t)",
    "bdd_node_limit_reached::nodes()",
    "bdd_node_limit_reached::what()",
    "bdd_name_map::find(const String&)",
    "bdd_name_map::size()",
    "bdd_name_map::Erase_last(const String&)",
    "bdd_variable_order::Remove(int32_t)",
    "bdd::bdd()",
    "bdd::bdd(bddpp_manager*,int32_t,bdd_node*)",
    "bdd::bdd(const bdd&)",
    "bdd::operator=(const bdd&)",
    "bdd::~bdd()",
    "bdd::manager_ref()",
    "bdd::link_type()",
    "bdd::node()",
    "bdd::operator==(const bdd&)",
    "bdd::operator!=(const bdd&)",
    "bdd_node::bdd_node()",
    "bdd_node::~bdd_node()",
    "bdd_node::Then_node()",
    "bdd_node::Else_node()",
    "bdd_node::Var_id()",
    "bdd_node::Else_link()",
    "bdd_node::Global_id()",
    "bdd_node::Ref_count()",
    "bdd_node::Manager()",
    "bdd_node::operator==(const bdd_node&)",
    "bdd_node::operator!=(const bdd_node&)",
    "bdd_variable_order::operator[](size_t)",
    "bdd_variable_order::Id_at(size_t)",
    "bdd_variable_order::Count()",
    "bdd_order_ids::operator[](size_t)",
    "bddpp_manager::Nb_vars()",
    "bddpp_manager::Id_to_index(int32_t)",
    "bddpp_manager::Index_to_id(int32_t)",
    "bddpp_manager::Var_node(int32_t)",
    "bddpp_manager::Var_name(int32_t)",
    "bddpp_manager::Unique_table_size()",
    "bddpp_manager::Gc_count()",
    "bddpp_manager::Set_collection_floor(int64_t)",
    "bddpp_manager::Set_collection_threshold(int64_t)",
    "bddpp_manager::Collection_threshold()",
    "bddpp_manager::Collects_on_its_own()",
    "bddpp_manager::Bdd_total_size()",
    "bddpp_manager::Set_node_limit(int64_t)",
    "bddpp_manager::Node_limit_for_function(int64_t)",
    "bddpp_manager::Node_limit()",
    "bddpp_manager::Id_var_by_name(const String&)",
    "bddpp_manager::Index_var_by_name(const String&)",
    "bddpp_manager::Bdd_var_by_name(const String&)",
    "bddpp_manager::Bdd_one()",
    "bddpp_manager::Bdd_zero()",
    "bddpp_manager::Bdd_node_one()",
    "bddpp_manager::Bdd_not(const bdd&)",
    "bddpp_manager::Bdd_then(const bdd&)",
    "bddpp_manager::Bdd_else(const bdd&)",
    "bddpp_manager::Bdd_if(const bdd&)",
    "bddpp_manager::Bdd_if_id(const bdd&)",
    "bddpp_manager::Id_var_by_bdd(const bdd&)",
    "bddpp_manager::Bdd_if_index(const bdd&)",
    "bddpp_manager::Index_var_by_bdd(const bdd&)",
    "bddpp_manager::Bdd_var_by_id(int32_t)",
    "bddpp_manager::Bdd_var_by_index(int32_t)",
    "bddpp_manager::Bdd_swap_vars(const bdd&,const bdd&,const bdd&)",
    "bddpp_manager::Bdd_is_zero_tautologic(const bdd&)",
    "bddpp_manager::Bdd_is_one_tautologic(const bdd&)",
    "bddpp_manager::Bdd_is_tautology(const bdd&)",
    "bddpp_manager::Bdd_is_tautology(const bdd&,int)",
    "bddpp_manager::Bdd_is_var(const bdd&)",
    "bddpp_manager::Bdd_is_negvar(const bdd&)",
    "bddpp_manager::Bdd_is_cube(const bdd&)",
    "bddpp_manager::Max_number_of_terms()",
    "bddpp_manager::Bdd_var_reorder()",
    "bddpp_manager::Bdd_dup(const bdd&)",
    "bddpp_manager::Bdd_free(const bdd&)",
    "bddpp_manager::Set_cover_bound(int64_t,int64_t)",
    "bddpp_manager::Cover_bound()",
    "bddpp_manager::Cover_given_up()",
    "bddpp_manager::Cover_mode_written()",
    "bddpp_manager::Cover_stepped_down()",
    "bddpp_manager::Cover_work_done()",
    "bddpp_manager::Forget_printed_cover()",
    "bddpp_manager::Set_caches(bool)",
    "bddpp_manager::Caches_on()",
    "bddpp_manager::Work_context()",
    "String_table_memory_size(const String*,int32_t)",
};

// The public functions of bddpp.h that are the package's own steps, which
// no caller can call on its own: declared there without their bodies
// (those are in the package's internal headers) or needing what only the
// package's walks hold (a node's place in the pool, a search that just
// missed, a walk's memo).
const char* const kPackageOwn[] = {
    "bdd_node_ref::bdd_node_ref()",
    "bdd_node_ref::bdd_node_ref(const bdd_node*)",
    "bdd_node_ref::operator=(const bdd_node*)",
    "bdd_node_ref::operator bdd_node*()",
    "bdd_node_ref::operator->()",
    "bdd_node::bdd_node(bddpp_manager*,int32_t,int32_t,int32_t,int32_t,bdd_node*,bdd_node*)",
    "bdd_node::manager()",
    "bdd_node::signature()",
    "bdd_node::support()",
    "bdd_node::mark()",
    "bdd_node::set_mark(uint32_t)",
    "bdd_node::local_number()",
    "bdd_node::set_local_number(int32_t)",
    "bdd_node::visit_stamp()",
    "bdd_node::set_visit_stamp(uint32_t)",
    "bddpp_manager::Make_node(int32_t,int32_t,bdd_node*,bdd_node*)",
    "bddpp_manager::Make_missed_node(int32_t,int32_t,bdd_node*,bdd_node*)",
    "bddpp_manager::Bdd_ite_at(int32_t,int32_t,int32_t,bdd_node*,int32_t,bdd_node*,int32_t&)",
    "bddpp_manager::Collect_in_walk_if_grown(bdd_rebuild_memo&)",
};

class BddFailureSweep : public ::testing::TestWithParam<row> {};

TEST_P(BddFailureSweep, LaterResultsAreAFreshManagers) {
  // The sweep with its default options.
  failure_injection::Expect_clean_sweep(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Operations, BddFailureSweep, ::testing::ValuesIn(Rows(false)),
                         [](const auto& info) { return failure_injection::name_of(info.param); });

class BddFailureSweepUncounted : public ::testing::TestWithParam<row> {};

TEST_P(BddFailureSweepUncounted, LaterResultsAreAFreshManagers) {
  // Block counting is off for rows that set count_blocks to false; the comment on swept says the
  // sanitizers' leak check runs either way.
  failure_injection::sweep_options options;
  options.check_blocks = false;
  failure_injection::Expect_clean_sweep(GetParam(), options);
}

INSTANTIATE_TEST_SUITE_P(Operations, BddFailureSweepUncounted,
                         ::testing::ValuesIn(Rows(false, false)),
                         [](const auto& info) { return failure_injection::name_of(info.param); });

// Each run in a process of its own.
class BddFailureSweepApart : public ::testing::TestWithParam<row> {};

TEST_P(BddFailureSweepApart, LaterResultsAreAFreshManagers) {
  // apart runs each run in a process of its own, so a run never starts from what an earlier run
  // left in the process.
  failure_injection::sweep_options options;
  options.apart = true;
  // a destruction may ask for nothing: the run without a failure and the
  // node limit tried alone
  failure_injection::Expect_clean_sweep(GetParam(), options, 2);
}

INSTANTIATE_TEST_SUITE_P(Operations, BddFailureSweepApart, ::testing::ValuesIn(Rows(true)),
                         [](const auto& info) { return failure_injection::name_of(info.param); });

}  // namespace

// Taking back a caller's failed work (Undo_mark, Undo_to): the variables
// and nodes made since the mark go, the manager then reads and goes on as
// one where that work never ran, and the taking back asks for no memory.
// With it, the removals it rests on: the variable order's and the name
// map's, checked against plain lists.
#include "bddpp_internal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "failure_injection.h"

namespace {

// The order's answers both ways match the list of ids in order.
void Expect_order(const bdd_variable_order& order, const std::vector<int32_t>& ids,
                  const std::string& when) {
  ASSERT_EQ(order.Count(), static_cast<int32_t>(ids.size())) << when;
  for (size_t i = 0; i < ids.size(); ++i) {
    ASSERT_EQ(order.Id_at(i), ids[i]) << when << ", index " << i;
    ASSERT_EQ(order[static_cast<size_t>(ids[i])], static_cast<int32_t>(i)) << when << ", id " << ids[i];
  }
}

// Insertions and removals anywhere, in runs that take the order past the
// length where its plain array of indices is dropped and back under it,
// and across the growths of its chunks.
TEST(Undo, OrderRemovalsMatchAPlainList) {
  bdd_variable_order order;
  std::vector<int32_t> ids;
  std::mt19937 random(11);
  int32_t next_id = 0;
  const int targets[] = {40, 10, 300, 150, 4200, 4000, 4150, 4090, 9000, 8000, 8300, 0, 50};
  for (const int target : targets) {
    while (static_cast<int>(ids.size()) != target) {
      if (static_cast<int>(ids.size()) < target) {
        const int32_t at = static_cast<int32_t>(random() % (ids.size() + 1));
        order.Insert(at, next_id);
        ids.insert(ids.begin() + at, next_id);
        ++next_id;
      } else {
        const int32_t at = static_cast<int32_t>(random() % ids.size());
        order.Remove(at);
        ids.erase(ids.begin() + at);
      }
    }
    Expect_order(order, ids, "at " + std::to_string(target) + " variables");
  }
}

// The manager's use: the ids made last leave, wherever they stand, then
// new ones take their ids.
TEST(Undo, OrderTakesBackTheLastIds) {
  bdd_variable_order order;
  std::vector<int32_t> ids;
  std::mt19937 random(3);
  auto insert = [&](int32_t id) {
    const int32_t at = static_cast<int32_t>(random() % (ids.size() + 1));
    order.Insert(at, id);
    ids.insert(ids.begin() + at, id);
  };
  int32_t count = 0;
  for (const int round : {100, 4094, 4097, 4100, 600}) {
    while (count < round) insert(count++);
    for (int k = 0; k < 7 && count > 0; ++k) {
      --count;
      const auto at = std::find(ids.begin(), ids.end(), count) - ids.begin();
      order.Remove(static_cast<int32_t>(at));
      ids.erase(ids.begin() + at);
    }
    Expect_order(order, ids, "round " + std::to_string(round));
  }
}

TEST(Undo, NameMapForgetsTheLastNames) {
  bdd_name_map names;
  std::vector<String> all;
  for (int k = 0; k < 3000; ++k) {
    all.push_back("n" + std::to_string(k * 7919 % 10007));
    ASSERT_TRUE(names.try_emplace(all.back(), k).second);
  }
  // the last names go, some given as another name (the slots are searched)
  for (int k = 2999; k >= 1000; --k) names.Erase_last(k % 5 == 0 ? String("renamed") : all[k]);
  ASSERT_EQ(names.size(), 1000u);
  for (int k = 0; k < 3000; ++k)
    ASSERT_EQ(names.find(all[k]), k < 1000 ? k : -1) << all[k];
  for (int k = 1000; k < 3000; ++k) ASSERT_EQ(names.try_emplace(all[k], k).first, k);
  for (int k = 0; k < 3000; ++k) ASSERT_EQ(names.find(all[k]), k) << all[k];
}

String Sop(bddpp_manager& m, const bdd& f) { return m.Print_sop_to_String(" | ", " & ", "!", "", f, 0); }

// What the tests compare of a manager: its variables by order index and
// the covers of functions built over all of them.
std::string State_of(bddpp_manager& m) {
  std::string text;
  for (int32_t i = 0; i < m.Nb_vars(); ++i)
    text += std::string(m.Name_var_by_index(i)) + "=" + std::to_string(m.Index_to_id(i)) + " ";
  text += "\n";
  return text;
}

// The work taken back: variables entered first, between and last, and
// functions over them and over the older variables, some over the older
// ones alone; its handles let go of when it is taken back.
void Work(bddpp_manager& m, std::vector<bdd>* kept = nullptr) {
  const bdd x = m.New_var_before(1, "x");
  const bdd y = m.New_var_last("y");
  const bdd z = m.New_var_before(0, "z");
  const bdd a = m.Bdd_var_by_name("a"), b = m.Bdd_var_by_name("b"), c = m.Bdd_var_by_name("c");
  const bdd g = m.Bdd_or(m.Bdd_or(m.Bdd_and(x, a), m.Bdd_and(y, c)), z);
  const bdd h = m.Bdd_and(b, m.Bdd_xor(x, y));
  const bdd old_only = m.Bdd_or(a, m.Bdd_and(b, c));
  if (kept) *kept = {g, h, old_only};
}

TEST(Undo, TakenBackWorkLeavesTheManagerAsOneWhereItNeverRan) {
  auto begin = [](bddpp_manager& m) {
    for (const char* name : {"a", "b", "c"}) m.New_var_last(name);
    return m.Bdd_and(m.Bdd_var_by_name("a"), m.Bdd_not(m.Bdd_var_by_name("c")));
  };
  bddpp_manager fresh;
  const bdd f_fresh = begin(fresh);
  const std::string before = State_of(fresh) + std::string(Sop(fresh, f_fresh));
  const size_t nodes = fresh.Unique_table_size();
  std::vector<bdd> fresh_kept;
  Work(fresh, &fresh_kept);
  std::string after = State_of(fresh);
  for (const bdd& f : fresh_kept) after += std::string(Sop(fresh, f)) + "\n";

  bddpp_manager m;
  const bdd f = begin(m);
  const bddpp_manager::undo_mark mark = m.Undo_mark();
  Work(m);
  int32_t left = -1;
  {
    // nothing is asked for
    failure_injection::armed refuse({failure_injection::failure::from, 1});
    left = m.Undo_to(mark);
    EXPECT_EQ(refuse.counted(), 0);
  }
  EXPECT_EQ(left, 3);
  EXPECT_EQ(State_of(m) + std::string(Sop(m, f)), before);
  EXPECT_EQ(m.Unique_table_size(), nodes);
  for (const char* name : {"x", "y", "z"}) EXPECT_EQ(m.Id_var_by_name(name), -1) << name;
  // no node over a dropped variable stays, and the next work takes the
  // same ids and gives the same functions
  std::vector<bdd> kept;
  Work(m, &kept);
  std::string again = State_of(m);
  for (const bdd& g : kept) again += std::string(Sop(m, g)) + "\n";
  EXPECT_EQ(again, after);
  m.Bdd_gc();
  fresh.Bdd_gc();
  EXPECT_EQ(m.Unique_table_size(), fresh.Unique_table_size());
}

// A variable that a handle still holds stays, and so do those made before
// it; those made after it go. Nodes made since the mark that a handle
// holds stay too, with what they hold.
TEST(Undo, WhatIsStillHeldStays) {
  bddpp_manager m;
  for (const char* name : {"a", "b"}) m.New_var_last(name);
  const bddpp_manager::undo_mark mark = m.Undo_mark();
  m.New_var_last("p");
  const bdd q = m.New_var_before(0, "q");
  const bdd held = m.Bdd_and(q, m.Bdd_var_by_name("a"));
  m.New_var_before(1, "r");
  m.Bdd_or(m.Bdd_var_by_name("r"), held);
  EXPECT_EQ(m.Undo_to(mark), 4);
  EXPECT_EQ(m.Id_var_by_name("r"), -1);
  EXPECT_EQ(m.Id_var_by_name("q"), 3);
  EXPECT_EQ(Sop(m, held), "q & a");
  const bdd s = m.New_var_last("s");
  EXPECT_EQ(s.node(), m.Var_node(4));
  EXPECT_EQ(State_of(m), "q=3 a=0 b=1 p=2 s=4 \n");
}

// Past the length where the order drops its plain array of indices, the
// variables made in the middle go and come back.
TEST(Undo, ManyVariables) {
  bddpp_manager m;
  for (int k = 0; k < 4200; ++k) m.New_var_last("v" + std::to_string(k));
  const std::string before = State_of(m);
  for (int round = 0; round < 3; ++round) {
    const bddpp_manager::undo_mark mark = m.Undo_mark();
    bdd f = m.Bdd_zero();
    for (int k = 0; k < 200; ++k) {
      const int32_t at = k * 19 % m.Nb_vars();
      const bdd v = m.New_var_before(at, "w" + std::to_string(k));
      f = m.Bdd_xor(f, m.Bdd_or(v, m.Bdd_var_by_index(at + 1)));
    }
    f = bdd();
    EXPECT_EQ(m.Undo_to(mark), 4200);
    ASSERT_EQ(State_of(m), before) << "round " << round;
  }
}

bdd Named(bddpp_manager& m, const char* name) { return m.Bdd_var_by_name(name); }

// What a node reads keeps its variable, and those made before it. The
// manager has the variables a, b, c made before the mark (fewer for some
// rows), with a function over them held and one dropped; the row's work,
// after the mark, makes variables and nodes and hands back the functions
// still held (the others' handles go). The definitions of a, b and c are
// kept by the manager alone. After Undo_to, and after it again, the
// variable count is the row's, each function held reads and prints as
// before, and the next variable made takes the next id.
TEST(Undo, VariablesThatLiveNodesReadStay) {
  struct row {
    const char* what;
    int old_variables;
    std::vector<bdd> (*work)(bddpp_manager& m);
    int32_t left;
  };
  const row rows[] = {
      {"first in the order, read by the node of its own top", 3,
       [](bddpp_manager& m) -> std::vector<bdd> {
         const bdd v = m.New_var_before(0, "v");
         return {m.Bdd_and(v, Named(m, "a"))};
       },
       4},
      {"in the middle, read by the node of its own top", 3,
       [](bddpp_manager& m) -> std::vector<bdd> {
         const bdd v = m.New_var_before(1, "v");
         return {m.Bdd_and(v, Named(m, "c"))};
       },
       4},
      {"last in the order, its own node a child", 3,
       [](bddpp_manager& m) -> std::vector<bdd> {
         const bdd v = m.New_var_last("v");
         return {m.Bdd_and(v, Named(m, "a"))};
       },
       4},
      {"its own node held by a handle", 3,
       [](bddpp_manager& m) -> std::vector<bdd> { return {m.New_var_before(0, "v")}; }, 4},
      {"read by a node that a parent alone holds", 3,
       [](bddpp_manager& m) -> std::vector<bdd> {
         const bdd v = m.New_var_before(1, "v");
         return {m.Bdd_and(Named(m, "a"), m.Bdd_and(v, Named(m, "c")))};
       },
       4},
      {"read by a node that a definition alone holds", 3,
       [](bddpp_manager& m) -> std::vector<bdd> {
         const bdd v = m.New_var_before(0, "v");
         m.Bdd_assoc_bdd_to_var(m.Bdd_and(v, Named(m, "a")), Named(m, "b"));
         return {};
       },
       4},
      {"read through complemented links", 3,
       [](bddpp_manager& m) -> std::vector<bdd> {
         const bdd v = m.New_var_before(0, "v");
         const bdd inner = m.Bdd_not(m.Bdd_or(v, Named(m, "b")));
         return {m.Bdd_not(m.Bdd_or(Named(m, "a"), inner)), m.Bdd_not(m.Bdd_and(v, Named(m, "c")))};
       },
       4},
      {"the first of three made read: those after it go", 3,
       [](bddpp_manager& m) -> std::vector<bdd> {
         const bdd v1 = m.New_var_before(0, "v1");
         const bdd v2 = m.New_var_last("v2");
         const bdd v3 = m.New_var_before(1, "v3");
         m.Bdd_or(m.Bdd_and(v2, v3), v1);
         return {m.Bdd_and(v1, Named(m, "b"))};
       },
       4},
      {"the last of three made read: those before it stay", 3,
       [](bddpp_manager& m) -> std::vector<bdd> {
         m.New_var_before(0, "v1");
         m.New_var_last("v2");
         const bdd v3 = m.New_var_before(0, "v3");
         return {m.Bdd_or(v3, Named(m, "c"))};
       },
       6},
      {"a variable made since that has a definition", 3,
       [](bddpp_manager& m) -> std::vector<bdd> {
         const bdd w = m.New_var_before(0, "w");
         m.Bdd_assoc_bdd_to_var(m.Bdd_and(Named(m, "a"), Named(m, "b")), w);
         return {};
       },
       4},
      {"nothing made since is held", 3,
       [](bddpp_manager& m) -> std::vector<bdd> {
         const bdd v = m.New_var_before(0, "v");
         const bdd u = m.New_var_last("u");
         m.Bdd_xor(m.Bdd_and(v, Named(m, "a")), u);
         return {m.Bdd_or(Named(m, "a"), Named(m, "c"))};
       },
       3},
      {"no work since the mark", 3, [](bddpp_manager&) -> std::vector<bdd> { return {}; }, 3},
      {"the mark taken with no variables, one read", 0,
       [](bddpp_manager& m) -> std::vector<bdd> {
         const bdd v = m.New_var_last("v");
         const bdd u = m.New_var_before(0, "u");
         m.New_var_last("t");
         return {m.Bdd_and(u, m.Bdd_not(v))};
       },
       2},
      {"the mark taken with no variables, none held", 0,
       [](bddpp_manager& m) -> std::vector<bdd> {
         const bdd v = m.New_var_last("v");
         m.Bdd_and(v, m.New_var_before(0, "u"));
         return {};
       },
       0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    bddpp_manager m;
    std::vector<bdd> held;
    const char* const old_names[] = {"a", "b", "c"};
    for (int k = 0; k < r.old_variables; ++k) m.New_var_last(old_names[k]);
    if (r.old_variables == 3) {
      m.Bdd_or(Named(m, "b"), Named(m, "c"));  // an old node that nothing holds
      held.push_back(m.Bdd_and(Named(m, "a"), m.Bdd_not(Named(m, "b"))));
    }
    const bddpp_manager::undo_mark mark = m.Undo_mark();
    for (const bdd& f : r.work(m)) held.push_back(f);
    auto shown = [&] {
      std::string text;
      for (const bdd& f : held) text += std::string(Sop(m, f)) + "; ";
      for (int32_t id = 0; id < r.old_variables; ++id)
        text += std::string(Sop(m, m.Bdd_association(id))) + "; ";
      return text;
    };
    auto all_correct = [&] {
      for (const bdd& f : held) EXPECT_EQ(m.Bdd_is_correct(f), 1) << Sop(m, f);
      for (int32_t id = 0; id < r.old_variables; ++id)
        EXPECT_EQ(m.Bdd_is_correct(m.Bdd_association(id)), 1) << old_names[id];
    };
    const std::string before = shown();
    const int32_t left = m.Undo_to(mark);
    EXPECT_EQ(left, r.left);
    EXPECT_EQ(m.Nb_vars(), r.left);
    all_correct();
    EXPECT_EQ(shown(), before);
    const std::string after = State_of(m);
    EXPECT_EQ(m.Undo_to(mark), r.left);  // again: nothing more goes
    EXPECT_EQ(State_of(m), after);
    const bdd w = m.New_var_last("w_next");
    EXPECT_EQ(m.Id_var_by_name("w_next"), r.left);
    EXPECT_EQ(w.node(), m.Var_node(r.left));
    EXPECT_EQ(shown(), before);
    if (left != r.left) continue;  // nodes read a dropped variable: no collection
    m.Bdd_gc();
    all_correct();
    EXPECT_EQ(shown(), before);
  }
}

}  // namespace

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

}  // namespace

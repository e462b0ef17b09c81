// A manager stays right after a failure that its caller catches: an
// allocation refused while a guard is read, a Boolean atom is
// made or a cover is worked out, or a cover refused for its steps. Each
// failure point is tried in turn, and everything the manager gives
// afterwards (its constraints, their names and numbers, the covers) is
// compared with what a manager that never failed gives.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <vector>

#include "failure_injection.h"
#include "lddpp.h"

namespace {

// The ways an operation is made to fail at its k-th chance.
enum class refused { allocation, allocations_onward, cover_steps };

const char* name_of(refused how) {
  switch (how) {
    case refused::allocation:
      return "allocation";
    case refused::allocations_onward:
      return "allocations onward";
    case refused::cover_steps:
      return "cover step bound";
  }
  return "?";
}

// Runs operation with its k-th chance of that kind refused (for the steps
// of a cover: under a bound of k * k steps); true when it failed (threw
// std::bad_alloc or cover_too_large), false when it ran to its end.
bool fails_at(refused how, int64_t k, lddpp_manager& m, const std::function<void()>& operation) {
  bool failed = false;
  try {
    switch (how) {
      case refused::allocation:
      case refused::allocations_onward: {
        failure_injection::armed refuse({how == refused::allocations_onward
                                             ? failure_injection::failure::from
                                             : failure_injection::failure::at,
                                         k});
        operation();
        break;
      }
      case refused::cover_steps:
        m.Set_cover_bounds(k * k, lddpp_manager::default_cover_literal_bound);
        operation();
        break;
    }
  } catch (const std::bad_alloc&) {
    failed = true;
  } catch (const cover_too_large&) {
    failed = true;
  }
  m.Set_cover_bounds(lddpp_manager::default_cover_step_bound,
                     lddpp_manager::default_cover_literal_bound);
  return failed;
}

ldd parse(lddpp_manager& m, const String& guard) {
  int priority = 0, error = 0;
  const ldd d = m.Parse_expression(guard, &priority, &error);
  if (error != 0) ADD_FAILURE() << "the guard does not parse: " << guard;
  return d;
}

// What a manager shows of itself: its counts, and each entry of its table
// as "name: text", in table order.
String table_of(lddpp_manager& m) {
  String text = std::to_string(m.ldd_constraint_number()) + " constraints, " +
                std::to_string(m.constraint_counter()) + " linear, " +
                std::to_string(m.bdd_manager.Nb_vars()) + " BDD variables\n";
  for (int32_t c = 0; c < m.ldd_constraint_number(); ++c)
    text += m.bdd_manager.Name_var_by_index(c) + ": " + m.Constraint_by_index(c).str() + "\n";
  return text;
}

// The mode-1 cover of d over the constraint names and over their texts.
String covers_of(lddpp_manager& m, const ldd& d) {
  return m.Bdd_print_sop_to_String(" or ", " and ", "not ", "", d, 1) + "\n" +
         m.Print_sop_to_String_pref_suff(" or ", " and ", "not ", "", d, "", "", 1) + "\n";
}

// Reads the guards one after the other, the covers of each written at once.
String read_all(lddpp_manager& m, const std::vector<String>& guards) {
  String text;
  for (const String& guard : guards) text += covers_of(m, parse(m, guard));
  return text + table_of(m);
}

void declare(lddpp_manager& m) {
  for (const char* name : {"x", "y", "z"}) m.New_var_last(name);
}

// A guard of one constraint ax + by + cz < k per term: many constraints,
// so that the tables of the manager grow while it is read.
String constraints_guard(int first, int count) {
  String guard;
  for (int k = first; k < first + count; ++k) {
    if (k > first) guard += k % 3 == 0 ? " or " : " and ";
    guard += std::to_string(k % 5 + 1) + " * x - " + std::to_string(k % 7 + 1) + " * y + " +
             std::to_string(k) + " * z < " + std::to_string(k % 11);
  }
  return guard;
}

const String small_guard = "(x < 1 and y < 2) or (x - z > 5 and not (y == 3))";
const String mixed_guard =
    "(x < 1 and y < 2) or not (y < 1) and (z < 9) or (2 * x + y < 7 and z < 9) or x + 3 * z > 1 "
    "or (x - y == 4 and not (z > 2))";

// Every failure point of a guard read, for each kind of failure: the read
// fails, is read again, other guards follow, and the constraints, their
// names and the covers are those of a manager where the read never failed;
// once no diagram is held, a collection leaves the nodes it leaves there.
TEST(LddFailure, GuardReadLeavesTheManagerAsIfItHadNotRun) {
  // before the guard: 28 constraints, so that the guard's take the tables
  // past their first growth
  const String before = constraints_guard(0, 20) + " or " + small_guard;
  const String guard = constraints_guard(20, 12) + " or " + mixed_guard;
  const std::vector<String> after = {guard, "x + y + z < 0 or " + constraints_guard(40, 3)};
  lddpp_manager fresh;
  declare(fresh);
  parse(fresh, before);
  const String expected = read_all(fresh, after);
  // no diagram is held any more: a collection leaves the variables' nodes
  fresh.bdd_manager.Bdd_gc();
  const size_t kept = fresh.bdd_manager.Unique_table_size();

  for (refused how : {refused::allocation, refused::allocations_onward}) {
    int failures = 0;
    for (int64_t k = 1; k < 100000; ++k) {
      lddpp_manager m;
      declare(m);
      parse(m, before);
      if (!fails_at(how, k, m, [&] { parse(m, guard); })) break;
      ++failures;
      ASSERT_EQ(read_all(m, after), expected) << name_of(how) << " " << k << " refused";
      // the failed reading holds no node
      m.bdd_manager.Bdd_gc();
      ASSERT_EQ(m.bdd_manager.Unique_table_size(), kept) << name_of(how) << " " << k << " refused";
    }
    EXPECT_GT(failures, 0) << name_of(how);
  }
}

// A Boolean atom whose making fails is made again, and the guards that
// name it read as in a manager where it never failed: first in a manager
// without linear constraints, then ahead of them.
TEST(LddFailure, AtomCreationLeavesTheManagerAsIfItHadNotRun) {
  const std::vector<String> after = {"a and x < 1 or not a and y > 2", small_guard,
                                     "b or " + mixed_guard};
  for (const std::vector<String>& before :
       {std::vector<String>{}, std::vector<String>{constraints_guard(0, 20), small_guard}}) {
    auto make_atoms = [](lddpp_manager& m) {
      m.Find_index_or_create_abstracted_ldd_constraint("a");
      m.Find_index_or_create_abstracted_ldd_constraint("b");
    };
    lddpp_manager fresh;
    declare(fresh);
    read_all(fresh, before);
    make_atoms(fresh);
    const String expected = read_all(fresh, after);
    for (refused how : {refused::allocation, refused::allocations_onward}) {
      int failures = 0;
      for (int64_t k = 1; k < 100000; ++k) {
        lddpp_manager m;
        declare(m);
        read_all(m, before);
        if (!fails_at(how, k, m, [&] { make_atoms(m); })) break;
        ++failures;
        make_atoms(m);
        ASSERT_EQ(read_all(m, after), expected)
            << name_of(how) << " " << k << " refused, " << before.size() << " guards before";
      }
      EXPECT_GT(failures, 0) << name_of(how);
    }
  }
}

// A rational variable whose making fails (the first past the room of the
// manager's forms) is made again, and the guards that name it read as in a
// manager where it never failed.
TEST(LddFailure, VariableCreationLeavesTheManagerAsIfItHadNotRun) {
  auto declare_many = [](lddpp_manager& m) {
    for (int i = 0; i < 64; ++i) m.New_var_last("v" + std::to_string(i));
  };
  const std::vector<String> after = {"w + v1 < 3 or v63 > 2 and w > 1", small_guard};
  lddpp_manager fresh;
  declare_many(fresh);
  fresh.New_var_last("w");
  declare(fresh);
  const String expected = read_all(fresh, after) + std::to_string(fresh.nb_variables()) + " " +
                          std::to_string(fresh.variables_capacity());
  for (refused how : {refused::allocation, refused::allocations_onward}) {
    int failures = 0;
    for (int64_t k = 1; k < 100000; ++k) {
      lddpp_manager m;
      declare_many(m);
      if (!fails_at(how, k, m, [&] { m.New_var_last("w"); })) break;
      ++failures;
      m.New_var_last("w");
      declare(m);
      ASSERT_EQ(read_all(m, after) + std::to_string(m.nb_variables()) + " " +
                    std::to_string(m.variables_capacity()),
                expected)
          << name_of(how) << " " << k << " refused";
    }
    EXPECT_GT(failures, 0) << name_of(how);
  }
}

// Every failure point of a mode-1 cover: the covers that follow, of that
// guard and of others, are those of a manager where it never failed; the
// failing cover is the first one of its size (the scratch of the covers
// grows in it) or comes after a larger one. The cover fails for memory,
// and for its steps under a bound below what it takes.
TEST(LddFailure, ModeOneCoverLeavesTheManagerAsIfItHadNotRun) {
  const String large = constraints_guard(0, 9) + " or " + mixed_guard;
  for (const std::vector<String>& first :
       {std::vector<String>{small_guard}, std::vector<String>{large, small_guard}}) {
    lddpp_manager fresh;
    declare(fresh);
    const ldd d = parse(fresh, mixed_guard);
    read_all(fresh, first);
    const String expected =
        covers_of(fresh, d) + read_all(fresh, {large, small_guard}) + covers_of(fresh, d);
    for (refused how : {refused::allocation, refused::allocations_onward, refused::cover_steps}) {
      int failures = 0;
      for (int64_t k = 1; k < 100000; ++k) {
        lddpp_manager m;
        declare(m);
        const ldd f = parse(m, mixed_guard);
        read_all(m, first);
        if (!fails_at(how, k, m,
                      [&] { m.Bdd_print_sop_to_String(" or ", " and ", "not ", "", f, 1); }))
          break;
        ++failures;
        ASSERT_EQ(covers_of(m, f) + read_all(m, {large, small_guard}) + covers_of(m, f), expected)
            << name_of(how) << " " << k << " refused, " << first.size() << " guards before";
      }
      EXPECT_GT(failures, 0) << name_of(how);
    }
  }
}

}  // namespace

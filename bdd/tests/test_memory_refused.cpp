// Memory refused to the manager's own bookkeeping: a collection and a
// destruction ask for none once they have begun, a variable creation that
// fails leaves no trace, and a construction that fails frees what it made.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bddpp_testing.h"
#include "failure_injection.h"

namespace {

// Counts the allocations of this thread while it lives and refuses the
// k-th (k > 0) and, with `after`, every one after it (failure_injection.h).
class new_countdown {
public:
  explicit new_countdown(int64_t k = 0, bool after = false)
      : refuse_(how(k, after)), blocks_(failure_injection::live_blocks()) {}
  // The blocks of operator new allocated since and not freed yet.
  int64_t Live() const { return failure_injection::live_blocks() - blocks_; }

private:
  static failure_injection::failure how(int64_t k, bool after) {
    using failure_injection::failure;
    if (k <= 0) return {};
    return {after ? failure::from : failure::at, k};
  }
  failure_injection::armed refuse_;
  long blocks_;
};

std::vector<bdd> Variables(bddpp_manager& m, int count, const std::string& prefix) {
  std::vector<bdd> x;
  for (int i = 0; i < count; ++i) x.push_back(m.New_var_last(prefix + std::to_string(i)));
  return x;
}

// ---------------------------------------------------------------------------
// A collection that runs out of memory ends the run with its message (or
// completes): it never aborts, as it would if a node's destruction in the
// sweep asked for memory. The nodes it frees give back supports of their
// own, hundreds of them: the list of free support numbers grows past any
// room it had when the collection began.

TEST(MemoryRefused, CollectionNeverAbortsWhateverAllocationFails) {
  // one process of its own, the shared support table new, which forks a
  // run of each failure point from there
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto collect = [](int k) {
    bddpp_manager m;
    const std::vector<bdd> x = Variables(m, 30, "x");
    {
      std::vector<int32_t> ids;
      for (size_t i = 0; i < x.size(); ++i)
        for (size_t j = i + 1; j < x.size(); ++j) {
          const bdd f = m.Bdd_or(m.Bdd_and(x[i], x[j]), m.Bdd_not(x[j]));
          m.Support_ids(f, ids);  // the node keeps its own support
        }
    }
    new_countdown refuse(k, true);
    m.Bdd_gc();
  };
  EXPECT_EXIT(
      {
        for (int k = 1; k <= 24; ++k) {
          const pid_t pid = fork();
          if (pid == 0) {
            collect(k);
            _exit(0);
          }
          int status = 0;
          if (pid < 0 || waitpid(pid, &status, 0) != pid) _exit(3);
          // done, or ended by the message of memory run out
          if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) {
            std::fprintf(stderr, "allocations refused from the %dth on: status %d\n", k, status);
            _exit(2);
          }
        }
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// The same collection and the manager's destruction with every allocation
// from the first on refused: the sweep and the destruction ask for none.
TEST(MemoryRefused, SweepAndDestructionAskForNoMemory) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        auto m = std::make_unique<bddpp_manager>();
        const std::vector<bdd> x = Variables(*m, 30, "x");
        std::vector<bdd> kept;
        kept.reserve(1000);
        {
          std::vector<int32_t> ids;
          for (size_t i = 0; i < x.size(); ++i)
            for (size_t j = i + 1; j < x.size(); ++j) {
              const bdd f = m->Bdd_and(x[i], m->Bdd_or(x[j], x[(i + j) % x.size()]));
              m->Support_ids(f, ids);
              if (j % 2) kept.push_back(f);
            }
        }
        // the collection's own tables and stack taken first, while memory
        // is there, by a collection that frees as many nodes
        m->Bdd_gc();
        {
          std::vector<int32_t> ids;
          for (size_t i = 0; i < x.size(); ++i)
            for (size_t j = i + 1; j < x.size(); ++j)
              if (j % 2 == 0)
                m->Support_ids(m->Bdd_and(x[i], m->Bdd_or(x[j], x[(i + j) % x.size()])), ids);
        }
        {
          new_countdown refuse(1, true);
          kept.clear();
          m.reset();
        }
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------------------
// A variable creation that fails leaves no trace: the name is free, the
// order and the tables as they were, and the creations that follow give
// what they give in a manager where none failed.

struct Creation {
  const char* what;
  int before;      // variables made first (16 and 64 make the tables grow)
  bool collected;  // a collection first: the variable nodes then lie in the table's slots
  std::function<bdd(bddpp_manager&, const std::string&)> create;
};

// The names by order index, and each name's handle made again.
std::vector<std::string> Order(bddpp_manager& m) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < m.Nb_vars(); ++i) names.push_back(m.Name_var_by_index(i));
  return names;
}

void Check_same_manager(bddpp_manager& m, bddpp_manager& fresh, const std::string& where) {
  ASSERT_EQ(Order(m), Order(fresh)) << where;
  for (int32_t i = 0; i < m.Nb_vars(); ++i) {
    const std::string name = m.Name_var_by_index(i);
    EXPECT_EQ(m.Index_var_by_name(name), i) << where << ", " << name;
    EXPECT_EQ(m.Id_var_by_name(name), fresh.Id_var_by_name(name)) << where << ", " << name;
    EXPECT_EQ(m.Bdd_var_by_name(name).node(), m.Var_node(m.Id_var_by_name(name))) << where;
  }
  EXPECT_EQ(m.Bdd_total_size(), fresh.Bdd_total_size()) << where;
  EXPECT_EQ(m.Unique_table_size(), fresh.Unique_table_size()) << where;
}

TEST(MemoryRefused, FailedVariableCreationLeavesNoTrace) {
  // a name longer than a short string's own room: its copies ask for memory
  const std::string name = "a_variable_with_a_long_name";
  const std::vector<Creation> cases = {
      {"last, the tables growing", 16, false,
       [](bddpp_manager& m, const std::string& s) { return m.New_var_last(s); }},
      {"last, in the table's slots", 40, true,
       [](bddpp_manager& m, const std::string& s) { return m.New_var_last(s); }},
      {"first, a chunk added in front", 64, false,
       [](bddpp_manager& m, const std::string& s) { return m.New_var_before(0, s); }},
      {"before the middle", 64, true,
       [](bddpp_manager& m, const std::string& s) { return m.New_var_before(20, s); }},
      {"after the middle", 16, false,
       [](bddpp_manager& m, const std::string& s) { return m.New_var_after(7, s); }},
  };
  auto prepare = [](bddpp_manager& m, const Creation& c) {
    Variables(m, c.before, "v");
    if (c.collected) {
      bdd f = m.Bdd_and(m.Bdd_var_by_index(0), m.Bdd_var_by_index(1));
      f = m.Bdd_zero();
      m.Bdd_gc();
    }
  };
  // after the failed one, the same creation, then more of each kind
  auto go_on = [&name](bddpp_manager& m, const Creation& c) {
    const bdd v = c.create(m, name);
    EXPECT_NE(v.node(), nullptr) << c.what;
    m.New_var_last("next_last");
    m.New_var_before(1, "next_before");
    m.New_var_after(2, "next_after");
    bdd f = m.Bdd_and(v, m.Bdd_var_by_name("next_before"));
    EXPECT_NE(f.node(), nullptr);
  };
  for (const Creation& c : cases) {
    bddpp_manager fresh;
    prepare(fresh, c);
    go_on(fresh, c);
    int failures = 0;
    // every operator new of the creation refused in turn, then every
    // request for the manager's own storage
    for (int pass = 0; pass < 2; ++pass) {
      for (int64_t k = 1;; ++k) {
        bddpp_manager m;
        prepare(m, c);
        const std::vector<std::string> before = Order(m);
        bool failed = false;
        {
          new_countdown refuse(pass == 0 ? k : 0);
          if (pass == 1) bdd_refuse_allocation(k);
          try {
            c.create(m, name);
          } catch (const std::bad_alloc&) {
            failed = true;
          }
          bdd_refuse_allocation(0);
        }
        if (!failed) break;
        ++failures;
        const std::string where = std::string(c.what) + ", request " + std::to_string(k) +
                                  (pass == 0 ? " of operator new" : " of the manager's storage");
        ASSERT_EQ(Order(m), before) << where;
        EXPECT_EQ(m.Id_var_by_name(name), -1) << where;
        go_on(m, c);
        Check_same_manager(m, fresh, where);
      }
    }
    EXPECT_GE(failures, 2) << c.what;
  }
}

// A renaming of every variable that fails leaves every name as it was.
TEST(MemoryRefused, FailedRenamingLeavesEveryName) {
  bddpp_manager m;
  for (int i = 0; i < 12; ++i) m.New_var_last("_a_long_variable_name_" + std::to_string(i));
  const std::vector<std::string> before = Order(m);
  const std::vector<std::pair<const char*, std::function<void()>>> renamings = {
      {"a character replaced", [&m] { m.Replace_char_in_all_names('_', 'x'); }},
      {"a leading underscore prefixed", [&m] { m.No_begin_underscore_name(); }},
  };
  for (const auto& [what, rename] : renamings) {
    int failures = 0;
    for (int64_t k = 1;; ++k) {
      bool failed = false;
      {
        new_countdown refuse(k);
        try {
          rename();
        } catch (const std::bad_alloc&) {
          failed = true;
        }
      }
      if (!failed) break;
      ++failures;
      ASSERT_EQ(Order(m), before) << what << ", request " << k;
    }
    EXPECT_GE(failures, 2) << what;
    EXPECT_NE(Order(m), before) << what;
    for (int32_t id = 0; id < m.Nb_vars(); ++id)
      m.Change_name_by_id(id, before[size_t(m.Id_to_index(id))]);
  }
}

// ---------------------------------------------------------------------------
// A construction that fails frees what it had made: the allocations that
// operator new gave while it ran are all given back.

TEST(MemoryRefused, FailedConstructionFreesWhatItMade) {
  bddpp_manager source;
  Variables(source, 40, "s");
  // the process-wide tables and caches made once, before the counts
  { bddpp_manager warm(&source); }
  { bddpp_manager warm; }
  for (int copy = 0; copy < 2; ++copy) {
    int failures = 0;
    for (int pass = 0; pass < 2; ++pass) {
      for (int64_t k = 1;; ++k) {
        bool failed = false;
        int64_t live = 0;
        {
          new_countdown refuse(pass == 0 ? k : 0);
          if (pass == 1) bdd_refuse_allocation(k);
          try {
            if (copy)
              bddpp_manager m(&source);
            else
              bddpp_manager m;
          } catch (const std::bad_alloc&) {
            failed = true;
          }
          bdd_refuse_allocation(0);
          live = refuse.Live();
        }
        if (!failed) break;
        ++failures;
        EXPECT_EQ(live, 0) << (copy ? "a copy's" : "a manager's") << " construction, request " << k
                           << (pass == 0 ? " of operator new" : " of the manager's storage");
      }
    }
    EXPECT_GE(failures, 4) << (copy ? "copy" : "manager");
  }
}

}  // namespace

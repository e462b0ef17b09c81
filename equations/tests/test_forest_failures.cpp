// The forest and the BLIF reader made to fail at every allocation in turn,
// as a caller without a new handler sees them fail: the failure is caught,
// then the objects are used again or destroyed, and what follows is what
// would have followed without the failure, with no block left behind.
//
// The k-th allocation of an armed call is refused, alone or with every one
// after it (failure_injection.h).
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <sstream>

#include "b_automaton.h"
#include "failure_injection.h"
#include "forest_testing.h"
#include "lex.blif.h"
#include "parse_blif.h"

namespace {

using namespace forest_testing;

// Runs op with its k-th allocation refused (and, when `from`, every one
// after it); whether it failed.
bool Fails_at(long k, bool from, const std::function<void()>& op) {
  using failure_injection::failure;
  bool failed = false;
  try {
    failure_injection::armed refuse({from ? failure::from : failure::at, k});
    op();
  } catch (const std::bad_alloc&) {
    failed = true;
  }
  return failed;
}

// The forest's tables as a text: every index with its equation (name,
// right member, reads), its readers and its late date; exp_ids and the
// level count.
std::string Tables(Bddexpressionwood& w) {
  std::ostringstream out;
  bddpp_manager* m = w.manager;
  for (int32_t i = 0; i < w.Nb_bdd_vars(); ++i) {
    out << i << " " << m->Name_var_by_index(i) << ":";
    if (Bddexpression* e = w.exp_table[i]) {
      out << " " << e->name << " = ";
      if (e->abstraction)
        out << "<" << e->ExpDef << ">";
      else
        out << m->Print_sop_to_ESTEREL_String(e->BddExp, 0);
      out << " reads " << e->dependances;
    }
    out << " read by " << w.users[i] << " late " << w.LateDate[i] << "\n";
  }
  out << "ids " << std::set<int32_t>(w.exp_ids) << " levels " << w.Nb_level() << "\n";
  return out.str();
}

// Inputs a b c, the variables x y, and the equation x = a and b.
struct Small_forest {
  Bddexpressionwood w;
  bddpp_manager* m = w.manager;
  bdd a = w.New_var_last("a"), b = w.New_var_last("b"), c = w.New_var_last("c");
  bdd x = w.New_var_last("x"), y = w.New_var_last("y");
  Small_forest() { new Bddexpression("x", &w, x, m->Bdd_and(a, b), 0, 1); }
};

// The registrations of an equation: a new one whose reads have readers
// already or none, one that replaces the equation of its variable, and an
// abstract one with readers.
const struct {
  const char* name;
  std::function<void(Small_forest&, const bdd&)> make;
} registrations[] = {
    {"new", [](Small_forest& s, const bdd& f) { new Bddexpression("y", &s.w, s.y, f, 0, 2); }},
    {"replacing",
     [](Small_forest& s, const bdd& f) { new Bddexpression("x", &s.w, s.x, f, 0, 2); }},
    {"abstract",
     [](Small_forest& s, const bdd&) {
       std::set<int32_t> readers = {0, 3}, reads = {1, 2};
       new Bddexpression(s.m->Id_var_by_bdd(s.y), &s.w, &readers, &reads, "def", 0, 2);
     }},
};

// A registration that fails at any of its allocations leaves the forest's
// tables as they were and holds no pointer to the equation that its
// constructor freed: the forest is consistent, the same registration
// made again gives the tables of a registration that never failed, and
// the forest is destroyed once.
TEST(ForestFailures, RegistrationIsAllOrNothing) {
  for (const auto& r : registrations) {
    SCOPED_TRACE(r.name);
    std::string expected, expected_inconsistencies, inconsistencies_before;
    {
      Small_forest s;
      inconsistencies_before = Inconsistencies(s.w);
      r.make(s, s.m->Bdd_or(s.b, s.c));
      expected = Tables(s.w);
      // (the readers given to an abstract equation are no reads)
      expected_inconsistencies = Inconsistencies(s.w);
    }
    long failures = 0;
    for (bool from : {false, true})
      for (long k = 1;; ++k) {
        SCOPED_TRACE((from ? "from " : "at ") + std::to_string(k));
        const long blocks = failure_injection::live_blocks();
        {
          Small_forest s;
          const bdd f = s.m->Bdd_or(s.b, s.c);
          const std::string before = Tables(s.w);
          if (!Fails_at(k, from, [&] { r.make(s, f); })) break;
          ++failures;
          EXPECT_EQ(Tables(s.w), before);
          EXPECT_EQ(Inconsistencies(s.w), inconsistencies_before);
          r.make(s, f);
          EXPECT_EQ(Tables(s.w), expected);
          EXPECT_EQ(Inconsistencies(s.w), expected_inconsistencies);
        }
        EXPECT_EQ(failure_injection::live_blocks(), blocks);
      }
    EXPECT_GT(failures, 0);
  }
}

// A failed growth of the tables (variables the manager made) leaves them
// as they were: at least as long as their length says, and the variables come with
// the next call.
TEST(ForestFailures, TableGrowthIsAllOrNothing) {
  std::string expected;
  {
    Small_forest s;
    for (int v = 0; v < 5; ++v) s.w.New_var_last("v" + std::to_string(v));
    expected = Tables(s.w);
  }
  long failures = 0;
  for (bool from : {false, true})
    for (long k = 1;; ++k) {
      SCOPED_TRACE((from ? "from " : "at ") + std::to_string(k));
      Small_forest s;
      for (int v = 0; v < 5; ++v) s.m->New_var_last("v" + std::to_string(v));
      const bool failed = Fails_at(k, from, [&] { s.w.update_bdd_vars(); });
      ASSERT_GE(s.w.exp_table.size(), size_t(s.w.length));
      ASSERT_GE(s.w.users.size(), size_t(s.w.length));
      ASSERT_GE(s.w.LateDate.size(), size_t(s.w.length));
      s.w.update_bdd_vars();
      EXPECT_EQ(Tables(s.w), expected);
      EXPECT_EQ(Inconsistencies(s.w), "");
      if (!failed) break;
      ++failures;
    }
  EXPECT_GT(failures, 0);
}

// A variable inserted inside the order: a failed renumbering of the
// tables leaves them and the equations' reads as they were, and the same
// renumbering made again gives the tables of one that never failed.
TEST(ForestFailures, RenumberingIsAllOrNothing) {
  auto insert_before_c = [](Small_forest& s) {
    new Bddexpression("y", &s.w, s.y, s.m->Bdd_or(s.x, s.c), 0, 2);
    s.m->New_var_before(s.c, "n");
  };
  std::string expected;
  {
    Small_forest s;
    insert_before_c(s);
    s.w.update_bdd_vars(2);
    expected = Tables(s.w);
  }
  long failures = 0;
  for (bool from : {false, true})
    for (long k = 1;; ++k) {
      SCOPED_TRACE((from ? "from " : "at ") + std::to_string(k));
      Small_forest s;
      insert_before_c(s);
      std::vector<index_set> reads;
      for (int32_t i = 0; i < s.w.Nb_bdd_vars(); ++i)
        reads.push_back(s.w.exp_table[i] ? s.w.exp_table[i]->dependances : index_set());
      const std::set<int32_t> ids = s.w.exp_ids;
      if (!Fails_at(k, from, [&] { s.w.update_bdd_vars(2); })) break;
      ++failures;
      for (int32_t i = 0; i < s.w.Nb_bdd_vars(); ++i) {
        const index_set now = s.w.exp_table[i] ? s.w.exp_table[i]->dependances : index_set();
        EXPECT_EQ(now, reads[i]) << i;
      }
      EXPECT_EQ(s.w.exp_ids, ids);
      s.w.update_bdd_vars(2);
      EXPECT_EQ(Tables(s.w), expected);
      EXPECT_EQ(Inconsistencies(s.w), "");
    }
  EXPECT_GT(failures, 0);
}

// A copy of a forest (on its shared manager) that fails leaves nothing
// behind.
TEST(ForestFailures, FailedCopyLeavesNothing) {
  // a copy made with the k-th allocation refused (0: none); whether it failed
  auto copy_once = [](long k, bool from) {
    bool failed = false;
    Small_forest s;
    new Bddexpression("y", &s.w, s.y, s.m->Bdd_or(s.x, s.c), 0, 2);
    s.w.common_bdd_manager = 1;
    std::unique_ptr<Bddexpressionwood> copy;
    failed = Fails_at(k, from, [&] { copy.reset(new Bddexpressionwood(s.w)); });
    if (!failed) {
      EXPECT_EQ(Tables(*copy), Tables(s.w));
    }
    copy.reset();
    s.w.common_bdd_manager = 0;
    return failed;
  };
  // what the process makes once for every manager, made before the counts
  EXPECT_FALSE(copy_once(0, false));
  long failures = 0;
  for (bool from : {false, true})
    for (long k = 1;; ++k) {
      SCOPED_TRACE((from ? "from " : "at ") + std::to_string(k));
      const long blocks = failure_injection::live_blocks();
      if (!copy_once(k, from)) break;
      ++failures;
      EXPECT_EQ(failure_injection::live_blocks(), blocks);
    }
  EXPECT_GT(failures, 0);
}

const char netlist[] =
    ".model traffic\n"
    ".inputs car\n"
    ".outputs main_green main_yellow side_green side_yellow s0 never\n"
    ".latch s0next s0 0\n"
    ".latch s1next s1 0\n"
    ".latch car held 1\n"
    ".names car s1 s0 held s0next\n"
    "100- 1\n"
    "-10- 1\n"
    "---1 1\n"
    ".names s1 s0 s1next\n"
    "01 1\n"
    "10 1\n"
    ".names s1 s0 main_green\n"
    "00 1\n"
    ".names s1 s0 main_yellow\n"
    "01 1\n"
    ".names s1 s0 side_green\n"
    "1- 0\n"
    "-1 0\n"
    ".names s1 s0 side_yellow\n"
    "11 1\n"
    ".end\n";

// Reads the netlist at path; the automaton's text (empty when refused).
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::in | std::ios::binary);
  std::ostringstream log, trace;
  blifFlexLexer scanner(&in, &log);
  class_blif_parser reader;
  reader.scanner = &scanner;
  reader.preparse(path.c_str());
  scanner.yyrestart(&in);
  if (reader.parse(trace, 0) != 0) return "";
  std::unique_ptr<b_automaton> a(reader.automaton);
  reader.automaton = nullptr;
  std::ostringstream text;
  text << *a;
  a->BLIF_put(text, 0, "traffic");
  return text.str();
}

// A read of a netlist that fails at any allocation (the reader's tables,
// the declarations, a cover's equation, the automaton) frees what it made
// once, and the next read gives the same automaton.
TEST(ForestFailures, BlifReadFailsCleanly) {
  const std::string path = testing::TempDir() + "forest_failures_traffic.blif";
  {
    std::ofstream out(path, std::ios::binary);
    out << netlist;
  }
  testing::internal::CaptureStderr();
  const std::string expected = Read(path);
  long failures = 0;
  for (bool from : {false, true})
    for (long k = 1;; ++k) {
      const std::string point = (from ? "from " : "at ") + std::to_string(k);
      const long blocks = failure_injection::live_blocks();
      if (!Fails_at(k, from, [&] { Read(path); })) break;
      ++failures;
      EXPECT_EQ(failure_injection::live_blocks(), blocks) << point;
      EXPECT_EQ(Read(path), expected) << point;
    }
  testing::internal::GetCapturedStderr();
  std::remove(path.c_str());
  EXPECT_NE(expected, "");
  EXPECT_GT(failures, 100);
}

}  // namespace

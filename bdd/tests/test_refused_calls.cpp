// The printers of covers and the expression parser when memory runs out at
// any point of a call: the k-th allocation of the calling thread is refused
// (alone, or from there on; failure_injection.h), for k from 1 until a call
// completes, and the package's own requests and nodes are refused the same
// way (bddpp_testing.h). After each failure caught, the manager gives every
// text a fresh manager gives, and a parse that failed leaves no node
// referenced.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bddpp_internal.h"
#include "bddpp_tables.h"
#include "bddpp_testing.h"
#include "failure_injection.h"

namespace {

// ---------------------------------------------------------------------------
// The ways a call is made to fail at its k-th point

enum Failure { kAllocation, kAllocationsOn, kPackageRequest, kNode, kNodeLimit };
const char* const failure_names[] = {"allocation k alone", "allocations from k on",
                                     "package request k", "node k", "node limit k"};

// The allocations of this thread counted and refused, while armed.
std::optional<failure_injection::armed> refusal;

// Arms the failure at point k for a call on m.
void Arm(bddpp_manager& m, Failure how, int64_t k) {
  using failure_injection::failure;
  switch (how) {
    case kAllocation:
      refusal.emplace(failure{failure::at, k});
      break;
    case kAllocationsOn:
      refusal.emplace(failure{failure::from, k});
      break;
    case kPackageRequest:
      bdd_refuse_allocation(k);
      break;
    case kNode:
      bdd_refuse_node(m, k);
      break;
    case kNodeLimit:
      m.Bdd_gc();  // the table then holds live nodes alone
      m.Node_limit_for_function(k);
      break;
  }
}

// Disarms every failure; whether one happened at the armed point (the
// call reached it).
void Disarm(bddpp_manager& m) {
  refusal.reset();
  bdd_refuse_allocation(0);
  bdd_refuse_node(m, 0);
  m.Set_node_limit(0);
}

// ---------------------------------------------------------------------------
// Printers

const std::vector<const char*>& Printed_functions() {
  static const std::vector<const char*> texts = {
      "x0 and y0",
      "x0 xnor y0",
      "x0 and y0 or x1 and y1 or not x0 and x2",
      "(x0 or y0) and (x1 or not y1) and (x2 or y2 or not x0)",
      "x0 xor y0 xor x1",
  };
  return texts;
}

// The bound on covers of mode 2 and 3 of a manager whose printers step down.
constexpr int64_t kLevel2Bound = 6;

// A manager with the variables of the printed functions, and those
// functions.
struct Printing {
  // With steps_down, the printers step down to the mode-1 cover past a
  // small bound on the covers of mode 2 and 3.
  explicit Printing(bool steps_down = false) {
    if (steps_down) m.Set_cover_level_bounds(0, 0, kLevel2Bound, 0);
    for (const char* name : {"x0", "y0", "x1", "y1", "x2", "y2"}) m.New_var_last(name);
    for (const char* text : Printed_functions()) f.push_back(m.Parse_expression(text, nullptr));
  }
  bddpp_manager m;
  std::vector<bdd> f;
};

// The printer calls: to a text, and to a stream (which writes the disjoint
// cover as it is taken).
enum Printer { kToString, kToStream, kPrinters };

std::string Print(Printing& p, size_t function, int mode, Printer printer) {
  const bdd& f = p.f[function];
  if (printer == kToString) return p.m.Print_sop_to_String(" or ", " and ", "not ", "", f, mode);
  // a stream that cannot grow goes bad: the caller sees its failure as a
  // throw, and the sweep of the call goes on past it
  std::ostringstream out;
  out.exceptions(std::ios::badbit);
  p.m.Write_sop(out, " or ", " and ", "not ", "", f, "", "", mode);
  return out.str();
}

// What a fresh manager prints, by function, mode and printer.
std::vector<std::string> Fresh_texts(bool steps_down) {
  std::vector<std::string> texts;
  for (size_t g = 0; g < Printed_functions().size(); ++g)
    for (int mode = 0; mode < 4; ++mode)
      for (int printer = 0; printer < kPrinters; ++printer) {
        Printing fresh(steps_down);
        texts.push_back(Print(fresh, g, mode, Printer(printer)));
      }
  return texts;
}

// The printer calls that fail: a function (in Printed_functions), a mode
// and a printer. Every k of every way of failing is a fresh manager (a
// memo that has grown would not ask for memory where a fresh one does),
// and the sweeps of the larger covers run long: a few calls stand for the
// others.
struct Printer_case {
  size_t function;
  int mode;
  Printer printer;
  bool steps_down;  // the printers step down (see Printing)
};
const Printer_case printer_cases[] = {
    {0, 0, kToString, false}, {0, 0, kToStream, false}, {0, 1, kToString, false},
    {0, 1, kToStream, false}, {0, 2, kToString, false}, {0, 2, kToStream, false},
    {0, 3, kToString, false}, {1, 2, kToStream, false}, {2, 0, kToStream, false},
    {4, 1, kToString, false}, {2, 2, kToString, true},  {1, 3, kToStream, true},
};

// What a fresh manager prints: the function g in the mode, by the printer.
const std::string& Fresh_text(bool steps_down, size_t g, int mode, int printer) {
  static const std::vector<std::string> texts[2] = {Fresh_texts(false), Fresh_texts(true)};
  return texts[steps_down][(g * 4 + size_t(mode)) * kPrinters + size_t(printer)];
}

// The texts the sweeps compare with, and the cases that step down.
TEST(RefusedAllocations, FreshTexts) {
  EXPECT_EQ(Fresh_text(false, 1, 2, kToString), "x0 and y0 or not x0 and not y0");
  for (const Printer_case& c : printer_cases) {
    if (!c.steps_down) continue;
    Printing fresh(true);
    EXPECT_EQ(Print(fresh, c.function, c.mode, c.printer),
              Fresh_text(false, c.function, 1, c.printer));
    EXPECT_TRUE(fresh.m.Cover_stepped_down());
  }
}

class RefusedPrinterCall : public testing::TestWithParam<Printer_case> {};

// The printer call fails at each point k in turn, in each way, on a manager
// whose memo holds a cover printed before; then the function is printed
// again in every mode and every function in the mode of the call, and each
// gives the text a fresh manager gives.
TEST_P(RefusedPrinterCall, LaterPrintsMatchAFreshManager) {
  const Printer_case& c = GetParam();
  int64_t failures = 0;
  for (Failure how : {kAllocation, kAllocationsOn, kPackageRequest, kNode, kNodeLimit})
    for (int64_t k = 1;; ++k) {
      SCOPED_TRACE(std::string(failure_names[how]) + " = " + std::to_string(k));
      Printing p(c.steps_down);
      const size_t other = (c.function + 1) % Printed_functions().size();
      Print(p, other, c.mode, c.printer);
      Arm(p.m, how, k);
      bool failed = false;
      try {
        Print(p, c.function, c.mode, c.printer);
      } catch (const std::bad_alloc&) {
        failed = true;
      } catch (const bdd_node_limit_reached&) {
        failed = true;
      }
      Disarm(p.m);
      if (!failed) break;
      ++failures;
      for (size_t g = 0; g < Printed_functions().size(); ++g)
        for (int later = 0; later < 4; ++later)
          for (int by = 0; by < kPrinters; ++by)
            if (g == c.function || later == c.mode) {
              ASSERT_EQ(Print(p, g, later, Printer(by)), Fresh_text(c.steps_down, g, later, by))
                  << Printed_functions()[g] << " printed again at mode " << later;
            }
    }
  EXPECT_GT(failures, 3);
}

INSTANTIATE_TEST_SUITE_P(Printers, RefusedPrinterCall, testing::ValuesIn(printer_cases),
                         [](const testing::TestParamInfo<Printer_case>& info) {
                           const Printer_case& c = info.param;
                           return "function" + std::to_string(c.function) + "_mode" +
                                  std::to_string(c.mode) +
                                  (c.printer == kToString ? "_text" : "_stream") +
                                  (c.steps_down ? "_stepping_down" : "");
                         });

// ---------------------------------------------------------------------------
// The expression parser

// Each parse fails at each point k in turn, in each way (a name, a value,
// a function or a node refused): it frees what it made, so that after a
// collection the table holds the nodes it held, and the same text parsed
// again gives the function a fresh manager gives. (A value or a name left
// behind, or a grown parse stack, is a leak the sanitizers name.)
TEST(RefusedAllocations, FailedParsesLeaveNothingBehind) {
  const std::vector<std::string> texts = {
      "x0 and y0 or not (x1 xor y1) and x2",
      std::string(250, '(') + "x0 or y0 and not x1" + std::string(250, ')'),
      "<3> x0 and not y0 or x1 and y1 or x2 and y2 or not x0 and not y2",
  };
  int64_t failures = 0;
  for (const std::string& text : texts)
    for (Failure how : {kAllocation, kAllocationsOn, kPackageRequest, kNode, kNodeLimit}) {
      Printing fresh;
      int error = -5, priority = -5;
      const bdd expected = fresh.m.Parse_expression(text, &priority, &error);
      ASSERT_EQ(error, 0) << text;
      for (int64_t k = 1;; ++k) {
        SCOPED_TRACE(text.substr(0, 40) + ", " + failure_names[how] + " = " + std::to_string(k));
        Printing p;
        p.m.Bdd_gc();
        const size_t held = p.m.unique_table->Size();
        Arm(p.m, how, k);
        bool failed = false;
        try {
          p.m.Parse_expression(text, &priority, &error);
        } catch (const std::bad_alloc&) {
          failed = true;
        } catch (const bdd_node_limit_reached&) {
          failed = true;
        }
        Disarm(p.m);
        if (!failed) break;
        ++failures;
        p.m.Bdd_gc();
        ASSERT_EQ(p.m.unique_table->Size(), held);
        ASSERT_EQ(Bdd_isomorphe(&fresh.m, &p.m, p.m.Parse_expression(text, &priority, &error)),
                  expected);
        ASSERT_EQ(error, 0);
      }
    }
  EXPECT_GT(failures, 100);
}

}  // namespace

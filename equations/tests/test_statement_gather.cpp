// The gathering of an equation's statements: a stream lent to one call at
// a time, so that an emit that gathers in turn leaves the outer text whole.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "statement_gather.h"

TEST(StatementGather, AnEmitThatGathersInTurnKeepsTheOuterText) {
  std::unique_ptr<statement_gather::gathered, forest_scratch_free> kept;
  std::ostringstream out;
  Emit_gathered(kept, out, [&kept](std::ostream& o) {
    o << "a;";
    Emit_gathered(kept, o, [](std::ostream& inner) { inner << "b;"; });
    o << "c;";
  });
  EXPECT_EQ(out.str(), "a;b;c;");
  // the stream kept serves the next call, emptied first
  ASSERT_TRUE(kept);
  Emit_gathered(kept, out, [](std::ostream& o) { o << "d;"; });
  EXPECT_EQ(out.str(), "a;b;c;d;");
}

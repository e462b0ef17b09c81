// Counts that pass the ends of int64_t stay at them (no wrap, which the
// undefined-behaviour sanitizer would report).

#include "saturating.h"

#include <gtest/gtest.h>

namespace {

TEST(Saturating, HoldsAtTheEnds) {
  const int64_t most = saturating::kMost, least = saturating::kLeast;
  const int64_t cap = int64_t(1) << 62;
  struct row {
    int64_t got, expected;
  };
  const row rows[] = {
      {saturating::add(cap, cap), most},
      {saturating::add(most, 1), most},
      {saturating::add(least, -1), least},
      {saturating::add(cap, -cap), 0},
      {saturating::sub(least, 1), least},
      {saturating::sub(0, least), most},
      {saturating::sub(cap, 1), cap - 1},
      {saturating::mul(cap, 2), most},
      {saturating::mul(cap, -4), least},
      {saturating::mul(int64_t(1) << 31, int64_t(1) << 31), cap},
  };
  for (size_t k = 0; k < sizeof rows / sizeof rows[0]; ++k)
    EXPECT_EQ(rows[k].got, rows[k].expected) << "row " << k;
}

}  // namespace

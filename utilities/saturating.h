// saturating.h: arithmetic on counts that stops at the ends of int64_t
// instead of wrapping.
//
// A measure or a budget adds, multiplies and subtracts counts that may
// pass what 64 bits hold (the paths of a diagram, the nodes of a tree kept
// once per function). Signed overflow is undefined: every such sum goes
// through these, and a count at INT64_MAX stays there, which every bound
// refuses.
#ifndef SATURATING_H
#define SATURATING_H

#include <cstdint>
#include <limits>

namespace saturating {

constexpr int64_t kMost = std::numeric_limits<int64_t>::max();
constexpr int64_t kLeast = std::numeric_limits<int64_t>::min();

// a + b, held at the end of the range it passes
inline int64_t add(int64_t a, int64_t b) {
  int64_t sum;
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? kMost : kLeast;
  return sum;
}

// a - b, held at the end of the range it passes
inline int64_t sub(int64_t a, int64_t b) {
  int64_t difference;
  if (__builtin_sub_overflow(a, b, &difference)) return b < 0 ? kMost : kLeast;
  return difference;
}

// a * b, held at the end of the range it passes
inline int64_t mul(int64_t a, int64_t b) {
  int64_t product;
  if (__builtin_mul_overflow(a, b, &product)) return (a < 0) == (b < 0) ? kMost : kLeast;
  return product;
}

}  // namespace saturating

#endif

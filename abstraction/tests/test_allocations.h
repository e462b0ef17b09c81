// test_allocations.h: the replacement of operator new that the tests of
// this folder share (one per program): it counts the bytes asked for while
// counting is on, and refuses allocations on request, as if memory had run
// out.
#ifndef TEST_ALLOCATIONS_H
#define TEST_ALLOCATIONS_H

#include <atomic>
#include <cstdint>

namespace test_allocations {

// Bytes asked of operator new while counting is on.
extern std::atomic<bool> counting;
extern std::atomic<uint64_t> counted_bytes;

// From now on the count-th allocation through operator new on this thread
// (1: the next one) is refused, std::bad_alloc thrown (null for the
// nothrow forms), and with `onward` every one after it too; 0 refuses
// none.
void Refuse(int64_t count, bool onward = false);
// Whether an allocation was refused since the last call of Refuse.
bool Refused();

// Refuse(count, onward) for the life of the object, none refused after.
class refusal {
public:
  explicit refusal(int64_t count, bool onward = false) { Refuse(count, onward); }
  ~refusal() { Refuse(0); }
  refusal(const refusal&) = delete;
  refusal& operator=(const refusal&) = delete;
};

}  // namespace test_allocations

#endif

// test_allocations.cpp: the replacement of operator new of the tests.
#include "test_allocations.h"

#include <cstdlib>
#include <new>

namespace test_allocations {

std::atomic<bool> counting{false};
std::atomic<uint64_t> counted_bytes{0};

namespace {

// The allocations left before the one refused (0: none is), and whether
// the ones after it are refused too.
thread_local int64_t countdown = 0;
thread_local bool refuse_onward = false;
thread_local bool refused = false;

bool refuse_this_one() {
  if (countdown == 0) return false;
  if (countdown > 1) {
    --countdown;
    return false;
  }
  if (!refuse_onward) countdown = 0;
  refused = true;
  return true;
}

}  // namespace

void Refuse(int64_t count, bool onward) {
  countdown = count > 0 ? count : 0;
  refuse_onward = onward;
  refused = false;
}

bool Refused() { return refused; }

}  // namespace test_allocations

namespace {

// Null when the allocation is refused or malloc fails.
void* counted_allocation(size_t size) noexcept {
  using namespace test_allocations;
  if (refuse_this_one()) return nullptr;
  if (counting.load(std::memory_order_relaxed))
    counted_bytes.fetch_add(size, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}

}  // namespace

// Every plain form of operator new and delete is replaced (the aligned ones
// are left alone): what one takes from malloc, any of them frees.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
  if (void* p = counted_allocation(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size) {
  if (void* p = counted_allocation(size)) return p;
  throw std::bad_alloc();
}
void* operator new(size_t size, const std::nothrow_t&) noexcept { return counted_allocation(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  return counted_allocation(size);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

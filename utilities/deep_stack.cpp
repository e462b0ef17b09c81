// deep_stack.cpp: the stack bounds of a thread, and fresh stacks on which
// the thread goes on with a deep walk.
//
// A walk goes on on a fresh stack of the same thread (a context switch,
// not a thread of its own): the thread's locals, its locks and what the
// sanitizers know of it stay as they are. The stacks are kept for the
// thread's next deep walk, one of them at most.
#include "deep_stack.h"
#include "deep_stack_testing.h"
#include "out_of_memory.h"

#include <pthread.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <vector>

#include "thread_object.h"

#if defined(DEEP_STACK_ADDRESS_SANITIZER)
#include <sanitizer/common_interface_defs.h>
#endif
#if defined(DEEP_STACK_THREAD_SANITIZER)
#include <sanitizer/tsan_interface.h>
#endif

namespace deep_stack_detail {

__thread std::uintptr_t stack_floor = ~std::uintptr_t(0);

std::uintptr_t Learn_stack_floor() {
  std::uintptr_t low = 0;
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    void* address = nullptr;
    std::size_t size = 0;
    std::size_t guard = 0;
    if (pthread_attr_getstack(&attr, &address, &size) == 0) low = reinterpret_cast<std::uintptr_t>(address);
    if (pthread_attr_getguardsize(&attr, &guard) == 0) low += guard;
    pthread_attr_destroy(&attr);
  }
  if (low == 0) {
    // bounds unknown: take the room as none, so that a walk goes on on
    // stacks whose bounds are known
    low = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  } else {
    low += kStackReserve;
  }
#if defined(DEEP_STACK_THREAD_SANITIZER)
  const std::uintptr_t here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  if (here > kStackRoomLimit && low < here - kStackRoomLimit) low = here - kStackRoomLimit;
#endif
  stack_floor = low;
  return low;
}

namespace {

// A stack mapped for a walk, its lowest page left inaccessible.
struct Segment {
  void* base = nullptr;
  std::size_t bytes = 0;
};

std::size_t Page_bytes() {
  static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return page;
}

// The spare stack of the thread (its Thread_object), unmapped when the
// thread ends.
struct Spare {
  Segment kept;
  ~Spare() {
    if (kept.base) munmap(kept.base, kept.bytes);
  }
};

// A fresh stack: the spare one, else one newly mapped, smaller when the
// address space has no room for the usual size; std::bad_alloc when none
// can be had.
#ifdef WITH_TEST_SWITCHES
thread_local std::int64_t stacks_before_refusal = 0;  // see Refuse_fresh_stack
#endif

Segment Take_segment() {
#ifdef WITH_TEST_SWITCHES
  if (stacks_before_refusal > 0 && --stacks_before_refusal == 0) throw std::bad_alloc();
#endif
  Spare& spare = Thread_object<Spare>();
  if (spare.kept.base) {
    Segment s = spare.kept;
    spare.kept = Segment();
    return s;
  }
  if (Memory_request_refused()) throw std::bad_alloc();
  const std::size_t page = Page_bytes();
  const std::size_t fewest = 4 * kStackReserve;
  for (std::size_t bytes = kFreshStackBytes; bytes >= fewest; bytes /= 4) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (p == MAP_FAILED) continue;
    if (mprotect(p, page, PROT_NONE) != 0) {
      munmap(p, bytes);
      continue;
    }
    return Segment{p, bytes};
  }
  throw std::bad_alloc();
}

void Give_back(const Segment& s) {
  Spare& spare = Thread_object<Spare>();  // made when s was taken
  if (!spare.kept.base) {
    spare.kept = s;
    return;
  }
  munmap(s.base, s.bytes);
}

// What the context that starts on a fresh stack runs: set before the
// switch, read first thing there.
struct Hop {
  void (*body)(void*);
  void* context;
  Segment segment;
  ucontext_t caller;
  ucontext_t callee;
#if defined(DEEP_STACK_ADDRESS_SANITIZER)
  void* fake_stack = nullptr;
  const void* caller_bottom = nullptr;
  std::size_t caller_size = 0;
#endif
#if defined(DEEP_STACK_THREAD_SANITIZER)
  void* caller_fiber = nullptr;
  void* callee_fiber = nullptr;
#endif
};
thread_local Hop* starting_hop = nullptr;

void Start_on_segment() {
  Hop* hop = starting_hop;
#if defined(DEEP_STACK_ADDRESS_SANITIZER)
  __sanitizer_finish_switch_fiber(nullptr, &hop->caller_bottom, &hop->caller_size);
#endif
  stack_floor = reinterpret_cast<std::uintptr_t>(hop->segment.base) + Page_bytes() + kStackReserve;
#if defined(DEEP_STACK_THREAD_SANITIZER)
  const std::uintptr_t top = reinterpret_cast<std::uintptr_t>(hop->segment.base) + hop->segment.bytes;
  if (stack_floor < top - kStackRoomLimit) stack_floor = top - kStackRoomLimit;
#endif
  hop->body(hop->context);  // catches what the walk throws
#if defined(DEEP_STACK_ADDRESS_SANITIZER)
  __sanitizer_start_switch_fiber(nullptr, hop->caller_bottom, hop->caller_size);
#endif
#if defined(DEEP_STACK_THREAD_SANITIZER)
  __tsan_switch_to_fiber(hop->caller_fiber, 0);
#endif
  // The caller is resumed from here rather than by returning (uc_link):
  // the thread sanitizer counts the return of this function on the fiber
  // current when it runs, the caller's by then, and each walk that went on
  // on a fresh stack would take one entry off the caller's record of its
  // calls, until that record ran out (a crash inside the sanitizer).
  setcontext(&hop->caller);
}

}  // namespace

void Run_on_fresh_stack(void (*body)(void*), void* context) {
  Hop hop;
  hop.body = body;
  hop.context = context;
  // Whatever fails is thrown here, on the caller's stack, before the switch.
  hop.segment = Take_segment();
  if (getcontext(&hop.callee) != 0) {
    Give_back(hop.segment);
    throw std::bad_alloc();
  }
  hop.callee.uc_stack.ss_sp = hop.segment.base;
  hop.callee.uc_stack.ss_size = hop.segment.bytes;
  hop.callee.uc_link = &hop.caller;
  makecontext(&hop.callee, &Start_on_segment, 0);
  const std::uintptr_t floor = stack_floor;
  starting_hop = &hop;
#if defined(DEEP_STACK_THREAD_SANITIZER)
  hop.caller_fiber = __tsan_get_current_fiber();
  hop.callee_fiber = __tsan_create_fiber(0);
  __tsan_switch_to_fiber(hop.callee_fiber, 0);
#endif
#if defined(DEEP_STACK_ADDRESS_SANITIZER)
  __sanitizer_start_switch_fiber(&hop.fake_stack, hop.segment.base, hop.segment.bytes);
#endif
  swapcontext(&hop.caller, &hop.callee);
#if defined(DEEP_STACK_ADDRESS_SANITIZER)
  __sanitizer_finish_switch_fiber(hop.fake_stack, nullptr, nullptr);
#endif
#if defined(DEEP_STACK_THREAD_SANITIZER)
  __tsan_destroy_fiber(hop.callee_fiber);
#endif
  stack_floor = floor;
  Give_back(hop.segment);
}

}  // namespace deep_stack_detail

#ifdef WITH_TEST_SWITCHES
void Refuse_fresh_stack(std::int64_t count) { deep_stack_detail::stacks_before_refusal = count; }
#endif

// deep_stack.h: recursive walks whose depth follows the input, on as much
// stack as the depth they reach.
//
// A walk that recurses once per level of what it walks (a decision diagram
// over its variables, an expression tree, a chain of equations) needs stack
// in proportion to the depth it reaches, and a thread's stack is fixed (8 MB
// for the main thread by default). Each recursive step of such a walk asks
// Stack_short() before it goes one level down, which costs one comparison
// of its frame with the thread's floor; when the floor is reached, the step
// hands its own call to Continue_deeper, which runs it on a fresh stack of
// the same thread and hands back its result or its exception. The fresh
// stack has a floor of its own, so a very deep walk goes on over as many
// stacks as it needs; a shallow one never leaves the caller's stack, and
// no walk asks for more stack than the depth it reaches. When no stack can
// be had, Continue_deeper throws std::bad_alloc from the caller's stack,
// before any switch: the walk unwinds as from any failed allocation.
#ifndef DEEP_STACK_H
#define DEEP_STACK_H

#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>
#include <type_traits>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define DEEP_STACK_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DEEP_STACK_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define DEEP_STACK_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define DEEP_STACK_THREAD_SANITIZER 1
#endif
#endif

// Stack kept free below the floor: the frame of the step that finds the
// floor reached, what a step calls that does not recurse (the C library,
// streams, table growth) and signal handlers. The sanitizers' red zones
// make every frame several times larger. Under the thread sanitizer the
// BDD walks' frames are 150 to 300 bytes a level (1.2 to 1.8 times those
// of a plain build) and the deep walks of the tests reached some 6 KB below
// the floor, the fiber switch included: the plain reserve holds that ten
// times over. A larger one would leave no room at all on small threads:
// the sanitizer's state of each thread, some 130 KB, lies in the thread's
// stack, and a thread of 256 KB has some 125 KB of its own.
#if defined(DEEP_STACK_ADDRESS_SANITIZER)
constexpr std::size_t kStackReserve = std::size_t(128) << 10;
#else
constexpr std::size_t kStackReserve = std::size_t(64) << 10;
#endif

// The stack a walk goes on with when the one it runs on is used up. The
// thread sanitizer keeps a record of 65,536 calls for each thread and each
// stack switched to, which a longer chain of calls overruns: under it no
// stack offers more room than that many of the smallest frames (16 bytes)
// take, kStackRoomLimit, the thread's own stack included.
#if defined(DEEP_STACK_THREAD_SANITIZER)
constexpr std::size_t kStackRoomLimit = std::size_t(1) << 20;
constexpr std::size_t kFreshStackBytes = kStackRoomLimit + kStackReserve + (std::size_t(64) << 10);
#else
constexpr std::size_t kFreshStackBytes = std::size_t(64) << 20;
#endif

namespace deep_stack_detail {

// The lowest address of this thread's stack that a step may reach: its
// lowest usable address plus kStackReserve; all ones until the thread's
// first walk finds it (the first step then takes the slow path once).
extern __thread std::uintptr_t stack_floor;
std::uintptr_t Learn_stack_floor();

// Runs body(context) on a fresh stack of this thread; throws
// std::bad_alloc, body not run, when no stack (or no context to switch to
// it) can be had. body must not let an exception out.
void Run_on_fresh_stack(void (*body)(void*), void* context);

template <class F, class R>
struct Call {
  F* f;
  alignas(R) unsigned char result[sizeof(R)];
  std::exception_ptr error;
  static void Body(void* p) {
    Call* c = static_cast<Call*>(p);
    try {
      ::new (static_cast<void*>(c->result)) R((*c->f)());
    } catch (...) {
      c->error = std::current_exception();
    }
  }
};

template <class F>
struct Call<F, void> {
  F* f;
  std::exception_ptr error;
  static void Body(void* p) {
    Call* c = static_cast<Call*>(p);
    try {
      (*c->f)();
    } catch (...) {
      c->error = std::current_exception();
    }
  }
};

template <class F>
auto Run(F& f) -> decltype(f()) {
  using R = decltype(f());
  Call<F, R> call;
  call.f = &f;
  Run_on_fresh_stack(&Call<F, R>::Body, &call);
  if (call.error) std::rethrow_exception(call.error);
  if constexpr (!std::is_void_v<R>) {
    R* r = std::launder(reinterpret_cast<R*>(call.result));
    R value(std::move(*r));
    r->~R();
    return value;
  }
}

}  // namespace deep_stack_detail

// Whether the caller's frame has reached the thread's floor (or the floor
// is not known yet): a recursive step then calls itself through
// Continue_deeper instead of going down here.
inline bool Stack_short() {
  return __builtin_expect(reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) <
                              deep_stack_detail::stack_floor,
                          0);
}

// Bytes of stack left below the caller's frame, the reserve set apart.
inline std::size_t Stack_room() {
  std::uintptr_t floor = deep_stack_detail::stack_floor;
  if (__builtin_expect(floor == ~std::uintptr_t(0), 0)) floor = deep_stack_detail::Learn_stack_floor();
  const std::uintptr_t here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  return here > floor ? here - floor : 0;
}

// f(), the rest of a walk whose step found Stack_short(): here when the
// floor, now learnt, is not reached after all, else on a fresh stack.
template <class F>
__attribute__((noinline)) auto Continue_deeper(F&& f) -> decltype(f()) {
  if (Stack_room() > 0) return f();
  return deep_stack_detail::Run(f);
}

#endif

// deep_stack.h: recursive walks whose depth follows the input, run where
// the stack holds them.
//
// A walk that recurses once per level of what it walks (a decision diagram
// over its variables, an expression tree, a chain of equations) needs stack
// in proportion to that depth, and a thread's stack is fixed (8 MB for the
// main thread by default). Run_deep(levels, f) calls f in place when the
// calling thread has room for that many levels, which costs one comparison;
// otherwise it runs f on a new thread whose stack is sized from the levels,
// waits for it, and hands back its result or its exception. Nothing else
// runs meanwhile: the caller's data is used by one thread at a time. When no
// such thread can be had, the program ends with a message and status 1.
#ifndef DEEP_STACK_H
#define DEEP_STACK_H

#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>
#include <type_traits>
#include <utility>

// Stack that one level of a recursive walk may take, frames of the
// functions it calls at that level included: well above the largest frame
// of the walks that use it, as the sanitizers' red zones make them too.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kStackBytesPerLevel = 2048;
#else
constexpr std::size_t kStackBytesPerLevel = 512;
#endif

// Stack kept free beyond the levels: what the deepest level calls that does
// not recurse (the C library, streams, table growth), and signal handlers.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kStackReserve = std::size_t(1) << 20;
#else
constexpr std::size_t kStackReserve = std::size_t(256) << 10;
#endif

namespace deep_stack_detail {

// The lowest usable address of this thread's stack plus kStackReserve; 0
// until the thread first asks.
extern thread_local std::uintptr_t stack_floor;
std::uintptr_t Learn_stack_floor();

// Runs body(context) on a new thread with at least `bytes` of stack and
// waits for it; ends the program when no such thread can be had, unless
// `may_fail`: then returns false without running body.
bool Run_on_new_stack(std::size_t bytes, void (*body)(void*), void* context,
                      bool may_fail = false);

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

}  // namespace deep_stack_detail

// Bytes of stack left below the caller's frame, the reserve set apart.
inline std::size_t Stack_room() {
  std::uintptr_t floor = deep_stack_detail::stack_floor;
  if (__builtin_expect(floor == 0, 0)) floor = deep_stack_detail::Learn_stack_floor();
  const std::uintptr_t here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  return here > floor ? here - floor : 0;
}

// Whether the calling thread holds a walk of that many levels.
inline bool Stack_holds(std::size_t levels, std::size_t bytes_per_level = kStackBytesPerLevel) {
  return levels < Stack_room() / bytes_per_level;
}

// Whether the process's address space has a limit (RLIMIT_AS).
bool Address_space_limited();

// The stack a thread is given for a walk of that many levels.
std::size_t Stack_for_levels(std::size_t levels, std::size_t bytes_per_level);

namespace deep_stack_detail {
template <class F>
auto Run(std::size_t levels, F& f, std::size_t bytes_per_level, bool may_stay) -> decltype(f()) {
  using R = decltype(f());
  Call<F, R> call;
  call.f = &f;
  if (!Run_on_new_stack(Stack_for_levels(levels, bytes_per_level), &Call<F, R>::Body, &call,
                        may_stay))
    return f();
  if (call.error) std::rethrow_exception(call.error);
  if constexpr (!std::is_void_v<R>) {
    R* r = std::launder(reinterpret_cast<R*>(call.result));
    R value(std::move(*r));
    r->~R();
    return value;
  }
}
}  // namespace deep_stack_detail

// f(), on this thread when it holds `levels` levels of bytes_per_level,
// else on a thread of its own (see above).
template <class F>
auto Run_deep(std::size_t levels, F&& f, std::size_t bytes_per_level = kStackBytesPerLevel)
    -> decltype(f()) {
  if (__builtin_expect(Stack_holds(levels, bytes_per_level), 1)) return f();
  return deep_stack_detail::Run(levels, f, bytes_per_level, false);
}

// The same for a whole run whose walks guard themselves too: when the
// process's address space is limited (the stack would be taken from it), or
// no thread can be had, f() runs here.
template <class F>
auto Run_deep_if_free(std::size_t levels, F&& f,
                      std::size_t bytes_per_level = kStackBytesPerLevel) -> decltype(f()) {
  if (Stack_holds(levels, bytes_per_level) || Address_space_limited()) return f();
  return deep_stack_detail::Run(levels, f, bytes_per_level, true);
}

#endif

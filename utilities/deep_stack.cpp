// deep_stack.cpp: the stack bounds of a thread, and threads with a stack
// sized for a walk.
#include "deep_stack.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>

namespace deep_stack_detail {

thread_local std::uintptr_t stack_floor = 0;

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
    // bounds unknown: take the room as none, so that every deep walk gets
    // a thread of its own
    low = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  } else {
    low += kStackReserve;
  }
  stack_floor = low;
  return low;
}

namespace {

struct Start {
  void (*body)(void*);
  void* context;
};

void* Thread_main(void* p) {
  const Start* start = static_cast<const Start*>(p);
  start->body(start->context);
  return nullptr;
}

}  // namespace

bool Run_on_new_stack(std::size_t bytes, void (*body)(void*), void* context, bool may_fail) {
  Start start{body, context};
  pthread_attr_t attr;
  int error = pthread_attr_init(&attr);
  if (error == 0) {
    error = pthread_attr_setstacksize(&attr, bytes);
    pthread_t thread;
    if (error == 0) error = pthread_create(&thread, &attr, &Thread_main, &start);
    pthread_attr_destroy(&attr);
    if (error == 0) {
      error = pthread_join(thread, nullptr);
      if (error == 0) return true;
    }
  }
  if (may_fail) return false;
  std::cout.flush();
  std::fprintf(stderr, "out of memory: no stack of %zu MB for a walk that deep, run stopped!\n",
               bytes >> 20);
  std::exit(1);
}

}  // namespace deep_stack_detail

bool Address_space_limited() {
  struct rlimit limit;
  return getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
}

// Twice the levels: a walk may start another one (a copy its conjunctions)
// at its deepest level, and the second then finds room for its own levels
// where the first left it.
std::size_t Stack_for_levels(std::size_t levels, std::size_t bytes_per_level) {
  const std::size_t most = std::numeric_limits<std::size_t>::max() / 4;
  if (bytes_per_level != 0 && levels > (most - 4 * kStackReserve) / bytes_per_level) return most;
  std::size_t bytes = 2 * levels * bytes_per_level + 4 * kStackReserve;
  const std::size_t page = 1 << 16;
  bytes = (bytes + page - 1) & ~(page - 1);
  return bytes;
}

// out_of_memory.cpp: allocations and calls of the C library that run out of
// memory as operator new does.
#include "out_of_memory.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// What operator new does when the memory is not there: the handler, which
// ends the run or makes room, else std::bad_alloc.
void Run_out() {
  std::new_handler handler = std::get_new_handler();
  if (!handler) throw std::bad_alloc();
  handler();
}

}  // namespace

#ifdef WITH_TEST_SWITCHES
// Atomic: a request on another thread reads the old hook or the new one.
static std::atomic<Memory_request_hook> memory_request_hook{nullptr};

void Set_memory_request_hook(Memory_request_hook hook) { memory_request_hook.store(hook); }

bool Memory_request_refused() {
  const Memory_request_hook hook = memory_request_hook.load(std::memory_order_acquire);
  return hook && hook();
}
#endif

void* Allocate_or_run_out(std::size_t bytes) {
  if (bytes == 0) bytes = 1;
  for (;;) {
    if (void* p = Memory_request_refused() ? nullptr : std::malloc(bytes)) return p;
    Run_out();
  }
}

void* Reallocate_or_run_out(void* p, std::size_t bytes) {
  if (bytes == 0) bytes = 1;
  for (;;) {
    if (void* q = Memory_request_refused() ? nullptr : std::realloc(p, bytes)) return q;
    Run_out();
  }
}

void Free_allocated(void* p) { std::free(p); }

void Run_out_of_memory() {
  Run_out();
  throw std::bad_alloc();
}

// out_of_memory.cpp: allocations and calls of the C library that run out of
// memory as operator new does.
#include "out_of_memory.h"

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

void* Allocate_or_run_out(std::size_t bytes) {
  if (bytes == 0) bytes = 1;
  for (;;) {
    if (void* p = std::malloc(bytes)) return p;
    Run_out();
  }
}

void* Reallocate_or_run_out(void* p, std::size_t bytes) {
  if (bytes == 0) bytes = 1;
  for (;;) {
    if (void* q = std::realloc(p, bytes)) return q;
    Run_out();
  }
}

void Free_allocated(void* p) { std::free(p); }

void Run_out_of_memory() {
  Run_out();
  throw std::bad_alloc();
}

// out_of_memory.h: memory that runs out where operator new is not the one
// that finds it.
//
// A flex scanner or a bison parser takes its buffers and stacks with
// malloc and, when that fails, ends the program in its own way (flex with
// "out of dynamic memory in ..." and exit(2), bison with a syntax error
// that reads "memory exhausted"). Given these instead, a failure ends as
// one of operator new does: the program's new handler is called (ours end
// the run with their out-of-memory message, status 1 and no new file left)
// and, where none is set, std::bad_alloc is thrown.
#ifndef OUT_OF_MEMORY_H
#define OUT_OF_MEMORY_H

#include <cstddef>

// malloc(bytes), never a null pointer.
void* Allocate_or_run_out(std::size_t bytes);

// realloc(p, bytes), never a null pointer (p stays as it was when the
// handler throws).
void* Reallocate_or_run_out(void* p, std::size_t bytes);

// free(p).
void Free_allocated(void* p);

// What operator new does when the memory is not there, for a call of the
// C library that failed for want of it (errno ENOMEM, as when a stream's
// open cannot have its buffer): the program's new handler, which ends the
// run; std::bad_alloc where none is set or it returns.
[[noreturn]] void Run_out_of_memory();

// The one hook through which the tests make the libraries' own requests
// for memory fail (those that bypass operator new: malloc, realloc,
// aligned_alloc, mmap, mremap). In a build with the tests
// (WITH_TEST_SWITCHES, set with BUILD_TESTING) every such request asks
// Memory_request_refused first and fails as if memory had run out when it
// answers true, which the hook set last decides (none: false). A build
// without them asks nothing.
using Memory_request_hook = bool (*)();
void Set_memory_request_hook(Memory_request_hook hook);  // null: none
#ifdef WITH_TEST_SWITCHES
bool Memory_request_refused();
#else
inline bool Memory_request_refused() { return false; }
#endif

#endif

// generated_allocation.h: the allocations of the generated scanners and
// parsers.
//
// A flex scanner or a bison parser takes its buffers and stacks with
// malloc and, when that fails, ends the program in its own way (flex with
// "out of dynamic memory in ..." and exit(2), bison with a syntax error
// that reads "memory exhausted"). Given these instead, a failure ends as
// one of operator new does: the program's new handler is called (ours end
// the run with their out-of-memory message, status 1 and no new file left)
// and, where none is set, std::bad_alloc is thrown.
#ifndef GENERATED_ALLOCATION_H
#define GENERATED_ALLOCATION_H

#include <cstddef>

// malloc(bytes), never a null pointer.
void* Allocate_or_run_out(std::size_t bytes);

// realloc(p, bytes), never a null pointer (p stays as it was when the
// handler throws).
void* Reallocate_or_run_out(void* p, std::size_t bytes);

// free(p).
void Free_allocated(void* p);

#endif

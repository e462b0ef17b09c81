// heap_pages.h: the C library's heap on large pages.
#ifndef HEAP_PAGES_H
#define HEAP_PAGES_H

#include <cstddef>

// Grows the heap by `bytes` at once and asks the kernel to back that part
// with transparent huge pages, so that a run that fills tens of megabytes
// with small blocks takes a page fault per 2 MiB instead of per 4 KiB.
// Freed blocks then stay with the process (trimming is turned off up to
// that size). Does nothing where the kernel or the allocator cannot.
void Prepare_heap_on_huge_pages(std::size_t bytes);

#endif

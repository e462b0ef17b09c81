// heap_pages.h: transparent huge pages for large regions read at random,
// and the C library's heap on them.
#ifndef HEAP_PAGES_H
#define HEAP_PAGES_H

#include <cstddef>
#include <string>

// Asks the kernel to back [p, p + length), whole 2 MB pages read at random,
// with huge pages where it hands them out without making the program wait
// (see heap_pages.cpp), or refuses them where a fault would wait instead.
void Advise_huge_pages(void* p, std::size_t length);

// Gathers the pages of [p, p + length), whole 2 MB pages part of which are
// mapped already, into huge pages, contents unchanged, where the kernel has
// huge pages on at all: at once where its free lists hold them, so that the
// program waits for a copy of the pages and no more; elsewhere in the
// background (khugepaged), a fault there still taking a small page until
// the kernel comes to them.
void Gather_huge_pages(void* p, std::size_t length);

// Whether a region that asks nothing may get huge pages (they are "always"
// on): a region that must not take a whole huge page then refuses them.
bool Huge_pages_unasked();

// The bytes that the kernel's free lists hold in blocks of 2 MB and more,
// read from the text of /proc/buddyinfo (the DMA zone left out).
std::size_t Free_huge_bytes(const std::string& buddyinfo);

// Maps every page of [p, p + length) for writing in one call, where the
// kernel can (MADV_POPULATE_WRITE, Linux 5.14); elsewhere the pages are
// mapped as they are first written, one fault each: the same contents, only
// slower.
void Map_pages_now(void* p, std::size_t length);

// Grows the heap by `bytes` at once and asks the kernel to back that part
// with transparent huge pages, as Advise_huge_pages does, so that a run that
// fills tens of megabytes with small blocks takes a page fault per 2 MiB
// instead of per 4 KiB. The huge pages start at the first 2 MB boundary
// that the heap had not written yet: the part below it is kept by a block
// that nothing writes (address space only), so that the blocks asked next
// come from the huge pages. Freed blocks then stay with the process
// (trimming is turned off up to that size). Does nothing where the kernel
// or the allocator cannot: the set-up leans on the GNU C library's
// allocator (its tuning by mallopt, its heap grown by sbrk, the header it
// keeps before a block), and another allocator keeps its heap as it comes.
void Prepare_heap_on_huge_pages(std::size_t bytes);

#endif

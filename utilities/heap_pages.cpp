// heap_pages.cpp: the C library's heap on large pages.
#include "heap_pages.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

void Prepare_heap_on_huge_pages(std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  constexpr std::uintptr_t huge = std::uintptr_t(2) << 20;
  mallopt(M_TOP_PAD, static_cast<int>(bytes));
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * bytes));
  // A block larger than what the heap has left makes it grow by the pad.
  void* probe = std::malloc(std::size_t(1) << 20);
  if (!probe) return;
  const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(probe) + huge - 1) & ~(huge - 1);
  const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(sbrk(0)) & ~(huge - 1);
  // Only when the block lies in the heap that sbrk grows (another allocator
  // may have served it from elsewhere).
  if (end > start && end - start <= bytes + (std::uintptr_t(2) << 20))
    madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
  std::free(probe);
#else
  static_cast<void>(bytes);
#endif
}

#include <gtest/gtest.h>

#include "heap_pages.h"

#include <sys/mman.h>

#include <cstdint>

// Free 2 MB blocks as the kernel lists them: orders 9 (2 MB) and 10 (4 MB)
// count, smaller blocks and the DMA zone do not.
TEST(HeapPages, FreeHugeBlocksOfTheKernelsLists) {
  const std::string buddyinfo =
      "Node 0, zone      DMA      0      0      0      0      0      0      0      0      1      1 "
      "     3 \n"
      "Node 0, zone    DMA32     31     91     87     85     75     63     51     40     44      2 "
      "     5 \n"
      "Node 0, zone   Normal  38598  39535  22204  10366   5435   3725   2759   1826    980    526 "
      "  1843 \n"
      "Node 1, zone   Normal      0      0      0      0      0      0      0      0      0      1 "
      "\n";
  const size_t mb = size_t(1) << 20;
  EXPECT_EQ(Free_huge_bytes(buddyinfo), (2 + 5 * 2 + 526 + 1843 * 2 + 1) * 2 * mb);
  EXPECT_EQ(Free_huge_bytes(""), 0u);
  EXPECT_EQ(Free_huge_bytes("Node 0, zone Normal 7 7 7 7 7 7 7 7 7\ngarbage\n"), 0u);
}

// A region left to be gathered into huge pages keeps what its mapped pages
// hold and the rest zero, whether or not the kernel moves it meanwhile.
TEST(HeapPages, HugePagesLaterKeepTheContents) {
  const size_t huge = size_t(2) << 20;
  void* raw = mmap(nullptr, 2 * huge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(raw, MAP_FAILED);
  unsigned char* p = reinterpret_cast<unsigned char*>(
      (reinterpret_cast<uintptr_t>(raw) + huge - 1) & ~uintptr_t(huge - 1));
  madvise(p, huge, MADV_NOHUGEPAGE);
  const size_t written = huge / 4 + 123;
  for (size_t i = 0; i < written; ++i) p[i] = static_cast<unsigned char>(i * 7 + 1);
  Gather_huge_pages(p, huge);
  size_t wrong = 0;
  for (size_t i = 0; i < huge; ++i)
    wrong += p[i] != (i < written ? static_cast<unsigned char>(i * 7 + 1) : 0);
  EXPECT_EQ(wrong, 0u);
  munmap(raw, 2 * huge);
}

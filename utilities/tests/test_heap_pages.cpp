#include <gtest/gtest.h>

#include "heap_pages.h"

// Free 2 MB blocks as the kernel lists them: orders 9 (2 MB) and 10 (4 MB)
// count, smaller blocks and the DMA zone do not.
TEST(HeapPages, FreeHugeBlocksOfTheKernelsLists) {
  const std::string buddyinfo =
      "Node 0, zone      DMA      0      0      0      0      0      0      0      0      1      1      3 \n"
      "Node 0, zone    DMA32     31     91     87     85     75     63     51     40     44      2      5 \n"
      "Node 0, zone   Normal  38598  39535  22204  10366   5435   3725   2759   1826    980    526   1843 \n"
      "Node 1, zone   Normal      0      0      0      0      0      0      0      0      0      1 \n";
  const size_t mb = size_t(1) << 20;
  EXPECT_EQ(Free_huge_bytes(buddyinfo), (2 + 5 * 2 + 526 + 1843 * 2 + 1) * 2 * mb);
  EXPECT_EQ(Free_huge_bytes(""), 0u);
  EXPECT_EQ(Free_huge_bytes("Node 0, zone Normal 7 7 7 7 7 7 7 7 7\ngarbage\n"), 0u);
}

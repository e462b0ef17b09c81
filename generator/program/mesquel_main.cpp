// The mesquel program.
#include <malloc.h>

#include "heap_pages.h"
#include "mesquel.h"

int main(int argc, char** argv) {
  // The targets are built one after the other, each in texts of several
  // megabytes: blocks that one target frees stay with the process for the
  // next one, instead of going back to the system and being paged in again,
  // and the heap they come from lies on huge pages.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  Prepare_heap_on_huge_pages(std::size_t(128) << 20);
  return mesquel_main(argc, argv);
}

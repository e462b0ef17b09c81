// The mesquel program.
#include <malloc.h>

#include <new>

#include "heap_pages.h"
#include "mesquel.h"

namespace {

void out_of_memory() { mesquel_out_of_memory(); }

}  // namespace

int main(int argc, char** argv) {
  // operator new calls the handler instead of throwing; the BDD tables,
  // which map their large blocks themselves, throw std::bad_alloc.
  std::set_new_handler(out_of_memory);
  // The targets are built one after the other, each in texts of several
  // megabytes: blocks that one target frees stay with the process for the
  // next one, instead of going back to the system and being paged in again,
  // and the heap they come from lies on huge pages.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  Prepare_heap_on_huge_pages(std::size_t(128) << 20);
  try {
    return mesquel_main(argc, argv);
  } catch (const std::bad_alloc&) {
    mesquel_out_of_memory();
  }
}

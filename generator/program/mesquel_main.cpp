// The mesquel program.
#include <malloc.h>

#include <filesystem>
#include <new>
#include <string>

#include "deep_stack.h"

#include "heap_pages.h"
#include "mesquel.h"

namespace {

void out_of_memory() { mesquel_out_of_memory(); }

// Levels that the walks of a run may go down: no more than the bytes of
// its input (a name, a literal or an operator takes one at least), so the
// run gets that much stack (see deep_stack.h). Under an address-space
// limit it keeps the thread's own, and its walks take what they need.
std::size_t Input_levels(int argc, char** argv) {
  if (argc <= 1) return 0;
  std::error_code error;
  const auto bytes = std::filesystem::file_size(std::string(argv[1]) + ".blif", error);
  return error ? 0 : static_cast<std::size_t>(bytes);
}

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
    return Run_deep_if_free(Input_levels(argc, argv), [&] { return mesquel_main(argc, argv); });
  } catch (const std::bad_alloc&) {
    mesquel_out_of_memory();
  }
}

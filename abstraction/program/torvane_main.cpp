// The torvane program.
#if __has_include(<malloc.h>)
#include <malloc.h>
#endif
#include <unistd.h>

#include <exception>
#include <iostream>
#include <new>

#include "file_sink.h"
#include "process_outputs.h"
#include "torvane.h"

namespace {

// Memory ran out, wherever that was: the run ends with a message and status
// 1, and the new files being written (the log, the target) are removed.
// Nothing here asks for memory; what the standard output holds so far is
// written out.
[[noreturn]] void out_of_memory() {
  std::cout.flush();
  end_run_out_of_memory("torvane: out of memory, run stopped!\n");
}

}  // namespace

int main(int argc, char** argv) {
  // no output takes a standard stream's descriptor; a signal, a file size
  // limit or the memory running out leaves no new file behind
  prepare_process_outputs();
  // operator new calls the handler instead of throwing; the BDD tables,
  // which map their large blocks themselves, throw std::bad_alloc.
  std::set_new_handler(out_of_memory);
  // A run frees many small blocks (BDD temporaries, supports, texts) among
  // the guards it keeps. The C library's fast bins hold such blocks apart
  // until a large request merges them all at once, and on a heap of tens
  // of megabytes those merges take a share of the time of a large run
  // that grows with the run. Without fast bins a freed
  // block is merged at once (the per-thread cache still serves small
  // requests).
#ifdef M_MXFAST  // the GNU C library's allocator
  mallopt(M_MXFAST, 0);
#endif
  int status = 1;
  try {
    status = torvane_main(argc, argv);
  } catch (const std::bad_alloc&) {
    out_of_memory();
  } catch (const std::exception& error) {
    // the file being written went with the stack
    std::cout.flush();
    std::cerr << "torvane: " << error.what() << ", run stopped!" << std::endl;
  } catch (...) {
    std::cout.flush();
    std::cerr << "torvane: unexpected error, run stopped!" << std::endl;
  }
  // the constraints listed on the standard output are part of the result
  if (!standard_streams_written("torvane")) status = 1;
  return status;
}

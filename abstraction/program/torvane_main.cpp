// The torvane program.
#include <unistd.h>

#include <iostream>
#include <new>

#include "torvane.h"

namespace {

// Memory ran out, wherever that was: the run ends with a message and status
// 1. Nothing here asks for memory; what the standard output holds so far is
// written out.
[[noreturn]] void out_of_memory() {
  static const char message[] = "torvane: out of memory, run stopped!\n";
  std::cout.flush();
  const ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
  static_cast<void>(written);
  _exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  // operator new calls the handler instead of throwing; the BDD tables,
  // which map their large blocks themselves, throw std::bad_alloc.
  std::set_new_handler(out_of_memory);
  try {
    return torvane_main(argc, argv);
  } catch (const std::bad_alloc&) {
    out_of_memory();
  }
}

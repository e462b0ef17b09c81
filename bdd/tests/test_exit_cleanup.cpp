// The package's fatal errors end the program with their message and status
// 1; the new files that the program was writing go with it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "bddpp.h"
#include "file_sink.h"
#include "process_outputs.h"

namespace {

// Opens a file_sink in the folder, with some text in its new file, then
// calls the package in a way that ends the program.
[[noreturn]] void Exit_with_a_sink_open(const std::filesystem::path& dir) {
  prepare_process_outputs();
  file_sink out;
  if (!out.open((dir / "target").string())) std::_Exit(3);
  out << "some text" << std::flush;
  bddpp_manager m;
  m.Bdd_then(m.Bdd_one());  // a constant has no top variable: a fatal error
  std::_Exit(4);
}

TEST(ExitCleanup, FatalErrorWithASinkOpenLeavesNoNewFile) {
  const std::filesystem::path dir =
      std::filesystem::path(::testing::TempDir()) / ("exit_cleanup_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  EXPECT_EXIT(Exit_with_a_sink_open(dir), ::testing::ExitedWithCode(1),
              "ERROR in Bdd_then\\(\\): calling with a tautologic function!");
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    left.push_back(entry.path().filename().string());
  EXPECT_TRUE(left.empty()) << left.front();
  std::filesystem::remove_all(dir);
}

}  // namespace

// Walks run where the stack holds them: in place when it does, on a thread
// of their own otherwise, with their result or exception handed back.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>

#include "deep_stack.h"

namespace {

// A walk of `levels` frames that each keep a buffer live across the call
// below, so that the frames cannot be folded away.
std::uint64_t Descend(std::uint64_t levels) {
  volatile char buffer[200];
  buffer[0] = static_cast<char>(levels);
  if (levels == 0) return 0;
  const std::uint64_t below = Descend(levels - 1);
  return below + 1 + static_cast<std::uint64_t>(buffer[0] != static_cast<char>(levels));
}

}  // namespace

TEST(DeepStack, RoomIsMeasuredFromTheThreadsOwnStack) {
  const std::size_t room = Stack_room();
  EXPECT_GT(room, std::size_t(0));
  EXPECT_TRUE(Stack_holds(10));
  EXPECT_FALSE(Stack_holds(room / kStackBytesPerLevel + 1));
  // a thread knows its own stack, not the one of the thread that asked first
  std::size_t other = 0;
  std::thread([&] { other = Stack_room(); }).join();
  EXPECT_GT(other, std::size_t(0));
  EXPECT_GE(Stack_for_levels(1000000, kStackBytesPerLevel), 1000000 * kStackBytesPerLevel);
}

TEST(DeepStack, WalksDeeperThanTheStackRunOnAThreadOfTheirOwn) {
  // 200,000 levels of some 250 bytes: far past the 8 MB of a main stack
  const std::uint64_t levels = 200000;
  EXPECT_FALSE(Stack_holds(levels));
  const std::uint64_t depth = Run_deep(levels, [&] { return Descend(levels); });
  EXPECT_EQ(depth, levels);
  // a shallow walk runs in place
  const std::thread::id caller = std::this_thread::get_id();
  EXPECT_EQ(Run_deep(10, [] { return std::this_thread::get_id(); }), caller);
  EXPECT_NE(Run_deep(levels, [] { return std::this_thread::get_id(); }), caller);
  // values that own memory, and walks that return nothing
  EXPECT_EQ(Run_deep(levels, [] { return std::string(1000, 'x'); }), std::string(1000, 'x'));
  int calls = 0;
  Run_deep(levels, [&] { ++calls; });
  EXPECT_EQ(calls, 1);
}

TEST(DeepStack, ExceptionsComeBackToTheCaller) {
  const std::uint64_t levels = 200000;
  EXPECT_THROW(Run_deep(levels, []() -> int { throw std::runtime_error("deep"); }),
               std::runtime_error);
  try {
    Run_deep(levels, [] { throw std::out_of_range("deep walk"); });
    FAIL() << "no exception";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "deep walk");
  }
}

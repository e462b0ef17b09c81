// Walks go on on fresh stacks where the one they run on is used up: in
// place while it holds them, with their result or exception handed back,
// on the same thread, and over as many stacks as their depth needs.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>

#include "deep_stack.h"
#include "on_thread.h"

namespace {

// A walk of `levels` guarded steps that each keep a buffer live across the
// call below, so that the frames cannot be folded away; `hops` counts the
// steps that went on on a fresh stack.
struct Descent {
  std::uint64_t hops = 0;
  std::uintptr_t lowest = ~std::uintptr_t(0);

  std::uint64_t Down(std::uint64_t levels) {
    volatile char buffer[200];
    buffer[0] = static_cast<char>(levels);
    if (levels == 0) return 0;
    if (Stack_short()) {
      ++hops;
      return Continue_deeper([&] { return Down(levels); });
    }
    const std::uintptr_t here = reinterpret_cast<std::uintptr_t>(&buffer[0]);
    if (here < lowest) lowest = here;
    const std::uint64_t below = Down(levels - 1);
    return below + 1 + static_cast<std::uint64_t>(buffer[0] != static_cast<char>(levels));
  }

  // Throws at the bottom.
  std::uint64_t Fail(std::uint64_t levels) {
    volatile char buffer[200];
    buffer[0] = 0;
    if (levels == 0) throw std::out_of_range("deep walk");
    if (Stack_short()) return Continue_deeper([&] { return Fail(levels); });
    return Fail(levels - 1) + static_cast<std::uint64_t>(buffer[0]);
  }
};


}  // namespace

TEST(DeepStack, RoomIsMeasuredFromTheThreadsOwnStack) {
  const std::size_t room = Stack_room();
  EXPECT_GT(room, std::size_t(0));
  // a thread knows its own stack, not the one of the thread that asked first
  std::size_t other = 0;
  ASSERT_TRUE(On_thread(std::size_t(256) << 10, [&] { other = Stack_room(); }));
  EXPECT_GT(other, std::size_t(64) << 10);
  EXPECT_LT(other, std::size_t(256) << 10);
}

TEST(DeepStack, ShallowWalksStayInPlace) {
  Stack_room();  // the floor learnt: the first step past it would take it for reached
  Descent d;
  EXPECT_EQ(d.Down(100), 100u);
  EXPECT_EQ(d.hops, 0u);
  ASSERT_TRUE(On_thread(std::size_t(256) << 10, [&] {
    Stack_room();
    Descent small;
    EXPECT_EQ(small.Down(100), 100u);
    EXPECT_EQ(small.hops, 0u);
  }));
}

TEST(DeepStack, DeepWalksGoOnOnFreshStacksOfTheSameThread) {
  // 200,000 levels of some 250 bytes: far past the 8 MB of a main stack,
  // and past one fresh stack too
  const std::uint64_t levels = 200000;
  Descent d;
  const std::thread::id caller = std::this_thread::get_id();
  std::thread::id at_bottom;
  EXPECT_EQ(d.Down(levels), levels);
  EXPECT_GE(d.hops, 1u);
  // the same on a small thread, which hops at once
  ASSERT_TRUE(On_thread(std::size_t(256) << 10, [&] {
    Descent small;
    EXPECT_EQ(small.Down(levels), levels);
    EXPECT_GE(small.hops, 1u);
  }));
  // the thread's locals are the caller's: the walk stays on its thread
  struct Probe {
    std::thread::id seen;
    void Down(int levels) {
      volatile char buffer[2000];
      buffer[0] = 0;
      if (levels == 0) {
        seen = std::this_thread::get_id();
        return;
      }
      if (Stack_short()) return Continue_deeper([&] { Down(levels); });
      Down(levels - 1 + buffer[0]);
    }
  } probe;
  probe.Down(20000);
  at_bottom = probe.seen;
  EXPECT_EQ(at_bottom, caller);
  // the stack the caller resumes on is its own: its room is as before
  const std::size_t room = Stack_room();
  EXPECT_EQ(d.Down(levels), levels);
  EXPECT_EQ(Stack_room(), room);
}

TEST(DeepStack, ExceptionsComeBackToTheCaller) {
  Descent d;
  try {
    d.Fail(200000);
    FAIL() << "no exception";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "deep walk");
  }
  // and the stacks are usable again afterwards
  EXPECT_EQ(d.Down(200000), 200000u);
}

// The memory a run may count on and the nodes one function may keep.
#include <gtest/gtest.h>

#include <cstdlib>

#include "memory_room.h"

// The bound follows the room between a floor and a ceiling; the
// environment's value, when a positive number, replaces it.
TEST(MemoryRoom, NodeBoundFollowsTheRoom) {
  unsetenv("TORVANE_MESQUEL_NODE_BOUND");
  EXPECT_GT(Memory_room_bytes(), 0u);
  const int64_t small = Function_node_bound(uint64_t(256) << 20);
  const int64_t middle = Function_node_bound(uint64_t(24) << 30);
  const int64_t large = Function_node_bound(uint64_t(1) << 40);
  EXPECT_LE(small, middle);
  EXPECT_LT(middle, large);
  EXPECT_GE(small, int64_t(100000)) << "every ISCAS'89 function keeps fewer";
  EXPECT_EQ(large, Function_node_bound(uint64_t(1) << 50)) << "a ceiling";
  EXPECT_EQ(Function_node_bound(), Function_node_bound(Memory_room_bytes()));

  struct env_case {
    const char* value;
    bool replaces;
  };
  for (const env_case c : {env_case{"1234", true}, env_case{"0", false}, env_case{"-5", false},
                           env_case{"12x", false}, env_case{"", false}}) {
    setenv("TORVANE_MESQUEL_NODE_BOUND", c.value, 1);
    EXPECT_EQ(Function_node_bound(uint64_t(24) << 30), c.replaces ? 1234 : middle) << c.value;
  }
  unsetenv("TORVANE_MESQUEL_NODE_BOUND");
}

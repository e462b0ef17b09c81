// memory_room.cpp: the memory a run may count on and the nodes one function
// may keep.
#include "memory_room.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace {

// What one kept node costs with what goes with it: the node itself, its
// share of the unique table and of the computed table, the memos of the
// walks over it and the free room of the pools.
constexpr uint64_t bytes_per_kept_node = 96;
// One function may take this share of the room: building a function of
// that size already takes seconds (a few million nodes a second are made,
// most of them left behind), and the forest, the other functions and the
// texts of the targets need the rest.
constexpr uint64_t room_share = 256;
// Whatever the room, a function of a quarter of a million nodes is allowed
// (the largest function of the ISCAS'89 netlists keeps under 100,000), and
// none of more than four million.
constexpr int64_t fewest_nodes = int64_t(1) << 18;
constexpr int64_t most_nodes = int64_t(1) << 22;

}  // namespace

uint64_t Memory_room_bytes() {
  uint64_t room = 0;
  struct rlimit limit;
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    room = static_cast<uint64_t>(limit.rlim_cur);
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  if (pages > 0 && page_size > 0) {
    const uint64_t physical = static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_size);
    room = room == 0 ? physical : std::min(room, physical);
  }
  return room;
}

int64_t Function_node_bound(uint64_t room_bytes) {
  if (const char* set = std::getenv("TORVANE_MESQUEL_NODE_BOUND")) {
    char* end = nullptr;
    const long long value = std::strtoll(set, &end, 10);
    if (end != set && *end == '\0' && value > 0) return static_cast<int64_t>(value);
  }
  if (room_bytes == 0) room_bytes = Memory_room_bytes();
  if (room_bytes == 0) return most_nodes;
  const uint64_t nodes = room_bytes / room_share / bytes_per_kept_node;
  return std::clamp<int64_t>(static_cast<int64_t>(std::min<uint64_t>(nodes, uint64_t(1) << 40)),
                             fewest_nodes, most_nodes);
}

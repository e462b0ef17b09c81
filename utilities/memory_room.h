// memory_room.h: how much memory a run may count on, and how many BDD nodes
// one function may keep within it.
#ifndef MEMORY_ROOM_H
#define MEMORY_ROOM_H

#include <cstdint>
#include <string>

// The bytes of memory this process may count on: the least of its
// address-space limit (RLIMIT_AS), its control group's memory limit and
// the machine's physical memory, of those that are set; 0 when none can be
// read.
uint64_t Memory_room_bytes();

// The memory limit of the control group this process belongs to, and of
// the groups above it, the least of them: cgroup v2's memory.max or v1's
// memory.limit_in_bytes, found through /proc/self/cgroup and the mounts of
// /proc/self/mountinfo, all read below `root` (the file system's root; a
// test gives a folder of its own). 0 when no limit is set or none can be
// read.
uint64_t Control_group_memory_limit(const std::string& root = "/");

// The nodes one function (a netlist's cover, a guard's diagram) may keep
// while it is built, for a room of `room_bytes` (0: what Memory_room_bytes
// gives): a share of the room, counted at what a kept node costs with the
// tables and caches around it, within a floor and a ceiling. A function past
// it is refused with a message instead of running on until the kernel ends
// the process. The environment variable TORVANE_MESQUEL_NODE_BOUND, when it
// holds a positive number, replaces the bound (tests set it small).
int64_t Function_node_bound(uint64_t room_bytes = 0);

#endif

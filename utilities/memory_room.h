// memory_room.h: how much memory a run may count on, and how many BDD nodes
// one function may keep within it.
#ifndef MEMORY_ROOM_H
#define MEMORY_ROOM_H

#include <cstdint>

// The bytes of memory this process may count on: its address-space limit
// (RLIMIT_AS) when one is set, else the machine's physical memory; 0 when
// neither can be read.
uint64_t Memory_room_bytes();

// The nodes one function (a netlist's cover, a guard's diagram) may keep
// while it is built, for a room of `room_bytes` (0: what Memory_room_bytes
// gives): a share of the room, counted at what a kept node costs with the
// tables and caches around it, within a floor and a ceiling. A function past
// it is refused with a message instead of running on until the kernel ends
// the process. The environment variable TORVANE_MESQUEL_NODE_BOUND, when it
// holds a positive number, replaces the bound (tests set it small).
int64_t Function_node_bound(uint64_t room_bytes = 0);

#endif

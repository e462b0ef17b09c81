// memory_room.cpp: the memory a run may count on and the nodes one function
// may keep.
#include "memory_room.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// What one kept node costs with what goes with it: the node itself, its
// share of the unique table and of the computed table, the memos of the
// walks over it and the free room of the pools.
constexpr uint64_t bytes_per_kept_node = 96;
// One function may take this share of the room: building a function of
// that size is already long work (most of the nodes made are left
// behind), and the forest, the other functions and the texts of the
// targets need the rest.
constexpr uint64_t room_share = 256;
// Whatever the room, a function of a quarter of a million nodes is allowed
// (the largest function of the ISCAS'89 netlists keeps under 100,000), and
// none of more than four million.
constexpr int64_t fewest_nodes = int64_t(1) << 18;
constexpr int64_t most_nodes = int64_t(1) << 22;

// The first line of a file; empty when it cannot be read.
std::string First_line(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  if (in) std::getline(in, line);
  return line;
}

// A limit read from a control group's file: a number of bytes, "max" or
// the largest page-aligned value for none (0).
uint64_t Limit_of(const std::string& text) {
  if (text.empty() || text[0] < '0' || text[0] > '9') return 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
  if (end == text.c_str() || value >= (1ull << 62)) return 0;
  return static_cast<uint64_t>(value);
}

// Whether a comma-separated list holds `item`.
bool Lists(const std::string& list, const std::string& item) {
  std::istringstream in(list);
  std::string each;
  while (std::getline(in, each, ','))
    if (each == item) return true;
  return false;
}

// A path field of /proc/self/mountinfo as the path it stands for: the
// kernel writes a blank, a tab, a line end and a backslash in a path as
// "\040", "\011", "\012" and "\134". Any byte written so (a backslash and
// three octal digits, 000 to 377) is decoded; another backslash stays.
std::string Mountinfo_path(const std::string& field) {
  const auto digit = [&field](size_t at, char last) {
    return at < field.size() && field[at] >= '0' && field[at] <= last;
  };
  std::string path;
  path.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && digit(i + 1, '3') && digit(i + 2, '7') && digit(i + 3, '7')) {
      const int code = (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
      path.push_back(static_cast<char>(code));
      i += 3;
    } else {
      path.push_back(field[i]);
    }
  }
  return path;
}

// The least limit in `file` of the group at `group` (a path in the
// hierarchy) and of those above it, within a mount of that hierarchy whose
// root is `mount_root`, mounted at `mount_point`.
uint64_t Least_limit(const std::string& root, const std::string& mount_root,
                     const std::string& mount_point, std::string group, const std::string& file) {
  const std::string base = mount_root == "/" ? std::string() : mount_root;
  if (group.compare(0, base.size(), base) != 0) return 0;
  if (group.size() > base.size() && group[base.size()] != '/') return 0;
  uint64_t least = 0;
  for (;;) {
    const std::string path = root + mount_point + group.substr(base.size()) + "/" + file;
    const uint64_t limit = Limit_of(First_line(path));
    if (limit != 0) least = least == 0 ? limit : std::min(least, limit);
    if (group.size() <= base.size()) break;
    group.erase(group.rfind('/'));
  }
  return least;
}

}  // namespace

uint64_t Control_group_memory_limit(const std::string& root_folder) {
  const std::string root = root_folder == "/" ? std::string() : root_folder;
  // the group of each hierarchy: "0::path" for v2, "n:memory,...:path" for v1
  std::string v2_group, v1_group;
  bool has_v2 = false, has_v1 = false;
  {
    std::ifstream in(root + "/proc/self/cgroup");
    std::string line;
    while (std::getline(in, line)) {
      const size_t first = line.find(':');
      const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
      if (second == std::string::npos) continue;
      const std::string controllers = line.substr(first + 1, second - first - 1);
      std::string path = line.substr(second + 1);
      if (path.size() > 1 && path.back() == '/') path.pop_back();
      if (path == "/") path.clear();
      if (line.compare(0, first, "0") == 0 && controllers.empty()) {
        v2_group = path;
        has_v2 = true;
      } else if (Lists(controllers, "memory")) {
        v1_group = path;
        has_v1 = true;
      }
    }
  }
  if (!has_v2 && !has_v1) return 0;
  // the mounts: "id parent dev root point options [tags] - type source super",
  // the root and the point with their octal escapes
  uint64_t least = 0;
  std::ifstream in(root + "/proc/self/mountinfo");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string id, parent, device, mount_root, point, word;
    if (!(fields >> id >> parent >> device >> mount_root >> point)) continue;
    while (fields >> word && word != "-") {
    }
    std::string type, source, super;
    if (!(fields >> type >> source >> super)) continue;
    mount_root = Mountinfo_path(mount_root);
    point = Mountinfo_path(point);
    if (point == "/") point.clear();
    uint64_t limit = 0;
    if (type == "cgroup2" && has_v2)
      limit = Least_limit(root, mount_root, point, v2_group, "memory.max");
    else if (type == "cgroup" && has_v1 && Lists(super, "memory"))
      limit = Least_limit(root, mount_root, point, v1_group, "memory.limit_in_bytes");
    if (limit != 0) least = least == 0 ? limit : std::min(least, limit);
  }
  return least;
}

uint64_t Memory_room_bytes() {
  uint64_t room = 0;
  struct rlimit limit;
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    room = static_cast<uint64_t>(limit.rlim_cur);
  if (const uint64_t group = Control_group_memory_limit())
    room = room == 0 ? group : std::min(room, group);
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

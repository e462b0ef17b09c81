// The memory a run may count on and the nodes one function may keep.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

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

namespace {

// A fake root: the files a control group's limit is read from.
struct Fake_root {
  std::string path;
  Fake_root() {
    char name[] = "/tmp/memory_room_XXXXXX";
    path = mkdtemp(name);
  }
  ~Fake_root() { std::filesystem::remove_all(path); }
  void Write(const std::string& file, const std::string& text) const {
    const std::filesystem::path at = path + file;
    std::filesystem::create_directories(at.parent_path());
    std::ofstream(at) << text;
  }
};

}  // namespace

// The limit of the process's own group, found through its hierarchy's
// mount; the least of it and its ancestors'; none for "max", v1's
// unlimited value, a hierarchy not mounted or no files at all.
TEST(MemoryRoom, ControlGroupLimitIsReadThroughTheMounts) {
  const std::string v2_mount = "41 31 0:38 / /sys/fs/cgroup rw,relatime shared:9 - cgroup2 cgroup2 rw\n";
  const std::string v1_mount =
      "35 31 0:32 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory\n"
      "32 31 0:29 / /sys/fs/cgroup/cpu rw,relatime - cgroup cgroup rw,cpu\n";
  const std::string v1_unlimited = "9223372036854771712\n";
  struct group_case {
    const char* name;
    std::string cgroup, mountinfo;
    std::vector<std::pair<std::string, std::string>> files;
    uint64_t limit;
  };
  const std::vector<group_case> cases = {
      {"v2", "0::/jobs/run\n", v2_mount, {{"/sys/fs/cgroup/jobs/run/memory.max", "1073741824\n"}}, 1u << 30},
      {"v2 max", "0::/jobs/run\n", v2_mount, {{"/sys/fs/cgroup/jobs/run/memory.max", "max\n"}}, 0},
      {"v2 parent", "0::/jobs/run\n", v2_mount,
       {{"/sys/fs/cgroup/jobs/run/memory.max", "max\n"}, {"/sys/fs/cgroup/jobs/memory.max", "5000000\n"}},
       5000000},
      {"v1", "4:memory:/box/a\n3:cpu:/\n", v1_mount,
       {{"/sys/fs/cgroup/memory/box/a/memory.limit_in_bytes", "200000000\n"},
        {"/sys/fs/cgroup/memory/memory.limit_in_bytes", v1_unlimited},
        {"/sys/fs/cgroup/cpu/box/a/memory.limit_in_bytes", "1000\n"}},
       200000000},
      {"v1 unlimited", "4:memory:/box/a\n", v1_mount,
       {{"/sys/fs/cgroup/memory/box/a/memory.limit_in_bytes", v1_unlimited}}, 0},
      {"v1 among controllers", "4:cpu,memory:/\n",
       "35 31 0:32 / /sys/fs/cgroup/x rw - cgroup cgroup rw,cpu,memory\n",
       {{"/sys/fs/cgroup/x/memory.limit_in_bytes", "300000000\n"}}, 300000000},
      // a container's mount shows its own group as the hierarchy's root
      {"mount root", "0::/jobs/run\n", "41 31 0:38 /jobs/run /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n",
       {{"/sys/fs/cgroup/memory.max", "700000000\n"}, {"/sys/fs/cgroup/jobs/run/memory.max", "1\n"}},
       700000000},
      {"not mounted", "0::/jobs/run\n", v1_mount, {{"/sys/fs/cgroup/jobs/run/memory.max", "1000\n"}}, 0},
      {"no group", "", v2_mount, {{"/sys/fs/cgroup/memory.max", "1000\n"}}, 0},
  };
  for (const group_case& c : cases) {
    Fake_root root;
    if (!c.cgroup.empty()) root.Write("/proc/self/cgroup", c.cgroup);
    root.Write("/proc/self/mountinfo", c.mountinfo);
    for (const auto& [file, text] : c.files) root.Write(file, text);
    EXPECT_EQ(Control_group_memory_limit(root.path), c.limit) << c.name;
  }
  Fake_root empty;
  EXPECT_EQ(Control_group_memory_limit(empty.path), 0u);
  // the real one bounds the room when set
  if (const uint64_t own = Control_group_memory_limit()) {
    EXPECT_LE(Memory_room_bytes(), own);
  }
}

// The root and the mount point of a mount in /proc/self/mountinfo are
// written with octal escapes for a blank, a tab, a line end and a
// backslash: the limit is read from the folder they stand for.
TEST(MemoryRoom, MountinfoEscapesAreDecoded) {
  struct escape_case {
    const char* name;
    std::string group;     // as /proc/self/cgroup writes it (no escapes)
    std::string root;      // the root field of the mount
    std::string point;     // the mount point field
    std::string limit_at;  // where the group's memory.max is
  };
  const std::vector<escape_case> cases = {
      {"blank in the point", "/run", "/", "/sys/fs/cgroup\\040v2", "/sys/fs/cgroup v2/run"},
      {"tab in the point", "/run", "/", "/sys/fs/a\\011b", "/sys/fs/a\tb/run"},
      {"line end in the point", "/run", "/", "/sys/fs/a\\012b", "/sys/fs/a\nb/run"},
      {"backslash in the point", "/run", "/", "/sys/fs/a\\134b", "/sys/fs/a\\b/run"},
      // an escaped backslash followed by digits is a backslash and digits
      {"backslash before digits", "/run", "/", "/sys/fs/a\\134040", "/sys/fs/a\\040/run"},
      {"every escape", "/run", "/", "/m\\040\\011\\012\\134", "/m \t\n\\/run"},
      {"blank in the root", "/jobs a/run", "/jobs\\040a", "/sys/fs/cgroup",
       "/sys/fs/cgroup/run"},
      {"blank in both", "/jobs a/run", "/jobs\\040a", "/c\\040g", "/c g/run"},
  };
  for (const escape_case& c : cases) {
    Fake_root root;
    root.Write("/proc/self/cgroup", "0::" + c.group + "\n");
    root.Write("/proc/self/mountinfo",
               "41 31 0:38 " + c.root + " " + c.point + " rw - cgroup2 cgroup2 rw\n");
    root.Write(c.limit_at + "/memory.max", "123456789\n");
    EXPECT_EQ(Control_group_memory_limit(root.path), 123456789u) << c.name;
  }
}

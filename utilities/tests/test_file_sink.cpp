// Tests of file_sink: the new text replaces the old file whole, or the old
// file stays; what stands at the target's name (a link, a device, a file
// of another mode) is treated as writing over it would.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "file_sink.h"

namespace {

namespace fs = std::filesystem;

class FileSink : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/file_sink_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  String path(const char* name) const { return (dir / name).string(); }
  static String read(const String& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static void write(const String& name, const String& text) {
    std::ofstream(name, std::ios::binary) << text;
  }
  // The names in the folder, sorted.
  std::vector<String> names() const {
    std::vector<String> found;
    for (const auto& entry : fs::directory_iterator(dir)) found.push_back(entry.path().filename());
    std::sort(found.begin(), found.end());
    return found;
  }

  fs::path dir;
};

// A longer old file is replaced by the shorter new text, larger than the
// buffer, and nothing else stays in the folder.
TEST_F(FileSink, ReplacesTheOldFileWhole) {
  write(path("x.c"), String(1 << 20, 'o'));
  const String text = String(300000, 'n') + "end\n";
  file_sink out;
  ASSERT_TRUE(out.open(path("x.c")));
  out << text;
  EXPECT_EQ(read(path("x.c")), String(1 << 20, 'o')) << "replaced before the close";
  ASSERT_TRUE(out.close());
  EXPECT_EQ(read(path("x.c")), text);
  EXPECT_EQ(names(), std::vector<String>{"x.c"});
}

// A sink discarded, destroyed unclosed, or whose rename fails leaves the old
// file and no new one; the new file sat beside the target under a name
// made from it.
TEST_F(FileSink, AnUnfinishedFileLeavesTheOldOne) {
  write(path("x.c"), "old\n");
  {
    file_sink out;
    ASSERT_TRUE(out.open(path("x.c")));
    out << String(600000, 'n');
    const String made = fs::path(out.temporary_path()).filename();
    EXPECT_EQ(made.rfind(".x.c.", 0), 0u) << made;
    EXPECT_EQ(made.size(), String(".x.c.XXXXXX").size()) << made;
    EXPECT_TRUE(fs::exists(out.temporary_path()));
  }
  EXPECT_EQ(names(), std::vector<String>{"x.c"});
  file_sink out;
  ASSERT_TRUE(out.open(path("x.c")));
  out << "new\n";
  out.discard();
  EXPECT_FALSE(out.close());
  EXPECT_EQ(read(path("x.c")), "old\n");
  EXPECT_EQ(names(), std::vector<String>{"x.c"});
}

// The new file has the mode that creating it gives, or the old file's; a
// file of the user's that may not be written is not replaced.
TEST_F(FileSink, KeepsTheModeOfTheOldFile) {
  const mode_t mask = umask(022);
  ASSERT_TRUE(replace_file_whole(path("new"), "a"));
  write(path("old"), "old");
  fs::permissions(path("old"), fs::perms(0640));
  ASSERT_TRUE(replace_file_whole(path("old"), "b"));
  struct stat status;
  ASSERT_EQ(stat(path("new").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0644u);
  ASSERT_EQ(stat(path("old").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
  EXPECT_EQ(read(path("old")), "b");
  umask(mask);
  if (geteuid() != 0) {  // root writes any file
    fs::permissions(path("old"), fs::perms(0444));
    EXPECT_FALSE(replace_file_whole(path("old"), "c"));
    EXPECT_EQ(read(path("old")), "b");
  }
}

// A link at the name: the file it names is replaced beside that file (the
// link stays), or, where asked, the link itself; a link to nothing is
// replaced. A device is written in place; a folder cannot be written.
TEST_F(FileSink, LinksDevicesAndFolders) {
  fs::create_directory(dir / "real");
  write(path("real/file"), "old");
  fs::create_symlink("real/file", dir / "link");
  ASSERT_TRUE(replace_file_whole(path("link"), "through"));
  EXPECT_TRUE(fs::is_symlink(dir / "link"));
  EXPECT_EQ(read(path("real/file")), "through");

  ASSERT_TRUE(replace_file_whole(path("link"), "instead", file_sink::links::replaced));
  EXPECT_FALSE(fs::is_symlink(dir / "link"));
  EXPECT_EQ(read(path("link")), "instead");
  EXPECT_EQ(read(path("real/file")), "through");

  fs::create_symlink("missing", dir / "dangling");
  ASSERT_TRUE(replace_file_whole(path("dangling"), "x"));
  EXPECT_EQ(read(path("dangling")), "x");

  fs::create_symlink("/dev/null", dir / "null");
  EXPECT_TRUE(replace_file_whole(path("null"), "x"));
  EXPECT_TRUE(fs::is_symlink(dir / "null"));
  std::vector<String> expected = {"dangling", "folder", "link", "null", "real"};
  if (fs::exists("/dev/full")) {
    fs::create_symlink("/dev/full", dir / "full");
    EXPECT_FALSE(replace_file_whole(path("full"), String(1 << 19, 'x')));
    expected.insert(expected.begin() + 2, "full");
  }
  fs::create_directory(dir / "folder");
  EXPECT_FALSE(replace_file_whole(path("folder"), "x"));
  EXPECT_FALSE(replace_file_whole(path("missing/x"), "x"));
  EXPECT_TRUE(fs::is_directory(dir / "folder"));
  EXPECT_EQ(names(), expected);
}

}  // namespace

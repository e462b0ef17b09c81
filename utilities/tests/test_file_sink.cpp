// Tests of file_sink: the new text replaces the old file whole, or the old
// file stays; what stands at the target's name (a link, a device, a file
// of another mode) is treated as writing over it would.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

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

// Files committed together: every target takes its new file, or, when one
// cannot be put in place (a folder stands at its name now), the targets
// put in place before it take their old files again (or go, where there
// was none), and no new file nor kept old one stays.
TEST_F(FileSink, FilesCommittedTogetherAreAllNewOrAllOld) {
  for (const bool fails : {false, true}) {
    fs::remove_all(dir);
    fs::create_directory(dir);
    write(path("x.c"), "old c\n");
    write(path("x.h"), "old h\n");
    file_sink c, was_missing, h;
    ASSERT_TRUE(c.open(path("x.c")));
    ASSERT_TRUE(was_missing.open(path("x.m")));
    ASSERT_TRUE(h.open(path("x.h")));
    c << "new c\n";
    was_missing << "new m\n";
    h << "new h\n";
    ASSERT_TRUE(c.finish() && was_missing.finish() && h.finish());
    if (fails) {
      fs::remove(path("x.h"));
      fs::create_directories(dir / "x.h" / "in");
    }
    std::size_t failed = 99;
    EXPECT_EQ(commit_together({&c, &was_missing, &h}, &failed), !fails);
    if (fails) {
      EXPECT_EQ(failed, 2u);
      EXPECT_EQ(h.error(), EISDIR);
      EXPECT_EQ(read(path("x.c")), "old c\n");
      EXPECT_EQ(names(), (std::vector<String>{"x.c", "x.h"}));
    } else {
      EXPECT_EQ(read(path("x.c")), "new c\n");
      EXPECT_EQ(read(path("x.m")), "new m\n");
      EXPECT_EQ(read(path("x.h")), "new h\n");
      EXPECT_EQ(names(), (std::vector<String>{"x.c", "x.h", "x.m"}));
    }
  }
}

// The new files removed from another thread (as a signal handler or the end
// of a run out of memory does) while pairs are committed: a removal waits
// for a commit under way, so each pair is old or new as a whole, and no
// file stays beside it but a pair's new file not yet committed.
TEST_F(FileSink, RemovalsOnAnotherThreadLeaveWholePairs) {
  write(path("x.c"), "0");
  write(path("x.h"), "0");
  std::atomic<bool> done{false};
  std::thread remover([&] {
    while (!done.load()) {
      remove_file_sink_temporaries();
      // room for some of the commits to be whole
      for (int k = 0; k < 2000 && !done.load(); ++k) std::this_thread::yield();
    }
  });
  int generation = 0, committed = 0;
  for (int round = 1; round <= 300; ++round) {
    file_sink c, h;
    ASSERT_TRUE(c.open(path("x.c")));
    ASSERT_TRUE(h.open(path("x.h")));
    c << round;
    h << round;
    // a sink whose new file went fails to finish, or its commit fails
    if (c.finish() && h.finish() && commit_together({&c, &h})) {
      generation = round;
      ++committed;
    }
    ASSERT_EQ(read(path("x.c")), std::to_string(generation)) << round;
    ASSERT_EQ(read(path("x.h")), std::to_string(generation)) << round;
    ASSERT_EQ(names(), (std::vector<String>{"x.c", "x.h"})) << round;
  }
  done.store(true);
  remover.join();
  EXPECT_GT(committed, 0);
}

// A target whose name leaves no room for ".<name>.XXXXXX" is written
// through a new file whose name is cut short to fit.
TEST_F(FileSink, TargetsOfTheLongestNamesAreWritten) {
  for (const std::size_t length : {247u, 250u, 255u}) {
    const String name(length, 'n');
    file_sink out;
    ASSERT_TRUE(out.open(path(name.c_str()))) << length;
    EXPECT_LE(fs::path(out.temporary_path()).filename().string().size(), 255u);
    out << "text";
    EXPECT_TRUE(out.close()) << length;
    EXPECT_EQ(read(path(name.c_str())), "text") << length;
  }
  EXPECT_EQ(names().size(), 3u);
}

// No sink writes a folder's lock file: a target at the lock's name, or one
// whose links lead there (whether the lock file stands there or not), is
// refused at open, the lock file named from the root; nothing is written.
// A link at another name that is replaced itself is no lock file.
TEST_F(FileSink, NoSinkWritesALockFile) {
  const String lock = (fs::canonical(dir) / ".pairs.lock").string();
  struct to_lock {
    const char* what;
    const char* name;
    const char* link;  // the link's text, when `name` is a link
    bool lock_exists;
    file_sink::links at_name;
  };
  const to_lock cases[] = {
      {"the lock's name", ".pairs.lock", nullptr, true, file_sink::links::followed},
      {"the lock's name, where none stands", ".pairs.lock", nullptr, false,
       file_sink::links::followed},
      {"the lock's name, the link itself replaced", ".pairs.lock", nullptr, true,
       file_sink::links::replaced},
      {"a link to it", "x", ".pairs.lock", true, file_sink::links::followed},
      {"a link to where it would be", "x", ".pairs.lock", false, file_sink::links::followed},
      {"a link through a folder", "x", "sub/../.pairs.lock", true, file_sink::links::followed},
  };
  for (const to_lock& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir);
    fs::create_directories(dir / "sub");
    if (c.lock_exists) write(lock, "");
    if (c.link) fs::create_symlink(c.link, dir / c.name);
    const std::vector<String> before = names();
    file_sink out;
    EXPECT_FALSE(out.open(path(c.name), c.at_name));
    EXPECT_EQ(out.commit_fault(), file_sink_buffer::fault::lock_file_target);
    EXPECT_EQ(String(out.lock_file()), lock);
    EXPECT_EQ(out.error(), EPERM);
    EXPECT_FALSE(replace_file_whole(path(c.name), "text", c.at_name));
    EXPECT_EQ(names(), before);
    EXPECT_EQ(fs::exists(lock), c.lock_exists);
    if (c.lock_exists) {
      EXPECT_EQ(read(lock), "");
    }
  }
  // the link itself replaced: the lock file is not written
  fs::create_symlink(".pairs.lock", dir / "y");
  ASSERT_TRUE(replace_file_whole(path("y"), "text", file_sink::links::replaced));
  EXPECT_EQ(read(path("y")), "text");
  EXPECT_EQ(read(lock), "");
}

// Files committed together take the lock of their folder: an empty file
// at the lock's name (left by a kill) is taken and removed; anything else
// there is no lock's file: nothing is replaced, the entry stays as it was,
// and the commit says what it is and where.
TEST_F(FileSink, AnEntryAtTheLockNameThatIsNoLockFileStays) {
  using entry = file_sink_buffer::lock_entry;
  const String lock = (fs::canonical(dir) / ".pairs.lock").string();
  const struct {
    const char* what;
    entry found;
  } cases[] = {{"an empty file", entry::lock_file},
               {"a file with data", entry::file_with_data},
               {"a folder", entry::folder},
               {"a symbolic link", entry::symbolic_link}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir);
    fs::create_directory(dir);
    write(path("x.c"), "old c\n");
    write(path("x.h"), "old h\n");
    if (c.found == entry::folder)
      fs::create_directory(lock);
    else if (c.found == entry::symbolic_link)
      fs::create_symlink("x.c", lock);
    else
      write(lock, c.found == entry::file_with_data ? "mine" : "");
    const std::vector<String> before = names();
    file_sink source, header;
    ASSERT_TRUE(source.open(path("x.c")) && header.open(path("x.h")));
    source << "new c\n";
    header << "new h\n";
    ASSERT_TRUE(source.finish() && header.finish());
    std::size_t failed = 99;
    const bool taken = c.found == entry::lock_file;
    EXPECT_EQ(commit_together({&source, &header}, &failed), taken);
    EXPECT_EQ(read(path("x.c")), taken ? "new c\n" : "old c\n");
    EXPECT_EQ(read(path("x.h")), taken ? "new h\n" : "old h\n");
    if (taken) {
      EXPECT_EQ(names(), (std::vector<String>{"x.c", "x.h"}));
      continue;
    }
    EXPECT_EQ(failed, 0u);
    EXPECT_EQ(source.commit_fault(), file_sink_buffer::fault::not_a_lock_file);
    EXPECT_EQ(source.found_at_lock(), c.found);
    EXPECT_EQ(String(source.lock_file()), lock);
    EXPECT_EQ(String(lock_entry_text(c.found)), c.what);
    EXPECT_EQ(names(), before);
    if (c.found == entry::file_with_data) {
      EXPECT_EQ(read(lock), "mine");
    }
    if (c.found == entry::symbolic_link) {
      EXPECT_EQ(fs::read_symlink(lock), "x.c");
    }
  }
}

// The new files of the sinks open now can be removed at any time (as a
// signal handler does); the sinks' targets stay as they were. A failure
// is told by its system error number.
TEST_F(FileSink, NewFilesAreRemovedOnRequest) {
  write(path("a"), "old a");
  file_sink a, b;
  ASSERT_TRUE(a.open(path("a")));
  ASSERT_TRUE(b.open(path("b")));
  a << "new a";
  EXPECT_EQ(names().size(), 3u);
  remove_file_sink_temporaries();
  EXPECT_EQ(names(), std::vector<String>{"a"});
  EXPECT_FALSE(a.close());
  EXPECT_EQ(a.error(), ENOENT);
  EXPECT_EQ(read(path("a")), "old a");

  file_sink missing;
  EXPECT_FALSE(missing.open(path("nowhere/x")));
  EXPECT_EQ(missing.error(), ENOENT);
  EXPECT_EQ(error_reason(ENOENT), String(": ") + strerror(ENOENT));
  EXPECT_EQ(error_reason(0), "");
}

}  // namespace

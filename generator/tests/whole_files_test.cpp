// A target file is the new text whole or the old file untouched: runs of
// mesquel that fail part-way (a write, a close or a rename that fails, a
// file size limit, a kill, a folder it may not write) over the files of an
// earlier run.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "harness.h"

namespace {

using harness::run_result;

// The environment of the runs of one test; the old values come back after.
class environment_change {
public:
  void set(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    setenv(name.c_str(), value.c_str(), 1);
  }
  ~environment_change() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1);
      else unsetenv(it->first.c_str());
    }
  }

private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A folder holding x.c and x.h of a small netlist, and as x.blif a netlist
// whose C text is a megabyte (written in several pieces).
class old_files {
public:
  old_files() : work_("whole") {
    std::filesystem::copy_file(std::string(TEST_DATA_DIR) + "/mesquel/comb.blif", work_.file("x.blif"));
    const run_result first = harness::run({MESQUEL_PATH, "x", "-c"}, work_.path());
    EXPECT_EQ(first.status, 0) << first.err;
    std::filesystem::remove(work_.file("x.blif"));
    std::filesystem::copy_file(std::string(TEST_DATA_DIR) + "/iscas89/s13207.blif", work_.file("x.blif"));
    for (const char* name : {"x.c", "x.h"}) old_[name] = harness::read_file(work_.file(name));
  }
  const harness::scratch& work() const { return work_; }

  // Whether x.c and x.h are the old texts, and nothing else stands beside
  // them but x.blif, x.log, the run's error stream and (after a kill) new
  // files named after them.
  void expect_untouched(const std::string& what, bool leftovers_allowed) const {
    for (const auto& [name, text] : old_)
      EXPECT_TRUE(harness::read_file(work_.file(name)) == text) << what << ": " << name << " changed";
    for (const auto& entry : std::filesystem::directory_iterator(work_.path())) {
      const std::string name = entry.path().filename().string();
      if (name == "x.blif" || name == "x.log" || name == ".stderr" || old_.count(name)) continue;
      const bool leftover = name.rfind(".x.c.", 0) == 0 || name.rfind(".x.h.", 0) == 0;
      EXPECT_TRUE(leftovers_allowed && leftover) << what << ": " << name << " left behind";
    }
  }

private:
  harness::scratch work_;
  std::map<std::string, std::string> old_;
};

// A write, a close or a rename that fails at its n-th call on one file.
TEST(whole_files, a_failed_call_leaves_the_old_files_and_names_the_file) {
  struct failure {
    const char* call;
    int at;
    const char* file;
  };
  const failure failures[] = {
      {"write", 1, "x.c"}, {"write", 3, "x.c"}, {"write", 1, "x.h"},
      {"close", 1, "x.c"}, {"close", 1, "x.h"}, {"rename", 1, "x.c"},
  };
  for (const failure& f : failures) {
    old_files folder;
    const std::string what = std::string(f.call) + " " + std::to_string(f.at) + " of " + f.file;
    environment_change env;
    env.set("LD_PRELOAD", FAIL_CALLS_PATH);
    env.set("ASAN_OPTIONS", "verify_asan_link_order=0");
    env.set("FAIL_CALL", f.call);
    env.set("FAIL_AT", std::to_string(f.at));
    env.set("FAIL_MATCH", std::string(f.call) == "rename" ? std::string(f.file)
                                                           : std::string("/.") + f.file + ".");
    const run_result r = harness::run({MESQUEL_PATH, "x", "-c"}, folder.work().path());
    EXPECT_EQ(r.status, 1) << what << "\n" << r.err;
    EXPECT_NE(r.err.find(std::string("cannot write file ") + f.file), std::string::npos)
        << what << "\n" << r.err;
    folder.expect_untouched(what, false);
  }
}

// A limit on the size of a file kills the process (SIGXFSZ) at the limit;
// a kill part-way through the C text (SIGKILL at its second piece).
TEST(whole_files, a_run_killed_part_way_leaves_the_old_files) {
  {
    old_files folder;
    const run_result r =
        harness::run_mesquel_limited({"x", "-c"}, folder.work().path(), RLIMIT_FSIZE, 200 * 512);
    EXPECT_EQ(r.status, 128 + SIGXFSZ) << r.err;
    folder.expect_untouched("file size limit", true);
  }
  {
    old_files folder;
    environment_change env;
    env.set("LD_PRELOAD", FAIL_CALLS_PATH);
    env.set("ASAN_OPTIONS", "verify_asan_link_order=0");
    env.set("FAIL_CALL", "write");
    env.set("FAIL_AT", "2");
    env.set("FAIL_MATCH", "/.x.c.");
    env.set("FAIL_KILL", "1");
    const run_result r = harness::run({MESQUEL_PATH, "x", "-c"}, folder.work().path());
    EXPECT_EQ(r.status, -1) << r.err;  // killed
    folder.expect_untouched("kill", true);
  }
}

// A folder that the user may not write: nothing can be put in place there
// (the old files stay writable, so writing over them in place would have
// worked). The log goes to /dev/null through a link, so that the C target
// is the first file that fails.
TEST(whole_files, an_unwritable_folder_leaves_the_old_files) {
  old_files folder;
  const std::string dir = folder.work().path();
  for (const char* name : {"x.c", "x.h"})
    std::filesystem::permissions(folder.work().file(name), std::filesystem::perms(0666));
  std::filesystem::remove(folder.work().file("x.log"));
  std::filesystem::create_symlink("/dev/null", folder.work().file("x.log"));
  std::vector<std::string> command = {MESQUEL_PATH, "x", "-c"};
  if (geteuid() == 0) {
    // root writes any folder: the run is another user's
    if (!harness::on_path("setpriv")) GTEST_SKIP() << "no setpriv to run as another user";
    command.insert(command.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    std::filesystem::permissions(dir, std::filesystem::perms(0755));
  } else {
    std::filesystem::permissions(dir, std::filesystem::perms(0555));
  }
  const run_result r = harness::run(command, dir);
  std::filesystem::permissions(dir, std::filesystem::perms(0755));
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("cannot write file x.c"), std::string::npos) << r.err;
  folder.expect_untouched("unwritable folder", false);
}

}  // namespace

// A target file is the new text whole or the old file untouched, and a
// pair of files (.c and .h, the SystemC pair) is new or old as a whole:
// runs of mesquel that fail part-way (a write, a close or a rename that
// fails, a file size limit, a signal, a kill, a folder it may not write)
// over the files of an earlier run.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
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

// A folder holding the C and SystemC pairs (x.c and x.h, x_sc.cc and
// x_sc.h) of a small netlist, and as x.blif a netlist whose C text is a
// megabyte (written in several pieces).
class old_files {
public:
  old_files() : work_("whole") {
    std::filesystem::copy_file(std::string(TEST_DATA_DIR) + "/mesquel/comb.blif", work_.file("x.blif"));
    const run_result first = harness::run({MESQUEL_PATH, "x", "-c", "-systemc"}, work_.path());
    EXPECT_EQ(first.status, 0) << first.err;
    std::filesystem::remove(work_.file("x.blif"));
    std::filesystem::copy_file(std::string(TEST_DATA_DIR) + "/iscas89/s13207.blif", work_.file("x.blif"));
    for (const char* name : {"x.c", "x.h", "x_sc.cc", "x_sc.h"})
      old_[name] = harness::read_file(work_.file(name));
  }
  const harness::scratch& work() const { return work_; }
  const std::string& old_text(const std::string& name) const { return old_.at(name); }

  // Whether the pairs are the old texts, and nothing else stands beside
  // them but x.blif, x.log, the run's error stream and (after a kill) new
  // files named after them.
  void expect_untouched(const std::string& what, bool leftovers_allowed) const {
    for (const auto& [name, text] : old_)
      EXPECT_TRUE(harness::read_file(work_.file(name)) == text) << what << ": " << name << " changed";
    expect_nothing_else(what, leftovers_allowed);
  }

  // Whether each pair is either old in both files or new in both, with
  // nothing else beside them.
  void expect_pairs_whole(const std::string& what) const {
    for (const auto& pair : {std::make_pair("x.c", "x.h"), std::make_pair("x_sc.cc", "x_sc.h")}) {
      const bool first_old = harness::read_file(work_.file(pair.first)) == old_.at(pair.first);
      const bool second_old = harness::read_file(work_.file(pair.second)) == old_.at(pair.second);
      EXPECT_EQ(first_old, second_old) << what << ": " << pair.first << " is "
                                       << (first_old ? "old" : "new") << ", " << pair.second
                                       << " is " << (second_old ? "old" : "new");
    }
    expect_nothing_else(what, false);
  }

private:
  void expect_nothing_else(const std::string& what, bool leftovers_allowed) const {
    for (const auto& entry : std::filesystem::directory_iterator(work_.path())) {
      const std::string name = entry.path().filename().string();
      if (name == "x.blif" || name == "x.log" || name == ".stderr" || old_.count(name)) continue;
      bool leftover = false;
      for (const auto& old : old_) leftover = leftover || name.rfind("." + old.first + ".", 0) == 0;
      EXPECT_TRUE(leftovers_allowed && leftover) << what << ": " << name << " left behind";
    }
  }

  harness::scratch work_;
  std::map<std::string, std::string> old_;
};

// Runs of mesquel whose calls of the C library are those of fail_calls
// (tests/support/fail_calls.c) with these settings.
class failing_calls {
public:
  failing_calls(const std::string& call, int at, const std::string& match) {
    env_.set("LD_PRELOAD", FAIL_CALLS_PATH);
    env_.set("ASAN_OPTIONS", "verify_asan_link_order=0");
    env_.set("FAIL_CALL", call);
    env_.set("FAIL_AT", std::to_string(at));
    env_.set("FAIL_MATCH", match);
  }
  void set(const std::string& name, const std::string& value) { env_.set(name, value); }

private:
  environment_change env_;
};

// A write, a close or a rename that fails at its n-th call on one file; a
// rename that fails at the second file of a pair puts the first one back.
TEST(whole_files, a_failed_call_leaves_the_old_files_and_names_the_file) {
  struct failure {
    const char* call;
    int at;
    const char* file;
    const char* option;
  };
  const failure failures[] = {
      {"write", 1, "x.c", "-c"},  {"write", 3, "x.c", "-c"},  {"write", 1, "x.h", "-c"},
      {"close", 1, "x.c", "-c"},  {"close", 1, "x.h", "-c"},  {"rename", 1, "x.c", "-c"},
      {"rename", 1, "x.h", "-c"}, {"rename", 1, "x_sc.h", "-systemc"},
  };
  for (const failure& f : failures) {
    old_files folder;
    const std::string what = std::string(f.call) + " " + std::to_string(f.at) + " of " + f.file;
    failing_calls calls(f.call, f.at,
                        std::string(f.call) == "rename" ? std::string(f.file)
                                                        : std::string("/.") + f.file + ".");
    const run_result r = harness::run({MESQUEL_PATH, "x", f.option}, folder.work().path());
    EXPECT_EQ(r.status, 1) << what << "\n" << r.err;
    EXPECT_NE(r.err.find(std::string("cannot write file ") + f.file), std::string::npos)
        << what << "\n" << r.err;
    folder.expect_untouched(what, false);
  }
}

// A file system that does not exchange names and refuses hard links: the
// old x.c has no way back once replaced, so the pair is not replaced at
// all (and the run says why); where links work, x.c takes its old file
// again when x.h fails. Either way the pair is old, nothing else stays.
TEST(whole_files, a_pair_without_a_way_back_stays_old) {
  struct file_system {
    bool links;
    bool h_fails;
    const char* message;
  };
  const file_system cases[] = {
      {false, false, "cannot write file x.c: its old text cannot be kept aside"},
      {false, true, "cannot write file x.c: its old text cannot be kept aside"},
      {true, true, "cannot write file x.h"},
  };
  for (const file_system& c : cases) {
    old_files folder;
    const std::string what = std::string(c.links ? "links" : "no links") +
                             (c.h_fails ? ", x.h fails" : ", nothing fails");
    failing_calls calls("rename", c.h_fails ? 1 : 1000, "x.h");
    calls.set("FAIL_NO_EXCHANGE", "1");
    if (!c.links) calls.set("FAIL_NO_LINKS", "1");
    const run_result r = harness::run({MESQUEL_PATH, "x", "-c"}, folder.work().path());
    EXPECT_EQ(r.status, 1) << what << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << what << "\n" << r.err;
    folder.expect_untouched(what, false);
  }
}

// The old x.c cannot be removed once the new pair is in place (by either
// way back): the run fails and names the file that holds the old text.
TEST(whole_files, an_old_file_left_after_a_commit_is_named) {
  for (const bool exchange : {true, false}) {
    old_files folder;
    const std::string what = exchange ? "exchanged" : "linked";
    failing_calls calls("unlink", 1, ".x.c.");
    if (!exchange) calls.set("FAIL_NO_EXCHANGE", "1");
    const run_result r = harness::run({MESQUEL_PATH, "x", "-c"}, folder.work().path());
    EXPECT_EQ(r.status, 1) << what << "\n" << r.err;
    std::string left;
    for (const auto& entry : std::filesystem::directory_iterator(folder.work().path()))
      if (entry.path().filename().string().rfind(".x.c.", 0) == 0)
        left = entry.path().filename().string();
    ASSERT_FALSE(left.empty()) << what;
    EXPECT_NE(r.err.find("file x.c written, but its old text stays in " + left + ": " +
                         strerror(EIO)),
              std::string::npos)
        << what << "\n" << r.err;
    EXPECT_TRUE(harness::read_file(folder.work().file(left)) == folder.old_text("x.c")) << what;
    EXPECT_FALSE(harness::read_file(folder.work().file("x.c")) == folder.old_text("x.c")) << what;
    EXPECT_FALSE(harness::read_file(folder.work().file("x.h")) == folder.old_text("x.h")) << what;
  }
}

// SIGINT, SIGTERM and SIGHUP while a file of a pair is written, or between
// the renames of a pair: the run ends with the signal, no new file stays
// beside the targets and each pair is old or new as a whole.
TEST(whole_files, a_signal_leaves_whole_pairs_and_no_new_file) {
  struct moment {
    const char* call;
    const char* match;
    const char* option;
    bool exchange = true;  // false: a file system that does not exchange names
  };
  const moment moments[] = {
      {"write", "/.x.c.", "-c"},
      {"write", "/.x.h.", "-c"},
      {"rename", "x.h", "-c"},
      {"rename", "x.h", "-c", false},
      {"write", "/.x_sc.h.", "-systemc"},
      {"rename", "x_sc.h", "-systemc"},
  };
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    for (const moment& m : moments) {
      old_files folder;
      const std::string what = std::string(strsignal(signal)) + " at " + m.call + " of " + m.match +
                               (m.exchange ? "" : " without exchange");
      failing_calls calls(m.call, 1, m.match);
      calls.set("FAIL_SIGNAL", std::to_string(signal));
      if (!m.exchange) calls.set("FAIL_NO_EXCHANGE", "1");
      const run_result r = harness::run({MESQUEL_PATH, "x", m.option}, folder.work().path());
      EXPECT_EQ(r.signal, signal) << what << "\n" << r.err;
      folder.expect_pairs_whole(what);
    }
  }
}

// A limit on the size of a file is a write that fails: the file is named
// with the reason, status 1, nothing left behind.
TEST(whole_files, a_file_size_limit_is_a_failed_write) {
  old_files folder;
  const run_result r =
      harness::run_mesquel_limited({"x", "-c"}, folder.work().path(), RLIMIT_FSIZE, 200 * 512);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("cannot write file x.c: " + std::string(strerror(EFBIG))), std::string::npos)
      << r.err;
  folder.expect_untouched("file size limit", false);
}

// A kill part-way through the C text (SIGKILL at its second piece).
TEST(whole_files, a_run_killed_part_way_leaves_the_old_files) {
  old_files folder;
  failing_calls calls("write", 2, "/.x.c.");
  calls.set("FAIL_KILL", "1");
  const run_result r = harness::run({MESQUEL_PATH, "x", "-c"}, folder.work().path());
  EXPECT_EQ(r.status, -1) << r.err;  // killed
  folder.expect_untouched("kill", true);
}

// A folder that the user may not write: nothing can be put in place there
// (the old files stay writable, so writing over them in place would have
// worked). The log goes through a link into a folder of the test's that
// every user may write, so that the C target is the first file that fails.
TEST(whole_files, an_unwritable_folder_leaves_the_old_files) {
  old_files folder;
  const std::string dir = folder.work().path();
  for (const char* name : {"x.c", "x.h"})
    std::filesystem::permissions(folder.work().file(name), std::filesystem::perms(0666));
  harness::scratch logs("whole_log");
  std::filesystem::permissions(logs.path(), std::filesystem::perms(0777));
  harness::write_file(logs.file("x.log"), "an earlier log\n");
  std::filesystem::permissions(logs.file("x.log"), std::filesystem::perms(0666));
  std::filesystem::remove(folder.work().file("x.log"));
  std::filesystem::create_symlink(logs.file("x.log"), folder.work().file("x.log"));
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
  EXPECT_EQ(harness::read_file(logs.file("x.log")), "") << "the log was not written";
  folder.expect_untouched("unwritable folder", false);
}

}  // namespace

// A target file is the new text whole or the old file untouched, and a
// pair of files (.c and .h, the SystemC pair) is new or old as a whole:
// runs of mesquel that fail part-way (a write, a close or a rename that
// fails, a file size limit, a signal, a kill, a folder it may not write)
// over the files of an earlier run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>

#include "file_sink.h"
#include "harness.h"
#include "no_core_files.h"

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
// megabyte (written in several pieces), or the one given.
class old_files {
public:
  explicit old_files(const char* netlist = "iscas89/s13207.blif") : work_("whole") {
    std::filesystem::copy_file(std::string(TEST_DATA_DIR) + "/mesquel/comb.blif", work_.file("x.blif"));
    const run_result first = harness::run({MESQUEL_PATH, "x", "-c", "-systemc"}, work_.path());
    EXPECT_EQ(first.status, 0) << first.err;
    std::filesystem::remove(work_.file("x.blif"));
    std::filesystem::copy_file(std::string(TEST_DATA_DIR) + "/" + netlist, work_.file("x.blif"));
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

  // Puts the old texts back, for another run.
  void restore() const {
    for (const auto& [name, text] : old_) harness::write_file(work_.file(name), text);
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

// The environment of the runs as harness::run gives it (no display), as
// "NAME=value" words.
class environment_without_display_for_runs {
public:
  std::vector<std::string> words() {
    std::vector<std::string> result;
    for (char** word = env_.get(); *word; ++word) {
      const std::string w = *word;
      // the settings of fail_calls are the test's to give
      if (w.rfind("LD_PRELOAD=", 0) != 0 && w.rfind("ASAN_OPTIONS=", 0) != 0 &&
          w.rfind("FAIL_", 0) != 0)
        result.push_back(w);
    }
    return result;
  }

private:
  harness::environment_without_display env_;
};

// Starts argv[0] (found on PATH) with the arguments in the folder `dir`,
// with that environment, its output stream dropped and its error stream
// into the file `err` (dropped when none is given); its process id.
pid_t spawn_in(const std::vector<std::string>& argv, const std::string& dir,
               std::vector<std::string> environment, const std::string& err = "/dev/null") {
  std::vector<char*> args, env;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (std::string& e : environment) env.push_back(e.data());
  env.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // a group of its own, which ends_within ends whole
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), env.data()) != 0) pid = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Waits at most `seconds` for the process that spawn_in started to end;
// whether it did (its status in *status). One still running then is
// killed, with every process it started.
bool ends_within(pid_t pid, double seconds, int* status) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(pid, status, WNOHANG) == pid) return true;
    usleep(10000);
  }
  kill(-pid, SIGKILL);
  waitpid(pid, status, 0);
  return false;
}

// The command run as user 65534 (for root, who reads and writes any
// folder), with a copy of mesquel, and of its windows' module beside it,
// that this user can reach wherever the build lies.
std::vector<std::string> as_another_user(std::vector<std::string> command) {
  harness::copy_for_other_users(TOOLKIT_MODULE_PATH);
  command[0] = harness::copy_for_other_users(command[0]);
  command.insert(command.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  return command;
}

// Whether a process ended with status 0.
bool succeeded(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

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

using test_support::no_core_files;

// Every signal from outside the run whose default action ends the process,
// while the C file is written or between the renames of the pair: the run
// ends by that signal, no new file stays and the pair is old or new whole.
// (A small netlist: where the signal comes is set by the call it comes at.)
TEST(whole_files, every_ending_signal_leaves_whole_pairs_and_no_new_file) {
  const int signals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM,   SIGALRM,
                         SIGUSR1, SIGUSR2, SIGXCPU,   SIGVTALRM, SIGPROF,
                         SIGIO,   SIGPWR,  SIGSTKFLT, SIGRTMIN,  SIGRTMAX};
  const no_core_files no_cores;
  const old_files folder("iscas89/s298.blif");
  for (const int signal : signals) {
    for (const char* call : {"write", "rename"}) {
      folder.restore();
      const std::string what = std::string(strsignal(signal)) + " at " + call;
      failing_calls calls(call, 1, std::string(call) == "write" ? "/.x.c." : "x.h");
      calls.set("FAIL_SIGNAL", std::to_string(signal));
      const run_result r = harness::run({MESQUEL_PATH, "x", "-c"}, folder.work().path());
      EXPECT_EQ(r.signal, signal) << what << "\n" << r.err;
      folder.expect_pairs_whole(what);
    }
  }
}

// Two runs put the same pair in place, in one folder: the first one is
// stopped between its two renames (x.c in place, x.h not yet), holding the
// folder's lock, and the second, on another netlist, comes to put its pair
// in place meanwhile:
// - it waits, and says so naming the folder, rather than putting its own
//   pair in place; once the first goes on, both end with status 0 and the
//   pair is the second run's, both files. So too in a folder that the runs
//   may write and search but not read (mode 333, where the folder itself
//   cannot be opened to be locked);
// - where flock fails (a file system without locks), it replaces nothing,
//   names the folder and the system's reason and ends with status 1;
// - where the first stays stopped, it gives up within the bound, names the
//   folder and ends with status 1;
// - a signal while it waits ends it by that signal, its new files removed.
// In the last three, the first run, once it goes on, finishes its pair.
TEST(whole_files, two_runs_put_a_pair_in_place_one_after_the_other) {
  enum class second_run { waits, finds_no_locks, gives_up, is_signalled };
  struct two_runs {
    const char* what;
    bool unreadable;  // the folder's mode is 333
    second_run second;
    int error;  // the error of flock, for finds_no_locks; the signal, for is_signalled
  };
  const two_runs cases[] = {
      {"a folder that may be read", false, second_run::waits, 0},
      {"a folder that may not be read", true, second_run::waits, 0},
      {"flock fails with ENOLCK", false, second_run::finds_no_locks, ENOLCK},
      {"flock fails with EIO", false, second_run::finds_no_locks, EIO},
      {"a folder that may not be read, flock fails", true, second_run::finds_no_locks, EIO},
      {"the first run stays stopped", false, second_run::gives_up, 0},
      {"SIGTERM while the second run waits", false, second_run::is_signalled, SIGTERM},
      {"SIGINT while the second run waits", true, second_run::is_signalled, SIGINT},
  };
  const std::string netlists[] = {std::string(TEST_DATA_DIR) + "/mesquel/comb.blif",
                                  std::string(TEST_DATA_DIR) + "/iscas89/s27.blif"};
  // each run's pair, written alone
  std::map<std::string, std::string> texts[2];
  for (int i = 0; i < 2; ++i) {
    harness::scratch alone("pair_alone");
    std::filesystem::copy_file(netlists[i], alone.file("x.blif"));
    ASSERT_EQ(harness::run({MESQUEL_PATH, "x", "-c"}, alone.path()).status, 0);
    for (const char* name : {"x.c", "x.h"}) texts[i][name] = harness::read_file(alone.file(name));
  }
  ASSERT_NE(texts[0]["x.c"], texts[1]["x.c"]);
  ASSERT_NE(texts[0]["x.h"], texts[1]["x.h"]);

  for (const two_runs& c : cases) {
    SCOPED_TRACE(c.what);
    harness::scratch work("pair_runs");
    harness::scratch errors("pair_errors");
    const std::string dir = std::filesystem::canonical(work.path()).string();
    const std::string err = errors.file("second.err");
    auto put_netlist = [&](const std::string& netlist) {
      std::filesystem::remove(work.file("x.blif"));
      std::filesystem::copy_file(netlist, work.file("x.blif"));
      std::filesystem::permissions(work.file("x.blif"), std::filesystem::perms(0644));
    };
    put_netlist(netlists[0]);
    std::vector<std::string> command = {MESQUEL_PATH, "x", "-c"};
    std::string shim = FAIL_CALLS_PATH;  // the failure shim the runs preload
    if (c.unreadable) {
      if (geteuid() == 0) {
        // root reads any folder: the runs are another user's, to whom the
        // folder (root's) gives write and search only
        if (!harness::on_path("setpriv")) GTEST_SKIP() << "no setpriv to run as another user";
        command = as_another_user(command);
        shim = harness::copy_for_other_users(FAIL_CALLS_PATH);
      }
      std::filesystem::permissions(work.path(), std::filesystem::perms(0333));
    }
    environment_without_display_for_runs env;
    // the first run stops itself at the rename of x.h
    std::vector<std::string> first_env = env.words();
    first_env.push_back("LD_PRELOAD=" + shim);
    for (const char* setting : {"ASAN_OPTIONS=verify_asan_link_order=0", "FAIL_CALL=rename",
                                "FAIL_AT=1", "FAIL_MATCH=x.h"})
      first_env.push_back(setting);
    first_env.push_back("FAIL_SIGNAL=" + std::to_string(SIGSTOP));
    const pid_t first = spawn_in(command, work.path(), first_env);
    ASSERT_GT(first, 0);
    int status = 0;
    ASSERT_EQ(waitpid(first, &status, WUNTRACED), first);
    ASSERT_TRUE(WIFSTOPPED(status)) << "the first run ended before its second rename";
    EXPECT_TRUE(harness::read_file(work.file("x.c")) == texts[0]["x.c"]) << "x.c is not in place";

    // the second run reads the other netlist, then comes to the lock
    put_netlist(netlists[1]);
    std::vector<std::string> second_env = env.words();
    if (c.second == second_run::finds_no_locks) {
      second_env.push_back("LD_PRELOAD=" + shim);
      for (const char* setting : {"ASAN_OPTIONS=verify_asan_link_order=0", "FAIL_CALL=flock",
                                  "FAIL_AT=1", "FAIL_ONWARD=1"})
        second_env.push_back(setting);
      second_env.push_back("FAIL_MATCH=" + dir);
      second_env.push_back("FAIL_ERRNO=" + std::to_string(c.error));
    }
    const auto started = std::chrono::steady_clock::now();
    const pid_t second = spawn_in(command, work.path(), second_env, err);
    ASSERT_GT(second, 0);
    const std::string waiting = "waiting for the lock of folder " + dir + ":";
    int second_status = 0;
    if (c.second == second_run::waits || c.second == second_run::is_signalled) {
      // it says that it waits, or ends
      bool second_ended = false;
      for (int i = 0; i < 3000 && !second_ended; ++i) {
        if (harness::read_file(err).find(waiting) != std::string::npos) break;
        second_ended = waitpid(second, &second_status, WNOHANG) == second;
        usleep(10000);
      }
      EXPECT_FALSE(second_ended)
          << "the second run put its pair in place while the first was half done";
      EXPECT_NE(harness::read_file(err).find(waiting), std::string::npos)
          << harness::read_file(err);
      if (c.second == second_run::is_signalled && !second_ended) {
        kill(second, c.error);
        EXPECT_TRUE(ends_within(second, 60, &second_status)) << "the second run did not end";
        EXPECT_TRUE(WIFSIGNALED(second_status) && WTERMSIG(second_status) == c.error)
            << "second run: " << second_status;
        second_ended = true;
        EXPECT_TRUE(harness::read_file(work.file("x.c")) == texts[0]["x.c"]) << "x.c was replaced";
      }
      kill(first, SIGCONT);
      ASSERT_TRUE(ends_within(first, 60, &status));
      EXPECT_TRUE(succeeded(status)) << "first run: " << status;
      if (!second_ended) {
        EXPECT_TRUE(ends_within(second, 60, &second_status)) << "the second run did not end";
      }
      if (c.second == second_run::waits) {
        EXPECT_TRUE(succeeded(second_status)) << "second run: " << second_status << "\n"
                                              << harness::read_file(err);
      }
    } else {
      // it ends by itself, within the bound, replacing nothing
      const bool ended = ends_within(second, folder_lock_wait_seconds + 20, &second_status);
      const double took =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      EXPECT_TRUE(ended) << "the second run still waited after " << took << " s";
      EXPECT_TRUE(WIFEXITED(second_status) && WEXITSTATUS(second_status) == 1)
          << "second run: " << second_status;
      const std::string said = harness::read_file(err);
      if (c.second == second_run::finds_no_locks) {
        EXPECT_NE(said.find("cannot write file x.c: the lock of folder " + dir +
                            " cannot be taken: " + strerror(c.error) + "; the old files stay"),
                  std::string::npos)
            << said;
      } else {
        EXPECT_GE(took, folder_lock_wait_seconds - 1) << said;
        EXPECT_NE(said.find(waiting), std::string::npos) << said;
        EXPECT_NE(said.find("cannot write file x.c: another run held the lock of folder " + dir +
                            " for " + std::to_string(folder_lock_wait_seconds) +
                            " s; the old files stay"),
                  std::string::npos)
            << said;
      }
      EXPECT_TRUE(harness::read_file(work.file("x.c")) == texts[0]["x.c"]) << "x.c was replaced";
      EXPECT_FALSE(harness::file_exists(work.file("x.h"))) << "x.h was put in place";
      kill(first, SIGCONT);
      ASSERT_TRUE(ends_within(first, 60, &status));
      EXPECT_TRUE(succeeded(status)) << "first run: " << status;
    }
    const int last = c.second == second_run::waits ? 1 : 0;  // whose pair stays
    std::filesystem::permissions(work.path(), std::filesystem::perms(0755));
    for (const char* name : {"x.c", "x.h"})
      EXPECT_TRUE(harness::read_file(work.file(name)) == texts[last][name])
          << name << " is not the " << (last ? "second" : "first") << " run's";
    EXPECT_EQ(harness::files_in(work.path()),
              (std::vector<std::string>{"x.blif", "x.c", "x.h", "x.log"}));
  }
}

// A script that serialises its work on a folder with flock(1) on the folder
// itself, and a run that puts a pair in place there (flock DIR mesquel
// DIR/x -c): the lock of the script is not the run's, which writes its pair
// and ends at once.
TEST(whole_files, a_lock_on_the_folder_itself_does_not_hold_a_run) {
  if (!harness::on_path("flock")) GTEST_SKIP() << "no flock(1)";
  harness::scratch work("folder_flock");
  harness::scratch errors("folder_flock_errors");
  std::filesystem::copy_file(std::string(TEST_DATA_DIR) + "/iscas89/s27.blif", work.file("x.blif"));
  environment_without_display_for_runs env;
  const pid_t run = spawn_in({"flock", work.path(), MESQUEL_PATH, work.file("x"), "-c"},
                             work.path(), env.words(), errors.file("err"));
  ASSERT_GT(run, 0);
  int status = 0;
  EXPECT_TRUE(ends_within(run, folder_lock_wait_seconds + 20, &status)) << "the run still waits";
  EXPECT_TRUE(succeeded(status)) << status << "\n" << harness::read_file(errors.file("err"));
  EXPECT_EQ(harness::files_in(work.path()),
            (std::vector<std::string>{"x.blif", "x.c", "x.h", "x.log"}));
}

// Two files of one run that are one file (a link from one to the other,
// or to where the other will be, or a second hard link): the run writes
// nothing, names both and ends with status 1. Two links to one device are
// no such files.
TEST(whole_files, targets_that_are_one_file_are_refused) {
  struct one_file {
    const char* what;
    const char* option;
    const char* first;  // the two files named, in the run's order
    const char* second;
    bool hard;           // a hard link from `second` to `first`, else a symbolic one
    bool target_exists;  // whether the file linked to exists
  };
  const one_file cases[] = {
      {"the C file a link to the header", "-c", "s27.c", "s27.h", false, true},
      {"the header a second hard link of the C file", "-c", "s27.c", "s27.h", true, true},
      {"the C file a link to a header not written yet", "-c", "s27.c", "s27.h", false, false},
      {"the SystemC header a second hard link", "-systemc", "s27_sc.cc", "s27_sc.h", true, true},
      {"the log a link to the Lustre file", "-lustre", "s27.log", "s27.lus", false, true},
  };
  for (const one_file& c : cases) {
    harness::scratch work("one_file");
    std::filesystem::copy_file(std::string(TEST_DATA_DIR) + "/iscas89/s27.blif",
                               work.file("s27.blif"));
    // the link goes from the file that is written first to the other one
    const std::string linked = c.hard ? c.second : c.first;
    const std::string to = c.hard ? c.first : c.second;
    if (c.target_exists) harness::write_file(work.file(to), "the old text\n");
    if (c.hard)
      std::filesystem::create_hard_link(work.file(to), work.file(linked));
    else
      std::filesystem::create_symlink(to, work.file(linked));
    const std::vector<std::string> before = harness::files_in(work.path());
    const run_result r = harness::run({MESQUEL_PATH, "s27", c.option}, work.path());
    EXPECT_EQ(r.status, 1) << c.what << "\n" << r.err;
    EXPECT_EQ(r.err, std::string("cannot write files ") + c.first + " and " + c.second +
                         ": they are one file\n")
        << c.what;
    EXPECT_EQ(harness::files_in(work.path()), before) << c.what;
    EXPECT_EQ(std::filesystem::is_symlink(work.file(linked)), !c.hard) << c.what;
    if (c.target_exists) {
      EXPECT_EQ(harness::read_file(work.file(linked)), "the old text\n") << c.what;
    }
  }
  // Both files of a pair linked to /dev/null are no one file: a device
  // takes both texts as they come, nothing is lost, and the run writes them.
  harness::scratch work("one_device");
  std::filesystem::copy_file(std::string(TEST_DATA_DIR) + "/iscas89/s27.blif",
                             work.file("s27.blif"));
  for (const char* name : {"s27.c", "s27.h"})
    std::filesystem::create_symlink("/dev/null", work.file(name));
  const run_result r = harness::run({MESQUEL_PATH, "s27", "-c"}, work.path());
  EXPECT_EQ(r.status, 0) << r.err;
  for (const char* name : {"s27.c", "s27.h"})
    EXPECT_TRUE(std::filesystem::is_symlink(work.file(name))) << name;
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

// A processor-time limit as shells set it (ulimit -t N: the soft and hard
// limits equal) on a run that needs more, while the new C file is written
// (the run spins there until the limit comes): the run ends by SIGXCPU,
// which it cleans up after, not by the SIGKILL of the hard limit, and no
// new file stays.
TEST(whole_files, a_processor_time_limit_leaves_no_new_file) {
  const no_core_files no_cores;
  const old_files folder("iscas89/s298.blif");
  for (const int seconds : {1, 2, 3}) {
    folder.restore();
    const std::string what = "ulimit -t " + std::to_string(seconds);
    failing_calls calls("write", 1, "/.x.c.");
    calls.set("FAIL_SPIN", "1");
    const run_result r =
        harness::run_mesquel_limited({"x", "-c"}, folder.work().path(), RLIMIT_CPU, seconds);
    EXPECT_EQ(r.status, 128 + SIGXCPU) << what << "\n" << r.err;
    folder.expect_untouched(what, false);
  }
  // a run well within its limit ends as usual
  const run_result r =
      harness::run_mesquel_limited({"x", "-c"}, folder.work().path(), RLIMIT_CPU, 1);
  EXPECT_EQ(r.status, 0) << r.err;
}

// The same limit whatever the run's parent did with SIGXCPU: set it
// ignored, blocked it, or blocked it with one already sent that waits (the
// run drops that one; then the run's timer, 1 s, comes while the parent
// blocks SIGXCPU). The limit's SIGXCPU still comes, from the run's timer
// or the lowered soft limit (2 s), and the run cleans up after it rather
// than end by the SIGKILL of the hard limit.
TEST(whole_files, a_processor_time_limit_leaves_no_new_file_whatever_the_parent_did_with_sigxcpu) {
  using harness::sigxcpu_start;
  const struct {
    const char* what;
    sigxcpu_start xcpu;
    int seconds;
  } cases[] = {
      {"ignored, ulimit -t 1", sigxcpu_start::ignored, 1},
      {"ignored, ulimit -t 2", sigxcpu_start::ignored, 2},
      {"blocked, ulimit -t 2", sigxcpu_start::blocked, 2},
      {"blocked with one waiting, ulimit -t 1", sigxcpu_start::blocked_pending, 1},
  };
  const no_core_files no_cores;
  const old_files folder("iscas89/s298.blif");
  for (const auto& c : cases) {
    folder.restore();
    failing_calls calls("write", 1, "/.x.c.");
    calls.set("FAIL_SPIN", "1");
    const run_result r = harness::run_mesquel_limited({"x", "-c"}, folder.work().path(), RLIMIT_CPU,
                                                      c.seconds, c.xcpu);
    EXPECT_EQ(r.status, 128 + SIGXCPU) << c.what << "\n" << r.err;
    folder.expect_untouched(c.what, false);
  }
}

// The limit's SIGXCPU that comes while the pair is put in place (the run
// spins between the renames, with the signals held, until past the point
// of its SIGXCPU) waits for the pair to be in place, then cleans up: the
// pair whole, no lock's file left. So whatever the parent did with SIGXCPU.
// And a SIGXCPU that a process sends while the parent has it ignored or
// blocked does nothing, with a limit or without, sent during the run or
// before it starts: the run ends as usual (where the parent left it as it
// is, it ends the run, cleaned up after, as any such signal does).
TEST(whole_files, the_sigxcpu_of_a_limit_ends_the_run_and_one_sent_while_ignored_does_not) {
  using harness::sigxcpu_start;
  // sent_then_limit: one sent between the renames, then the limit's there,
  // which the one waiting takes the place of (a signal is pending once)
  enum class comes { limit_during_commit, sent_then_limit, sent_at_write, sent_before };
  const struct {
    const char* what;
    sigxcpu_start xcpu;
    comes signal;
    uint64_t hard, soft;  // the processor-time limit, in seconds
  } cases[] = {
      {"limit during the commit, ignored, ulimit -t 1", sigxcpu_start::ignored,
       comes::limit_during_commit, 1, 1},
      {"limit during the commit, blocked, ulimit -t 2", sigxcpu_start::blocked,
       comes::limit_during_commit, 2, 2},
      {"sent, then the limit, during the commit, ignored, ulimit -t 2", sigxcpu_start::ignored,
       comes::sent_then_limit, 2, 2},
      {"sent while left as it is, ulimit -t 1", sigxcpu_start::left, comes::sent_at_write, 1, 1},
      {"sent while ignored, ulimit -t 1", sigxcpu_start::ignored, comes::sent_at_write, 1, 1},
      {"sent while blocked, ulimit -t 2", sigxcpu_start::blocked, comes::sent_at_write, 2, 2},
      {"sent while blocked before the start, ulimit -t 1", sigxcpu_start::blocked_pending,
       comes::sent_before, 1, 1},
      {"sent while ignored, soft limit below the hard one", sigxcpu_start::ignored,
       comes::sent_at_write, 2, 1},
      {"sent while ignored, no limit", sigxcpu_start::ignored, comes::sent_at_write, RLIM_INFINITY,
       RLIM_INFINITY},
      {"sent while blocked, no limit", sigxcpu_start::blocked, comes::sent_at_write, RLIM_INFINITY,
       RLIM_INFINITY},
      {"sent while blocked before the start, no limit", sigxcpu_start::blocked_pending,
       comes::sent_before, RLIM_INFINITY, RLIM_INFINITY},
  };
  const no_core_files no_cores;
  const old_files folder("iscas89/s298.blif");
  for (const auto& c : cases) {
    folder.restore();
    std::optional<failing_calls> calls;
    if (c.signal == comes::sent_at_write) {
      calls.emplace("write", 1, "/.x.c.");
      calls->set("FAIL_SIGNAL", std::to_string(SIGXCPU));
    } else if (c.signal != comes::sent_before) {
      calls.emplace("rename", 1, "x.h");
      // past the run's timer (0.75 s) or its lowered soft limit (1 s)
      calls->set("FAIL_SPIN_TO", c.hard == 1 ? "800" : "1100");
      if (c.signal == comes::sent_then_limit) calls->set("FAIL_SIGNAL", std::to_string(SIGXCPU));
    }
    const run_result r = harness::run_mesquel_limited({"x", "-c"}, folder.work().path(), RLIMIT_CPU,
                                                      c.hard, c.xcpu, c.soft);
    // a SIGXCPU left at its default action ends the run whoever sends it
    const bool ends_as_usual =
        (c.signal == comes::sent_at_write || c.signal == comes::sent_before) &&
        c.xcpu != sigxcpu_start::left;
    EXPECT_EQ(r.status, ends_as_usual ? 0 : 128 + SIGXCPU) << c.what << "\n" << r.err;
    folder.expect_pairs_whole(c.what);
    if (ends_as_usual) {
      EXPECT_NE(harness::read_file(folder.work().file("x.c")), folder.old_text("x.c")) << c.what;
    }
  }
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
    command = as_another_user(command);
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

// What a run of mesquel alone writes for that netlist as x.c and x.h.
std::map<std::string, std::string> pair_of(const std::string& netlist) {
  harness::scratch alone("pair_alone");
  std::filesystem::copy_file(netlist, alone.file("x.blif"));
  const run_result r = harness::run({MESQUEL_PATH, "x", "-c"}, alone.path());
  EXPECT_EQ(r.status, 0) << r.err;
  std::map<std::string, std::string> texts;
  for (const char* name : {"x.c", "x.h"}) texts[name] = harness::read_file(alone.file(name));
  return texts;
}

// Starts `command` in `dir`, made to stop itself (SIGSTOP) at its first
// call `call` on a path that holds `match`, and waits until it has
// stopped; its process id, or -1 when it ended before.
pid_t start_stopped_at(const std::vector<std::string>& command, const std::string& dir,
                       const std::string& call, const std::string& match,
                       const std::string& err = "/dev/null") {
  environment_without_display_for_runs env;
  std::vector<std::string> settings = env.words();
  for (const std::string& setting :
       {std::string("LD_PRELOAD=") + FAIL_CALLS_PATH,
        std::string("ASAN_OPTIONS=verify_asan_link_order=0"), "FAIL_CALL=" + call,
        std::string("FAIL_AT=1"), "FAIL_MATCH=" + match, "FAIL_SIGNAL=" + std::to_string(SIGSTOP)})
    settings.push_back(setting);
  const pid_t pid = spawn_in(command, dir, settings, err);
  int status = 0;
  if (pid <= 0 || waitpid(pid, &status, WUNTRACED) != pid) return -1;
  return WIFSTOPPED(status) ? pid : -1;
}

// The device and inode at a name (links not followed); zeros when nothing
// stands there.
std::pair<dev_t, ino_t> identity_at(const std::string& path) {
  struct stat seen;
  if (lstat(path.c_str(), &seen) != 0) return {0, 0};
  return {seen.st_dev, seen.st_ino};
}

// A target, a log or the SystemC pair that leads to a folder's lock file
// (one that a kill left, or where it would be): the run names the file and
// the lock file, writes nothing and ends with status 1; the lock file stays
// as it was. So too through a chain of links, a relative link through a
// sub-folder, and a link through a linked folder to another folder's lock.
TEST(whole_files, files_that_lead_to_a_lock_file_are_refused) {
  struct to_lock {
    const char* what;
    const char* option;
    const char* file;  // the link
    const char* to;    // its text
    const char* lock;  // the folder of the lock file, from the run's
    bool lock_exists;
  };
  const to_lock cases[] = {
      {"the C file", "-c", "s27.c", ".pairs.lock", "", true},
      {"the header", "-c", "s27.h", ".pairs.lock", "", true},
      {"the SystemC header", "-systemc", "s27_sc.h", ".pairs.lock", "", true},
      {"the Lustre file", "-lustre", "s27.lus", ".pairs.lock", "", true},
      {"the log", "-lustre", "s27.log", ".pairs.lock", "", true},
      {"where the lock file would be", "-c", "s27.c", ".pairs.lock", "", false},
      {"a link to a link to it", "-c", "s27.h", "chain", "", true},
      {"a relative link through a sub-folder", "-c", "s27.c", "sub/../.pairs.lock", "", true},
      {"another folder's, through a linked folder", "-c", "s27.h", "linked/.pairs.lock", "/sub",
       true},
  };
  for (const to_lock& c : cases) {
    SCOPED_TRACE(c.what);
    harness::scratch work("to_lock");
    const std::string dir = std::filesystem::canonical(work.path()).string();
    std::filesystem::copy_file(std::string(TEST_DATA_DIR) + "/iscas89/s27.blif",
                               work.file("s27.blif"));
    std::filesystem::create_directory(work.file("sub"));
    std::filesystem::create_symlink(".pairs.lock", work.file("chain"));
    std::filesystem::create_symlink("sub", work.file("linked"));
    const std::string lock = dir + c.lock + "/.pairs.lock";
    if (c.lock_exists) {
      harness::write_file(lock, "");
      std::filesystem::permissions(lock, std::filesystem::perms(0444));
    }
    const auto lock_before = identity_at(lock);
    std::filesystem::create_symlink(c.to, work.file(c.file));
    const std::vector<std::string> before = harness::files_in(work.path());
    const run_result r = harness::run({MESQUEL_PATH, "s27", c.option}, work.path());
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err, std::string("cannot write file ") + c.file + ": it leads to " + lock +
                         ", a folder's lock file\n");
    EXPECT_EQ(harness::files_in(work.path()), before);
    EXPECT_TRUE(std::filesystem::is_symlink(work.file(c.file)));
    EXPECT_TRUE(identity_at(lock) == lock_before) << "the lock file was replaced or removed";
    if (c.lock_exists) {
      EXPECT_EQ(harness::read_file(lock), "");
    }
  }
}

// What stands at the lock's name and is no lock's file (anything but an
// empty file): a pair commit there ends with status 1 before anything is
// replaced, naming the entry and what it is, and the entry stays as it
// was. So too in the second folder of a pair (its header a link into a
// sub-folder), where the run's lock in the first folder is given back and
// removed. An empty file of the user's is taken as a lock's file: the pair
// is written and the file removed.
TEST(whole_files, an_entry_at_the_lock_name_that_is_no_lock_file_stays) {
  enum class entry { folder, link_to_a_file, dangling_link, fifo, socket, device, data, empty };
  struct at_lock {
    const char* what;
    entry made;
    const char* said;  // what the message says of it; none: the pair is written
    bool in_sub = false;
    bool unopenable = false;  // opening it fails with EACCES
  };
  const at_lock cases[] = {
      {"a folder", entry::folder, " is a folder, not a lock file"},
      {"a link to a file of the user's", entry::link_to_a_file,
       " is a symbolic link, not a lock file"},
      {"a link to nothing", entry::dangling_link, " is a symbolic link, not a lock file"},
      {"a FIFO", entry::fifo, " is a FIFO, not a lock file"},
      {"a socket", entry::socket, " is a socket, not a lock file"},
      {"a device", entry::device, " is a device, not a lock file"},
      {"a file of the user's with data", entry::data, " is a file with data, not a lock file"},
      {"an empty file that cannot be opened", entry::empty, " cannot be opened: Permission denied",
       false, true},
      {"a folder in the second folder of the pair", entry::folder, " is a folder, not a lock file",
       true},
      {"an empty file of the user's", entry::empty, nullptr},
  };
  for (const at_lock& c : cases) {
    SCOPED_TRACE(c.what);
    harness::scratch work("not_a_lock");
    const std::string dir = std::filesystem::canonical(work.path()).string();
    std::filesystem::copy_file(std::string(TEST_DATA_DIR) + "/iscas89/s27.blif",
                               work.file("s27.blif"));
    harness::write_file(work.file("s27.c"), "old c\n");
    const std::string header = c.in_sub ? work.file("sub/s27.h") : work.file("s27.h");
    if (c.in_sub) {
      std::filesystem::create_directory(work.file("sub"));
      std::filesystem::create_symlink("sub/s27.h", work.file("s27.h"));
    }
    harness::write_file(header, "old h\n");
    harness::write_file(work.file("s27.log"), "old log\n");
    harness::write_file(work.file("mine"), "mine\n");
    const std::string folder = c.in_sub ? dir + "/sub" : dir;
    const std::string lock = folder + "/.pairs.lock";
    switch (c.made) {
      case entry::folder:
        std::filesystem::create_directory(lock);
        break;
      case entry::link_to_a_file:
        std::filesystem::create_symlink("mine", lock);
        break;
      case entry::dangling_link:
        std::filesystem::create_symlink("nowhere", lock);
        break;
      case entry::fifo:
        ASSERT_EQ(mkfifo(lock.c_str(), 0644), 0);
        break;
      case entry::socket: {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ASSERT_LT(lock.size(), sizeof address.sun_path);
        std::strcpy(address.sun_path, lock.c_str());
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        close(fd);
        break;
      }
      case entry::device:
        if (mknod(lock.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) continue;  // not root
        break;
      case entry::data:
        harness::write_file(lock, "mine\n");
        break;
      case entry::empty:
        harness::write_file(lock, "");
        break;
    }
    struct stat made {};
    ASSERT_EQ(lstat(lock.c_str(), &made), 0);
    const std::vector<std::string> before = harness::files_in(work.path());
    std::optional<failing_calls> calls;
    if (c.unopenable) calls.emplace("open", 1, ".pairs.lock");
    const run_result r = harness::run({MESQUEL_PATH, "s27", "-c"}, work.path());
    calls.reset();
    if (!c.said) {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_FALSE(harness::file_exists(lock)) << "the lock file stays";
      EXPECT_NE(harness::read_file(work.file("s27.c")), "old c\n");
      continue;
    }
    EXPECT_EQ(r.status, 1) << r.err;
    const std::string named = std::string("cannot write file s27.") + (c.in_sub ? "h" : "c") +
                              ": the lock of folder " + folder + " cannot be taken: " + lock +
                              c.said + "; the old files stay\n";
    EXPECT_NE(r.err.find(named), std::string::npos) << r.err;
    EXPECT_EQ(harness::read_file(work.file("s27.c")), "old c\n");
    EXPECT_EQ(harness::read_file(header), "old h\n");
    EXPECT_EQ(harness::files_in(work.path()), before);
    if (c.in_sub) {
      EXPECT_EQ(harness::files_in(work.file("sub")),
                (std::vector<std::string>{".pairs.lock", "s27.h"}));
    }
    struct stat after {};
    if (lstat(lock.c_str(), &after) != 0) {
      ADD_FAILURE() << "removed";
      continue;
    }
    EXPECT_EQ(after.st_ino, made.st_ino) << "replaced";
    EXPECT_EQ(after.st_mode, made.st_mode) << "changed";
    EXPECT_EQ(after.st_size, made.st_size) << "changed";
    EXPECT_EQ(harness::read_file(work.file("mine")), "mine\n");
  }
}

// A run holds the lock of the folder of x.c while it waits for the lock
// of a second folder (x.h a link into sub); meanwhile the entry at the
// first lock's name changes: a single-file run comes through a link to it
// (and is refused), or the file is replaced by an empty file of the
// user's or by a link, or data is written into it. Whether the run then
// goes on and gives its locks back, or ends by a signal: it removes only
// the very lock file it holds, still empty, and what took its place stays.
TEST(whole_files, what_changes_under_a_held_lock_is_left_as_it_is) {
  enum class change { single_file_run, replaced_by_a_file, replaced_by_a_link, data_written };
  const std::pair<const char*, change> changes[] = {
      {"a single-file run through a link to it", change::single_file_run},
      {"replaced by an empty file", change::replaced_by_a_file},
      {"replaced by a link", change::replaced_by_a_link},
      {"data written into it", change::data_written},
  };
  const std::map<std::string, std::string> texts =
      pair_of(std::string(TEST_DATA_DIR) + "/iscas89/s27.blif");
  for (const auto& [what, made] : changes) {
    for (const bool signalled : {false, true}) {
      SCOPED_TRACE(std::string(what) + (signalled ? ", then SIGTERM" : ", then the run goes on"));
      harness::scratch work("held_lock");
      const std::string dir = std::filesystem::canonical(work.path()).string();
      std::filesystem::copy_file(std::string(TEST_DATA_DIR) + "/iscas89/s27.blif",
                                 work.file("x.blif"));
      std::filesystem::create_directory(work.file("sub"));
      harness::write_file(work.file("sub/x.h"), "old h\n");
      std::filesystem::create_symlink("sub/x.h", work.file("x.h"));
      harness::write_file(work.file("mine"), "mine\n");
      // the folders are locked in the order of their inodes: the run stops
      // as it opens the second lock
      const bool sub_first = identity_at(dir + "/sub") < identity_at(dir);
      const std::string first = sub_first ? dir + "/sub/.pairs.lock" : dir + "/.pairs.lock";
      const std::string second = sub_first ? dir + "/.pairs.lock" : dir + "/sub/.pairs.lock";
      const pid_t run = start_stopped_at({MESQUEL_PATH, "x", "-c"}, work.path(), "open",
                                         sub_first ? "./.pairs.lock" : "/sub/.pairs.lock");
      ASSERT_GT(run, 0) << "the run did not stop at the second lock";
      const auto held = identity_at(first);
      ASSERT_NE(held.second, 0u) << "the first lock is not held";
      std::pair<dev_t, ino_t> left = held;  // what stands at the name at the end
      switch (made) {
        case change::single_file_run: {
          std::filesystem::copy_file(std::string(TEST_DATA_DIR) + "/mesquel/comb.blif",
                                     work.file("sub/z.blif"));
          std::filesystem::create_symlink(first, work.file("sub/z.lus"));
          const run_result r = harness::run({MESQUEL_PATH, "z", "-lustre"}, work.file("sub"));
          EXPECT_EQ(r.status, 1) << r.err;
          EXPECT_EQ(r.err,
                    "cannot write file z.lus: it leads to " + first + ", a folder's lock file\n");
          EXPECT_TRUE(identity_at(first) == held) << "the lock file was replaced";
          left = {0, 0};  // the run removes its own lock file
          break;
        }
        case change::replaced_by_a_file:
          harness::write_file(work.file("new"), "");
          std::filesystem::rename(work.file("new"), first);
          left = identity_at(first);
          break;
        case change::replaced_by_a_link:
          std::filesystem::create_symlink(dir + "/mine", work.file("new"));
          std::filesystem::rename(work.file("new"), first);
          left = identity_at(first);
          break;
        case change::data_written:
          std::filesystem::permissions(first, std::filesystem::perms(0644));
          harness::write_file(first, "mine\n");
          break;
      }
      if (signalled) kill(run, SIGTERM);
      kill(run, SIGCONT);
      int status = 0;
      ASSERT_TRUE(ends_within(run, 60, &status));
      if (signalled) {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
        EXPECT_FALSE(harness::file_exists(work.file("x.c")));
        EXPECT_EQ(harness::read_file(work.file("x.h")), "old h\n");
      } else {
        EXPECT_TRUE(succeeded(status)) << status;
        EXPECT_EQ(harness::read_file(work.file("x.c")), texts.at("x.c"));
        EXPECT_EQ(harness::read_file(work.file("x.h")), texts.at("x.h"));
      }
      EXPECT_TRUE(identity_at(first) == left) << "the entry at the first lock's name changed";
      EXPECT_FALSE(harness::file_exists(second)) << "the second lock file stays";
      if (made == change::data_written) {
        EXPECT_EQ(harness::read_file(first), "mine\n");
      }
      EXPECT_EQ(harness::read_file(work.file("mine")), "mine\n");
    }
  }
}

// The lock file removed by hand while a run A holds it: a run B makes a
// new one and locks it (the two overlap: the user removed the lock), and
// stops between its renames; once A goes on and gives its lock back, B's
// lock file is still there, so that a third run C waits for B instead of
// joining. The pair ends C's, both files, and no lock file stays.
TEST(whole_files, a_lock_removed_by_hand_lets_no_third_run_join) {
  const std::string netlists[] = {std::string(TEST_DATA_DIR) + "/mesquel/comb.blif",
                                  std::string(TEST_DATA_DIR) + "/iscas89/s27.blif",
                                  std::string(TEST_DATA_DIR) + "/iscas89/s208.blif"};
  const std::map<std::string, std::string> last = pair_of(netlists[2]);
  harness::scratch work("lock_by_hand");
  harness::scratch errors("lock_by_hand_errors");
  const std::string dir = std::filesystem::canonical(work.path()).string();
  const std::string lock = dir + "/.pairs.lock";
  auto put_netlist = [&](const std::string& netlist) {
    std::filesystem::remove(work.file("x.blif"));
    std::filesystem::copy_file(netlist, work.file("x.blif"));
  };
  const std::vector<std::string> command = {MESQUEL_PATH, "x", "-c"};
  put_netlist(netlists[0]);
  const pid_t a = start_stopped_at(command, work.path(), "rename", "x.h");
  ASSERT_GT(a, 0);
  ASSERT_TRUE(harness::file_exists(lock));
  std::filesystem::remove(lock);
  put_netlist(netlists[1]);
  const pid_t b = start_stopped_at(command, work.path(), "rename", "x.h");
  ASSERT_GT(b, 0);
  const auto b_lock = identity_at(lock);
  ASSERT_NE(b_lock.second, 0u);
  kill(a, SIGCONT);
  int status = 0;
  ASSERT_TRUE(ends_within(a, 60, &status));
  EXPECT_TRUE(succeeded(status)) << "A: " << status;
  EXPECT_TRUE(identity_at(lock) == b_lock) << "A removed B's lock file";

  put_netlist(netlists[2]);
  environment_without_display_for_runs env;
  const std::string err = errors.file("c.err");
  const pid_t c = spawn_in(command, work.path(), env.words(), err);
  ASSERT_GT(c, 0);
  bool c_ended = false;
  int c_status = 0;
  for (int i = 0; i < 3000 && !c_ended; ++i) {
    if (harness::read_file(err).find("waiting for the lock of folder " + dir) != std::string::npos)
      break;
    c_ended = waitpid(c, &c_status, WNOHANG) == c;
    usleep(10000);
  }
  EXPECT_FALSE(c_ended) << "C joined B: " << harness::read_file(err);
  kill(b, SIGCONT);
  ASSERT_TRUE(ends_within(b, 60, &status));
  EXPECT_TRUE(succeeded(status)) << "B: " << status;
  if (!c_ended) {
    ASSERT_TRUE(ends_within(c, 60, &c_status));
  }
  EXPECT_TRUE(succeeded(c_status)) << "C: " << c_status << "\n" << harness::read_file(err);
  for (const char* name : {"x.c", "x.h"})
    EXPECT_TRUE(harness::read_file(work.file(name)) == last.at(name)) << name << " is not C's";
  EXPECT_EQ(harness::files_in(work.path()),
            (std::vector<std::string>{"x.blif", "x.c", "x.h", "x.log"}));
}

// Four runs put their pairs in place in one folder at once (each its own
// netlist name, both pairs), and a fifth writes a single file through a
// link to the lock file: every pair is whole (or, where a run gave up
// waiting, absent with status 1), the single-file run is refused, and no
// lock file nor new file stays.
TEST(whole_files, five_runs_at_once_leave_whole_pairs) {
  const std::string netlist = std::string(TEST_DATA_DIR) + "/iscas89/s27.blif";
  const std::vector<std::string> names = {"n0", "n1", "n2", "n3"};
  const std::vector<std::string> files = {".c", ".h", "_sc.cc", "_sc.h"};
  std::map<std::string, std::string> expected;
  {
    harness::scratch alone("five_alone");
    for (const std::string& name : names) {
      std::filesystem::copy_file(netlist, alone.file(name + ".blif"));
      ASSERT_EQ(harness::run({MESQUEL_PATH, name, "-c", "-systemc"}, alone.path()).status, 0);
      for (const std::string& file : files)
        expected[name + file] = harness::read_file(alone.file(name + file));
    }
  }
  harness::scratch work("five_runs");
  harness::scratch errors("five_runs_errors");
  for (const std::string& name : names)
    std::filesystem::copy_file(netlist, work.file(name + ".blif"));
  std::filesystem::copy_file(netlist, work.file("z.blif"));
  std::filesystem::create_symlink(".pairs.lock", work.file("z.lus"));
  environment_without_display_for_runs env;
  std::vector<pid_t> runs;
  for (const std::string& name : names)
    runs.push_back(spawn_in({MESQUEL_PATH, name, "-c", "-systemc"}, work.path(), env.words(),
                            errors.file(name)));
  const pid_t single =
      spawn_in({MESQUEL_PATH, "z", "-lustre"}, work.path(), env.words(), errors.file("z"));
  int status = 0;
  ASSERT_TRUE(ends_within(single, 60, &status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "the single-file run: " << status;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    ASSERT_TRUE(ends_within(runs[i], 60, &status));
    EXPECT_TRUE(succeeded(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 1))
        << names[i] << ": " << status << "\n"
        << harness::read_file(errors.file(names[i]));
    // each pair the run's own in both files, or in neither
    for (std::size_t f = 0; f < files.size(); f += 2) {
      const std::string first = names[i] + files[f], second = names[i] + files[f + 1];
      const bool first_written = harness::read_file(work.file(first)) == expected[first];
      const bool second_written = harness::read_file(work.file(second)) == expected[second];
      EXPECT_EQ(first_written, second_written) << first << " and " << second;
      EXPECT_TRUE(first_written || !harness::file_exists(work.file(first))) << first;
      EXPECT_TRUE(second_written || !harness::file_exists(work.file(second))) << second;
      if (succeeded(status)) {
        EXPECT_TRUE(first_written) << first;
      }
    }
  }
  EXPECT_TRUE(std::filesystem::is_symlink(work.file("z.lus")));
  for (const auto& entry : std::filesystem::directory_iterator(work.path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_NE(name[0], '.') << name << " left behind";
  }
}

}  // namespace

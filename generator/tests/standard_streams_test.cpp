// The outputs of mesquel around its targets: standard streams closed when
// it starts (no target takes their place) or that cannot be written (the
// run fails), and base names as long as a file name allows (every target
// is written).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"
#include "tool_process.h"

namespace {

using harness::run_result;

const std::vector<std::string> every_target = {"-zuv", "-lustre", "-esterel", "-qv", "-c", "-cs",
                                               "-vhdl", "-systemc", "-doc", "-latex"};

using harness::files_in;

// Runs mesquel with these arguments in the folder, without DISPLAY, with
// the standard streams 0 to `closed` - 1 closed and the others on
// /dev/null; its exit status.
int run_with_closed_streams(const std::vector<std::string>& args, const std::string& dir,
                            int closed) {
  std::vector<std::string> argv = {MESQUEL_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  harness::environment_without_display env;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  for (int fd = 0; fd <= 2; ++fd) {
    if (fd < closed) posix_spawn_file_actions_addclose(&actions, fd);
    else posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
  }
  const int status = test_support::spawn_and_wait(argv, &actions, env.get());
  posix_spawn_file_actions_destroy(&actions);
  return status;
}

// While it lives, every open of /dev/null by the programs run fails (as in a
// chroot without it, or where its mode keeps the user out).
class dev_null_refused {
public:
  dev_null_refused() {
    for (std::size_t i = 0; i < std::size(settings); ++i) {
      if (const char* old = std::getenv(settings[i].first)) saved_[i] = old;
      setenv(settings[i].first, settings[i].second, 1);
    }
  }
  ~dev_null_refused() {
    for (std::size_t i = 0; i < std::size(settings); ++i) {
      if (saved_[i]) setenv(settings[i].first, saved_[i]->c_str(), 1);
      else unsetenv(settings[i].first);
    }
  }
  dev_null_refused(const dev_null_refused&) = delete;
  dev_null_refused& operator=(const dev_null_refused&) = delete;

private:
  static constexpr std::pair<const char*, const char*> settings[] = {
      {"LD_PRELOAD", FAIL_CALLS_PATH}, {"ASAN_OPTIONS", "verify_asan_link_order=0"},
      {"FAIL_CALL", "open"},           {"FAIL_AT", "1"},
      {"FAIL_ONWARD", "1"},            {"FAIL_MATCH", "/dev/null"}};
  std::optional<std::string> saved_[std::size(settings)];
};

// Standard streams closed at the start: the targets (the Lustre writer
// writes to the standard output, some writers to the error stream) are
// byte for byte those of a run with its streams open, and so they are
// where /dev/null cannot be opened to hold the closed descriptors (the
// writes to the closed streams then fail, as does the run).
TEST(mesquel_streams, closed_standard_streams_take_no_target) {
  harness::scratch open_run("streams");
  std::filesystem::copy_file(std::string(TEST_DATA_DIR) + "/../../examples/traffic.blif",
                             open_run.file("traffic.blif"));
  std::vector<std::string> args = {"traffic"};
  args.insert(args.end(), every_target.begin(), every_target.end());
  std::vector<std::string> argv = {MESQUEL_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  const run_result r = harness::run(argv, open_run.path());
  ASSERT_EQ(r.status, 0) << r.err;
  for (const bool dev_null : {true, false}) {
    for (const int closed : {2, 3}) {
      const std::string what = std::to_string(closed) + " streams closed" +
                               (dev_null ? "" : ", no /dev/null");
      harness::scratch closed_run("streams");
      std::filesystem::copy_file(open_run.file("traffic.blif"), closed_run.file("traffic.blif"));
      std::optional<dev_null_refused> refused;
      if (!dev_null) refused.emplace();
      EXPECT_EQ(run_with_closed_streams(args, closed_run.path(), closed), dev_null ? 0 : 1)
          << what;
      refused.reset();
      ASSERT_EQ(files_in(closed_run.path()), files_in(open_run.path())) << what;
      for (const std::string& name : files_in(open_run.path()))
        EXPECT_TRUE(harness::read_file(closed_run.file(name)) ==
                    harness::read_file(open_run.file(name)))
            << what << ": " << name << " differs";
    }
  }
}

// A standard stream that cannot be written fails the run: the output (the
// Lustre writer's count of locals) with a message, the error stream (the
// version text) with none, as none can be written.
TEST(mesquel_streams, unwritable_standard_streams_fail) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  harness::scratch work("streams");
  std::filesystem::copy_file(std::string(TEST_DATA_DIR) + "/mesquel/comb.blif", work.file("x.blif"));
  const std::string err = work.file("err.txt");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, work.path().c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  EXPECT_EQ(test_support::spawn_and_wait({MESQUEL_PATH, "x", "-lustre"}, &actions), 1);
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_NE(harness::read_file(err).find("mesquel: cannot write the standard output: " +
                                         std::string(strerror(ENOSPC)) + "\n"),
            std::string::npos)
      << harness::read_file(err);

  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/full", O_WRONLY, 0);
  EXPECT_EQ(test_support::spawn_and_wait({MESQUEL_PATH, "-v"}, &actions), 1);
  posix_spawn_file_actions_destroy(&actions);
}

// A base name of 245 bytes: every target's name fits in a file name (255
// bytes at most), and so does the new file each is written to first.
TEST(mesquel_streams, every_target_of_a_long_base_name_is_written) {
  harness::scratch work("streams");
  const std::string base(245, 'n');
  std::filesystem::copy_file(std::string(TEST_DATA_DIR) + "/mesquel/comb.blif",
                             work.file(base + ".blif"));
  std::vector<std::string> argv = {MESQUEL_PATH, base};
  argv.insert(argv.end(), every_target.begin(), every_target.end());
  const run_result r = harness::run(argv, work.path());
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::string> expected;
  for (const char* suffix : {".ba", ".blif", ".c", ".cs", ".doc", ".h", ".log", ".lus", ".qv",
                             ".strl", ".tex", ".vhd", "_sc.cc", "_sc.h"})
    expected.push_back(base + suffix);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(files_in(work.path()), expected);
}

}  // namespace

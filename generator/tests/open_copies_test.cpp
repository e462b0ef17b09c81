// The copies of built files that the tests run as another user: a folder
// that every user may enter, copies that every user may read and run,
// made once, and a copied mesquel that behaves as the built one.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "harness.h"
#include "tool_process.h"

namespace {

int mode_of(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// A file of mode 0700 under a umask of 077 (a build made by a careful
// owner): its copy, and every folder above it, are open to every user; the
// file is copied once; another file of its name is refused; the folder
// goes with the object.
TEST(open_copies, a_copy_is_open_to_every_user_and_made_once) {
  harness::scratch source("closed_source");
  const std::string file = source.file("program");
  harness::write_file(file, "the first text\n");
  std::filesystem::permissions(file, std::filesystem::perms(0700));
  harness::scratch other("other_source");
  harness::write_file(other.file("program"), "another program\n");

  std::string folder, copy;
  {
    harness::open_copies copies;
    {
      struct umask_kept {
        mode_t old = umask(077);
        ~umask_kept() { umask(old); }
      } careful_owner;
      folder = copies.folder();
      copy = copies.copy(file);
    }
    EXPECT_EQ(copy, folder + "/program");
    EXPECT_EQ(harness::read_file(copy), "the first text\n");
    EXPECT_EQ(mode_of(copy), 0755);
    for (std::filesystem::path p = folder; p != p.root_path(); p = p.parent_path())
      EXPECT_TRUE(mode_of(p.string()) & S_IXOTH) << p << " cannot be entered by others";

    // the second call for the file finds its copy, as it was made
    harness::write_file(file, "the second text\n");
    EXPECT_EQ(copies.copy(file), copy);
    EXPECT_EQ(harness::read_file(copy), "the first text\n");
    EXPECT_THROW(copies.copy(other.file("program")), std::runtime_error);
    EXPECT_EQ(harness::read_file(copy), "the first text\n");
    EXPECT_THROW(copies.copy(source.file("missing")), std::runtime_error);

    if (geteuid() == 0 && harness::on_path("setpriv")) {
      const std::vector<std::string> check = {"setpriv",
                                              "--reuid=65534",
                                              "--regid=65534",
                                              "--clear-groups",
                                              "sh",
                                              "-c",
                                              "test -r \"$0\" && test -x \"$0\"",
                                              copy};
      std::string said;
      EXPECT_EQ(test_support::run_tool("/", check, &said), 0)
          << "user 65534 cannot read and run " << copy << "\n"
          << said;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(folder)) << folder << " stays";
}

// Copies under a temporary folder (TMPDIR) that other users cannot enter
// would be of no use to them: refused, naming that folder.
TEST(open_copies, a_temporary_folder_closed_to_others_is_refused) {
  harness::scratch closed("closed_tmp");
  std::filesystem::permissions(closed.path(), std::filesystem::perms(0700));
  const char* old = std::getenv("TMPDIR");
  const std::string kept = old ? old : "";
  setenv("TMPDIR", closed.path().c_str(), 1);
  std::string message;
  try {
    harness::open_copies copies;
  } catch (const std::runtime_error& e) {
    message = e.what();
  }
  if (old)
    setenv("TMPDIR", kept.c_str(), 1);
  else
    unsetenv("TMPDIR");
  EXPECT_NE(message.find("other users cannot enter " + closed.path()), std::string::npos)
      << message;
  EXPECT_TRUE(harness::files_in(closed.path()).empty());
}

// A forked child that ends through exit (as a death test's child does)
// runs the ends of the static objects it shares with its parent: the
// copies of the test process stay for the parent.
TEST(open_copies, a_child_that_exits_leaves_the_copies_of_its_parent) {
  const std::string copy = harness::copy_for_other_users(FAIL_CALLS_PATH);
  ASSERT_TRUE(std::filesystem::exists(copy));
  std::fflush(nullptr);
  std::cout.flush();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) std::exit(0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(std::filesystem::exists(copy)) << copy << " was removed by the child";
  EXPECT_EQ(harness::copy_for_other_users(FAIL_CALLS_PATH), copy);
}

// With a display named (one that cannot be opened), mesquel loads its
// windows' module: the copy finds the one copied beside it and says and
// ends as the built program does.
TEST(open_copies, a_copied_mesquel_finds_its_module_as_the_built_one) {
  harness::copy_for_other_users(TOOLKIT_MODULE_PATH);
  const std::string copy = harness::copy_for_other_users(MESQUEL_PATH);
  std::vector<std::string> environment = {"DISPLAY=unreachable.invalid:77"};
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("DISPLAY=", 0) != 0) environment.push_back(*e);
  std::vector<char*> env;
  for (std::string& e : environment) env.push_back(e.data());
  env.push_back(nullptr);
  std::string built_said, copy_said;
  const int built = test_support::run_tool("/", {MESQUEL_PATH, "-h"}, &built_said, env.data());
  const int copied = test_support::run_tool("/", {copy, "-h"}, &copy_said, env.data());
  EXPECT_EQ(copied, built);
  EXPECT_EQ(copy_said, built_said);
  EXPECT_EQ(copy_said.find("cannot load"), std::string::npos) << copy_said;
}

}  // namespace

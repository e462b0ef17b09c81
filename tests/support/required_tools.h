// The real tools that tests check our outputs with, and what a test does
// when one is missing: it skips, unless the test command asks for every tool
// (REQUIRE_TEST_TOOLS set to anything but "" or "0", as scripts/test.sh
// does), in which case it fails and names the tool. A developer running one
// test program by hand on a machine without the tool sees it skipped.
//
// Every test that needs a tool asks here:
//   REQUIRE_TOOLS("gcc");                 at the top of a test body
//   if (have_tools({"ghdl"})) ...          where a test goes on without it
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "tool_process.h"

namespace test_support {

// Whether the test command asks for every tool.
inline bool tools_required() {
  const char* v = std::getenv("REQUIRE_TEST_TOOLS");
  return v && *v && std::string(v) != "0";
}

namespace tool_detail {

// Whether a file of that name is in one of the folders, or in a folder of
// the ':'-separated list held by the environment variable.
inline bool in_folders(const std::string& file, std::initializer_list<const char*> folders,
                       const char* variable) {
  for (const char* f : folders)
    if (std::filesystem::exists(std::filesystem::path(f) / file)) return true;
  const char* list = std::getenv(variable);
  std::istringstream dirs(list ? list : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && std::filesystem::exists(std::filesystem::path(dir) / file)) return true;
  return false;
}

// Whether the SystemC library is installed for g++: its header and library.
inline bool systemc_installed() {
  if (!on_path("g++")) return false;
  if (!in_folders("systemc.h", {"/usr/include", "/usr/local/include"}, "CPLUS_INCLUDE_PATH"))
    return false;
  std::error_code ec;
  for (const char* root : {"/usr/lib", "/usr/local/lib", "/usr/lib64"}) {
    if (std::filesystem::exists(std::filesystem::path(root) / "libsystemc.so")) return true;
    for (const auto& entry : std::filesystem::directory_iterator(root, ec))
      if (entry.is_directory(ec) && std::filesystem::exists(entry.path() / "libsystemc.so", ec))
        return true;
  }
  return in_folders("libsystemc.so", {}, "LIBRARY_PATH");
}

}  // namespace tool_detail

// Whether the tool is there: a program on PATH, or, for "systemc", the
// SystemC library.
inline bool tool_present(const std::string& tool) {
  return tool == "systemc" ? tool_detail::systemc_installed() : on_path(tool);
}

// The tools of the list that are not there, separated by ", "; empty when
// all are.
inline std::string missing_tools(const std::vector<std::string>& tools) {
  std::string missing;
  for (const std::string& t : tools)
    if (!tool_present(t)) missing += (missing.empty() ? "" : ", ") + t;
  return missing;
}

// What a test says of the missing tools.
inline std::string missing_message(const std::string& missing) {
  const bool one = missing.find(',') == std::string::npos;
  return missing + (one ? " is" : " are") + " not installed" +
         (tools_required() ? " (REQUIRE_TEST_TOOLS is set: every tool must be there; "
                             "scripts/setup.sh --test installs them)"
                           : ": skipped");
}

// Whether every tool of the list is there. When one is missing and the test
// command asks for every tool, the running test fails (it goes on) naming it.
inline bool have_tools(const std::vector<std::string>& tools) {
  const std::string missing = missing_tools(tools);
  if (missing.empty()) return true;
  if (tools_required()) ADD_FAILURE() << missing_message(missing);
  return false;
}

}  // namespace test_support

// At the top of a test body, with tool names or one vector of them: skips
// the test when a tool of the list is missing, or fails it, naming the tool, when the test command asks for every
// tool.
#define REQUIRE_TOOLS(...)                                                                   \
  if (const std::string missing_tools_ = ::test_support::missing_tools({__VA_ARGS__});      \
      missing_tools_.empty()) {                                                              \
  } else if (::test_support::tools_required())                                               \
    FAIL() << ::test_support::missing_message(missing_tools_);                               \
  else                                                                                       \
    GTEST_SKIP() << ::test_support::missing_message(missing_tools_)

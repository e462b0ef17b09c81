// The rule every test that needs a real tool follows: a missing tool skips
// the test, unless REQUIRE_TEST_TOOLS asks for every tool; then the test
// fails and names the tool. Checked for the test programs, the test scripts
// and the Python test scripts alike, each run in a child process.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "required_tools.h"
#include "tool_process.h"

namespace {

const char* const no_tool = "no-such-tool-for-the-tests";
const char* const went_on = "went on";

// A test that needs a tool that no machine has; run only by the test below.
TEST(RequiredTools, DISABLED_NeedsAMissingTool) {
  REQUIRE_TOOLS("sh", no_tool);
  ADD_FAILURE() << "went on without its tool";
}

// Our environment, with REQUIRE_TEST_TOOLS set to value (left out when null).
struct Environment {
  std::vector<std::string> entries;
  std::vector<char*> pointers;
  explicit Environment(const char* value) {
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind("REQUIRE_TEST_TOOLS=", 0) != 0) entries.push_back(*e);
    if (value) entries.push_back(std::string("REQUIRE_TEST_TOOLS=") + value);
    for (std::string& e : entries) pointers.push_back(e.data());
    pointers.push_back(nullptr);
  }
};

struct Outcome {
  int status;
  std::string output;
};

Outcome Run_with(const std::vector<std::string>& argv, const char* value) {
  Environment env(value);
  Outcome o;
  o.status = test_support::run_tool("", argv, &o.output, env.pointers.data());
  return o;
}

const std::filesystem::path support = std::filesystem::path(__FILE__).parent_path() / ".." /
                                      ".." / "tests" / "support";

// The three ways a test meets a missing tool, by how the test is written:
// the status when the tool may be missing, and when every tool is required.
struct Kind {
  const char* what;
  std::vector<std::string> argv;
  int skipped;
};

TEST(RequiredTools, MissingToolSkipsOrFailsNamingIt) {
  std::string self(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", self.data(), self.size());
  ASSERT_GT(n, 0);
  self.resize(size_t(n));
  const std::string script = ". '" + (support / "require_tool.sh").string() + "'; ";
  const std::string python = "import sys; sys.dont_write_bytecode = True; sys.path.insert(0, '" +
                             support.string() +
                             "'); from required_tools import missing_tools_status as m; ";
  const std::vector<Kind> kinds = {
      {"test program",
       {self, "--gtest_also_run_disabled_tests",
        "--gtest_filter=RequiredTools.DISABLED_NeedsAMissingTool"},
       0},
      {"script", {"bash", "-c", script + "require_tool sh " + no_tool + "; echo went on"}, 77},
      {"script check", {"bash", "-c", script + "have_tool " + no_tool + " || echo without"}, 0},
      {"Python script",
       {"python3", "-S", "-c", python + "sys.exit(m('sh', '" + no_tool + "') or 0)"},
       77},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.what);
    for (const char* value : {static_cast<const char*>(nullptr), "", "0"}) {
      if (value && k.argv[0] == "python3") continue;  // slow to start; one run is enough
      const Outcome o = Run_with(k.argv, value);
      EXPECT_EQ(o.status, k.skipped) << o.output;
      EXPECT_NE(o.output.find(std::string(no_tool) + " is not installed"), std::string::npos)
          << o.output;
      EXPECT_EQ(o.output.find(went_on), std::string::npos) << o.output;
    }
    const Outcome o = Run_with(k.argv, "1");
    EXPECT_EQ(o.status, 1) << o.output;
    EXPECT_NE(o.output.find(std::string(no_tool) + " is not installed (REQUIRE_TEST_TOOLS"),
              std::string::npos)
        << o.output;
    EXPECT_EQ(o.output.find(went_on), std::string::npos) << o.output;
  }
  // A tool that is there goes through in every case.
  EXPECT_EQ(test_support::missing_tools({"sh"}), "");
  EXPECT_EQ(test_support::missing_tools({"sh", no_tool, "x" + std::string(no_tool)}),
            std::string(no_tool) + ", x" + no_tool);
}

}  // namespace

# Tools for the test scripts, sourced by them: the same rule as the test
# programs' REQUIRE_TOOLS. A missing tool skips the test (exit status 77),
# unless the test command asks for every tool (REQUIRE_TEST_TOOLS set to
# anything but "" or "0", as scripts/test.sh does): the test then fails
# (exit status 1) and names the tool.

# Whether the test command asks for every tool.
tools_required() { [ -n "${REQUIRE_TEST_TOOLS:-}" ] && [ "$REQUIRE_TEST_TOOLS" != 0 ]; }

# Says that a tool is missing; ends the test with status 1 when every tool is
# required.
missing_tool() {
  if tools_required; then
    echo "FAIL: $1 is not installed (REQUIRE_TEST_TOOLS is set: every tool must be there;" \
      "scripts/setup.sh --test installs them)"
    exit 1
  fi
  echo "skipped: $1 is not installed"
}

# require_tool TOOL...: ends the test when a tool is missing (skipped, or
# failed when every tool is required).
require_tool() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null && continue
    missing_tool "$tool"
    exit 77
  done
}

# have_tool TOOL: whether the tool is there, for a check the test can go
# without; a missing tool fails the test when every tool is required.
have_tool() {
  command -v "$1" >/dev/null && return 0
  missing_tool "$1" >&2
  return 1
}

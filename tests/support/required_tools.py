"""Tools for the test scripts: the same rule as the test programs' REQUIRE_TOOLS.

A missing tool skips the test (exit status 77), unless the test command asks
for every tool (REQUIRE_TEST_TOOLS set to anything but "" or "0", as
scripts/test.sh does): the test then fails (exit status 1) and names the tool.
"""
import os
import shutil

SKIPPED = 77


def tools_required():
    """Whether the test command asks for every tool."""
    return os.environ.get("REQUIRE_TEST_TOOLS", "") not in ("", "0")


def missing_tools_status(*tools):
    """None when every tool is on the PATH; else says which one is missing
    and returns the exit status the test ends with."""
    for tool in tools:
        if shutil.which(tool) is not None:
            continue
        if tools_required():
            print("FAIL: %s is not installed (REQUIRE_TEST_TOOLS is set: every tool must be "
                  "there; scripts/setup.sh --test installs them)" % tool)
            return 1
        print("skipped: %s is not installed" % tool)
        return SKIPPED
    return None

#!/usr/bin/env bash
# Code is loaded only from beside the program: copies of the programs, run
# elsewhere under a display, do not load the module that stands where the
# build put the windows' module. The planted module (which says so and ends
# the process when loaded) is mounted over the built one in a mount
# namespace of this test's own, so that nothing else sees it.
#
#   module_path_test.sh <planted module> <built module> <program>...
#
# Exit status 0 on success, 1 on failure, 77 when the tools (or the right to
# mount in a namespace) are missing.
set -u
planted=$1 built=$2
shift 2

. "$(dirname "$0")/../../../tests/support/require_tool.sh"
require_tool xvfb-run unshare
if [ -z "${MODULE_TEST_INSIDE:-}" ]; then
  unshare -m true 2>/dev/null || { echo "no mount namespace: skipped"; exit 77; }
  MODULE_TEST_INSIDE=1 exec unshare -m bash "$0" "$planted" "$built" "$@"
fi
mount --bind "$planted" "$built" || { echo "cannot mount: skipped"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for program in "$@"; do
  name=$(basename "$program")
  if grep -qF "$built" "$program"; then
    echo "FAIL: $name holds the module's build path"
    status=1
  fi
  cp "$program" "$work/$name"
  # no argument: the usage goes to a message window, which loads the module
  out=$(cd "$work" && env -u LD_LIBRARY_PATH xvfb-run -a -n $((100 + RANDOM % 800)) \
          -s "-screen 0 1024x768x24" timeout 60 "./$name" 2>&1 </dev/null)
  code=$?
  echo "$name: status $code"
  echo "$out"
  if [ $code -eq 42 ] || grep -q "planted module loaded" <<<"$out"; then
    echo "FAIL: $name loaded the module at $built"
    status=1
  elif ! grep -q "cannot load the windows' toolkit" <<<"$out"; then
    echo "FAIL: $name did not look for the module"
    status=1
  fi
done
exit $status

# Helpers of the window test scripts, sourced by them once they have set
# case, artefacts, out and err (the driver's output and error files) and
# sourced tests/support/require_tool.sh; the scripts start the driver in the
# background as $pid.

# Reports a failure with what the driver wrote, and ends the test.
fail() {
  echo "FAIL ($case): $*"
  echo "driver output:"; cat "$out"
  echo "driver errors:"; cat "$err"
  exit 1
}

# Waits (at most 20 s) for a visible window matching the xdotool search
# arguments; prints its id.
find_window() {
  local w
  w=$(timeout 20 xdotool search --sync --onlyvisible "$@" 2>/dev/null | head -n 1)
  [ -n "$w" ] || fail "no window matching $*"
  echo "$w"
}

# Clicks at (x, y) of a window.
click() {
  xdotool mousemove --window "$1" "$2" "$3" click 1
  sleep 0.3
}

# Waits (at most 20 s) for the driver's output to read $1.
expect_output() {
  local i
  for i in $(seq 200); do [ "$(cat "$out")" = "$1" ] && return; sleep 0.1; done
  fail "expected output [$1], got [$(cat "$out")]"
}

# Keeps a picture of a window in the artefact folder.
screenshot() {
  have_tool import || return 0
  import -window "$1" "$artefacts/$2.png" || fail "no screenshot"
  echo "screenshot: $artefacts/$2.png"
}

# Waits (at most 20 s) for the driver to end; checks its output. $unfinished
# says what did not end, when it does not.
expect() {
  local i
  for i in $(seq 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then kill "$pid"; fail "${unfinished:-the call did not return}"; fi
  wait "$pid" || fail "driver exit status $?"
  [ "$(cat "$out")" = "$1" ] || fail "expected [$1], got [$(cat "$out")]"
}

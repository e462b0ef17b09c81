#!/usr/bin/env bash
# Window test: runs the window driver under a private X server, finds the
# window it shows, closes it with a key (or a click) and checks what the call
# returned.
#
#   window_test.sh <driver> <case> <artefact dir>
#
# The case "program" runs the given program under the X server instead and
# passes on its exit status.
#
# Exit status 0 on success, 1 on failure, 77 when the X tools are missing.
set -u
driver=$1 case=$2 artefacts=$3

for tool in xvfb-run xdotool; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
if [ -z "${WINDOW_TEST_INSIDE_XVFB:-}" ]; then
  # -a looks for a free server number from a random start, so that tests
  # running side by side rarely reach for the same one.
  WINDOW_TEST_INSIDE_XVFB=1 exec xvfb-run -a -n $((100 + RANDOM % 800)) \
    -s "-screen 0 1024x768x24" bash "$0" "$@"
fi

[ "$case" = program ] && exec "$driver"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=$work/out err=$work/err
touch "$out" "$err"

fail() {
  echo "FAIL ($case): $*"
  echo "driver output:"; cat "$out"
  echo "driver errors:"; cat "$err"
  exit 1
}

# Starts the driver on one window kind, in the work folder.
start() { (cd "$work" && exec "$driver" "$@") >"$out" 2>"$err" & pid=$!; }

# Waits (at most 20 s) for a visible window matching the xdotool search
# arguments; prints its id.
find_window() {
  local w
  w=$(timeout 20 xdotool search --sync --onlyvisible "$@" 2>/dev/null | head -n 1)
  [ -n "$w" ] || fail "no window matching $*"
  echo "$w"
}

# Gives the window the keyboard and types the keys.
keys() {
  local w=$1; shift
  xdotool windowfocus "$w" 2>/dev/null
  sleep 0.3
  xdotool key --delay 50 "$@"
}

# Waits (at most 20 s) for the driver to end; checks its output.
expect() {
  local i
  for i in $(seq 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then kill "$pid"; fail "the call did not return"; fi
  wait "$pid" || fail "driver exit status $?"
  [ "$(cat "$out")" = "$1" ] || fail "expected [$1], got [$(cat "$out")]"
}

case $case in
  message|alert)
    start "$case"; w=$(find_window --class FLTK); keys "$w" Return; expect closed ;;
  question_no)
    start question; w=$(find_window --class FLTK); keys "$w" Escape; expect 0 ;;
  question_yes)
    start question; w=$(find_window --class FLTK); keys "$w" Return; expect 1 ;;
  input_keep)
    start input; w=$(find_window --class FLTK); keys "$w" Return; expect "[default@text]" ;;
  input_cancel)
    start input; w=$(find_window --class FLTK); keys "$w" Escape; expect "[]" ;;
  double)
    start double; w=$(find_window --class FLTK)
    keys "$w" ctrl+a 3 period 2 5 Return; expect 3.25 ;;
  int)
    start int; w=$(find_window --class FLTK)
    keys "$w" ctrl+a 4 2 Return; expect 42 ;;
  bigmessages_escape)
    start bigmessages; w=$(find_window --name '^Messages$'); keys "$w" Escape; expect closed ;;
  bigmessages_quit)
    start bigmessages; w=$(find_window --name '^Messages$')
    sleep 0.3
    xdotool mousemove --window "$w" 275 545 click 1; expect closed ;;
  bigmessages_save)
    # The file chooser opens in the driver's folder: add a name to it.
    start bigmessages
    w=$(find_window --name '^Messages$')
    sleep 0.3
    xdotool mousemove --window "$w" 105 545 click 1
    chooser=$(find_window --name '^save message$')
    keys "$chooser" End
    xdotool type --delay 20 saved.txt
    xdotool key Return
    for i in $(seq 100); do [ -s "$work/saved.txt" ] && break; sleep 0.1; done
    keys "$w" Escape; expect closed
    [ "$(od -c "$work/saved.txt")" = "$(printf 'first line 100%%\n\nthird line a@b\n' | od -c)" ] ||
      fail "saved text differs: $(od -c "$work/saved.txt")" ;;
  wait_escape)
    start wait "$work/stop"; w=$(find_window --name '^travail en cours \.\.\.$')
    keys "$w" Escape
    sleep 0.5
    [ -z "$(xdotool search --onlyvisible --name '^travail en cours' 2>/dev/null)" ] ||
      fail "Escape left the wait window shown"
    touch "$work/stop"
    expect "$(printf 'shown\nhidden')" ;;
  wait)
    start wait "$work/stop"; find_window --name '^travail en cours \.\.\.$' >/dev/null
    touch "$work/stop"
    expect "$(printf 'shown\nhidden')"
    [ -z "$(xdotool search --onlyvisible --name '^travail en cours' 2>/dev/null)" ] ||
      fail "the wait window is still shown" ;;
  screenshot)
    command -v import >/dev/null || { echo "skipped: import is not installed"; exit 77; }
    start screenshot; w=$(find_window --class FLTK)
    sleep 0.5
    import -window root "$artefacts/screenshot.png" || fail "no screenshot"
    keys "$w" Return; expect closed
    echo "screenshot: $artefacts/screenshot.png" ;;
  *)
    echo "unknown case $case"; exit 1 ;;
esac
echo "ok ($case)"

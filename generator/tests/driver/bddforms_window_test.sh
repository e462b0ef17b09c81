#!/usr/bin/env bash
# Window tests of the BDD simulation panels: runs the driver under a private
# X server, clicks the panels with xdotool and checks what the polls gave.
#
#   bddforms_window_test.sh <driver> <case> <artefact dir> <wm_close program>
#
# Exit status 0 on success, 1 on failure, 77 when the X tools are missing
# (1 when the test command requires every tool).
set -u
driver=$1 case=$2 artefacts=$3 wm_close=$4

# require_tool and have_tool.
. "$(dirname "$0")/../../../tests/support/require_tool.sh"
require_tool xvfb-run xdotool
if [ -z "${WINDOW_TEST_INSIDE_XVFB:-}" ]; then
  WINDOW_TEST_INSIDE_XVFB=1 exec xvfb-run -a -n $((100 + RANDOM % 800)) \
    -s "-screen 0 1024x768x24" bash "$0" "$@"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=$work/out err=$work/err

# fail, find_window, click, expect_output, screenshot and expect, from the
# dialogs' window tests.
. "$(dirname "$0")/../../../dialogs/tests/driver/window_lib.sh"
unfinished="the polls did not end"

start() { "$driver" "$@" >"$out" 2>"$err" & pid=$!; }

case $case in
  bdd_input)
    # v0 ticked and sticky, v1 ticked: GO gives v0 v1, then v0 !v1; INIT
    # clears the ticks; QUIT ends the polls.
    start input; w=$(find_window --name '^Inputs Pannel$')
    expect_output shown
    click "$w" 60 40; click "$w" 260 40; click "$w" 60 58
    screenshot "$w" bdd_input
    click "$w" 210 280; expect_output "$(printf 'shown\ngo v0 v1')"
    click "$w" 210 280; expect_output "$(printf 'shown\ngo v0 v1\ngo v0 !v1')"
    click "$w" 40 280; click "$w" 210 280; click "$w" 360 280
    expect "$(printf 'shown\ngo v0 v1\ngo v0 !v1\ninit\ngo !v0 !v1\nquit')" ;;
  bdd_input_escape)
    start input; w=$(find_window --name '^Inputs Pannel$')
    expect_output shown
    xdotool windowfocus "$w"; sleep 0.3; xdotool key Escape
    expect "$(printf 'shown\nquit')" ;;
  bdd_wm_close)
    start input; w=$(find_window --name '^Inputs Pannel$')
    expect_output shown
    "$wm_close" "$w" || fail "wm_close failed"
    expect "$(printf 'shown\nquit')" ;;
  bdd_both)
    # The output panel pages while the input panel is polled.
    start both
    wi=$(find_window --name '^Inputs Pannel$'); wo=$(find_window --name '^Outputs$')
    expect_output shown
    click "$wo" 40 385; click "$wi" 60 40; click "$wi" 210 280
    expect_output "$(printf 'shown\ngo v0 !v1 page 0 v0 1')"
    screenshot "$wo" bdd_output
    click "$wo" 80 385; click "$wi" 210 280
    expect_output "$(printf 'shown\ngo v0 !v1 page 0 v0 1\ngo !v0 !v1 page 1 v0 0')"
    click "$wi" 360 280
    expect "$(printf 'shown\ngo v0 !v1 page 0 v0 1\ngo !v0 !v1 page 1 v0 0\nquit')" ;;
  *)
    echo "unknown case $case"; exit 1 ;;
esac
echo "ok ($case)"

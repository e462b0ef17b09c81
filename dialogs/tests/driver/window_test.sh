#!/usr/bin/env bash
# Window test: runs the window driver under a private X server, finds the
# window it shows, closes it with a key (or a click) and checks what the call
# returned.
#
#   window_test.sh <driver> <case> <artefact dir> [wm_close program]
#
# The case "program" runs the given program under the X server instead and
# passes on its exit status.
#
# Exit status 0 on success, 1 on failure, 77 when the X tools are missing
# (1 when the test command requires every tool).
set -u
driver=$1 case=$2 artefacts=$3 wm_close=${4:-}

# require_tool and have_tool.
. "$(dirname "$0")/../../../tests/support/require_tool.sh"
require_tool xvfb-run xdotool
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

# fail, find_window, click, expect_output, screenshot and expect.
. "$(dirname "$0")/window_lib.sh"

# Starts the driver on one window kind, in the work folder.
start() { (cd "$work" && exec "$driver" "$@") >"$out" 2>"$err" & pid=$!; }

# Gives the window the keyboard and types the keys.
keys() {
  local w=$1; shift
  xdotool windowfocus "$w" 2>/dev/null
  sleep 0.3
  xdotool key --delay 50 "$@"
}

# Waits (at most 20 s) for a visible FLTK window other than $1; prints its id.
other_window() {
  local i w
  for i in $(seq 200); do
    for w in $(xdotool search --onlyvisible --class FLTK 2>/dev/null); do
      [ "$w" != "$1" ] && { echo "$w"; return; }
    done
    sleep 0.1
  done
  fail "no second window"
}

# Colour of a pixel of a picture as "r,g,b".
pixel() {
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}

# Closes a window as the window manager's close button does.
wm_close_window() {
  [ -n "$wm_close" ] || fail "no wm_close program given"
  "$wm_close" "$1" || fail "wm_close failed"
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
    require_tool import
    start screenshot; w=$(find_window --class FLTK)
    sleep 0.5
    import -window root "$artefacts/screenshot.png" || fail "no screenshot"
    keys "$w" Return; expect closed
    echo "screenshot: $artefacts/screenshot.png" ;;
  viewer)
    # Page with the buttons and the page number, write both files (each
    # reported in a message box), then leave with Escape.
    start viewer; w=$(find_window --class FLTK)
    sleep 0.3
    click "$w" 360 640; click "$w" 360 640; click "$w" 360 640
    click "$w" 360 670
    click "$w" 170 655; xdotool key ctrl+a; xdotool type 1; sleep 0.2
    click "$w" 200 655
    click "$w" 360 640
    screenshot "$w" viewer
    click "$w" 800 655
    m=$(other_window "$w"); keys "$m" Return
    sleep 0.3
    click "$w" 550 655
    m=$(other_window "$w"); keys "$m" Return
    sleep 0.3
    keys "$w" Escape; expect "page 2"
    [ -s "$work/tmp.txt" ] || fail "no tmp.txt"
    grep -q '^row200#xback' "$work/tmp.txt" || fail "tmp.txt lacks the last row"
    if have_tool qpdf; then
      qpdf --check "$work/tmp.pdf" >/dev/null || fail "qpdf rejects tmp.pdf"
    fi
    if have_tool pdftotext; then
      pdftotext "$work/tmp.pdf" - | grep -q 'row200' || fail "pdftotext lacks row200"
    fi ;;
  viewer_wm_close)
    start viewer; w=$(find_window --class FLTK)
    sleep 0.3
    click "$w" 360 640
    wm_close_window "$w"; expect "page 2" ;;
  sim_input)
    # Tick A (signal and sticky) and B (signal): GO gives 1 1, then 1 0 as B
    # is not sticky; INIT clears the signals; QUIT ends.
    start sim_input; w=$(find_window --name '^Inputs Pannel$')
    expect_output shown
    click "$w" 60 40; click "$w" 260 40; click "$w" 60 58
    screenshot "$w" sim_input
    click "$w" 210 280; expect_output "$(printf 'shown\ngo 1 1')"
    click "$w" 210 280; expect_output "$(printf 'shown\ngo 1 1\ngo 1 0')"
    click "$w" 40 280; click "$w" 210 280
    click "$w" 360 280
    expect "$(printf 'shown\ngo 1 1\ngo 1 0\ninit\ngo 0 0\nquit')" ;;
  sim_input_escape)
    start sim_input; w=$(find_window --name '^Inputs Pannel$')
    expect_output shown
    keys "$w" Escape; expect "$(printf 'shown\nquit')" ;;
  sim_input_wm_close)
    start sim_input; w=$(find_window --name '^Inputs Pannel$')
    expect_output shown
    wm_close_window "$w"; expect "$(printf 'shown\nquit')" ;;
  sim_both)
    # The output panel's buttons take clicks while the input panel waits.
    start sim_both
    wi=$(find_window --name '^Inputs Pannel$'); wo=$(find_window --name '^Outputs$')
    expect_output shown
    click "$wo" 40 385; click "$wi" 210 280
    expect_output "$(printf 'shown\ngo 0 page 0')"
    click "$wo" 80 385; click "$wi" 60 40; click "$wi" 210 280
    expect_output "$(printf 'shown\ngo 0 page 0\ngo 1 page 1')"
    screenshot "$wo" sim_output
    click "$wi" 360 280
    expect "$(printf 'shown\ngo 0 page 0\ngo 1 page 1\nquit')" ;;
  sim_output)
    start sim_output; w=$(find_window --name '^Outputs$')
    expect_output "page 2"
    click "$w" 40 130; click "$w" 40 130; click "$w" 40 130; click "$w" 80 130
    expect_output "$(printf 'page 2\npage 1\npage 0\npage 1')"
    keys "$w" Escape; expect "$(printf 'page 2\npage 1\npage 0\npage 1\nclosed')" ;;
  sheet)
    # Known pixels: the blue rectangle and the red line stop at the sheet's
    # edges; the green circle is drawn unclipped.
    require_tool import
    start sheet; w=$(find_window --name '^sheet$')
    expect_output shown
    sleep 0.5
    shot=$artefacts/sheet.png
    import -window "$w" "$shot" || fail "no screenshot"
    echo "screenshot: $shot"
    for probe in "25 35 0,0,255" "115 40 0,0,255" "20 30 0,0,255" "19 35 255,255,255" "120 35 255,255,255" \
                 "25 29 255,255,255" "25 90 255,255,255" "60 45 255,0,0" "190 142 255,255,255" "165 115 0,255,0"; do
      set -- $probe
      got=$(pixel "$shot" "$1" "$2")
      [ "$got" = "$3" ] || fail "pixel ($1, $2) is $got, expected $3"
    done
    wm_close_window "$w"; expect "$(printf 'shown\nclosed')" ;;
  program_usage)
    # A program run with no argument (here the driver is mesquel) shows its
    # usage in a message window, the toolkit loaded for it, and ends with
    # status 1 once the window is closed; the usage does not go to the error
    # stream (where a sanitizer may write its own report).
    start; w=$(find_window --class FLTK); keys "$w" Return
    for i in $(seq 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then kill "$pid"; fail "the program did not end"; fi
    wait "$pid"; status=$?
    [ "$status" = 1 ] || fail "exit status $status, expected 1"
    ! grep -q "missing input filename" "$err" || fail "the window's text went to the error stream" ;;
  *)
    echo "unknown case $case"; exit 1 ;;
esac
echo "ok ($case)"

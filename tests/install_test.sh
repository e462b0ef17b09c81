#!/usr/bin/env bash
# The install: `cmake --install` into a fresh prefix, then the installed
# programs run on examples/ with nothing of the build tree in reach (a
# search path of the prefix and the system's folders, the build tree's
# module moved away while they run under a display), and a small program
# compiled and linked against the installed BDD package.
#
#   install_test.sh <build dir> <source dir> [flags the build was linked with]
#
# Exit status 0 on success, 1 on failure.
set -u
build=$1 source=$2 link_flags=${3:-}
. "$source/tests/support/require_tool.sh"
require_tool c++ pkg-config

fail() { echo "FAIL: $*"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "cmake --install"; }
for f in bin/mesquel bin/torvane lib/reactive_tools/libdialogs_fltk.so \
         include/reactive_tools/bddpp.h include/reactive_tools/Stringpp.h \
         lib/libreactive_bdd.a lib/libreactive_utilities.a lib/pkgconfig/reactive_bdd.pc; do
  [ -e "$prefix/$f" ] || fail "$f not installed"
done

# the programs from the prefix alone, on the bundled examples
clean_env=(env -i HOME="$work" PATH="$prefix/bin:/usr/bin:/bin" LANG=C)
mkdir "$work/run"
cp "$source/examples/traffic.blif" "$source/examples/cruise.qel" "$work/run/"
cd "$work/run" || fail "no work folder"
[ "$("${clean_env[@]}" sh -c 'command -v mesquel')" = "$prefix/bin/mesquel" ] || fail "mesquel not found on the PATH"
"${clean_env[@]}" mesquel traffic -zuv -lustre -esterel -qv -c -cs -vhdl -systemc -doc -latex -O1 \
  >out.txt 2>err.txt || { cat err.txt; fail "mesquel traffic"; }
for f in traffic.ba traffic.lus traffic.strl traffic.qv traffic.c traffic.h traffic.cs traffic.vhd \
         traffic_sc.h traffic_sc.cc traffic.doc traffic.tex; do
  [ -e "$f" ] || fail "mesquel wrote no $f"
done
"${clean_env[@]}" torvane cruise -t cruise_abstract >out.txt 2>err.txt ||
  { cat err.txt; fail "torvane cruise"; }
grep -q "Transition:" cruise_abstract.qel || fail "torvane wrote no automaton"

# under a display the installed programs load the installed module (the
# build tree's stands aside meanwhile in a mount namespace of this test's
# own): the version shows in a window of mesquel's, which waits for a click
# (mesquel is still running when it is ended), instead of on the error
# stream
module=$(find "$build" -name libdialogs_fltk.so -print -quit)
if command -v xvfb-run >/dev/null && command -v xdotool >/dev/null && unshare -m true 2>/dev/null &&
   [ -n "$module" ]; then
  : >"$work/empty"
  cat >"$work/show_version.sh" <<'SH'
mesquel -v &
pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
kill "$pid" 2>/dev/null
wait "$pid"
echo "mesquel status $?"
[ -n "$window" ] && echo "mesquel window shown"
SH
  unshare -m sh -c 'mount --bind "$1" "$2" && shift 2 && exec "$@"' sh "$work/empty" "$module" \
    env -i HOME="$work" PATH="$prefix/bin:/usr/bin:/bin" \
    xvfb-run -a -n $((100 + RANDOM % 800)) sh "$work/show_version.sh" >out.txt 2>err.txt
  grep -q "cannot load the windows' toolkit" err.txt && { cat err.txt; fail "the installed module was not loaded"; }
  grep -q "mesquel : version" err.txt && { cat err.txt; fail "no window under a display"; }
  # ended by the kill (SIGTERM: 128 + 15) while it waited on its window
  grep -qx "mesquel status 143" out.txt ||
    { cat out.txt err.txt; fail "mesquel -v under a display did not run until it was ended"; }
  grep -qx "mesquel window shown" out.txt || { cat out.txt err.txt; fail "mesquel showed no window"; }
else
  echo "skipped the display check: no xvfb-run, no xdotool or no mount namespace"
fi

# a caller of the BDD package, built with the installed header and library
cat >"$work/caller.cpp" <<'CPP'
#include <bddpp.h>
#include <iostream>
int main() {
  bddpp_manager m;
  const bdd a = m.New_var_last("a"), b = m.New_var_last("b");
  const bdd f = m.Bdd_or(m.Bdd_and(a, b), m.Bdd_not(a));
  std::cout << m.Print_sop_to_String(" | ", " & ", "!", "", f, 1) << "\n";
}
CPP
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
# shellcheck disable=SC2046,SC2086
c++ -std=c++17 $link_flags -o "$work/caller" "$work/caller.cpp" $(pkg-config --cflags --libs reactive_bdd) ||
  fail "a caller does not build against the installed package"
out=$("${clean_env[@]}" "$work/caller") || fail "the caller failed"
[ "$out" = "b | !a" ] || fail "the caller printed \"$out\""
echo "install: ok"

#!/usr/bin/env bash
# The programs carry the distribution's hardening: position-independent,
# their relocations resolved at start-up (BIND_NOW, or NOW among the
# FLAGS_1) and then read-only (a GNU_RELRO segment), a guard word on the
# stack (they call __stack_chk_fail) and, where the build fortifies, the C
# library's checked calls (some __*_chk).
#
#   hardening_test.sh fortified|unfortified <program>...
#
# Exit status 0 on success, 1 on failure.
set -u
. "$(dirname "$0")/support/require_tool.sh"
require_tool readelf nm

fortify=$1
shift
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for program in "$@"; do
  name=$(basename "$program") checked= before=$failures
  [ -x "$program" ] || { fail "$name: no program at $program"; continue; }
  dynamic=$(readelf -d "$program") || { fail "$name: readelf -d"; continue; }
  header=$(readelf -h "$program") || { fail "$name: readelf -h"; continue; }
  segments=$(readelf -lW "$program") || { fail "$name: readelf -l"; continue; }
  symbols=$(nm -D "$program") || { fail "$name: nm -D"; continue; }

  grep -q "Type: *DYN" <<<"$header" || fail "$name is not position-independent"
  grep -q "FLAGS_1.*PIE" <<<"$dynamic" || fail "$name has no PIE flag"
  grep -Eq "\(BIND_NOW\)|\(FLAGS_1\).* NOW" <<<"$dynamic" ||
    fail "$name resolves its relocations lazily (no BIND_NOW)"
  grep -q "GNU_RELRO" <<<"$segments" || fail "$name has no read-only relocations (GNU_RELRO)"
  grep -Eq " U __stack_chk_fail(@|$)" <<<"$symbols" ||
    fail "$name has no stack protector (no __stack_chk_fail)"
  if [ "$fortify" = fortified ]; then
    checked=$(sed -En 's/^ +U (__[a-z0-9_]+_chk)(@.*)?$/\1/p' <<<"$symbols" | sort -u | paste -sd ' ')
    [ -n "$checked" ] || fail "$name calls none of the C library's checked functions (__*_chk)"
  fi
  [ "$failures" -eq "$before" ] &&
    echo "$name: PIE, BIND_NOW, GNU_RELRO, __stack_chk_fail${checked:+, $checked}"
done

[ "$failures" -eq 0 ] || exit 1
echo "hardening: ok"

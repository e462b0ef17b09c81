#!/usr/bin/env bash
# Runs torvane on the bundled cruise controller (examples/cruise.qel) in a
# scratch folder: shows the constraint listing and the rewritten automaton.
# Usage: bash examples/torvane.sh <build-dir>
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
[[ $build == /* ]] || build="$root/$build"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root/examples/cruise.qel" "$work/"
cd "$work"
echo "== torvane cruise -t cruise_abstract"
"$build/abstraction/torvane" cruise -t cruise_abstract
echo "== cruise_abstract.qel"
cat cruise_abstract.qel

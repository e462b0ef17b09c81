#!/usr/bin/env bash
# Runs mesquel on the bundled traffic-light controller (examples/traffic.blif)
# in a scratch folder with every target, and shows each file it wrote.
# Usage: bash examples/mesquel.sh <build-dir>
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
[[ $build == /* ]] || build="$root/$build"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root/examples/traffic.blif" "$work/"
cd "$work"
echo "== mesquel traffic -zuv -lustre -esterel -qv -c -cs -vhdl -systemc -doc -latex -O1"
"$build/generator/mesquel" traffic -zuv -lustre -esterel -qv -c -cs -vhdl -systemc -doc -latex -O1
for f in traffic.ba traffic.lus traffic.strl traffic.qv traffic.c traffic.h traffic.cs traffic.vhd \
         traffic_sc.h traffic_sc.cc traffic.doc traffic.tex; do
  echo "== $f"
  cat "$f"
done

#!/usr/bin/env bash
# Installs what is missing, builds the programs and runs them on examples/.
# The programs are built in a folder of their own (build-run), so this command
# and the test command never change each other's settings.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build-run -DBUILD_TESTING=OFF -DBUILD_BENCHMARKS=OFF
for demo in examples/*.sh; do
  [ -e "$demo" ] || continue
  echo "== $demo"
  env -u DISPLAY bash "$demo" build-run
done

#!/usr/bin/env bash
# Installs what is missing, builds the programs and runs them on examples/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build -DBUILD_TESTING=OFF -DBUILD_BENCHMARKS=OFF
for demo in examples/*.sh; do
  [ -e "$demo" ] || continue
  echo "== $demo"
  env -u DISPLAY bash "$demo" build
done

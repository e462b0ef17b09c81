#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build
cd build
# command-line tests run with no display; the window tests start their own X server
env -u DISPLAY ctest --output-on-failure -j"$(nproc)"

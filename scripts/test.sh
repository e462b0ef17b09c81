#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# Fails when a test program does not build or when no test runs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --test
bash scripts/build.sh build -DBUILD_TESTING=ON -DBUILD_BENCHMARKS=ON
cd build
# a test whose tool is missing fails instead of skipping
export REQUIRE_TEST_TOOLS=1
# command-line tests run with no display; the window tests start their own X server
env -u DISPLAY ctest --output-on-failure --no-tests=error -j"$(nproc)" "$@"

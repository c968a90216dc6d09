#!/usr/bin/env bash
# Installs what is missing, builds the native and the Windows builds and runs every test: the
# native unit tests under the sanitizers, the fuzzers for a bounded time, then the Windows tests,
# the end-to-end tests and the page tests under Wine. Ends with ctest's summary.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scripts/install-deps.sh

cmake --preset host >/dev/null
cmake --build --preset host
ctest --preset host

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
scripts/fuzz.sh "${TESSARINE_FUZZ_SECONDS:-30}"

cmake --preset windows >/dev/null
cmake --build --preset windows
ctest --preset windows

#!/usr/bin/env bash
# Installs what is missing, builds the native and the Windows builds and runs every test: the
# native unit tests under the sanitizers, the fuzzers for a bounded time, then the Windows tests,
# the end-to-end tests and the page tests under Wine. Ends with ctest's summary, and fails when the
# run left anything of the product's in the Linux home (the tests keep to their own folders).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scripts/install-deps.sh

before=$(mktemp)
trap 'rm -f "$before"' EXIT
scripts/product-leftovers.sh >"$before"

cmake --preset host >/dev/null
cmake --build --preset host
ctest --preset host

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
scripts/fuzz.sh "${TESSARINE_FUZZ_SECONDS:-30}"

cmake --preset windows >/dev/null
cmake --build --preset windows
ctest --preset windows

# Anything of the product's that the run left outside its test folders.
if leftovers=$(scripts/product-leftovers.sh | LC_ALL=C comm -13 "$before" -) && [ -n "$leftovers" ]; then
    echo "The tests left files of the product's outside their test folders:" >&2
    printf '%s\n' "$leftovers" >&2
    exit 1
fi

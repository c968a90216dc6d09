#!/usr/bin/env bash
# Measures this checkout's fuzzers against those of an earlier commit in one run: builds the
# earlier commit's fuzz targets in a folder under /tmp, then runs both sets at the same time, each
# target for SECONDS from its own commit's seed corpus, through this checkout's scripts/fuzz.sh,
# which prints each target's runs, runs a second and coverage.
#   scripts/fuzz-speed.sh BASE [SECONDS]        (BASE: a commit, such as main; SECONDS: 15)
# Needs this checkout's fuzz build: cmake --preset fuzz && cmake --build --preset fuzz
# The coverage figures of two builds compare only when both instrument the same code.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

base=${1:?usage: scripts/fuzz-speed.sh BASE [SECONDS]}
seconds=${2:-15}
build=$root/build/fuzz
if [ ! -f "$build/CMakeCache.txt" ]; then
    echo "fuzz-speed.sh: no fuzz build in $build (cmake --preset fuzz && cmake --build --preset fuzz)" >&2
    exit 1
fi
loader=$(sed -n 's/^TESSARINE_WEBVIEW2_LOADER:FILEPATH=//p' "$build/CMakeCache.txt")

work=$(mktemp -d /tmp/tessarine-fuzz-speed.XXXXXX)
trap 'rm -rf "$work"' EXIT
git -C "$root" archive "$base" | tar -x -C "$work"
# The earlier targets run under the same options and are reported the same way.
cp "$root/scripts/fuzz.sh" "$work/scripts/fuzz.sh"
echo "fuzz-speed.sh: building the fuzz targets of $base" >&2
if ! (cd "$work" && cmake --preset fuzz -DTESSARINE_WEBVIEW2_LOADER="$loader" &&
      cmake --build --preset fuzz) >"$work/build.log" 2>&1; then
    tail -n 40 "$work/build.log" >&2
    exit 1
fi

"$work/scripts/fuzz.sh" "$seconds" "$work/build/fuzz" >"$work/base.txt" 2>&1 &
base_run=$!
status=0
"$root/scripts/fuzz.sh" "$seconds" "$build" >"$work/this.txt" 2>&1 || status=1
wait "$base_run" || status=1
sed "s|^|$base: |" "$work/base.txt"
sed "s|^|this checkout: |" "$work/this.txt"
exit "$status"

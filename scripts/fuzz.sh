#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for SECONDS each, all of them at once, and fails when
# one of them crashes, trips a sanitizer or fails one of its checks.
#   scripts/fuzz.sh SECONDS [BUILD_DIR]        (BUILD_DIR: build/fuzz, from `cmake --preset fuzz`)
# Each target starts from a copy of its seeds in fuzz/corpus/NAME, in a work folder under /tmp, so
# the seed corpus in the repository is never grown. scripts/test.sh runs 30 seconds each; after a
# change to the request reader, the route tables or the text routines, run them for an hour:
#   scripts/fuzz.sh 3600
# A failing input is kept in the work folder (its path is printed); replay it with
#   build/fuzz/NAME_fuzz path/to/crash-...
# and, when the fault is fixed, add it to fuzz/corpus/NAME under a name that says what it holds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

seconds=${1:?usage: scripts/fuzz.sh SECONDS [BUILD_DIR]}
build=$(cd "${2:-$root/build/fuzz}" && pwd)

targets=()
for program in "$build"/*_fuzz; do
    [ -x "$program" ] && targets+=("$program")
done
if [ ${#targets[@]} -eq 0 ]; then
    echo "fuzz.sh: no fuzz targets in $build (cmake --preset fuzz && cmake --build --preset fuzz)" >&2
    exit 1
fi

work=$(mktemp -d /tmp/tessarine-fuzz.XXXXXX)
# UndefinedBehaviorSanitizer only reports and goes on unless told to stop.
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}

names=()
pids=()
for program in "${targets[@]}"; do
    name=$(basename "$program" _fuzz)
    mkdir -p "$work/$name/corpus"
    if [ -d "$root/fuzz/corpus/$name" ]; then
        cp "$root/fuzz/corpus/$name"/* "$work/$name/corpus/" 2>/dev/null || true
    fi
    options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096
             -print_final_stats=1 -artifact_prefix="$work/$name/")
    case "$name" in
        json) dictionary=$root/fuzz/json.dict ;;
        inflate) dictionary="" ;;
        *) dictionary=$root/fuzz/http.dict ;;
    esac
    [ -f "$dictionary" ] && options+=(-dict="$dictionary")
    "$program" "${options[@]}" "$work/$name/corpus" >"$work/$name/log" 2>&1 &
    names+=("$name")
    pids+=($!)
done

failed=0
for i in "${!pids[@]}"; do
    name=${names[$i]}
    if wait "${pids[$i]}"; then
        log=$work/$name/log
        runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' || true)
        rate=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
        # The coverage from libFuzzer's last status line: edges (cov) and features (ft) reached.
        cov=$(grep -o 'DONE *cov: [0-9]* ft: [0-9]*' "$log" | tail -n 1 | grep -o 'cov.*' || true)
        echo "fuzz $name: ok, ${runs:-?} runs in ${seconds} s (${rate:-?} runs/s), ${cov:-cov: ?}"
    else
        failed=1
        echo "fuzz $name: FAILED (log: $work/$name/log)" >&2
        tail -n 40 "$work/$name/log" >&2
        ls "$work/$name"/crash-* "$work/$name"/leak-* "$work/$name"/timeout-* "$work/$name"/oom-* 2>/dev/null >&2 || true
    fi
done

if [ "$failed" -ne 0 ]; then
    echo "fuzz.sh: the work folder $work keeps the failing inputs" >&2
    exit 1
fi
rm -rf "$work"

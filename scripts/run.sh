#!/usr/bin/env bash
# Builds Tessarine.exe and runs the setup session under Wine, as a user would start it. Edge and
# PowerShell are not part of Wine: the test stand-ins take their places, and the Edge stand-in opens
# the page in Debian's Chromium as an app window. Closing that window ends the session (at once, or
# by the idle rule ten seconds later). Without a display, Xvfb is started and the address printed.
#   scripts/run.sh [--uninstall]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scripts/install-deps.sh
cmake --preset windows >/dev/null
cmake --build --preset windows

if [ -z "${DISPLAY:-}" ]; then
    . cmake/daemons.sh
    ensure_xvfb 77
    echo "No display: windows go to Xvfb $DISPLAY."
fi

session=$(mktemp -d /tmp/tessarine-run.XXXXXX)
export TESSARINE_WINE_PREFIX=run
export TESSARINE_FAKE_EDGE_LOG="Z:${session//\//\\}\\edge.log"
export TESSARINE_FAKE_EDGE_CHROMIUM="$root/tests/tools/open-chromium.sh"
export TESSARINE_CHROMIUM_LOG="$session/chromium.log"

build=build/windows
cmake/wine-run.sh "$build" "$build/Tessarine.exe" "$@" &
program=$!

for _ in $(seq 300); do
    if [ -s "$session/edge.log" ]; then
        url=$(grep -o -- '--app=http://127.0.0.1:[0-9]*/' "$session/edge.log" | head -n 1 | cut -d= -f2 || true)
        [ -n "$url" ] && { echo "The page is at $url (shown in a Chromium app window)."; break; }
    fi
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
done
wait "$program"
echo "The session has ended."

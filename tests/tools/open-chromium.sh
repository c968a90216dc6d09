#!/bin/sh
# Opens a page in Linux's Chromium in application mode, as a stand-in for the Edge window:
#   open-chromium.sh URL WIDTH HEIGHT [PROFILE_DIR]
# fake_msedge.exe runs it through Wine (TESSARINE_FAKE_EDGE_CHROMIUM names this file), so it must be
# executable. It returns at once and leaves Chromium running in its own session.
#
# PROFILE_DIR, when given and not empty, is used as Chromium's user-data folder; otherwise a fresh
# temporary one is made. The Edge profile that the program under test seeds is never used, so that
# the tests of its cleanup see only what the program itself wrote.
#
# Environment:
#   DISPLAY                      inherited; the X display to open the window on
#   TESSARINE_CDP_PORT           remote debugging port (default 0: Chromium picks one and writes
#                                it to DevToolsActivePort in the profile folder)
#   TESSARINE_CHROMIUM_PIDFILE   if set, Chromium's process id is written there
#   TESSARINE_CHROMIUM_LOG       if set, Chromium's output goes there (default /dev/null)
#   TESSARINE_CHROMIUM           the browser to run (default: chromium found on PATH)
set -eu

url=${1:?URL missing}
width=${2:-560}
height=${3:-640}
profile=${4:-}

# A program that Wine execs gets the Windows side's PATH translated back, which may lack the usual
# Unix folders.
PATH="${PATH:+$PATH:}/usr/local/bin:/usr/bin:/bin"
export PATH

if [ -z "$profile" ]; then
    profile=$(mktemp -d "${TMPDIR:-/tmp}/tessarine-chromium.XXXXXX")
fi
mkdir -p "$profile"

browser=${TESSARINE_CHROMIUM:-chromium}
set -- "--app=$url" "--window-size=$width,$height" "--user-data-dir=$profile" \
    --no-first-run --disable-background-networking --disable-component-update --disable-sync \
    --disable-gpu "--remote-debugging-port=${TESSARINE_CDP_PORT:-0}"
# Chromium refuses to start as root with its sandbox on; users never run it as root.
if [ "$(id -u)" = 0 ]; then
    set -- "$@" --no-sandbox
fi

log=${TESSARINE_CHROMIUM_LOG:-/dev/null}
# A background job of a non-interactive shell is no process-group leader, so setsid makes the new
# session without forking and $! is Chromium's own process id.
setsid "$browser" "$@" </dev/null >>"$log" 2>&1 &
pid=$!
if [ -n "${TESSARINE_CHROMIUM_PIDFILE:-}" ]; then
    printf '%s\n' "$pid" >"$TESSARINE_CHROMIUM_PIDFILE"
fi

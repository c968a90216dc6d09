#!/usr/bin/env bash
# Runs a Windows program under Wine in a throw-away prefix owned by the build tree:
#   wine-run.sh BUILD_DIR PROGRAM [ARGS...]
# The prefix is BUILD_DIR/wine/NAME, NAME taken from TESSARINE_WINE_PREFIX (default "default"). It
# is made once with wineboot and then given the test stand-ins at the paths where the program looks
# for Edge and PowerShell. In a prefix whose name ends in "_noedge", or with TESSARINE_WINE_NO_EDGE=1,
# no Edge is there at all.
set -Eeuo pipefail
# A step that fails ends the script; say which, since the program's own output says nothing then.
trap 'echo "wine-run.sh: line $LINENO: \"$BASH_COMMAND\" failed with status $?" >&2' ERR

build_dir=$(cd "$1" && pwd)
shift
name=${TESSARINE_WINE_PREFIX:-default}
export WINEPREFIX="$build_dir/wine/$name"
export WINEDEBUG=-all
export WINEARCH=win64

. "$(dirname "$0")/daemons.sh"

# Windows need a display: start a private Xvfb when there is none, one for each prefix. X gives
# the input focus to one window of the whole display, so a window that another prefix's test maps
# (an app window in Chromium, a stand-in's window) would otherwise take the foreground from this
# prefix's windows in the middle of a test that checks it.
if [ -z "${DISPLAY:-}" ]; then
    ensure_xvfb $(( 100 + $(printf '%s' "$build_dir/$name" | cksum | cut -d' ' -f1) % 400 ))
fi

mkdir -p "$build_dir/wine"
(
    flock 9
    # The marker names the prefix's make-up: a prefix made before a change to it is made again.
    ready="$WINEPREFIX/.tessarine-ready-4"
    if [ ! -e "$ready" ]; then
        rm -rf "$WINEPREFIX"
        # No Mono or Gecko: nothing here needs them, and there is no network to fetch them.
        WINEDLLOVERRIDES="mscoree=;mshtml=" wineboot --init >/dev/null 2>&1
        wine reg add 'HKCU\Software\Wine\DllOverrides' /v powershell.exe /d native /f >/dev/null 2>&1
        # Wine's shell link code hands each saved shortcut to winemenubuilder, which opens it for a
        # while to make a desktop-menu entry of it; a cleanup that deletes the shortcut meanwhile
        # fails. Windows has no such process, so the prefix does without it.
        wine reg add 'HKCU\Software\Wine\DllOverrides' /v winemenubuilder.exe /d '' /f >/dev/null 2>&1
        wineserver --wait
        # wineboot links the profile's known folders (Desktop, Documents, Downloads, Music,
        # Pictures, Videos, Templates) to the Linux home folder or its XDG folders. What the tests
        # put there (shortcuts, boards, a folder of the user's) belongs in the prefix, so each of
        # them becomes a folder of its own.
        find "$WINEPREFIX/drive_c/users" -type l -print0 | while IFS= read -r -d '' link; do
            rm "$link" && mkdir "$link"
        done
        touch "$ready"
    fi

    # wineboot's own files can be newer than our build, so compare contents rather than times.
    install_file() { cmp -s "$1" "$2" || cp "$1" "$2"; }
    c="$WINEPREFIX/drive_c"
    edge_x86="$c/Program Files (x86)/Microsoft/Edge/Application"
    edge_x64="$c/Program Files/Microsoft/Edge/Application"
    if [ "${TESSARINE_WINE_NO_EDGE:-0}" = 1 ] || [[ "$name" == *_noedge ]]; then
        rm -rf "$edge_x86" "$edge_x64"
    elif [ -e "$build_dir/fake_msedge.exe" ]; then
        mkdir -p "$edge_x86"
        install_file "$build_dir/fake_msedge.exe" "$edge_x86/msedge.exe"
    fi
    if [ -e "$build_dir/fake_powershell.exe" ]; then
        mkdir -p "$c/windows/system32/WindowsPowerShell/v1.0"
        install_file "$build_dir/fake_powershell.exe" "$c/windows/system32/WindowsPowerShell/v1.0/powershell.exe"
    fi
    if [ -e "$build_dir/fake_dwmapi.dll" ]; then
        # Loaded only by processes that run with WINEDLLOVERRIDES=dwmapi=n.
        install_file "$build_dir/fake_dwmapi.dll" "$c/windows/system32/dwmapi.dll"
    fi
    if [ -e "$build_dir/fake_shell32.dll" ]; then
        # In the place of Wine's placeholder file; loaded only by a program that the prefix's
        # registry names under AppDefaults with shell32=native.
        install_file "$build_dir/fake_shell32.dll" "$c/windows/system32/shell32.dll"
    fi
) 9>"$build_dir/wine/$name.lock"

# Keep the prefix's wineserver (and the services it starts) alive between the test programs, which
# saves seconds per program; it ends by itself a few seconds after the last one. It is started here,
# detached from this script's output, because a server that wine starts itself inherits the output
# pipe and holds up whoever reads it (ctest) until the server exits.
server_id=$(printf 'server-%x-%x' $(stat -c '%d %i' "$WINEPREFIX"))
server_running() { compgen -G "/tmp/wine-*/$server_id/socket" >/dev/null || compgen -G "/tmp/.wine-$(id -u)/$server_id/socket" >/dev/null; }
if ! server_running; then
    (
        flock 9
        if ! server_running; then
            detached wineserver -p5
            for _ in $(seq 100); do server_running && break; sleep 0.02; done
            # The services and the desktop process that the first program of a server starts
            # would inherit its output too; start them here, detached.
            if [ -e "$build_dir/fake_msedge.exe" ]; then
                isolated env -u TESSARINE_FAKE_EDGE_LOG -u TESSARINE_FAKE_EDGE_CHROMIUM \
                    TESSARINE_FAKE_EDGE_WINDOW_TITLE=warm-up TESSARINE_FAKE_EDGE_WINDOW_MS=1 \
                    wine "$build_dir/fake_msedge.exe"
            else
                isolated wine cmd.exe /c exit
            fi
        fi
    ) 9>"$build_dir/wine/$name.server.lock"
fi

# The program's output goes through a file: a Wine process that outlives the program (the desktop
# process that a program starts when it finds the server in its shutdown grace period, or a
# stand-in's window) would otherwise hold the caller's pipe open, and ctest waits for that pipe.
output=$(mktemp)
status=0
wine "$@" >"$output" 2>&1 || status=$?
cat "$output"
rm -f "$output"
exit "$status"

#!/usr/bin/env bash
# Lists what of the product's lies under each folder given (the Linux home by default), one path a
# line, sorted: a program file, a shortcut, a board, a .desktop entry, a Tessarine folder, a
# set-aside file, a post-install script or an Edge profile of the product's. The tools' own caches
# and settings (.cache, .config, .npm and the like) are left out. The test command compares a
# listing before the run with one after it: the tests work in folders of their own inside the
# build tree, and whatever of the product's appears elsewhere was written outside them.
#   product-leftovers.sh [FOLDER...]
set -euo pipefail
[ $# -gt 0 ] || set -- "$HOME"
for root in "$@"; do
    [ -d "$root" ] || continue
    find "$root" -xdev \
        \( -path "$root/.cache" -o -path "$root/.config" -o -path "$root/.npm" \
           -o -path "$root/.cargo" -o -path "$root/.rustup" -o -path "$root/.pyenv" \
           -o -path "$root/.claude" \) -prune \
        -o \( -iname '*tessarine*' -o -iname 'WebView2Loader.dll' \) -print 2>/dev/null || true
done | LC_ALL=C sort

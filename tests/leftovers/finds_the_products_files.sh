#!/usr/bin/env bash
# Shows that scripts/product-leftovers.sh finds what of the product's lies in a home folder (in
# any letter case, at any depth) and leaves out the tools' caches and everything else.
#   finds_the_products_files.sh SCRIPTS_DIR
set -euo pipefail
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/Documents/TESSARINE/Work" "$home/.local/share/applications/wine" \
         "$home/.cache/tessarine-cache" "$home/.npm/tessarine" "$home/Music"
touch "$home/Documents/TESSARINE/Work/plan.tessarine" "$home/Tessarine.desktop" \
      "$home/.local/share/applications/wine/Tessarine.desktop" "$home/Music/WebView2Loader.dll" \
      "$home/Music/song.mp3" "$home/notes.txt" "$home/.cache/tessarine-cache/Tessarine.exe"
found=$("$1/product-leftovers.sh" "$home" | sed "s|^$home/||")
expected="$(printf '%s\n' .local/share/applications/wine/Tessarine.desktop Documents/TESSARINE \
    Documents/TESSARINE/Work/plan.tessarine Music/WebView2Loader.dll Tessarine.desktop | LC_ALL=C sort)"
if [ "$found" != "$expected" ]; then
    printf 'found:\n%s\nexpected:\n%s\n' "$found" "$expected" >&2
    exit 1
fi

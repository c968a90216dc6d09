#!/usr/bin/env bash
# Rebuilds Tessarine.exe from this checkout in a second folder and compares it with a build, byte
# for byte: the check that a published program is what its source gives.
#
#   scripts/reproduce.sh [EXE]     EXE defaults to build/windows/Tessarine.exe
#
# A signed EXE is compared without its signature (osslsigncode remove-signature), since the
# signature is the only part that the source does not give. The second build lies in
# TESSARINE_REPRODUCE_DIR (default build/reproduce): a copy of the checkout's files (those that
# git tracks or would track, with their times, so that a second run rebuilds only what changed)
# and a build tree that builds only the executable. The WebView2 loader comes from the shared
# folder as in the first build (TESSARINE_SHARED_DIR, default ../shared). On a difference it names
# the part of the file where the first one lies and exits with 1.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
exe=${1:-$root/build/windows/Tessarine.exe}
work=${TESSARINE_REPRODUCE_DIR:-$root/build/reproduce}
mkdir -p "$work"
work=$(cd "$work" && pwd)
source="$work/source"
tree="$work/build"

# The checkout's files, and only those: a build tree inside the checkout is no part of the source.
mkdir -p "$source"
if git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
    (cd "$root" && git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' file; do
            [ -f "$file" ] || continue
            if ! cmp -s "$file" "$source/$file"; then
                mkdir -p "$source/$(dirname "$file")"
                cp -p "$file" "$source/$file"
            fi
        done)
    # A file that the checkout no longer has goes from the copy too.
    (cd "$source" && find . -type f -printf '%P\n' | sort) >"$work/copied.txt"
    (cd "$root" && git ls-files --cached --others --exclude-standard | sort) >"$work/listed.txt"
    comm -23 "$work/copied.txt" "$work/listed.txt" | while IFS= read -r file; do
        rm -f "$source/$file"
    done
else
    (cd "$root" && tar --exclude=./build --exclude=node_modules -cf - .) | (cd "$source" && tar -xpf -)
fi

shared=${TESSARINE_SHARED_DIR:-$root/../shared}
cmake -S "$source" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$source/cmake/mingw-w64-x86_64.cmake" \
      -DTESSARINE_SHARED_DIR="$(cd "$shared" && pwd)" >/dev/null
cmake --build "$tree" --target Tessarine >/dev/null

compared="$exe"
if osslsigncode extract-signature -in "$exe" -out "$work/signature.der" >/dev/null 2>&1; then
    rm -f "$work/unsigned.exe"
    osslsigncode remove-signature -in "$exe" -out "$work/unsigned.exe" >/dev/null
    compared="$work/unsigned.exe"
    echo "signed: compared without the signature"
fi
rm -f "$work/signature.der"
python3 "$root/packaging/release/pe_compare.py" "$compared" "$tree/Tessarine.exe"
sha256sum "$tree/Tessarine.exe"

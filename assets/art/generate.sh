#!/usr/bin/env bash
# Regenerates assets/tessarine.png and assets/tessarine.ico from tessarine.svg.
# Needs rsvg-convert (Debian package librsvg2-bin) and python3. Every icon size is rendered
# from the vector artwork, so the small images are drawn for their size, not shrunk.
set -euo pipefail

art="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
assets="$(dirname "$art")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

command -v rsvg-convert >/dev/null || { echo "generate.sh: rsvg-convert not found (apt-get install librsvg2-bin)" >&2; exit 1; }

render() {
    # The renderer's own PNG carries extra chunks; pngpack re-encodes it with IHDR/IDAT/IEND only.
    rsvg-convert --width "$1" --height "$1" --format png "$art/tessarine.svg" --output "$work/raw-$1.png"
    python3 "$art/pngpack.py" "$work/raw-$1.png" "$2" "$1"
}

render 1024 "$work/tessarine.png"
icons=()
for size in 256 128 64 48 32 16; do
    render "$size" "$work/icon-$size.png"
    icons+=("$work/icon-$size.png")
done
python3 "$art/icopack.py" "$work/tessarine.ico" "${icons[@]}"

python3 "$art/check_assets.py" "$work/tessarine.png" "$work/tessarine.ico"
cp "$work/tessarine.png" "$assets/tessarine.png"
cp "$work/tessarine.ico" "$assets/tessarine.ico"

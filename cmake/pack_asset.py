#!/usr/bin/env python3
"""Packs an asset for the executable: its size and the CRC-32 of its bytes (each four bytes,
little-endian), then the bytes compressed as raw DEFLATE by zopfli (Debian's package zopfli), which
finds about 5% smaller streams than zlib's level 9 for any inflater to read. The same input gives
the same output on every run: zopfli's search has no random part, the iterations are fixed, and the
format holds no time, no name and no other varying field. assets/packed.h reads it; the packed form
is expanded here with zlib to check that it gives the bytes back.
    pack_asset.py INPUT OUTPUT
"""
import shutil
import struct
import subprocess
import sys
import zlib

ZOPFLI_ITERATIONS = 15


def deflate(path: str) -> bytes:
    zopfli = shutil.which("zopfli")
    if zopfli is None:
        sys.exit("pack_asset.py: zopfli is not installed (Debian's package zopfli; "
                 "scripts/install-deps.sh installs it)")
    run = subprocess.run([zopfli, "--deflate", f"--i{ZOPFLI_ITERATIONS}", "-c", path],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
    if run.returncode != 0:
        sys.exit(f"pack_asset.py: zopfli failed on {path}: {run.stderr.decode(errors='replace')}")
    return run.stdout


def pack(path: str) -> bytes:
    with open(path, "rb") as source:
        data = source.read()
    if len(data) > 0xFFFFFFFF:
        sys.exit(f"pack_asset.py: {path} is larger than a packed asset can record")
    stream = deflate(path)
    if zlib.decompress(stream, wbits=-15) != data:
        sys.exit(f"pack_asset.py: the compressed form of {path} does not expand to it")
    return struct.pack("<II", len(data), zlib.crc32(data)) + stream


def main() -> None:
    if len(sys.argv) != 3:
        sys.exit("usage: pack_asset.py INPUT OUTPUT")
    packed = pack(sys.argv[1])
    with open(sys.argv[2], "wb") as target:
        target.write(packed)


if __name__ == "__main__":
    main()

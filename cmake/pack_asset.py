#!/usr/bin/env python3
"""Packs an asset for the executable: its size and the CRC-32 of its bytes (each four bytes,
little-endian), then the bytes compressed as raw DEFLATE at zlib's level 9. The same input gives
the same output on every run: the format holds no time, no name and no other varying field.
assets/packed.h reads it; the packed form is expanded once here to check that it gives the bytes
back.
    pack_asset.py INPUT OUTPUT
"""
import struct
import sys
import zlib


def pack(data: bytes) -> bytes:
    compressor = zlib.compressobj(level=9, method=zlib.DEFLATED, wbits=-15, memLevel=9,
                                  strategy=zlib.Z_DEFAULT_STRATEGY)
    stream = compressor.compress(data) + compressor.flush()
    if zlib.decompress(stream, wbits=-15) != data:
        sys.exit("pack_asset.py: the compressed form does not expand to the input")
    return struct.pack("<II", len(data), zlib.crc32(data)) + stream


def main() -> None:
    if len(sys.argv) != 3:
        sys.exit("usage: pack_asset.py INPUT OUTPUT")
    with open(sys.argv[1], "rb") as source:
        data = source.read()
    if len(data) > 0xFFFFFFFF:
        sys.exit(f"pack_asset.py: {sys.argv[1]} is larger than a packed asset can record")
    with open(sys.argv[2], "wb") as target:
        target.write(pack(data))


if __name__ == "__main__":
    main()

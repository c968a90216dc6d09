#!/usr/bin/env python3
"""Checks the format of the shipped product image and icon file.

tessarine.png must be a 1024x1024, 8-bit RGBA, non-interlaced PNG whose chunks are only IHDR,
one or more IDAT and IEND. tessarine.ico must hold six PNG images of 256, 128, 64, 48, 32 and 16
pixels in that order, each obeying the same chunk rule, packed right after the directory.

Usage: check_assets.py [tessarine.png tessarine.ico]
Without arguments it checks the files in the folder above this script. Exits 1 with a message
on the first violation.
"""

import os
import struct
import sys
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"
ICON_SIZES = (256, 128, 64, 48, 32, 16)
DIRECTORY_BYTES = 6 + 16 * len(ICON_SIZES)


class AssetError(Exception):
    pass


def check_png(data, size, what):
    """Checks one PNG image of the given square size; raises AssetError on a violation."""
    if not data.startswith(SIGNATURE):
        raise AssetError("%s: missing PNG signature" % what)
    pos = len(SIGNATURE)
    kinds = []
    idat = bytearray()
    header = None
    while pos < len(data):
        if pos + 12 > len(data):
            raise AssetError("%s: truncated chunk at offset %d" % (what, pos))
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        end = pos + 12 + length
        if end > len(data):
            raise AssetError("%s: chunk %r runs past the end" % (what, kind))
        payload = data[pos + 8:pos + 8 + length]
        if zlib.crc32(kind + payload) != struct.unpack(">I", data[end - 4:end])[0]:
            raise AssetError("%s: bad CRC in chunk %r" % (what, kind))
        kinds.append(kind)
        if kind == b"IHDR":
            if length != 13:
                raise AssetError("%s: IHDR has length %d" % (what, length))
            header = struct.unpack(">IIBBBBB", payload)
        elif kind == b"IDAT":
            idat += payload
        pos = end
        if kind == b"IEND":
            break
    if pos != len(data):
        raise AssetError("%s: %d bytes after IEND" % (what, len(data) - pos))
    if not kinds or kinds[0] != b"IHDR" or kinds[-1] != b"IEND" or len(kinds) < 3:
        raise AssetError("%s: chunks must be IHDR, IDAT..., IEND" % what)
    extra = sorted({k.decode("latin-1") for k in kinds[1:-1] if k != b"IDAT"})
    if extra or kinds.count(b"IHDR") != 1 or kinds.count(b"IEND") != 1:
        raise AssetError("%s: unexpected chunks %s" % (what, ", ".join(extra) or "(repeated IHDR/IEND)"))
    width, height, depth, colour, compression, filtering, interlace = header
    if (width, height) != (size, size):
        raise AssetError("%s: %dx%d, expected %dx%d" % (what, width, height, size, size))
    if depth != 8 or colour != 6:
        raise AssetError("%s: bit depth %d colour type %d, expected 8-bit RGBA (type 6)"
                         % (what, depth, colour))
    if compression != 0 or filtering != 0 or interlace != 0:
        raise AssetError("%s: compression %d filter %d interlace %d, expected all 0"
                         % (what, compression, filtering, interlace))
    try:
        raw = zlib.decompress(bytes(idat))
    except zlib.error as e:
        raise AssetError("%s: image data does not inflate: %s" % (what, e))
    stride = width * 4 + 1
    if len(raw) != height * stride:
        raise AssetError("%s: image data holds %d bytes, expected %d" % (what, len(raw), height * stride))
    if any(raw[y * stride] > 4 for y in range(height)):
        raise AssetError("%s: invalid row filter type" % what)


def check_ico(data, what):
    if len(data) < DIRECTORY_BYTES:
        raise AssetError("%s: shorter than its directory" % what)
    reserved, kind, count = struct.unpack("<HHH", data[:6])
    if (reserved, kind, count) != (0, 1, len(ICON_SIZES)):
        raise AssetError("%s: header reserved %d type %d count %d, expected 0, 1, %d"
                         % (what, reserved, kind, count, len(ICON_SIZES)))
    expected_offset = DIRECTORY_BYTES
    for index, size in enumerate(ICON_SIZES):
        entry = data[6 + 16 * index:6 + 16 * (index + 1)]
        width, height, colours, reserved, planes, bpp, length, offset = struct.unpack("<BBBBHHII", entry)
        name = "%s entry %d (%d px)" % (what, index + 1, size)
        side = 0 if size == 256 else size
        if (width, height) != (side, side):
            raise AssetError("%s: width/height bytes %d/%d, expected %d" % (name, width, height, side))
        if (colours, reserved, planes, bpp) != (0, 0, 1, 32):
            raise AssetError("%s: colours %d reserved %d planes %d bpp %d, expected 0, 0, 1, 32"
                             % (name, colours, reserved, planes, bpp))
        if offset != expected_offset:
            raise AssetError("%s: offset %d, expected %d" % (name, offset, expected_offset))
        if offset + length > len(data):
            raise AssetError("%s: image runs past the end of the file" % name)
        check_png(data[offset:offset + length], size, name)
        expected_offset = offset + length
    if expected_offset != len(data):
        raise AssetError("%s: %d bytes after the last image" % (what, len(data) - expected_offset))


def main(argv):
    if len(argv) == 3:
        png_path, ico_path = argv[1], argv[2]
    elif len(argv) == 1:
        assets = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
        png_path = os.path.join(assets, "tessarine.png")
        ico_path = os.path.join(assets, "tessarine.ico")
    else:
        sys.stderr.write(__doc__)
        return 2
    try:
        with open(png_path, "rb") as f:
            check_png(f.read(), 1024, png_path)
        with open(ico_path, "rb") as f:
            check_ico(f.read(), ico_path)
    except (OSError, AssetError) as e:
        sys.stderr.write("check_assets: %s\n" % e)
        return 1
    print("check_assets: %s and %s are well formed" % (png_path, ico_path))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

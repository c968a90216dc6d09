#!/usr/bin/env python3
"""Builds an ICO file whose images are stored as PNG files.

Every input must already be a square 8-bit RGBA PNG (see pngpack.py). The directory lists the
images in the order given, and the image data follows the directory with no gaps.

Usage: icopack.py OUTPUT.ico IMAGE.png [IMAGE.png ...]
"""

import struct
import sys

HEADER_BYTES = 6
ENTRY_BYTES = 16


def png_size(data, name):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise ValueError("%s is not a PNG file" % name)
    width, height, depth, colour = struct.unpack(">IIBB", data[16:26])
    if width != height or not 1 <= width <= 256:
        raise ValueError("%s is %dx%d; icon images are square, 1 to 256 pixels" % (name, width, height))
    if depth != 8 or colour != 6:
        raise ValueError("%s is not 8-bit RGBA" % name)
    return width


def build_ico(images):
    """images: list of (name, PNG bytes). Returns the ICO file bytes."""
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = HEADER_BYTES + ENTRY_BYTES * len(images)
    entries = []
    for name, data in images:
        size = png_size(data, name)
        # A width or height of 256 does not fit the byte and is written as 0.
        side = 0 if size == 256 else size
        entries.append(struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset))
        offset += len(data)
    return header + b"".join(entries) + b"".join(data for _, data in images)


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    try:
        images = []
        for name in argv[2:]:
            with open(name, "rb") as f:
                images.append((name, f.read()))
        ico = build_ico(images)
        with open(argv[1], "wb") as f:
            f.write(ico)
    except (OSError, ValueError) as e:
        sys.stderr.write("icopack: %s\n" % e)
        return 1
    print("%s: %d bytes, %d images" % (argv[1], len(ico), len(images)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

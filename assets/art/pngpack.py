#!/usr/bin/env python3
"""Re-encodes a rendered PNG as a bare 8-bit RGBA PNG.

The renderer writes whatever ancillary chunks it likes (text, gamma, physical size and so on).
The shipped images carry only IHDR, IDAT and IEND, so this tool decodes the pixels and writes
them out again with nothing else. Only the Python standard library is used.

Usage: pngpack.py INPUT.png OUTPUT.png [EXPECTED_SIZE]
"""

import struct
import sys
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"

# Split the image data the way libpng does by default, so readers that stream IDAT see
# ordinary chunk sizes.
IDAT_CHUNK_BYTES = 8192


class PngError(Exception):
    pass


def read_chunks(data):
    """Yields (type, payload) for every chunk, checking lengths and CRCs."""
    if not data.startswith(SIGNATURE):
        raise PngError("not a PNG file (bad signature)")
    pos = len(SIGNATURE)
    while pos < len(data):
        if pos + 8 > len(data):
            raise PngError("truncated chunk header at offset %d" % pos)
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        end = pos + 8 + length + 4
        if end > len(data):
            raise PngError("chunk %r runs past the end of the file" % kind)
        payload = data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[end - 4:end])
        if zlib.crc32(kind + payload) != crc:
            raise PngError("bad CRC in chunk %r" % kind)
        yield kind, payload
        pos = end


def _paeth(a, b, c):
    p = a + b - c
    pa = abs(p - a)
    pb = abs(p - b)
    pc = abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    if pb <= pc:
        return b
    return c


def unfilter(raw, width, height, bpp):
    """Reverses the per-row PNG filters; returns the rows joined without filter bytes."""
    stride = width * bpp
    if len(raw) != height * (stride + 1):
        raise PngError("image data holds %d bytes, expected %d" % (len(raw), height * (stride + 1)))
    out = bytearray()
    prev = bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        ftype = raw[start]
        row = bytearray(raw[start + 1:start + 1 + stride])
        if ftype == 0:
            pass
        elif ftype == 1:
            for i in range(bpp, stride):
                row[i] = (row[i] + row[i - bpp]) & 0xFF
        elif ftype == 2:
            row = bytearray((r + p) & 0xFF for r, p in zip(row, prev))
        elif ftype == 3:
            for i in range(stride):
                left = row[i - bpp] if i >= bpp else 0
                row[i] = (row[i] + ((left + prev[i]) >> 1)) & 0xFF
        elif ftype == 4:
            for i in range(stride):
                left = row[i - bpp] if i >= bpp else 0
                upleft = prev[i - bpp] if i >= bpp else 0
                row[i] = (row[i] + _paeth(left, prev[i], upleft)) & 0xFF
        else:
            raise PngError("unknown filter type %d in row %d" % (ftype, y))
        out += row
        prev = row
    return bytes(out)


def decode_rgba(data):
    """Decodes an 8-bit, non-interlaced RGB or RGBA PNG into (width, height, RGBA bytes)."""
    header = None
    idat = bytearray()
    for kind, payload in read_chunks(data):
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", payload)
        elif kind == b"IDAT":
            idat += payload
        elif kind == b"IEND":
            break
    if header is None:
        raise PngError("no IHDR chunk")
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise PngError("only 8-bit non-interlaced RGB/RGBA input is handled "
                       "(depth %d, colour type %d, interlace %d)" % (depth, colour, interlace))
    bpp = 4 if colour == 6 else 3
    pixels = unfilter(zlib.decompress(bytes(idat)), width, height, bpp)
    if colour == 2:
        rgba = bytearray()
        for i in range(0, len(pixels), 3):
            rgba += pixels[i:i + 3] + b"\xff"
        pixels = bytes(rgba)
    return width, height, pixels


def clear_hidden_colour(rgba):
    """Zeroes the colour of fully transparent pixels; they compress better and look the same."""
    out = bytearray(rgba)
    for i in range(3, len(out), 4):
        if out[i] == 0:
            out[i - 3:i] = b"\0\0\0"
    return bytes(out)


def _filter_row(ftype, row, prev, bpp):
    n = len(row)
    if ftype == 0:
        return bytes(row)
    if ftype == 1:
        return bytes(row[:bpp]) + bytes((row[i] - row[i - bpp]) & 0xFF for i in range(bpp, n))
    if ftype == 2:
        return bytes((r - p) & 0xFF for r, p in zip(row, prev))
    if ftype == 3:
        return bytes(
            (row[i] - (((row[i - bpp] if i >= bpp else 0) + prev[i]) >> 1)) & 0xFF
            for i in range(n))
    return bytes(
        (row[i] - _paeth(row[i - bpp] if i >= bpp else 0, prev[i],
                         prev[i - bpp] if i >= bpp else 0)) & 0xFF
        for i in range(n))


def _cost(filtered):
    # The usual heuristic: treat bytes as signed and prefer the row closest to zero.
    return sum(b if b < 128 else 256 - b for b in filtered)


def filter_image(rgba, width, height):
    """Applies the cheapest-looking of the five filters to every row (bytes per pixel is 4)."""
    bpp = 4
    stride = width * bpp
    prev = bytes(stride)
    out = bytearray()
    for y in range(height):
        row = rgba[y * stride:(y + 1) * stride]
        best = None
        for ftype in range(5):
            candidate = _filter_row(ftype, row, prev, bpp)
            cost = _cost(candidate)
            if best is None or cost < best[0]:
                best = (cost, ftype, candidate)
        out.append(best[1])
        out += best[2]
        prev = row
    return bytes(out)


def _chunk(kind, payload):
    return (struct.pack(">I", len(payload)) + kind + payload
            + struct.pack(">I", zlib.crc32(kind + payload)))


def _deflate(data):
    # Try the two strategies that suit filtered image data and keep the smaller stream.
    best = None
    for strategy in (zlib.Z_DEFAULT_STRATEGY, zlib.Z_FILTERED):
        packer = zlib.compressobj(9, zlib.DEFLATED, 15, 9, strategy)
        stream = packer.compress(data) + packer.flush()
        if best is None or len(stream) < len(best):
            best = stream
    return best


def encode_rgba(width, height, rgba):
    """Encodes RGBA pixels as a PNG with only IHDR, IDAT and IEND chunks."""
    if len(rgba) != width * height * 4:
        raise PngError("pixel buffer does not match %dx%d RGBA" % (width, height))
    stream = _deflate(filter_image(clear_hidden_colour(rgba), width, height))
    parts = [SIGNATURE, _chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))]
    for pos in range(0, len(stream), IDAT_CHUNK_BYTES):
        parts.append(_chunk(b"IDAT", stream[pos:pos + IDAT_CHUNK_BYTES]))
    parts.append(_chunk(b"IEND", b""))
    return b"".join(parts)


def repack(src_path, dst_path, expected_size=None):
    with open(src_path, "rb") as f:
        width, height, rgba = decode_rgba(f.read())
    if expected_size is not None and (width, height) != (expected_size, expected_size):
        raise PngError("%s is %dx%d, expected %dx%d"
                       % (src_path, width, height, expected_size, expected_size))
    data = encode_rgba(width, height, rgba)
    with open(dst_path, "wb") as f:
        f.write(data)
    return len(data)


def main(argv):
    if len(argv) not in (3, 4):
        sys.stderr.write(__doc__)
        return 2
    try:
        size = repack(argv[1], argv[2], int(argv[3]) if len(argv) == 4 else None)
    except (OSError, PngError, zlib.error, ValueError) as e:
        sys.stderr.write("pngpack: %s\n" % e)
        return 1
    print("%s: %d bytes" % (argv[2], size))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

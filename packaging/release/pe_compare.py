#!/usr/bin/env python3
"""Compares two builds of Tessarine.exe byte for byte.

    pe_compare.py FIRST SECOND

Exits with 0 when the two files are the same. Otherwise prints where the first difference lies,
named by the part of the PE file that holds it (the headers, the section table, a section by its
name, or what follows the sections, such as an Authenticode signature), and exits with 1.
"""
import struct
import sys


def parts(data):
    """The parts of a PE file as (start, end, name), in file order; empty when it is none."""
    if len(data) < 0x40 or data[:2] != b"MZ":
        return []
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        return []
    sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    table = optional + optional_size
    result = [(0, pe, "the DOS header and stub"),
              (pe, optional, "the COFF header (its time stamp at offset %d)" % (pe + 8)),
              (optional, table, "the optional header (its checksum at offset %d)" % (optional + 64)),
              (table, table + 40 * sections, "the section table")]
    end_of_sections = table + 40 * sections
    for i in range(sections):
        name, size, start = struct.unpack_from("<8s8xII", data, table + 40 * i)
        if size:
            label = name.rstrip(b"\0").decode("ascii", "replace")
            result.append((start, start + size, "section " + label))
            end_of_sections = max(end_of_sections, start + size)
    result.append((end_of_sections, len(data), "what follows the sections (a signature, an overlay)"))
    return sorted(result)


def where(data, offset):
    for start, end, name in parts(data):
        if start <= offset < end:
            return name
    return "no part of a PE file"


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    first, second = (open(path, "rb").read() for path in sys.argv[1:])
    if first == second:
        print("identical: %d bytes" % len(first))
        return 0
    offset = next((i for i, (a, b) in enumerate(zip(first, second)) if a != b),
                  min(len(first), len(second)))
    print("%s and %s differ (%d and %d bytes); the first difference is at offset %d, in %s"
          % (sys.argv[1], sys.argv[2], len(first), len(second), offset, where(first, offset)))
    return 1


if __name__ == "__main__":
    sys.exit(main())

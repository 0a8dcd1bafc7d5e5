#!/usr/bin/env python3
"""Reads the program's icon back from a built executable with pefile: its icon group must hold
PNG images of 16, 24, 32, 48 and 256 pixels, each of its stated size, and each small one must
be drawn for its size: clearly unlike the 256-pixel image scaled down to it.

Usage: check-icon.py PROGRAM.exe
"""
import struct, sys, zlib

import pefile

EXPECTED = [16, 24, 32, 48, 256]
RT_ICON, RT_GROUP_ICON = 3, 14


def resources(pe, kind):
    found = {}
    for entry in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if entry.id != kind:
            continue
        for name in entry.directory.entries:
            for language in name.directory.entries:
                rva, size = language.data.struct.OffsetToData, language.data.struct.Size
                found[name.id] = pe.get_data(rva, size)
    return found


def rgba(png):
    """The pixels of a non-interlaced 8-bit RGBA PNG, rows of filter type 0 (as drawn here)."""
    if png[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, width = 8, b"", 0
    while pos < len(png):
        length, kind = struct.unpack(">I4s", png[pos:pos + 8])
        data = png[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", data[:10])
            if depth != 8 or colour != 6:
                raise ValueError("not 8-bit RGBA")
        elif kind == b"IDAT":
            idat += data
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = 1 + 4 * width
    rows = [raw[i * stride:(i + 1) * stride] for i in range(height)]
    if any(row[0] != 0 for row in rows):
        raise ValueError("rows with a PNG filter")
    return width, height, [row[1:] for row in rows]


def scaled_down(big, n):
    size, _, rows = big
    k = size // n
    out = []
    for y in range(n):
        row = []
        for x in range(n):
            for c in range(4):
                row.append(sum(rows[y * k + j][4 * (x * k + i) + c]
                               for j in range(k) for i in range(k)) // (k * k))
        out.append(row)
    return out


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    pe = pefile.PE(sys.argv[1])
    groups = resources(pe, RT_GROUP_ICON)
    icons = resources(pe, RT_ICON)
    problems = []
    if len(groups) != 1:
        problems.append("icon groups: %d, expected 1" % len(groups))
    group = next(iter(groups.values()))
    count = struct.unpack("<HHH", group[:6])[2]
    images = {}
    for i in range(count):
        w, h, _, _, _, _, _, icon_id = struct.unpack("<BBBBHHIH", group[6 + 14 * i:20 + 14 * i])
        size = w or 256
        if (h or 256) != size:
            problems.append("image %d is %dx%d" % (icon_id, w, h))
        width, height, rows = rgba(icons[icon_id])
        if (width, height) != (size, size):
            problems.append("the %d-pixel entry holds a %dx%d image" % (size, width, height))
        images[size] = (width, height, rows)
    if sorted(images) != EXPECTED:
        problems.append("icon sizes %r, expected %r" % (sorted(images), EXPECTED))
    elif not problems:
        for n in EXPECTED[:-1]:
            scaled = scaled_down(images[256], n)
            own = images[n][2]
            diff = sum(abs(own[y][i] - scaled[y][i]) for y in range(n) for i in range(4 * n))
            mean = diff / (4 * n * n)
            print("%d pixels: mean difference from the scaled 256-pixel image %.1f" % (n, mean))
            if mean < 8:
                problems.append("the %d-pixel image is the large one scaled down" % n)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

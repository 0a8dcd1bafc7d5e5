#!/usr/bin/env python3
"""Draws the program's icon: a fingerprint of nested arcs on a rounded blue tile. Pure
standard library so that anyone can redraw it.

  make-icon.py                  writes res/kestrel.png (128 pixels; run from the repository root)
  make-icon.py --ico OUT        writes the Windows icon: 16, 24, 32, 48 and 256 pixels

From 64 pixels up the drawing is the 128-pixel one scaled. Below that it is drawn for its size:
the ridges are whole pixels wide on whole-pixel rings (so they stay apart instead of blurring
into a grey disc), fewer of them, the fingertip's opening dropped at 16 pixels, and the tile's
margin and corners in whole pixels.
"""
import math, struct, sys, zlib

ICON_SIZES = (16, 24, 32, 48, 256)


def design(n):
    """The drawing's measures for an image of n pixels."""
    if n >= 64:
        s = n / 128.0
        return dict(margin=6.0 * s, radius=26.0 * s, centre=(64.0 * s, 70.0 * s),
                    inner=6.0 * s, outer=46.0 * s, period=8.0 * s, ridge=3.2 * s,
                    wobble=1.5 * s, opening=20.0 * s, supersample=4)
    # Small sizes: whole pixels. period and ridge width per size, drawn for legibility.
    period, ridge = {16: (3, 1.2), 24: (4, 1.6), 32: (5, 2), 48: (6, 2.5)}[n]
    margin = 1 if n < 32 else 2
    return dict(margin=float(margin), radius=n * 0.2, centre=(n / 2.0, n / 2.0 + n / 32.0),
                inner=period * 0.6, outer=n / 2.0 - margin - 0.5, period=float(period),
                ridge=float(ridge), wobble=0.0 if n < 32 else 0.5,
                opening=None if n <= 16 else n * 0.16, supersample=4)


def draw(n):
    d = design(n)
    m, r = d["margin"], d["radius"]
    cx, cy = d["centre"]
    ss = d["supersample"]

    def tile(x, y):
        tx = min(max(x, m + r), n - m - r)
        ty = min(max(y, m + r), n - m - r)
        return math.hypot(x - tx, y - ty) <= r

    def ridge(x, y):
        dx, dy = x - cx, (y - cy) * 0.85
        dist = math.hypot(dx, dy)
        if dist < d["inner"] or dist > d["outer"]:
            return False
        ang = math.atan2(dy, dx)
        # open at the bottom like a fingertip print, with a small whorl shift per ring
        if d["opening"] is not None and math.radians(55) < ang < math.radians(125) \
                and dist > d["opening"]:
            return False
        phase = (dist + d["wobble"] * math.sin(ang * 2)) % d["period"]
        return phase < d["ridge"]

    rows = []
    for py in range(n):
        row = bytearray([0])
        for px in range(n):
            acc = [0, 0, 0, 0]
            for sy in range(ss):
                for sx in range(ss):
                    x = px + (sx + 0.5) / ss
                    y = py + (sy + 0.5) / ss
                    if not tile(x, y):
                        continue
                    if ridge(x, y):
                        c = (255, 255, 255)
                    else:
                        t = y / n
                        c = (int(30 + 20 * t), int(110 - 40 * t), int(200 - 40 * t))
                    acc[0] += c[0]; acc[1] += c[1]; acc[2] += c[2]; acc[3] += 255
            a = acc[3] // (ss * ss)
            if a:
                row += bytes([acc[0] * 255 // acc[3], acc[1] * 255 // acc[3],
                              acc[2] * 255 // acc[3], a])
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return png(n, rows)


def png(n, rows):
    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", n, n, 8, 6, 0, 0, 0))
    return out + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")


def ico(images):
    """An icon file of PNG-compressed images (as icon files allow since Windows Vista)."""
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, data = b"", b""
    for n, image in images:
        entries += struct.pack("<BBBBHHII", n % 256, n % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
        data += image
    return header + entries + data


def main(args):
    if not args:
        open("res/kestrel.png", "wb").write(draw(128))
    elif args[0] == "--ico" and len(args) == 2:
        open(args[1], "wb").write(ico([(n, draw(n)) for n in ICON_SIZES]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])

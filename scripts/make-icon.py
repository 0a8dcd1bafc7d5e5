#!/usr/bin/env python3
"""Draws the program's icon (res/kestrel.png): a fingerprint of nested arcs on a rounded
blue tile. Pure standard library so that anyone can redraw it; run from the repository root."""
import math, struct, zlib

N = 128
SS = 4  # supersampling for smooth edges

def tile(x, y):
    r, m = 26.0, 6.0
    cx = min(max(x, m + r), N - m - r)
    cy = min(max(y, m + r), N - m - r)
    return math.hypot(x - cx, y - cy) <= r

def ridge(x, y):
    cx, cy = 64.0, 70.0
    dx, dy = x - cx, (y - cy) * 0.85
    d = math.hypot(dx, dy)
    if d < 6 or d > 46:
        return False
    ang = math.atan2(dy, dx)
    # open at the bottom like a fingertip print, with a small whorl shift per ring
    if ang > math.radians(55) and ang < math.radians(125) and d > 20:
        return False
    phase = (d + 1.5 * math.sin(ang * 2)) % 8.0
    return phase < 3.2

rows = []
for py in range(N):
    row = bytearray([0])
    for px in range(N):
        acc = [0, 0, 0, 0]
        for sy in range(SS):
            for sx in range(SS):
                x = px + (sx + 0.5) / SS
                y = py + (sy + 0.5) / SS
                if not tile(x, y):
                    continue
                if ridge(x, y):
                    c = (255, 255, 255)
                else:
                    t = y / N
                    c = (int(30 + 20 * t), int(110 - 40 * t), int(200 - 40 * t))
                acc[0] += c[0]; acc[1] += c[1]; acc[2] += c[2]; acc[3] += 255
        n = SS * SS
        a = acc[3] // n
        if a:
            row += bytes([acc[0] * 255 // acc[3], acc[1] * 255 // acc[3], acc[2] * 255 // acc[3], a])
        else:
            row += bytes(4)
    rows.append(bytes(row))

def chunk(kind, data):
    c = struct.pack(">I", len(data)) + kind + data
    return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", N, N, 8, 6, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")
open("res/kestrel.png", "wb").write(png)

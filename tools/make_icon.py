#!/usr/bin/env python3
"""Draws the program's icon, windows/keldran.ico: a length-change curve with its
knee (the glass transition) on a dark square, at 16, 32, 48 and 256 pixels.

Only the standard library is used; the icon is kept in the sources, and this
script makes it again after a change: tools/make_icon.py windows/keldran.ico
"""
import math
import struct
import sys
import zlib

BACKGROUND = (0x1F, 0x3A, 0x5F)
FRAME = (0x9F, 0xB8, 0xD0)
CURVE = (0xFF, 0xB0, 0x20)
# The curve in units of the square (0..1, y up): a slow rise, the knee, a steep rise.
CURVE_POINTS = [(0.16, 0.22), (0.52, 0.40), (0.60, 0.46), (0.84, 0.80)]
SUBSAMPLES = 4


def distance_to_segment(px, py, a, b):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def colour_at(x, y, size):
    """The colour and cover (0..1) of one subsample at (x, y), y up, in units."""
    radius = 0.16
    cx = min(max(x, radius), 1 - radius)
    cy = min(max(y, radius), 1 - radius)
    if math.hypot(x - cx, y - cy) > radius:
        return None
    line = max(0.06, 1.6 / size)
    if min(distance_to_segment(x, y, a, b) for a, b in zip(CURVE_POINTS, CURVE_POINTS[1:])) < line:
        return CURVE
    axis = max(0.03, 1.0 / size)
    if (abs(x - 0.14) < axis and 0.14 < y < 0.86) or (abs(y - 0.14) < axis and 0.14 < x < 0.86):
        return FRAME
    return BACKGROUND


def pixels(size):
    """Rows of (r, g, b, a), top row first."""
    rows = []
    for row in range(size):
        line = []
        for column in range(size):
            total = [0, 0, 0]
            covered = 0
            for sy in range(SUBSAMPLES):
                for sx in range(SUBSAMPLES):
                    x = (column + (sx + 0.5) / SUBSAMPLES) / size
                    y = 1 - (row + (sy + 0.5) / SUBSAMPLES) / size
                    colour = colour_at(x, y, size)
                    if colour:
                        covered += 1
                        for i in range(3):
                            total[i] += colour[i]
            if covered:
                line.append(tuple(round(t / covered) for t in total) +
                            (round(255 * covered / SUBSAMPLES**2),))
            else:
                line.append((0, 0, 0, 0))
        rows.append(line)
    return rows


def bitmap_entry(size):
    """A 32-bit BMP image as icons hold it: bottom row first, then the AND mask."""
    rows = pixels(size)
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
    colours = b"".join(bytes((b, g, r, a)) for line in reversed(rows) for r, g, b, a in line)
    mask_row = ((size + 31) // 32) * 4
    mask = bytes(mask_row * size)  # the alpha channel decides
    return header + colours + mask


def png_entry(size):
    rows = pixels(size)
    raw = b"".join(b"\0" + bytes(v for p in line for v in p) for line in rows)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def icon(sizes):
    images = [png_entry(s) if s >= 256 else bitmap_entry(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return out + b"".join(images)


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as f:
        f.write(icon([16, 32, 48, 256]))

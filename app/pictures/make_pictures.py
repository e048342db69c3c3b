#!/usr/bin/env python3
"""Draws the program's four pictures and writes them as PNG files beside this script.

168.png  backdrop of the Info panel (342 x 261)
172.png  mask of the small status icons (12 x 12; black shows, white hides)
173.png  red status dot: a patch that is not applied (12 x 12)
174.png  green status dot: an applied patch (12 x 12)

Only the standard library is used, so the pictures can be redrawn anywhere:
    python3 app/pictures/make_pictures.py
"""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write_png(path, width, height, pixel):
    """Writes an 8-bit RGB PNG; pixel(x, y) returns (r, g, b) in 0..255."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # filter type: none
        for x in range(width):
            rows.extend(max(0, min(255, round(c))) for c in pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
           + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as out:
        out.write(png)


def mix(a, b, t):
    return tuple(p + (q - p) * t for p, q in zip(a, b))


def backdrop(x, y, width=342, height=261):
    """A pale gradient that deepens towards the lower right, a fine diagonal weave, and
    faint rings spreading from a point right of the text column."""
    top_left = (246, 248, 251)
    bottom_right = (178, 196, 219)
    t = min(1.0, 0.65 * (x / width) ** 1.6 + 0.45 * (y / height) ** 1.3)
    colour = mix(top_left, bottom_right, t)

    if (x + y) % 7 == 0 or (x - y) % 7 == 0:
        colour = mix(colour, (120, 140, 170), 0.06)

    cx, cy = 286, 118
    distance = math.hypot(x - cx, y - cy)
    ring = 0.5 + 0.5 * math.cos(distance / 9.0)
    fade = math.exp(-distance / 95.0)
    colour = mix(colour, (255, 255, 255), 0.22 * fade * ring ** 6)
    colour = mix(colour, (96, 122, 160), 0.10 * fade * (1 - ring) ** 8)
    return colour


def disc_coverage(x, y, size=12, radius=5.0):
    """How much of pixel (x, y) the status dot covers, 0..1 (4 x 4 samples)."""
    centre = size / 2
    inside = 0
    for sy in range(4):
        for sx in range(4):
            px = x + (sx + 0.5) / 4
            py = y + (sy + 0.5) / 4
            inside += math.hypot(px - centre, py - centre) <= radius
    return inside / 16


def mask(x, y):
    grey = 255 * (1 - disc_coverage(x, y))
    return (grey, grey, grey)


def dot(light, base, dark):
    """A lit sphere in three tones, on white (the mask cuts the corners away)."""
    def pixel(x, y):
        coverage = disc_coverage(x, y)
        if coverage == 0:
            return (255, 255, 255)
        highlight = math.hypot(x + 0.5 - 4.5, y + 0.5 - 4.0) / 7.0
        shade = math.hypot(x + 0.5 - 6.0, y + 0.5 - 6.0) / 5.5
        colour = mix(light, base, min(1.0, highlight))
        colour = mix(colour, dark, max(0.0, shade - 0.55) * 1.6)
        return mix((255, 255, 255), colour, coverage)
    return pixel


def main():
    write_png(os.path.join(HERE, "168.png"), 342, 261, backdrop)
    write_png(os.path.join(HERE, "172.png"), 12, 12, mask)
    write_png(os.path.join(HERE, "173.png"), 12, 12,
              dot((255, 170, 160), (214, 40, 32), (140, 18, 14)))
    write_png(os.path.join(HERE, "174.png"), 12, 12,
              dot((170, 240, 160), (46, 170, 60), (20, 105, 30)))


if __name__ == "__main__":
    main()

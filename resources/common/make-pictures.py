#!/usr/bin/env python3
"""Draws the shared module's default pictures. Deterministic: running it again
gives the same bytes.

  5.png  the default slide picture: a dusk sky over a lake, 1024 x 768
  6.png  the default border texture: a soft dark grain, 64 x 64
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write_png(path, width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def mix(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def default_picture():
    width, height = 1024, 768
    horizon = 0.62 * height
    top, glow = (22, 28, 64), (236, 150, 96)
    water_near, hills = (12, 22, 40), (30, 34, 52)
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            # Low hills along the horizon.
            ridge = horizon - 28 - 22 * math.sin(x * 0.006) - 12 * math.sin(x * 0.021 + 1.3)
            if y < ridge:
                t = y / ridge
                c = mix(top, glow, t ** 2.2)
            elif y < horizon:
                c = hills
            else:
                # The sky mirrored in the water, darker and with faint ripples.
                d = (y - horizon) / (height - horizon)
                mirrored = mix(top, glow, max(0.0, 1.0 - d * 1.6) ** 2.2)
                ripple = 0.06 * math.sin(y * 0.9 + 3 * math.sin(x * 0.02))
                c = mix(mirrored, water_near, min(1.0, d * 0.9 + 0.25 + ripple))
            row.extend(c)
        rows.append(row)
    write_png(os.path.join(HERE, "5.png"), width, height, rows)


def default_border():
    size = 64
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            # A tileable grain from a few sines of whole periods.
            v = (math.sin(2 * math.pi * x * 3 / size) + math.sin(2 * math.pi * (x + y) * 5 / size)
                 + math.sin(2 * math.pi * y * 7 / size))
            g = int(round(18 + 4 * v))
            row.extend((g, g, g + 4))
        rows.append(row)
    write_png(os.path.join(HERE, "6.png"), size, size, rows)


if __name__ == "__main__":
    default_picture()
    default_border()

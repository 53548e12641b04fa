#!/usr/bin/env python3
"""Draws the pictures of the test scenes and keeps the "size" of every entry
that embeds one of them in step in the scene JSON files next to this script.
Deterministic: running it again gives the same bytes. Standard library only.

  fit.png      1600 x 1000, pure red with 40 x 40 corner marks: yellow top left,
               green top right, blue bottom left, white bottom right
  aspect.png   320 x 200 (16:10), pure green
  white.png    160 x 100, pure white
  grey.png     160 x 100, grey 128
  blue.png     160 x 100, pure blue
  checker.png  512 x 320, a checkerboard of 32-pixel squares, orange and navy,
               with a white cross through the middle
"""
import json
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

RED = (255, 0, 0)
GREEN = (0, 255, 0)
BLUE = (0, 0, 255)
YELLOW = (255, 255, 0)
WHITE = (255, 255, 255)
GREY = (128, 128, 128)
ORANGE = (240, 140, 30)
NAVY = (20, 30, 90)


def write_png(path, width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(os.path.join(HERE, path), "wb") as f:
        f.write(png)


def draw(width, height, colour_at):
    return [[c for x in range(width) for c in colour_at(x, y)] for y in range(height)]


def solid(path, width, height, colour):
    row = list(colour) * width
    write_png(path, width, height, [row] * height)


def fit_picture():
    width, height, mark = 1600, 1000, 40

    def colour_at(x, y):
        left, top = x < mark, y < mark
        right, bottom = x >= width - mark, y >= height - mark
        if top and left:
            return YELLOW
        if top and right:
            return GREEN
        if bottom and left:
            return BLUE
        if bottom and right:
            return WHITE
        return RED

    write_png("fit.png", width, height, draw(width, height, colour_at))


def checker_picture():
    width, height, square = 512, 320, 32

    def colour_at(x, y):
        if abs(2 * x + 1 - width) <= 4 or abs(2 * y + 1 - height) <= 4:
            return WHITE
        return ORANGE if (x // square + y // square) % 2 == 0 else NAVY

    write_png("checker.png", width, height, draw(width, height, colour_at))


def update_sizes():
    """Sets "size" (and drops a stale "sha256") of every entry whose "file"
    names a picture in this folder, in every *.json here."""

    def visit(node):
        changed = False
        if isinstance(node, dict):
            name = node.get("file")
            if isinstance(name, str) and "size" in node:
                path = os.path.join(HERE, name)
                if os.path.isfile(path):
                    size = os.path.getsize(path)
                    if node["size"] != size:
                        node["size"] = size
                        node.pop("sha256", None)
                        changed = True
            for value in node.values():
                changed |= visit(value)
        elif isinstance(node, list):
            for value in node:
                changed |= visit(value)
        return changed

    for name in sorted(os.listdir(HERE)):
        if not name.endswith(".json"):
            continue
        path = os.path.join(HERE, name)
        with open(path, encoding="utf-8") as f:
            scene = json.load(f)
        if visit(scene):
            with open(path, "w", encoding="utf-8") as f:
                json.dump(scene, f, indent=2)
                f.write("\n")
            print("updated sizes in", name)


if __name__ == "__main__":
    fit_picture()
    solid("aspect.png", 320, 200, GREEN)
    solid("white.png", 160, 100, WHITE)
    solid("grey.png", 160, 100, GREY)
    solid("blue.png", 160, 100, BLUE)
    checker_picture()
    update_sizes()

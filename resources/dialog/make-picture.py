#!/usr/bin/env python3
"""Draws the settings dialog's picture, 110.png (324 x 80): the player's name over
a dusk sky with a setting sun, low hills and still water, the colours of the tray
icon. The picture is kept in the repository, so building the player needs none of
this; run the script again after changing it.

It writes the drawing as SVG and renders it through GdkPixbuf's SVG loader
(Debian: python3-gi, gir1.2-gdkpixbuf-2.0, librsvg2-common, fonts-dejavu-core),
then writes the PNG itself without chunks that vary from run to run."""
import math
import os
import struct
import zlib

import gi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
WIDTH, HEIGHT = 324, 80
HORIZON = 58


def hills():
    """A soft ridge along the horizon as an SVG path."""
    points = []
    for x in range(0, WIDTH + 1, 6):
        y = HORIZON - 6 - 4 * math.sin(x * 0.021 + 0.6) - 2.5 * math.sin(x * 0.067 + 1.9)
        points.append("%d,%.1f" % (x, y))
    return "M0,%d L%s L%d,%d Z" % (HORIZON, " L".join(points), WIDTH, HORIZON)


def sparks():
    """Small four-pointed sparks scattered over the sky, always in the same places."""
    shapes = []
    for i, (x, y, r) in enumerate([(196, 14, 3.2), (228, 9, 2.0), (262, 20, 2.6),
                                   (300, 11, 1.8), (178, 30, 1.6), (312, 34, 1.4)]):
        k = r * 0.28
        shapes.append(
            '<path d="M{x} {a} L{b} {c} L{d} {y} L{b} {e} L{x} {f} L{g} {e} L{h} {y} L{g} {c} Z" '
            'fill="#fff6dc" opacity="{o:.2f}"/>'.format(
                x=x, y=y, a=y - r, b=x + k, c=y - k, d=x + r, e=y + k, f=y + r, g=x - k,
                h=x - r, o=0.95 - 0.1 * i))
    return "\n  ".join(shapes)


def svg():
    return """<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">
  <defs>
    <linearGradient id="sky" x1="0" y1="0" x2="0" y2="{hz}" gradientUnits="userSpaceOnUse">
      <stop offset="0" stop-color="#1f2562"/>
      <stop offset="0.6" stop-color="#6e4688"/>
      <stop offset="1" stop-color="#ee8f5d"/>
    </linearGradient>
    <linearGradient id="water" x1="0" y1="{hz}" x2="0" y2="{h}" gradientUnits="userSpaceOnUse">
      <stop offset="0" stop-color="#3a3d78"/>
      <stop offset="1" stop-color="#12183a"/>
    </linearGradient>
    <radialGradient id="glow" cx="250" cy="{hz}" r="70" gradientUnits="userSpaceOnUse">
      <stop offset="0" stop-color="#ffe2a8" stop-opacity="0.85"/>
      <stop offset="1" stop-color="#ffe2a8" stop-opacity="0"/>
    </radialGradient>
    <clipPath id="above"><rect x="0" y="0" width="{w}" height="{hz}"/></clipPath>
  </defs>
  <rect width="{w}" height="{hz}" fill="url(#sky)"/>
  <rect y="{hz}" width="{w}" height="{below}" fill="url(#water)"/>
  <circle cx="250" cy="{hz}" r="70" fill="url(#glow)" clip-path="url(#above)"/>
  <circle cx="250" cy="{hz}" r="19" fill="#ffd27a" clip-path="url(#above)"/>
  <path d="{hills}" fill="#2a2450" opacity="0.85"/>
  <rect x="222" y="{r1}" width="56" height="3" rx="1.5" fill="#ffc56b"/>
  <rect x="232" y="{r2}" width="36" height="3" rx="1.5" fill="#f0a35e" opacity="0.9"/>
  <rect x="242" y="{r3}" width="16" height="3" rx="1.5" fill="#d9885a" opacity="0.8"/>
  {sparks}
  <text x="22" y="41" font-family="DejaVu Sans" font-weight="bold" font-size="31"
        fill="#0d1030" fill-opacity="0.45">Lumivane</text>
  <text x="20" y="39" font-family="DejaVu Sans" font-weight="bold" font-size="31"
        fill="#fffaf0">Lumivane</text>
</svg>
""".format(w=WIDTH, h=HEIGHT, hz=HORIZON, below=HEIGHT - HORIZON, hills=hills(),
           r1=HORIZON + 4, r2=HORIZON + 10, r3=HORIZON + 16, sparks=sparks())


def write_png(path, pixbuf):
    """An 8-bit RGB PNG of the pixbuf, without time stamps or other chunks that vary."""
    width, height, channels = pixbuf.get_width(), pixbuf.get_height(), pixbuf.get_n_channels()
    stride, data = pixbuf.get_rowstride(), pixbuf.get_pixels()
    rows = []
    for y in range(height):
        row = data[y * stride:y * stride + width * channels]
        if channels == 4:
            row = b"".join(row[i:i + 3] for i in range(0, len(row), 4))
        rows.append(b"\x00" + row)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(b"".join(rows), 9)))
        out.write(chunk(b"IEND", b""))


def main():
    loader = GdkPixbuf.PixbufLoader.new_with_type("svg")
    loader.write(svg().encode("utf-8"))
    loader.close()
    write_png(os.path.join(HERE, "110.png"), loader.get_pixbuf())


if __name__ == "__main__":
    main()

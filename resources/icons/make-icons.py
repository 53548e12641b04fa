#!/usr/bin/env python3
"""Renders the tray icon lumivane.svg into the PNG sizes the player carries and
installs into the icon theme: lumivane-16.png, -22, -24, -32, -48 (the tray
icon's) and -64, -128, -256 (the launcher's) beside this script. The PNGs are kept in
the repository, so building the player needs none of this; run the script again
after changing the SVG.

It renders through GdkPixbuf's SVG loader (Debian: python3-gi,
gir1.2-gdkpixbuf-2.0, librsvg2-common) and writes the PNGs itself with fixed
settings, so the same SVG gives the same bytes."""
import os
import struct
import zlib

import gi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def write_png(path, pixbuf):
    """An 8-bit RGBA PNG of the pixbuf, without time stamps or other chunks that vary."""
    width, height = pixbuf.get_width(), pixbuf.get_height()
    if not pixbuf.get_has_alpha():
        pixbuf = pixbuf.add_alpha(False, 0, 0, 0)
    stride, data = pixbuf.get_rowstride(), pixbuf.get_pixels()
    raw = b"".join(b"\x00" + data[y * stride:y * stride + width * 4] for y in range(height))

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        out.write(chunk(b"IEND", b""))


def main():
    source = os.path.join(HERE, "lumivane.svg")
    for size in SIZES:
        pixbuf = GdkPixbuf.Pixbuf.new_from_file_at_size(source, size, size)
        write_png(os.path.join(HERE, "lumivane-%d.png" % size), pixbuf)


if __name__ == "__main__":
    main()

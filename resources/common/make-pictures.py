#!/usr/bin/env python3
"""Draws the shared module's default pictures. Deterministic: running it again
gives the same bytes.

  5.png   the default slide picture: a dusk sky over a lake, 1024 x 768
  6.png   the default border texture: a soft dark grain, 64 x 64
  8.png   the fire's noise: tileable, red and green independent, around 0.5, 128 x 128
  62.png  the stream's noise map and the heat haze's bump map: tileable, finer,
          red and green independent, around 0.5, 256 x 256
  89.png  the water surface's bump map: the slopes of a tileable field of round
          ripples, red along x and green along y, 0.5 for flat, 256 x 256
  40.png  the matrix code's glyph strip: 18 white glyphs of strokes with
          alpha, one above the other in bands of 512 / 18 rows (the layer
          divides the strip into height / width + 2 bands), 32 x 512
  93.png  the flame pattern: tongues of flame with alpha, brightness (the position
          on the fire's colour ramp) highest low in the flames, 256 x 256
  95.png  the discharge's arc: two thin jagged filaments of white light with a
          soft halo, one in each half of the height (u along the arc), tapering
          to points over the first and last fifth of the width, 256 x 64
  98.png  the discharge's other arc: two broader, softer strands of plasma,
          likewise, 256 x 64
  709.png the explosion's colour ramp (our own id): from the cool rim (left,
          dark red smoke, transparent at the very edge) to the hot core (right,
          white-yellow), 256 x 4
  71.png  the clock's dial: an ivory face in a dark bronze rim with hour and
          minute marks, transparent outside the rim, 256 x 256
  58.png  the glass ball's highlight: a soft white window glint upper left and
          a thin bright rim, transparent elsewhere, 256 x 256 (the ball's
          quad; the lens circle has radius 127)
  59.png  the glass ball's reflection: a faint sky-blue sheen along the lower
          rim and a small glint lower right, transparent elsewhere, 256 x 256
  60.png  the glass ball's shadow: a soft dark ellipse, darkest in the middle,
          256 x 128
  72.png  the clock's hands: a dark blue bar (the clock squeezes it to a hand's
          width), its tip at the top row tapering out, 16 x 128
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write_png(path, width, height, rows, alpha=False):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    png = b"\x89PNG\r\n\x1a\n"
    color_type = 6 if alpha else 2
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, color_type, 0, 0, 0))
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


def lattice_value(ix, iy, seed):
    """A value in [0, 1) for a lattice point, from 32-bit integer hashing."""
    h = (ix * 374761393 + iy * 668265263 + seed * 2246822519) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    h ^= h >> 16
    return h / 4294967296.0


def periodic_noise(x, y, cells, seed):
    """Value noise over a square of side 1 with `cells` lattice cells per side,
    wrapping at the edges, blended with a smooth step."""
    fx, fy = x * cells, y * cells
    ix, iy = int(math.floor(fx)), int(math.floor(fy))
    tx, ty = fx - ix, fy - iy
    sx, sy = tx * tx * (3 - 2 * tx), ty * ty * (3 - 2 * ty)
    x0, x1 = ix % cells, (ix + 1) % cells
    y0, y1 = iy % cells, (iy + 1) % cells
    top = lattice_value(x0, y0, seed) * (1 - sx) + lattice_value(x1, y0, seed) * sx
    bottom = lattice_value(x0, y1, seed) * (1 - sx) + lattice_value(x1, y1, seed) * sx
    return top * (1 - sy) + bottom * sy


def fractal_channel(size, base_cells, octaves, seed):
    """Octaves of periodic noise, moved to mean 0.5 and spread to 0.05 ... 0.95."""
    values = []
    for y in range(size):
        for x in range(size):
            u, v = x / size, y / size
            total, weight = 0.0, 1.0
            for o in range(octaves):
                total += weight * periodic_noise(u, v, base_cells << o, seed + o)
                weight *= 0.5
            values.append(total)
    mean = sum(values) / len(values)
    reach = max(abs(value - mean) for value in values)
    return [0.5 + 0.45 * (value - mean) / reach for value in values]


def noise_picture(name, size, base_cells, octaves, seed):
    red = fractal_channel(size, base_cells, octaves, seed)
    green = fractal_channel(size, base_cells, octaves, seed + 101)
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            i = y * size + x
            row.extend((int(round(red[i] * 255)), int(round(green[i] * 255)), 128))
        rows.append(row)
    write_png(os.path.join(HERE, name), size, size, rows)


def water_bump():
    size = 256
    # Heights: octaves of periodic noise, so the slopes wrap at the edges too.
    height = fractal_channel(size, 8, 3, 89)

    def at(x, y):
        return height[(y % size) * size + (x % size)]

    slopes = [(at(x + 1, y) - at(x - 1, y), at(x, y + 1) - at(x, y - 1))
              for y in range(size) for x in range(size)]
    reach = max(max(abs(dx), abs(dy)) for dx, dy in slopes)
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            dx, dy = slopes[y * size + x]
            row.extend((int(round(127.5 + 127 * dx / reach)), int(round(127.5 + 127 * dy / reach)), 255))
        rows.append(row)
    write_png(os.path.join(HERE, "89.png"), size, size, rows)


def flame_pattern():
    size = 256
    rows = []
    for y in range(size):
        row = []
        h = 1.0 - y / (size - 1)  # height above the bottom edge
        for x in range(size):
            u = x / (size - 1)
            # Tongue tips between about 0.3 and 0.9 of the height; the pattern is
            # mirrored across its left and right edges when it repeats.
            crest = (0.5 + 0.5 * math.cos(2 * math.pi * 4 * u)) ** 1.5
            tip = 0.42 + 0.38 * crest + 0.1 * math.cos(2 * math.pi * 7 * u + 1.0)
            depth = tip - h
            alpha = min(1.0, max(0.0, depth / 0.25)) ** 0.8
            heat = min(1.0, max(0.0, depth / tip)) ** 0.7 * (0.75 + 0.25 * crest)
            k = int(round(255 * heat))
            row.extend((k, k, k, int(round(255 * alpha))))
        rows.append(row)
    write_png(os.path.join(HERE, "93.png"), size, size, rows, alpha=True)


def arc_picture(name, filaments, core, halo, wander, seed):
    """Two strands along u, one per half of the height, each `filaments` thin
    wandering lines with a bright core (half-width `core`, in pixels) and a
    soft halo (`halo`), white with alpha; both ends taper to a point."""
    width, height = 256, 64
    half = height // 2
    rows = []
    for y in range(height):
        row = []
        strand, fy = divmod(y, half)
        for x in range(width):
            u = (x + 0.5) / width
            # Taper over the first and last fifth (the end sprites' share).
            taper = min(1.0, u / 0.2, (1.0 - u) / 0.2)
            taper = taper * taper * (3 - 2 * taper)
            light = 0.0
            for f in range(filaments):
                s = seed + 17 * strand + 5 * f
                # A wandering centre line: a few sines with fixed phases,
                # pinned to the middle at both ends so segments join.
                offset = sum(math.sin(2 * math.pi * (k + 1) * u + s * (k + 1.7)) / (k + 1)
                             for k in range(4))
                centre = half / 2 + wander * offset * math.sin(math.pi * u)
                d = abs(fy + 0.5 - centre)
                light = max(light, math.exp(-(d / core) ** 2) + 0.45 * math.exp(-(d / halo) ** 2))
            alpha = min(1.0, light) * taper
            shade = int(round(255 * min(1.0, 0.75 + 0.25 * light)))
            row.extend((shade, shade, 255, int(round(255 * alpha))))
        rows.append(row)
    write_png(os.path.join(HERE, name), width, height, rows, alpha=True)


def explosion_ramp():
    width, height = 256, 4
    stops = ((0.0, (40, 10, 5), 0.0), (0.15, (110, 25, 10), 0.85), (0.45, (230, 90, 20), 1.0),
             (0.75, (255, 190, 70), 1.0), (1.0, (255, 250, 220), 1.0))
    row = []
    for x in range(width):
        t = x / (width - 1)
        for (t0, c0, a0), (t1, c1, a1) in zip(stops, stops[1:]):
            if t <= t1:
                k = (t - t0) / (t1 - t0)
                row.extend(mix(c0, c1, k))
                row.append(int(round(255 * (a0 + (a1 - a0) * k))))
                break
    write_png(os.path.join(HERE, "709.png"), width, height, [row] * height, alpha=True)


def clock_dial():
    size = 256
    c = (size - 1) / 2
    face, rim, mark = (236, 228, 206), (70, 52, 34), (40, 36, 44)
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            # Four samples per pixel smooth the rim and the marks.
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in (0.25, 0.75):
                for sx in (0.25, 0.75):
                    dx, dy = x + sx - 0.5 - c, y + sy - 0.5 - c
                    r = math.hypot(dx, dy) / c
                    if r > 1.0:
                        continue
                    colour = face
                    if r > 0.9:
                        colour = rim
                    else:
                        # Clockwise from twelve o'clock.
                        turn = (math.atan2(dx, -dy) / (2 * math.pi)) % 1.0
                        hours = turn * 12
                        minutes = turn * 60
                        near_hour = abs(hours - round(hours)) * 2 * math.pi * r / 12 * c
                        near_minute = abs(minutes - round(minutes)) * 2 * math.pi * r / 60 * c
                        if 0.7 < r < 0.86 and near_hour < 3.2:
                            colour = mark
                        elif 0.8 < r < 0.86 and near_minute < 1.0:
                            colour = mark
                        elif r < 0.05:
                            colour = mark
                        else:
                            # A faint shading towards the rim.
                            colour = mix(face, (214, 204, 178), r ** 3)
                    for i in range(3):
                        acc[i] += colour[i] / 4
                    acc[3] += 255 / 4
            row.extend(int(round(v)) for v in acc)
        rows.append(row)
    write_png(os.path.join(HERE, "71.png"), size, size, rows, alpha=True)


def clock_hands():
    width, height = 16, 128
    rows = []
    for y in range(height):
        # Full width below the tip; the top eighth tapers to a point.
        t = y / (height * 0.125)
        half = (width / 2) * min(1.0, t)
        row = []
        for x in range(width):
            d = abs(x + 0.5 - width / 2)
            alpha = min(1.0, max(0.0, half - d + 0.5))
            row.extend((28, 34, 64, int(round(255 * alpha))))
        rows.append(row)
    write_png(os.path.join(HERE, "72.png"), width, height, rows, alpha=True)


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def glyph_strip():
    width, height, bands = 32, 512, 18
    band = height / bands
    state = 40
    strokes = []
    for _ in range(bands):
        # Three to five strokes between points of a 3 x 4 lattice, no dots.
        glyph = []
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        for _ in range(3 + state % 3):
            while True:
                state = (state * 1103515245 + 12345) & 0x7FFFFFFF
                a, b = state % 12, (state >> 8) % 12
                if a != b:
                    break
            glyph.append(((a % 3), (a // 3), (b % 3), (b // 3)))
        strokes.append(glyph)
    rows = []
    for y in range(height):
        k = min(int(y / band), bands - 1)
        top = k * band
        row = []
        for x in range(width):
            px, py = x + 0.5, y + 0.5
            # The lattice fills the cell inside a margin of 6 by 4 pixels.
            near = min(segment_distance(px, py, 7 + ax * 9, top + 4 + ay * (band - 8) / 3,
                                        7 + bx * 9, top + 4 + by * (band - 8) / 3)
                       for ax, ay, bx, by in strokes[k])
            alpha = max(0.0, min(1.0, 2.2 - near))
            row.extend((255, 255, 255, int(round(255 * alpha))))
        rows.append(row)
    write_png(os.path.join(HERE, "40.png"), width, height, rows, alpha=True)


def smoothstep(e0, e1, x):
    t = max(0.0, min(1.0, (x - e0) / (e1 - e0)))
    return t * t * (3 - 2 * t)


def ball_highlight():
    size = 256
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            dx, dy = (x + 0.5 - 128) / 127, (y + 0.5 - 128) / 127
            r = math.hypot(dx, dy)
            inside = 1 - smoothstep(0.97, 1.0, r)
            rim = smoothstep(0.82, 0.97, r) * inside * 0.55
            # An oval glint up and to the left, brightest at its centre.
            gx, gy = (dx + 0.38) / 0.30, (dy + 0.42) / 0.20
            glint = max(0.0, 1 - math.hypot(gx, gy)) ** 1.5 * 0.9
            a = min(1.0, rim + glint) * inside
            row.extend((255, 255, 255, int(round(255 * a))))
        rows.append(row)
    write_png(os.path.join(HERE, "58.png"), size, size, rows, alpha=True)


def ball_reflection():
    size = 256
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            dx, dy = (x + 0.5 - 128) / 127, (y + 0.5 - 128) / 127
            r = math.hypot(dx, dy)
            inside = 1 - smoothstep(0.97, 1.0, r)
            # A crescent of sky along the lower rim.
            sheen = smoothstep(0.6, 0.95, r) * smoothstep(0.1, 0.8, dy) * 0.45
            spot = max(0.0, 1 - math.hypot((dx - 0.45) / 0.09, (dy - 0.5) / 0.06)) * 0.8
            a = min(1.0, sheen + spot) * inside
            row.extend((170, 205, 255, int(round(255 * a))))
        rows.append(row)
    write_png(os.path.join(HERE, "59.png"), size, size, rows, alpha=True)


def ball_shadow():
    width, height = 256, 128
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            dx, dy = (x + 0.5 - 128) / 120, (y + 0.5 - 64) / 52
            a = (1 - smoothstep(0.0, 1.0, math.hypot(dx, dy))) * 0.75
            row.extend((0, 0, 0, int(round(255 * a))))
        rows.append(row)
    write_png(os.path.join(HERE, "60.png"), width, height, rows, alpha=True)


if __name__ == "__main__":
    default_picture()
    default_border()
    noise_picture("8.png", 128, 4, 4, 8)
    noise_picture("62.png", 256, 16, 3, 62)
    water_bump()
    flame_pattern()
    arc_picture("95.png", 2, 1.2, 4.0, 3.0, 95)
    arc_picture("98.png", 1, 3.0, 7.0, 2.0, 98)
    explosion_ramp()
    clock_dial()
    clock_hands()
    glyph_strip()
    ball_highlight()
    ball_reflection()
    ball_shadow()

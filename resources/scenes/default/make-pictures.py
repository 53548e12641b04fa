#!/usr/bin/env python3
"""Draws the pictures of the player's built-in scene and keeps the "size" of every
entry that embeds one in scene.json (beside this script) in step. Deterministic:
running it again gives the same bytes. Python 3 standard library, and cjpeg
(libjpeg-turbo-progs) to write the JPEGs.

All three are night scenes of 1920 x 1080 whose lower part is ground with embers,
where the slide's fire band burns:

  falls.jpg    a waterfall dropping from a cliff between two stands of pines
               under a starry sky (the stream runs down the falls, the pine
               tops sway)
  river.jpg    a moonlit river across the picture with reeds on both banks
               (the stream runs along the river, the reeds sway)
  meadow.jpg   a meadow at dusk with a brook falling down the hill on the left,
               a flag on a pole on the right and tall grass in the middle (the
               stream runs down the brook, the flag and the grass move)

and the pattern the fire bands draw (their fire shows the pattern's own colours):

  flames.png   512 x 256 with alpha: five tall tongues of flame and smaller ones
               between them over a glowing base, deep red at the tips through
               orange to pale yellow low in the flames

Usage: make-pictures.py [--scale S]   (S < 1 draws small previews into /tmp)
"""
import json
import math
import os
import struct
import subprocess
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# White water: close enough to white for the streams' colour bands to pick it up.
FOAM = (238, 244, 252)


# ---- Drawing ------------------------------------------------------------------------


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def smooth(e0, e1, v):
    t = clamp((v - e0) / (e1 - e0))
    return t * t * (3 - 2 * t)


def mix(a, b, t):
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t)


def ramp(stops, t):
    """Colour at t along [(t0, colour0), (t1, colour1), ...]."""
    if t <= stops[0][0]:
        return stops[0][1]
    for (t0, c0), (t1, c1) in zip(stops, stops[1:]):
        if t <= t1:
            return mix(c0, c1, (t - t0) / (t1 - t0))
    return stops[-1][1]


def hash01(x, y, seed=0):
    """A value in [0, 1) for an integer lattice point."""
    h = (x * 374761393 + y * 668265263 + seed * 2246822519) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFFFF) / 16777216.0


def noise1(x, seed=0):
    """Smooth value noise along one axis, in [0, 1)."""
    i = math.floor(x)
    f = x - i
    f = f * f * (3 - 2 * f)
    return hash01(i, 0, seed) * (1 - f) + hash01(i + 1, 0, seed) * f


def ridge(u, seed, octaves=4):
    """A ridge line in [-1, 1] from octaves of value noise."""
    total, weight, norm = 0.0, 1.0, 0.0
    for o in range(octaves):
        total += weight * (2 * noise1(u * (4 << o), seed + o) - 1)
        norm += weight
        weight *= 0.5
    return total / norm


class Canvas:
    def __init__(self, width, height):
        self.w, self.h = width, height
        self.px = bytearray(width * height * 3)

    def fill(self, colour_at):
        """Paints every pixel with colour_at(x, y, u, v), u and v in 0 ... 1."""
        w, h, px = self.w, self.h, self.px
        i = 0
        for y in range(h):
            v = (y + 0.5) / h
            for x in range(w):
                r, g, b = colour_at(x, y, (x + 0.5) / w, v)
                px[i] = int(clamp(r, 0, 255))
                px[i + 1] = int(clamp(g, 0, 255))
                px[i + 2] = int(clamp(b, 0, 255))
                i += 3

    def blend(self, x, y, colour, alpha):
        if alpha <= 0 or x < 0 or y < 0 or x >= self.w or y >= self.h:
            return
        i = (y * self.w + x) * 3
        px = self.px
        a = min(alpha, 1.0)
        for k in range(3):
            px[i + k] = int(clamp(px[i + k] + (colour[k] - px[i + k]) * a, 0, 255))

    def span(self, y, x0, x1, colour, alpha=1.0):
        """Covers [x0, x1) of row y (fractional ends are blended)."""
        if y < 0 or y >= self.h or x1 <= x0:
            return
        left, right = max(x0, 0.0), min(x1, float(self.w))
        if right <= left:
            return
        a, b = int(left), int(math.ceil(right)) - 1
        if a == b:
            self.blend(a, y, colour, (right - left) * alpha)
            return
        self.blend(a, y, colour, (a + 1 - left) * alpha)
        for x in range(a + 1, b):
            self.blend(x, y, colour, alpha)
        self.blend(b, y, colour, (right - b) * alpha)

    def stroke(self, centre_at, half_width_at, y0, y1, colour, alpha=1.0):
        """A vertical stroke: for each row from y0 to y1 (fractions of the height),
        centre_at(t) and half_width_at(t) in pixels with t from 0 at y0 to 1 at y1."""
        top, bottom = int(y0 * self.h), int(y1 * self.h)
        for y in range(top, bottom):
            t = (y - top) / max(1, bottom - top)
            c, hw = centre_at(t), half_width_at(t)
            self.span(y, c - hw, c + hw, colour, alpha)

    def glow(self, cx, cy, rx, ry, colour, strength):
        """A soft elliptic glow, strongest (strength) at its centre."""
        for y in range(max(0, int(cy - ry)), min(self.h, int(cy + ry) + 1)):
            dy = (y + 0.5 - cy) / ry
            for x in range(max(0, int(cx - rx)), min(self.w, int(cx + rx) + 1)):
                d = dy * dy + ((x + 0.5 - cx) / rx) ** 2
                if d < 1:
                    self.blend(x, y, colour, strength * (1 - d) ** 2)

    def write_jpeg(self, path, quality=85):
        header = b"P6\n%d %d\n255\n" % (self.w, self.h)
        subprocess.run(["cjpeg", "-quality", str(quality), "-optimize", "-outfile", path],
                       input=header + bytes(self.px), check=True)


# ---- Shared parts ---------------------------------------------------------------------


def star(x, y, v, limit):
    """Brightness 0 ... 1 of a star at pixel (x, y), fading towards v = limit."""
    if v > limit:
        return 0.0
    s = hash01(x, y, 7)
    if s < 0.9985:
        return 0.0
    return (s - 0.9985) / 0.0015 * (1 - v / limit)


def ember_ground(canvas, top, seed):
    """Dark ground from row fraction `top` down to glowing embers and logs at the
    bottom: mostly under the flames, seen between their tongues."""
    w, h = canvas.w, canvas.h
    for y in range(int(top * h), h):
        v = (y + 0.5) / h
        depth = (v - top) / (1 - top)
        base = ramp([(0, (26, 20, 22)), (0.5, (40, 22, 16)), (1, (120, 44, 16))], depth)
        edge = smooth(0, 0.04, depth)
        for x in range(w):
            spark = hash01(x // 2, y // 2, seed)
            heat = max(0.0, spark - 0.975) * 40 * depth
            canvas.blend(x, y, mix(base, (255, 176, 70), min(1.0, heat)), edge)
    # Logs lying across the embers.
    for k in range(7):
        cx = w * (0.08 + 0.14 * k + 0.03 * hash01(k, 1, seed))
        cy = h * (0.86 + 0.08 * hash01(k, 2, seed))
        angle = (hash01(k, 4, seed) - 0.5) * 0.5
        half = w * (0.05 + 0.03 * hash01(k, 3, seed))
        canvas.glow(cx, cy + h * 0.02, half * 1.3, h * 0.05, (255, 120, 30), 0.7)
        bar(canvas, cx, cy, half, h * 0.018, angle, (30, 18, 13))
        bar(canvas, cx, cy - h * 0.008, half * 0.97, h * 0.006, angle, (58, 34, 22))


def bar(canvas, cx, cy, half_length, half_thickness, angle, colour):
    """A rectangle turned by `angle` (radians) about its centre."""
    ca, sa = math.cos(angle), math.sin(angle)
    reach = half_length * abs(sa) + half_thickness * abs(ca)
    for y in range(int(cy - reach) - 1, int(cy + reach) + 2):
        dy = y + 0.5 - cy
        lo, hi = (-half_length - dy * sa) / ca, (half_length - dy * sa) / ca
        if abs(sa) > 1e-6:
            a, b = (dy * ca - half_thickness) / sa, (dy * ca + half_thickness) / sa
            lo, hi = max(lo, min(a, b)), min(hi, max(a, b))
        elif abs(dy) > half_thickness:
            continue
        canvas.span(y, cx + lo, cx + hi, colour)


def stone(canvas, cx, cy, rx, ry, colour):
    """A rounded stone, lit from above."""
    for y in range(int(cy - ry), int(cy + ry) + 1):
        dy = (y + 0.5 - cy) / ry
        if abs(dy) >= 1:
            continue
        half = rx * math.sqrt(1 - dy * dy)
        light = 1.15 - 0.5 * (dy + 1) / 2
        shaded = (colour[0] * light, colour[1] * light, colour[2] * light)
        canvas.span(y, cx - half, cx + half, shaded)


def pine(canvas, cx, top, bottom, width, colour, seed):
    """A pine silhouette: tiers of jagged branches widening downwards."""
    h = canvas.h
    for y in range(int(top * h), int(bottom * h)):
        t = (y / h - top) / (bottom - top)
        tier = (t * 9) % 1.0
        jag = 0.55 + 0.45 * tier + 0.15 * (hash01(y, 0, seed) - 0.5)
        half = width * canvas.w * t * jag * 0.5 + 1.5
        trunk = max(half, 0.006 * canvas.w)
        canvas.span(y, cx * canvas.w - half, cx * canvas.w + half, colour)
        if t > 0.92:
            canvas.span(y, cx * canvas.w - trunk * 0.2, cx * canvas.w + trunk * 0.2, colour)


# ---- The falls ---------------------------------------------------------------------------


def falls(width, height):
    c = Canvas(width, height)
    far = [0.30 + 0.05 * ridge(x / width, 11) for x in range(width)]
    cliff_top = [0.115 + 0.02 * ridge(x / width * 3, 23) for x in range(width)]
    sky = [(0, (8, 12, 36)), (0.22, (26, 30, 78)), (0.40, (92, 66, 104)), (0.46, (150, 90, 90))]

    def cliff_edges(v):
        t = (v - 0.1) / 0.5
        left = 0.345 - 0.06 * t + 0.012 * ridge(v * 5, 27)
        right = 0.585 + 0.07 * t + 0.012 * ridge(v * 5, 29)
        return left, right

    def fall_centre(v):
        return 0.465 + 0.004 * math.sin(v * 9)

    def fall_half(v):
        return 0.028 + 0.03 * max(0.0, v - 0.12)

    def colour_at(x, y, u, v):
        left, right = cliff_edges(v)
        if left < u < right and v > cliff_top[x]:
            # Layered rock, darker towards its edges and wet beside the falls;
            # the water falls as streaks broken into dashes, so that moving
            # them down shows.
            strata = 0.75 + 0.25 * noise1(v * 60 + 3 * noise1(u * 12, 41), 43)
            side = 1 - 0.6 * smooth(0.0, 0.14, min(u - left, right - u) * -1 + 0.14)
            rock = 58 * strata * side
            rock_colour = (rock, rock * 1.05, rock * 1.3)
            d = abs(u - fall_centre(v)) / fall_half(v)
            if d < 1.2:
                lane = int(x / (0.004 * width))
                streak = noise1(x / (0.006 * width), 61)
                dash = noise1(y / (0.03 * height) + hash01(lane, 0, 62) * 20, 63)
                s = clamp(0.25 + 0.5 * streak + 0.55 * (dash - 0.35))
                water = ramp([(0, (60, 86, 130)), (0.55, (140, 170, 204)), (0.85, FOAM)], s)
                water = mix(water, FOAM, smooth(0.12, 0.14, -v + 0.26) * 0.6)
                return mix(water, rock_colour, smooth(0.85, 1.2, d))
            return rock_colour
        if v > far[x]:
            shade = 1 - 0.6 * (v - far[x]) / 0.3
            return (36 * shade, 40 * shade, 70 * shade)
        r, g, b = ramp(sky, v)
        s = star(x, y, v, 0.3)
        return (r + 200 * s, g + 200 * s, b + 220 * s)

    c.fill(colour_at)
    ember_ground(c, 0.56, 1)
    # Two stands of pines.
    for k in range(6):
        pine(c, 0.02 + 0.05 * k + 0.02 * hash01(k, 0, 5), 0.10 + 0.09 * hash01(k, 1, 5), 0.78,
             0.07 + 0.02 * hash01(k, 2, 5), (12, 18, 26), k)
        pine(c, 0.72 + 0.055 * k + 0.02 * hash01(k, 3, 5), 0.09 + 0.09 * hash01(k, 4, 5), 0.78,
             0.07 + 0.02 * hash01(k, 5, 5), (12, 18, 26), k + 10)
    # Mist where the falls meet the ground.
    c.glow(0.465 * width, 0.55 * height, 0.13 * width, 0.07 * height, (214, 224, 240), 0.6)
    return c


# ---- The river --------------------------------------------------------------------------


def river(width, height):
    c = Canvas(width, height)
    hills = [0.31 + 0.025 * ridge(x / width * 1.5, 31) for x in range(width)]
    far_bank = [0.372 + 0.006 * ridge(x / width * 4, 37) for x in range(width)]
    near_bank = [0.565 + 0.015 * math.sin(x / width * 5 + 1) for x in range(width)]
    sky = [(0, (14, 26, 58)), (0.2, (40, 62, 108)), (0.34, (170, 112, 96)), (0.38, (210, 132, 84))]
    moon_u, moon_v, moon_r = 0.22, 0.13, 0.04

    def colour_at(x, y, u, v):
        if v > near_bank[x]:
            return (24, 32, 22)
        if v > far_bank[x]:
            # The river mirrors the sky; glints are short bright dashes, thickest
            # under the moon.
            mirror = far_bank[x] - (v - far_bank[x]) * 1.6
            r, g, b = mix(ramp(sky, max(0.0, mirror)), (10, 18, 34), 0.45 + (v - 0.37) * 1.5)
            dash = math.sin(x * 0.021 + 9 * math.sin(y * 0.37)) * math.sin(y * 1.3 + x * 0.004)
            under_moon = math.exp(-((u - moon_u) / 0.05) ** 2)
            threshold = 0.82 - 0.35 * under_moon
            if dash > threshold:
                k = min(1.0, (dash - threshold) / 0.12)
                return mix((r, g, b), (232, 236, 246), k)
            return (r, g, b)
        if v > hills[x]:
            return (22, 28, 44) if v < far_bank[x] - 0.012 else (16, 22, 26)
        r, g, b = ramp(sky, v)
        d = math.hypot((u - moon_u) * width / height, v - moon_v)
        if d < moon_r:
            return (242, 236, 214)
        halo = 120 * math.exp(-((d - moon_r) / 0.05))
        s = star(x, y, v, 0.24) * (1 if d > 0.12 else 0)
        return (r + halo + 200 * s, g + halo + 200 * s, b + halo * 0.9 + 220 * s)

    c.fill(colour_at)
    # Reeds on both banks: stalks bending slightly, with cattails on some.
    for side, (u0, u1) in enumerate(((0.01, 0.21), (0.79, 0.99))):
        for k in range(34):
            base_u = u0 + (u1 - u0) * hash01(k, 0, side + 40)
            tip_v = 0.28 + 0.12 * hash01(k, 1, side + 40)
            lean = (hash01(k, 2, side + 40) - 0.5) * 0.05 * width
            base_x = base_u * width
            colour = mix((14, 22, 14), (40, 52, 26), hash01(k, 3, side + 40))

            def centre(t, base_x=base_x, lean=lean):
                return base_x + lean * (1 - t) ** 2

            c.stroke(centre, lambda t: 1.0 + 1.6 * t, tip_v, 0.64, colour)
            if hash01(k, 4, side + 40) > 0.45:
                # A cattail just below the tip.
                c.stroke(lambda t, x0=centre(0.08): x0, lambda t: 4.5 - 8 * (t - 0.5) ** 2,
                         tip_v + 0.02, tip_v + 0.07, (58, 36, 22))
    ember_ground(c, 0.62, 2)
    return c


# ---- The meadow -------------------------------------------------------------------------


def meadow(width, height):
    c = Canvas(width, height)
    far = [0.44 + 0.03 * ridge(x / width * 1.2, 51) for x in range(width)]
    hill = [0.52 + 0.05 * math.sin(x / width * 2.6 + 0.8) + 0.01 * ridge(x / width * 3, 53)
            for x in range(width)]
    sky = [(0, (26, 20, 58)), (0.25, (84, 58, 112)), (0.42, (210, 122, 112)), (0.5, (246, 168, 96))]

    def brook_centre(v):
        return 0.10 + (v - 0.44) * 0.75 + 0.025 * math.sin(v * 22)

    def brook_half(v):
        return 0.006 + (v - 0.44) * 0.09

    def colour_at(x, y, u, v):
        if v > hill[x]:
            depth = (v - hill[x]) / 0.3
            grass = ramp([(0, (52, 70, 44)), (1, (22, 34, 22))], depth)
            n = hash01(x // 2, y // 5, 57) - 0.5
            grass = (grass[0] + 14 * n, grass[1] + 18 * n, grass[2] + 8 * n)
            if 0.44 < v < 0.72:
                d = (u - brook_centre(v)) / brook_half(v)
                if abs(d) < 1.25:
                    # Foam in dashes along the flow, in lanes across it.
                    lane = int((d + 1.25) * 4)
                    dash = noise1(y / (0.012 * height) + hash01(lane, 0, 58) * 30, 59)
                    s = clamp(0.2 + 0.9 * (dash - 0.3) + 0.3 * (1 - abs(d)))
                    water = ramp([(0, (50, 74, 110)), (0.55, (130, 156, 188)), (0.85, FOAM)], s)
                    bank = mix((40, 38, 36), grass, 0.4)
                    return mix(water, bank, smooth(0.8, 1.25, abs(d)))
            return grass
        if v > far[x]:
            return mix((76, 64, 96), (54, 58, 70), (v - far[x]) / 0.1)
        r, g, b = ramp(sky, v)
        d = math.hypot((u - 0.62) * width / height, v - 0.12)
        d2 = math.hypot((u - 0.628) * width / height, v - 0.112)
        if d < 0.035 and d2 > 0.032:
            return (246, 236, 200)
        s = star(x, y, v, 0.2)
        return (r + 200 * s, g + 200 * s, b + 220 * s)

    c.fill(colour_at)
    # The flag on its pole.
    pole_x = 0.80 * width
    c.stroke(lambda t: pole_x, lambda t: 0.0028 * width, 0.19, 0.66, (64, 52, 46))
    c.glow(pole_x, 0.19 * height, 0.006 * width, 0.006 * width, (210, 180, 120), 1.0)
    for y in range(int(0.205 * height), int(0.34 * height)):
        v = y / height
        for x in range(int(pole_x + 0.003 * width), int(0.935 * width)):
            u = x / width
            t = (u - 0.803) / 0.13
            wave = 0.012 * math.sin(t * 7 - 0.6) * t
            top, bottom = 0.21 + wave, 0.31 + wave + 0.01 * t
            if top < v < bottom:
                fold = 0.8 + 0.2 * math.sin(t * 14 + 1.0)
                colour = (186, 150, 60) if abs(v - (top + bottom) / 2) < 0.012 else (170, 34, 40)
                edge = min(1.0, (v - top) * height, (bottom - v) * height)
                c.blend(x, y, (colour[0] * fold, colour[1] * fold, colour[2] * fold), edge)
    # Tall grass in the middle of the meadow.
    for k in range(90):
        base_u = 0.34 + 0.32 * hash01(k, 0, 60)
        tip_v = 0.50 + 0.09 * hash01(k, 1, 60)
        lean = (hash01(k, 2, 60) - 0.4) * 0.03 * width
        base_x = base_u * width
        colour = mix((26, 44, 24), (78, 102, 52), hash01(k, 3, 60))
        c.stroke(lambda t, base_x=base_x, lean=lean: base_x + lean * (1 - t) ** 2,
                 lambda t: 0.6 + 1.8 * t, tip_v, 0.70, colour)
    # A ring of stones round the embers.
    ember_ground(c, 0.70, 3)
    for k in range(12):
        cx = (0.03 + 0.086 * k + 0.02 * hash01(k, 0, 71)) * width
        cy = (0.755 + 0.025 * math.sin(k * 1.7)) * height
        stone(c, cx, cy, (0.025 + 0.01 * hash01(k, 1, 71)) * width, 0.022 * height, (84, 78, 80))
    return c


# ---- The flame pattern ----------------------------------------------------------------


def flame_pattern(width=512, height=256):
    """RGBA rows: tongues of flame rising from the bottom edge; nothing in the
    top rows, so the band has no edge above its flames."""
    tongues = []
    for k in range(5):
        tongues.append(((k + 0.5) / 5 + 0.04 * (hash01(k, 0, 81) - 0.5),
                        0.6 + 0.3 * hash01(k, 1, 81), 0.10 + 0.03 * hash01(k, 2, 81)))
        tongues.append(((k + 1) / 5 + 0.03 * (hash01(k, 3, 81) - 0.5),
                        0.34 + 0.16 * hash01(k, 4, 81), 0.06 + 0.02 * hash01(k, 5, 81)))
    colours = [(0, (150, 24, 4)), (0.3, (235, 84, 12)), (0.6, (255, 170, 40)),
               (0.85, (255, 226, 110)), (1, (255, 246, 196))]
    rows = []
    for y in range(height):
        h = 1 - (y + 0.5) / height  # height above the bottom edge
        row = bytearray()
        for x in range(width):
            u = (x + 0.5) / width
            body = max(0.0, 1 - h / 0.22)  # the glowing base
            for centre, tip, half in tongues:
                if h < tip:
                    taper = half * (1 - h / tip) ** 0.7
                    d = abs(u - centre)
                    body = max(body, 1 - d / taper if d < taper else 0.0)
            heat = clamp(body * (1.15 - 0.9 * h))
            r, g, b = ramp(colours, heat)
            row += bytes((int(r), int(g), int(b), int(round(235 * smooth(0.0, 0.7, body)))))
        rows.append(bytes(row))
    return rows


def write_png(path, width, height, rows):
    def chunk(kind, data):
        body = kind + data
        crc = zlib.crc32(body) & 0xFFFFFFFF
        return struct.pack(">I", len(data)) + body + struct.pack(">I", crc)

    raw = b"".join(b"\x00" + row for row in rows)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


# ---- Output --------------------------------------------------------------------------


PICTURES = {"falls.jpg": falls, "river.jpg": river, "meadow.jpg": meadow}


def update_sizes():
    """Sets the "size" of every entry that embeds one of the pictures."""
    path = os.path.join(HERE, "scene.json")
    with open(path) as f:
        scene = json.load(f)

    def visit(node):
        if isinstance(node, dict):
            if "file" in node and "size" in node:
                node["size"] = os.path.getsize(os.path.join(HERE, node["file"]))
            for value in node.values():
                visit(value)
        elif isinstance(node, list):
            for value in node:
                visit(value)

    visit(scene)
    with open(path, "w") as f:
        json.dump(scene, f, indent=2)
        f.write("\n")


def main():
    scale = 1.0
    if len(sys.argv) == 3 and sys.argv[1] == "--scale":
        scale = float(sys.argv[2])
    width, height = int(1920 * scale), int(1080 * scale)
    out = HERE if scale == 1.0 else "/tmp"
    for name, draw in PICTURES.items():
        draw(width, height).write_jpeg(os.path.join(out, name))
        print(os.path.join(out, name))
    write_png(os.path.join(out, "flames.png"), 512, 256, flame_pattern())
    if scale == 1.0:
        update_sizes()


if __name__ == "__main__":
    main()

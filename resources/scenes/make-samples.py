#!/usr/bin/env python3
"""Writes the sample scenes of the sprite fields: for each of sky/, garden/ and
weather/ beside this script, its pictures and its scene.json. Deterministic:
running it again gives the same bytes. Python 3 standard library, and cjpeg
(libjpeg-turbo-progs) for the JPEGs. It draws with the helpers of
default/make-pictures.py.

  sky/       Dusk: birds crossing the sky, god rays, fog over the hills and
             fireflies over the meadow. Night: stars twinkling, will-o'-the-wisps
             drifting over the moor, fog.
  garden/    Evening in a garden: koi in the pond, grass along the front, flowers
             swaying, a lantern whose flame flickers and a broken wire sparking.
  weather/   Snow: flakes drifting down through a winter wood, leaves blown
             across. Storm: rain slanting over the sea and lightning flashes.
  tower/     Night over a valley with two coil towers: an arc crackles between
             their domes, branching lightning strikes from the clouds, a
             firework bursts above, and a caption fades in and out.
  autumn/    The 3D objects: butterflies over an autumn meadow, a clock on the
             garden tower showing the local time, and leaves tumbling down (a
             leaf model of our own, leaf.x, embedded in the document).

The tower's picture scale is fixed: its items are placed in the picture's
pixels, so previews draw only the other scenes small.

Usage: make-samples.py [--scale S] [SCENE ...]   (S < 1 draws small previews into
/tmp; without names every scene is drawn)
"""
import importlib.util
import json
import math
import os
import sys

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location(
    "default_pictures", os.path.join(HERE, "default", "make-pictures.py"))
pictures = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(pictures)
_spec = importlib.util.spec_from_file_location(
    "shared_meshes", os.path.join(HERE, "..", "common", "make-meshes.py"))
meshes = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(meshes)

Canvas, clamp, hash01, mix, noise1, ramp, ridge, smooth = (
    pictures.Canvas, pictures.clamp, pictures.hash01, pictures.mix, pictures.noise1,
    pictures.ramp, pictures.ridge, pictures.smooth)


# ---- Sprite pictures (RGBA) -----------------------------------------------------------


class Sprite:
    """An RGBA picture drawn by functions of (u, v) in 0 ... 1 across each frame of
    a horizontal strip."""

    def __init__(self, frame_width, height, frames=1):
        self.fw, self.h, self.frames = frame_width, height, frames
        self.w = frame_width * frames
        self.px = [(0.0, 0.0, 0.0, 0.0)] * (self.w * height)

    def paint(self, rgba_at):
        """rgba_at(u, v, frame) -> (r, g, b, a), colour 0 ... 255, alpha 0 ... 1."""
        for y in range(self.h):
            v = (y + 0.5) / self.h
            for x in range(self.w):
                frame, fx = divmod(x, self.fw)
                self.px[y * self.w + x] = rgba_at((fx + 0.5) / self.fw, v, frame)

    def write(self, path):
        rows = []
        for y in range(self.h):
            row = bytearray()
            for r, g, b, a in self.px[y * self.w:(y + 1) * self.w]:
                row += bytes((int(clamp(r, 0, 255)), int(clamp(g, 0, 255)),
                              int(clamp(b, 0, 255)), int(clamp(a) * 255 + 0.5)))
            rows.append(bytes(row))
        pictures.write_png(path, self.w, self.h, rows)


def soft_disc(u, v, cx=0.5, cy=0.5, r=0.5):
    """1 at the centre falling smoothly to 0 at radius r."""
    d = math.hypot(u - cx, v - cy) / r
    return clamp(1 - d) ** 2


def bird(u, v, frame):
    # A gull seen from the side, wings at four heights of a beat.
    lift = (-0.28, -0.08, 0.12, -0.05)[frame]
    x, y = u - 0.5, v - 0.55
    body = (x / 0.22) ** 2 + (y / 0.07) ** 2 < 1
    head = math.hypot(x - 0.22, y + 0.03) < 0.06
    wing = False
    for side in (-1, 1):
        along = x * side
        if 0 <= along < 0.42:
            tip = along / 0.42
            centre = lift * tip * (1.2 - 0.4 * tip)
            thick = 0.07 * (1 - tip) + 0.01
            wing = wing or abs(y - centre) < thick
    shade = 38 + 20 * (1 - v)
    return (shade, shade, shade + 8, 1.0 if body or head or wing else 0.0)


def ray(u, v, frame):
    across = clamp(1 - abs(u - 0.5) * 2) ** 1.5
    along = smooth(0.0, 0.25, v) * (1 - smooth(0.55, 1.0, v))
    return (255, 226, 170, across * along * 0.55)


def fog(u, v, frame):
    d = soft_disc(u, v)
    grain = 0.75 + 0.25 * noise1(u * 7 + v * 13, 3) * noise1(v * 9 - u * 5, 4)
    return (230, 232, 240, d * grain * 0.8)


def spark(u, v, frame):
    d = soft_disc(u, v)
    core = soft_disc(u, v, r=0.15)
    return (255, 240 - 30 * (1 - core), 190 + 60 * core, clamp(d * 0.7 + core))


def wisp(u, v, frame):
    d = soft_disc(u, v)
    core = soft_disc(u, v, r=0.2)
    return (150 + 100 * core, 255, 200 + 55 * core, clamp(d * 0.6 + core))


def koi(u, v, frame):
    # Seen from above, facing right; the tail swings between the two frames.
    x, y = u - 0.45, v - 0.5
    body = (x / 0.33) ** 2 + (y / 0.3) ** 2 < 1
    swing = (-0.06, 0.06)[frame]
    tail = 0.78 - 0.5 < -x < 0.78 - 0.28 and abs(y - swing * (-x - 0.33) / 0.2) < (-x - 0.3) * 0.8
    fins = abs(x - 0.02) < 0.06 and 0.28 < abs(y) < 0.42
    if not (body or tail or fins):
        return (0, 0, 0, 0.0)
    patch = noise1(u * 6 + 10 * v, 11) > 0.72
    colour = (250, 246, 236) if patch else (240, 110, 30)
    if tail or fins:
        colour = (250, 170, 110)
    return colour + (0.95,)


def blade(u, v, frame):
    # Tapering upwards from a base across the whole width.
    half = 0.04 + 0.4 * v
    inside = abs(u - 0.5 - 0.08 * (1 - v) ** 2) < half
    green = mix((60, 110, 40), (130, 170, 70), 1 - v)
    return green + (1.0 if inside else 0.0,)


def flower(u, v, frame):
    # A blossom on top of a stem whose foot is the picture's bottom.
    stem = abs(u - 0.5) < 0.035 and v > 0.3
    leaf = (v > 0.55 and v < 0.75 and abs(u - 0.5 - 0.18 * (v - 0.55) / 0.2) < 0.06)
    petals = 0.0
    cx, cy = 0.5, 0.22
    a = math.atan2(v - cy, u - cx)
    r = math.hypot(u - cx, (v - cy) * 1.0)
    petal_r = 0.17 + 0.07 * math.cos(5 * a)
    if r < petal_r:
        petals = 1.0
    if r < 0.06:
        return (250, 210, 60, 1.0)
    if petals:
        return mix((250, 120, 170), (255, 220, 235), r / petal_r) + (1.0,)
    if stem or leaf:
        return (70, 130, 50, 1.0)
    return (0, 0, 0, 0.0)


def lantern(u, v, frame):
    # A paper lantern whose flame flickers across the four frames.
    flick = (0.0, 0.04, -0.03, 0.02)[frame]
    body = ((u - 0.5) / 0.38) ** 2 + ((v - 0.55) / 0.36) ** 2 < 1
    cap = abs(u - 0.5) < 0.2 and (0.14 < v < 0.2 or 0.9 < v < 0.95)
    hook = abs(u - 0.5) < 0.03 and v < 0.14
    if cap or hook:
        return (40, 30, 25, 1.0)
    if body:
        glow = soft_disc(u, v, 0.5 + flick * 0.5, 0.6 - flick, 0.4)
        ribs = 0.85 + 0.15 * math.cos(v * 50)
        return (255 * ribs, (150 + 90 * glow) * ribs, (60 + 80 * glow) * ribs, 0.92)
    return (255, 200, 120, 0.25 * soft_disc(u, v, 0.5, 0.55, 0.5))


def sparks(u, v, frame):
    # Four different crackles of an electric spark from the wire's end (left).
    value = 0.0
    seed = 20 + frame
    y = 0.5
    for k in range(6):
        x0, x1 = k / 6, (k + 1) / 6
        y1 = 0.5 + (hash01(k, frame, seed) - 0.5) * 0.7 * (k + 1) / 6
        if x0 <= u < x1:
            t = (u - x0) / (x1 - x0)
            line = y + (y1 - y) * t
            value = max(value, clamp(1 - abs(v - line) / 0.04))
        y = y1
    glow = soft_disc(u, v, 0.1, 0.5, 0.35)
    return (200 + 55 * value, 225 + 30 * value, 255, clamp(value + glow * 0.6))


def flake(u, v, frame):
    x, y = u - 0.5, v - 0.5
    r = math.hypot(x, y)
    a = math.atan2(y, x)
    arm = abs(math.sin(3 * a)) < 0.18 + 0.1 * (1 - r * 2)
    return (245, 248, 255, clamp(1 - r * 2) * (1.0 if arm else 0.35))


def leaf(u, v, frame):
    x, y = u - 0.5, v - 0.5
    inside = (x / 0.46) ** 2 + (y / (0.34 * (1 - abs(x) * 0.9))) ** 2 < 1
    vein = abs(y) < 0.03 and abs(x) < 0.45
    colour = mix((200, 90, 30), (230, 170, 40), u)
    if vein:
        colour = (150, 70, 25)
    return colour + (1.0 if inside else 0.0,)


def drop(u, v, frame):
    across = clamp(1 - abs(u - 0.5) * 2)
    return (200, 215, 235, across * smooth(0.0, 1.0, v) * 0.7)


def bolt(u, v, frame):
    # A jagged bolt from the top down, forking once.
    value = 0.0
    for branch, seed in ((0, 40), (1, 41)):
        start = 0.0 if branch == 0 else 0.45
        steps = 10
        px, py = 0.5, 0.0
        for k in range(steps):
            ny = (k + 1) / steps
            nx = px + (hash01(k, branch, seed) - 0.5) * 0.28
            if branch == 1 and ny < start:
                px, py = nx, ny
                continue
            if branch == 1:
                nx = px + 0.05 + hash01(k, 9, seed) * 0.08
            if py <= v < ny:
                t = (v - py) / (ny - py)
                line = px + (nx - px) * t
                width = 0.025 if branch == 0 else 0.015
                value = max(value, clamp(1 - abs(u - line) / width))
            px, py = nx, ny
    # A glow around the upper part that fades out before the picture's edges.
    glow = clamp(0.35 - abs(u - 0.5)) * 0.6 * (1 - v) * smooth(0, 0.2, v)
    return (210 + 45 * value, 220 + 35 * value, 255, clamp(value + glow * 0.5))


def bolt_core(u, v, frame):
    # Across the bolt (v): a white line with a soft edge; along it (u) even.
    d = abs(v - 0.5) / 0.5
    return (255, 255, 255, clamp(1.4 - 1.6 * d) ** 1.5)


def bolt_glow(u, v, frame):
    d = abs(v - 0.5) / 0.5
    return (255, 255, 255, clamp(1 - d) ** 2.2)


def bolt_cap(u, v, frame):
    return (255, 255, 255, soft_disc(u, v) ** 1.1)


# ---- Backgrounds (1920 x 1080) --------------------------------------------------------


WING_OUTLINE = [(0, 16), (8, 24), (20, 30), (34, 30), (44, 24), (46, 14), (40, 6), (30, 2),
                (34, -6), (34, -16), (28, -25), (18, -29), (8, -24), (2, -14), (0, -6)]


def outline_distance(x, z):
    """The distance from (x, z) to the wing's outline."""
    best = 1e9
    for (ax, az), (bx, bz) in zip(WING_OUTLINE, WING_OUTLINE[1:] + WING_OUTLINE[:1]):
        dx, dz = bx - ax, bz - az
        t = clamp(((x - ax) * dx + (z - az) * dz) / (dx * dx + dz * dz))
        best = min(best, math.hypot(x - ax - t * dx, z - az - t * dz))
    return best


def wing(u, v, frame):
    # The wing model's mapping: x = 50 u from the hinge, z = 30 - 60 v from the
    # nose's side. Orange between black veins, a black border with white spots.
    x, z = 50 * u, 30 - 60 * v
    edge = outline_distance(x, z)
    angle = math.atan2(z - 2, x + 4)
    vein = abs(math.sin(angle * 7)) < 0.12 and math.hypot(x, z - 2) > 8
    if edge < 4.5:
        spot = edge > 1.6 and abs(math.sin(math.atan2(z - 2, x - 16) * 9)) > 0.82
        return (245, 240, 225, 1.0) if spot else (22, 16, 14, 1.0)
    if vein:
        return (30, 20, 16, 1.0)
    glow = clamp(1 - math.hypot(x - 14, z - 4) / 40)
    return mix((214, 96, 20), (250, 170, 50), glow) + (1.0,)


def dusk(width, height):
    c = Canvas(width, height)

    def colour_at(x, y, u, v):
        sky = ramp([(0, (52, 40, 92)), (0.35, (170, 90, 110)), (0.55, (250, 160, 90)),
                    (0.62, (255, 205, 130))], v)
        sky = mix(sky, (255, 235, 180), 0.8 * soft_disc(u, v, 0.22, 0.58, 0.25))
        hills = 0.6 + 0.05 * ridge(u * 0.7, 5)
        near = 0.72 + 0.04 * ridge(u * 0.9 + 3, 9)
        if v > near:
            grass = ramp([(0, (52, 58, 40)), (1, (24, 30, 22))], (v - near) / (1 - near))
            return grass
        if v > hills:
            return mix((70, 60, 80), (48, 46, 60), (v - hills) / 0.15)
        return sky

    c.fill(colour_at)
    return c


def night(width, height):
    c = Canvas(width, height)

    def colour_at(x, y, u, v):
        sky = ramp([(0, (6, 8, 24)), (0.6, (18, 26, 54)), (0.7, (34, 40, 66))], v)
        moor = 0.7 + 0.03 * ridge(u * 0.8, 2)
        if v > moor:
            return ramp([(0, (30, 34, 36)), (1, (12, 14, 16))], (v - moor) / (1 - moor))
        # The moon: a round disc with a faint halo (u runs 16 / 9 as far as v).
        d = math.hypot((u - 0.8) * 16 / 9, v - 0.2)
        if d < 0.045:
            return mix((235, 235, 220), (200, 200, 190), d / 0.045)
        return mix(sky, (120, 130, 160), 0.6 * clamp(1 - (d - 0.045) / 0.12) ** 2)

    c.fill(colour_at)
    return c


def garden(width, height):
    c = Canvas(width, height)

    def colour_at(x, y, u, v):
        if v < 0.42:
            sky = ramp([(0, (40, 46, 86)), (1, (200, 120, 90))], v / 0.42)
            if 0.3 < v and abs(u - 0.5) < 0.5 and v > 0.3 + 0.02 * ridge(u * 3, 12):
                return (34, 44, 36)  # hedge
            return sky
        wall = 0.42 <= v < 0.5
        if wall:
            brick = (int(u * 60) + (int(v * 80) % 2) * 0.5) % 1 < 0.92
            return (120, 84, 70) if brick else (80, 60, 50)
        pond = ((u - 0.45) / 0.27) ** 2 + ((v - 0.72) / 0.13) ** 2
        if pond < 1:
            return ramp([(0, (30, 60, 80)), (1, (50, 90, 100))], pond)
        if pond < 1.12:
            return (110, 105, 100)  # the stone rim
        return ramp([(0, (70, 110, 60)), (1, (40, 70, 40))], (v - 0.5) / 0.5)

    c.fill(colour_at)
    # A lamp post on the right whose arm holds a lantern (at 0.74) and a
    # broken wire (at 0.8, down to 0.34).
    for y in range(int(0.2 * height), int(0.95 * height)):
        c.span(y, 0.86 * width - 6 * width / 1920, 0.86 * width + 6 * width / 1920, (30, 30, 34))
    for y in range(int(0.2 * height), int(0.2 * height) + max(1, int(5 * height / 1080))):
        c.span(y, 0.72 * width, 0.86 * width, (30, 30, 34))
    for y in range(int(0.2 * height), int(0.34 * height)):
        c.span(y, 0.8 * width - 1.5, 0.8 * width + 1.5, (20, 20, 20))
    return c


def snow(width, height):
    c = Canvas(width, height)

    def colour_at(x, y, u, v):
        sky = ramp([(0, (60, 70, 100)), (1, (150, 160, 185))], v / 0.6)
        ground = 0.74 + 0.02 * ridge(u * 1.3, 21)
        if v > ground:
            return ramp([(0, (215, 222, 235)), (1, (170, 180, 200))], (v - ground) / (1 - ground))
        return sky

    c.fill(colour_at)
    for k in range(14):
        cx = (k + 0.3 * hash01(k, 1, 31)) / 14
        top = 0.25 + 0.2 * hash01(k, 2, 31)
        pictures.pine(c, cx, top, 0.78, 0.09 + 0.04 * hash01(k, 3, 31), (30, 44, 46), 31 + k)
    return c


def storm(width, height):
    c = Canvas(width, height)

    def colour_at(x, y, u, v):
        if v < 0.62:
            cloud = noise1(u * 5 + v * 3, 51) * noise1(u * 11 - v * 7, 52)
            return mix((40, 44, 56), (84, 88, 100), cloud * (1 - v))
        sea = (v - 0.62) / 0.38
        wave = 0.5 + 0.5 * math.sin(u * 80 + sea * 30 + 3 * noise1(u * 9, 53))
        return mix((24, 34, 44), (46, 60, 70), wave * (1 - sea) * 0.6)

    c.fill(colour_at)
    return c


# The coil towers' domes, in picture pixels (the arc runs between them).
TOWER_DOMES = ((1190, 470), (1660, 430))


def tower(width, height):
    c = Canvas(width, height)

    def colour_at(x, y, u, v):
        sky = ramp([(0, (10, 12, 30)), (0.55, (28, 30, 62)), (0.72, (46, 40, 70))], v)
        cloud = noise1(u * 4 + v * 2, 71) * noise1(u * 9 - v * 5, 72)
        sky = mix(sky, (60, 64, 88), clamp((0.4 - v) * 2.5) * cloud)
        sky = mix(sky, (220, 220, 240), pictures.star(x, y, v, 0.5))
        valley = 0.74 + 0.04 * ridge(u * 0.8, 73)
        if v > valley:
            return mix((22, 24, 34), (12, 13, 18), (v - valley) / (1 - valley))
        return sky

    c.fill(colour_at)
    # Two lattice towers with a dome each.
    for cx, top in TOWER_DOMES:
        base = int(0.8 * height)
        c.stroke(lambda t, cx=cx: cx, lambda t: 10 + 34 * t, (top + 20) / height,
                 base / height, (34, 36, 46))
        for k in range(6):
            y = top + 40 + k * (base - top - 40) / 6
            half = 10 + 34 * (y - top - 20) / (base - top - 20)
            pictures.bar(c, cx, y, half + 6, 3, 0.0, (54, 58, 72))
        pictures.stone(c, cx, top, 46, 30, (120, 124, 140))
        c.glow(cx, top, 120, 90, (120, 150, 255), 0.25)
    return c


# The clock's place on the tower: centre and the recess's radius in pixels of
# a 1920 x 1080 picture.
CLOCK = (1536, 356, 165)


def autumn(width, height):
    c = Canvas(width, height)
    k = width / 1920
    cx, cy, cr = CLOCK[0] * k, CLOCK[1] * k, CLOCK[2] * k

    def colour_at(x, y, u, v):
        # The tower, with the round recess the clock hangs in.
        if 0.7 < u < 0.9 and v > 0.1 - 0.02 * math.cos((u - 0.8) * 30):
            d = math.hypot(x - cx, y - cy)
            if d < cr:
                return mix((60, 48, 40), (96, 80, 66), d / cr)
            course = int(v * 36)
            brick = ((u * 40 + 0.5 * (course % 2)) % 1 < 0.94) and (v * 36 % 1 < 0.9)
            stone = mix((150, 126, 100), (176, 150, 118), noise1(u * 70 + course * 3.1, 61))
            return stone if brick else (110, 92, 76)
        meadow = 0.62 + 0.02 * ridge(u * 1.1, 63)
        if v > meadow:
            t = (v - meadow) / (1 - meadow)
            grass = ramp([(0, (150, 150, 60)), (1, (84, 100, 40))], t)
            # Flowers: small dots scattered over the meadow.
            fx, fy = u * 90, v * 50 / (0.3 + t)
            if hash01(int(fx), int(fy), 64) > 0.93 and math.hypot(fx % 1 - 0.5, fy % 1 - 0.5) < 0.22:
                return (230, 200, 60) if hash01(int(fx), int(fy), 65) > 0.5 else (240, 240, 230)
            return mix(grass, (170, 160, 70), 0.3 * noise1(u * 40 + v * 25, 66))
        # A row of autumn trees along the meadow's edge.
        # Each tree's crown is a round top of its own height.
        tree = int(u * 11)
        across = (u * 11) % 1 - 0.5
        height_of = 0.12 + 0.08 * hash01(tree, 0, 67)
        crowns = meadow - 0.1 - height_of * math.sqrt(max(0.0, 1 - 4 * across * across))
        if v > crowns and v > meadow - 0.3:
            leaves = ramp([(0, (200, 90, 30)), (0.5, (220, 150, 40)), (1, (150, 60, 30))],
                          noise1(u * 24 + v * 9, 68))
            if abs(across) < 0.03 and v > meadow - 0.12:
                return (70, 50, 36)  # the trunk below the crown
            return mix(leaves, (90, 50, 30), clamp((v - crowns) / 0.4))
        sky = ramp([(0, (104, 150, 206)), (1, (236, 220, 190))], v / 0.55)
        return mix(sky, (255, 250, 235), 0.5 * clamp(1 - math.hypot((u - 0.3) * 1.8, v - 0.18) / 0.3))

    c.fill(colour_at)
    return c


def leaf_model(path):
    """A leaf 40 long and 18 wide, cupped about its midrib, as an .x file;
    u along it, v across."""
    lengthwise, across = 10, 4
    positions, uvs, faces = [], [], []
    for i in range(lengthwise + 1):
        t = i / lengthwise
        half = 9 * math.sin(math.pi * t) ** 0.8
        for j in range(across + 1):
            s = 2 * j / across - 1
            positions.append((40 * t - 20, s * half, 3 * s * s - 1.5 * math.sin(math.pi * t)))
            uvs.append((0.04 + 0.92 * t, 0.5 + 0.5 * s))
    for i in range(lengthwise):
        for j in range(across):
            a = i * (across + 1) + j
            b = a + across + 1
            for face in ((a, b, a + 1), (a + 1, b, b + 1)):
                if len({positions[n] for n in face}) == 3:
                    faces.append(meshes.facing(positions, face, (0.0, 0.0, -1.0)))
    meshes.write_x(path, "Leaf", positions, uvs, faces)


# ---- Scene documents (the JSON of docs/scene-json.md) ---------------------------------


def link(path, number=0):
    return {"path": path, "number": number}


def view(name, area, speed=50):
    left, right, top, bottom = (float(f) for f in area)
    return {"class": "DS_ViewObjCtrl", "version": 2,
            "area": {"left": 0, "right": 0, "top": 0, "bottom": 0, "extraA": 0, "extraB": 0},
            "areaLeft": left, "areaRight": right, "areaTop": top, "areaBottom": bottom,
            "reservedFlag": 0, "speed": speed,
            "base": {"class": "DS_ABObj_Constructor", "version": 1, "name": name}}


FLOATS = {"twinkleSpeed", "alphaMin", "alphaMax", "sizeMin", "sizeMax", "reservedRate",
          "frameRate", "maxSpeedX", "maxSpeedY", "swayAmplitude", "flowSpeed"}


def sprites(name, texture, area=(0, 1, 0, 1), speed=50, **fields):
    """The shared sprite section with the fields given changed."""
    section = {"class": "DS_BaseSpriteProp", "version": 6, "base": view(name, area, speed),
               "count": 1, "spriteSize": 0, "transparency": 0, "blendMode": 0,
               "color": 0xFFFFFF, "twinkleSpeed": 0.0, "alphaMin": 0.0, "alphaMax": 1.0,
               "sizeMin": 1.0, "sizeMax": 1.0, "texture": link(texture),
               "maskTexture": link(""), "reservedCount": 1, "reservedRate": 0.0,
               "frameCount": 1, "frameRate": 0.0, "animated": 0, "textureSource": 0,
               "flipV": 0, "flipH": 0, "staticGeometry": 0}
    for key, value in fields.items():
        assert key in section, key
        section[key] = float(value) if key in FLOATS else value
    return section


def item(cls, own, base):
    section = {"class": cls, "version": 1}
    section.update({k: float(v) if k in FLOATS else v for k, v in own.items()})
    section["base"] = base
    return section


def fish_like(cls, max_x, max_y, base):
    fish = item("DS_FishConstructor", {"maxSpeedX": max_x, "maxSpeedY": max_y}, base)
    return fish if cls == "DS_FishConstructor" else item(cls, {}, fish)


def static_like(cls, centre, rotation, base, **own):
    statue = {"class": "DS_StatObjConstructor", "version": 2,
              "bounds": {"left": 0, "right": 0, "top": 0, "bottom": 0,
                         "extraA": centre[0], "extraB": centre[1]},
              "rotation": rotation, "base": base}
    return statue if cls == "DS_StatObjConstructor" else item(cls, own, statue)


def edge(mode, fade_out=0, fade_in=0, delay_min=0, delay_max=0):
    return {"class": "DS_BoundControl", "version": 1, "boundMode": mode, "fadeOutMs": fade_out,
            "fadeInMs": fade_in, "delayMinMs": delay_min, "delayMaxMs": delay_max}


def flow(angle, wobble, jitter, speed, orientation, edges, base, rain=False):
    section = {"class": "DS_FlowConstructor", "version": 4, "flowAngle": angle,
               "wobble": wobble, "jitterRate": jitter, "flowSpeed": float(speed),
               "orientation": orientation, "edgeBoundsTop": edges[0],
               "edgeBoundsBottom": edges[1], "edgeBoundsLeft": edges[2],
               "edgeBoundsRight": edges[3], "base": base}
    return item("DS_RainConstructor", {}, section) if rain else section


def slide(name, picture, objects, show=60):
    return {"class": "DS_SlideContainer", "version": 2, "fadeIn": 0, "fadeOut": 0,
            "showTime": show, "reservedInt": 0, "name": name,
            "layer": {"class": "DS_2D_Light", "version": 3, "picture": link(picture),
                      "camera": {"class": "DSM_Camera", "version": 2, "enabled": 0,
                                 "zoom": 120, "speed": 50,
                                 "border": link("common_res.dll", 6)}},
            "objects": objects, "sounds": []}


def document(folder, slides, files):
    images = [{"key": link(name), "entries": [
        {"id": 0, "module": "", "name": name,
         "size": os.path.getsize(os.path.join(folder, name)), "file": name}]}
        for name in files]
    return {"header": "QRN v 4.0.0",
            "root": {"class": "DS_SlideShow_Light", "version": 1, "slides": slides,
                     "audioFiles": []},
            "resources": {"class": "DS_DocResManager", "version": 3, "images": images,
                          "frameTimes": [], "files": [], "brushes": []}}


# The slides' objects are drawn from the last to the first: the first listed
# lies on top.

def sky_slides():
    dusk_objects = [
        fish_like("DS_BirdConstructor", 160, 40, sprites(
            "Gulls", "bird.png", (0, 1, 0.06, 0.4), count=7, spriteSize=70, sizeMin=0.6,
            sizeMax=1, animated=1, frameCount=4, frameRate=7)),
        item("DS_SparkleConstructor", {}, sprites(
            "Fireflies", "spark.png", (0.05, 0.95, 0.76, 0.98), count=40, spriteSize=22,
            blendMode=1, color=0x60E8FF, twinkleSpeed=0.9, alphaMin=0.05, sizeMin=0.5)),
        item("DS_FogConstructor", {"maxSpeedX": 14, "maxSpeedY": 3}, sprites(
            "Fog over the hills", "fog.png", (0, 1, 0.6, 0.75), count=9, spriteSize=420,
            transparency=55, twinkleSpeed=0.08, alphaMin=0.3, sizeMin=0.7)),
        item("DS_GodRayConstructor", {"rayAngle": 70}, sprites(
            "Evening rays", "ray.png", (0.08, 0.55, 0, 0.7), count=6, spriteSize=150,
            blendMode=1, transparency=20, twinkleSpeed=0.12, alphaMin=0.1)),
    ]
    night_objects = [
        fish_like("DS_GhostConstructor", 30, 12, sprites(
            "Will-o'-the-wisps", "wisp.png", (0.05, 0.95, 0.72, 0.92), count=7, spriteSize=70,
            blendMode=1, transparency=10, twinkleSpeed=0.5, alphaMin=0.1, sizeMin=0.6)),
        item("DS_FogConstructor", {"maxSpeedX": 10, "maxSpeedY": 2}, sprites(
            "Moor fog", "fog.png", (0, 1, 0.7, 0.95), count=8, spriteSize=480,
            transparency=70, twinkleSpeed=0.06, alphaMin=0.3, sizeMin=0.7)),
        item("DS_SparkleConstructor", {}, sprites(
            "Stars", "spark.png", (0, 1, 0, 0.62), speed=10, count=120, spriteSize=16,
            blendMode=1, twinkleSpeed=2.5, alphaMin=0.1, sizeMin=0.4)),
    ]
    return [slide("Dusk", "dusk.jpg", dusk_objects), slide("Night", "night.jpg", night_objects)]


def garden_slides():
    flowers = [
        static_like("DS_FlowerConstructor", centre, rotation, sprites(
            name, "flower.png", count=1, spriteSize=size, color=tint), swayAmplitude=amp)
        for name, centre, rotation, size, tint, amp in (
            ("Rose", (300, 930), 0, 190, 0xFFFFFF, 4),
            ("Pale rose", (420, 970), 4, 150, 0xE0F0FF, 5),
            ("Tall rose", (1420, 920), 356, 210, 0xFFE0FF, 3),
            ("Little rose", (1560, 990), 0, 130, 0xFFFFFF, 6))]
    objects = [
        static_like("DS_DischargeConstructor", (1591, 367), 0, sprites(
            "Sparking wire", "sparks.png", count=1, spriteSize=120, blendMode=1,
            animated=1, frameCount=4, frameRate=9)),
        static_like("DS_StatObjConstructor", (1421, 276), 0, sprites(
            "Lantern", "lantern.png", count=1, spriteSize=110, animated=1, frameCount=4,
            frameRate=6)),
        item("DS_GrassConstructor", {"swayAmplitude": 6}, sprites(
            "Grass", "blade.png", (0, 1, 0.8, 1), count=90, spriteSize=130, sizeMin=0.5)),
    ] + flowers + [
        fish_like("DS_FishConstructor", 60, 14, sprites(
            "Koi", "koi.png", (0.3, 0.6, 0.63, 0.81), count=5, spriteSize=90, sizeMin=0.6,
            animated=1, frameCount=2, frameRate=3)),
    ]
    return [slide("Garden", "garden.jpg", objects, show=120)]


def weather_slides():
    # Edges in the order top, bottom, left, right; a sprite takes the times of
    # the edge it leaves by.
    snow_objects = [
        flow(350, 30, 4, 60, 2, [edge(0), edge(0), edge(0), edge(0, 300, 300, 200, 1500)],
             sprites("Leaves", "leaf.png", (0, 1, 0.2, 0.85), count=12, spriteSize=40,
                     sizeMin=0.6)),
        flow(270, 12, 2, 45, 0, [edge(0), edge(0, 600, 400, 0, 500), edge(0), edge(0)],
             sprites("Snow", "flake.png", (0, 1, 0, 1), count=260, spriteSize=18,
                     sizeMin=0.3, transparency=10)),
    ]
    storm_objects = [
        item("DS_LightingConstructor", {}, sprites(
            "Lightning", "bolt.png", (0.05, 0.95, 0, 0.62), count=2, spriteSize=520,
            blendMode=1)),
        flow(255, 0, 0, 1600, 1, [edge(0), edge(0), edge(0), edge(0)],
             sprites("Rain", "drop.png", (0, 1, 0, 1), count=500, spriteSize=70,
                     sizeMin=0.5, transparency=30, twinkleSpeed=1.5, alphaMin=0.3),
             rain=True),
    ]
    return [slide("Snow", "snow.jpg", snow_objects), slide("Storm", "storm.jpg", storm_objects)]


def tower_slides():
    # Effect items in the authoring form: what they leave out takes their
    # class's defaults (their own programs in the shared module among them).
    def sprite_base(name, **fields):
        # The effect level, holding the sprite level with the fields given.
        return {"base": {"base": {"base": {"name": name}}, **fields}}

    dome_a, dome_b = TOWER_DOMES
    objects = [
        {"class": "DS_StaticTextConstructor", "verticalAlign": 1, "horizontalAlign": 1,
         "text": "Lumivane", "font": {"height": 96, "weight": 700, "italic": 0,
                                      "face": "DejaVu Serif"},
         "delayMs": 1000, "fadeInMs": 2000, "holdMs": 6000, "fadeOutMs": 2000,
         "base": {"center": [960, 965, 0], "imageWidth": 900, "imageHeight": 140,
                  "base": {"base": sprite_base("Caption", color="#F0E6D0",
                                               transparency=10)}}},
        {"class": "DS_DischargeFXConstructor",
         "boltStart": [dome_a[0] + 40, dome_a[1] - 6, 0],
         "boltEnd": [dome_b[0] - 40, dome_b[1] - 6, 0],
         "jitterAmplitude": 45, "morphSpeed": 60,
         "base": {"glowColor": "#5C8CFF", "glowStrength": 120,
                  "base": sprite_base("Arc", count=10, spriteSize=56, color="#E0ECFF",
                                      maskTexture=link("common_res.dll", 95))}},
        {"class": "DS_LightningGN", "coreWidth": 5, "subdivisions": 6, "jaggedness": 45,
         "branchLength": 45, "branchAngle": 30, "taper": 65, "branches1": 4, "branches2": 3,
         "branches3": 2, "strikeMs": 220, "flickerMs": 400, "fadeMs": 600,
         "pauseMinMs": 1200, "pauseMaxMs": 2600, "delayMinMs": 100, "delayMaxMs": 400,
         "flickerAmount": 60, "glowWidth": 110, "randomEachStrike": 1,
         "base": {"stringStart": [380, 40, 0], "stringEnd": [560, 800, 0],
                  "base": {"textureSet": [link("core.png"), link("glow.png"), link("cap.png")],
                           "colorA": "#FFFFFF", "colorB": "#7C9CFF", "transparencyB": 15,
                           "blendMode": 1, "base": {"base": {"name": "Lightning"}}}}},
        {"class": "DS_ExplosionConstructor", "growTime": 700, "holdTime": 300,
         "fadeTime": 1500, "startDelay": 200, "pauseTime": 1300, "seed": 11,
         "color2": "#FF3010", "driftSpeed": 60,
         "base": {"center": [820, 260, 0],
                  "base": {"base": sprite_base("Firework", spriteSize=380,
                                               color="#FFD890")}}},
    ]
    return [slide("Tower", "tower.jpg", objects)]


def entry(name):
    return {"file": name}


def models(cls, name, area, count, size, own, texture=None):
    """A 3D object control: the shared level with the count, size and the
    picture of the batch it feeds, over the view level's area."""
    shared = {"class": "DS_3D_Obj_Ctrl", "version": 1, "count": count, "size": size,
              "base": view(name, area)}
    if texture is not None:
        shared["texture"] = link(texture)
    section = {"class": cls}
    section.update(own)
    section["base"] = shared
    return section


def autumn_slides():
    x, y, _ = CLOCK
    objects = [
        models("DS_ButterflyConstructor", "Butterflies", (0.04, 0.66, 0.45, 0.85), 8, 170,
               {}, texture="wing.png"),
        {"class": "DS_3D_in_2D_array_Constructor", "count": 36,
         "mesh": entry("leaf.x"), "texture": entry("leaf3d.png"),
         "leafSize": 64, "fallSpeed": 20, "sway": 40, "swayRate": 40, "spin": 30,
         "fallAngle": 280,
         "base": {"class": "DS_ABObj_Constructor", "version": 1, "name": "Falling leaves"}},
        models("DS_ClockConstructor", "Tower clock", (0, 1, 0, 1), 1, 300,
               {"clockRect": {"left": 0, "right": 0, "top": 0, "bottom": 0,
                              "extraA": x, "extraB": y}}),
    ]
    return [slide("Autumn", "autumn.jpg", objects, show=120)]


SCENES = {
    "sky": {"backgrounds": {"dusk.jpg": dusk, "night.jpg": night},
            "sprites": {"bird.png": (bird, 64, 48, 4), "ray.png": (ray, 64, 256, 1),
                        "fog.png": (fog, 128, 128, 1), "spark.png": (spark, 32, 32, 1),
                        "wisp.png": (wisp, 48, 48, 1)},
            "slides": sky_slides},
    "garden": {"backgrounds": {"garden.jpg": garden},
               "sprites": {"koi.png": (koi, 96, 48, 2), "blade.png": (blade, 24, 128, 1),
                           "flower.png": (flower, 64, 128, 1),
                           "lantern.png": (lantern, 64, 96, 4),
                           "sparks.png": (sparks, 96, 48, 4)},
               "slides": garden_slides},
    "weather": {"backgrounds": {"snow.jpg": snow, "storm.jpg": storm},
                "sprites": {"flake.png": (flake, 32, 32, 1), "leaf.png": (leaf, 48, 32, 1),
                            "drop.png": (drop, 8, 64, 1), "bolt.png": (bolt, 128, 256, 1)},
                "slides": weather_slides},
    "tower": {"backgrounds": {"tower.jpg": tower},
              "sprites": {"core.png": (bolt_core, 64, 16, 1), "glow.png": (bolt_glow, 64, 32, 1),
                          "cap.png": (bolt_cap, 32, 32, 1)},
              "slides": tower_slides, "fixed_scale": True},
    "autumn": {"backgrounds": {"autumn.jpg": autumn},
               "sprites": {"wing.png": (wing, 128, 128, 1), "leaf3d.png": (leaf, 64, 32, 1)},
               "models": {"leaf.x": leaf_model},
               "slides": autumn_slides},
}


def main():
    scale = 1.0
    args = sys.argv[1:]
    if len(args) >= 2 and args[0] == "--scale":
        scale = float(args[1])
        args = args[2:]
    width, height = int(1920 * scale), int(1080 * scale)
    for name, scene in SCENES.items():
        if (args and name not in args) or (scale != 1.0 and scene.get("fixed_scale")):
            continue
        folder = os.path.join(HERE, name) if scale == 1.0 else os.path.join("/tmp", name)
        os.makedirs(folder, exist_ok=True)
        for picture, draw in scene["backgrounds"].items():
            draw(width, height).write_jpeg(os.path.join(folder, picture))
        for picture, (draw, frame_width, frame_height, frames) in scene["sprites"].items():
            strip = Sprite(frame_width, frame_height, frames)
            strip.paint(draw)
            strip.write(os.path.join(folder, picture))
        for model, write in scene.get("models", {}).items():
            write(os.path.join(folder, model))
        # The drifting leaves carry their picture in their own entry.
        files = [name for name in list(scene["backgrounds"]) + list(scene["sprites"])
                 if name != "leaf3d.png"]
        with open(os.path.join(folder, "scene.json"), "w") as f:
            json.dump(document(folder, scene["slides"](), files), f, indent=2)
            f.write("\n")
        print(folder)


if __name__ == "__main__":
    main()

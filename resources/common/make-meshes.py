#!/usr/bin/env python3
"""Writes the shared module's meshes as text .x files. Deterministic: running it
again gives the same bytes. Units are those the 3D objects are drawn in: the
butterfly's node halves them into picture pixels, the clock scales the flat
piece to its size.

  68.x  the butterfly body: a slender body along +z (the nose), 40 long and
        7 thick, u around the body and v from nose to tail
  69.x  the butterfly wing: fore and hind wing in the xz plane, hinged along the
        z axis and reaching to x = 46; u = x / 50, v = (30 - z) / 60
  70.x  the clock piece: a flat square of 100 x 100 in the xz plane facing -y
        (the viewer once the clock lays it on the picture), u along x and
        v from z = +50 (the top) to z = -50
"""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return sum(x * y for x, y in zip(a, b))


def facing(positions, face, outward):
    """The face's corners ordered so that its normal (b - a) x (c - a) points
    along `outward`."""
    a, b, c = (positions[i] for i in face)
    n = cross(sub(b, a), sub(c, a))
    return face if dot(n, outward) >= 0 else (face[0], face[2], face[1])


def number(v):
    text = "%.6f" % v
    return "0.000000" if text == "-0.000000" else text


def x_text(name, positions, uvs, faces):
    lines = ["xof 0303txt 0032", "", "Mesh %s {" % name, "  %d;" % len(positions)]
    for i, p in enumerate(positions):
        end = ";" if i == len(positions) - 1 else ","
        lines.append("  %s;%s;%s;%s" % (number(p[0]), number(p[1]), number(p[2]), end))
    lines.append("  %d;" % len(faces))
    for i, f in enumerate(faces):
        end = ";" if i == len(faces) - 1 else ","
        lines.append("  3;%d,%d,%d;%s" % (f[0], f[1], f[2], end))
    lines += ["", "  MeshTextureCoords {", "    %d;" % len(uvs)]
    for i, t in enumerate(uvs):
        end = ";" if i == len(uvs) - 1 else ","
        lines.append("    %s;%s;%s" % (number(t[0]), number(t[1]), end))
    lines += ["  }", "}", ""]
    return "\n".join(lines)


def write_x(path, name, positions, uvs, faces):
    with open(path, "w", newline="\n") as f:
        f.write(x_text(name, positions, uvs, faces))


def body():
    """A body of revolution about z: a round head, a thicker thorax and a long
    tapering abdomen."""
    rings, segments = 16, 10
    length = 40.0
    positions, uvs, faces = [], [], []
    for r in range(rings + 1):
        t = r / rings  # 0 at the nose, 1 at the tail
        z = length * (0.5 - t)
        radius = 3.5 * math.sin(math.pi * t) ** 0.6 * (1.0 - 0.45 * t)
        for s in range(segments + 1):
            a = 2 * math.pi * s / segments
            positions.append((radius * math.cos(a), radius * math.sin(a), z))
            uvs.append((s / segments, t))
    for r in range(rings):
        for s in range(segments):
            i = r * (segments + 1) + s
            j = i + segments + 1
            for face in ((i, j, i + 1), (i + 1, j, j + 1)):
                p = positions[face[0]]
                outward = (p[0], p[1], 0.0) if abs(p[0]) + abs(p[1]) > 1e-9 else (0.0, 0.0, p[2])
                faces.append(facing(positions, face, outward))
    # Drop the triangles the closed ends collapse to nothing.
    faces = [f for f in faces if len({positions[i] for i in f}) == 3]
    return positions, uvs, faces


def wing():
    """The outline of a fore and a hind wing, fanned from a point inside both."""
    outline = [(0, 16), (8, 24), (20, 30), (34, 30), (44, 24), (46, 14), (40, 6),
               (30, 2), (34, -6), (34, -16), (28, -25), (18, -29), (8, -24), (2, -14),
               (0, -6)]
    centre = (16.0, 2.0)
    points = [centre] + outline
    positions = [(float(x), 0.0, float(z)) for x, z in points]
    uvs = [(x / 50.0, (30.0 - z) / 60.0) for x, z in points]
    faces = []
    for k in range(1, len(points)):
        nxt = k + 1 if k + 1 < len(points) else 1
        faces.append(facing(positions, (0, k, nxt), (0.0, -1.0, 0.0)))
    return positions, uvs, faces


def clock_piece():
    corners = [(-50.0, 50.0), (50.0, 50.0), (-50.0, -50.0), (50.0, -50.0)]
    positions = [(x, 0.0, z) for x, z in corners]
    uvs = [((x + 50) / 100, (50 - z) / 100) for x, z in corners]
    faces = [facing(positions, f, (0.0, -1.0, 0.0)) for f in ((0, 1, 2), (2, 1, 3))]
    return positions, uvs, faces


if __name__ == "__main__":
    write_x(os.path.join(HERE, "68.x"), "ButterflyBody", *body())
    write_x(os.path.join(HERE, "69.x"), "ButterflyWing", *wing())
    write_x(os.path.join(HERE, "70.x"), "ClockPiece", *clock_piece())

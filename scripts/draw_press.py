#!/usr/bin/env python3
"""Draws the press of the stroke monitor: data/Pictures/StrokePress.png (the
frame: servo motor, crossbeam, two columns, die and base, on a magenta back
that the window leaves out) and data/Pictures/StrokeRam.png (the ram bar,
stretched by the window to the stroke). Run from the repository root; needs
only the standard library."""
import struct
import zlib

# The window shows this colour as the background behind the drawing.
TRANSPARENT = (255, 0, 255, 255)


def png(path, pixels):
    height = len(pixels)
    width = len(pixels[0])
    raw = b"".join(b"\x00" + b"".join(bytes(p) for p in row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", header))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def canvas(width, height):
    return [[TRANSPARENT for _ in range(width)] for _ in range(height)]


def box(pixels, left, top, right, bottom, fill, edge=(40, 48, 56, 255)):
    """Fills left..right-1 x top..bottom-1 and outlines it."""
    for y in range(top, bottom):
        for x in range(left, right):
            border = x in (left, right - 1) or y in (top, bottom - 1)
            pixels[y][x] = edge if border else fill


def shade(pixels, left, top, right, bottom, light, dark):
    """A left-to-right shading inside a box, as on a round column."""
    span = max(1, right - left - 3)
    for y in range(top + 1, bottom - 1):
        for x in range(left + 1, right - 1):
            t = (x - left - 1) / span
            pixels[y][x] = tuple(int(light[i] + (dark[i] - light[i]) * t) for i in range(3)) + (255,)


def press():
    w, h = 64, 290
    p = canvas(w, h)
    # Columns first, so that the crossbeam and the base cover their ends.
    for left in (4, 53):
        box(p, left, 40, left + 8, 270, (150, 164, 176, 255))
        shade(p, left, 40, left + 8, 270, (196, 206, 214), (120, 134, 146))
    box(p, 2, 22, 62, 45, (112, 130, 148, 255))
    shade(p, 2, 22, 62, 45, (150, 166, 182), (96, 112, 128))
    # The servo motor on the crossbeam, its flange and cable box.
    box(p, 18, 18, 46, 23, (70, 78, 86, 255))
    box(p, 22, 0, 42, 19, (80, 88, 96, 255))
    shade(p, 22, 0, 42, 19, (118, 126, 134), (60, 66, 72))
    box(p, 42, 6, 48, 14, (200, 160, 40, 255))
    # The die under the ram, then the base plate.
    box(p, 18, 254, 46, 267, (108, 122, 134, 255))
    box(p, 0, 266, 64, 290, (94, 110, 124, 255))
    shade(p, 0, 266, 64, 290, (130, 144, 156), (80, 94, 106))
    return p


def ram():
    w, h = 24, 8
    p = canvas(w, h)
    for y in range(h):
        for x in range(w):
            t = x / (w - 1)
            light, dark = (110, 170, 235), (30, 80, 160)
            colour = tuple(int(light[i] + (dark[i] - light[i]) * t) for i in range(3))
            p[y][x] = colour + (255,)
    for y in range(h):
        p[y][0] = p[y][w - 1] = (20, 40, 90, 255)
    return p


if __name__ == "__main__":
    png("data/Pictures/StrokePress.png", press())
    png("data/Pictures/StrokeRam.png", ram())

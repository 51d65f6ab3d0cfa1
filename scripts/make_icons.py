#!/usr/bin/env python3
"""Draws the program's small tool bar and menu icon set (24 x 24 PNG) into
data/Icons/. Plain shapes on a rounded tile; run again after a change."""
import math
import os
import struct
import zlib

SIZE = 24
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "Icons")


class Icon:
    def __init__(self, tile):
        self.px = [[(0, 0, 0, 0)] * SIZE for _ in range(SIZE)]
        self.rounded_rect(1, 1, 22, 22, 4, tile)

    def set(self, x, y, c):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.px[y][x] = c

    def rounded_rect(self, x0, y0, x1, y1, r, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                dx = max(x0 + r - x, 0, x - (x1 - r))
                dy = max(y0 + r - y, 0, y - (y1 - r))
                if dx * dx + dy * dy <= r * r:
                    self.set(x, y, c)

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def line(self, x0, y0, x1, y1, c, w=1):
        n = max(abs(x1 - x0), abs(y1 - y0), 1) * 2
        for i in range(n + 1):
            x = x0 + (x1 - x0) * i / n
            y = y0 + (y1 - y0) * i / n
            for ox in range(w):
                for oy in range(w):
                    self.set(int(round(x)) + ox, int(round(y)) + oy, c)

    def circle(self, cx, cy, r, c, fill=True):
        for y in range(SIZE):
            for x in range(SIZE):
                d = math.hypot(x - cx, y - cy)
                if (fill and d <= r) or (not fill and abs(d - r) < 0.7):
                    self.set(x, y, c)

    def save(self, name):
        raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in self.px)
        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(png)


WHITE = (255, 255, 255, 255)
DARK = (40, 40, 40, 255)
BLUE = (52, 101, 164, 255)
GREEN = (78, 154, 6, 255)
ORANGE = (206, 92, 0, 255)
RED = (204, 0, 0, 255)
GREY = (110, 110, 110, 255)
PURPLE = (117, 80, 123, 255)
TEAL = (6, 152, 154, 255)


def collect():
    i = Icon(GREEN)
    i.rect(6, 14, 17, 18, WHITE)
    i.line(11, 4, 11, 12, WHITE, 2)
    i.line(7, 9, 11, 13, WHITE, 2)
    i.line(15, 9, 11, 13, WHITE, 2)
    return i


def numerical():
    i = Icon(BLUE)
    for y in (6, 11, 16):
        i.rect(5, y, 18, y + 2, WHITE)
    i.rect(10, 5, 10, 19, BLUE)
    return i


def wave():
    i = Icon(TEAL)
    pts = [(4 + x, int(12 - 6 * math.sin((x) / 16 * 2 * math.pi))) for x in range(17)]
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        i.line(x0, y0, x1, y1, WHITE, 2)
    return i


def sensor():
    i = Icon(ORANGE)
    i.circle(11.5, 13, 7, WHITE, fill=False)
    i.line(12, 13, 16, 8, WHITE, 2)
    i.circle(11.5, 13, 1.5, WHITE)
    return i


def io():
    i = Icon(PURPLE)
    for k, x in enumerate((5, 10, 15)):
        i.rect(x, 6, x + 3, 17, WHITE if k != 1 else (230, 200, 80, 255))
    return i


def editor():
    i = Icon(GREY)
    i.rect(5, 4, 16, 19, WHITE)
    for y in (7, 10, 13, 16):
        i.rect(7, y, 14, y, GREY)
    i.line(18, 8, 11, 17, ORANGE, 2)
    return i


def execute():
    i = Icon(GREEN)
    for y in range(6, 19):
        half = 6 - abs(y - 12)
        i.rect(8, y, 8 + half * 2, y, WHITE)
    return i


def tool():
    i = Icon(DARK)
    i.line(6, 17, 15, 8, WHITE, 3)
    i.circle(16, 7, 3.5, WHITE)
    i.circle(17.5, 5.5, 1.5, DARK)
    return i


def all_close():
    i = Icon(RED)
    i.line(6, 6, 17, 17, WHITE, 3)
    i.line(17, 6, 6, 17, WHITE, 3)
    return i


def folder():
    i = Icon(BLUE)
    i.rect(4, 7, 10, 9, (230, 200, 80, 255))
    i.rect(4, 9, 19, 18, (230, 200, 80, 255))
    return i


def exit_icon():
    i = Icon(GREY)
    i.rect(6, 5, 13, 18, WHITE)
    i.line(11, 12, 19, 12, ORANGE, 2)
    i.line(16, 9, 19, 12, ORANGE, 2)
    i.line(16, 15, 19, 12, ORANGE, 2)
    return i


def alarm():
    i = Icon(ORANGE)
    for y in range(5, 19):
        half = (y - 5) // 2
        i.rect(11 - half, y, 12 + half, y, WHITE)
    i.rect(11, 8, 12, 14, ORANGE)
    i.rect(11, 16, 12, 17, ORANGE)
    return i


def program():
    # The program's own icon: a press ram above its table.
    i = Icon(BLUE)
    i.rect(5, 4, 18, 7, WHITE)
    i.rect(10, 7, 13, 14, WHITE)
    i.rect(4, 17, 19, 19, ORANGE)
    return i


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for name, draw in [("collect.png", collect), ("numerical.png", numerical), ("wave.png", wave),
                       ("sensor.png", sensor), ("io.png", io), ("editor.png", editor),
                       ("execute.png", execute), ("tool.png", tool), ("allclose.png", all_close),
                       ("folder.png", folder), ("exit.png", exit_icon),
                       ("alarm.png", alarm), ("program.png", program)]:
        draw().save(name)

#!/usr/bin/env python3
"""Draws the pictures of the wizard's General pages into data/Wizard: the
load-stroke curve of each kind of press work, marked with the captions the
page uses. The curve is drawn as a PPM here; ImageMagick adds the captions
and writes the JPEG the wizard shows.
Run from the repository root: python3 scripts/make_wizard_pictures.py
"""
import os
import subprocess
import tempfile

W, H = 330, 250
X0, Y0, X1, Y1 = 40, 20, 315, 215  # plot area: stroke right, load up
OUT = os.path.join(os.path.dirname(__file__), "..", "data", "Wizard")


class Canvas:
    def __init__(self):
        self.px = [[(255, 255, 255)] * W for _ in range(H)]

    def dot(self, x, y, c, r=1):
        for dy in range(-r + 1, r):
            for dx in range(-r + 1, r):
                if 0 <= x + dx < W and 0 <= y + dy < H:
                    self.px[y + dy][x + dx] = c

    def line(self, a, b, c, width=1, dash=0):
        (x0, y0), (x1, y1) = a, b
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            if dash and (i // dash) % 2:
                continue
            self.dot(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c, width)

    def ppm(self, path):
        with open(path, "wb") as f:
            f.write(b"P6 %d %d 255\n" % (W, H))
            for row in self.px:
                f.write(bytes(v for p in row for v in p))


def at(s, l):
    """Stroke 0..1 and load 0..1 to pixels."""
    return (round(X0 + s * (X1 - X0)), round(Y1 - l * (Y1 - Y0)))


BLUE, RED, GREEN, GREY, BLACK = (0, 70, 200), (210, 0, 0), (0, 140, 0), (150, 150, 150), (0, 0, 0)


def picture(name, curve, marks, labels):
    c = Canvas()
    c.line((X0, Y0), (X0, Y1), BLACK)
    c.line((X0, Y1), (X1, Y1), BLACK)
    for a, b in zip(curve, curve[1:]):
        c.line(at(*a), at(*b), BLUE, 2)
    for kind, v, color in marks:
        if kind == "s":
            c.line(at(v, 0), at(v, 1), color, 1, 4)
        else:
            c.line(at(0, v), at(1, v), color, 1, 4)
    with tempfile.TemporaryDirectory() as tmp:
        ppm = os.path.join(tmp, "p.ppm")
        c.ppm(ppm)
        args = ["convert", ppm, "-fill", "black", "-pointsize", "11",
                "-annotate", "+%d+%d" % (X1 - 40, Y1 + 16), "Stroke",
                "-annotate", "+4+14", "Load"]
        for x, y, text in labels:
            args += ["-annotate", "+%d+%d" % (x, y), text]
        args += ["-quality", "85", os.path.join(OUT, name + ".jpg")]
        subprocess.run(args, check=True)


def main():
    os.makedirs(OUT, exist_ok=True)
    approach = [(0, 0), (0.35, 0), (0.36, 0.02), (0.5, 0.02)]
    press_load = approach + [(0.6, 0.25), (0.7, 0.5), (0.78, 0.8), (0.78, 0.8)]
    load_marks = [("s", 0.35, GREY), ("s", 0.5, GREEN), ("l", 0.5, GREY), ("l", 0.8, RED),
                  ("s", 0.92, RED)]
    load_labels = [(X0 + 2, Y1 - 10, "Initial position"), (at(0.5, 0)[0] - 20, Y1 - 26,
                   "Contact position"), (X0 + 4, at(0, 0.5)[1] - 3, "Speed change load"),
                   (X0 + 4, at(0, 0.8)[1] - 3, "Target load"), (at(0.92, 0)[0] - 60, Y0 + 10,
                   "Stroke limit")]
    picture("General_LoadTarget", press_load, load_marks, load_labels)
    picture("General_LoadTargetSync", press_load, load_marks + [("s", 0.42, BLACK)],
            load_labels + [(at(0.42, 0)[0] - 10, Y0 + 26, "Synchronous")])

    press_stroke = approach + [(0.62, 0.2), (0.75, 0.45), (0.85, 0.6), (0.85, 0.6)]
    stroke_marks = [("s", 0.35, GREY), ("s", 0.5, GREEN), ("s", 0.62, GREY), ("s", 0.85, RED),
                    ("l", 0.9, RED)]
    stroke_labels = [(X0 + 2, Y1 - 10, "Initial position"), (at(0.5, 0)[0] - 20, Y1 - 26,
                     "Contact position"), (at(0.62, 0)[0] - 30, Y1 - 42, "Speed change position"),
                     (at(0.85, 0)[0] - 70, Y0 + 26, "Target stroke"), (X0 + 4, at(0, 0.9)[1] - 3,
                     "load limit")]
    picture("General_StrokeTarget", press_stroke, stroke_marks, stroke_labels)
    picture("General_StrokeTargetSync", press_stroke, stroke_marks + [("s", 0.42, BLACK)],
            stroke_labels + [(at(0.42, 0)[0] - 10, Y0 + 40, "Synchronous")])

    keep = press_stroke + [(0.85, 0.55), (0.85, 0.5)]
    keep_labels = stroke_labels + [(at(0.85, 0)[0] + 4, at(0, 0.5)[1] + 12, "Keep")]
    picture("General_StrokeKeep", keep, stroke_marks + [("l", 0.5, GREEN)],
            keep_labels + [(X0 + 4, at(0, 0.5)[1] - 3, "Keep load target")])
    picture("General_StrokeKeepSync", keep, stroke_marks + [("l", 0.5, GREEN), ("s", 0.42, BLACK)],
            keep_labels + [(at(0.42, 0)[0] - 10, Y0 + 40, "Synchronous")])

    constant = approach + [(0.6, 0.3), (0.7, 0.6), (0.74, 0.65), (0.8, 0.63), (0.9, 0.66)]
    picture("General_LoadKeep", constant,
            [("s", 0.35, GREY), ("s", 0.5, GREEN), ("l", 0.7, RED), ("l", 0.6, RED),
             ("l", 0.3, GREY)],
            [(X0 + 2, Y1 - 10, "Initial position"), (at(0.5, 0)[0] - 20, Y1 - 26,
             "Contact position"), (X0 + 4, at(0, 0.7)[1] - 3, "Target load upper limit"),
             (X0 + 4, at(0, 0.6)[1] + 12, "Target load lower"), (X0 + 4, at(0, 0.3)[1] - 3,
             "Speed change load"), (at(0.74, 0)[0], Y0 + 10, "Time of keep")])


if __name__ == "__main__":
    main()

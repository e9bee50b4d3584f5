#!/usr/bin/env python3
"""Draws the game's icons from its palette in data/tuning.json: a weapon case of the highest
level on the game's dark blue, as PNGs of 192 and 512 pixels (icon-192.png, icon-512.png).
The web page's manifest and the desktop install use them.

    make-icons.py --source SOURCE_DIR --out DIR
"""
import argparse
import json
import os
import struct
import zlib

ICON_SIZES = (192, 512)


def colour(value):
    """A tuning colour ("#rrggbb" or [r, g, b(, a)] in 0..1) as 0..255 integers."""
    if isinstance(value, str) and value.startswith("#") and len(value) == 7:
        return tuple(int(value[i:i + 2], 16) for i in (1, 3, 5))
    if isinstance(value, list) and len(value) >= 3:
        return tuple(round(max(0.0, min(1.0, c)) * 255) for c in value[:3])
    raise ValueError("not a colour: %r" % (value,))


def palette(tuning):
    ui, shared, case = tuning["UiManager"], tuning["palette"], tuning["MergeItem"]
    return {
        "background": colour(ui["bgColor"]),
        "case": colour(case["levels"][-1]["color"]),  # the gold case of the highest level
        "latch": colour(case["latchColor"]),
        "outline": colour(shared["outline"]),
    }


def write_png(path, size, pixels):
    """pixels: rows of (r, g, b) tuples."""
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(png)


def inside_round_box(x, y, x0, y0, x1, y1, r):
    cx, cy = min(max(x, x0 + r), x1 - r), min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def draw_icon(size, colours):
    """A weapon case with its lid and latch on the game's dark blue, inside the middle 60 %
    so that masks of any shape keep it whole. Four samples a pixel smooth the edges."""
    bg, body, latch, ink = colours["background"], colours["case"], colours["latch"], colours["outline"]
    lid = tuple(round(c * 0.78) for c in body)
    shapes = [  # (colour, x0, y0, x1, y1, radius) in units of the icon's side, last on top
        (lid, 0.39, 0.22, 0.61, 0.36, 0.04),  # the handle
        (bg, 0.43, 0.26, 0.57, 0.36, 0.01),
        (ink, 0.19, 0.31, 0.81, 0.75, 0.07),
        (body, 0.21, 0.40, 0.79, 0.73, 0.05),
        (lid, 0.21, 0.33, 0.79, 0.44, 0.05),
        (latch, 0.45, 0.40, 0.55, 0.52, 0.02),
    ]
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0, 0, 0]
            for sx, sy in ((0.25, 0.25), (0.75, 0.25), (0.25, 0.75), (0.75, 0.75)):
                x, y = (px + sx) / size, (py + sy) / size
                c = bg
                for colour_, x0, y0, x1, y1, r in shapes:
                    if inside_round_box(x, y, x0, y0, x1, y1, r):
                        c = colour_
                for i in range(3):
                    acc[i] += c[i]
            row.append(tuple(round(a / 4) for a in acc))
        rows.append(row)
    return rows


def write_icons(source, out):
    """Writes the icons into `out`; returns their file names by size."""
    with open(os.path.join(source, "data", "tuning.json")) as f:
        colours = palette(json.load(f))
    os.makedirs(out, exist_ok=True)
    names = {}
    for size in ICON_SIZES:
        names[size] = "icon-%d.png" % size
        write_png(os.path.join(out, names[size]), size, draw_icon(size, colours))
    return names, colours


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    write_icons(args.source, args.out)


if __name__ == "__main__":
    main()

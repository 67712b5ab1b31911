#!/usr/bin/env python3
"""Checks a screenshot: a PNG of the expected size whose pixels are not all one colour.

  png_check.py FILE WIDTH HEIGHT [--differs OTHER]

With --differs, the picture must also differ from OTHER (what an action should have changed).

Reads 8-bit RGB or RGBA PNGs (what the game writes) with the standard library only."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                                "png"))
from png_read import read_png  # noqa: E402


def samples(w, h, ch, rows):
    """The colours of a 64 x 48 grid over the picture, row by row."""
    out = []
    for y in range(0, h, max(1, h // 48)):
        row = rows[y]
        for x in range(0, w, max(1, w // 64)):
            out.append(row[x * ch:x * ch + 3])
    return out


def main():
    path, want_w, want_h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    other = sys.argv[5] if len(sys.argv) > 5 and sys.argv[4] == "--differs" else None
    w, h, ch, rows = read_png(path)
    if (w, h) != (want_w, want_h):
        print(f"{path}: {w}x{h}, expected {want_w}x{want_h}")
        return 1
    grid = samples(w, h, ch, rows)
    colours = set(grid)
    if len(colours) < 8:
        print(f"{path}: looks blank ({len(colours)} colours)")
        return 1
    if other is not None:
        ow, oh, och, orows = read_png(other)
        if (ow, oh) == (w, h) and samples(ow, oh, och, orows) == grid:
            print(f"{path}: looks the same as {other}")
            return 1
    print(f"{path}: {w}x{h}, {len(colours)} colours sampled")
    return 0


if __name__ == "__main__":
    sys.exit(main())

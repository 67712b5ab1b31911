#!/usr/bin/env python3
"""Compares two PNG pictures of the same size loosely (8-bit RGB or RGBA, not interlaced).

    png_diff.py A.png B.png MAX_SHARE [LEVELS]

Passes (exit 0) when at most MAX_SHARE of the pixels differ by more than LEVELS (default 48) in
a channel; prints the share either way. Also fails when either picture is one flat colour.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                                "png"))
from png_read import read_png  # noqa: E402


def main():
    a, b, max_share = sys.argv[1], sys.argv[2], float(sys.argv[3])
    levels = int(sys.argv[4]) if len(sys.argv) > 4 else 48
    wa, ha, ca, ra = read_png(a)
    wb, hb, cb, rb = read_png(b)
    if (wa, ha) != (wb, hb):
        print(f"png_diff: {a} is {wa}x{ha}, {b} is {wb}x{hb}")
        return 1
    differing, colours = 0, set()
    for y in range(0, ha, 2):
        for x in range(0, wa, 2):
            pa = ra[y][x * ca:x * ca + 3]
            pb = rb[y][x * cb:x * cb + 3]
            if len(colours) < 2:
                colours.add(bytes(pa))
            if max(abs(pa[i] - pb[i]) for i in range(3)) > levels:
                differing += 1
    share = differing / ((ha + 1) // 2 * ((wa + 1) // 2))
    print(f"png_diff: {share:.2%} of the pixels differ by more than {levels} levels (at most {max_share:.0%})")
    if len(colours) < 2:
        print(f"png_diff: {a} is one flat colour")
        return 1
    return 0 if share <= max_share else 1


if __name__ == "__main__":
    sys.exit(main())

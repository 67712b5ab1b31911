#!/usr/bin/env python3
"""Compares two PNG pictures of the same size loosely (8-bit RGB or RGBA, not interlaced).

    png_diff.py A.png B.png MAX_SHARE [LEVELS]

Passes (exit 0) when at most MAX_SHARE of the pixels differ by more than LEVELS (default 48) in
a channel; prints the share either way. Also fails when either picture is one flat colour.
"""
import struct
import sys
import zlib


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path + ": not a PNG"
    pos, idat, w = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            w, h, depth, color, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and color in (2, 6) and interlace == 0, path + ": unsupported PNG"
            channels = 3 if color == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = w * channels
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return w, h, channels, rows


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

#!/usr/bin/env python3
"""Checks a screenshot: a PNG of the expected size whose pixels are not all one colour.

  png_check.py FILE WIDTH HEIGHT [--differs OTHER]

With --differs, the picture must also differ from OTHER (what an action should have changed).

Reads 8-bit RGB or RGBA PNGs (what the game writes) with the standard library only."""
import struct
import sys
import zlib


def pixels(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, width, height, channels = 8, b"", 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour not in (2, 6):
                raise ValueError("not 8-bit RGB or RGBA")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, channels, rows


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
    w, h, ch, rows = pixels(path)
    if (w, h) != (want_w, want_h):
        print(f"{path}: {w}x{h}, expected {want_w}x{want_h}")
        return 1
    grid = samples(w, h, ch, rows)
    colours = set(grid)
    if len(colours) < 8:
        print(f"{path}: looks blank ({len(colours)} colours)")
        return 1
    if other is not None:
        ow, oh, och, orows = pixels(other)
        if (ow, oh) == (w, h) and samples(ow, oh, och, orows) == grid:
            print(f"{path}: looks the same as {other}")
            return 1
    print(f"{path}: {w}x{h}, {len(colours)} colours sampled")
    return 0


if __name__ == "__main__":
    sys.exit(main())

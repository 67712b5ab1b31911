#!/usr/bin/env python3
"""Renders the game's icons from its own hero, through the game itself.

    python3 tools/icon/render_icons.py BUILD/ragflip OUT_DIR

A scene of its own (the hero, leaning, in front of a warm sky) is added to a copy of the
assets folder made of links; the game draws it once per icon size, four times as wide and high as
the icon, under a virtual X server (xvfb-run) or SDL's offscreen driver. Each picture is then
averaged down four to one and cut to a rounded square with a soft edge, and written as
OUT_DIR/hicolor/NxN/apps/ragflip.png. The pictures are checked in (packaging/icons/): building
the game then needs no display and gives the same icons on every machine.
"""

import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "png"))
from png_read import read_png  # noqa: E402

SIZES = [16, 24, 32, 48, 64, 128, 256, 512]
SUPERSAMPLE = 4
SKY = "#F2A541"  # a warm orange behind the hero: reads at 16 pixels on light and dark panels

# The hero leans as he does when he takes off, whole from hair to shoes: the figure the game is
# about, recognisable down to 16 pixels.
ICON_SCENE = {
    "$comment": "The icon's scene, written by tools/icon/render_icons.py.",
    "objects": [
        {"name": "light", "transform": {"euler": [35, 330, 0]},
         "components": [{"type": "Light", "color": "#FFF4E0", "intensity": 1.1}]},
        {"name": "camera", "transform": {"position": [0, 1.0, -4.7], "euler": [0, 0, 0]},
         "components": [{"type": "Camera", "fieldOfView": 30, "clearColor": SKY,
                         "blur": False}]},
        {"name": "platform", "transform": {"position": [0, -0.15, 0]},
         "components": [{"type": "BoxCollider", "size": [4, 0.3, 4]}]},
        {"prefab": "hero", "name": "hero",
         "transform": {"position": [-0.26, 2.25, 0], "euler": [0, 205, -18]}},
    ],
}


def read_png_rgb(path):
    """The pixels of an 8-bit RGB or RGBA PNG as rows of (r, g, b) tuples."""
    _, _, channels, rows = read_png(path)
    return [[tuple(line[x:x + 3]) for x in range(0, len(line), channels)] for line in rows]


def write_png_rgba(path, rows):
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(
            ">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def rounded_square_coverage(size, x, y):
    """How much of pixel (x, y) lies inside the icon's rounded square (4x4 samples)."""
    radius = size * 0.22
    inside = 0
    for sy in range(4):
        for sx in range(4):
            px, py = x + (sx + 0.5) / 4, y + (sy + 0.5) / 4
            cx = min(max(px, radius), size - radius)
            cy = min(max(py, radius), size - radius)
            if (px - cx) ** 2 + (py - cy) ** 2 <= radius ** 2:
                inside += 1
    return inside / 16


def shrink_and_cut(rows, size):
    k = len(rows) // size
    out = []
    for y in range(size):
        line = []
        for x in range(size):
            acc = [0, 0, 0]
            for yy in range(y * k, y * k + k):
                for px in rows[yy][x * k:x * k + k]:
                    acc[0] += px[0]
                    acc[1] += px[1]
                    acc[2] += px[2]
            n = k * k
            alpha = round(255 * rounded_square_coverage(size, x, y))
            line.append((round(acc[0] / n), round(acc[1] / n), round(acc[2] / n), alpha))
        out.append(line)
    return out


def linked_assets(source, dest):
    """A copy of the assets folder made of links, with the icon scene added to its scenes/."""
    os.makedirs(dest)
    for entry in os.listdir(source):
        if entry != "scenes":
            os.symlink(os.path.join(source, entry), os.path.join(dest, entry))
    os.makedirs(os.path.join(dest, "scenes"))
    for entry in os.listdir(os.path.join(source, "scenes")):
        os.symlink(os.path.join(source, "scenes", entry), os.path.join(dest, "scenes", entry))
    with open(os.path.join(dest, "scenes", "icon.json"), "w") as f:
        json.dump(ICON_SCENE, f, indent=1)


def render(binary, assets, data_dir, pixels, out):
    cmd = [binary, "--assets", assets, "--data-dir", data_dir, "--seed", "1", "--scene", "icon",
           "--screen", f"{pixels}x{pixels}", "--frames", "4", "--screenshot", out]
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    if shutil.which("xvfb-run"):
        side = max(pixels, 640)
        cmd = ["xvfb-run", "-a", "-s", f"-screen 0 {side}x{side}x24"] + cmd
    else:
        env["SDL_VIDEODRIVER"] = "offscreen"
    subprocess.run(cmd, env=env, check=True, stdout=subprocess.DEVNULL)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    binary, out_dir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    with tempfile.TemporaryDirectory() as tmp:
        assets = os.path.join(tmp, "assets")
        linked_assets(os.path.join(root, "assets"), assets)
        for size in SIZES:
            shot = os.path.join(tmp, f"shot{size}.png")
            render(binary, assets, os.path.join(tmp, "data"), size * SUPERSAMPLE, shot)
            rows = read_png_rgb(shot)
            assert len(rows) == size * SUPERSAMPLE and len(rows[0]) == size * SUPERSAMPLE, (
                f"the game drew {len(rows[0])}x{len(rows)} for a {size * SUPERSAMPLE} window")
            folder = os.path.join(out_dir, "hicolor", f"{size}x{size}", "apps")
            os.makedirs(folder, exist_ok=True)
            write_png_rgba(os.path.join(folder, "ragflip.png"), shrink_and_cut(rows, size))
            print(f"{size}x{size}")


if __name__ == "__main__":
    main()

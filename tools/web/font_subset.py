#!/usr/bin/env python3
"""The fonts of the page: only the glyphs the game can show.

    font_subset.py ROOT FONT OUT          writes the subset of FONT to OUT
    font_subset.py ROOT --list            prints the characters, one code point a line (hex)
    font_subset.py ROOT --icons FONT NAMES OUT_FONT OUT_NAMES
                                          the icon font and its names (a scss map of name to code
                                          point) cut to the icons the game names

The icons: every word of the game's strings (below) that the icon font names; an icon is drawn
from its code point, so the cut font keeps no ligatures.

The characters: every string in the game's content (the localization table, the scenes, the
prefabs, the content tables: all of assets/), every string literal of the game's and the engine's
code (the texts the code builds), and a fallback set for text from outside the game (a mail
address or a name from the host): printable ASCII, Latin-1 and the general punctuation.
"""
import json
import os
import re
import subprocess
import sys

FALLBACK = [range(0x20, 0x7F), range(0xA0, 0x100), range(0x2000, 0x2070), [0xFFFD, 0x3000]]
# A C++ string literal, plain or u8 (raw literals hold no text the player reads).
LITERAL = re.compile(r'(?:u8)?"((?:[^"\\\n]|\\.)*)"')


def json_strings(value, out):
    if isinstance(value, str):
        out.add(value)
    elif isinstance(value, dict):
        for k, v in value.items():
            out.add(k)
            json_strings(v, out)
    elif isinstance(value, list):
        for v in value:
            json_strings(v, out)


def game_texts(root):
    texts = set()
    for folder, _, files in os.walk(os.path.join(root, "assets")):
        for name in sorted(files):
            if name.endswith(".json"):
                with open(os.path.join(folder, name), encoding="utf-8") as f:
                    json_strings(json.load(f), texts)
    for folder, _, files in os.walk(os.path.join(root, "src")):
        for name in sorted(files):
            if name.endswith((".cpp", ".h")):
                with open(os.path.join(folder, name), encoding="utf-8") as f:
                    texts.update(LITERAL.findall(f.read()))
    return texts


def characters(root):
    texts = game_texts(root)
    chars = set()
    for t in texts:
        chars.update(ord(c) for c in t if ord(c) >= 0x20)
    for r in FALLBACK:
        chars.update(r)
    return sorted(chars)


# 	"home": e88a,   as the engine reads the names (engine/render/gl/text_layout.cpp)
ICON_NAME = re.compile(r'^\s*"([^"]+)"\s*:\s*([0-9a-fA-F]+)\s*,?\s*$')


def write_if_changed(tmp, out):
    # Left alone when the same: the page is linked again only for a font that changed.
    if os.path.exists(out):
        with open(out, "rb") as a, open(tmp, "rb") as b:
            if a.read() == b.read():
                os.remove(tmp)
                return
    os.replace(tmp, out)


def icons(root, font, names, out_font, out_names):
    words = set()
    for t in game_texts(root):
        words.update(t.split())
    kept = []
    with open(names, encoding="utf-8") as f:
        for line in f:
            m = ICON_NAME.match(line)
            if m and m.group(1) in words:
                kept.append((m.group(1), m.group(2)))
    with open(out_names + ".part", "w", encoding="utf-8") as f:
        f.write("$material-icons-codepoints: (\n")
        f.writelines('\t"%s": %s,\n' % k for k in kept)
        f.write(");\n")
    write_if_changed(out_names + ".part", out_names)
    subprocess.run(["pyftsubset", font, "--unicodes=" + ",".join(sorted({c for _, c in kept})),
                    "--output-file=" + out_font + ".part", "--no-hinting", "--desubroutinize",
                    "--layout-features=", "--notdef-outline"], check=True)
    write_if_changed(out_font + ".part", out_font)


def main():
    root = sys.argv[1]
    if sys.argv[2] == "--icons":
        icons(root, *sys.argv[3:7])
        return
    chars = characters(root)
    if sys.argv[2] == "--list":
        print("\n".join("%04X" % c for c in chars))
        return
    font, out = sys.argv[2], sys.argv[3]
    tmp = out + ".part"
    subprocess.run(["pyftsubset", font, "--font-number=0", "--unicodes=" + ",".join("%04X" % c for c in chars),
                    "--output-file=" + tmp, "--no-hinting", "--desubroutinize",
                    "--layout-features=*", "--notdef-outline"], check=True)
    write_if_changed(tmp, out)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Every character the game shows has a glyph in the page's cut-down font, and every icon the
game names is in the page's cut-down icon font.

    font_check.py FONT DUMP.json...
    font_check.py --icons ICON_FONT ICON_NAMES SPRITES.json

The dumps are the game's own (`dump` in a script): every shown text of every object. Characters
of the fallback set are in the font by construction; anything else missing names the text.
"""
import json
import re
import subprocess
import sys


def cmap(font):
    # Debian's fontTools lives with Debian's python.
    out = subprocess.run(["/usr/bin/python3", "-c",
                          "import sys; from fontTools.ttLib import TTFont; "
                          "print(' '.join('%x' % c for c in TTFont(sys.argv[1], fontNumber=0).getBestCmap()))",
                          font], check=True, capture_output=True, text=True).stdout
    return {int(x, 16) for x in out.split()}


def icons(font, names, sprites):
    have = cmap(font)
    known = {}
    with open(names, encoding="utf-8") as f:
        for line in f:
            m = re.match(r'^\s*"([^"]+)"\s*:\s*([0-9a-fA-F]+)', line)
            if m:
                known[m.group(1)] = int(m.group(2), 16)
    with open(sprites, encoding="utf-8") as f:
        wanted = {s["icon"]: n for n, s in json.load(f)["sprites"].items() if "icon" in s}
    bad = [f"{name} (sprite {sprite}): " + ("not named" if name not in known else "no glyph")
           for name, sprite in sorted(wanted.items())
           if name not in known or known[name] not in have]
    print(f"font_check: {len(wanted)} icons, {len(bad)} missing from the icon font")
    for b in bad:
        print("font_check: " + b)
    return 1 if bad or not wanted else 0


def main():
    if sys.argv[1] == "--icons":
        return icons(*sys.argv[2:5])
    have = cmap(sys.argv[1])
    missing, seen = {}, 0
    for path in sys.argv[2:]:
        with open(path, encoding="utf-8") as f:
            for line in f:
                line = line.strip()
                if not line.startswith("{"):
                    continue
                dump = json.loads(line)
                for where, text in dump.get("texts", {}).items():
                    seen += 1
                    for ch in text:
                        if ord(ch) >= 0x20 and ord(ch) not in have:
                            missing.setdefault(ch, f"{dump['scene']}: {where}: {text!r}")
    print(f"font_check: {seen} shown texts, {len(missing)} characters without a glyph")
    for ch, where in missing.items():
        print(f"font_check: U+{ord(ch):04X} {ch!r} in {where}")
    return 1 if missing or seen == 0 else 0


if __name__ == "__main__":
    sys.exit(main())

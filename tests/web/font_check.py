#!/usr/bin/env python3
"""Every character the game shows has a glyph in the page's cut-down font.

    font_check.py FONT DUMP.json...

The dumps are the game's own (`dump` in a script): every shown text of every object. Characters
of the fallback set are in the font by construction; anything else missing names the text.
"""
import json
import subprocess
import sys


def cmap(font):
    # Debian's fontTools lives with Debian's python.
    out = subprocess.run(["/usr/bin/python3", "-c",
                          "import sys; from fontTools.ttLib import TTFont; "
                          "print(' '.join('%x' % c for c in TTFont(sys.argv[1], fontNumber=0).getBestCmap()))",
                          font], check=True, capture_output=True, text=True).stdout
    return {int(x, 16) for x in out.split()}


def main():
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

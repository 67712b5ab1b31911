#!/usr/bin/env python3
"""The page's font subset holds every character of both languages: each wording of the
localization files, and the keys (the Chinese texts the scenes show before they are relabelled).

    font_subset_check.py ROOT
"""
import glob
import json
import os
import sys

root = sys.argv[1]
sys.path.insert(0, os.path.join(root, "tools", "web"))
import font_subset  # noqa: E402

subset = set(font_subset.characters(root))
missing = {}
for path in sorted(glob.glob(os.path.join(root, "assets", "localization", "*.json"))):
    with open(path, encoding="utf-8") as f:
        for scene in json.load(f)["scenes"].values():
            for key, texts in scene.items():
                for text in [key] + texts:
                    for c in text:
                        if ord(c) >= 0x20 and ord(c) not in subset:
                            missing.setdefault(c, os.path.basename(path))
if missing:
    sys.exit("the font subset lacks: " + ", ".join("%r (%s)" % kv for kv in sorted(missing.items())))
print("the font subset (%d characters) holds every character of the localization files"
      % len(subset))

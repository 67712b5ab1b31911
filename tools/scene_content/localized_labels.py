"""Scene labels in the player's language.

A label whose text is a key of the localization table (assets/localization/*.json, scene "0":
the Chinese wording of a label) gets a LocalText2 beside its Text, which shows the entry's
wording in the language the game runs in and writes it again when the player switches. Labels
that carry a localizer already, and texts the drivers write (no entry under their scene text),
are left as they are.
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
LOCALIZATION = os.path.join(HERE, "..", "..", "assets", "localization")
LOCALIZERS = ("LocalText", "LocalText2")


def table_keys(folder=LOCALIZATION):
    keys = set()
    for name in sorted(os.listdir(folder)):
        if name.endswith(".json"):
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                keys.update(json.load(f)["scenes"].get("0", {}))
    return keys


def keyed_label(node, key):
    """Gives the label of `node` the entry `key` instead of its text: for a Chinese wording that
    another label shares and whose English must be shorter here. Returns `node`."""
    node["components"].append({"type": "LocalText", "textName": key})
    return node


def localize_labels(objects, keys=None):
    """Adds a LocalText2 to every object of `objects` (and their children) whose Text's text is a
    key of the table; returns `objects`."""
    keys = table_keys() if keys is None else keys

    def walk(o):
        comps = o.get("components", [])
        types = [c.get("type") for c in comps]
        if "Text" in types and not any(t in LOCALIZERS for t in types):
            words = comps[types.index("Text")].get("text", "")
            if words in keys:
                comps.insert(types.index("Text") + 1, {"type": "LocalText2"})
        for ch in o.get("children", []):
            walk(ch)

    for o in objects:
        walk(o)
    return objects

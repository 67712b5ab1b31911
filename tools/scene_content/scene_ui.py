# Building blocks the scene generators share (tools/level_content/gen_levels.py,
# tools/menu_content/gen_menu.py): scene objects and references by name, the interface's
# rectangles, images, labels and touch buttons, and the JSON layout the generated files share.
import json
import os


class Ref:
    """A reference to the object of that (unique) name, written as "@path"."""

    def __init__(self, name):
        self.name = name


class Own:
    """A reference to the object whose component holds it, or to one of its children."""

    def __init__(self, child=None):
        self.child = child


def obj(name, pos=None, euler=None, scale=None, comps=None, children=None, tag=None,
        active=True):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    t = {}
    if pos is not None:
        t["position"] = [r(v) for v in pos]
    if euler is not None:
        t["euler"] = [r(v) for v in euler]
    if scale is not None:
        t["scale"] = [r(v) for v in scale]
    if t:
        o["transform"] = t
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def r(v):
    """Numbers as the files show them: at most 4 decimals, integers without a point."""
    v = round(float(v), 4)
    if v == int(v):
        return int(v)
    return v


# --- the interface -------------------------------------------------------------------------------

def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=(0.5, 0.5), anchor_max=None,
         rot=0):
    c = {"type": "RectTransform", "anchorMin": list(anchor),
         "anchorMax": list(anchor_max or anchor), "pivot": list(pivot),
         "anchoredPosition": [r(pos[0]), r(pos[1])], "sizeDelta": [r(size[0]), r(size[1])]}
    if rot:
        c["zRotation"] = rot
    return c


STRETCH = dict(anchor=(0, 0), anchor_max=(1, 1), size=(0, 0))
MIDDLE_LEFT, MIDDLE_CENTER, MIDDLE_RIGHT = 3, 4, 5


def ui(name, rt, comps=(), children=(), active=True):
    return obj(name, comps=[rt] + list(comps), children=list(children) or None, active=active)


def image(sprite, color, touch=False):
    c = {"type": "Image", "color": color, "raycastTarget": touch}
    if sprite:
        c["sprite"] = sprite
    return c


def label(text, size, color="#FFFFFF", align=MIDDLE_CENTER, font=None):
    c = {"type": "Text", "text": text, "fontSize": size, "color": color, "alignment": align}
    if font:
        c["font"] = font
    return c


def shade(hex_color, k):
    h = hex_color.lstrip("#")
    rgb = [int(h[i:i + 2], 16) for i in (0, 2, 4)]
    a = h[6:8] if len(h) == 8 else "FF"
    return "#" + "".join("%02X" % int(round(c * k)) for c in rgb) + a


def touch_button(name, rt, bg_sprite, bg, icon_sprite, icon_size, down=(), up=(), swaps=None,
                 first=None, extra_after=(), icon_pos=(0, 0), icon_color="#FFFFFF",
                 active=True, icon_name="icon"):
    """The game's touch button: its own image takes the touch; child 0 a decoration or caption,
    child 1 the icon (its swap image), then whatever follows."""
    icon = ui(icon_name, rect(pos=icon_pos, size=(icon_size, icon_size)),
              [image(icon_sprite, icon_color)])
    children = [first or ui("ring", rect(**STRETCH), [image("uiRing", "#FFFFFF55")]), icon]
    children += list(extra_after)
    comp = {"type": "button", "interactable": True,
            "targetGraphics": [Own(), Own(icon_name)],
            "pressColor": [shade(bg, 0.65), "#BBBBBBFF"],
            "swapSpriteGraphics": Own(icon_name),
            "touchDown": list(down), "touchUp": list(up)}
    if swaps:
        comp["swapSprites"] = swaps
    return ui(name, rt, [image(bg_sprite, bg, touch=True), comp], children, active=active)


# --- references and output ---------------------------------------------------------------------

def resolve(doc):
    """Writes every Ref as the path of the one object of that name, every Own as the path of the
    object that holds it (or of its child)."""
    paths = {}

    def collect(o, prefix):
        if "name" not in o:
            return
        path = prefix + o["name"]
        paths.setdefault(o["name"], []).append(path)
        for ch in o.get("children", []):
            collect(ch, path + "/")

    for o in doc["objects"]:
        collect(o, "")

    def path_of(name):
        found = paths.get(name, [])
        assert len(found) == 1, (name, found)
        return found[0]

    def fix(v, own):
        if isinstance(v, Ref):
            return "@" + path_of(v.name)
        if isinstance(v, Own):
            return "@" + own + ("/" + v.child if v.child else "")
        if isinstance(v, dict):
            return {k: fix(x, own) for k, x in v.items()}
        if isinstance(v, list):
            return [fix(x, own) for x in v]
        return v

    def walk(o, prefix):
        path = prefix + o.get("name", "")
        out = {}
        for k, v in o.items():
            if k == "children":
                out[k] = [walk(ch, path + "/") for ch in v]
            else:
                out[k] = fix(v, path)
        return out

    return {k: ([walk(o, "") for o in v] if k == "objects" else v) for k, v in doc.items()}


def dump(v, indent=0):
    """JSON with one object or long list a line: short lists of numbers and texts stay on one."""
    pad = " " * indent
    if isinstance(v, dict):
        if not v:
            return "{}"
        items = [pad + " " + json.dumps(k, ensure_ascii=False) + ": " + dump(x, indent + 1)
                 for k, x in v.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if isinstance(v, list):
        if not v:
            return "[]"
        if all(not isinstance(x, (dict, list)) for x in v):
            one = "[" + ", ".join(json.dumps(x, ensure_ascii=False) for x in v) + "]"
            if len(one) + indent < 100:
                return one
        return "[\n" + ",\n".join(pad + " " + dump(x, indent + 1) for x in v) + "\n" + pad + "]"
    return json.dumps(v, ensure_ascii=False)


def write_generated(assets, rel, doc, generated):
    """Writes a generated file; its first key says where it comes from (every loader skips it)."""
    path = os.path.join(assets, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    doc = {"$generated": generated, **doc}
    with open(path, "w") as f:
        f.write(dump(doc) + "\n")

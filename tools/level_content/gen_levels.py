#!/usr/bin/env python3
# Generates the level scenes level0 .. level5 from one table of jump positions per level and one
# look per level: the platforms, bars, landing zones and coin of every position, the backdrop by
# day and by night, the effects, sounds, camera, and the game, pause and fall pages.
#
#   python3 gen_levels.py ASSETS_DIR      (make content: into assets/)
#   python3 gen_levels.py --table         the jump positions as the scenes get them
#
# Every file it writes starts with a "$generated" key naming this script; a test regenerates into
# a temporary folder and fails when assets/ differs (tools/level_content/check_generated.sh).
#
# Conventions of the level geometry (the driver, the hero and the follow camera rely on them):
# - x <= 0 everywhere: the camera's framing and the coin's placement work on absolute values of x.
#   y >= 0: the ground's top is y = 0. The hero jumps in the x-y plane at z = 0; platforms are
#   4 m deep, centred on z = 0; the backdrop lies behind them (z > 0) and the camera in front.
# - A position's `point` is, for a standing position, the platform edge at the platform's top (the
#   hero's root goes to point.y + 2.2); for a bar, the bar itself (the hands hold it, the feet hang
#   about 3.3 m below).
# - `direction` is the way the hero leans and jumps: `right` (1) toward +x, from the right-hand
#   edge of a platform that lies to his left; `left` (0) for the mirror image. (The hero's lean
#   turns about -z on a "rightSide" position, which tips his body toward +x.)
# - endPositions bound the landing zone's range; both ends lie at the landing platform's top +
#   0.02 (the height of the hero's landing anchor). Every landing platform spans the whole range
#   and a metre beyond each end, and reaches down to the ground, so that nothing can be landed on
#   below the zone.
# - Everything that can be landed on is tagged "plt0", the ground included: a foot that touches
#   anything else is ignored, and a hero standing on untagged ground would wait for ever.
import json
import math
import os
import re
import sys

ASSETS = sys.argv[1] if len(sys.argv) > 1 else "assets"
GENERATED = "by tools/level_content/gen_levels.py; edit the generator, not this file"
# The tables and prefabs the scenes build on, next to this generator in the repository.
REPO_ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")

# The hero template each level copies for every jump. Switch to "flipHero" once the generated
# hero template with its flipController exists (assets/prefabs/flipHero.json). Until then the
# body's prefab gets a flipController here, wired to the body's parts.
HERO_PREFAB = "flipHero"

# The driver's operations that the buttons are bound to in the scenes.
BOUND_OPERATIONS = ["setJump", "touchJumpButton", "touchFirstFlipButton", "touchTwoFlipButton", "swapStance",
                    "swapFlipDirection", "swapFlipBut", "swapTwoFlipBut", "changeLevelPosition",
                    "changeGameSpeed", "pauseOn", "pauseOff", "retryLevel", "home",
                    "showRecordedFlip", "showRewardVideo"]


def published_operations():
    """The operations the level's components publish for scene bindings, read from src/level/."""
    names = set()
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src", "level")
    for name in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
        if name.endswith(".cpp"):
            with open(os.path.join(folder, name)) as f:
                names.update(re.findall(r'registerMethod\("(\w+)"', f.read()))
    return names


# A binding to an operation the driver does not publish stops the scene's load, so the scenes
# carry the bindings once levelManager publishes all of them, and none before. When it starts to,
# the generated-content test fails until `make content` writes the bound scenes.
BIND_DRIVER_OPERATIONS = set(BOUND_OPERATIONS) <= published_operations()

# --------------------------------------------------------------------------------------------
# The jump positions, one table per level, in playing order. Plain data, to be tuned by play.
#
#   kind   "stand"  a standing edge (a hand stand can be chosen there too)
#          "hand"   a short drop close to the edge, which a hand stand's small hop suits
#          "bar"    a horizontal bar; the point is the bar
#          "still"  a dontRotate edge: no lean, the take-off goes straight up along the body
#   jump   "left" or "right": the way the hero faces and jumps, away from his platform
#   land   height of the landing platform's top above the ground (m)
#   drop   height of the start (the edge's top, or the bar) above the landing top (m)
#   near   horizontal distance from the point to the near end of the zone's range (m)
#   far    horizontal distance from the point to the far end of the zone's range (m)
#
# Assumptions behind the first values (before a playability search tunes them): a standing
# take-off at the starting jump power leaves at about 9 m/s along the leaning body, which carries
# 3 to 8.5 m over a drop of 0 to 2 m and flies 1.6 to 2.2 s; a hand stand hops up at about 5 m/s
# with little way forward; the bar release throws about 10 m/s along the swing; a dontRotate
# take-off goes up about 4 m and comes down close to the edge. The zone's full width (far - near)
# is the first jump's; it narrows by 5 % per clean landing. Difficulty rises from level 0 to 5:
# longer gaps, narrower ranges, more bars and dontRotate edges, and drops high enough for double
# somersaults in levels 1 to 5 and for triples in levels 4 and 5.
POSITIONS = [
    # level 0, Rooftops: the tutorial's level, standing jumps over short gaps between roofs
    [
        dict(kind="stand", jump="left", land=7.0, drop=0.5, near=3.0, far=8.0),
        dict(kind="stand", jump="right", land=7.5, drop=1.0, near=3.0, far=7.5),
        dict(kind="hand", jump="left", land=6.5, drop=2.0, near=0.8, far=3.8),
        dict(kind="stand", jump="left", land=6.0, drop=2.0, near=3.5, far=8.0),
        dict(kind="stand", jump="right", land=5.5, drop=3.0, near=3.5, far=8.0),
    ],
    # level 1, Harbour: container stacks and a crane's jib
    [
        dict(kind="stand", jump="left", land=5.2, drop=2.6, near=3.5, far=7.8),
        dict(kind="stand", jump="right", land=5.2, drop=0.0, near=3.5, far=7.5),
        dict(kind="hand", jump="right", land=2.6, drop=2.6, near=0.8, far=3.4),
        dict(kind="stand", jump="left", land=2.6, drop=5.2, near=4.0, far=8.0),
        dict(kind="bar", jump="left", land=2.6, drop=6.0, near=4.5, far=8.8),
    ],
    # level 2, Quarry: stone terraces, a dontRotate ledge and a bar over the pit
    [
        dict(kind="stand", jump="left", land=4.0, drop=1.5, near=3.5, far=7.5),
        dict(kind="still", jump="left", land=4.5, drop=1.0, near=0.3, far=2.8),
        dict(kind="stand", jump="right", land=3.0, drop=3.0, near=4.0, far=8.0),
        dict(kind="hand", jump="right", land=3.5, drop=2.5, near=1.0, far=3.4),
        dict(kind="bar", jump="left", land=2.0, drop=5.0, near=4.5, far=8.6),
        dict(kind="stand", jump="left", land=1.5, drop=6.0, near=4.5, far=8.5),
    ],
    # level 3, Stadium: gym bars, boxes and the stands
    [
        dict(kind="bar", jump="left", land=1.2, drop=4.5, near=4.0, far=8.0),
        dict(kind="stand", jump="right", land=2.0, drop=2.0, near=4.0, far=7.6),
        dict(kind="still", jump="right", land=2.5, drop=1.5, near=0.3, far=2.6),
        dict(kind="bar", jump="right", land=1.5, drop=5.5, near=5.0, far=8.8),
        dict(kind="hand", jump="left", land=2.0, drop=3.0, near=1.0, far=3.2),
        dict(kind="stand", jump="left", land=1.5, drop=7.0, near=5.0, far=8.6),
    ],
    # level 4, Canyon: mesas over deep drops
    [
        dict(kind="stand", jump="left", land=8.0, drop=4.0, near=4.5, far=8.0),
        dict(kind="bar", jump="right", land=6.0, drop=7.0, near=3.8, far=9.5),
        dict(kind="stand", jump="right", land=4.0, drop=8.0, near=5.0, far=8.4),
        dict(kind="still", jump="left", land=6.0, drop=2.5, near=0.5, far=2.6),
        dict(kind="hand", jump="right", land=5.0, drop=4.0, near=1.2, far=3.2),
        dict(kind="stand", jump="left", land=3.0, drop=10.0, near=5.5, far=8.8),
    ],
    # level 5, Skyline: tower tops high above the street, the narrowest ranges
    [
        dict(kind="stand", jump="left", land=40.0, drop=5.0, near=5.0, far=7.8),
        dict(kind="bar", jump="left", land=36.0, drop=8.0, near=5.5, far=8.4),
        dict(kind="still", jump="right", land=38.0, drop=3.0, near=0.5, far=2.3),
        dict(kind="stand", jump="right", land=34.0, drop=9.0, near=5.5, far=8.3),
        dict(kind="hand", jump="left", land=37.0, drop=5.0, near=1.5, far=3.2),
        dict(kind="bar", jump="right", land=32.0, drop=10.0, near=6.0, far=9.8),
        dict(kind="stand", jump="left", land=30.0, drop=12.0, near=6.0, far=8.8),
    ],
]

PLATFORM_DEPTH = 4.0   # z extent of every platform, centred on the hero's plane
START_LENGTH = 5.0     # how far a start platform reaches back from its edge
ZONE_MARGIN = 1.0      # landing platform beyond each end of the zone's range
STATION_GAP = 14.0     # free x between the stations of two positions
FIRST_X = -3.0         # the right-hand end of the first station
BAR_BASE_BELOW = 4.4   # the base under a bar lies this far below it (the hanging hero: 3.3 m)
HERO_ROOT_ABOVE_POINT = 2.20075
HERO_PELVIS_ABOVE_POINT = 1.2   # standing: the pelvis, which the camera follows
BAR_PELVIS_BELOW = 2.3          # hanging: the pelvis below the bar
CAMERA_LIFT = 2.5       # the follow camera sits this far above the framed point
CAMERA_PITCH = 12.0     # degrees, looking down: the buttons cover the lower third
CAMERA_FOV = 50.0
VIEW_ASPECT = 16.0 / 9.0

# --------------------------------------------------------------------------------------------
# The look of each level: materials (assets/content/materials.json), backdrop, light and fog by
# day (index 0) and night (index 1).
LOOKS = [
    dict(name="Rooftops", key="rooftops",
         ground="rooftopsStreet", start=["rooftopsBrick", "rooftopsConcrete"],
         landing=["rooftopsConcrete", "rooftopsBrick"], cap="rooftopsRoof", edge="edgeStripe",
         sky=["level0SkyDay", "level0SkyNight"], fog=["#F2D3B0", "#1B2444"],
         light=["#FFE2BC", "#55649A"], cloud=["#FFF1E2F0", "#FFFFFF00"], ambient="#6F6A78",
         fogRange=[40, 190], clouds=True),
    dict(name="Harbour", key="harbour",
         ground="harbourWater", start=["harbourRed", "harbourBlue", "harbourGreen", "harbourYellow"],
         landing=["harbourBlue", "harbourYellow", "harbourRed", "harbourGreen"], cap="harbourDeck",
         edge="edgeStripe", sky=["level1SkyDay", "level1SkyNight"], fog=["#CFE8F2", "#0F2A3A"],
         light=["#FFF6E6", "#4A7296"], cloud=["#FFFFFFF0", "#FFFFFF00"], ambient="#66727E",
         fogRange=[45, 200], clouds=True),
    dict(name="Quarry", key="quarry",
         ground="quarryDust", start=["quarryStone", "quarryRock"],
         landing=["quarryRock", "quarryStone"], cap="quarryTop", edge="edgeStripe",
         sky=["level2SkyDay", "level2SkyNight"], fog=["#E8D9B5", "#2E2A40"],
         light=["#FFE9C2", "#5E5A8E"], cloud=["#FFF6E6E0", "#FFFFFF00"], ambient="#6E6658",
         fogRange=[35, 170], clouds=True),
    dict(name="Stadium", key="stadium",
         ground="stadiumGrass", start=["stadiumBox", "stadiumStand"],
         landing=["stadiumMat", "stadiumBox"], cap="stadiumMatTop", edge="edgeStripe",
         sky=["level3SkyDay", "level3SkyNight"], fog=["#C8E4F5", "#142238"],
         light=["#FFFFFF", "#A8B8E8"], cloud=["#FFFFFFF0", "#FFFFFF00"], ambient="#687280",
         fogRange=[50, 220], clouds=True),
    dict(name="Canyon", key="canyon",
         ground="canyonFloor", start=["canyonRed", "canyonOrange"],
         landing=["canyonOrange", "canyonRed"], cap="canyonTop", edge="edgeStripe",
         sky=["level4SkyDay", "level4SkyNight"], fog=["#F0B98A", "#3A2036"],
         light=["#FFD3A0", "#7A5878"], cloud=["#FFE6D0E0", "#FFFFFF00"], ambient="#73584E",
         fogRange=[40, 200], clouds=True),
    dict(name="Skyline", key="skyline",
         ground="skylineStreet", start=["skylineGlass", "skylineSteel"],
         landing=["skylineSteel", "skylineGlass"], cap="skylineRoof", edge="edgeStripe",
         sky=["level5SkyDay", "level5SkyNight"], fog=["#BCD4EC", "#0B1026"],
         light=["#FFF4E8", "#5666A8"], cloud=["#FFFFFFE8", "#FFFFFF00"], ambient="#66707E",
         fogRange=[50, 200], clouds=True),
]

# The sparkle over the zone's ends: the line's colour.
ZONE_SPARKLE = "#9AF0FF"

COMMON_MATERIALS = ["edgeStripe", "zoneLine", "zoneLineBorder", "zoneFlag", "coinGold", "barMetal", "barPost",
                    "windowLit", "lampGlow"]


# --------------------------------------------------------------------------------------------
# Scene building blocks: objects, references and the interface's widgets are shared with the
# menu's generator (tools/scene_content/); the level's own follow.

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scene_content"))
from scene_ui import (MIDDLE_CENTER, MIDDLE_LEFT, MIDDLE_RIGHT, STRETCH, Own, Ref,  # noqa: E402,F401
                      dump, image, label, obj, r, rect, resolve, shade, touch_button, ui,
                      write_generated)
from localized_labels import localize_labels  # noqa: E402

def mesh(name, *materials, shadows=True):
    c = {"type": "MeshRenderer", "mesh": name, "materials": list(materials)}
    if not shadows:
        c["castShadows"] = False
    return c


def box_look(name, centre, size, material, shadows=True):
    return obj(name, pos=centre, scale=size, comps=[mesh("scene_box", material, shadows=shadows)])


def solid_box(name, centre, size, material, cap=None, tag="plt0", extra=None):
    """A box that can be landed on: the collider on an unscaled object, the look on a child."""
    w, h, d = size
    children = [box_look("look", (0, 0, 0), size, material)]
    if cap:
        children.append(box_look("cap", (0, h / 2 - 0.06 + 0.005, 0), (w + 0.04, 0.12, d + 0.04),
                                 cap))
    children += extra or []
    return obj(name, pos=centre, tag=tag, children=children,
               comps=[{"type": "BoxCollider", "size": [r(w), r(h), r(d)]}])


def particle(name, pos, color, sprite, burst, lifetime, speed, size, gravity, active=True):
    return obj(name, pos=pos, active=active, comps=[{
        "type": "ParticleEffect", "burstCount": burst, "lifetime": lifetime, "speed": speed,
        "size": size, "gravity": gravity, "color": color, "sprite": sprite,
        "loop": False, "playOnAwake": False}])


# --- positions and their geometry ---------------------------------------------------------------

class Station:
    """One jump position laid out: its record and the objects that make it."""

    def __init__(self, row, edge_x, index, look):
        self.row = row
        self.index = index
        self.look = look
        kind, jump = row["kind"], row["jump"]
        assert kind in ("stand", "hand", "bar", "still"), kind
        assert jump in ("left", "right"), jump
        self.s = -1.0 if jump == "left" else 1.0   # the way of the jump along x
        self.edge_x = edge_x
        self.start_y = row["land"] + row["drop"]
        self.land_y = row["land"]
        assert row["land"] >= 0.5 and self.start_y >= 0.5, row
        assert 0 <= row["near"] < row["far"], row
        if kind == "bar":
            # Nothing within the hanging hero's swing: the landing platform lies beyond its reach
            # or below it.
            assert row["near"] >= 3.6 or row["drop"] >= 3.6, row
        ends = sorted([edge_x + self.s * row["near"], edge_x + self.s * row["far"]])
        self.zone = ends                               # [left x, right x]
        self.end_y = self.land_y + 0.02

    def record(self):
        row = self.row
        return {
            "point": [r(self.edge_x), r(self.start_y), 0],
            "direction": 1 if self.s > 0 else 0,
            "isHorizontalBar": row["kind"] == "bar",
            "dontRotate": row["kind"] == "still",
            "endPositions": {"leftPosition": [r(self.zone[0]), r(self.end_y), 0],
                             "rightPosition": [r(self.zone[1]), r(self.end_y), 0]},
            "zOffset": r(self.z_offset()),
        }

    def pelvis(self):
        if self.row["kind"] == "bar":
            return (self.edge_x, self.start_y - BAR_PELVIS_BELOW)
        return (self.edge_x, self.start_y + HERO_PELVIS_ABOVE_POINT)

    def framed_point(self):
        """Where the follow camera frames the waiting hero and this zone (x, y)."""
        tx, ty = self.pelvis()
        x0, x1 = self.zone
        ex = abs(x0 + abs(abs(x1) - abs(x0)) * 0.5)
        ey = self.end_y
        fx = tx + 0.5 * (abs(tx) - abs(ex))
        fy = ey + 0.5 * abs(abs(ty) - abs(ey))
        return fx, fy

    def z_offset(self):
        """Camera distance that keeps the hero (with room for his flight) and the zone in view.

        The camera looks down, so that the view's centre lies below the framed point by more the
        further back it stands: a deeper drop asks for a longer distance, which also brings the
        zone up out of the buttons' band at the bottom."""
        fx, _ = self.framed_point()
        tx, _ = self.pelvis()
        far_x = self.zone[0] if self.s < 0 else self.zone[1]
        half_w = max(abs(fx - tx) + 2.0, abs(fx - far_x) + 1.5)
        tan_v = math.tan(math.radians(CAMERA_FOV / 2))
        d = max(14.0, 12.0 + 1.4 * self.row["drop"], half_w / (tan_v * VIEW_ASPECT) * 1.3)
        return round(d * 2) / 2

    def extent(self):
        """The x range the station occupies."""
        row = self.row
        back = START_LENGTH if row["kind"] != "bar" else 4.0
        xs = [self.zone[0] - ZONE_MARGIN, self.zone[1] + ZONE_MARGIN, self.edge_x - self.s * back]
        return min(xs), max(xs)

    def objects(self, materials):
        """The platforms (and bar) of this position."""
        row, look, i = self.row, self.look, self.index
        out = []
        start_mat = look["start"][i % len(look["start"])]
        land_mat = look["landing"][i % len(look["landing"])]
        d = PLATFORM_DEPTH
        # Landing platform: the range and a margin at each end, never past the start's edge.
        a, b = self.zone[0] - ZONE_MARGIN, self.zone[1] + ZONE_MARGIN
        if row["kind"] != "bar":
            if self.s < 0:
                b = min(b, self.edge_x - 0.02)
            else:
                a = max(a, self.edge_x + 0.02)
        assert b - a > 1.0, (row, a, b)
        out.append(solid_box("landing%d" % i, ((a + b) / 2, self.land_y / 2, 0),
                             (b - a, self.land_y, d), land_mat, cap=look["cap"]))
        if row["kind"] == "bar":
            out += self.bar_objects(start_mat)
        else:
            # Start platform: from the edge back, with a stripe that marks the edge.
            far = self.edge_x - self.s * START_LENGTH
            lo, hi = sorted([self.edge_x, far])
            stripe_x = self.edge_x - self.s * 0.09
            stripe = box_look("edge", (stripe_x - (lo + hi) / 2, self.start_y / 2 + 0.012, 0),
                              (0.18, 0.03, d + 0.06), look["edge"], shadows=False)
            out.append(solid_box("start%d" % i, ((lo + hi) / 2, self.start_y / 2, 0),
                                 (hi - lo, self.start_y, d), start_mat, cap=look["cap"],
                                 extra=[stripe]))
        return out

    def bar_objects(self, base_mat):
        i, d = self.index, PLATFORM_DEPTH
        bar_y = self.start_y
        base_top = bar_y - BAR_BASE_BELOW
        out = []
        if base_top >= 0.5:
            lo, hi = sorted([self.edge_x - self.s * 1.2, self.edge_x - self.s * 4.0])
            out.append(solid_box("barBase%d" % i, ((lo + hi) / 2, base_top / 2, 0),
                                 (hi - lo, base_top, d), base_mat, cap=self.look["cap"]))
        else:
            base_top = 0.0
        post_h = bar_y - base_top
        parts = [obj("rail", euler=(90, 0, 0), scale=(0.07, 3.4, 0.07),
                     comps=[mesh("scene_cylinder", "barMetal")])]
        for z in (-1.65, 1.65):
            parts.append(obj("post", pos=(0, -post_h / 2, z), scale=(0.12, post_h, 0.12),
                             comps=[mesh("scene_cylinder", "barPost")]))
            parts.append(obj("foot", pos=(0, -post_h + 0.05, z), scale=(0.5, 0.1, 0.5),
                             comps=[mesh("scene_box", "barPost")]))
        # Only a look: the hands hold the bar through the hero's own pinning, and the posts stand
        # outside the plane of the swing.
        out.append(obj("bar%d" % i, pos=(self.edge_x, bar_y, 0), children=parts))
        return out


def lay_out(rows, look):
    stations, cursor = [], FIRST_X
    for i, row in enumerate(rows):
        # Place the edge so that the station's right-hand end meets the cursor.
        probe = Station(row, 0.0, i, look)
        lo, hi = probe.extent()
        edge = cursor - hi
        st = Station(row, edge, i, look)
        stations.append(st)
        cursor = edge + lo - STATION_GAP
    return stations


# --- backdrop ----------------------------------------------------------------------------------

def backdrop(look, lo_x, hi_x):
    """Sky, clouds, stars and the scenery behind the course."""
    mid = (lo_x + hi_x) / 2
    width = (hi_x - lo_x) + 700
    objs = []
    objs.append(obj("skyRenderer", pos=(mid, 80, 300), comps=[{
        "type": "SpriteRenderer", "sprite": look["sky"][0], "color": "#FFFFFF",
        "size": [r(width), 420], "sortingOrder": -20}]))
    stars = [obj("starField", pos=(mid, 110, 290), comps=[{
        "type": "SpriteRenderer", "sprite": "sceneStars", "color": "#FFFFFFE0",
        "size": [r(width), 300], "sortingOrder": -19}]),
        obj("moon", pos=(hi_x + 110, 25, 280), comps=[{
            "type": "SpriteRenderer", "sprite": "sceneMoon", "color": "#FFF6D8",
            "size": [16, 16], "sortingOrder": -18}])]
    stars += night_lights(look, lo_x, hi_x)
    objs.append(obj("starsObjects", children=stars, active=False))
    clouds = []
    n = max(6, int((hi_x - lo_x) / 40) + 4)
    span = (hi_x - lo_x) + 360
    for k in range(n):
        # Spread over the course and beyond, at a few heights and sizes; the same every run.
        x = -span / 2 + (k + 0.5) * span / n
        y = 42 + 16 * ((k * 7) % 5) / 4
        w = 38 + 10 * ((k * 3) % 4)
        clouds.append(obj("cloud%d" % k, pos=(x, y, 250 - 6 * (k % 3)), comps=[{
            "type": "SpriteRenderer", "sprite": "sceneCloud", "color": look["cloud"][0],
            "size": [w, r(w / 2)], "sortingOrder": -15}]))
    objs.append(obj("cloudSystem", pos=(mid, 0, 0), children=clouds, comps=[{
        "type": "cloudSystem", "clouds": [Ref(c["name"]) for c in clouds],
        "defaultCloudSpeed": 1.5, "minCloudPosition": r(-span / 2),
        "maxCloudPosition": r(span / 2)}]))
    return objs, [c["name"] for c in clouds]


def night_lights(look, lo_x, hi_x):
    """Lit windows and lamps that the star field's object brings out at night."""
    key, out = look["key"], []
    for b in scenery_blocks(look, lo_x, hi_x):
        x, w, h, z = b["x"], b["w"], b["h"], b["z"]
        if key in ("rooftops", "skyline"):
            floor = 3.2 if key == "rooftops" else 4.0
            cols = max(2, int(w / 2.6))
            for k in range(1, int(h / floor)):
                if (k + b["k"]) % 3 == 0:
                    continue  # dark floors
                for c in range(cols):
                    if (c * 5 + k * 3 + b["k"]) % 4 == 0:
                        continue  # dark rooms
                    cx = x - w / 2 + (c + 0.5) * w / cols
                    out.append(box_look("window", (cx, k * floor, z - b["d"] / 2 - 0.05),
                                        (w / cols * 0.55, floor * 0.4, 0.05), "windowLit",
                                        shadows=False))
        elif key in ("harbour", "quarry", "canyon") and b.get("lamp"):
            out.append(obj("lampGlow", pos=lamp_head(b), scale=(0.7, 0.7, 0.7),
                           comps=[mesh("scene_sphere", "lampGlow", shadows=False)]))
    if key == "stadium":
        for k, x in enumerate(floodlight_xs(lo_x, hi_x)):
            out.append(box_look("floodlightGlow%d" % k, (x, 30.5, 44.6), (6.4, 2.6, 0.2),
                                "lampGlow", shadows=False))
    return out


def lamp_head(b):
    """Where the lamp on a background block shines: on a post at the block's front corner."""
    return (b["x"] + b["w"] / 2 - 0.6, b["h"] + 2.6, b["z"] - b["d"] / 2 + 0.4)


def floodlight_xs(lo_x, hi_x):
    return [hi_x + 5, (lo_x + hi_x) / 2, lo_x - 5]


def scenery_blocks(look, lo_x, hi_x):
    """Background blocks: buildings, containers, cliffs, stands or towers, by look."""
    key = look["key"]
    blocks = []
    x = hi_x + 30
    k = 0
    while x > lo_x - 60:
        # A fixed little sequence gives each look its own rhythm of widths and heights.
        f = ((k * 37) % 11) / 10.0
        g = ((k * 53) % 7) / 6.0
        if key == "rooftops":
            w, h, z, d = 9 + 5 * f, 5 + 9 * g, 40 + 12 * (k % 3), 8
        elif key == "harbour":
            w, h, z, d = 6.1, 2.6 * (1 + int(3 * g)), 16 + 6 * (k % 2), 2.5
        elif key == "quarry":
            w, h, z, d = 14 + 8 * f, 8 + 8 * g, 40 + 10 * (k % 2), 14
        elif key == "stadium":
            w, h, z, d = 16, 6 + 3 * (k % 2), 34, 10
        elif key == "canyon":
            w, h, z, d = 16 + 12 * f, 18 + 18 * g, 50 + 14 * (k % 2), 18
        else:
            w, h, z, d = 10 + 6 * f, 26 + 34 * g, 75 + 18 * (k % 3), 10
        x -= w / 2
        blocks.append(dict(x=x, w=w, h=h, z=z, d=d, k=k, lamp=(k % 3 == 0)))
        x -= w / 2 + (2 if key in ("rooftops", "skyline") else 1)
        k += 1
    return blocks


BACKDROP_MATERIALS = {
    "rooftops": ["rooftopsFar", "rooftopsBrickFar", "rooftopsConcrete"],
    "harbour": ["harbourRed", "harbourBlue", "harbourGreen", "harbourYellow"],
    "quarry": ["quarryCliff", "quarryRock"],
    "stadium": ["stadiumStand", "stadiumSeats"],
    "canyon": ["canyonWall", "canyonRed", "canyonShadow"],
    "skyline": ["skylineFar", "skylineHaze", "skylineFar", "skylineSteel"],
}


def scenery(look, lo_x, hi_x):
    key = look["key"]
    mats = BACKDROP_MATERIALS[key]
    out = []
    for b in scenery_blocks(look, lo_x, hi_x):
        m = mats[b["k"] % len(mats)]
        if key == "stadium":
            # A stand: tiers of seats rising away from the pitch.
            tiers = []
            for t in range(3):
                th = b["h"] * (t + 1) / 3
                tiers.append(box_look("tier%d" % t, (0, th / 2, (t - 1) * b["d"] / 3),
                                      (b["w"], th, b["d"] / 3), mats[(b["k"] + t) % len(mats)]))
            out.append(obj("stand%d" % b["k"], pos=(b["x"], 0, b["z"]), children=tiers))
            continue
        out.append(box_look("block%d" % b["k"], (b["x"], b["h"] / 2, b["z"]),
                            (b["w"], b["h"], b["d"]), m))
    if key == "harbour":
        for k, x in enumerate([hi_x - 10, (lo_x + hi_x) / 2, lo_x + 15]):
            out += crane(k, x)
    if key in ("harbour", "quarry", "canyon"):
        for b in scenery_blocks(look, lo_x, hi_x):
            if b["lamp"]:
                hx, hy, hz = lamp_head(b)
                out.append(obj("lampPost%d" % b["k"], pos=(hx, hy - 1.3, hz), scale=(0.1, 2.6, 0.1),
                               comps=[mesh("scene_cylinder", "barPost")]))
    if key == "stadium":
        # The lamps' glow is part of the night (see night_lights).
        for k, x in enumerate(floodlight_xs(lo_x, hi_x)):
            out.append(obj("floodlight%d" % k, pos=(x, 0, 45), children=[
                box_look("mast", (0, 15, 0), (0.8, 30, 0.8), "barPost"),
                box_look("frame", (0, 30.5, 0), (7, 3.2, 0.6), "barPost")]))
    return out


def crane(k, x):
    return [obj("crane%d" % k, pos=(x, 0, 30), children=[
        box_look("leg0", (-3, 11, -2), (0.8, 22, 0.8), "harbourCrane"),
        box_look("leg1", (3, 11, -2), (0.8, 22, 0.8), "harbourCrane"),
        box_look("leg2", (-3, 11, 2), (0.8, 22, 0.8), "harbourCrane"),
        box_look("leg3", (3, 11, 2), (0.8, 22, 0.8), "harbourCrane"),
        box_look("deck", (0, 22.5, 0), (8, 1.4, 5), "harbourCrane"),
        box_look("jib", (-6, 24, 0), (30, 1.0, 1.2), "harbourCrane")])]


# --- effects, sounds, coin, zone -----------------------------------------------------------------

def zone_line(name, x, y, effect):
    """An end of the landing zone: a bright strip in a dark frame across the platform, a flag at
    the front. The pair of colours reads on every level's platforms for the common colour-vision
    deficiencies (tools/access_content/zone_colours.py checks it)."""
    d = PLATFORM_DEPTH
    return obj(name, pos=(x, y, 0), children=[
        box_look("border", (0, 0.003, 0), (0.26, 0.026, d + 0.16), "zoneLineBorder",
                 shadows=False),
        box_look("strip", (0, 0.005, 0), (0.12, 0.03, d + 0.1), "zoneLine", shadows=False),
        obj("pole", pos=(0, 0.75, -d / 2 - 0.1), scale=(0.06, 1.5, 0.06),
            comps=[mesh("scene_cylinder", "zoneFlag")]),
        box_look("flag", (0, 1.3, -d / 2 - 0.1), (0.05, 0.36, 0.6), "zoneLine", shadows=False),
        effect])


def coin_object(x, y):
    return obj("levelCoinObject", pos=(x, y, 0), tag="coin", comps=[
        {"type": "coin", "speed": 180},
        {"type": "SphereCollider", "radius": 0.45, "isTrigger": True}], children=[
        obj("coinMesh", euler=(90, 0, 0), scale=(0.6, 0.1, 0.6),
            comps=[mesh("scene_cylinder", "coinGold")])])


def audio_sources():
    out = []
    for i in range(3):
        src = {"type": "AudioSource", "volume": 1}
        if i == 2:
            src.update({"clip": "music", "loop": True, "playOnAwake": True, "volume": 0.55})
        out.append(obj("audioSources%d" % i, comps=[src, {"type": "audioEffects"}]))
    return out


# --- the interface -------------------------------------------------------------------------------



def binding(method, arg=None):
    assert method in BOUND_OPERATIONS, method
    if not BIND_DRIVER_OPERATIONS:
        return []
    a = {"target": Ref("levelManager"), "method": method}
    if arg is not None:
        a["arg"] = arg
    return [a]


def caption(text):
    return ui("caption", rect(pos=(0, 128), size=(240, 44)), [label(text, 30)])


def indicator():
    return ui("indicator", rect(pos=(78, 78), size=(54, 54)), [image("uiSwap", "#FFE082")])


def game_page(stance_sprite):
    bar_color = "#1E2A3CB0"
    children = [
        # The labels carry their own backing, so that they read over clouds and hide with it.
        ui("scoreText", rect(anchor=(0.5, 1), pos=(0, -80), size=(380, 124)),
           [image("uiPanel", "#10182866"), label("0", 96)]),
        ui("coinCountText", rect(anchor=(1, 1), pos=(-140, -80), size=(230, 100), pivot=(1, 0.5)),
           [image("uiPanel", "#10182866"), label("0", 68)],
           [ui("coinIcon", rect(anchor=(1, 0.5), pos=(56, 0), size=(84, 84)),
               [image("uiCoin", "#FFFFFF")])]),
    ]
    for i in range(3):
        children.append(ui("jumpInfoText%d" % i, rect(anchor=(0.5, 1), pos=(0, -210 - 70 * i),
                                                      size=(1000, 70)), [label("", 54)]))
    children += [
        touch_button("pauseButton", rect(anchor=(0, 1), pos=(110, -110), size=(140, 140)),
                     "uiCircle", bar_color, "uiPause", 90, down=binding("pauseOn")),
        touch_button("recordedBut", rect(anchor=(0, 1), pos=(110, -280), size=(140, 140)),
                     "uiCircle", "#6A3FB5D0", "uiReplay", 84, down=binding("showRecordedFlip"),
                     active=False),
        touch_button("backPosBut", rect(anchor=(0, 0.5), pos=(100, 60), size=(140, 140)),
                     "uiCircle", bar_color, "uiPrev", 84,
                     down=binding("changeLevelPosition", False), active=False),
        touch_button("nextPosBut", rect(anchor=(1, 0.5), pos=(-100, 60), size=(140, 140)),
                     "uiCircle", bar_color, "uiNext", 84,
                     down=binding("changeLevelPosition", True), active=False),
        ui("gameSpeedButton", rect(anchor=(1, 1), pos=(-130, -220), size=(200, 100)),
           [image("uiPanel", bar_color, touch=True),
            {"type": "button", "interactable": True, "targetGraphics": [Own()],
             "pressColor": [shade(bar_color, 0.65)], "touchDown": binding("changeGameSpeed"),
             "touchUp": []}],
           [ui("speedIcon", rect(anchor=(0, 0.5), pos=(46, 0), size=(60, 60)),
               [image("uiSpeed", "#FFFFFF")]),
            ui("gameSpeedButText", rect(pos=(28, 0), size=(130, 80)), [label("x1", 48)])],
           active=False),
    ]
    # The four choices, shown while the hero waits at the start.
    row_y, xs = 150, [150, 380, 610, 840]
    panel = "#1E2A3CC8"
    children += [
        touch_button("swapStanceButton", rect(anchor=(0, 0), pos=(xs[0], row_y), size=(200, 200)),
                     "uiPanel", panel, stance_sprite, 130, down=binding("swapStance"),
                     swaps=["uiStanceLeft", "uiStanceRight"], first=caption("姿势"),
                     extra_after=[indicator()]),
        touch_button("swapFlipSideButton", rect(anchor=(0, 0), pos=(xs[1], row_y),
                                                size=(200, 200)),
                     "uiPanel", panel, "uiFlipBack", 130, down=binding("swapFlipDirection"),
                     swaps=["uiFlipBack", "uiFlipFront"], first=caption("翻转方向"),
                     icon_pos=(-0.79998779, 0.79998779), extra_after=[indicator()]),
        touch_button("swapFirstFlipButton", rect(anchor=(0, 0), pos=(xs[2], row_y),
                                                 size=(200, 200)),
                     "uiPanel", panel, "trick0", 170, down=binding("swapFlipBut"),
                     first=caption("技巧 1"), extra_after=[indicator()]),
        touch_button("swapTwoFlipButton", rect(anchor=(0, 0), pos=(xs[3], row_y),
                                               size=(200, 200)),
                     "uiPanel", panel, "trick1", 170, down=binding("swapTwoFlipBut"),
                     first=caption("技巧 2"), extra_after=[indicator()]),
        # The flip buttons, shown from the first press of a jump until it ends.
        touch_button("firstFlipButton", rect(anchor=(0, 0), pos=(190, 190), size=(260, 260)),
                     "uiCircle", "#2E7DD2D8", "trick0", 170,
                     down=binding("touchFirstFlipButton", False),
                     up=binding("touchFirstFlipButton", True), active=False),
        touch_button("twoFlipButton", rect(anchor=(0, 0), pos=(490, 190), size=(260, 260)),
                     "uiCircle", "#D2642ED8", "trick1", 170,
                     down=binding("touchTwoFlipButton", False),
                     up=binding("touchTwoFlipButton", True), active=False),
        touch_button("jumpButton", rect(anchor=(1, 0), pos=(-230, 230), size=(320, 320)),
                     "uiCircle", "#FF7043E0", "uiJump", 190,
                     down=binding("touchJumpButton", False), up=binding("touchJumpButton", True)),
    ]
    return fit_to_canvas(ui("gamePage", rect(**STRETCH), [one_hand_layout()], children),
                         GAME_PAGE_ROOM)


# --- play for everyone ------------------------------------------------------------------------
# Interface scale: the pages are laid out in at least this room (canvas units) and shrink to fit
# a smaller canvas (a large interface scale), so nothing leaves the screen. The game page needs
# the choice row (left, 940 wide) and the jump button (right, 390) side by side; the pause and
# fall pages their tallest column.
GAME_PAGE_ROOM = (1400, 720)
PAUSE_PAGE_ROOM = (1000, 820)
FALL_PAGE_ROOM = (1000, 1000)


def fit_to_canvas(o, room):
    o["components"][0]["fitSize"] = list(room)
    return o


# The one-hand layout: jump and both flips around the bottom corner of the hand's side, each
# button wholly within 500 canvas units of the corner (the reach of a thumb on a small tablet,
# tests/access/one_hand_reach_test.cpp), and clear of each other.
ONE_HAND = dict(jumpAt=[140, 140], jumpSize=220, firstFlipAt=[370, 125], twoFlipAt=[125, 370],
                flipSize=200)


def one_hand_layout():
    c = {"type": "oneHandLayout", "jumpButton": Ref("jumpButton"),
         "firstFlipButton": Ref("firstFlipButton"), "twoFlipButton": Ref("twoFlipButton"),
         "choiceButtons": [Ref(n) for n in ["swapStanceButton", "swapFlipSideButton",
                                            "swapFirstFlipButton", "swapTwoFlipButton"]]}
    c.update(ONE_HAND)
    return c


def page_button(name, pos, size, color, icon, text, down, icon_size=90, font=50, active=True):
    """A labelled button of the pause and fall pages: the icon at the left, the caption centred
    in the room right of it (so that a longer wording never runs into the icon)."""
    left, right = -size[0] / 2 + 30 + icon_size + 4, size[0] / 2 - 8
    return touch_button(name, rect(pos=pos, size=size), "uiPanel", color, icon, icon_size,
                        down=down, active=active, icon_pos=(-size[0] / 2 + 30 + icon_size / 2, 0),
                        first=ui("caption", rect(pos=((left + right) / 2, 0),
                                                 size=(right - left, size[1])),
                                 [label(text, font)]))


def coin_label(name, icon_name, pos, size):
    return ui(name, rect(pos=pos, size=(300, 70)), [label("0", size)],
              [ui(icon_name, rect(pos=(65.7, 0), size=(72, 72)), [image("uiCoin", "#FFFFFF")])])


def pause_page():
    return fit_to_canvas(pause_page_layout(), PAUSE_PAGE_ROOM)


def pause_page_layout():
    return ui("pausePage", rect(**STRETCH), [image(None, "#0B1222B8", touch=True)], [
        ui("pauseTitle", rect(pos=(0, 330), size=(800, 130)), [label("暂停", 110, "#FFE082")]),
        ui("pausePage_scoreText", rect(pos=(0, 200), size=(900, 90)), [label("分数: 0", 68)]),
        ui("pausePage_bestScoreText", rect(pos=(0, 110), size=(900, 80)),
           [label("最好分数: 0", 54, "#C9D6E8")]),
        coin_label("pausePage_coinText", "pausePage_coinIcon", (0, 20), 62),
        page_button("resumeButton", (-300, -200), (270, 130), "#3FA35ED8", "uiPlay", "继续",
                    binding("pauseOff")),
        page_button("retryButton", (0, -200), (270, 130), "#2E7DD2D8", "uiRetry", "重来",
                    binding("retryLevel")),
        page_button("homeButton", (300, -200), (270, 130), "#5A6478D8", "uiHome", "主页",
                    binding("home")),
    ], active=False)


def fall_page():
    return fit_to_canvas(fall_page_layout(), FALL_PAGE_ROOM)


def fall_page_layout():
    # Children 1 to 6 sit where the no-offer layout puts them; the driver moves them. Their
    # heights let the taller offer layout hold them without overlap.
    return ui("fallPage", rect(**STRETCH), [image(None, "#1A0E14B8", touch=True)], [
        ui("fallTitle", rect(pos=(0, 430), size=(900, 120)), [label("摔倒了！", 104, "#FF8A65")]),
        ui("endPage_scoreText", rect(pos=(0, 242.25), size=(900, 96)), [label("得分: 0", 76)]),
        ui("endPage_bestScoreText", rect(pos=(0, 125.11), size=(900, 76)),
           [label("最好得分: 0", 56, "#E8D0C9")]),
        coin_label("fallPage_coinText", "fallPage_coinIcon", (0, 41.90997), 62),
        page_button("retryButton", (-27.55, -49.49002), (480, 100), "#2E7DD2D8", "uiRetry",
                    "再来一次", binding("retryLevel"), icon_size=76),
        page_button("rewardVideoButton", (0, -83.11), (480, 80), "#E0A020D8", "uiVideo",
                    "看视频 +50", binding("showRewardVideo"), icon_size=60, font=42,
                    active=False),
        page_button("backButton", (110, -204.41), (260, 90), "#5A6478D8", "uiHome", "主页",
                    binding("home"), icon_size=64, font=46),
    ], active=False)


# --- the landing feedback ---------------------------------------------------------------------

# The driver writes the line after each jump and hides it at the next attempt
# (src/level/landing_feedback.h); it starts hidden. Wide enough for the longest wording in either
# language at its size.
LANDING_FEEDBACK_SIZE = (1100, 68)
LANDING_FEEDBACK_FONT = 44
# On the game page low in the middle, clear of the hero at the next position: above the choice
# buttons' captions and the flip buttons, left of the jump button. On the fall page under the
# buttons, in both of its layouts.
LANDING_FEEDBACK_GAME_Y = 360  # above the bottom edge
LANDING_FEEDBACK_FALL_Y = -390


def landing_feedback_label(name, rt):
    return ui(name, rt, [image("uiPanel", "#10182880"), label("", LANDING_FEEDBACK_FONT)],
              active=False)


def with_landing_feedback(game, fall):
    """The game page and the fall page with their feedback lines as their last children (the
    driver indexes the fall page's first children)."""
    game["children"].append(landing_feedback_label(
        "landingFeedbackText",
        rect(anchor=(0.5, 0), pos=(0, LANDING_FEEDBACK_GAME_Y), size=LANDING_FEEDBACK_SIZE)))
    fall["children"].append(landing_feedback_label(
        "fallPage_landingFeedbackText",
        rect(pos=(0, LANDING_FEEDBACK_FALL_Y), size=LANDING_FEEDBACK_SIZE)))
    return game, fall


def landing_feedback_fields():
    return {"landingFeedbackText": Ref("landingFeedbackText"),
            "fallPage_landingFeedbackText": Ref("fallPage_landingFeedbackText")}


def canvas(stance_sprite):
    game, fall = with_landing_feedback(game_page(stance_sprite), fall_page())
    return obj("mainCanvasScaler", comps=[
        {"type": "Canvas", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5}],
        children=[game, pause_page(), fall,
                  ui("loadImage", rect(**STRETCH), [image(None, "#0E141EFF", touch=True)],
                     active=False)])


# --- the tutorial (level 0) -----------------------------------------------------------------------

# The hint page's bar: green while a hold is on (and the closing message), red after a release
# that came too early.
TUTORIAL_START_COLOR = "#66E07AFF"
TUTORIAL_FAIL_COLOR = "#FF5A5AFF"
# The holds the hints ask for, in physics steps of 0.02 s of game time. They must end before the
# hero stands up by himself (0.65 s of crouch and at least 0.95 s of lean): the component's own
# 115 steps (2.3 s) would freeze the game with the hero already in the air and his jump button
# hidden, where the release that ends the freeze can no longer be given. 58 and 23 steps hold the
# jump button 1.16 s and the flip button 0.46 s: the bar fills while the hero leans.
TUTORIAL_PREPARE_STEPS = 58
TUTORIAL_FLIP_STEPS = 23
# The help text and its bar sit at the bottom, between the flip button (left) and the jump button
# (right): clear of the hero, who stands, leans and flies in the middle and upper part of the view.
HINT_Y = 80  # the bar's centre above the bottom edge; the text stands above it


def tutorial_binding(target, method, arg=None):
    a = {"target": Ref(target), "method": method}
    if arg is not None:
        a["arg"] = arg
    return a


def pointer(name, rt, finger, ring, active=True):
    """A finger that presses the button under it, with a ring that spreads from the touch; the
    hint page's animation moves both (assets/animations/hint_page.json)."""
    return ui(name, rt, children=[
        ui(ring, rect(size=(300, 300)), [image("uiRing", "#FFFFFF00")]),
        # The pivot is the fingertip: the animation's (0, 0) puts it on the button's centre.
        ui(finger, rect(size=(170, 170), pivot=(0.42, 0.7)), [image("uiFinger", "#FFFFFF")]),
    ], active=active)


def jump_helper():
    """The tutorial object: inactive until the driver's start-up activates it. The page's child 0
    holds its parts in the order the tutorial's completion relies on: children 0, 1, 2, 4 and 5
    are hidden then, and child 3, the help text with its own backing, carries the closing
    message."""
    backing = "#101828C8"
    parts = [
        ui("barTrack", rect(anchor=(0.5, 0), pos=(0, HINT_Y), size=(640, 44)),
           [image("uiPanel", backing)]),
        pointer("jumpButtonIcon", rect(anchor=(1, 0), pos=(-230, 230), size=(320, 320)),
                "finger", "touchRing"),
        pointer("flipButtonIcon", rect(anchor=(0, 0), pos=(190, 190), size=(260, 260)),
                "flipFinger", "flipTouchRing", active=False),
        ui("helpText", rect(anchor=(0.5, 0), pos=(0, HINT_Y + 100), size=(880, 120)),
           [image("uiPanel", backing), label("按住", 62)]),
        ui("horizontalFillImage", rect(anchor=(0.5, 0), pos=(0, HINT_Y), size=(616, 24)),
           [dict(image("uiPanel", TUTORIAL_START_COLOR), fillMethod=1, fillAmount=0)]),
        # Skipping ends the tutorial as a landing would; the jump button stops taking touches,
        # so that a press during the closing message starts no hint.
        touch_button("skipBut", rect(anchor=(1, 1), pos=(-150, -100), size=(230, 96)),
                     "uiPanel", "#1E2A3CD8", "uiNext", 60, icon_pos=(70, 0),
                     first=ui("caption", rect(pos=(-30, 0), size=(130, 96)), [label("跳过", 50)]),
                     down=[tutorial_binding("jumpHelper", "completeTutorial"),
                           tutorial_binding("jumpButton", "setActive", False)]),
    ]
    page = ui("jumpHelperPage", rect(**STRETCH),
              [{"type": "Animator", "controller": "hint_page", "unscaledTime": True}],
              [ui("hintParts", rect(**STRETCH), children=parts)])
    helper = {"type": "jumpHelper", "jumpHelperPage": Ref("jumpHelperPage"),
              "jumpHelperPageAnimator": Ref("jumpHelperPage"),
              "jumpButtonIcon": Ref("jumpButtonIcon"), "flipButtonIcon": Ref("flipButtonIcon"),
              "skipBut": Ref("skipBut"), "helpText": Ref("helpText"),
              "horizontalFillImage": Ref("horizontalFillImage"),
              "horizontalStartColor": TUTORIAL_START_COLOR,
              "horizontalFailColor": TUTORIAL_FAIL_COLOR,
              "maxPrepareJump": TUTORIAL_PREPARE_STEPS, "maxFlipTime": TUTORIAL_FLIP_STEPS}
    return fit_to_canvas(ui("jumpHelper", rect(**STRETCH), [helper], [page], active=False),
                         GAME_PAGE_ROOM)


def level_canvas(level, stance_sprite):
    c = canvas(stance_sprite)
    # Over the game page, under the pages and the loading cover.
    c["children"].insert(1, replay_studio())
    if level == 0:
        # Over the pages, under the loading cover that fades in when the tutorial goes to the menu.
        c["children"].insert(len(c["children"]) - 1, jump_helper())
    return c


# --- the replay studio ----------------------------------------------------------------------------

def studio_binding(method, arg=None):
    a = {"target": Ref("replayStudio"), "method": method}
    if arg is not None:
        a["arg"] = arg
    return [a]


def studio_caption(text, y=-96):
    """A word under a studio button, looked up in the localization table by its Chinese text."""
    return ui("caption", rect(pos=(0, y), size=(220, 44)), [label(text, 32), {"type": "LocalText2"}])


def replay_studio():
    """The controls over a replay: a scrubber across the bottom, the step, play and step buttons,
    speed, camera and export below it, a close button at the top right, and the export's
    progress bar in place of the controls while it runs. Inactive until a replay starts; the
    replayStudio component on the always-active holder shows it."""
    panel = "#1E2A3CC8"
    accent = "#6A3FB5D8"
    bottom = dict(anchor=(0.5, 0))
    slider = ui("studioSlider", rect(pos=(0, 250), size=(1400, 56), **bottom),
                [image("uiPanel", "#0B1222C0", touch=True),
                 {"type": "replaySlider", "thumb": Ref("studioThumb"), "fill": Ref("studioFill")}],
                [ui("studioFill", rect(**STRETCH), [dict(image(None, "#9C7BE0D0"),
                                                         fillMethod=1, fillAmount=0)]),
                 ui("studioThumb", rect(anchor=(0, 0.5), size=(76, 76)),
                    [image("uiCircle", "#FFFFFF")])])
    step_text = ui("studioStepText", rect(pos=(810, 250), size=(200, 56), **bottom),
                   [label("1 / 1", 34, "#E8ECF4", MIDDLE_LEFT)])

    def round_button(name, x, icon, down, up=(), color=panel, swaps=None):
        return touch_button(name, rect(pos=(x, 120), size=(140, 140), **bottom), "uiCircle", color,
                            icon, 84, down=down, up=up, swaps=swaps)

    def word_button(name, x, icon, text_name, text, caption_text, down):
        return touch_button(name, rect(pos=(x, 120), size=(230, 130), **bottom), "uiPanel", panel,
                            icon, 60, down=down, icon_pos=(-66, 0),
                            first=studio_caption(caption_text),
                            extra_after=[ui(text_name, rect(pos=(30, 0), size=(150, 80)),
                                            [label(text, 40)])])

    close = touch_button("studioCloseBut", rect(anchor=(1, 1), pos=(-110, -110), size=(140, 140)),
                         "uiCircle", panel, "uiClose", 84, down=studio_binding("closeReplay"))
    controls = ui("studioControls", rect(**STRETCH), children=[
        slider, step_text, close,
        round_button("studioBackBut", -520, "uiStepBack", studio_binding("stepBack", False),
                     studio_binding("stepBack", True)),
        round_button("studioPlayBut", -360, "uiPause", studio_binding("togglePlay"), color=accent,
                     swaps=["uiPause", "uiPlay"]),
        round_button("studioNextBut", -200, "uiStepNext", studio_binding("stepForward", False),
                     studio_binding("stepForward", True)),
        word_button("studioSpeedBut", 30, "uiSpeed", "studioSpeedText", "x1", "速度",
                    studio_binding("cycleSpeed")),
        word_button("studioCameraBut", 290, "uiCamera", "studioCameraText", "跟随", "镜头",
                    studio_binding("cycleCamera")),
        touch_button("studioExportBut", rect(pos=(530, 120), size=(140, 140), **bottom), "uiCircle",
                     "#2E7DD2D8", "uiExport", 84, down=studio_binding("startExport"),
                     first=studio_caption("导出")),
    ])
    progress = ui("studioExportPanel", rect(pos=(0, 170), size=(1200, 230), **bottom),
                  [image("uiPanel", "#0B1222D8")], [
        ui("studioExportTrack", rect(pos=(0, 50), size=(1000, 44)), [image("uiPanel", "#33415CFF")]),
        ui("studioExportBar", rect(pos=(0, 50), size=(1000, 44)),
           [dict(image(None, "#66E07AFF"), fillMethod=1, fillAmount=0)]),
        ui("studioExportText", rect(pos=(0, 110), size=(1000, 60)), [label("", 40)]),
        touch_button("studioCancelBut", rect(pos=(0, -50), size=(320, 100)), "uiPanel",
                     "#5A6478D8", "uiClose", 64, down=studio_binding("cancelExport"),
                     icon_pos=(-98, 0), first=ui("caption", rect(pos=(34, 0), size=(200, 100)),
                                                 [label("取消", 46), {"type": "LocalText2"}])),
    ], active=False)
    message = ui("studioMessage", rect(pos=(0, 350), size=(1800, 56), **bottom),
                 [image("uiPanel", "#10182899"), label("", 30)], active=False)
    page = ui("studioPage", rect(**STRETCH), children=[controls, progress, message],
              active=False)
    studio = {"type": "replayStudio", "studioPage": Ref("studioPage"),
              "controls": Ref("studioControls"), "playBut": Ref("studioPlayBut"),
              "speedText": Ref("studioSpeedText"), "cameraText": Ref("studioCameraText"),
              "stepText": Ref("studioStepText"), "messageText": Ref("studioMessage"),
              "slider": Ref("studioSlider"), "exportBut": Ref("studioExportBut"),
              "exportPanel": Ref("studioExportPanel"), "exportBar": Ref("studioExportBar"),
              "exportText": Ref("studioExportText")}
    return ui("replayStudio", rect(**STRETCH), [studio], [page])


# --- the level scene ---------------------------------------------------------------------------

DRIVER_FIELDS = {
    "flipHero": "flipHero", "gamePage": "gamePage", "fallPage": "fallPage",
    "pausePage": "pausePage", "jumpButton": "jumpButton", "coinParticle": "coinParticle",
    "pauseButton": "pauseButton", "endLine0": "endLine0", "endLine1": "endLine1",
    "scoreText": "scoreText", "coinCountText": "coinCountText",
    "levelCoinObject": "levelCoinObject", "loadImage": "loadImage",
    "gameSpeedButText": "gameSpeedButText", "mainCanvasScaler": "mainCanvasScaler",
    "fallPage_coinText": "fallPage_coinText", "endPage_scoreText": "endPage_scoreText",
    "endPage_bestScoreText": "endPage_bestScoreText", "fallPage_coinIcon": "fallPage_coinIcon",
    "pausePage_coinText": "pausePage_coinText", "pausePage_scoreText": "pausePage_scoreText",
    "pausePage_bestScoreText": "pausePage_bestScoreText",
    "pausePage_coinIcon": "pausePage_coinIcon", "backPosBut": "backPosBut",
    "nextPosBut": "nextPosBut", "recordedBut": "recordedBut",
    "swapStanceButton": "swapStanceButton", "swapFlipSideButton": "swapFlipSideButton",
    "swapFirstFlipButton": "swapFirstFlipButton", "swapTwoFlipButton": "swapTwoFlipButton",
    "firstFlipButton": "firstFlipButton", "twoFlipButton": "twoFlipButton",
}


def ads_manager():
    # The reward offer's wait runs in every level scene; its state outlives the scene.
    return obj("adsManager", comps=[{"type": "adsManager"}])


def level_manager(level):
    c = {"type": "levelManager"}
    for field, name in DRIVER_FIELDS.items():
        c[field] = Ref(name)
    c["endPatricle"] = [Ref("endPatricle0"), Ref("endPatricle1")]
    c["audioSources"] = [Ref("audioSources%d" % i) for i in range(3)]
    c["jumpInfoText"] = [Ref("jumpInfoText%d" % i) for i in range(3)]
    # Level 0 is the tutorial's level.
    c["jumpHelperLocal"] = Ref("jumpHelper") if level == 0 else None
    order = ["flipHero", "gamePage", "fallPage", "pausePage", "jumpButton", "coinParticle",
             "pauseButton", "endLine0", "endLine1", "endPatricle", "scoreText", "coinCountText",
             "levelCoinObject", "audioSources", "loadImage", "gameSpeedButText", "jumpHelperLocal",
             "mainCanvasScaler", "fallPage_coinText", "endPage_scoreText",
             "endPage_bestScoreText", "fallPage_coinIcon", "pausePage_coinText",
             "pausePage_scoreText", "pausePage_bestScoreText", "pausePage_coinIcon",
             "jumpInfoText", "backPosBut", "nextPosBut", "recordedBut", "swapStanceButton",
             "swapFlipSideButton", "swapFirstFlipButton", "swapTwoFlipButton",
             "firstFlipButton", "twoFlipButton"]
    if level != 0:
        order.remove("jumpHelperLocal")
    out = {"type": "levelManager"}
    for k in order:
        out[k] = c[k]
    out.update(landing_feedback_fields())
    return obj("levelManager", comps=[out])


def hero_template():
    o = {"prefab": HERO_PREFAB, "name": "flipHero", "active": False}
    if HERO_PREFAB == "hero":
        # The body's part lists, as the hero generator writes them for a component on the body;
        # here they are read from the scene's root, so they name the parts below flipHero.
        path = os.path.join(REPO_ASSETS, "prefabs", "hero_parts.json")
        with open(path) as f:
            parts = json.load(f)
        c = {"type": "flipController"}
        for k, v in parts.items():
            if not k.startswith("$"):
                c[k] = under_hero(v)
        o["components"] = [c]
    return o


def under_hero(v):
    if isinstance(v, list):
        return [under_hero(x) for x in v]
    if isinstance(v, str) and v.startswith("@"):
        return "@flipHero/" + v[1:]
    return v


def level_scene(level):
    look = LOOKS[level]
    stations = lay_out(POSITIONS[level], look)
    lo_x = min(s.extent()[0] for s in stations)
    hi_x = max(s.extent()[1] for s in stations)
    assert hi_x <= 0, hi_x
    first = stations[0]

    course = []
    for st in stations:
        course += st.objects(look)
    ground_w = (hi_x - lo_x) + 400
    ground = solid_box("ground", ((lo_x + hi_x) / 2 - 0, -0.5, 60), (ground_w, 1.0, 260),
                       look["ground"])
    back, cloud_names = backdrop(look, lo_x, hi_x)

    # The zone and the coin where the driver's first set-up of position 0 could put them; the
    # driver moves them at every set-up.
    x0, x1 = first.zone
    y = first.end_y
    zone = [zone_line("endLine0", x0, y, particle("endPatricle0", (0, 0.3, 0), ZONE_SPARKLE, "fxSparkle",
                                                  36, 1.4, 3.0, 0.22, -0.15)),
            zone_line("endLine1", x1, y, particle("endPatricle1", (0, 0.3, 0), ZONE_SPARKLE, "fxSparkle",
                                                  36, 1.4, 3.0, 0.22, -0.15))]
    far_end = x0 if first.s < 0 else x1
    cx = first.edge_x - 0.55 * (abs(far_end) - abs(first.edge_x))
    cy = first.start_y - 0.55 * (first.start_y - y) + 2.5
    assert cx <= 0

    fx, fy = first.framed_point()
    z0 = first.z_offset()
    camera = obj("Main Camera", tag="MainCamera", pos=(fx, fy + CAMERA_LIFT, -z0),
                 euler=(CAMERA_PITCH, 0, 0), comps=[
                     {"type": "Camera", "fieldOfView": CAMERA_FOV, "farClip": 420,
                      "clearColor": look["fog"][0], "blur": False},
                     {"type": "cameraController", "targetOffset": [0, -CAMERA_LIFT, r(z0)],
                      "targetRotation": [CAMERA_PITCH, 0, 0], "minX": r(lo_x - 20), "minY": 1,
                      "lerp": True, "lerpSpeed": 5}])

    weather = obj("weatherManager", comps=[{
        "type": "weatherManager", "dirLight": Ref("dirLight"), "skyRenderer": Ref("skyRenderer"),
        "starsObjects": Ref("starsObjects"), "cloudRenderers": [Ref(n) for n in cloud_names],
        "skySprites": look["sky"], "fogColors": look["fog"], "lightColors": look["light"],
        "cloudColors": look["cloud"]}])

    objects = [
        obj("globalManager", comps=[{"type": "globalManager",
                                     "$include": "content/globalManager.json"}]),
        obj("levelPositionConfig", comps=[{"type": "levelPositionConfig",
                                           "levelPositionsInfo": [s.record() for s in stations]}]),
        hero_template(),
        camera,
        obj("dirLight", euler=(48, 330, 0), comps=[{"type": "Light", "color": look["light"][0],
                                                    "intensity": 1.05}]),
        obj("sceneRendering", comps=[{"type": "SceneRendering", "settings": {
            "fog": True, "fogColor": look["fog"][0], "fogStart": look["fogRange"][0],
            "fogEnd": look["fogRange"][1], "ambientColor": look["ambient"]}}]),
        weather,
    ] + back + [
        obj("scenery", children=scenery(look, lo_x, hi_x)),
        obj("course", children=[ground] + course),
    ] + zone + [
        coin_object(cx, cy),
        particle("coinParticle", (cx, cy, 0), "#FFE066", "fxSparkle", 24, 0.8, 2.5, 0.2, 0.3),
        particle("bloodEffect", (0, 0, 0), "#B01020", "fxDust", 28, 0.9, 3.0, 0.13, 0.9),
        particle("landingEffect", (0, 0, 0), "#E4D8C0C0", "fxDust", 30, 1.1, 1.6, 0.42, 0.05),
        obj("flipRecorder", comps=[{"type": "flipRecorder", "landingEffect": Ref("landingEffect")}]),
        ads_manager(),
    ] + audio_sources() + [
        level_canvas(level, "uiStanceLeft" if first.s < 0 else "uiStanceRight"),
        # Last: the driver checks its objects' own fields as it loads, so they load before it.
        level_manager(level),
    ]
    doc = {"$comment": "%s: level %d, %d jump positions." % (look["name"], level, len(stations)),
           "objects": localize_labels(objects)}
    return resolve(doc)


# --- references and output ---------------------------------------------------------------------

def write(rel, doc):
    write_generated(ASSETS, rel, doc, GENERATED)


def check_materials(docs):
    """Every material a scene names is in the materials table (a typo stops here, not in play)."""
    table_path = os.path.join(REPO_ASSETS, "content", "materials.json")
    with open(table_path) as f:
        table = json.load(f)["materials"]
    used = set()

    def walk(v):
        if isinstance(v, dict):
            if v.get("type") == "MeshRenderer":
                used.update(v["materials"])
            for x in v.values():
                walk(x)
        elif isinstance(v, list):
            for x in v:
                walk(x)

    walk(docs)
    missing = sorted(m for m in used if m not in table)
    assert not missing, "materials not in assets/content/materials.json: %s" % missing


MESHES = {
    "scene_box": {"parts": [{"shape": "box", "size": [1, 1, 1]}]},
    "scene_cylinder": {"parts": [{"shape": "cylinder", "size": [1, 1, 1]}]},
    "scene_sphere": {"parts": [{"shape": "sphere", "size": [1, 1, 1]}]},
}


def main():
    docs = []
    for name, m in MESHES.items():
        write("meshes/%s.json" % name, m)
    for level in range(len(POSITIONS)):
        doc = level_scene(level)
        docs.append(doc)
        write("scenes/level%d.json" % level, doc)
    check_materials(docs)
    print("wrote level0 .. level%d" % (len(POSITIONS) - 1))
    if not BIND_DRIVER_OPERATIONS:
        missing = sorted(set(BOUND_OPERATIONS) - published_operations())
        print("buttons left unbound: levelManager does not publish %s" % ", ".join(missing))


def print_table():
    for level, rows in enumerate(POSITIONS):
        print("level%d %s" % (level, LOOKS[level]["name"]))
        for st in lay_out(rows, LOOKS[level]):
            rec = st.record()
            ends = rec["endPositions"]
            print("  %d %-5s jump %-5s point (%7.2f, %5.2f)  range %7.2f .. %7.2f at y %5.2f"
                  "  width %4.1f  drop %4.1f  zOffset %4.1f" % (
                      st.index, st.row["kind"], st.row["jump"], rec["point"][0], rec["point"][1],
                      ends["leftPosition"][0], ends["rightPosition"][0], ends["rightPosition"][1],
                      st.row["far"] - st.row["near"], st.row["drop"], rec["zOffset"]))


if __name__ == "__main__":
    if ASSETS == "--table":
        print_table()
    else:
        main()

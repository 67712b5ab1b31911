#!/usr/bin/env python3
# Generates the hero's content from one description of the body: the prefab (animated rig,
# colliders, ragdoll with bodies and joints), the part lists, the outfit meshes, the animator
# controller with its clips, and the lab scenes.
#
#   python3 gen_hero.py ASSETS_DIR      (make content: into assets/)
#
# Every file it writes starts with a "$generated" key naming this script; a test regenerates into
# a temporary folder and fails when assets/ differs (tools/hero_content/check_generated.sh).
import json
import math
import os
import sys

from qmath import *

ASSETS = sys.argv[1]

SOLE = -2.20075   # the soles, below the hero's root when he stands (the game places the root)
HAND_STAND_TOP = 1.045   # root-local height of the palms in a hand stand (the root is upside down)
BAR_GRIP = 1.10498       # root-local height of the bar in the hands when hanging

B = rx(-90)                  # limbs, spine, head: x right, y back, z up (standing)
QP = qmul(ry(-90), rz(180))  # pelvis: x back, y towards the feet, z left

# index, name, parent, root-local position (standing), root-local rotation
RIG = [
    (0, "heroModel", None, (0, 0, 0), I),
    (1, "pelvis", 0, (0, SOLE + 0.98, 0), QP),
    (2, "leftUpperLeg", 1, (-0.10, SOLE + 0.92, 0), B),
    (3, "leftLowerLeg", 2, (-0.10, SOLE + 0.50, 0), B),
    (4, "leftFoot", 3, (-0.10, SOLE + 0.08, 0), B),
    (5, "leftFootEnd", 4, (-0.10, SOLE, 0.13), B),
    (6, "rightUpperLeg", 1, (0.10, SOLE + 0.92, 0), B),
    (7, "rightLowerLeg", 6, (0.10, SOLE + 0.50, 0), B),
    (8, "rightFoot", 7, (0.10, SOLE + 0.08, 0), B),
    (9, "rightFootEnd", 8, (0.10, SOLE, 0.13), B),
    (10, "spine", 1, (0, SOLE + 1.04, -0.01), B),
    (11, "chest", 10, (0, SOLE + 1.14, 0), B),
    (12, "leftUpperArm", 11, (-0.20, SOLE + 1.45, 0), B),
    (13, "leftForearm", 12, (-0.20, SOLE + 1.15, 0), B),
    (14, "leftHand", 13, (-0.20, SOLE + 0.90, 0), B),
    (15, "rightUpperArm", 11, (0.20, SOLE + 1.45, 0), B),
    (16, "rightForearm", 15, (0.20, SOLE + 1.15, 0), B),
    (17, "rightHand", 16, (0.20, SOLE + 0.90, 0), B),
    (18, "neck", 11, (0, SOLE + 1.50, 0), B),
    (19, "head", 18, (0, SOLE + 1.58, 0.01), B),
    (20, "headTop", 19, (0, SOLE + 1.80, 0.01), B),
]
NAME = [r[1] for r in RIG]
PARENT = [r[2] for r in RIG]
INDEX = {n: i for i, n in enumerate(NAME)}
N = len(RIG)


def bind_locals():
    pos, rot = [], []
    for i, name, parent, p, q in RIG:
        if parent is None:
            pos.append(p); rot.append(q)
            continue
        pp, pq = RIG[parent][3], RIG[parent][4]
        inv = qconj(pq)
        pos.append(rot_(inv, sub(p, pp)))
        rot.append(qnorm(qmul(inv, q)))
    return pos, rot


def rot_(q, v):
    return rot(q, v)


BIND_POS, BIND_ROT = bind_locals()

# The right upper leg's local x angle is what the game watches during the stand-up.
assert same_rotation(BIND_ROT[6], from_euler((90, 90, 0)), 1e-9), BIND_ROT[6]


def fk(local_pos, local_rot):
    wp, wr = [None] * N, [None] * N
    for i in range(N):
        p = PARENT[i]
        if p is None:
            wp[i], wr[i] = local_pos[i], local_rot[i]
        else:
            wr[i] = qnorm(qmul(wr[p], local_rot[i]))
            wp[i] = add(wp[p], rot(wr[p], local_pos[i]))
    return wp, wr


def point(wp, wr, i, local):
    return add(wp[i], rot(wr[i], local))


# --- poses -----------------------------------------------------------------------------------
# A pose gives each joint's turn in the part's own frame (x right, y back, z up). Helpers in
# anatomical terms:

def hip(flex=0, abd=0, side="r", twist=0):
    # spread sideways first, then raise: a straddle keeps its spread as the legs come up
    a = -abd if side == "r" else abd
    return qmul(rx(-flex), qmul(ry(a), rz(twist)))

def knee(k): return rx(k)
def ankle(a): return rx(a)         # positive: toes down
def bend(a, side_bend=0, twist=0): return qmul(rz(twist), qmul(ry(side_bend), rx(a)))
def shoulder(flex=0, abd=0, side="r", twist=0):
    a = -abd if side == "r" else abd
    t = twist if side == "r" else -twist
    return qmul(ry(a), qmul(rx(-flex), rz(t)))
def elbow(b): return rx(-b)


def sym(**kw):
    """Both sides alike: hip=(flex, abd), knee=, ankle=, shoulder=(flex, abd[, twist]), elbow=."""
    j = {}
    for side, pre in (("l", "left"), ("r", "right")):
        if "hip" in kw:
            h = kw["hip"]; j[pre + "UpperLeg"] = hip(h[0], h[1] if len(h) > 1 else 0, side)
        if "knee" in kw: j[pre + "LowerLeg"] = knee(kw["knee"])
        if "ankle" in kw: j[pre + "Foot"] = ankle(kw["ankle"])
        if "shoulder" in kw:
            s = kw["shoulder"]
            j[pre + "UpperArm"] = shoulder(s[0], s[1] if len(s) > 1 else 0, side,
                                           s[2] if len(s) > 2 else 0)
        if "elbow" in kw: j[pre + "Forearm"] = elbow(kw["elbow"])
        if "wrist" in kw: j[pre + "Hand"] = rx(-kw["wrist"])
    for k in ("spine", "chest", "neck", "head"):
        if k in kw: j[k] = bend(*kw[k]) if isinstance(kw[k], tuple) else bend(kw[k])
    return j


def merge(*ds):
    out = {}
    for d in ds: out.update(d)
    return out


def locals_for(joints, pelvis_pos=None):
    lp = list(BIND_POS)
    lr = []
    for i in range(N):
        q = joints.get(NAME[i])
        lr.append(qnorm(qmul(BIND_ROT[i], q)) if q else BIND_ROT[i])
    if pelvis_pos is not None: lp[1] = pelvis_pos
    return lp, lr


def pelvis_for_feet(joints):
    """Pelvis position that puts the lower foot end point on the soles' height, toes where they
    stand (the pinning holds them there in play; this is what the eye sees before that)."""
    lp, lr = locals_for(joints)
    wp, wr = fk(lp, lr)
    low = min(wp[5][1], wp[9][1])
    fz = (wp[5][2] + wp[9][2]) / 2
    return add(lp[1], (0, SOLE - low, 0.13 - fz))


def hand_point(wp, wr, i, along):
    return point(wp, wr, i, (0, 0, -along))


def pelvis_for_hands(joints, target_y, along):
    """Pelvis position that puts both hands' point `along` metres down the hand at target_y,
    over the root's origin."""
    lp, lr = locals_for(joints)
    wp, wr = fk(lp, lr)
    a = hand_point(wp, wr, 14, along); b = hand_point(wp, wr, 17, along)
    mid = scale(add(a, b), 0.5)
    return add(lp[1], (0, target_y - mid[1], -mid[2]))


STAND = sym(hip=(3, 3), knee=6, ankle=3, shoulder=(4, 8), elbow=12)
OVERHEAD = sym(shoulder=(178, 6), elbow=0, wrist=0)
HAND_STAND = merge(sym(hip=(0, 2), knee=0, ankle=40), OVERHEAD, {"head": bend(-25)})
HANG = merge(sym(hip=(8, 2), knee=10, ankle=30), OVERHEAD, {"head": bend(-5)})
CROUCH_BACK = merge(sym(hip=(78, 8), knee=105, ankle=-22, shoulder=(-45, 12), elbow=15),
                    {"spine": bend(22), "chest": bend(12), "head": bend(-15)})
CROUCH_FRONT = merge(sym(hip=(88, 6), knee=112, ankle=-25, shoulder=(40, 10), elbow=25),
                     {"spine": bend(30), "chest": bend(16), "head": bend(-20)})
HAND_PREPARE = merge(sym(hip=(25, 4), knee=15, ankle=35, shoulder=(165, 10), elbow=55),
                     {"head": bend(-30), "spine": bend(8)})
STAND_UP_MID = merge(sym(hip=(38, 5), knee=45, ankle=5, shoulder=(90, 10), elbow=20),
                     {"spine": bend(12)})
STAND_UP_END = merge(sym(hip=(0, 3), knee=2, ankle=35, shoulder=(170, 12), elbow=5),
                     {"spine": bend(-4), "head": bend(-8)})
HAND_PUSH = merge(sym(hip=(5, 3), knee=0, ankle=40, shoulder=(180, 14), elbow=0),
                  {"head": bend(-10)})
BAR_LEG_UP = merge(OVERHEAD, sym(hip=(100, 6), knee=70, ankle=30), {"spine": bend(10)})
BAR_RELEASE = merge(sym(hip=(10, 8), knee=5, ankle=35, shoulder=(160, 30), elbow=5),
                    {"head": bend(-10)})
TUCK = merge(sym(hip=(128, 10), knee=140, ankle=30, shoulder=(75, 12), elbow=85),
             {"spine": bend(22), "chest": bend(12), "neck": bend(12), "head": bend(10)})
PIKE = merge(sym(hip=(118, 3), knee=0, ankle=40, shoulder=(125, 10), elbow=0),
             {"spine": bend(20), "chest": bend(10), "head": bend(12)})
LAYOUT = merge(sym(hip=(-6, 3), knee=0, ankle=40, shoulder=(10, 88), elbow=0),
               {"spine": bend(-6), "head": bend(-6)})
STRADDLE = merge(sym(hip=(92, 42), knee=0, ankle=40, shoulder=(100, 32), elbow=0),
                 {"spine": bend(25), "chest": bend(8), "head": bend(8)})
ARCH = merge(sym(hip=(-22, 8), knee=55, ankle=35, shoulder=(200, 20), elbow=10),
             {"spine": bend(-18), "chest": bend(-12), "head": bend(-25)})
TWIST = merge(sym(hip=(0, 0), knee=0, ankle=40, shoulder=(25, -8, -65), elbow=125),
              {"head": bend(0)})
OPEN_FRONT = merge(sym(hip=(42, 6), knee=22, ankle=10, shoulder=(95, 14), elbow=10),
                   {"spine": bend(10), "head": bend(-5)})
OPEN_BACK = merge(sym(hip=(18, 5), knee=15, ankle=15, shoulder=(145, 25), elbow=5),
                  {"spine": bend(-4), "head": bend(-12)})
LAND_DEEP = merge(sym(hip=(62, 8), knee=88, ankle=-24, shoulder=(70, 18), elbow=15),
                  {"spine": bend(20), "head": bend(-12)})
LAND_UP = merge(sym(hip=(15, 5), knee=18, ankle=-4, shoulder=(35, 16), elbow=15),
                {"spine": bend(6)})
BREATH = merge(STAND, {"chest": bend(-2), "head": bend(-2)})


def key(time, joints, pelvis=None):
    lp, lr = locals_for(joints, pelvis)
    pose = {}
    for i in range(2, N):   # the pelvis turns only as the game turns it; part 0 never moves
        if NAME[i] in ("leftFootEnd", "rightFootEnd", "headTop"): continue
        pose[NAME[i]] = {"euler": [round(v, 4) for v in to_euler(lr[i])]}
    if pelvis is not None:
        pose["pelvis"] = {"position": [round(v, 5) for v in pelvis]}
    return {"time": time, "pose": pose}


P_STAND = pelvis_for_feet(STAND)
P_CROUCH_BACK = pelvis_for_feet(CROUCH_BACK)
P_CROUCH_FRONT = pelvis_for_feet(CROUCH_FRONT)
P_HAND = pelvis_for_hands(HAND_STAND, HAND_STAND_TOP, 0.17)
P_HAND_PREPARE = pelvis_for_hands(HAND_PREPARE, HAND_STAND_TOP, 0.17)
P_HANG = pelvis_for_hands(HANG, BAR_GRIP, 0.09)

# Ground states key the pelvis position (the feet or hands stay where they are while the pose
# changes); states that can run while the body flies or swings leave the pelvis alone.
CLIPS = {
    "stay": (2.0, [key(0, STAND, P_STAND), key(1.0, BREATH, P_STAND), key(2.0, STAND, P_STAND)]),
    "handStay": (1.0, [key(0, HAND_STAND, P_HAND)]),
    "horizontalBarStay": (1.0, [key(0, HANG, P_HANG)]),
    "crouchBack": (0.45, [key(0, STAND, P_STAND), key(0.45, CROUCH_BACK, P_CROUCH_BACK)]),
    "crouchFront": (0.45, [key(0, STAND, P_STAND), key(0.45, CROUCH_FRONT, P_CROUCH_FRONT)]),
    "handPrepare": (0.5, [key(0, HAND_STAND, P_HAND), key(0.5, HAND_PREPARE, P_HAND_PREPARE)]),
    "barLegUp": (0.3, [key(0, HANG), key(0.3, BAR_LEG_UP)]),
    "barSwingHang": (0.3, [key(0.3, HANG)]),
    "barRelease": (0.2, [key(0.2, BAR_RELEASE)]),
    "standUp": (0.28, [key(0, CROUCH_BACK), key(0.12, STAND_UP_MID), key(0.28, STAND_UP_END)]),
    "handStandUp": (0.15, [key(0, HAND_PREPARE), key(0.15, HAND_PUSH)]),
    "tuck": (0.2, [key(0.2, TUCK)]),
    "pike": (0.2, [key(0.2, PIKE)]),
    "layout": (0.2, [key(0.2, LAYOUT)]),
    "straddle": (0.2, [key(0.2, STRADDLE)]),
    "arch": (0.2, [key(0.2, ARCH)]),
    "twist": (0.2, [key(0.2, TWIST)]),
    "openFront": (0.25, [key(0.25, OPEN_FRONT)]),
    "openBack": (0.25, [key(0.25, OPEN_BACK)]),
    "landing": (0.5, [key(0, LAND_DEEP), key(0.5, LAND_UP)]),
}

PARAMS = [("jump", "bool"), ("landing", "bool"), ("sidDown", "bool"), ("sidDownFront", "bool"),
          ("prepareJumpWithHand", "bool"), ("legUp", "bool"), ("flip", "bool"), ("out", "bool"),
          ("outBack", "bool"), ("flipNumber", "int")]

TRICKS = ["tuck", "pike", "layout", "straddle", "arch", "twist"]
STATES = [
    ("stay", "stay", True), ("handStay", "handStay", True),
    ("horizontalBarStay", "horizontalBarStay", True),
    ("crouchBack", "crouchBack", False), ("crouchFront", "crouchFront", False),
    ("handPrepare", "handPrepare", False), ("barLegUp", "barLegUp", False),
    ("barSwingHang", "barSwingHang", False), ("barRelease", "barRelease", False),
    ("standUp", "standUp", False), ("handStandUp", "handStandUp", False),
] + [("flip" + str(i), t, False) for i, t in enumerate(TRICKS)] + [
    ("openFront", "openFront", False), ("openBack", "openBack", False),
    ("landing", "landing", False),
]


def when(**conds):
    out = []
    for k, v in conds.items():
        out.append({"param": k, "equals": v} if isinstance(v, int) and not isinstance(v, bool)
                   else {"param": k, "is": v})
    return out


TRANSITIONS = (
    [{"from": "*", "to": "landing", "when": when(landing=True), "duration": 0.1}] +
    [{"from": "*", "to": "flip" + str(i), "when": when(flip=True, flipNumber=i), "duration": 0.12}
     for i in range(6)] +
    [
        {"from": "stay", "to": "crouchBack", "when": when(sidDown=True), "duration": 0.1},
        {"from": "stay", "to": "crouchFront", "when": when(sidDownFront=True), "duration": 0.1},
        {"from": "stay", "to": "standUp", "when": when(jump=True), "duration": 0.05},
        {"from": "crouchBack", "to": "standUp", "when": when(jump=True), "duration": 0.05},
        {"from": "crouchFront", "to": "standUp", "when": when(jump=True), "duration": 0.05},
        {"from": "handStay", "to": "handPrepare", "when": when(prepareJumpWithHand=True),
         "duration": 0.1},
        {"from": "handStay", "to": "handStandUp", "when": when(jump=True), "duration": 0.05},
        {"from": "handPrepare", "to": "handStandUp", "when": when(jump=True), "duration": 0.05},
        {"from": "horizontalBarStay", "to": "barLegUp", "when": when(legUp=True), "duration": 0.15},
        {"from": "barLegUp", "to": "barSwingHang", "when": when(legUp=False), "duration": 0.2},
        {"from": "barSwingHang", "to": "barLegUp", "when": when(legUp=True), "duration": 0.15},
        {"from": "horizontalBarStay", "to": "barRelease", "when": when(jump=True), "duration": 0.1},
        {"from": "barLegUp", "to": "barRelease", "when": when(jump=True), "duration": 0.1},
        {"from": "barSwingHang", "to": "barRelease", "when": when(jump=True), "duration": 0.1},
    ] +
    [t for i in range(6) for t in (
        {"from": "flip" + str(i), "to": "openFront", "when": when(flip=False, out=True),
         "duration": 0.15},
        {"from": "flip" + str(i), "to": "openBack", "when": when(flip=False, outBack=True),
         "duration": 0.15})]
)


def controller():
    return {
        "parameters": [{"name": n, "type": t} for n, t in PARAMS],
        "clips": {name: {"length": length, "keys": keys} for name, (length, keys) in CLIPS.items()},
        "states": [{"name": n, "clip": c, "loop": loop} for n, c, loop in STATES],
        "defaultState": "stay",
        "transitions": TRANSITIONS,
    }


# --- colliders, bodies, joints ---------------------------------------------------------------

def capsule(radius, height, cz, extra=None):
    c = {"type": "CapsuleCollider", "radius": radius, "height": height, "direction": 2,
         "center": [0, 0, cz]}
    if extra: c.update(extra)
    return c

def box(size, center, extra=None):
    c = {"type": "BoxCollider", "size": list(size), "center": list(center)}
    if extra: c.update(extra)
    return c

# The animated figure: one body (the pelvis) whose colliders follow the animation. The lower
# legs stop above the ankles, so that only the foot boxes can touch the ground first.
ANIMATED_COLLIDERS = {
    "pelvis": [box((0.20, 0.22, 0.32), (0, 0, 0))],
    "chest": [box((0.34, 0.20, 0.38), (0, 0, 0.17))],
    "head": [{"type": "SphereCollider", "radius": 0.11, "center": [0, 0, 0.10]}],
    "leftUpperLeg": [capsule(0.075, 0.42, -0.21)], "rightUpperLeg": [capsule(0.075, 0.42, -0.21)],
    "leftLowerLeg": [capsule(0.06, 0.33, -0.165)], "rightLowerLeg": [capsule(0.06, 0.33, -0.165)],
    "leftFoot": [box((0.10, 0.26, 0.10), (0, -0.04, -0.03), {"isTrigger": True})],
    "rightFoot": [box((0.10, 0.26, 0.10), (0, -0.04, -0.03), {"isTrigger": True})],
    "leftUpperArm": [capsule(0.05, 0.30, -0.15)], "rightUpperArm": [capsule(0.05, 0.30, -0.15)],
    "leftForearm": [capsule(0.045, 0.25, -0.125)], "rightForearm": [capsule(0.045, 0.25, -0.125)],
    "leftHand": [capsule(0.04, 0.17, -0.085)], "rightHand": [capsule(0.04, 0.17, -0.085)],
}

# The ragdoll: eleven bodies of one convex shape each (so that each can be swept against
# tunnelling), masses of an adult of about 68 kg.
RAGDOLL_BODIES = [  # rig index, mass, collider
    (1, 10.0, box((0.20, 0.22, 0.32), (0, 0, 0))),
    (2, 8.0, capsule(0.075, 0.42, -0.21)),
    (3, 4.5, capsule(0.06, 0.50, -0.25)),
    (6, 8.0, capsule(0.075, 0.42, -0.21)),
    (7, 4.5, capsule(0.06, 0.50, -0.25)),
    (11, 14.0, box((0.34, 0.20, 0.40), (0, 0, 0.15))),
    (12, 2.5, capsule(0.05, 0.30, -0.15)),
    (13, 1.8, capsule(0.045, 0.40, -0.20)),
    (15, 2.5, capsule(0.05, 0.30, -0.15)),
    (16, 1.8, capsule(0.045, 0.40, -0.20)),
    (19, 5.0, {"type": "SphereCollider", "radius": 0.11, "center": [0, 0, 0.10]}),
]
BODY_OF = {i: k for k, (i, _, _) in enumerate(RAGDOLL_BODIES)}

def cone(connected, anchor, axis, swing_axis, s1, s2, tw, c1=0, c2=0):
    j = {"type": "ConeTwistJoint", "connectedBody": connected, "anchor": list(anchor),
         "axis": list(axis), "swingAxis": list(swing_axis), "swingSpan1": s1,
         "swingSpan2": s2, "twistSpan": tw}
    if c1: j["swingCentre1"] = c1
    if c2: j["swingCentre2"] = c2
    return j

def hinge(connected, axis, lo, hi):
    return {"type": "HingeJoint", "connectedBody": connected, "anchor": [0, 0, 0],
            "axis": list(axis), "lowerLimit": lo, "upperLimit": hi}

# Joint per ragdoll body (on the child), to the named parent body. Cone swing1 turns about
# axis x swingAxis, swing2 about swingAxis; hinge limits are turns about the axis from the
# standing pose (knees bend back, elbows forward).
RAGDOLL_JOINTS = {
    # hips: abduction 35 either way; flexion from 25 back to 115 forward
    2: ("pelvis", lambda c: cone(c, (0, 0, 0), (0, 0, -1), (1, 0, 0), 35, 70, 20, 0, -45)),
    6: ("pelvis", lambda c: cone(c, (0, 0, 0), (0, 0, -1), (1, 0, 0), 35, 70, 20, 0, -45)),
    3: ("leftUpperLeg", lambda c: hinge(c, (1, 0, 0), -2, 135)),
    7: ("rightUpperLeg", lambda c: hinge(c, (1, 0, 0), -2, 135)),
    # spine: side bend 20, from 15 back to 55 forward
    11: ("pelvis", lambda c: cone(c, (0, 0, 0), (0, 0, 1), (1, 0, 0), 20, 35, 25, 0, 20)),
    # shoulders: raised forward up to 140 and out up to 105
    12: ("chest", lambda c: cone(c, (0, 0, 0), (0, 0, -1), (1, 0, 0), 60, 80, 40, -45, -60)),
    15: ("chest", lambda c: cone(c, (0, 0, 0), (0, 0, -1), (1, 0, 0), 60, 80, 40, 45, -60)),
    13: ("leftUpperArm", lambda c: hinge(c, (1, 0, 0), -145, 2)),
    16: ("rightUpperArm", lambda c: hinge(c, (1, 0, 0), -145, 2)),
    19: ("chest", lambda c: cone(c, (0, 0, -0.08), (0, 0, 1), (1, 0, 0), 35, 40, 45, 0, 10)),
}

RAG = "rag"  # ragdoll part names: the rig's names with this prefix (pelvis -> ragPelvis)
def rag_name(i):
    return "ragdoll" if i == 0 else RAG + NAME[i][0].upper() + NAME[i][1:]


def r5(v): return [round(float(x), 6) for x in v]


def transform(i):
    t = {}
    p, q = BIND_POS[i], BIND_ROT[i]
    if any(abs(x) > 1e-9 for x in p): t["position"] = r5(p)
    if not same_rotation(q, I, 1e-12): t["euler"] = [round(v, 5) for v in to_euler(q)]
    return t


def path_anim(i):
    parts = []
    while i is not None:
        parts.append(NAME[i]); i = PARENT[i]
    return "@" + "/".join(reversed(parts))


def path_rag(i):
    parts = []
    j = i
    while j is not None and j != 0:
        parts.append(rag_name(j)); j = PARENT[j]
    if i == 0: return "@ragdoll"
    return "@ragdoll/ragArmature/" + "/".join(reversed(parts))


def anim_object(i):
    o = {"name": NAME[i]}
    t = transform(i)
    if t: o["transform"] = t
    comps = []
    if NAME[i] in ("leftFoot", "rightFoot"): o["tag"] = "succes"
    if i == 1:
        comps.append({"type": "Rigidbody", "mass": 6, "drag": 0, "angularDrag": 0,
                      "isKinematic": True, "maxAngularVelocity": 10})
    comps += ANIMATED_COLLIDERS.get(NAME[i], [])
    if comps: o["components"] = comps
    kids = [anim_object(k) for k in range(N) if PARENT[k] == i]
    if kids: o["children"] = kids
    return o


def rag_object(i):
    o = {"name": rag_name(i)}
    t = transform(i)
    if t: o["transform"] = t
    comps = []
    if i in BODY_OF:
        _, mass, col = RAGDOLL_BODIES[BODY_OF[i]]
        comps.append({"type": "Rigidbody", "mass": mass, "isKinematic": True,
                      "angularDrag": 0.2})
        comps.append(dict(col))
        if i in RAGDOLL_JOINTS:
            parent_name, make = RAGDOLL_JOINTS[i]
            comps.append(make(path_rag(INDEX[parent_name])))
    if comps: o["components"] = comps
    kids = [rag_object(k) for k in range(N) if PARENT[k] == i]
    if kids: o["children"] = kids
    return o


ANIM_BONES = [path_anim(i) for i in range(N)]
RAG_BONES = [path_rag(i) for i in range(N)]
MATERIALS = ["skin0", "hair0", "outfit0"]


def prefab():
    model = anim_object(0)
    model["components"] = [
        # On the fixed step: the hero's logic reads the pose there (the stand-up's straight leg,
        # the pinned feet), and the pose at a game time must be the same at every frame rate.
        {"type": "Animator", "controller": "hero", "fixedStep": True},
        {"type": "SkinnedMeshRenderer", "sharedMesh": "hero_outfit0", "materials": MATERIALS,
         "bones": ANIM_BONES},
    ]
    rag_pelvis = rag_object(1)
    ragdoll = {
        "name": "ragdoll", "active": False,
        "children": [
            {"name": "ragdollMesh", "components": [
                {"type": "SkinnedMeshRenderer", "sharedMesh": "hero_outfit0",
                 "materials": MATERIALS, "bones": RAG_BONES}]},
            {"name": "ragArmature", "children": [rag_pelvis]},
        ],
    }
    return {
        "$comment": "The hero's body, made by the hero content generator: rig parts 0-20 (see "
                    "hero_parts.json), pelvis body kinematic, feet triggers, ragdoll hidden.",
        "name": "hero",
        "children": [ragdoll, model],
    }


def parts_file():
    return {
        "heroAnimator": "@heroModel",
        "rigidbodyTaz": "@heroModel/pelvis",
        "transformPart": ANIM_BONES,
        "transformPartRagdoll": RAG_BONES + ["@ragdoll/ragdollMesh", "@ragdoll/ragArmature"],
        "rigidbodyPartRagdoll": [path_rag(i) for i, _, _ in RAGDOLL_BODIES],
        "successColliders": [path_anim(4), path_anim(8)],
    }


# --- meshes ----------------------------------------------------------------------------------
SKIN, HAIR, OUTFIT = 0, 1, 2
ALONG = [90, 0, 0]  # turns a mesh capsule's height (y) onto the part's z


def mp(shape, bone, slot, center, size, euler=None):
    p = {"shape": shape, "bone": INDEX[bone] if isinstance(bone, str) else bone, "slot": slot,
         "center": r5(center), "size": r5(size)}
    if euler and any(euler): p["euler"] = list(euler)
    return p


def both(fn):
    out = []
    for pre in ("left", "right"): out += fn(pre)
    return out


def limb(bone, slot, diameter, length, start=0.0):
    return mp("capsule", bone, slot, (0, 0, -(start + length / 2 - diameter / 4)),
              (diameter, length, diameter), ALONG)


def body(bare_feet=True, hair=True):
    ps = [
        mp("box", "pelvis", SKIN, (0, 0, 0), (0.19, 0.20, 0.30)),
        mp("box", "spine", SKIN, (0, 0, 0.06), (0.28, 0.16, 0.17)),
        mp("box", "chest", SKIN, (0, 0, 0.19), (0.34, 0.19, 0.30)),
        mp("capsule", "neck", SKIN, (0, 0, 0.04), (0.09, 0.12, 0.09), ALONG),
        mp("sphere", "head", SKIN, (0, 0, 0.11), (0.22, 0.22, 0.22)),
        mp("box", "head", SKIN, (0, -0.11, 0.10), (0.03, 0.04, 0.05)),   # nose: the face
    ]
    ps += both(lambda s: [
        mp("sphere", s + "UpperArm", SKIN, (0, 0, -0.01), (0.10, 0.10, 0.10)),
        limb(s + "UpperArm", SKIN, 0.09, 0.32),
        limb(s + "Forearm", SKIN, 0.08, 0.27),
        mp("box", s + "Hand", SKIN, (0, 0, -0.08), (0.09, 0.04, 0.16)),
        limb(s + "UpperLeg", SKIN, 0.15, 0.46),
        limb(s + "LowerLeg", SKIN, 0.11, 0.46),
    ])
    if bare_feet:
        ps += both(lambda s: [mp("box", s + "Foot", SKIN, (0, -0.04, -0.04), (0.10, 0.25, 0.08))])
    if hair:
        # a cap of hair over the crown and the back; the face stays clear in front
        ps += [mp("sphere", "head", HAIR, (0, 0.035, 0.15), (0.235, 0.235, 0.235)),
               mp("box", "head", HAIR, (0, -0.06, 0.225), (0.16, 0.06, 0.04))]
    return ps


def top(sleeves, bulk=0.0, slot=OUTFIT):
    ps = [mp("box", "chest", slot, (0, 0, 0.19), (0.37 + bulk, 0.22 + bulk, 0.32 + bulk)),
          mp("box", "spine", slot, (0, 0, 0.06), (0.31 + bulk, 0.19 + bulk, 0.19))]
    if sleeves == "short":
        ps += both(lambda s: [limb(s + "UpperArm", slot, 0.115 + bulk, 0.17)])
    elif sleeves == "long":
        ps += both(lambda s: [limb(s + "UpperArm", slot, 0.11 + bulk, 0.33),
                              limb(s + "Forearm", slot, 0.10 + bulk, 0.26)])
    return ps


def bottom(length, bulk=0.0, slot=OUTFIT):
    ps = [mp("box", "pelvis", slot, (0, 0, 0), (0.21 + bulk, 0.22, 0.33 + bulk))]
    if length == "short":
        ps += both(lambda s: [limb(s + "UpperLeg", slot, 0.17 + bulk, 0.24)])
    elif length == "long":
        ps += both(lambda s: [limb(s + "UpperLeg", slot, 0.17 + bulk, 0.47),
                              limb(s + "LowerLeg", slot, 0.13 + bulk, 0.44)])
    return ps


def shoes(height=0.09, slot=OUTFIT):
    return both(lambda s: [mp("box", s + "Foot", slot, (0, -0.04, -0.04 + (height - 0.09) / 2),
                              (0.11, 0.27, height))])


OUTFITS = [
    body(False) + top("short") + bottom("short") + shoes(),                       # tee and shorts
    body(False) + top("long") + bottom("long") + shoes(),                         # long sleeves
    body(False) + top("none") + bottom("short") + shoes(),                        # tank top
    body(False, hair=False) + top("long", 0.02) + bottom("long") + shoes() + [    # hoodie
        mp("sphere", "head", OUTFIT, (0, 0.02, 0.12), (0.25, 0.25, 0.25)),
        mp("box", "chest", OUTFIT, (0, -0.12, 0.12), (0.22, 0.02, 0.12))],
    body(True) + top("long") + bottom("none"),                                    # leotard
    body(False) + bottom("long") + shoes() + [                                    # overalls
        mp("box", "chest", OUTFIT, (0, -0.05, 0.12), (0.30, 0.13, 0.20)),
        mp("box", "chest", OUTFIT, (-0.1, 0, 0.26), (0.04, 0.22, 0.10)),
        mp("box", "chest", OUTFIT, (0.1, 0, 0.26), (0.04, 0.22, 0.10))],
    body(False, hair=False) + top("short") + bottom("long") + shoes() + [         # cap
        mp("cylinder", "head", OUTFIT, (0, 0.0, 0.18), (0.24, 0.10, 0.24), ALONG),
        mp("box", "head", OUTFIT, (0, -0.15, 0.15), (0.20, 0.12, 0.02)),
        mp("box", "head", HAIR, (0, 0.09, 0.10), (0.22, 0.06, 0.10))],
    body(False) + top("long") + bottom("long") + shoes(0.16) + [                  # cape
        mp("box", "chest", OUTFIT, (0, 0.13, 0.0), (0.40, 0.02, 0.80)),
        mp("box", "chest", HAIR, (0, -0.115, 0.22), (0.14, 0.02, 0.12))],
    body(True) + top("long", 0.03) + bottom("long", 0.03) + [                     # gi and belt
        mp("box", "spine", HAIR, (0, 0, 0.0), (0.34, 0.22, 0.05)),
        mp("box", "spine", HAIR, (0.06, -0.12, -0.06), (0.04, 0.02, 0.14))],
    body(True) + bottom("none"),                                                  # swim trunks
    body(False, hair=False) + top("long") + bottom("long") + shoes() + [          # ninja
        mp("sphere", "head", OUTFIT, (0, 0, 0.11), (0.235, 0.235, 0.235)),
        mp("box", "head", SKIN, (0, -0.105, 0.13), (0.16, 0.04, 0.04))],
    body(False, hair=False) + top("long", 0.06) + bottom("long", 0.06) + shoes(0.14) + [  # space
        mp("sphere", "head", OUTFIT, (0, 0, 0.11), (0.33, 0.33, 0.33)),
        mp("box", "head", HAIR, (0, -0.13, 0.12), (0.2, 0.04, 0.12)),
        mp("box", "chest", OUTFIT, (0, 0.18, 0.16), (0.30, 0.14, 0.34))],
    body(False) + top("long") + bottom("long") + shoes() + [                      # tuxedo
        mp("box", "pelvis", OUTFIT, (0.14, 0.14, 0), (0.04, 0.30, 0.30)),
        mp("box", "chest", HAIR, (0, -0.125, 0.33), (0.10, 0.03, 0.04)),
        mp("box", "chest", SKIN, (0, -0.112, 0.24), (0.08, 0.01, 0.16))],
]


# --- lab scenes --------------------------------------------------------------------------------

def light():
    return {"name": "light", "transform": {"euler": [50, 330, 0]},
            "components": [{"type": "Light", "color": "#FFF4E0", "intensity": 1.0}]}

def camera(pos, euler):
    return {"name": "camera", "transform": {"position": pos, "euler": euler},
            "components": [{"type": "Camera", "fieldOfView": 50}]}

def platform(name, size, top_y=0.0, x=0.0):
    return {"name": name, "tag": "plt0",
            "transform": {"position": [x, top_y - size[1] / 2, 0]},
            "components": [{"type": "BoxCollider", "size": list(size)},
                           {"type": "MeshRenderer", "mesh": "lab_platform",
                            "materials": ["outfit11"]}],
            "transform_scale": list(size)}


def fix_platform(p):
    size = p.pop("transform_scale")
    # The mesh is a unit box; the collider carries the real size, the renderer's object is a
    # child scaled to it.
    return {"name": p["name"], "tag": p["tag"], "transform": p["transform"],
            "components": [p["components"][0]],
            "children": [{"name": "look", "transform": {"scale": size},
                          "components": [p["components"][1]]}]}


def lab_ragdoll_drop():
    return {"$comment": "The ragdoll takes over a standing pose 12 m above a 0.3 m platform and "
                        "falls at 15 m/s; it must come to rest on top within 4 s.",
            "objects": [
                light(), camera([-9, 2, 0], [8, 90, 0]),
                fix_platform(platform("platform", [6, 0.3, 6])),
                {"prefab": "lab_ragdoll_hero", "name": "hero",
                 "transform": {"position": [0, 12 - SOLE, 0], "euler": [0, 270, 0]}},
            ]}


def lab_animation():
    return {"$comment": "Every state of the hero's controller in turn, two seconds each.",
            "objects": [
                light(), camera([-4.5, 1.0, 0], [5, 90, 0]),
                fix_platform(platform("platform", [4, 0.3, 4])),
                {"prefab": "hero", "name": "hero",
                 "transform": {"position": [0, -SOLE, 0], "euler": [0, 270, 0]},
                 "components": [{"type": "AnimationStateTour", "animator": "@hero/heroModel",
                                 "secondsPerState": 2}]},
            ]}


def lab_outfits():
    objs = [light(), camera([0, 1.0, -13.5], [3, 0, 0]),
            fix_platform(platform("platform", [16, 0.3, 4]))]
    for i in range(len(OUTFITS)):
        objs.append({"prefab": "hero", "name": "outfit%d" % i,
                     "transform": {"position": [(i - 6) * 1.15, -SOLE, 0], "euler": [0, 180, 0]},
                     "overrides": {"heroModel": {"components": [
                         {"type": "SkinnedMeshRenderer", "sharedMesh": "hero_outfit%d" % i,
                          "materials": ["skin%d" % (i % 8), "hair%d" % ((i * 3) % 8),
                                        "outfit%d" % i]}]}}})
    return {"$comment": "The outfits side by side, each with another skin and hair colour.",
            "objects": objs}


def lab_ragdoll_prefab():
    return {"prefab": "hero", "name": "hero",
            "components": [{"type": "RagdollDropLab", "$include": "prefabs/hero_parts.json",
                            "dropVelocity": [0, -15, 0]}]}


# The trick speeds of the trick table (rad/s); the level driver hands the table's own to the
# template before any hero is made, so these only serve a hero without a level.
TRICK_SPEEDS = [6.0, 6.6, 7.2, 7.8, 8.4, 9.0]


def flip_hero_prefab():
    """The hero template of a level: the body with its controller, and the relay that hears the
    contacts of every collider of the animated hero (they all belong to the pelvis body, and a
    body's components receive its colliders' contacts)."""
    return {"$comment": "The hero template that every level scene includes as its inactive "
                        "flipHero object: child 0 the ragdoll, child 1 the animated hero.",
            "prefab": "hero", "name": "flipHero",
            "components": [{"type": "flipController", "$include": "prefabs/hero_parts.json",
                            "speedFlip": TRICK_SPEEDS, "flipSpeed": 1.0,
                            "finalLanding": False, "groundLanding": False}],
            "overrides": {"heroModel/pelvis": {"components": [
                {"type": "fallCollision", "mainClass": "@"}]}}}


GENERATED = "by tools/hero_content/gen_hero.py; edit the generator, not this file"


def write(rel, doc, compact_lists=True):
    path = os.path.join(ASSETS, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    # The first key says where the file comes from; every loader skips it.
    doc = {"$generated": GENERATED, **doc}
    text = json.dumps(doc, indent=1, ensure_ascii=False)
    with open(path, "w") as f:
        f.write(text + "\n")


write("prefabs/hero.json", prefab())
write("prefabs/hero_parts.json", parts_file())
write("prefabs/lab_ragdoll_hero.json", lab_ragdoll_prefab())
write("prefabs/flipHero.json", flip_hero_prefab())
write("animations/hero.json", controller())
for i, parts in enumerate(OUTFITS):
    write("meshes/hero_outfit%d.json" % i, {"parts": parts})
write("meshes/lab_platform.json", {"parts": [{"shape": "box", "slot": 0, "center": [0, 0, 0],
                                              "size": [1, 1, 1]}]})
write("scenes/lab_ragdoll_drop.json", lab_ragdoll_drop())
write("scenes/lab_animation.json", lab_animation())
write("scenes/lab_outfits.json", lab_outfits())

# Facts the tests rely on, checked here as well.
lp, lr = locals_for(STAND, P_STAND)
assert to_euler(lr[6])[0] >= 55
for pose in (CROUCH_BACK, CROUCH_FRONT):
    x = to_euler(locals_for(pose)[1][6])[0]
    assert x < 55, x
print("stand x", to_euler(lr[6]), "crouch x", to_euler(locals_for(CROUCH_BACK)[1][6]))
print("pelvis stand", P_STAND, "hand", P_HAND, "hang", P_HANG)

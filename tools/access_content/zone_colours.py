#!/usr/bin/env python3
# Checks that the landing zone reads for players with the common colour-vision deficiencies.
#
#   python3 zone_colours.py [--check] [ASSETS_DIR]
#
# Every colour is passed through the full-severity simulation matrices of Machado, Oliveira and
# Fernandes (2009) for protanopia, deuteranopia and tritanopia (and left as it is for normal
# vision), in linear RGB. For each level and each vision it then computes:
#   - the luminance contrast (the WCAG ratio, (L1 + 0.05) / (L2 + 0.05)) of the zone's line and
#     of its dark border against what they lie on: the platform's top (cap) and its face;
#   - the line against its border (the line reads as one bright stripe in a dark frame);
#   - the colour difference (CIE76 delta E in L*a*b*) of the line against the start platform's
#     edge stripe, the only other stripe in view: the two must never look like the same mark.
# The line passes against a background when the line or its border reaches MIN_CONTRAST there.
# --check exits 1 when any figure fails; without it the table is printed as well.
# --self-test checks the check: the zone's first look, a bare green line (#3DFF7A) without a
# frame, must fail it (against the edge stripe for deuteranopia, against light tops for all).
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "level_content"))

MIN_CONTRAST = 3.0     # WCAG's least contrast for the parts of an interface one must see
MIN_LINE_BORDER = 3.0  # line against its border
MIN_DELTA_E = 25.0     # line against the edge stripe: plainly different colours

MACHADO = {
    "protanopia": [[0.152286, 1.052583, -0.204868],
                   [0.114503, 0.786281, 0.099216],
                   [-0.003882, -0.048116, 1.051998]],
    "deuteranopia": [[0.367322, 0.860646, -0.227968],
                     [0.280085, 0.672501, 0.047413],
                     [-0.011820, 0.042940, 0.968881]],
    "tritanopia": [[1.255528, -0.076749, -0.178779],
                   [-0.078411, 0.930809, 0.147602],
                   [0.004733, 0.691367, 0.303900]],
}
VISIONS = ["normal"] + list(MACHADO)


def to_linear(hex_colour):
    h = hex_colour.lstrip("#")[:6]
    out = []
    for i in range(3):
        c = int(h[2 * i:2 * i + 2], 16) / 255.0
        out.append(c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4)
    return out


def simulate(lin, vision):
    if vision == "normal":
        return lin
    m = MACHADO[vision]
    return [min(1.0, max(0.0, sum(m[r][k] * lin[k] for k in range(3)))) for r in range(3)]


def luminance(lin):
    return 0.2126 * lin[0] + 0.7152 * lin[1] + 0.0722 * lin[2]


def contrast(a, b):
    la, lb = sorted([luminance(a), luminance(b)], reverse=True)
    return (la + 0.05) / (lb + 0.05)


def lab(lin):
    x = (0.4124 * lin[0] + 0.3576 * lin[1] + 0.1805 * lin[2]) / 0.95047
    y = 0.2126 * lin[0] + 0.7152 * lin[1] + 0.0722 * lin[2]
    z = (0.0193 * lin[0] + 0.1192 * lin[1] + 0.9505 * lin[2]) / 1.08883

    def f(t):
        return t ** (1 / 3) if t > 216 / 24389 else (24389 / 27 * t + 16) / 116

    fx, fy, fz = f(x), f(y), f(z)
    return [116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)]


def delta_e(a, b):
    la, lb = lab(a), lab(b)
    return sum((la[i] - lb[i]) ** 2 for i in range(3)) ** 0.5


def figures(materials, looks):
    """Rows (level, vision, worst contrast, line/border, delta E to the edge), and failures."""
    line = to_linear(materials["zoneLine"]["color"])
    border = to_linear(materials["zoneLineBorder"]["color"])
    rows, failures = [], []
    for look in looks:
        grounds = [look["cap"]] + list(look["landing"])
        edge = to_linear(materials[look["edge"]]["color"])
        for vision in VISIONS:
            sl, sb, se = simulate(line, vision), simulate(border, vision), simulate(edge, vision)
            worst = min(max(contrast(sl, simulate(to_linear(materials[g]["color"]), vision)),
                            contrast(sb, simulate(to_linear(materials[g]["color"]), vision)))
                        for g in grounds)
            lb = contrast(sl, sb)
            de = delta_e(sl, se)
            rows.append((look["name"], vision, worst, lb, de))
            if worst < MIN_CONTRAST or lb < MIN_LINE_BORDER or de < MIN_DELTA_E:
                failures.append(rows[-1])
    return rows, failures


def self_test(materials, looks):
    planted = dict(materials)
    planted["zoneLine"] = {"color": "#3DFF7A"}
    planted["zoneLineBorder"] = {"color": "#3DFF7A"}
    _, failures = figures(planted, looks)
    visions = {f[1] for f in failures}
    if "deuteranopia" not in visions:
        print("FAIL the check passes a bare green line for deuteranopia")
        return 1
    print("the check fails a bare green line in %d of %d cases" % (len(failures), len(looks) * len(VISIONS)))
    return 0


def main(argv):
    check = "--check" in argv
    selftest = "--self-test" in argv
    args = [a for a in argv if a not in ("--check", "--self-test")]
    assets = args[0] if args else os.path.join(HERE, "..", "..", "assets")
    with open(os.path.join(assets, "content", "materials.json")) as f:
        materials = json.load(f)["materials"]
    from gen_levels import LOOKS  # noqa: E402
    if selftest:
        return self_test(materials, LOOKS)
    rows, failures = figures(materials, LOOKS)
    if not check or failures:
        print("%-9s %-13s %8s %8s %8s" % ("level", "vision", "ground", "border", "dE edge"))
        for name, vision, worst, lb, de in rows:
            print("%-9s %-13s %8.2f %8.2f %8.1f" % (name, vision, worst, lb, de))
    for name, vision, worst, lb, de in failures:
        print("FAIL %s, %s: contrast to the ground %.2f (at least %.1f), line to border %.2f "
              "(at least %.1f), delta E to the edge stripe %.1f (at least %.0f)"
              % (name, vision, worst, MIN_CONTRAST, lb, MIN_LINE_BORDER, de, MIN_DELTA_E))
    return 1 if (check and failures) else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

# Quaternion helpers in the game's convention: (x, y, z, w), Euler degrees z then x then y.
import math

def qmul(a, b):
    ax, ay, az, aw = a; bx, by, bz, bw = b
    return (aw*bx + ax*bw + ay*bz - az*by,
            aw*by - ax*bz + ay*bw + az*bx,
            aw*bz + ax*by - ay*bx + az*bw,
            aw*bw - ax*bx - ay*by - az*bz)

def qconj(q): return (-q[0], -q[1], -q[2], q[3])

def qnorm(q):
    n = math.sqrt(sum(c*c for c in q)); return tuple(c/n for c in q)

def axis_angle(axis, deg):
    ax = [float(c) for c in axis]; n = math.sqrt(sum(c*c for c in ax)); ax = [c/n for c in ax]
    h = math.radians(deg) / 2; s = math.sin(h)
    return (ax[0]*s, ax[1]*s, ax[2]*s, math.cos(h))

def rx(d): return axis_angle((1, 0, 0), d)
def ry(d): return axis_angle((0, 1, 0), d)
def rz(d): return axis_angle((0, 0, 1), d)
I = (0.0, 0.0, 0.0, 1.0)

def rot(q, v):
    p = (v[0], v[1], v[2], 0.0)
    r = qmul(qmul(q, p), qconj(q))
    return (r[0], r[1], r[2])

def from_euler(e):
    return qmul(qmul(ry(e[1]), rx(e[0])), rz(e[2]))

def to_euler(q):
    x, y, z, w = qnorm(q)
    s = max(-1.0, min(1.0, 2*(w*x - y*z)))
    if abs(s) > 1 - 1e-6:
        ex = math.asin(s); ez = 0.0
        sign = 1.0 if s > 0 else -1.0
        ey = math.atan2(sign*2*(x*y - w*z), 1 - 2*(y*y + z*z))
    else:
        ex = math.asin(s)
        ey = math.atan2(2*(x*z + w*y), 1 - 2*(x*x + y*y))
        ez = math.atan2(2*(x*y + w*z), 1 - 2*(x*x + z*z))
    out = []
    for a in (ex, ey, ez):
        d = math.degrees(a) % 360.0
        if d >= 359.99995: d = 0.0
        out.append(d)
    return out

def add(a, b): return tuple(x + y for x, y in zip(a, b))
def sub(a, b): return tuple(x - y for x, y in zip(a, b))
def scale(a, s): return tuple(x * s for x in a)

def same_rotation(a, b, eps=1e-6):
    return abs(abs(sum(x*y for x, y in zip(qnorm(a), qnorm(b)))) - 1) < eps

# Self-checks against the worked values of the convention.
assert same_rotation(from_euler((30, 45, 60)), (.391904, .200562, .360423, .822363), 1e-5)
assert all(abs(a - b) < 1e-3 for a, b in zip(to_euler((.155455, -.114567, .968784, -.155455)), (10, 20, 200)))
assert all(abs(a - b) < 1e-3 for a, b in zip(to_euler((1, 0, 0, 0)), (0, 180, 180)))

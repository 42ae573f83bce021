"""The five puzzle pictures and the splash picture, drawn procedurally at any size.

Each scene places its parts in fractions of the width and height, and whatever it once set in
pixels (a texture's grain, a thin line, a window's frame) in board pixels u: a 240th of the
height. So a scene drawn at 642 x 480 is the one drawn at the board's 321 x 240, with only its
edges sharper, and the board's sample of every second pixel at a display scale of 1 looks like
the smaller drawing. Edges are smoothed over one pixel of the canvas they are drawn on.
"""
import math

from .raster import (Canvas, Noise, Random, clamp, coverage, ellipse, gradient, hsv, line, mix,
                     polygon, rect, scale, smoothstep, text_mask, text_width)


def _ripple_reflection(c, top, bottom, darken, tint, noise, strength, streak_scale):
    """Fills the scene from `top` down to `bottom` with the picture above `top` mirrored in
    rippled water."""
    h = c.h

    def water(x, y):
        depth = (y - top) / max(1.0, bottom - top)
        n = noise(x / (streak_scale * 6.0), y / streak_scale * 1.0)
        wob = (n - 0.5) * strength * (0.3 + 2.5 * depth) * h
        my = 2 * top - y + wob * 0.35
        col = c.get(x + wob, max(0.0, my))
        band = noise(x / (streak_scale * 18.0) + 40.0, y / (streak_scale * 0.6))
        k = darken * (0.92 + 0.16 * band)
        return mix(scale(col, k), tint, 0.18 + 0.25 * depth)
    c.fill(water, (0, top, c.w * c.sx, bottom))


# ---------------------------------------------------------------------------------------------
# 1. Sunset over hills and a lake

def sunset(w, h):
    c = Canvas(w, h, board_aligned=True)
    u = h / 240.0
    noise, cloud_noise = Noise(5), Noise(9)
    rng = Random(11)
    horizon = 0.60 * h
    sx, sy, sr = 0.64 * w, 0.50 * h, 0.052 * h
    stops = [(0.0, (22, 20, 66)), (0.22, (64, 42, 110)), (0.45, (168, 74, 114)),
             (0.68, (236, 122, 84)), (0.88, (255, 184, 104)), (1.0, (255, 220, 150))]
    bands = [(0.10, 0.026, 0.02, 0.30), (0.17, 0.045, 0.33, 0.70), (0.25, 0.028, 0.22, 0.95),
             (0.33, 0.018, 0.0, 0.45), (0.41, 0.014, 0.55, 1.0), (0.47, 0.010, 0.1, 0.4)]

    def sky(x, y):
        col = gradient(stops, y / horizon)
        d = math.hypot(x - sx, (y - sy) * 1.4) / h
        col = mix(col, (255, 226, 160), clamp(math.exp(-d / 0.09) * 0.65))
        for cy, thick, x0, x1 in bands:
            v = (y / h - cy) / thick
            if abs(v) > 1.6:
                continue
            f = x / w
            env = smoothstep(x0 - 0.08, x0 + 0.08, f) * (1 - smoothstep(x1 - 0.08, x1 + 0.08, f))
            dens = cloud_noise.fbm(x / (0.09 * w), y / (0.012 * h), 4)
            a = smoothstep(0.42, 0.62, dens - 0.45 * max(0.0, abs(v) - 0.4)) * env
            if a > 0:
                lit = clamp(0.5 + 0.5 * v)   # lit from below by the sun
                near = math.exp(-abs(x - sx) / (0.35 * w))
                cloud = mix((96, 52, 104), mix((246, 132, 112), (255, 214, 150), near), lit)
                col = mix(col, cloud, a * 0.92)
        if d * h < sr * 1.4:
            col = mix(col, (255, 248, 220), coverage(math.hypot(x - sx, y - sy) - sr, u))
        return col

    c.fill(sky, (0, 0, w, int(horizon) + 1))

    # the first stars and a thin crescent moon, high on the right where the sky is darkest
    mx, my, mr = 0.85 * w, 0.12 * h, 0.032 * h
    for i in range(90):
        x, y = rng.uniform(0.55, 1.0) * w, rng.uniform(0.0, 0.30) * h
        if math.hypot(x - mx, y - my) < mr * 3:
            continue
        bright = (1 - y / (0.30 * h)) * rng.uniform(0.4, 1.0)
        size = max(0.7 * u, rng.uniform(0.0008, 0.0022) * h)
        ellipse(c, x, y, size, size, (255, 250, 232), alpha=bright)
    def halo(x, y):
        d = math.hypot(x - mx, y - my) / mr
        return (0.22 * math.exp(-1.6 * (d - 1)), (250, 236, 214)) if d > 1 else None
    c.paint(halo, mx - 4 * mr, my - 4 * mr, mx + 4 * mr, my + 4 * mr)
    def moon(x, y):
        lit = coverage(math.hypot(x - mx, y - my) - mr, u)
        shadow = coverage(math.hypot(x - mx - 0.42 * mr, y - my + 0.18 * mr) - mr * 0.92, u)
        a = lit * (1 - shadow)
        return (a, (252, 244, 224)) if a > 0 else None
    c.paint(moon, mx - mr - 2, my - mr - 2, mx + mr + 2, my + mr + 2)

    def ridge(base, parts, x):
        return horizon - h * (base + sum(a * math.sin(x / w * f + p) for a, f, p in parts))

    far = lambda x: ridge(0.075, [(0.030, 5.1, 1.0), (0.016, 11.3, 2.0), (0.006, 29.0, 0.3)], x)
    mid = lambda x: ridge(0.010, [(0.045, 3.3, 3.6), (0.012, 13.0, 1.0), (0.005, 31.0, 2.2)], x)

    def near(x):   # the headland on the left
        f = x / w
        return horizon - h * (0.19 * max(0.0, 1 - f / 0.42) ** 1.4 + 0.01 * math.sin(f * 40)) + 2 * u

    def hills(x, y):
        return None

    def layer(profile, colour_fn):
        def fn(x, y):
            top = profile(x)
            a = clamp((y - top) / u + 0.5)
            return (a, colour_fn(x, y, top)) if a > 0 else None
        c.paint(fn, 0, horizon - 0.3 * h, w, horizon)

    layer(far, lambda x, y, top: mix((176, 92, 128), (128, 66, 116), clamp((y - top) / (0.06 * h))))
    layer(mid, lambda x, y, top: mix((104, 52, 102), (78, 40, 88), clamp((y - top) / (0.05 * h))))
    layer(near, lambda x, y, top: mix((52, 30, 66), (36, 22, 50), clamp((y - top) / (0.08 * h))))

    # pines on the headland
    for i in range(34):
        px = rng.uniform(0.0, 0.36) * w
        base = near(px) + 0.012 * h
        height = rng.uniform(0.045, 0.10) * h * (1.1 - px / w)
        half = height * 0.22
        tree = (30, 18, 42)
        polygon(c, [(px, base - height), (px + half, base), (px - half, base)], tree)
    # birds
    for bx, by, s in ((0.24, 0.17, 0.013), (0.28, 0.15, 0.010), (0.31, 0.19, 0.008), (0.20, 0.21, 0.007)):
        bx, by, s = bx * w, by * h, s * h
        line(c, bx - s, by - 0.4 * s, bx, by, max(1.2 * u, s * 0.18), (34, 22, 54))
        line(c, bx, by, bx + s, by - 0.5 * s, max(1.2 * u, s * 0.18), (34, 22, 54))

    # the lake mirrors all of it
    _ripple_reflection(c, horizon, h, 0.78, (40, 34, 90), noise, 0.012, 0.004 * h)

    # the sun's path of light on the water
    def glitter(x, y):
        depth = (y - horizon) / (h - horizon)
        spread = (0.02 + 0.16 * depth) * w
        g = math.exp(-((x - sx) / spread) ** 2)
        n = noise(x / (0.02 * w), y / (0.0035 * h) + 90)
        a = g * smoothstep(0.55, 0.75, n) * (1 - 0.5 * depth)
        return (a, (255, 226, 168)) if a > 0.01 else None
    c.paint(glitter, sx - 0.3 * w, horizon, sx + 0.3 * w, h)

    # a rowing boat with an angler
    bx, by, bl = 0.34 * w, 0.74 * h, 0.075 * w
    dark = (24, 16, 34)
    polygon(c, [(bx - bl / 2, by - 0.008 * h), (bx + bl / 2, by - 0.010 * h), (bx + bl * 0.38, by + 0.012 * h),
                (bx - bl * 0.4, by + 0.012 * h)], dark)
    ellipse(c, bx + bl * 0.05, by - 0.046 * h, 0.009 * h, 0.010 * h, dark)
    polygon(c, [(bx - 0.012 * h, by - 0.006 * h), (bx + 0.022 * h, by - 0.006 * h), (bx + 0.018 * h, by - 0.036 * h),
                (bx - 0.004 * h, by - 0.038 * h)], dark)
    line(c, bx + 0.012 * h, by - 0.028 * h, bx + 0.09 * w, by - 0.095 * h, max(1.0 * u, 0.0016 * h), dark)
    line(c, bx + 0.09 * w, by - 0.095 * h, bx + 0.092 * w, by + 0.004 * h, max(0.6 * u, 0.0006 * h), (70, 50, 80))
    ellipse(c, bx, by + 0.016 * h, bl * 0.55, 0.004 * h, (70, 50, 96), 0.5)

    # reeds in the corners
    for corner, count in ((0.0, 26), (1.0, 18)):
        for i in range(count):
            x0 = (abs(corner - rng.uniform(0.0, 0.17))) * w
            height = rng.uniform(0.10, 0.26) * h
            bend = rng.uniform(-0.04, 0.04) * w
            width = rng.uniform(0.004, 0.007) * w
            top = h - height
            col = mix((18, 12, 26), (44, 30, 50), rng.next())

            def blade(x, y, x0=x0, top=top, height=height, bend=bend, width=width, col=col):
                t = clamp((h - y) / height)
                cx = x0 + bend * t * t
                a = coverage(abs(x - cx) - width * 0.5 * (1 - t) - 0.3 * u, u)
                return (a, col) if y >= top and a > 0 else None
            c.paint(blade, min(x0, x0 + bend) - width, top, max(x0, x0 + bend) + width, h)
            if rng.next() < 0.35:
                ellipse(c, x0 + bend * 0.8, top + height * 0.12, width * 0.9, height * 0.07, (40, 24, 22))
    return c


# ---------------------------------------------------------------------------------------------
# 2. A harbour with coloured boats

def _cumulus(c, noise, cx, cy, rx, ry, top=(255, 255, 255), shade=(176, 190, 212), alpha=1.0, seed=1):
    """A fair-weather cloud: a row of round puffs, highest in the middle, with a flat base."""
    rng = Random(seed)
    puffs = []
    for i in range(7):
        t = -0.8 + 1.6 * i / 6 + rng.uniform(-0.06, 0.06)
        r = (0.32 + 0.30 * (1 - abs(t)) + rng.uniform(-0.05, 0.05))
        puffs.append((t * rx, (0.35 - r * 1.1) * ry, r * rx, r * ry * 1.6))

    def fn(x, y):
        best = -1.0
        for px, py, prx, pry in puffs:
            du, dv = (x - cx - px) / prx, (y - cy - py) / pry
            best = max(best, 1 - (du * du + dv * dv))
        v = (y - cy) / ry
        if v > 0.35:
            best -= (v - 0.35) * 8   # flat base
        n = noise.fbm(x / (0.22 * rx), y / (0.22 * ry), 4)
        a = smoothstep(0.0, 0.25, best + (n - 0.5) * 0.6) * alpha
        if a <= 0:
            return None
        return (a, mix(top, shade, clamp(0.35 + v * 0.8 - (n - 0.5) * 0.8)))
    c.paint(fn, cx - rx * 1.3, cy - ry * 1.6, cx + rx * 1.3, cy + ry * 0.6)


def _boat(c, x, waterline, length, hull, trim, cabin, mirror=False, sail=None):
    """A small fishing boat on the water line; mirror draws its rippled reflection instead."""
    H = length * 0.22
    k = 1.0
    dim = (lambda col: mix(scale(col, 0.55), (20, 60, 90), 0.35)) if mirror else (lambda col: col)
    alpha = 0.75 if mirror else 1.0

    def Y(y):   # height above the water line to canvas row
        return waterline + y if mirror else waterline - y

    def wobble(col):
        if not mirror:
            return col
        return lambda px, py: col if int((py - waterline) / max(1.0, length * 0.02)) % 3 else scale(col, 0.85)

    # hull: a curved bow on the right
    hull_points = [(x - length * 0.5, Y(H)), (x + length * 0.5, Y(H * 1.25)), (x + length * 0.36, Y(-H * 0.15)),
                   (x - length * 0.42, Y(-H * 0.15))]
    polygon(c, hull_points, wobble(dim(hull)), alpha)
    stripe = [(x - length * 0.5, Y(H)), (x + length * 0.5, Y(H * 1.25)), (x + length * 0.47, Y(H * 0.95)),
              (x - length * 0.49, Y(H * 0.72))]
    polygon(c, stripe, wobble(dim(trim)), alpha)
    # cabin with windows
    cx0, cx1 = x - length * 0.32, x - length * 0.02
    rect_top, rect_bot = (Y(H * 2.3), Y(H * 1.05)) if not mirror else (Y(H * 1.05), Y(H * 2.3))
    rect(c, cx0, rect_top, cx1, rect_bot, wobble(dim(cabin)), alpha)
    roof_y = Y(H * 2.3)
    rect(c, cx0 - length * 0.02, min(roof_y, Y(H * 2.45)), cx1 + length * 0.02, max(roof_y, Y(H * 2.45)),
         dim(scale(trim, 0.8)), alpha)
    if not mirror:
        for i in range(3):
            wx = cx0 + (cx1 - cx0) * (0.12 + 0.3 * i)
            rect(c, wx, Y(H * 2.0), wx + (cx1 - cx0) * 0.18, Y(H * 1.45), (60, 90, 120))
    # mast and sail
    mx = x + length * 0.12
    line(c, mx, Y(H * 1.1), mx, Y(H * 5.2), max(1.0, length * 0.018), dim((70, 50, 40)), alpha)
    if sail:
        tri = [(mx + length * 0.02, Y(H * 5.0)), (mx + length * 0.02, Y(H * 1.5)), (mx + length * 0.34, Y(H * 1.5))]
        polygon(c, tri, dim(sail), alpha * 0.95)
    # pennant
    flag = [(mx, Y(H * 5.2)), (mx + length * 0.1, Y(H * 5.0)), (mx, Y(H * 4.8))]
    polygon(c, flag, dim(trim), alpha)


def harbour(w, h):
    c = Canvas(w, h, board_aligned=True)
    u = h / 240.0
    noise = Noise(21)
    rng = Random(7)
    quay_top, water = 0.50 * h, 0.555 * h

    c.fill(lambda x, y: gradient([(0.0, (86, 150, 222)), (0.6, (150, 196, 238)), (1.0, (212, 232, 246))],
                                 y / water), (0, 0, w, int(water) + 1))
    for cx, cy, rx, ry in ((0.22, 0.12, 0.15, 0.06), (0.62, 0.08, 0.11, 0.045), (0.88, 0.19, 0.13, 0.05),
                           (0.45, 0.24, 0.08, 0.03)):
        _cumulus(c, noise, cx * w, cy * h, rx * w, ry * h, seed=int(cx * 100))

    # a green headland far behind
    def headland(x, y):
        top = 0.41 * h - 0.05 * h * math.exp(-((x / w - 0.18) / 0.16) ** 2) - 0.01 * h * math.sin(x / w * 17)
        a = clamp((y - top) / u + 0.5)
        if a <= 0:
            return None
        n = noise.fbm(x / (0.02 * w), y / (0.02 * h), 3)
        return (a, mix((84, 128, 110), (60, 104, 90), n))
    c.paint(headland, 0, 0.3 * h, w, water)

    # houses along the quay, each a different colour
    colours = [(214, 96, 64), (236, 196, 84), (124, 164, 206), (226, 146, 158), (142, 204, 170),
               (240, 232, 214), (196, 120, 190), (242, 160, 70), (110, 180, 196)]
    x = 0.34 * w
    i = 0
    while x < w:
        bw = rng.uniform(0.065, 0.095) * w
        bh = rng.uniform(0.12, 0.20) * h
        top = quay_top - bh
        wall = colours[i % len(colours)]
        rect(c, x, top, x + bw + 1, quay_top, lambda px, py, wall=wall: scale(
            wall, 0.92 + 0.12 * noise(px / (9.0 * u), py / (9.0 * u))))
        roof = (150, 64, 52) if i % 3 else (96, 92, 100)
        polygon(c, [(x - 0.004 * w, top + u), (x + bw / 2, top - bw * 0.38), (x + bw + 0.004 * w, top + u)], roof)
        floors = max(2, int(bh / (0.055 * h)))
        for f in range(floors):
            fy = top + 0.02 * h + f * (bh - 0.03 * h) / floors
            for k in range(2):
                wx = x + bw * (0.2 + 0.42 * k)
                rect(c, wx - u, fy - u, wx + bw * 0.2 + u, fy + 0.036 * h + u, (250, 250, 246))
                rect(c, wx, fy, wx + bw * 0.2, fy + 0.036 * h, (42, 62, 96))
        rect(c, x + bw * 0.4, quay_top - 0.05 * h, x + bw * 0.6, quay_top, scale(wall, 0.45))
        x += bw
        i += 1

    # the quay wall
    def quay(x, y):
        row = int((y - quay_top) / (0.018 * h))
        brick = int((x + row * 0.02 * w) / (0.04 * w))
        joint = (y - quay_top) % (0.018 * h) < 1.2 * u or (x + row * 0.02 * w) % (0.04 * w) < 1.2 * u
        base = mix((150, 140, 126), (118, 110, 100), noise(brick * 1.7, row * 2.3))
        return (1.0, scale(base, 0.7) if joint else base)
    c.paint(quay, 0.32 * w, quay_top, w, water)

    # the breakwater and the lighthouse on the left
    def rocks(x, y):
        top = quay_top + 0.01 * h - 0.012 * h * noise(x / (14.0 * u), 3.0) - 0.02 * h * (1 - x / (0.34 * w))
        a = clamp((y - top) / u + 0.5)
        if a <= 0 or x > 0.34 * w:
            return None
        n = noise.fbm(x / (10.0 * u), y / (10.0 * u), 3)
        return (a, mix((96, 92, 90), (160, 152, 140), n))
    c.paint(rocks, 0, 0.4 * h, 0.35 * w, water)
    lx, base, top = 0.12 * w, quay_top - 0.015 * h, 0.15 * h
    def tower(x, y):
        t = (y - top) / (base - top)
        half = (0.024 + 0.014 * t) * w
        a = clamp((half - abs(x - lx)) / u + 0.5) * clamp((y - top) / u + 0.5) * clamp((base - y) / u + 0.5)
        if a <= 0:
            return None
        red = int(t * 5) % 2 == 0
        col = (206, 44, 44) if red else (246, 244, 238)
        shade = 0.75 + 0.35 * (1 - abs((x - lx) / half + 0.35))
        return (a, scale(col, clamp(shade, 0.6, 1.05)))
    c.paint(tower, lx - 0.05 * w, top, lx + 0.05 * w, base)
    rect(c, lx - 0.03 * w, top - 0.008 * h, lx + 0.03 * w, top + 0.004 * h, (40, 40, 46))
    rect(c, lx - 0.018 * w, top - 0.055 * h, lx + 0.018 * w, top - 0.008 * h, (255, 236, 150))
    for k in (-1, 0, 1):
        line(c, lx + k * 0.012 * w, top - 0.055 * h, lx + k * 0.012 * w, top - 0.008 * h, max(1.0 * u, 0.002 * w), (40, 40, 46))
    polygon(c, [(lx - 0.026 * w, top - 0.054 * h), (lx, top - 0.085 * h), (lx + 0.026 * w, top - 0.054 * h)],
            (178, 36, 36))
    # gulls
    for gx, gy, s in ((0.30, 0.10, 0.012), (0.36, 0.14, 0.009), (0.75, 0.30, 0.01)):
        gx, gy, s = gx * w, gy * h, s * w
        line(c, gx - s, gy - 0.35 * s, gx, gy, max(1.0 * u, 0.16 * s), (70, 76, 90))
        line(c, gx, gy, gx + s, gy - 0.4 * s, max(1.0 * u, 0.16 * s), (70, 76, 90))

    _ripple_reflection(c, water, h, 0.72, (18, 78, 104), noise, 0.02, 0.006 * h)

    boats = [  # x, water line, length, hull, trim, cabin, sail
        (0.22, 0.70, 0.26, (206, 44, 40), (246, 240, 228), (246, 240, 228), None),
        (0.66, 0.66, 0.20, (244, 196, 40), (36, 84, 170), (246, 240, 228), (250, 248, 236)),
        (0.86, 0.80, 0.24, (40, 96, 190), (246, 240, 228), (230, 120, 50), None),
        (0.46, 0.86, 0.30, (42, 150, 88), (246, 204, 64), (246, 240, 228), None),
        (0.10, 0.94, 0.22, (246, 244, 238), (232, 104, 40), (120, 168, 210), None),
    ]
    for bx, wl, bl, hull, trim, cabin, sail in sorted(boats, key=lambda b: b[1]):
        _boat(c, bx * w, wl * h, bl * w, hull, trim, cabin, mirror=True, sail=sail)
        _boat(c, bx * w, wl * h, bl * w, hull, trim, cabin, sail=sail)
        ellipse(c, bx * w, wl * h + 0.004 * h, bl * w * 0.55, 0.006 * h, (220, 236, 240), 0.35)
    return c


# ---------------------------------------------------------------------------------------------
# 3. A stained-glass rose window

def rose_window(w, h):
    c = Canvas(w, h, board_aligned=True)
    u = h / 240.0
    noise = Noise(33)
    cx, cy = 0.5 * w, 0.5 * h
    R = 0.47 * h
    lead = (22, 20, 26)
    stone = (176, 164, 142)
    glass = {   # rich glass colours
        "ruby": (176, 22, 40), "amber": (232, 150, 30), "gold": (246, 206, 70), "emerald": (30, 140, 72),
        "cobalt": (28, 60, 170), "violet": (110, 44, 150), "rose": (214, 70, 120), "teal": (24, 132, 150),
        "sky": (80, 140, 220), "leaf": (100, 170, 60), "flame": (226, 90, 40), "night": (20, 30, 96)}
    petals = ["ruby", "amber", "emerald", "cobalt", "violet", "flame", "teal", "rose"]
    ring2 = ["gold", "sky", "ruby", "leaf", "amber", "violet", "teal", "flame"]
    corners = {(0, 0): ("emerald", "leaf"), (1, 0): ("cobalt", "sky"), (0, 1): ("amber", "gold"),
               (1, 1): ("violet", "rose")}
    px = u   # edge softness
    lw = max(1.2 * u, 0.006 * h)   # lead width

    def pane(col, x, y, cell):
        """Glass lit from behind: uneven thickness and a brighter middle."""
        n = noise.fbm(x / (0.03 * h) + cell * 7.3, y / (0.03 * h) + cell * 3.1, 3)
        glow = 1.1 - 0.35 * (math.hypot(x - cx, y - cy) / (0.75 * w))
        return scale(col, clamp((0.7 + 0.55 * n) * glow, 0.3, 1.4))

    def fn(x, y):
        dx, dy = x - cx, y - cy
        r = math.hypot(dx, dy)
        ang = (math.atan2(dy, dx) + math.pi / 2) % (2 * math.pi)   # 0 at the top, clockwise
        rr = r / R
        if rr > 1.0:
            # corner spandrels: diamond quarries, a different colour in each corner
            key = (int(x >= cx), int(y >= cy))
            a_col, b_col = corners[key]
            s = 0.075 * h
            p, q = (x + y) / s, (x - y) / s
            iu, iv = math.floor(p), math.floor(q)
            fu, fv = p - iu, q - iv
            edge = min(fu, 1 - fu, fv, 1 - fv) * s / math.sqrt(2)
            col = pane(glass[a_col if (iu + iv) % 2 else b_col], x, y, iu * 31 + iv)
            col = mix(lead, col, clamp((edge - lw / 2) / px))
            # the stone frame of the circle
            ring = abs(r - R * 1.025) - 0.028 * R
            stone_col = scale(stone, 0.85 + 0.25 * noise(x / (6.0 * u), y / (6.0 * u)))
            col = mix(col, stone_col, clamp(0.5 - ring / px))
            # the outer border of the panel
            border = min(x, w - x, y, h - y) - 0.022 * h
            return mix(stone_col, col, clamp(border / px + 0.5))
        sector = ang / (2 * math.pi)
        if rr < 0.16:
            # the centre: a six-petalled flower on gold
            k = math.cos(3 * ang)
            petal = rr / 0.16 < 0.35 + 0.55 * abs(k)
            col = pane(glass["ruby"] if petal else glass["gold"], x, y, 1 if petal else 2)
            if rr < 0.045:
                col = pane(glass["emerald"], x, y, 3)
            d = abs(rr / 0.16 - (0.35 + 0.55 * abs(k))) * 0.16 * R
            col = mix(lead, col, clamp((d - lw / 2) / px))
            d = abs(r - 0.045 * R)
            col = mix(lead, col, clamp((d - lw / 2) / px))
            d = abs(r - 0.16 * R) - lw * 0.6
            return mix(stone, col, clamp(d / px))
        if rr < 0.52:
            # eight lancet petals on a night-blue ground
            n8 = 8
            i = int(sector * n8) % n8
            local = (sector * n8 - i - 0.5)   # -0.5 .. 0.5 across the sector
            t = (rr - 0.16) / 0.36
            half = 0.42 * math.sin(math.pi * clamp(t) ** 0.85)
            d_in = (half - abs(local)) * (2 * math.pi * r / n8)
            if d_in > 0:
                col = pane(glass[petals[i]], x, y, 10 + i)
                # a pale vein down the middle
                vein = abs(local) * (2 * math.pi * r / n8)
                col = mix(mix(col, (255, 240, 200), 0.35), col, clamp((vein - lw * 0.6) / px))
            else:
                col = pane(glass["night"], x, y, 20 + i)
                # stars in the ground
                sx = (x / (0.035 * h)) % 1 - 0.5
                sy = (y / (0.035 * h)) % 1 - 0.5
                if math.hypot(sx, sy) < 0.12:
                    col = pane(glass["gold"], x, y, 5)
            col = mix(lead, col, clamp((abs(d_in) - lw / 2) / px))
            d = abs(r - 0.52 * R) - lw * 0.9
            return mix(stone, col, clamp(d / px))
        if rr < 0.84:
            # sixteen round medallions between stone spokes
            n16 = 16
            i = int(sector * n16) % n16
            local = (sector * n16 - i - 0.5) * (2 * math.pi * r / n16)
            mr = 0.68 * R
            mcx = cx + mr * math.sin((i + 0.5) * 2 * math.pi / n16)
            mcy = cy - mr * math.cos((i + 0.5) * 2 * math.pi / n16)
            dm = math.hypot(x - mcx, y - mcy)
            rad = 0.12 * R
            if dm < rad:
                # a quatrefoil in each medallion
                a4 = math.atan2(y - mcy, x - mcx)
                foil = dm / rad < 0.55 + 0.3 * abs(math.cos(2 * a4))
                col = pane(glass[ring2[i % 8]] if foil else glass["night"], x, y, 40 + i)
                d = abs(dm / rad - (0.55 + 0.3 * abs(math.cos(2 * a4)))) * rad
                col = mix(lead, col, clamp((d - lw / 2) / px))
            else:
                col = pane(glass[ring2[(i + 3) % 8]], x, y, 60 + i)
                col = mix(col, (255, 255, 255), 0.15)
            d = abs(dm - rad)
            col = mix(lead, col, clamp((d - lw / 2) / px))
            spoke = abs(abs(local) - (math.pi * r / n16)) - lw * 0.8
            col = mix(stone, col, clamp(spoke / px + 0.5))
            d = abs(r - 0.84 * R) - lw * 0.9
            return mix(stone, col, clamp(d / px))
        # the outer ring: 48 small panes, a rainbow all the way round
        n48 = 48
        i = int(sector * n48) % n48
        col = pane(hsv(i / n48, 0.85, 0.9), x, y, 80 + i)
        local = (sector * n48 - i) * (2 * math.pi * r / n48)
        d = min(local, 2 * math.pi * r / n48 - local)
        col = mix(lead, col, clamp((d - lw / 2) / px))
        d = abs(r - R) - lw
        return mix(stone, col, clamp(d / px))

    c.fill(fn)
    return c


# ---------------------------------------------------------------------------------------------
# 4. Hot-air balloons over fields

def _balloon(c, cx, cy, r, colours, gores=12, light=(-0.5, -0.6), board_pixel=1.0):
    """A balloon whose envelope is centred at (cx, cy) with radius r; the basket hangs below."""
    def half_width(v):   # v: rows below the centre, in radii
        if v <= 0.5:
            return math.sqrt(max(0.0, 1 - v * v))
        if v <= 1.32:
            t = (v - 0.5) / 0.82
            return 0.866 * (1 - t) ** 1.15 + 0.16 * t
        return 0.0

    lx, ly = light
    ln = math.hypot(lx, ly, 0.6)
    lx, ly, lz = lx / ln, ly / ln, 0.6 / ln

    def envelope(x, y):
        u, v = (x - cx) / r, (y - cy) / r
        if v < -1.0 or v > 1.32:
            return None
        hw = half_width(v)
        if hw <= 0:
            return None
        a = coverage((abs(u) - hw) * r, board_pixel)
        if v < 0:
            a = coverage((math.hypot(u, v) - 1.0) * r, board_pixel)
        if a <= 0:
            return None
        s = clamp(u / hw, -1.0, 1.0)
        theta = math.asin(s)   # around the balloon
        g = int((theta / math.pi + 0.5) * gores * 0.5)
        col = colours[g % len(colours)]
        # a seam between gores
        frac = (theta / math.pi + 0.5) * gores * 0.5 % 1
        seam = min(frac, 1 - frac) / (gores * 0.5) * math.pi * hw * r * math.cos(theta)
        # light on a sphere-ish surface
        nz = math.sqrt(max(0.0, 1 - s * s))
        ny = clamp(v if v < 0.5 else 0.3, -1, 1)
        n = (s * math.sqrt(max(0.0, 1 - ny * ny)), ny, nz * math.sqrt(max(0.0, 1 - ny * ny)))
        lam = max(0.0, n[0] * lx + n[1] * ly + n[2] * lz)
        shade = 0.45 + 0.65 * lam
        col = scale(col, shade)
        spec = lam ** 24 * 0.5
        col = mix(col, (255, 255, 255), spec)
        if seam < 0.7:
            col = scale(col, 0.8)
        return (a, col)
    c.paint(envelope, cx - r - 1, cy - r - 1, cx + r + 1, cy + 1.35 * r)
    # the mouth, the ropes and the basket
    rect(c, cx - 0.16 * r, cy + 1.28 * r, cx + 0.16 * r, cy + 1.38 * r, (60, 40, 30))
    for k in (-1, 1):
        line(c, cx + k * 0.15 * r, cy + 1.36 * r, cx + k * 0.12 * r, cy + 1.62 * r, max(0.8 * board_pixel, 0.015 * r), (70, 56, 44))
    rect(c, cx - 0.14 * r, cy + 1.60 * r, cx + 0.14 * r, cy + 1.82 * r,
         lambda x, y: mix((156, 104, 56), (110, 70, 36), (int((x - cx) / max(1.0 * board_pixel, 0.05 * r)) % 2) * 0.5))


def balloons(w, h):
    c = Canvas(w, h, board_aligned=True)
    u = h / 240.0
    noise = Noise(44)
    horizon = 0.74 * h
    c.fill(lambda x, y: gradient([(0.0, (40, 110, 206)), (0.55, (110, 170, 230)), (1.0, (204, 226, 240))],
                                 y / horizon), (0, 0, w, int(horizon) + 1))
    for cx, cy, rx, ry, s in ((0.12, 0.14, 0.12, 0.05, 3), (0.52, 0.08, 0.09, 0.035, 5),
                              (0.84, 0.36, 0.14, 0.05, 7), (0.40, 0.50, 0.10, 0.035, 9)):
        _cumulus(c, noise, cx * w, cy * h, rx * w, ry * h, seed=s)

    # hills and a patchwork of fields below
    def hills(x, y):
        top = horizon - 0.03 * h * (1 + math.sin(x / w * 6.0 + 1.0)) - 0.012 * h * math.sin(x / w * 17.0)
        a = clamp((y - top) / u + 0.5)
        return (a, mix((110, 150, 170), (90, 130, 140), noise(x / (30.0 * u), y / (30.0 * u)))) if a > 0 else None
    c.paint(hills, 0, horizon - 0.08 * h, w, horizon + 2)
    field_colours = [(120, 170, 70), (190, 190, 80), (90, 140, 60), (214, 180, 96), (150, 180, 80),
                     (70, 120, 60), (200, 160, 70), (130, 160, 60)]

    def fields(x, y):
        depth = (y - horizon) / (h - horizon)   # 0 far, 1 near
        persp = 0.15 + 0.85 * depth
        across = (x - 0.5 * w) / (w * persp) + 10
        v = math.log(1 + 6 * depth) * 3.2
        iu, iv = math.floor(across * 1.3 + v * 0.35), math.floor(v)
        col = field_colours[(iu * 5 + iv * 3) % len(field_colours)]
        fu, fv = (across * 1.3 + v * 0.35) % 1, v % 1
        # furrows and hedges
        stripes = 0.92 + 0.08 * math.sin((fu * 40 + iv) * (1 + (iu % 2)))
        col = scale(col, stripes * (0.85 + 0.25 * noise.fbm(x / (18.0 * u), y / (18.0 * u), 2)))
        hedge = min(fu, 1 - fu) * w * persp / 1.3 < (2.0 + 2 * depth) * u or min(fv, 1 - fv) * 60 * (0.3 + depth) < 1.0
        if hedge:
            col = (46, 78, 40)
        # haze in the distance
        return mix(col, (170, 196, 210), (1 - depth) ** 3 * 0.7)
    c.fill(fields, (0, int(horizon) + 1, w, h))
    # a winding river
    def river(x, y):
        depth = (y - horizon) / (h - horizon)
        centre = w * (0.62 + 0.16 * math.sin(depth * 5.0 + 0.6) * depth)
        half = (0.004 + 0.05 * depth) * w
        a = coverage(abs(x - centre) - half, u)
        return (a, mix((150, 190, 220), (70, 120, 180), depth)) if a > 0 else None
    c.paint(river, 0, horizon + 1, w, h)
    # trees dotted about
    rng = Random(3)
    for i in range(70):
        depth = rng.next() ** 0.7
        y = horizon + depth * (h - horizon)
        x = rng.uniform(0, 1) * w
        rad = (0.003 + 0.016 * depth) * w
        ellipse(c, x, y - rad * 0.8, rad, rad * 1.1,
                lambda px, py, u, v: mix((70, 120, 50), (30, 64, 30), clamp(0.5 + 0.5 * (u + v) / 1.4)))

    # the balloons, far ones first
    _balloon(c, 0.12 * w, 0.62 * h, 0.030 * h, [(190, 60, 160), (246, 190, 220)], board_pixel=u)
    _balloon(c, 0.57 * w, 0.56 * h, 0.050 * h, [hsv(i / 6, 0.85, 0.95) for i in range(6)], gores=12, board_pixel=u)
    _balloon(c, 0.86 * w, 0.50 * h, 0.065 * h, [(40, 160, 80), (250, 214, 60)], gores=10, board_pixel=u)
    _balloon(c, 0.72 * w, 0.20 * h, 0.110 * h, [(30, 80, 180), (246, 246, 240), (30, 80, 180), (210, 40, 40)],
             gores=12, board_pixel=u)
    _balloon(c, 0.30 * w, 0.34 * h, 0.175 * h, [(220, 40, 40), (250, 180, 40), (246, 120, 30), (250, 220, 80)],
             gores=14, board_pixel=u)
    return c


# ---------------------------------------------------------------------------------------------
# 5. A flower garden

def garden(w, h):
    # A garden is wider than the board: drawn at 3:2 whatever the canvas's shape, so at the
    # board's 4:3 it comes out squeezed as the board squeezes the shipped 3:2 picture.
    c = Canvas(w, h, scene_width=1.5 * h, board_aligned=True)
    w = 1.5 * h
    u = h / 240.0
    noise = Noise(55)
    rng = Random(19)
    hedge_top, hedge_bottom = 0.24 * h, 0.40 * h

    c.fill(lambda x, y: gradient([(0.0, (70, 140, 220)), (1.0, (190, 220, 240))], y / hedge_bottom),
           (0, 0, w, int(hedge_bottom) + 1))
    _cumulus(c, noise, 0.55 * w, 0.08 * h, 0.10 * w, 0.04 * h, seed=4)
    _cumulus(c, noise, 0.86 * w, 0.13 * h, 0.08 * w, 0.035 * h, seed=6)

    # a tree on the left whose crown fills the corner
    rect(c, 0.12 * w, 0.10 * h, 0.15 * w, hedge_top + 0.02 * h, (92, 64, 44))
    def crown(x, y):
        d = math.hypot((x - 0.12 * w) / (0.19 * w), (y - 0.06 * h) / (0.20 * h))
        n = noise.fbm(x / (0.02 * w), y / (0.02 * w), 4)
        a = smoothstep(0.0, 0.08, 1.05 - d + (n - 0.5) * 0.5)
        if a <= 0:
            return None
        light = clamp(0.6 - (y - 0.0 * h) / (0.35 * h) + (n - 0.5))
        return (a, mix((28, 74, 36), (106, 160, 64), light))
    c.paint(crown, 0, 0, 0.36 * w, 0.30 * h)

    # the hedge with an arch in the middle, and the lawn seen through it
    ax0, ax1 = 0.42 * w, 0.58 * w
    def hedge(x, y):
        top = hedge_top + 0.01 * h * math.sin(x / w * 30) + 0.005 * h * noise(x / (6.0 * u), 1.0)
        a = clamp((y - top) / u + 0.5)
        if a <= 0:
            return None
        # the opening under the arch
        arch_r = (ax1 - ax0) / 2
        acx, acy = (ax0 + ax1) / 2, hedge_top + 0.06 * h
        opening = (abs(x - acx) < arch_r and y > acy) or math.hypot(x - acx, y - acy) < arch_r
        if opening:
            depth = (y - acy) / (hedge_bottom - acy)
            return (a, mix((150, 196, 120), (110, 170, 80), clamp(depth)))
        n = noise.fbm(x / (0.012 * w), y / (0.012 * w), 4)
        return (a, mix((24, 70, 34), (76, 130, 58), n))
    c.paint(hedge, 0, hedge_top - 0.02 * h, w, hedge_bottom + 1)
    # a white arbour over the opening, with roses
    acx, acy, arch_r = (ax0 + ax1) / 2, hedge_top + 0.06 * h, (ax1 - ax0) / 2
    def arbour(x, y):
        d = abs(math.hypot(x - acx, y - acy) - arch_r * 1.02) if y < acy else min(abs(x - ax0 + 0.01 * w), abs(x - ax1 - 0.01 * w))
        a = coverage(d - 0.008 * w, u)
        return (a, (246, 244, 236)) if a > 0 else None
    c.paint(arbour, ax0 - 0.03 * w, acy - arch_r * 1.1, ax1 + 0.03 * w, hedge_bottom + 0.02 * h)
    for i in range(26):
        t = rng.uniform(math.pi * 0.9, math.pi * 2.1)
        rx = acx + math.cos(t) * arch_r * 1.02 + rng.uniform(-0.01, 0.01) * w
        ry = acy + math.sin(t) * arch_r * 1.02 if math.sin(t) < 0 else acy + rng.uniform(0, 0.1) * h
        if math.sin(t) >= 0:
            rx = ax0 - 0.01 * w if rng.next() < 0.5 else ax1 + 0.01 * w
        ellipse(c, rx, ry, 0.009 * w, 0.009 * w, lambda px, py, u, v: mix((250, 150, 180), (200, 40, 90),
                                                                            clamp(0.5 + 0.5 * math.hypot(u, v))))

    # the lawn and the gravel path towards the arch
    def lawn(x, y):
        n = noise.fbm(x / (0.01 * w), y / (0.004 * w), 3)
        depth = (y - hedge_bottom) / (h - hedge_bottom)
        col = mix((84, 150, 60), (60, 124, 44), n)
        half = (0.035 + 0.17 * depth) * w
        centre = 0.5 * w + 0.04 * w * math.sin(depth * 3.0)
        d = abs(x - centre) - half
        if d < u:
            pebble = noise(x / (0.004 * w + 3 * depth * u), y / (0.003 * w + 2 * depth * u))
            gravel = mix((214, 196, 160), (170, 150, 120), pebble)
            col = mix(gravel, col, clamp(d / u + 0.5))
            if -0.012 * w < d < 0:   # a stone edging
                col = mix(col, (150, 146, 140), 0.6)
        return col
    c.fill(lawn, (0, int(hedge_bottom), w, h))

    def flower_bed(x0, x1, y0, y1, count, draw, seed):
        r = Random(seed)
        items = []
        for i in range(count):
            y = y0 + (y1 - y0) * r.next() ** 0.8
            t = (y - hedge_bottom) / (h - hedge_bottom)
            # stay clear of the path
            centre = 0.5 * w + 0.04 * w * math.sin(t * 3.0)
            half = (0.035 + 0.17 * t) * w + 0.015 * w
            x = r.uniform(x0, x1)
            if abs(x - centre) < half:
                continue
            items.append((y, x, t, r.next()))
        for y, x, t, k in sorted(items):
            draw(x, y, 0.35 + 1.0 * t, k)

    def tulip(x, y, s, k):
        stem_h = 0.06 * h * s
        line(c, x, y, x + 0.004 * w * s * (k - 0.5), y - stem_h, max(1.0 * u, 0.003 * w * s), (46, 110, 40))
        polygon(c, [(x, y - stem_h * 0.1), (x - 0.012 * w * s, y - stem_h * 0.6), (x - 0.002 * w * s, y - stem_h * 0.3)],
                (70, 140, 56))
        col = [(214, 30, 46), (240, 70, 60), (250, 200, 50), (230, 60, 120)][int(k * 4)]
        tx, ty = x + 0.004 * w * s * (k - 0.5), y - stem_h
        ellipse(c, tx, ty, 0.011 * w * s, 0.017 * w * s,
                lambda px, py, u, v, col=col: scale(col, 1.15 - 0.4 * clamp(0.5 + 0.5 * (u + v))))
        polygon(c, [(tx - 0.011 * w * s, ty - 0.004 * w * s), (tx - 0.006 * w * s, ty - 0.02 * w * s),
                    (tx, ty - 0.008 * w * s), (tx + 0.006 * w * s, ty - 0.02 * w * s), (tx + 0.011 * w * s, ty - 0.004 * w * s)],
                scale(col, 0.95))

    def lavender(x, y, s, k):
        stem_h = 0.07 * h * s * (0.8 + 0.4 * k)
        lean = 0.01 * w * s * (k - 0.5)
        line(c, x, y, x + lean, y - stem_h, max(1.0 * u, 0.002 * w * s), (90, 130, 80))
        for j in range(7):
            t = 0.55 + 0.45 * j / 6
            bx, by = x + lean * t, y - stem_h * t
            ellipse(c, bx, by, 0.0055 * w * s, 0.008 * w * s,
                    lambda px, py, u, v, j=j: mix((150, 110, 220), (90, 50, 160), clamp(0.5 + 0.5 * v + 0.05 * j)))

    def flower(x, y, s, k, petal, centre, n, size):
        rr = size * w * s
        line(c, x, y, x, y - 0.05 * h * s, max(1.0 * u, 0.003 * w * s), (50, 110, 40))
        fy = y - 0.05 * h * s
        for i in range(n):
            a = 2 * math.pi * (i + k) / n
            ellipse(c, x + math.cos(a) * rr * 0.6, fy + math.sin(a) * rr * 0.6, rr * 0.42, rr * 0.42,
                    lambda px, py, u, v: scale(petal, 1.05 - 0.25 * clamp(math.hypot(u, v))))
        ellipse(c, x, fy, rr * 0.38, rr * 0.38, lambda px, py, u, v: scale(centre, 1.1 - 0.4 * clamp(0.5 + 0.5 * (u + v))))

    sunflower = lambda x, y, s, k: flower(x, y, s, k, (250, 200, 30), (110, 60, 20), 12, 0.030)
    daisy = lambda x, y, s, k: flower(x, y, s, k, (250, 250, 246) if k < 0.5 else (246, 160, 200), (244, 200, 40), 10,
                                      0.020)
    flower_bed(0.0, 0.5 * w, hedge_bottom + 0.01 * h, 0.68 * h, 170, tulip, 1)
    flower_bed(0.5 * w, w, hedge_bottom + 0.01 * h, 0.68 * h, 260, lavender, 2)
    flower_bed(0.0, 0.5 * w, 0.64 * h, 1.06 * h, 40, sunflower, 3)
    flower_bed(0.5 * w, w, 0.64 * h, 1.06 * h, 70, daisy, 4)

    # a butterfly over the path
    bx, by, bs = 0.53 * w, 0.56 * h, 0.018 * w
    for sgn in (-1, 1):
        ellipse(c, bx + sgn * bs * 0.6, by - bs * 0.3, bs * 0.6, bs * 0.5, (244, 130, 30))
        ellipse(c, bx + sgn * bs * 0.5, by + bs * 0.35, bs * 0.4, bs * 0.35, (230, 100, 20))
        ellipse(c, bx + sgn * bs * 0.75, by - bs * 0.4, bs * 0.15, bs * 0.13, (30, 20, 20))
    line(c, bx, by - bs * 0.6, bx, by + bs * 0.6, max(1.0 * u, bs * 0.18), (30, 20, 20))
    return c


# ---------------------------------------------------------------------------------------------
# The splash picture: the title beside a puzzle of the sunset picture being solved. The band
# along the bottom stays dark, for the white copyright line that the window writes there.

SPLASH_SIZE = (617, 231)
COPYRIGHT_BOX = (160, 200, 452, 214)   # left, top, right, bottom of the window's copyright line


def splash():
    w, h = SPLASH_SIZE
    c = Canvas(w, h)
    noise = Noise(77)

    def background(x, y):
        col = gradient([(0.0, (26, 30, 74)), (0.55, (22, 22, 56)), (1.0, (12, 12, 30))], y / h)
        glow = math.exp(-(((x - 0.62 * w) / (0.45 * w)) ** 2 + ((y - 0.30 * h) / (0.45 * h)) ** 2))
        col = mix(col, (86, 52, 120), 0.55 * glow)
        return scale(col, 0.94 + 0.08 * noise.fbm(x / 40.0, y / 40.0, 3))
    c.fill(background)
    # soft lights behind the title
    rng = Random(5)
    for i in range(16):
        bx, by = rng.uniform(0.36, 1.0) * w, rng.uniform(0.02, 0.62) * h
        br = rng.uniform(6, 20)
        col = rng.choice([(255, 190, 110), (250, 140, 150), (150, 170, 255), (255, 230, 160)])
        ellipse(c, bx, by, br, br, lambda x, y, u, v, col=col: col, alpha=0.06 + 0.06 * rng.next())

    # the puzzle: the sunset in 3 x 3 tiles, the last one out and its neighbour sliding over
    bw, bh = 171, 128
    ox, oy = 24, 28
    picture = sunset(bw * 2, bh * 2).downsample(2)
    gap = 2
    tw, th = (bw - 2 * gap) / 3, (bh - 2 * gap) / 3
    rect(c, ox - 6, oy - 6, ox + bw + 6, oy + bh + 6, (10, 10, 22), 0.55)
    rect(c, ox - 4, oy - 4, ox + bw + 4, oy + bh + 4, (200, 170, 100))
    rect(c, ox - 2, oy - 2, ox + bw + 2, oy + bh + 2, (20, 18, 34))
    for row in range(3):
        for col in range(3):
            if (col, row) == (2, 2):
                continue
            slide = tw * 0.45 if (col, row) == (1, 2) else 0.0
            x0, y0 = ox + col * (tw + gap), oy + row * (th + gap)
            rect(c, x0 + slide, y0, x0 + slide + tw, y0 + th,
                 lambda x, y, x0=x0, slide=slide: picture.get((x - slide - ox) * picture.w / bw, (y - oy) * picture.h / bh))
    # an arrow under the sliding tile
    ay = oy + bh + 12
    line(c, ox + 1.3 * tw, ay, ox + 2.2 * tw, ay, 2.0, (232, 190, 92))
    polygon(c, [(ox + 2.2 * tw + 7, ay), (ox + 2.2 * tw - 2, ay - 5), (ox + 2.2 * tw - 2, ay + 5)], (232, 190, 92))

    # the title
    title = text_mask("Pictaria", 8, smooth=0.55, bold=0.06, pad=10)
    tx = int(round((222 + w - 14) / 2 - title.w / 2))
    ty = 14
    glow = title.copy().blur(5)
    c.mask(glow, (255, 170, 80), tx, ty)   # a warm halo
    shade = title.copy().blur(2)
    c.mask(shade, (8, 6, 20), tx + 3, ty + 4)
    c.mask(title, lambda x, y: gradient([(0.0, (255, 246, 196)), (0.5, (255, 206, 110)), (1.0, (226, 130, 50))],
                                        (y - ty - title.pad) / 56.0), tx, ty)
    line_y = ty + title.pad + 56 + 14
    sub = text_mask("A Sliding Picture Puzzle", 2, smooth=0.4, pad=3)
    c.mask(sub, (236, 230, 252), int(round((222 + w - 14) / 2 - sub.w / 2)), line_y)
    maker = text_mask("Quillmoor Studios", 1, spacing=1, pad=0)
    c.mask(maker, (232, 190, 92), int(round((222 + w - 14) / 2 - maker.w / 2)), line_y + 34)
    # a thin gold rule above the copyright line
    rule_y = COPYRIGHT_BOX[1] - 11
    def rule(x, y):
        t = abs(x - w / 2) / (0.36 * w)
        return (clamp(1 - t) * 0.8, (232, 190, 92))
    c.paint(rule, 0.1 * w, rule_y, 0.9 * w, rule_y + 1)
    return c

"""The small pictures: tile-number overlays, the maker's logo and the application icon."""
import math

from .raster import Canvas, clamp, coverage, gradient, mix, smoothstep, text_mask

MAGENTA = (255, 0, 255)   # the overlays' transparent colour: never drawn
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)


def overlay(digit):
    """A white digit with a round black outline on pure magenta, trimmed to a one-pixel
    margin. Every pixel is either exactly magenta or part of the opaque digit, so no pink
    fringe shows on a tile; the edge between white and black is smoothed."""
    face = text_mask(digit, 3, smooth=0.5, bold=0.12, pad=4)
    rows = 7 * 3 + 2 * face.pad   # digits have no descender
    outline_radius = 2.2
    r = int(math.ceil(outline_radius))
    solid = [(x, y) for y in range(face.h) for x in range(face.w) if face.a[y * face.w + x] > 0.5]
    inside = set()
    for (x, y) in solid:
        for dy in range(-r, r + 1):
            for dx in range(-r, r + 1):
                if dx * dx + dy * dy <= outline_radius * outline_radius:
                    inside.add((x + dx, y + dy))
    xs = [x for x, _ in inside]
    ys = [y for _, y in inside]
    x0, x1, y0, y1 = min(xs) - 1, max(xs) + 2, min(ys) - 1, min(rows, max(ys) + 2)
    width, height = x1 - x0, y1 - y0
    pixels = []
    for y in range(y0, y1):
        row = []
        for x in range(x0, x1):
            if (x, y) in inside:
                a = face.at(x, y)
                row.append(tuple(int(round(v)) for v in mix(BLACK, WHITE, a)))
            else:
                row.append(MAGENTA)
        pixels.append(row)
    return width, height, pixels


def _quill(c, cx, cy, size, ink=(24, 28, 60), vane=(70, 120, 190), edge=(30, 60, 130)):
    """A feather quill leaning to the right: a curved vane along a shaft, with a nib."""
    angle = math.radians(-50)
    ca, sa = math.cos(angle), math.sin(angle)
    length = size

    def local(x, y):
        dx, dy = x - cx, y - cy
        return dx * ca + dy * sa, -dx * sa + dy * ca   # u along the shaft, v across

    def fn(x, y):
        u, v = local(x, y)
        t = u / length + 0.5   # 0 at the nib, 1 at the tip
        bend = 0.10 * length * math.sin(math.pi * clamp(t))
        v -= bend
        out = None
        if 0.18 <= t <= 1.0:
            half = 0.2 * length * math.sin(math.pi * clamp((t - 0.18) / 0.82) ** 0.7) ** 0.6
            off = v + 0.03 * length   # the vane is wider on one side
            d = abs(off) - half
            a = coverage(d)
            if a > 0:
                # barbs: faint slanted lines
                barb = 0.5 + 0.5 * math.sin((u * 1.6 + abs(off) * 1.2) * 2.2)
                col = mix(vane, edge, 0.25 * barb + 0.5 * smoothstep(0.6, 1.0, abs(off) / max(half, 1e-3)))
                out = (a, col)
        # shaft
        if -0.02 <= t <= 1.02:
            d = abs(v) - max(0.35, 0.9 * (1 - t))
            a = coverage(d)
            if a > 0 and (out is None or out[0] < 1 or abs(v) < 0.8):
                out = (a if out is None else max(a, out[0]), ink)
        # the nib
        if -0.10 <= t < 0.08:
            half = 1.1 * (t + 0.10) / 0.18
            a = coverage(abs(v) - half)
            if a > 0:
                out = (a, ink)
        return out

    r = size * 0.75
    c.paint(fn, cx - r, cy - r, cx + r, cy + r)


def logo():
    """146 x 46, the maker's name beside a quill on a navy badge with a gold rule."""
    w, h = 146, 46
    silver = (192, 192, 192)
    navy_top, navy_bottom = (38, 52, 112), (18, 26, 64)
    gold = (232, 190, 92)
    c = Canvas(w, h, silver)
    radius = 7.0

    def badge(x, y):
        # rounded rectangle over the whole picture, less a 1-pixel margin
        qx = max(abs(x - w / 2) - (w / 2 - 1 - radius), 0.0)
        qy = max(abs(y - h / 2) - (h / 2 - 1 - radius), 0.0)
        d = math.hypot(qx, qy) - radius
        a = coverage(d)
        if a <= 0:
            return None
        col = mix(navy_top, navy_bottom, y / h)
        rim = clamp(-d - 1.2)   # a gold rim just inside the edge
        col = mix(gold, col, rim)
        return (a, col)

    c.paint(badge, 0, 0, w, h)

    # emblem: a cream disc with the quill
    ecx, ecy, er = 23.0, 23.0, 17.0
    c.paint(lambda x, y: (coverage(math.hypot(x - ecx, y - ecy) - er),
                          mix((250, 236, 200), (222, 196, 140), (y - ecy + er) / (2 * er))), 5, 5, 41, 41)
    c.paint(lambda x, y: (coverage(abs(math.hypot(x - ecx, y - ecy) - er + 0.6) - 0.7), gold), 5, 5, 41, 41)
    _quill(c, ecx + 1, ecy - 1, 30)

    # the name: "Quillmoor" large, "STUDIOS" small and spaced, both centred on the right
    name = text_mask("Quillmoor", 2, pad=2)
    right_centre = (44 + w - 4) / 2
    nx = int(round(right_centre - name.w / 2))
    c.mask(name, lambda x, y: (14, 18, 40), nx + 1, 4 + 1)      # shadow
    c.mask(name, lambda x, y: mix((255, 250, 235), (238, 220, 170), (y - 6) / 14), nx, 4)
    studios = text_mask("STUDIOS", 1, spacing=3, pad=0)
    sx = int(round(right_centre - studios.w / 2))
    c.mask(studios, gold, sx, 31)
    # a gold rule each side of STUDIOS
    for x0, x1 in ((nx + 4, sx - 4), (sx + studios.w + 3, nx + name.w - 4)):
        c.paint(lambda x, y: (1.0, gold), x0, 34, x1, 35)
    return c


# ---------------------------------------------------------------------------------------------
# The application icon: a framed 3 x 3 puzzle of a sunset whose bottom-right tile is out.

ICON_PALETTE = [
    (0, 0, 0), (26, 30, 60), (58, 44, 96), (118, 62, 120),
    (214, 92, 96), (248, 150, 70), (255, 214, 110), (255, 246, 210),
    (36, 84, 56), (64, 140, 72), (140, 196, 96), (44, 96, 170),
    (120, 180, 230), (255, 255, 255), (176, 176, 184), (96, 96, 110),
]


def icon_rgba(size):
    """The icon in full colour as (r, g, b, alpha) tuples, for any size."""
    k = size / 32.0
    frame = (26, 30, 60)
    pixels = []
    gap = max(1.0, 1.0 * k)
    inner0, inner1 = 2.5 * k, size - 2.5 * k
    cell = (inner1 - inner0 - 2 * gap) / 3

    def picture(u, v):
        # u, v in 0..1 over the whole puzzle picture
        sky = [(0.0, (58, 44, 96)), (0.35, (214, 92, 96)), (0.55, (255, 190, 100))]
        if v < 0.55:
            col = gradient(sky, v)
        else:
            col = (44, 96, 170) if v > 0.78 else (64, 140, 72)
        hill = 0.58 - 0.10 * math.sin(u * 3.0 + 0.5)
        if 0.42 < v < 0.78 and v > hill:
            col = (64, 140, 72) if v > hill + 0.06 else (36, 84, 56)
        if math.hypot(u - 0.66, v - 0.36) < 0.14:
            col = (255, 246, 210)
        if v > 0.78:
            col = (44, 96, 170) if int(v * 40 + u * 3) % 4 else (120, 180, 230)
        return col

    for y in range(size):
        for x in range(size):
            px, py = x + 0.5, y + 0.5
            # rounded outer frame
            r = 4.0 * k
            qx = max(abs(px - size / 2) - (size / 2 - r), 0.0)
            qy = max(abs(py - size / 2) - (size / 2 - r), 0.0)
            d = math.hypot(qx, qy) - r
            alpha = coverage(d)
            col = frame
            if inner0 <= px < inner1 and inner0 <= py < inner1:
                fx, fy = (px - inner0) / (cell + gap), (py - inner0) / (cell + gap)
                cx, cy = min(2, int(fx)), min(2, int(fy))
                in_cell = (px - inner0) - cx * (cell + gap) < cell and (py - inner0) - cy * (cell + gap) < cell
                if in_cell:
                    if (cx, cy) == (2, 2):
                        col = (176, 176, 184)
                    else:
                        col = picture((px - inner0) / (inner1 - inner0), (py - inner0) / (inner1 - inner0))
            pixels.append((col[0], col[1], col[2], alpha))
    return pixels


def icon_indexed(size):
    """The icon in the 16-colour palette: (indices, opaque) per pixel."""
    indices, opaque = [], []
    for r, g, b, a in icon_rgba(size):
        best = min(range(16), key=lambda i: (ICON_PALETTE[i][0] - r) ** 2 * 3 + (ICON_PALETTE[i][1] - g) ** 2 * 4
                   + (ICON_PALETTE[i][2] - b) ** 2 * 2)
        indices.append(best)
        opaque.append(a >= 0.5)
    return indices, opaque


def icon_rgba_smooth(size, factor=4):
    """The icon drawn factor times larger and averaged down: smooth edges for large sizes."""
    big = icon_rgba(size * factor)
    out = []
    n = factor * factor
    for y in range(size):
        for x in range(size):
            r = g = b = a = 0.0
            for yy in range(y * factor, (y + 1) * factor):
                for xx in range(x * factor, (x + 1) * factor):
                    pr, pg, pb, pa = big[yy * size * factor + xx]
                    r += pr * pa
                    g += pg * pa
                    b += pb * pa
                    a += pa
            out.append((r / a, g / a, b / a, a / n) if a > 0 else (0.0, 0.0, 0.0, 0.0))
    return out

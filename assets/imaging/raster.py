"""A small float canvas with blending, value noise, colour helpers and a pixel font."""
import math

BOARD = (321, 240)   # the game's board, which samples every picture to this size


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def smoothstep(e0, e1, x):
    t = clamp((x - e0) / (e1 - e0))
    return t * t * (3 - 2 * t)


def mix(a, b, t):
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t)


def scale(c, k):
    return (c[0] * k, c[1] * k, c[2] * k)


def gradient(stops, t):
    """Colour at t along [(t0, colour0), (t1, colour1), ...], t0 < t1 < ..."""
    if t <= stops[0][0]:
        return stops[0][1]
    for (t0, c0), (t1, c1) in zip(stops, stops[1:]):
        if t <= t1:
            return mix(c0, c1, smoothstep(0.0, 1.0, (t - t0) / (t1 - t0)) * 0.35 + 0.65 * (t - t0) / (t1 - t0))
    return stops[-1][1]


def hsv(h, s, v):
    """Hue in turns, saturation and value 0..1, to a 0..255 colour."""
    h = (h % 1.0) * 6
    i = int(h)
    f = h - i
    p, q, t = v * (1 - s), v * (1 - s * f), v * (1 - s * (1 - f))
    r, g, b = [(v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q)][i % 6]
    return (r * 255, g * 255, b * 255)


def coverage(distance, edge=1.0):
    """How much of a pixel lies inside a shape whose edge is distance pixels away (negative
    inside), the edge smoothed over `edge` pixels."""
    return clamp(0.5 - distance / edge)


class Random:
    """A small deterministic generator, so that the pictures come out the same every run."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF or 1

    def next(self):
        x = self.state
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.state = x
        return x / 4294967296.0

    def uniform(self, a, b):
        return a + (b - a) * self.next()

    def choice(self, items):
        return items[int(self.next() * len(items)) % len(items)]


class Noise:
    """Smooth value noise on a 256 x 256 lattice that wraps around."""

    def __init__(self, seed):
        rng = Random(seed)
        self.table = [rng.next() for _ in range(256 * 256)]

    def __call__(self, x, y):
        xi, yi = math.floor(x), math.floor(y)
        fx, fy = x - xi, y - yi
        fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
        t = self.table
        x0, x1 = xi & 255, (xi + 1) & 255
        y0, y1 = (yi & 255) << 8, ((yi + 1) & 255) << 8
        a = t[y0 | x0] + (t[y0 | x1] - t[y0 | x0]) * fx
        b = t[y1 | x0] + (t[y1 | x1] - t[y1 | x0]) * fx
        return a + (b - a) * fy

    def fbm(self, x, y, octaves=4):
        """Sum of octaves, about 0..1."""
        total, amp, norm = 0.0, 0.5, 0.0
        for _ in range(octaves):
            total += amp * self(x, y)
            norm += amp
            x, y, amp = x * 2.03 + 17.1, y * 2.03 + 5.3, amp * 0.5
        return total / norm


def _board_offset(size, board):
    """Where in its pixel the board's samples of a picture `size` wide want the scene drawn:
    board pixel t takes pixel floor(t * size / board) and stands for the scene at
    (t + 1/2) * size / board."""
    k = size / board
    return sum((t + 0.5) * k - (t * size // board) for t in range(board)) / board


class Canvas:
    """Colour planes of floats 0..255, row by row from the top.

    A scene may be drawn at another width than the canvas's (scene_width): it is then
    stretched or squeezed across to the canvas, as the board stretches a picture of another
    shape, and every drawing function takes and gets x in the scene's pixels.

    Each pixel is drawn from the scene at one point, normally its centre. A puzzle picture's
    canvas (board_aligned) moves those points so that the pixels the board takes from it lie
    where the centres of the board pixels they stand for lie, on average over the board: at
    the board's size and at whole multiples of it exactly (at 642 x 480 one pixel further on
    each way, so every second pixel lies on a board pixel's centre), and half a pixel out at
    most at other sizes. Its shapes' edges are smoothed over one board pixel (edge), not one
    pixel of its own. Then the board shows what drawing the scene at its own size shows, as
    smooth, at a display scale of 1; at 2, where every pixel is shown, the edges look as they do
    at 1 and everything inside them has twice the detail.
    """

    def __init__(self, width, height, colour=(0, 0, 0), scene_width=None, board_aligned=False):
        self.w, self.h = width, height
        self.sx = (scene_width or width) / width
        self.ox = _board_offset(width, BOARD[0]) if board_aligned else 0.5
        self.oy = _board_offset(height, BOARD[1]) if board_aligned else 0.5
        self.edge = height / BOARD[1] if board_aligned else 1.0
        n = width * height
        self.r, self.g, self.b = [float(colour[0])] * n, [float(colour[1])] * n, [float(colour[2])] * n

    def box(self, x0, y0, x1, y1):
        """The canvas pixels that a box of the scene touches."""
        dx, dy = 0.5 - self.ox, 0.5 - self.oy
        return (max(0, int(math.floor(x0 / self.sx + dx))), max(0, int(math.floor(y0 + dy))),
                min(self.w, int(math.ceil(x1 / self.sx + dx))), min(self.h, int(math.ceil(y1 + dy))))

    def fill(self, fn, box=None):
        """Sets every pixel of the box to fn(x, y) at the pixel's centre."""
        x0, y0, x1, y1 = self.box(*box) if box else (0, 0, self.w, self.h)
        r, g, b, sx, ox = self.r, self.g, self.b, self.sx, self.ox
        for y in range(y0, y1):
            o = y * self.w
            cy = y + self.oy
            for x in range(x0, x1):
                c = fn((x + ox) * sx, cy)
                r[o + x], g[o + x], b[o + x] = c
        return self

    def paint(self, fn, x0, y0, x1, y1):
        """Blends fn(x, y) = (alpha, colour) or None over the pixels of a box."""
        x0, y0, x1, y1 = self.box(x0, y0, x1, y1)
        r, g, b, sx, ox = self.r, self.g, self.b, self.sx, self.ox
        for y in range(y0, y1):
            o = y * self.w
            cy = y + self.oy
            for x in range(x0, x1):
                v = fn((x + ox) * sx, cy)
                if v is None:
                    continue
                a, c = v
                if a <= 0.0:
                    continue
                i = o + x
                if a >= 1.0:
                    r[i], g[i], b[i] = c
                else:
                    r[i] += (c[0] - r[i]) * a
                    g[i] += (c[1] - g[i]) * a
                    b[i] += (c[2] - b[i]) * a

    def adjust(self, fn, box=None):
        """Replaces each pixel's colour by fn(x, y, colour)."""
        x0, y0, x1, y1 = self.box(*box) if box else (0, 0, self.w, self.h)
        r, g, b = self.r, self.g, self.b
        for y in range(y0, y1):
            o = y * self.w
            for x in range(x0, x1):
                i = o + x
                r[i], g[i], b[i] = fn((x + self.ox) * self.sx, y + self.oy, (r[i], g[i], b[i]))

    def get(self, x, y):
        """The colour of the pixel whose point is nearest to (x, y) of the scene."""
        x = min(self.w - 1, max(0, int(math.floor(x / self.sx - self.ox + 0.5))))
        y = min(self.h - 1, max(0, int(math.floor(y - self.oy + 0.5))))
        i = y * self.w + x
        return (self.r[i], self.g[i], self.b[i])

    def mask(self, alpha, colour, ox=0, oy=0):
        """Blends one colour (or fn(x, y) giving one) through an alpha Mask placed at (ox, oy)."""
        colour_at = colour if callable(colour) else (lambda x, y: colour)
        def fn(x, y):
            a = alpha.at(int(x) - ox, int(y) - oy)
            return (a, colour_at(x, y)) if a > 0 else None
        self.paint(fn, ox, oy, ox + alpha.w, oy + alpha.h)

    def rgb(self):
        out = bytearray(self.w * self.h * 3)
        for plane, k in ((self.r, 0), (self.g, 1), (self.b, 2)):
            out[k::3] = bytes(0 if v < 0 else 255 if v > 255 else int(v + 0.5) for v in plane)
        return out

    def downsample(self, factor):
        """A new canvas, each pixel the mean of factor x factor pixels of this one."""
        w, h = self.w // factor, self.h // factor
        out = Canvas(w, h)
        k = 1.0 / (factor * factor)
        for src, dst in ((self.r, out.r), (self.g, out.g), (self.b, out.b)):
            for y in range(h):
                for x in range(w):
                    s = 0.0
                    for yy in range(y * factor, y * factor + factor):
                        o = yy * self.w + x * factor
                        s += sum(src[o:o + factor])
                    dst[y * w + x] = s * k
        return out


class Mask:
    """A plane of alpha values 0..1."""

    def __init__(self, width, height):
        self.w, self.h = width, height
        self.a = [0.0] * (width * height)

    def at(self, x, y):
        if 0 <= x < self.w and 0 <= y < self.h:
            return self.a[y * self.w + x]
        return 0.0

    def blur(self, radius):
        """Two passes of a box blur each way: close to a Gaussian."""
        if radius < 1:
            return self
        for _ in range(2):
            for horizontal in (True, False):
                n, m = (self.w, self.h) if horizontal else (self.h, self.w)
                a = self.a
                out = [0.0] * len(a)
                for j in range(m):
                    idx = [(j * self.w + i) if horizontal else (i * self.w + j) for i in range(n)]
                    line = [a[i] for i in idx]
                    prefix = [0.0]
                    for v in line:
                        prefix.append(prefix[-1] + v)
                    for i in range(n):
                        lo, hi = max(0, i - radius), min(n, i + radius + 1)
                        out[idx[i]] = (prefix[hi] - prefix[lo]) / (2 * radius + 1)
                self.a = out
        return self

    def sharpen(self, level=0.5, steepness=4.0):
        """Turns a blurred mask back into a crisp one with a smooth one-pixel edge."""
        self.a = [clamp((v - level) * steepness + 0.5) for v in self.a]
        return self

    def copy(self):
        m = Mask(self.w, self.h)
        m.a = list(self.a)
        return m


# ---------------------------------------------------------------------------------------------
# A pixel font: 5 x 7 cells (some glyphs narrower), two extra rows for descenders.

_GLYPHS = {
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "B": ["####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."],
    "C": [".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."],
    "D": ["####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "F": ["#####", "#....", "#....", "####.", "#....", "#....", "#...."],
    "G": [".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"],
    "H": ["#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "I": ["###", ".#.", ".#.", ".#.", ".#.", ".#.", "###"],
    "J": ["..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."],
    "K": ["#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "M": ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    "N": ["#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "P": ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    "Q": [".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "U": ["#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "V": ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "W": ["#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."],
    "X": ["#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"],
    "Y": ["#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."],
    "Z": ["#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"],
    "a": [".....", ".....", ".###.", "....#", ".####", "#...#", ".####"],
    "b": ["#....", "#....", "#.##.", "##..#", "#...#", "#...#", "####."],
    "c": [".....", ".....", ".###.", "#....", "#....", "#...#", ".###."],
    "d": ["....#", "....#", ".##.#", "#..##", "#...#", "#...#", ".####"],
    "e": [".....", ".....", ".###.", "#...#", "#####", "#....", ".###."],
    "f": ["..##", ".#..", ".#..", "###.", ".#..", ".#..", ".#.."],
    "g": [".....", ".....", ".####", "#...#", "#...#", "#...#", ".####", "....#", ".###."],
    "h": ["#....", "#....", "#.##.", "##..#", "#...#", "#...#", "#...#"],
    "i": [".#.", "...", "##.", ".#.", ".#.", ".#.", "###"],
    "j": ["...#", "....", "..##", "...#", "...#", "...#", "...#", "#..#", ".##."],
    "k": ["#...", "#...", "#..#", "#.#.", "##..", "#.#.", "#..#"],
    "l": ["##.", ".#.", ".#.", ".#.", ".#.", ".#.", "###"],
    "m": [".....", ".....", "##.#.", "#.#.#", "#.#.#", "#.#.#", "#.#.#"],
    "n": [".....", ".....", "#.##.", "##..#", "#...#", "#...#", "#...#"],
    "o": [".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."],
    "p": [".....", ".....", "####.", "#...#", "#...#", "#...#", "####.", "#....", "#...."],
    "q": [".....", ".....", ".####", "#...#", "#...#", "#...#", ".####", "....#", "....#"],
    "r": [".....", ".....", "#.##.", "##..#", "#....", "#....", "#...."],
    "s": [".....", ".....", ".####", "#....", ".###.", "....#", "####."],
    "t": [".#..", ".#..", "###.", ".#..", ".#..", ".#..", "..##"],
    "u": [".....", ".....", "#...#", "#...#", "#...#", "#..##", ".##.#"],
    "v": [".....", ".....", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "w": [".....", ".....", "#...#", "#...#", "#.#.#", "#.#.#", ".#.#."],
    "x": [".....", ".....", "#...#", ".#.#.", "..#..", ".#.#.", "#...#"],
    "y": [".....", ".....", "#...#", "#...#", "#...#", "#...#", ".####", "....#", ".###."],
    "z": [".....", ".....", "#####", "...#.", "..#..", ".#...", "#####"],
    "0": [".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."],
    "1": ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "2": [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"],
    "3": [".###.", "#...#", "....#", "..##.", "....#", "#...#", ".###."],
    "4": ["...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."],
    "5": ["#####", "#....", "####.", "....#", "....#", "#...#", ".###."],
    "6": ["..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."],
    "7": ["#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."],
    "8": [".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."],
    "9": [".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."],
    ".": [".", ".", ".", ".", ".", ".", "#"],
    ",": ["..", "..", "..", "..", "..", ".#", ".#", "#."],
    ":": [".", ".", "#", ".", ".", "#", "."],
    "-": ["...", "...", "...", "###", "...", "...", "..."],
    "'": ["#", "#", ".", ".", ".", ".", "."],
    "!": ["#", "#", "#", "#", "#", ".", "#"],
    "/": ["....#", "...#.", "...#.", "..#..", ".#...", ".#...", "#...."],
    "&": [".##..", "#..#.", "#.#..", ".#...", "#.#.#", "#..#.", ".##.#"],
    "·": [".", ".", ".", "#", ".", ".", "."],
    "©": [".#####.", "#.....#", "#..##.#", "#.#...#", "#..##.#", "#.....#", ".#####."],
}
SPACE = 3


def glyph(ch):
    return _GLYPHS[ch]


def text_width(text, spacing=1):
    total = 0
    for ch in text:
        total += (SPACE if ch == " " else len(_GLYPHS[ch][0])) + spacing
    return max(0, total - spacing)


def text_cells(text, spacing=1):
    """The lit cells of a line of text as (column, row), row 0 at the top of capitals."""
    cells, x = [], 0
    for ch in text:
        if ch == " ":
            x += SPACE + spacing
            continue
        rows = _GLYPHS[ch]
        for r, row in enumerate(rows):
            for c, lit in enumerate(row):
                if lit == "#":
                    cells.append((x + c, r))
        x += len(rows[0]) + spacing
    return cells


def text_mask(text, cell, spacing=1, smooth=0.0, bold=0.0, pad=None):
    """The text drawn with cell x cell pixels per font pixel. smooth > 0 rounds the blocks into
    smooth strokes (a blur of smooth x cell pixels, then a crisp edge again); bold > 0 thickens
    them. pad is the free border around the text (enough for the blur by default)."""
    if pad is None:
        pad = int(math.ceil(smooth * cell * 2)) + 1
    w = text_width(text, spacing) * cell + 2 * pad
    h = 9 * cell + 2 * pad
    m = Mask(w, h)
    for c, r in text_cells(text, spacing):
        for yy in range(r * cell, (r + 1) * cell):
            o = (yy + pad) * w + pad + c * cell
            for xx in range(cell):
                m.a[o + xx] = 1.0
    if smooth > 0:
        radius = max(1, int(round(smooth * cell / 2)))
        m.blur(radius)
        m.sharpen(0.5 - bold, steepness=radius * 2.2)
    m.pad = pad
    return m


# ---------------------------------------------------------------------------------------------
# Shapes, each blended with an anti-aliased edge.

def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy or 1e-9))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def line(c, ax, ay, bx, by, width, colour, alpha=1.0):
    half = width / 2
    colour_at = colour if callable(colour) else (lambda x, y: colour)
    def fn(x, y):
        a = coverage(segment_distance(x, y, ax, ay, bx, by) - half, c.edge) * alpha
        return (a, colour_at(x, y)) if a > 0 else None
    c.paint(fn, min(ax, bx) - half - 1, min(ay, by) - half - 1, max(ax, bx) + half + 1, max(ay, by) + half + 1)


def ellipse(c, cx, cy, rx, ry, colour, alpha=1.0):
    """colour: a colour or fn(x, y, u, v) with u, v the position in the ellipse (-1..1)."""
    colour_at = colour if callable(colour) else (lambda x, y, u, v: colour)
    k = min(rx, ry)
    def fn(x, y):
        u, v = (x - cx) / rx, (y - cy) / ry
        d = (math.sqrt(u * u + v * v) - 1.0) * k
        a = coverage(d, c.edge) * alpha
        return (a, colour_at(x, y, u, v)) if a > 0 else None
    c.paint(fn, cx - rx - 1, cy - ry - 1, cx + rx + 1, cy + ry + 1)


def polygon(c, points, colour, alpha=1.0):
    """A filled polygon (even-odd rule); colour may be fn(x, y)."""
    colour_at = colour if callable(colour) else (lambda x, y: colour)
    edges = list(zip(points, points[1:] + points[:1]))
    def fn(x, y):
        inside = False
        d = 1e9
        for (ax, ay), (bx, by) in edges:
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                inside = not inside
            if d > 1.0:
                d = min(d, segment_distance(x, y, ax, ay, bx, by))
        a = (clamp(0.5 + d / c.edge) if inside else clamp(0.5 - d / c.edge)) * alpha
        return (a, colour_at(x, y)) if a > 0 else None
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    c.paint(fn, min(xs) - 1, min(ys) - 1, max(xs) + 1, max(ys) + 1)


def rect(c, x0, y0, x1, y1, colour, alpha=1.0):
    colour_at = colour if callable(colour) else (lambda x, y: colour)
    def fn(x, y):
        a = clamp(min(x - x0, x1 - x, y - y0, y1 - y) / c.edge + 0.5) * alpha
        return (a, colour_at(x, y)) if a > 0 else None
    c.paint(fn, x0 - 1, y0 - 1, x1 + 1, y1 + 1)

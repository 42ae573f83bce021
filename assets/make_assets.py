#!/usr/bin/env python3
"""Makes the generated files that ship beside the program and inside it:
the nine tile-number overlays, the maker's logo and the application icon.

Run from anywhere: python3 assets/make_assets.py. Needs only Python's standard library.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

MAGENTA = (255, 0, 255)   # left out when the overlays are drawn
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)

# 5 x 7 digits, one string per row, '#' for a lit pixel.
DIGITS = {
    "1": ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "2": [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"],
    "3": [".###.", "#...#", "....#", "..##.", "....#", "#...#", ".###."],
    "4": ["...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."],
    "5": ["#####", "#....", "####.", "....#", "....#", "#...#", ".###."],
    "6": ["..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."],
    "7": ["#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."],
    "8": [".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."],
    "9": [".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."],
}


def write_bmp(path, pixels):
    """Writes rows of (r, g, b) as an uncompressed 24-bit bottom-up Windows bitmap."""
    height, width = len(pixels), len(pixels[0])
    stride = (width * 3 + 3) & ~3
    data = bytearray()
    for row in reversed(pixels):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        data += line + bytes(stride - len(line))
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def overlay(digit, scale=2):
    """A white digit with a black outline on magenta: legible on light and dark tiles."""
    glyph = DIGITS[digit]
    width, height = 5 * scale + 4, 7 * scale + 4
    lit = set()
    for y, row in enumerate(glyph):
        for x, c in enumerate(row):
            if c == "#":
                for dy in range(scale):
                    for dx in range(scale):
                        lit.add((x * scale + dx + 2, y * scale + dy + 2))
    pixels = [[MAGENTA] * width for _ in range(height)]
    for (x, y) in lit:
        for dy in (-1, 0, 1):
            for dx in (-1, 0, 1):
                pixels[y + dy][x + dx] = BLACK
    for (x, y) in lit:
        pixels[y][x] = WHITE
    return pixels


def logo():
    """146 x 46: a band of nine coloured squares, like a solved board seen from afar."""
    width, height = 146, 46
    pixels = [[(0, 0, 128)] * width for _ in range(height)]
    colours = [(230, 80, 60), (240, 170, 40), (250, 230, 90), (90, 190, 90), (60, 160, 200),
               (70, 90, 200), (150, 80, 190), (220, 110, 170), (255, 255, 255)]
    for i, colour in enumerate(colours):
        left = 5 + i * 15
        for y in range(16, 30):
            for x in range(left, left + 12):
                pixels[y][x] = colour
    return pixels


def icon_image(size):
    """A 3 x 3 grid with the bottom-right cell empty."""
    colours = [(230, 80, 60), (240, 170, 40), (90, 190, 90), (60, 160, 200), (150, 80, 190),
               (250, 230, 90), (70, 90, 200), (220, 110, 170), (192, 192, 192)]
    cell = size // 3
    pixels = [[(192, 192, 192)] * size for _ in range(size)]
    for y in range(size):
        for x in range(size):
            c, r = min(x // cell, 2), min(y // cell, 2)
            inner = x % cell not in (0,) and y % cell not in (0,)
            if inner:
                pixels[y][x] = colours[r * 3 + c]
    return pixels


def write_ico(path, images):
    """A Windows icon file holding 32-bit images."""
    entries, blobs = b"", b""
    offset = 6 + 16 * len(images)
    for pixels in images:
        size = len(pixels)
        xor = bytearray()
        for row in reversed(pixels):
            for r, g, b in row:
                xor += bytes((b, g, r, 255))
        mask_stride = ((size + 31) // 32) * 4
        blob = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
        blob += xor + bytes(mask_stride * size)
        entries += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(blob), offset)
        blobs += blob
        offset += len(blob)
    with open(path, "wb") as f:
        f.write(struct.pack("<HHH", 0, 1, len(images)) + entries + blobs)


def main():
    numbers = os.path.join(HERE, "Images", "Numbers")
    os.makedirs(numbers, exist_ok=True)
    for digit in DIGITS:
        write_bmp(os.path.join(numbers, digit + ".bmp"), overlay(digit))
    write_bmp(os.path.join(HERE, "logo.bmp"), logo())
    write_ico(os.path.join(HERE, "MAINICON.ico"), [icon_image(32), icon_image(16)])


if __name__ == "__main__":
    main()

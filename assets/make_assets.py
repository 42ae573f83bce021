#!/usr/bin/env python3
"""Makes every generated picture that ships beside the program or inside it:

  Images/            the five puzzle pictures (drawn here, in mixed formats, 642 x 480 or more)
  Images/Numbers/    the nine tile-number overlays, 1.bmp to 9.bmp
  logo.bmp           the maker's logo in the main window (146 x 46, 24-bit)
  MAINICON.ico       the application icon (32 x 32 and 16 x 16, 16 colours each)
  splash.jpg         the title picture of the -splash start (617 x 231, baseline JPEG)
  icons/hicolor/     the icon as PNGs for the desktop's icon theme

Run from anywhere with Debian's Python and Pillow (python3-pil): python3 assets/make_assets.py.
It takes about a minute. The outputs are committed, so building the game never runs this.

  make_assets.py [NAME...]            only the named puzzle pictures (and all the small files)
  make_assets.py --boards FOLDER      each puzzle scene drawn at the board's 321 x 240 instead,
                                      as FOLDER/<picture name>.bmp (a few seconds), for the test
                                      that compares them with what the board takes from the
                                      shipped files
"""
import os
import sys

sys.dont_write_bytecode = True   # keep the assets folder free of caches
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from imaging import formats, marks, scenes   # noqa: E402

APP_ID = "com.quillmoorstudios.Pictaria"

# (file name, scene, width, height): at least one .jpg, one upper-case .JPEG, one .jpeg, one
# .bmp, and one picture that is not 4:3 (the garden, 3:2), as the game takes any of them and
# stretches each to the board's 4:3. The board shows 321 x 240 layout pixels, and 642 x 480
# device pixels at a display scale of 2, so the pictures are 642 x 480: there each device pixel
# shows a picture pixel of its own, and at scale 1 the board takes every second row and column.
# The garden is 720 x 480, at least that size each way. A larger picture would show no more,
# and a new game would wait on decoding pixels it drops.
PUZZLE_PICTURES = [
    ("Sunset.jpg", scenes.sunset, 642, 480),
    ("Harbour.JPEG", scenes.harbour, 642, 480),
    ("RoseWindow.bmp", scenes.rose_window, 642, 480),
    ("Balloons.jpeg", scenes.balloons, 642, 480),
    ("Garden.jpg", scenes.garden, 720, 480),
]
BOARD_SIZE = (321, 240)

# The puzzle pictures are baseline JPEGs at quality 90 with colour at every pixel (4:4:4): at
# 4:2:0 the colour of a 642 x 480 picture has only 321 x 240 samples, so at a display scale of
# 2 every colour edge (a red hull on blue water, the leads of the rose window) would still be
# drawn in 2 x 2 blocks.
PICTURE_QUALITY, PICTURE_SUBSAMPLING = 90, "4:4:4"
ICON_PNG_SIZES = (16, 32, 48, 64, 128)


def save_picture(path, canvas):
    rgb = canvas.rgb()
    if path.lower().endswith(".bmp"):
        formats.write_bmp(path, canvas.w, canvas.h, rgb)
    else:
        formats.write_jpeg(path, canvas.w, canvas.h, rgb, PICTURE_QUALITY, PICTURE_SUBSAMPLING)


def board_renderings(folder):
    """Each puzzle scene drawn at the board's size, as a 24-bit bitmap named after its picture."""
    os.makedirs(folder, exist_ok=True)
    for name, scene, _, _ in PUZZLE_PICTURES:
        canvas = scene(*BOARD_SIZE)
        formats.write_bmp(os.path.join(folder, name + ".bmp"), canvas.w, canvas.h, canvas.rgb())


def main(only=None):
    images = os.path.join(HERE, "Images")
    numbers = os.path.join(images, "Numbers")
    os.makedirs(numbers, exist_ok=True)

    for name, scene, width, height in PUZZLE_PICTURES:
        if only and name not in only:
            continue
        print("drawing", name)
        save_picture(os.path.join(images, name), scene(width, height))

    for digit in "123456789":
        width, height, rows = marks.overlay(digit)
        rgb = bytearray(v for row in rows for pixel in row for v in pixel)
        formats.write_bmp(os.path.join(numbers, digit + ".bmp"), width, height, rgb)

    logo = marks.logo()
    formats.write_bmp(os.path.join(HERE, "logo.bmp"), logo.w, logo.h, logo.rgb())

    icons = {size: marks.icon_indexed(size) for size in (32, 16)}
    formats.write_ico16(os.path.join(HERE, "MAINICON.ico"), marks.ICON_PALETTE,
                        [(size, *icons[size]) for size in (32, 16)])
    for size in ICON_PNG_SIZES:
        if size in icons:   # the same pixels as the program's own icon
            indices, opaque = icons[size]
            pixels = [marks.ICON_PALETTE[i] + (255 if o else 0,) for i, o in zip(indices, opaque)]
        else:
            pixels = [(r, g, b, a * 255) for r, g, b, a in marks.icon_rgba_smooth(size)]
        rgba = bytearray(min(255, max(0, int(v + 0.5))) for p in pixels for v in p)
        folder = os.path.join(HERE, "icons", "hicolor", "%dx%d" % (size, size), "apps")
        os.makedirs(folder, exist_ok=True)
        formats.write_png(os.path.join(folder, APP_ID + ".png"), size, size, rgba)

    print("drawing splash.jpg")
    splash = scenes.splash()
    formats.write_jpeg(os.path.join(HERE, "splash.jpg"), splash.w, splash.h, splash.rgb(), quality=92,
                       subsampling="4:4:4")


if __name__ == "__main__":
    if sys.argv[1:2] == ["--boards"] and len(sys.argv) == 3:
        board_renderings(sys.argv[2])
    elif any(arg.startswith("-") for arg in sys.argv[1:]):
        sys.exit(__doc__)
    else:
        main(sys.argv[1:])

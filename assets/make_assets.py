#!/usr/bin/env python3
"""Makes every generated picture that ships beside the program or inside it:

  Images/            the five puzzle pictures (drawn here, in mixed formats and sizes)
  Images/Numbers/    the nine tile-number overlays, 1.bmp to 9.bmp
  logo.bmp           the maker's logo in the main window (146 x 46, 24-bit)
  MAINICON.ico       the application icon (32 x 32 and 16 x 16, 16 colours each)
  splash.jpg         the title picture of the -splash start (617 x 231, baseline JPEG)
  icons/hicolor/     the icon as PNGs for the desktop's icon theme

Run from anywhere: python3 assets/make_assets.py. Needs only Python 3's standard library (the
JPEG, bitmap, icon and PNG writers are in imaging/formats.py) and takes about a minute. The
outputs are committed, so building the game never runs this.
"""
import os
import sys

sys.dont_write_bytecode = True   # keep the assets folder free of caches
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from imaging import formats, marks, scenes   # noqa: E402

APP_ID = "com.quillmoorstudios.Pictaria"

# (file name, scene, width, height): at least one .jpg, one upper-case .JPEG, one .jpeg, one
# .bmp, and one picture that is not 4:3 (the garden, 3:2), as the game takes any of them. The
# board shows 321 x 240, so they are drawn at about that size, two of them exactly at it: a
# larger picture would show no more, and a new game would wait on decoding pixels it drops.
PUZZLE_PICTURES = [
    ("Sunset.jpg", scenes.sunset, 321, 240),
    ("Harbour.JPEG", scenes.harbour, 400, 300),
    ("RoseWindow.bmp", scenes.rose_window, 480, 360),
    ("Balloons.jpeg", scenes.balloons, 321, 240),
    ("Garden.jpg", scenes.garden, 360, 240),
]
ICON_PNG_SIZES = (16, 32, 48, 64, 128)


def save_picture(path, canvas):
    rgb = canvas.rgb()
    if path.lower().endswith(".bmp"):
        formats.write_bmp(path, canvas.w, canvas.h, rgb)
    else:
        formats.write_jpeg(path, canvas.w, canvas.h, rgb, quality=84, subsample=True)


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
                       subsample=False)


if __name__ == "__main__":
    main(sys.argv[1:])

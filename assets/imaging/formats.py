"""Picture file writers: Pillow writes the JPEG, bitmap and PNG files; the 16-colour Windows
icon has a writer of its own here.

Every writer takes pixels as a flat bytes-like object of 8-bit red, green, blue triples (red,
green, blue, alpha quadruples for PNG; palette indices for the icon), row by row from the top.
"""
import struct

try:
    from PIL import Image
except ImportError:   # pragma: no cover - a message, not a feature
    raise SystemExit("The asset generator needs Pillow: install Debian's python3-pil "
                     "(scripts/setup.sh does) and run it with that Python, /usr/bin/python3.")


def write_bmp(path, width, height, rgb):
    """An uncompressed 24-bit bottom-up bitmap with a 40-byte info header, 72 dots per inch."""
    Image.frombytes("RGB", (width, height), bytes(rgb)).save(path, "BMP", dpi=(72, 72))


def write_png(path, width, height, rgba):
    """A non-interlaced 8-bit RGBA PNG."""
    Image.frombytes("RGBA", (width, height), bytes(rgba)).save(path, "PNG", optimize=True)


def write_jpeg(path, width, height, rgb, quality, subsampling):
    """A baseline JFIF JPEG with three 8-bit components (Y, Cb, Cr) and the standard Huffman
    tables, written by libjpeg with its accurate integer DCT. subsampling is "4:4:4" (colour at
    every pixel) or "4:2:0" (colour halved both ways)."""
    Image.frombytes("RGB", (width, height), bytes(rgb)).save(
        path, "JPEG", quality=quality, subsampling=subsampling, progressive=False, optimize=False)


# ---------------------------------------------------------------------------------------------
# Windows icon. Pillow writes an icon's images as PNG, or as bitmaps of 8, 24 or 32 bits per
# pixel with a mask that hides nothing; the program's icon is two images of 16 colours (4 bits
# per pixel) whose corners the mask hides, so it is written here.

def write_ico16(path, palette, images):
    """An icon file whose images have 4 bits per pixel.

    palette: 16 (r, g, b) colours shared by all images.
    images: (size, indices, opaque) per image; indices holds one palette index a pixel and
    opaque one truth value a pixel (false pixels are masked out), both row by row from the top.
    """
    assert len(palette) == 16
    entries, blobs = b"", b""
    offset = 6 + 16 * len(images)
    for size, indices, opaque in images:
        colours = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
        xor_stride = ((size * 4 + 31) // 32) * 4
        and_stride = ((size + 31) // 32) * 4
        xor, mask = bytearray(), bytearray()
        for y in range(size - 1, -1, -1):
            row = bytearray(xor_stride)
            bits = bytearray(and_stride)
            for x in range(size):
                i = indices[y * size + x]
                row[x // 2] |= i << 4 if x % 2 == 0 else i
                if not opaque[y * size + x]:
                    bits[x // 8] |= 0x80 >> (x % 8)
            xor += row
            mask += bits
        header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
        blob = header + colours + bytes(xor) + bytes(mask)
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 16, 0, 1, 4, len(blob), offset)
        blobs += blob
        offset += len(blob)
    with open(path, "wb") as f:
        f.write(struct.pack("<HHH", 0, 1, len(images)) + entries + blobs)

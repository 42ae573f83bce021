"""Picture file writers: Windows bitmap, Windows icon (16 colours), PNG and baseline JPEG.

Every writer takes pixels as a flat bytes-like object of 8-bit red, green, blue triples (or
palette indices for the icon), row by row from the top.
"""
import math
import struct
import zlib


# ---------------------------------------------------------------------------------------------
# Windows bitmap

def write_bmp(path, width, height, rgb):
    """An uncompressed 24-bit bottom-up bitmap with a 40-byte info header."""
    stride = (width * 3 + 3) & ~3
    pad = bytes(stride - width * 3)
    data = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray(rgb[y * width * 3:(y + 1) * width * 3])
        row[0::3], row[2::3] = row[2::3], row[0::3]   # red, green, blue to blue, green, red
        data += row + pad
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


# ---------------------------------------------------------------------------------------------
# Windows icon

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


# ---------------------------------------------------------------------------------------------
# PNG

def write_png(path, width, height, rgba):
    """A non-interlaced 8-bit RGBA PNG."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        raw += rgba[y * width * 4:(y + 1) * width * 4]
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


# ---------------------------------------------------------------------------------------------
# Baseline JPEG: JFIF, YCbCr, 8-bit, Huffman tables of the standard's annex K.

_LUMA_QUANT = [
    16, 11, 10, 16, 24, 40, 51, 61, 12, 12, 14, 19, 26, 58, 60, 55,
    14, 13, 16, 24, 40, 57, 69, 56, 14, 17, 22, 29, 51, 87, 80, 62,
    18, 22, 37, 56, 68, 109, 103, 77, 24, 35, 55, 64, 81, 104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99]
_CHROMA_QUANT = [
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
    24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99] + [99] * 32

_ZIGZAG = [
    0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5,
    12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6, 7, 14, 21, 28,
    35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
    58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63]

# (code length counts 1..16, symbols)
_DC_LUMA = ([0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0], list(range(12)))
_DC_CHROMA = ([0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0], list(range(12)))
_AC_LUMA = ([0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d], bytes.fromhex(
    "01020300041105122131410613516107227114328191a1082342b1c11552d1f02433627282090a161718191a25262728292a3435363738393a434445464748494a535455565758595a636465666768696a737475767778797a838485868788898a92939495969798999aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8c9cad2d3d4d5d6d7d8d9dae1e2e3e4e5e6e7e8e9eaf1f2f3f4f5f6f7f8f9fa"))
_AC_CHROMA = ([0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77], bytes.fromhex(
    "000102031104052131061241510761711322328108144291a1b1c109233352f0156272d10a162434e125f11718191a262728292a35363738393a434445464748494a535455565758595a636465666768696a737475767778797a82838485868788898a92939495969798999aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8c9cad2d3d4d5d6d7d8d9dae2e3e4e5e6e7e8e9eaf2f3f4f5f6f7f8f9fa"))

_AAN = [1.0, 1.387039845, 1.306562965, 1.175875602, 1.0, 0.785694958, 0.541196100, 0.275899379]


def _scaled_quant(base, quality):
    scale = 5000 // quality if quality < 50 else 200 - quality * 2
    return [min(255, max(1, (q * scale + 50) // 100)) for q in base]


def _huffman_codes(spec):
    counts, symbols = spec
    codes, code, k = {}, 0, 0
    for length in range(1, 17):
        for _ in range(counts[length - 1]):
            codes[symbols[k]] = (code, length)
            code += 1
            k += 1
        code <<= 1
    return codes


def _fdct(block):
    """In-place float forward DCT of 64 values (AAN), rows then columns; output is scaled."""
    d = block
    for p in (range(0, 64, 8), range(8)):
        step = 1 if p.step == 8 else 8
        for base in p:
            i0, i1, i2, i3, i4, i5, i6, i7 = (base + step * k for k in range(8))
            t0 = d[i0] + d[i7]; t7 = d[i0] - d[i7]
            t1 = d[i1] + d[i6]; t6 = d[i1] - d[i6]
            t2 = d[i2] + d[i5]; t5 = d[i2] - d[i5]
            t3 = d[i3] + d[i4]; t4 = d[i3] - d[i4]
            t10 = t0 + t3; t13 = t0 - t3
            t11 = t1 + t2; t12 = t1 - t2
            d[i0] = t10 + t11; d[i4] = t10 - t11
            z1 = (t12 + t13) * 0.707106781
            d[i2] = t13 + z1; d[i6] = t13 - z1
            t10 = t4 + t5; t11 = t5 + t6; t12 = t6 + t7
            z5 = (t10 - t12) * 0.382683433
            z2 = 0.541196100 * t10 + z5
            z4 = 1.306562965 * t12 + z5
            z3 = t11 * 0.707106781
            z11 = t7 + z3; z13 = t7 - z3
            d[i5] = z13 + z2; d[i3] = z13 - z2
            d[i1] = z11 + z4; d[i7] = z11 - z4


class _BitWriter:
    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.n = 0

    def put(self, value, length):
        self.acc = (self.acc << length) | (value & ((1 << length) - 1))
        self.n += length
        while self.n >= 8:
            self.n -= 8
            byte = (self.acc >> self.n) & 0xFF
            self.out.append(byte)
            if byte == 0xFF:
                self.out.append(0)
        self.acc &= (1 << self.n) - 1

    def flush(self):
        if self.n:
            self.put(0x7F, 8 - self.n)   # pad with one bits


def write_jpeg(path, width, height, rgb, quality=88, subsample=True):
    """A baseline JFIF JPEG with three 8-bit components (Y, Cb, Cr); chroma halved both ways
    when subsample is true."""
    qy, qc = _scaled_quant(_LUMA_QUANT, quality), _scaled_quant(_CHROMA_QUANT, quality)
    # Divisors in zigzag order that also undo the AAN scaling of the transform.
    def divisors(q):
        return [1.0 / (q[n] * _AAN[n // 8] * _AAN[n % 8] * 8.0) for n in _ZIGZAG]
    dy, dc = divisors(qy), divisors(qc)

    # Colour planes, padded to whole MCUs by repeating the last column and row.
    mcu = 16 if subsample else 8
    pw, ph = -(-width // mcu) * mcu, -(-height // mcu) * mcu
    Y, Cb, Cr = [0.0] * (pw * ph), [0.0] * (pw * ph), [0.0] * (pw * ph)
    for y in range(ph):
        sy = min(y, height - 1) * width * 3
        o = y * pw
        for x in range(pw):
            s = sy + min(x, width - 1) * 3
            r, g, b = rgb[s], rgb[s + 1], rgb[s + 2]
            Y[o + x] = 0.299 * r + 0.587 * g + 0.114 * b - 128.0
            Cb[o + x] = -0.168736 * r - 0.331264 * g + 0.5 * b
            Cr[o + x] = 0.5 * r - 0.418688 * g - 0.081312 * b
    if subsample:
        cw, ch = pw // 2, ph // 2
        def halve(p):
            h = [0.0] * (cw * ch)
            for y in range(ch):
                a, b = 2 * y * pw, (2 * y + 1) * pw
                for x in range(cw):
                    h[y * cw + x] = 0.25 * (p[a + 2 * x] + p[a + 2 * x + 1] + p[b + 2 * x] + p[b + 2 * x + 1])
            return h
        Cb, Cr = halve(Cb), halve(Cr)
    else:
        cw = pw

    dc_luma, ac_luma = _huffman_codes(_DC_LUMA), _huffman_codes(_AC_LUMA)
    dc_chroma, ac_chroma = _huffman_codes(_DC_CHROMA), _huffman_codes(_AC_CHROMA)
    bits = _BitWriter()
    put = bits.put
    previous = [0, 0, 0]

    def encode(plane, stride, x0, y0, div, dctab, actab, comp):
        block = []
        for y in range(y0, y0 + 8):
            block += plane[y * stride + x0:y * stride + x0 + 8]
        _fdct(block)
        coeffs = [int(round(block[n] * div[k])) for k, n in enumerate(_ZIGZAG)]
        diff = coeffs[0] - previous[comp]
        previous[comp] = coeffs[0]
        size = abs(diff).bit_length()
        code, length = dctab[size]
        put(code, length)
        if size:
            put(diff if diff > 0 else diff - 1, size)
        run = 0
        for k in range(1, 64):
            v = coeffs[k]
            if v == 0:
                run += 1
                continue
            while run > 15:
                code, length = actab[0xF0]
                put(code, length)
                run -= 16
            size = abs(v).bit_length()
            code, length = actab[(run << 4) | size]
            put(code, length)
            put(v if v > 0 else v - 1, size)
            run = 0
        if run:
            code, length = actab[0x00]
            put(code, length)

    for my in range(0, ph, mcu):
        for mx in range(0, pw, mcu):
            if subsample:
                for oy in (0, 8):
                    for ox in (0, 8):
                        encode(Y, pw, mx + ox, my + oy, dy, dc_luma, ac_luma, 0)
                encode(Cb, cw, mx // 2, my // 2, dc, dc_chroma, ac_chroma, 1)
                encode(Cr, cw, mx // 2, my // 2, dc, dc_chroma, ac_chroma, 2)
            else:
                encode(Y, pw, mx, my, dy, dc_luma, ac_luma, 0)
                encode(Cb, cw, mx, my, dc, dc_chroma, ac_chroma, 1)
                encode(Cr, cw, mx, my, dc, dc_chroma, ac_chroma, 2)
    bits.flush()

    def segment(marker, data):
        return struct.pack(">BBH", 0xFF, marker, len(data) + 2) + data
    out = b"\xff\xd8"
    out += segment(0xE0, b"JFIF\x00" + struct.pack(">BBBHHBB", 1, 1, 1, 72, 72, 0, 0))
    out += segment(0xDB, b"\x00" + bytes(qy[n] for n in _ZIGZAG) + b"\x01" + bytes(qc[n] for n in _ZIGZAG))
    luma_sampling = 0x22 if subsample else 0x11
    out += segment(0xC0, struct.pack(">BHHB", 8, height, width, 3)
                   + bytes((1, luma_sampling, 0, 2, 0x11, 1, 3, 0x11, 1)))
    for cls_id, (counts, symbols) in ((0x00, _DC_LUMA), (0x10, _AC_LUMA), (0x01, _DC_CHROMA), (0x11, _AC_CHROMA)):
        out += segment(0xC4, bytes([cls_id] + counts) + bytes(symbols))
    out += segment(0xDA, bytes((3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0)))
    out += bytes(bits.out) + b"\xff\xd9"
    with open(path, "wb") as f:
        f.write(out)

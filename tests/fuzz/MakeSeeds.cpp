// tests/fuzz/MakeSeeds.cpp: writes the fuzzers' seed files, small pictures of every kind the
// readers handle. Run: MakeFuzzSeeds <folder>; it makes <folder>/bitmap and <folder>/jpeg.
#include "tests/support/BitmapFiles.h"
#include "tests/support/JpegSupport.h"

#include <filesystem>

namespace {

// Joins a 14-byte file header, an info header of infoSize bytes, extra (colour masks or palette)
// and the stored pixel rows. For pal8.bmp the pixels start at 14 + 40 + 64 = 118 and the file is
// 118 + 32 = 150 bytes long.
std::string Header(std::uint32_t infoSize, int width, int height, int bits, std::uint32_t compression,
                   std::uint32_t colours, const std::string& extra, const std::string& pixels)
{
    std::string info;
    PutLE(info, infoSize, 4);
    PutLE(info, std::uint32_t(width), 4);
    // A negative height, stored in two's complement, marks rows kept top first: -4 becomes
    // 0xFFFFFFFC.
    PutLE(info, std::uint32_t(height), 4);
    PutLE(info, 1, 2);
    PutLE(info, std::uint32_t(bits), 2);
    PutLE(info, compression, 4);
    PutLE(info, std::uint32_t(pixels.size()), 4);
    PutLE(info, 0, 4);
    PutLE(info, 0, 4);
    PutLE(info, colours, 4);
    PutLE(info, 0, 4);
    // The fields above fill 40 bytes, so infoSize must be at least 40 or this cuts them off. At
    // 124 it adds 84 zero bytes.
    info.resize(infoSize, '\0');
    const std::uint32_t offset = 14 + infoSize + std::uint32_t(extra.size());
    std::string file = "BM";
    PutLE(file, offset + std::uint32_t(pixels.size()), 4);
    PutLE(file, 0, 4);
    PutLE(file, offset, 4);
    return file + info + extra + pixels;
}

// Entries are stored blue, green, red, then a zero byte; entry 1 is 16, 239, 7. Up to n = 16 no
// channel leaves 0 to 255.
std::string Palette(int n)
{
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += char(i * 16);
        out += char(255 - i * 16);
        out += char(i * 7);
        out += '\0';
    }
    return out;
}

}   // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::filesystem::path root = argv[1];
    std::filesystem::create_directories(root / "bitmap");
    std::filesystem::create_directories(root / "jpeg");
    const Bitmap picture = BusyPicture(24, 16);

    WriteFile(root / "bitmap" / "rgb24.bmp", Bmp24(picture));
    std::string rows8, rows4, rows1, rows16, rows32;
    for (int y = 0; y < 4; ++y) {
        rows8 += std::string{char(y), char(y + 1), char(y + 2), char(y + 3), 5, 6, 7, 8};
        rows4 += std::string{char(0x12), char(0x34), 0, 0};
        rows1 += std::string{char(0xA5), 0, 0, 0};
        rows16 += std::string{char(0x1F), char(0x7C), char(0xE0), char(0x03), 0, 0, 0, 0};
        rows32 += std::string{1, 2, 3, 4, 5, 6, 7, 8};
    }
    WriteFile(root / "bitmap" / "pal8.bmp", Header(40, 8, 4, 8, 0, 16, Palette(16), rows8));
    WriteFile(root / "bitmap" / "pal4.bmp", Header(40, 4, 4, 4, 0, 16, Palette(16), rows4));
    WriteFile(root / "bitmap" / "pal1.bmp", Header(40, 8, -4, 1, 0, 2, Palette(2), rows1));
    WriteFile(root / "bitmap" / "bits16.bmp",
              Header(40, 2, 4, 16, 3, 0, std::string{0, char(0xF8), 0, 0, char(0xE0), 7, 0, 0, 31, 0, 0, 0}, rows16));
    WriteFile(root / "bitmap" / "v5-32.bmp", Header(124, 2, 4, 32, 0, 0, "", rows32));
    WriteFile(root / "bitmap" / "rle8.bmp",
              Header(40, 4, 3, 8, 1, 4, Palette(4),
                     std::string{2, 1, 1, 2, 0, 0, 0, 2, 1, 0, 3, 3, 0, 0, 0, 3, 2, 1, 2, 0, 0, 1}));
    WriteFile(root / "bitmap" / "rle4.bmp",
              Header(40, 4, 2, 4, 2, 4, Palette(4), std::string{4, 0x12, 0, 0, 0, 3, 0x31, 0x20, 0, 1}));

    // Every chroma layout and greyscale, baseline and progressive; flat artwork, whose blocks
    // of a DC term alone or of the lowest terms take the sampled reader's shorter paths.
    JpegOptions options;
    WriteFile(root / "jpeg" / "baseline420.jpg", EncodeJpeg(picture, options));
    options.vSampling = 1;
    WriteFile(root / "jpeg" / "baseline422.jpg", EncodeJpeg(picture, options));
    options.hSampling = 1;
    WriteFile(root / "jpeg" / "baseline444.jpg", EncodeJpeg(picture, options));
    options.restartRows = 1;
    WriteFile(root / "jpeg" / "restarts.jpg", EncodeJpeg(picture, options));
    options = JpegOptions{};
    options.progressive = true;
    const std::string progressive = EncodeJpeg(picture, options);
    WriteFile(root / "jpeg" / "progressive.jpg", progressive);
    // Cut in its refinement scans: libjpeg smooths blocks from the DC values around them.
    WriteFile(root / "jpeg" / "progressive-cut.jpg", progressive.substr(0, progressive.size() * 3 / 4));
    options.vSampling = 1;
    WriteFile(root / "jpeg" / "progressive422.jpg", EncodeJpeg(picture, options));
    options.hSampling = 1;
    WriteFile(root / "jpeg" / "progressive444.jpg", EncodeJpeg(picture, options));
    options = JpegOptions{};
    options.progressive = options.arithmetic = true;
    WriteFile(root / "jpeg" / "progressive-arithmetic.jpg", EncodeJpeg(picture, options));
    // A rare layout whose rows libjpeg makes in groups of four, tall enough for rows to be
    // skipped between the sampled ones.
    options = JpegOptions{};
    options.progressive = true;
    options.crV = 4;
    WriteFile(root / "jpeg" / "progressive-cr1x4.jpg", EncodeJpeg(BusyPicture(8, 96), options));
    options = JpegOptions{};
    options.grey = true;
    WriteFile(root / "jpeg" / "grey.jpg", EncodeJpeg(picture, options));
    options.progressive = true;
    WriteFile(root / "jpeg" / "progressive-grey.jpg", EncodeJpeg(picture, options));
    options = JpegOptions{};
    options.hSampling = options.vSampling = 1;
    WriteFile(root / "jpeg" / "artwork444.jpg", EncodeJpeg(ArtworkPicture(48, 32), options));
    // Photos turned by their Exif block, in both byte orders, one behind XMP with the
    // thumbnail's directory too, and one progressive: the fuzzer mutates the blocks' offsets
    // and counts from there.
    const std::string baseline = EncodeJpeg(picture, JpegOptions{});
    WriteFile(root / "jpeg" / "exif6.jpg", WithHeaderSegments(baseline, ExifSegment(6)));
    WriteFile(root / "jpeg" / "exif7-motorola.jpg", WithHeaderSegments(baseline, JfifSegment() + ExifSegment(7, true)));
    WriteFile(root / "jpeg" / "exif8-xmp-thumbnail.jpg",
              WithHeaderSegments(baseline,
                                 XmpSegment(8) + Segment(JPEG_APP0 + 1, ExifPayload(false, CameraIfd0(8),
                                                                                    {{OrientationTiffTag, 3, 1, 1}}))));
    WriteFile(root / "jpeg" / "exif5-progressive.jpg", WithHeaderSegments(progressive, ExifSegment(5, true)));
    return 0;
}

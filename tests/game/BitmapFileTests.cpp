// tests/game/BitmapFileTests.cpp: reading Windows bitmap files, the formats real files have
// and the files that must be refused.
#include "AllocationProbe.h"
#include "tests/support/BitmapFiles.h"

#include "pictures/readers/BitmapFile.h"

#include <QTemporaryDir>
#include <QTest>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

struct Dib {
    std::uint32_t headerSize = 40;
    std::int32_t width = 2;
    std::int32_t height = 2;   // negative for top-down
    std::uint16_t bitCount = 24;
    std::uint32_t compression = 0;
    std::uint32_t coloursUsed = 0;
    std::string afterHeader;            // masks of a plain info header, then the palette
    std::vector<std::uint32_t> masks;   // stored inside V4/V5 headers
    std::string pixels;                 // rows as stored, each padded to four bytes
    std::uint16_t planes = 1;
};

std::string Build(const Dib& d)
{
    std::string info;
    PutLE(info, d.headerSize, 4);
    if (d.headerSize == 12) {
        PutLE(info, std::uint32_t(d.width), 2);
        PutLE(info, std::uint32_t(d.height), 2);
        PutLE(info, d.planes, 2);
        PutLE(info, d.bitCount, 2);
    } else {
        PutLE(info, std::uint32_t(d.width), 4);
        PutLE(info, std::uint32_t(d.height), 4);
        PutLE(info, d.planes, 2);
        PutLE(info, d.bitCount, 2);
        PutLE(info, d.compression, 4);
        PutLE(info, std::uint32_t(d.pixels.size()), 4);
        PutLE(info, 2835, 4);
        PutLE(info, 2835, 4);
        PutLE(info, d.coloursUsed, 4);
        PutLE(info, 0, 4);
        for (std::uint32_t mask : d.masks)
            PutLE(info, mask, 4);
        info.resize(d.headerSize, '\0');
    }
    const std::uint32_t offset = 14 + std::uint32_t(info.size() + d.afterHeader.size());
    std::string file = "BM";
    PutLE(file, offset + std::uint32_t(d.pixels.size()), 4);
    PutLE(file, 0, 4);
    PutLE(file, offset, 4);
    return file + info + d.afterHeader + d.pixels;
}

std::string Bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out += char(v);
    return out;
}

std::string Palette(std::initializer_list<Colour> colours, int entry = 4)
{
    std::string out;
    for (Colour c : colours) {
        out += char(c & 0xFF);
        out += char((c >> 8) & 0xFF);
        out += char((c >> 16) & 0xFF);
        if (entry == 4)
            out += '\0';
    }
    return out;
}

constexpr Colour Red = RGB(255, 0, 0), Green = RGB(0, 255, 0), Blue = RGB(0, 0, 255), Black = RGB(0, 0, 0);

// The part of an overlay that can ever show on the board.
constexpr std::int32_t CornerWidth = 319, CornerHeight = 238;

// A run-length (RLE8) picture, bottom row first, all black but for marks at the corners of the
// part an overlay can show: red in the top row's first four pixels, green at the top row's
// column 318 and at column 0 of row 237. When it is larger, blue just outside that part:
// column 319 of the top row and column 0 of row 238.
std::string RleWithCornerMarks(std::int32_t width, std::int32_t height)
{
    std::string stream;
    std::int32_t row = 0;
    const auto upTo = [&](std::int32_t to) {
        for (; row < to; row += std::min(255, to - row))
            stream += Bytes({0, 2, 0, std::min(255, to - row)});
    };
    const bool larger = width > CornerWidth && height > CornerHeight;
    if (larger) {
        upTo(height - CornerHeight - 1);
        stream += Bytes({1, 3, 0, 0});   // one blue pixel, end of line
        ++row;
    }
    upTo(height - CornerHeight);
    stream += Bytes({1, 2, 0, 0});
    ++row;
    upTo(height - 1);
    stream += Bytes({4, 1, 0, 2, 255, 0, 0, 2, 59, 0, 1, 2});   // four red, on to column 318, one green
    if (larger)
        stream += Bytes({1, 3});
    stream += Bytes({0, 1});   // end of bitmap
    Dib d;
    d.width = width;
    d.height = height;
    d.bitCount = 8;
    d.compression = 1;
    d.coloursUsed = 4;
    d.afterHeader = Palette({Black, Red, Green, Blue});
    d.pixels = stream;
    return Build(d);
}

Bitmap CornerMarks()
{
    Bitmap b = SolidBitmap(CornerWidth, CornerHeight, Black);
    std::fill(b.Row(0), b.Row(0) + 4, Red);
    b.Row(0)[318] = Green;
    b.Row(237)[0] = Green;
    return b;
}

Bitmap Pattern(int width, int height)
{
    Bitmap b;
    b.SetSize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b.Row(y)[x] = RGB(std::uint8_t(x), std::uint8_t(y), std::uint8_t(x * 7 + y * 3));
    return b;
}

Bitmap TopLeft(const Bitmap& picture, int width, int height)
{
    Bitmap b;
    b.SetSize(width, height);
    CopyRect(b, 0, 0, picture, 0, 0, width, height);
    return b;
}

}   // namespace

Q_DECLARE_METATYPE(Dib)
Q_DECLARE_METATYPE(Bitmap)

class BitmapFileTests : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }

    QString ErrorOf(const std::string& path)
    {
        try {
            LoadBitmapFile(path);
        } catch (const PictureError& e) {
            return e.what();
        }
        return "loaded";
    }

private slots:
    // Each picture is two pixels wide; the expected pixels are listed top row first.
    void formats_data()
    {
        QTest::addColumn<Dib>("dib");
        QTest::addColumn<QList<quint32>>("pixels");
        Dib d;
        d.pixels = Bytes({255, 0, 0, 0, 255, 0, 0, 0, /**/ 0, 0, 255, 255, 255, 255, 0, 0});   // bottom row first
        QTest::newRow("24 bits, bottom-up") << d << QList<quint32>{Red, RGB(255, 255, 255), Blue, Green};
        d.height = -2;
        QTest::newRow("24 bits, top-down") << d << QList<quint32>{Blue, Green, Red, RGB(255, 255, 255)};

        Dib core;
        core.headerSize = 12;
        core.height = 1;
        core.pixels = Bytes({0, 0, 255, 0, 255, 0, 0, 0});
        QTest::newRow("core header, 24 bits") << core << QList<quint32>{Red, Green};
        core.bitCount = 8;
        core.afterHeader = Palette({Black, Red, Green}, 3) + std::string(3 * 253, '\0');
        core.pixels = Bytes({2, 1, 0, 0});
        QTest::newRow("core header, 8 bits") << core << QList<quint32>{Green, Red};

        Dib p8;
        p8.height = 1;
        p8.bitCount = 8;
        p8.coloursUsed = 3;
        p8.afterHeader = Palette({Black, Red, Blue});
        p8.pixels = Bytes({2, 1, 0, 0});
        QTest::newRow("8 bits, short palette") << p8 << QList<quint32>{Blue, Red};
        p8.pixels = Bytes({7, 1, 0, 0});
        QTest::newRow("8 bits, index past the palette") << p8 << QList<quint32>{Black, Red};

        Dib p4 = p8;
        p4.bitCount = 4;
        p4.pixels = Bytes({0x21, 0, 0, 0});   // high nibble first
        QTest::newRow("4 bits") << p4 << QList<quint32>{Blue, Red};
        Dib p1 = p8;
        p1.bitCount = 1;
        p1.coloursUsed = 2;
        p1.afterHeader = Palette({Green, Blue});
        p1.pixels = Bytes({0x40, 0, 0, 0});   // most significant bit first
        QTest::newRow("1 bit") << p1 << QList<quint32>{Green, Blue};

        Dib b16;
        b16.height = 1;
        b16.bitCount = 16;
        // 5-5-5: red 31 and blue 16 widen to 255 and 132 by repeating their top bits.
        b16.pixels = Bytes({0x10, 0x7C, 0xE0, 0x03});
        QTest::newRow("16 bits, 5-5-5") << b16 << QList<quint32>{RGB(255, 0, 132), Green};
        b16.compression = 3;
        b16.afterHeader = Bytes({0, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0});
        b16.pixels = Bytes({0x00, 0xF8, 0x20, 0x00});   // 5-6-5: pure red, then green 1 of 63
        QTest::newRow("16 bits, 5-6-5 masks after the header") << b16 << QList<quint32>{Red, RGB(0, 4, 0)};

        Dib b32;
        b32.height = 1;
        b32.bitCount = 32;
        b32.pixels = Bytes({1, 2, 3, 99, 4, 5, 6, 99});
        QTest::newRow("32 bits") << b32 << QList<quint32>{RGB(3, 2, 1), RGB(6, 5, 4)};
        b32.headerSize = 124;
        b32.compression = 3;
        b32.masks = {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000};   // red in the lowest byte
        QTest::newRow("32 bits, V5 header masks") << b32 << QList<quint32>{RGB(1, 2, 3), RGB(4, 5, 6)};
        b32.headerSize = 108;
        QTest::newRow("32 bits, V4 header masks") << b32 << QList<quint32>{RGB(1, 2, 3), RGB(4, 5, 6)};
    }
    void formats()
    {
        QFETCH(Dib, dib);
        QFETCH(QList<quint32>, pixels);
        WriteFile(Path("p.bmp"), Build(dib));
        const Bitmap b = LoadBitmapFile(Path("p.bmp"));
        QCOMPARE(b.Width, 2);
        QCOMPARE(b.Height, int(pixels.size()) / 2);
        QCOMPARE(QList<quint32>(b.Pixels.begin(), b.Pixels.end()), pixels);
        QVERIFY(!b.Transparent);
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        Dib good;
        good.pixels = std::string(16, '\0');
        auto bytes = [](const Dib& d) {
            const std::string s = Build(d);
            return QByteArray(s.data(), qsizetype(s.size()));
        };
        QTest::newRow("no BM signature") << QByteArray("XM") + bytes(good).mid(2);
        QTest::newRow("text") << QByteArray("This is not a picture at all, only some text.\n");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("truncated pixels") << bytes(good).chopped(3);
        Dib d = good;
        d.headerSize = 39;
        QTest::newRow("unknown header size") << bytes(d);
        d = good;
        d.width = 0;
        QTest::newRow("zero width") << bytes(d);
        d = good;
        d.width = 65000;
        d.height = 65000;
        QTest::newRow("65000 x 65000 claimed") << bytes(d);
        d = good;
        d.height = INT32_MIN;
        QTest::newRow("height of -2^31") << bytes(d);
        d = good;
        d.planes = 2;
        QTest::newRow("two planes") << bytes(d);
        d = good;
        d.bitCount = 2;
        QTest::newRow("2 bits per pixel") << bytes(d);
        d = good;
        d.bitCount = 32;
        d.compression = 3;
        d.headerSize = 124;
        d.masks = {0x00FF00F0, 0xFF00, 0xFF, 0};
        QTest::newRow("mask with a gap") << bytes(d);
        d = good;
        d.bitCount = 8;
        d.coloursUsed = 300;
        d.afterHeader = std::string(4, '\0');   // claims a palette the file does not hold
        QTest::newRow("palette runs into the pixels") << bytes(d);
    }
    void refused()
    {
        QFETCH(QByteArray, bytes);
        WriteFile(Path("bad.bmp"), bytes.toStdString());
        QCOMPARE(ErrorOf(Path("bad.bmp")), QString("Bitmap image is not valid"));
    }

    void filesThatCannotBeOpened()
    {
        QCOMPARE(ErrorOf("Images/Numbers/none.bmp"), QString("Cannot open file Images/Numbers/none.bmp"));
        QVERIFY(QDir(dir.path()).mkdir("folder.bmp"));
        QCOMPARE(ErrorOf(Path("folder.bmp")), "Cannot open file " + QString::fromStdString(Path("folder.bmp")));
#ifdef _WIN32
        // A device's name opens the device, not a file on disk.
        QCOMPARE(ErrorOf("NUL"), QString("Cannot open file NUL"));
#elif defined(__EMSCRIPTEN__)
        // A page has no named pipes; a device is refused all the same, not read.
        QCOMPARE(ErrorOf("/dev/zero"), QString("Cannot open file /dev/zero"));
#else
        // A named pipe with no writer must be refused at once; a blocking open would hang here.
        QCOMPARE(::mkfifo(Path("pipe.bmp").c_str(), 0600), 0);
        QCOMPARE(ErrorOf(Path("pipe.bmp")), "Cannot open file " + QString::fromStdString(Path("pipe.bmp")));
#endif
    }

    // The overlays' read keeps the top-left corner that can show, at the stored size.
    void clippedToTheCorner_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Bitmap>("expected");
        const auto bytes = [](const std::string& s) { return QByteArray(s.data(), qsizetype(s.size())); };
        const Bitmap large = Pattern(330, 250);
        QTest::newRow("24 bits, 330 x 250") << bytes(Bmp24(large)) << TopLeft(large, CornerWidth, CornerHeight);
        const Bitmap small = Pattern(15, 27);
        QTest::newRow("24 bits, 15 x 27, whole") << bytes(Bmp24(small)) << small;
        QTest::newRow("RLE8, 319 x 238") << bytes(RleWithCornerMarks(CornerWidth, CornerHeight)) << CornerMarks();
        QTest::newRow("RLE8 claiming 20000 x 12500") << bytes(RleWithCornerMarks(20000, 12500)) << CornerMarks();
    }
    void clippedToTheCorner()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Bitmap, expected);
        WriteFile(Path("corner.bmp"), bytes.toStdString());
        const Bitmap b = LoadBitmapFileClipped(Path("corner.bmp"), CornerWidth, CornerHeight);
        QCOMPARE(b.Width, expected.Width);
        QCOMPARE(b.Height, expected.Height);
        QVERIFY(b.Pixels == expected.Pixels);
    }

    // A header that claims a huge picture costs what a picture of the corner's own size does:
    // before, the whole claimed size was allocated (about 1 GB for 20000 x 12500).
    void hugeClaimCostsNoMoreThanTheCorner()
    {
        const auto peakOf = [&](std::int32_t width, std::int32_t height) {
            WriteFile(Path("claim.bmp"), RleWithCornerMarks(width, height));
            const probe::PeakScope scope;
            const Bitmap b = LoadBitmapFileClipped(Path("claim.bmp"), CornerWidth, CornerHeight);
            return b.Width == CornerWidth ? scope.Bytes() : 0;
        };
        const std::size_t corner = peakOf(CornerWidth, CornerHeight);
        const std::size_t huge = peakOf(20000, 12500);
        QVERIFY(corner >= std::size_t(CornerWidth * CornerHeight * 4));   // the probe sees the bitmap
        // The larger file's stream is a few hundred bytes longer; it is read whole.
        QVERIFY2(huge <= corner + 4096, qPrintable(QString("%1 bytes against %2").arg(huge).arg(corner)));
    }

    void shippedOverlaysAreMagentaAroundADigit()
    {
        // The overlays made for the game: read by the same reader, with transparent magenta
        // around a digit that has both light and dark pixels.
        for (int i = 1; i <= 9; ++i) {
            const Bitmap b = LoadBitmapFile(QString(PICTARIA_ASSETS "/Images/Numbers/%1.bmp").arg(i).toStdString());
            QCOMPARE(b.Pixel(0, 0), clFuchsia);
            QVERIFY(std::count(b.Pixels.begin(), b.Pixels.end(), clWhite) > 0);
            QVERIFY(std::count(b.Pixels.begin(), b.Pixels.end(), RGB(0, 0, 0)) > 0);
        }
    }
};

QTEST_GUILESS_MAIN(BitmapFileTests)
#include "BitmapFileTests.moc"

// tests/install/ShippedPicturesTests.cpp: the pictures that ship with the game, read by the
// game's own readers from the current directory, as the game reads them: run in assets/ by
// CTest, and in the installed data folder by the install test.
#include "pictures/readers/Bitmap.h"
#include "pictures/readers/BitmapFile.h"
#include "pictures/readers/JpegFile.h"
#include "pictures/Pictures.h"

#include <QtTest>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

int Channel(Colour c, int shift) { return int((c >> shift) & 0xFF); }

// Mean difference per colour channel between two 107 x 80 cells of a board picture.
double CellDifference(const Bitmap& board, int a, int b)
{
    long total = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 107; ++x) {
            const Colour p = board.Pixel((a % 3) * 107 + x, (a / 3) * 80 + y);
            const Colour q = board.Pixel((b % 3) * 107 + x, (b / 3) * 80 + y);
            for (int shift : {0, 8, 16})
                total += std::abs(Channel(p, shift) - Channel(q, shift));
        }
    return double(total) / (107.0 * 80.0 * 3.0);
}

std::string Extension(const std::string& name) { return name.substr(name.rfind('.')); }

// The size a picture file declares, read by the game's readers.
std::pair<std::int32_t, std::int32_t> StoredSize(const std::string& path)
{
    if (PictureKindOf(path) == PictureKind::Bitmap) {
        const Bitmap whole = LoadBitmapFile(path);
        return {whole.Width, whole.Height};
    }
    std::ifstream in(path, std::ios::binary);
    return JpegDataSize(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

// Mean absolute difference of each colour channel (red, green, blue) between two pictures of one size.
std::array<double, 3> MeanDifference(const Bitmap& a, const Bitmap& b)
{
    std::array<double, 3> total{};
    for (int y = 0; y < a.Height; ++y)
        for (int x = 0; x < a.Width; ++x)
            for (int k = 0; k < 3; ++k)
                total[std::size_t(k)] +=
                    std::abs(Channel(a.Pixel(x, y), 16 - 8 * k) - Channel(b.Pixel(x, y), 16 - 8 * k));
    for (double& channel : total)
        channel /= double(a.Width) * a.Height;
    return total;
}

// The most a channel of the board's sample of a shipped picture may differ from the scene
// drawn at the board's size, on average over the board, in levels of 255. For a JPEG that is
// its noise: the pictures are of quality 90 with colour at every pixel, about 1 to 2 levels,
// and the garden, sampled at steps that are not whole, takes pixels up to half a pixel from the
// board pixels' centres, about 1 level more. A bitmap has no noise; what is left is the
// rounding of the drawing's arithmetic.
constexpr double MaxMeanDifferenceJpeg = 3.0;
constexpr double MaxMeanDifferenceBitmap = 0.5;

void AddPictureRows()
{
    QTest::addColumn<QString>("name");
    for (const std::string& name : PictureCandidates())
        QTest::newRow(name.c_str()) << QString::fromStdString(name);
}

}   // namespace

class ShippedPicturesTests : public QObject {
    Q_OBJECT

private slots:
    void fivePicturesInMixedFormats()
    {
        // The random choice sees exactly the five pictures; among them a lower-case .jpg, an
        // upper-case extension and a bitmap, as players' own files come in any of these.
        const std::vector<std::string> names = PictureCandidates();
        QCOMPARE(names.size(), std::size_t(5));
        const auto has = [&](auto test) { return std::any_of(names.begin(), names.end(), test); };
        QVERIFY(has([](const std::string& n) { return Extension(n) == ".jpg"; }));
        QVERIFY(has([](const std::string& n) {
            const std::string e = Extension(n);
            return std::all_of(e.begin() + 1, e.end(), [](unsigned char c) { return std::isupper(c); });
        }));
        QVERIFY(has([](const std::string& n) { return PictureKindOf(n) == PictureKind::Bitmap; }));
    }

    void eachPictureLoadsWithNineDistinctTiles_data() { AddPictureRows(); }

    void eachPictureLoadsWithNineDistinctTiles()
    {
        // Loaded by the reader the game uses, to the board's 321 x 240. No two cells of the
        // board may look nearly alike, or the player cannot tell where a tile belongs: a sky
        // that is only a smooth gradient across a row differs by 2 to 4 levels between cells.
        QFETCH(QString, name);
        Bitmap board;
        try {
            board = LoadBoardPicture("Images/" + name.toStdString());
        } catch (const std::exception& error) {
            QFAIL(error.what());
        }
        QCOMPARE(board.Width, 321);
        QCOMPARE(board.Height, 240);
        for (int a = 0; a < 9; ++a)
            for (int b = a + 1; b < 9; ++b) {
                const double difference = CellDifference(board, a, b);
                if (difference < 6.0)
                    QFAIL(
                        qPrintable(QString("cells %1 and %2 differ by only %3 levels").arg(a).arg(b).arg(difference)));
            }
    }

    void eachPictureFillsTheBoardAtDoubleScale_data() { AddPictureRows(); }

    void eachPictureFillsTheBoardAtDoubleScale()
    {
        // At a display scale of 2 the board is 642 x 480 device pixels: a picture of at least
        // that size each way gives each of them a picture pixel of its own, where a smaller one
        // repeats its pixels in blocks.
        QFETCH(QString, name);
        std::pair<std::int32_t, std::int32_t> size;
        try {
            size = StoredSize("Images/" + name.toStdString());
        } catch (const std::exception& error) {
            QFAIL(error.what());
        }
        if (size.first < 642 || size.second < 480)
            QFAIL(qPrintable(QString("%1 x %2 is smaller than 642 x 480").arg(size.first).arg(size.second)));
    }

    void boardSampleLooksLikeTheSceneAtBoardSize_data() { AddPictureRows(); }

    void boardSampleLooksLikeTheSceneAtBoardSize()
    {
        // At a display scale of 1 the board takes every second pixel of a 642 x 480 picture
        // (of the garden's 720 columns, steps that are not whole). What it takes must look like
        // the scene drawn at the board's own 321 x 240, as clean, not a sharper drawing's
        // jagged edges: the asset generator draws the scenes for this (the test
        // ShippedPicturesDrawn, before this one).
        QFETCH(QString, name);
        const char* drawings = std::getenv("PICTARIA_BOARD_DRAWINGS");
        if (!drawings)
            QFAIL(
                "PICTARIA_BOARD_DRAWINGS names no folder: run it through CTest, whose ShippedPicturesDrawn draws them");
        Bitmap sample, drawing;
        try {
            sample = LoadBoardPicture("Images/" + name.toStdString());
            drawing = LoadBitmapFile(std::string(drawings) + "/" + name.toStdString() + ".bmp");
        } catch (const std::exception& error) {
            QFAIL(error.what());
        }
        QCOMPARE(drawing.Width, sample.Width);
        QCOMPARE(drawing.Height, sample.Height);
        const std::array<double, 3> difference = MeanDifference(sample, drawing);
        const double bound =
            PictureKindOf(name.toStdString()) == PictureKind::Bitmap ? MaxMeanDifferenceBitmap : MaxMeanDifferenceJpeg;
        if (*std::max_element(difference.begin(), difference.end()) > bound)
            QFAIL(qPrintable(QString("mean differences (red, green, blue) %1, %2, %3 levels, over %4")
                                 .arg(difference[0], 0, 'f', 2)
                                 .arg(difference[1], 0, 'f', 2)
                                 .arg(difference[2], 0, 'f', 2)
                                 .arg(bound)));
    }

    void overlaysShowOnlyADigit_data()
    {
        QTest::addColumn<int>("digit");
        for (int digit = 1; digit <= 9; ++digit)
            QTest::newRow(qPrintable(QString::number(digit))) << digit;
    }

    void overlaysShowOnlyADigit()
    {
        // Drawn over a tile two pixels in from its corner with magenta left out. Anything
        // drawn must be the digit's white or its dark outline or a grey between them: a
        // pinkish pixel would be an edge smoothed against the magenta, showing as a fringe.
        // The overlay must also leave most of the 107 x 80 tile visible.
        QFETCH(int, digit);
        Bitmap overlay;
        try {
            overlay = LoadBitmapFile("Images/Numbers/" + std::to_string(digit) + ".bmp");
        } catch (const std::exception& error) {
            QFAIL(error.what());
        }
        QVERIFY(overlay.Width <= 40 && overlay.Height <= 40);
        int white = 0, dark = 0, magenta = 0;
        for (Colour c : overlay.Pixels) {
            if (c == clFuchsia) {
                ++magenta;
                continue;
            }
            const int r = Channel(c, 16), g = Channel(c, 8), b = Channel(c, 0);
            if (std::max({std::abs(r - g), std::abs(g - b), std::abs(r - b)}) > 8)
                QFAIL(qPrintable(QString("a coloured pixel %1 beside the digit").arg(c, 8, 16)));
            white += r > 230;
            dark += r < 40;
        }
        QVERIFY(white >= 20);
        QVERIFY(dark >= 20);
        QVERIFY(magenta >= overlay.Width * 2 + overlay.Height * 2 - 4);   // at least its border
    }
};

QTEST_GUILESS_MAIN(ShippedPicturesTests)
#include "ShippedPicturesTests.moc"

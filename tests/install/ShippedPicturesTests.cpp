// tests/install/ShippedPicturesTests.cpp: the pictures that ship with the game, read by the
// game's own readers from the current directory, as the game reads them: run in assets/ by
// CTest, and in the installed data folder by the install test.
#include "engine/Bitmap.h"
#include "pictures/BitmapFile.h"
#include "pictures/Pictures.h"

#include <QtTest>

#include <algorithm>
#include <cctype>
#include <cstdlib>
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

} // namespace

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

    void eachPictureLoadsWithNineDistinctTiles_data()
    {
        QTest::addColumn<QString>("name");
        for (const std::string& name : PictureCandidates())
            QTest::newRow(name.c_str()) << QString::fromStdString(name);
    }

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
                    QFAIL(qPrintable(QString("cells %1 and %2 differ by only %3 levels").arg(a).arg(b).arg(difference)));
            }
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

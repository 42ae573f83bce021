// tests/game/PictureTests.cpp: loading pictures into the tiles, exactly, from JPEG and bitmap
// files of any size; files that cannot be used; and the random choice from Images/.
#include "AllocationProbe.h"
#include "GameFixture.h"
#include "TestSupport.h"
#include "tests/support/BitmapFiles.h"
#include "tests/support/InFolder.h"
#include "tests/support/JpegSupport.h"

#include "engine/Board.h"
#include "engine/Random.h"
#include "pictures/readers/BitmapFile.h"
#include "pictures/readers/ExifOrientation.h"
#include "pictures/readers/JpegFile.h"
#include "pictures/readers/JpegFileHooks.h"
#include "pictures/readers/JpegSource.h"
#include "pictures/Pictures.h"
#include "pictures/readers/WideNames.h"

#include <algorithm>
#include <memory>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <memory>

Q_DECLARE_METATYPE(PictureKind)
Q_DECLARE_METATYPE(JpegOptions)
Q_DECLARE_METATYPE(MemoryBounds)

class PictureTests : public QObject, private GameFixture {
    Q_OBJECT

    QTemporaryDir dir;

    std::string Path(const QString& name) const { return dir.filePath(name).toStdString(); }

    // The picture the tiles show, put back together; at scale s each tile is 107s x 80s.
    static Bitmap TilesTogether(int scale = 1)
    {
        Bitmap whole;
        whole.SetSize(BoardWidth * scale, BoardHeight * scale);
        for (int i = 0; i < CellCount; ++i) {
            const Bitmap& tile = GameState.TileBitmaps[std::size_t(i)];
            if (tile.Width != TileWidth * scale || tile.Height != TileHeight * scale)
                QTest::qFail("a tile is not of the board's scale", __FILE__, __LINE__);
            Draw(whole, CellLeft(i % 3) * scale, CellTop(i / 3) * scale, tile);
        }
        return whole;
    }

    // The source pixel each board pixel must show: floor(x * width / 321), floor(y * height / 240);
    // the same rule at another target size.
    static Bitmap SampledTo(const Bitmap& source, int width, int height)
    {
        Bitmap out;
        out.SetSize(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                out.Row(y)[x] = source.Pixel(int(std::int64_t(x) * source.Width / width),
                                             int(std::int64_t(y) * source.Height / height));
        return out;
    }

    // At scale s each device pixel by the same rule with 321s and 240s.
    static Bitmap SampledByHand(const Bitmap& source, int scale = 1)
    {
        return SampledTo(source, BoardWidth * scale, BoardHeight * scale);
    }

    // The JPEG readers this build has: the row reader always, the sampled one where the
    // installed libjpeg-turbo passed its check at configure time.
    // The game's load of the JPEG file at `path`, whose bytes these are, against decoding every
    // row; then each reader by itself: at the board's size, at twice it (the board at a display
    // scale of 2), at full size, where every row is read and nothing skipped, and small, where
    // most blocks give a few pixels, one, or none. A multi-scan picture is read with its
    // coefficients in the compact store and in libjpeg's own arrays.
    void EqualsWholeDecode(const std::string& path, const std::string& bytes)
    {
        EqualsSampledFrom(path, DecodeWholeJpeg(bytes));
    }
    // The same against the whole picture as it must be shown.
    void EqualsSampledFrom(const std::string& path, const Bitmap& whole)
    {
        LoadPuzzlePicture(path);
        COMPARE_PICTURES(TilesTogether(), SampledByHand(whole));
        for (const bool compact : {true, false}) {
            SetCompactCoefficientsForTesting(compact);
            for (const auto& [name, reader] : JpegReaders())
                for (const auto& [w, h] :
                     {std::pair{BoardWidth, BoardHeight}, std::pair{2 * BoardWidth, 2 * BoardHeight}, std::pair{0, 0},
                      std::pair{61, 47}, std::pair{13, 11}}) {
                    const std::string difference =
                        PictureDifference(LoadJpegFile(path, w, h, reader), w == 0 ? whole : SampledTo(whole, w, h));
                    QVERIFY2(difference.empty(),
                             (difference + " (by the " + name + " at " + std::to_string(w) + " x " + std::to_string(h) +
                              (compact ? ", compact store" : ", libjpeg's arrays") + ")")
                                 .c_str());
                }
        }
    }

    static std::vector<std::pair<const char*, JpegReader>> JpegReaders()
    {
        std::vector<std::pair<const char*, JpegReader>> readers{{"row reader", JpegReader::Rows}};
        if (SampledJpegReaderBuilt())
            readers.emplace_back("sampled reader", JpegReader::Sampled);
        return readers;
    }

    // The file with a DHT segment of the largest length there is (65535) before its second scan:
    // a table unused by any scan defined again and again. libjpeg must have such a segment whole
    // in its buffer.
    static std::string WithLargestTables(const std::string& bytes)
    {
        std::string segment = "\xFF\xC4\xFF\xFF";
        for (std::size_t left = 65535 - 2; left > 0;) {
            // A table is its class and slot, 16 counts of codes by length, then its symbols.
            const std::size_t size = left > 273 ? (left - 273 >= 17 ? 273 : left - 17) : left;
            const std::size_t symbols = size - 17;
            segment += char(0x13);   // AC table 3
            std::string counts(16, '\0');
            counts[7] = char(std::min<std::size_t>(symbols, 128));
            counts[8] = char(symbols - std::size_t(std::uint8_t(counts[7])));
            segment += counts + std::string(symbols, '\1');
            left -= size;
        }
        const std::size_t second = bytes.find("\xFF\xDA", bytes.find("\xFF\xDA") + 2);
        return bytes.substr(0, second) + segment + bytes.substr(second);
    }

    static void WhiteTiles()
    {
        for (Bitmap& tile : GameState.TileBitmaps)
            tile.SetSize(TileWidth, TileHeight);
    }

private slots:
    void init()
    {
        FreshGame();
        WhiteTiles();
        // Every multi-scan picture through the compact coefficient store, which otherwise takes
        // only pictures larger than these tests write.
        SetCompactCoefficientsForTesting(true);
    }
    void cleanup()
    {
        SetJpegMemoryCapForTesting(0);   // the machine's cap again
        SetCompactCoefficientsForTesting(false);
    }

    // A progressive picture of a few megabytes of coefficients stays in libjpeg's own arrays,
    // with the same pixels; under a cap that those arrays exceed, sampled small, it takes the
    // compact store and still loads.
    void smallProgressiveInLibjpegsArrays_data()
    {
        QTest::addColumn<std::uint64_t>("cap");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("the machine's cap") << std::uint64_t(0) << BoardWidth << BoardHeight;
        QTest::newRow("a cap below its arrays") << std::uint64_t(2'000'000) << 37 << 23;
    }
    void smallProgressiveInLibjpegsArrays()
    {
        QFETCH(std::uint64_t, cap);
        QFETCH(int, width);
        QFETCH(int, height);
        SetCompactCoefficientsForTesting(false);
        SetJpegMemoryCapForTesting(cap);
        JpegOptions options;
        options.progressive = true;
        const std::string bytes = EncodeJpeg(BusyPicture(1203, 917), options);   // 3.4 MB of coefficients
        WriteFile(Path("p.jpg"), bytes);
        const Bitmap whole = DecodeWholeJpeg(bytes);
        for (const auto& [name, reader] : JpegReaders()) {
            const std::string difference =
                PictureDifference(LoadJpegFile(Path("p.jpg"), width, height, reader), SampledTo(whole, width, height));
            QVERIFY2(difference.empty(), (difference + " (by the " + name + ")").c_str());
        }
    }

    // Decoding a step at a time, as the picture dialog's preview does, and libjpeg's source.
    //
    // Each file decoded in the smallest steps there are (the deadline passed before each starts)
    // gives the pixels of the decode in one piece, and of the whole decode sampled, by each
    // reader, with the coefficients in the compact store and in libjpeg's arrays. A multi-scan
    // picture suspends and resumes libjpeg at every buffer of its scans (units lying across the
    // buffer's end, a marker segment of the most bytes there can be among them), other pictures
    // stop between rows or iMCU rows. libjpeg's arithmetic decoder cannot suspend: such a file's
    // scans are read in one step and its rows one at a time.
    void steppedDecodeEqualsOnePiece_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("leastSteps");
        QTest::addColumn<int>("orientation");   // of its Exif block
        const Bitmap busy = BusyPicture(1203, 917);
        JpegOptions progressive;
        progressive.progressive = true;
        JpegOptions baseline444;
        baseline444.hSampling = baseline444.vSampling = 1;
        JpegOptions grey;
        grey.grey = true;
        JpegOptions restarts = progressive;
        restarts.restartRows = 3;
        JpegOptions arithmetic = progressive;
        arithmetic.arithmetic = true;
        const std::string progressiveBytes = EncodeJpeg(busy, progressive);
        const auto row = [](const char* name, const std::string& bytes, int leastSteps, int orientation = 1) {
            QTest::newRow(name) << QByteArray::fromStdString(bytes) << leastSteps << orientation;
        };
        // Steps at least: one for each 64 KiB of a multi-scan file, one for each sampled row or
        // iMCU row (of 16 rows at 4:2:0, 8 otherwise), whichever there are fewer of.
        row("baseline 4:2:0", EncodeJpeg(busy, JpegOptions{}), 917 / 16);
        row("baseline 4:4:4", EncodeJpeg(busy, baseline444), 100);
        row("baseline grey", EncodeJpeg(busy, grey), 100);
        row("progressive 4:2:0", progressiveBytes, int(progressiveBytes.size() / JpegSource::BufferBytes));
        row("progressive with restart markers", EncodeJpeg(busy, restarts), 4);
        row("progressive, a 65535-byte marker segment between scans", WithLargestTables(progressiveBytes), 4);
        row("progressive cut short", progressiveBytes.substr(0, progressiveBytes.size() * 2 / 3), 4);
        row("progressive, arithmetic-coded", EncodeJpeg(busy, arithmetic), 100);
        row("baseline 4:2:0 held turned a quarter (6)",
            WithHeaderSegments(EncodeJpeg(busy, JpegOptions{}), ExifSegment(6)), 917 / 16, 6);
        row("progressive held turned back (8), Motorola order",
            WithHeaderSegments(progressiveBytes, ExifSegment(8, true)), 4, 8);
    }
    void steppedDecodeEqualsOnePiece()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, leastSteps);
        QFETCH(int, orientation);
        const std::string path = Path("stepped.jpg");
        WriteFile(path, bytes.toStdString());
        const Bitmap whole = TurnedUpright(DecodeWholeJpeg(bytes.toStdString()), orientation);
        for (const bool compact : {true, false}) {
            SetCompactCoefficientsForTesting(compact);
            for (const auto& [name, reader] : JpegReaders())
                for (const auto& [w, h] :
                     {std::pair{BoardWidth, BoardHeight}, std::pair{2 * BoardWidth, 2 * BoardHeight}}) {
                    const std::string what = std::string(" (by the ") + name + " at " + std::to_string(w) + " x " +
                                             std::to_string(h) + (compact ? ", compact store)" : ", libjpeg's arrays)");
                    const Bitmap onePiece = LoadJpegFile(path, w, h, reader);
                    JpegFileDecode decode(path, w, h, reader);
                    int steps = 1;
                    while (!decode.Step(JpegFileDecode::Clock::time_point::min()))
                        ++steps;
                    QVERIFY2(steps >= leastSteps, (std::to_string(steps) + " steps" + what).c_str());
                    const Bitmap stepped = decode.Take();
                    std::string difference = PictureDifference(stepped, onePiece);
                    QVERIFY2(difference.empty(), (difference + what).c_str());
                    difference = PictureDifference(stepped, SampledTo(whole, w, h));
                    QVERIFY2(difference.empty(), (difference + what).c_str());
                }
        }
    }

    // A decode stopped halfway gives back everything it took when it is destroyed.
    void stoppedDecodeFreesItsMemory()
    {
        JpegOptions options;
        options.progressive = true;
        const std::string bytes = EncodeJpeg(BusyPicture(1203, 917), options);
        WriteFile(Path("stopped.jpg"), bytes);
        const std::size_t before = probe::live.load();
        {
            JpegFileDecode decode(Path("stopped.jpg"), 2 * BoardWidth, 2 * BoardHeight);
            for (int i = 0; i < 3; ++i)
                QVERIFY(!decode.Step(JpegFileDecode::Clock::time_point::min()));
            // The buffer, the compact store and the picture it samples into.
            QVERIFY(probe::live.load() >
                    before + JpegSource::BufferBytes + std::size_t(4 * BoardWidth * BoardHeight * 4));
        }
        // At most as much as before: under Windows the C library may give back a block of its own
        // meanwhile.
        QVERIFY2(probe::live.load() <= before,
                 (std::to_string(probe::live.load() - before) + " bytes still held").c_str());
    }

    // What the game's source reads is what libjpeg's own stdio source reads, a file cut short
    // at any point included: libjpeg then decodes what there is, or gives up on the header.
    void sourceReadsAsStdioDoes_data()
    {
        QTest::addColumn<bool>("progressive");
        QTest::addColumn<int>("eighths");
        for (const bool progressive : {false, true})
            for (const int eighths : {0, 1, 3, 5, 7, 8}) {
                const std::string name = std::string(progressive ? "progressive" : "baseline") + ", " +
                                         std::to_string(eighths) + " eighths of the file";
                QTest::newRow(name.c_str()) << progressive << eighths;
            }
    }
    void sourceReadsAsStdioDoes()
    {
        QFETCH(bool, progressive);
        QFETCH(int, eighths);
        JpegOptions options;
        options.progressive = progressive;
        const std::string bytes = EncodeJpeg(BusyPicture(1203, 917), options);
        WriteFile(Path("cut.jpg"), bytes.substr(0, bytes.size() * std::size_t(eighths) / 8));
        const auto load = [&](bool stdio) {
            SetStdioSourceForComparison(stdio);
            Bitmap picture;
            try {
                picture = LoadJpegFile(Path("cut.jpg"), BoardWidth, BoardHeight, JpegReader::Rows);
            } catch (const PictureError&) {
            }
            SetStdioSourceForComparison(false);
            return picture;
        };
        const Bitmap stdio = load(true);
        QCOMPARE(stdio.Empty(), eighths == 0);
        const std::string difference = PictureDifference(load(false), stdio);
        QVERIFY2(difference.empty(), difference.c_str());
    }

    void extensions_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<PictureKind>("kind");
        QTest::newRow("photo.JPEG") << "photo.JPEG" << PictureKind::Jpeg;
        QTest::newRow("photo.jpg") << "photo.jpg" << PictureKind::Jpeg;
        QTest::newRow("photo.Jpg") << "photo.Jpg" << PictureKind::Jpeg;
        QTest::newRow("photo.Bmp") << "photo.Bmp" << PictureKind::Bitmap;
        QTest::newRow("two dots") << "my.photo.bmp" << PictureKind::Bitmap;
        QTest::newRow("photo.gif") << "photo.gif" << PictureKind::None;
        QTest::newRow("photo.jpe") << "photo.jpe" << PictureKind::None;
        QTest::newRow("photo.png") << "photo.png" << PictureKind::None;
        QTest::newRow("no dot") << "photo" << PictureKind::None;
        QTest::newRow("dot only in a folder") << "Images.old/photo" << PictureKind::None;
        QTest::newRow("folder ends in .jpg") << "x.jpg/photo" << PictureKind::None;
        QTest::newRow("trailing dot") << "photo.jpg." << PictureKind::None;
        QTest::newRow("bmp with a blank") << "photo.bmp " << PictureKind::None;
    }
    void extensions()
    {
        QFETCH(QString, path);
        QFETCH(PictureKind, kind);
        QCOMPARE(PictureKindOf(path.toStdString()), kind);
    }

    void exactSizeIsCutPixelForPixel()
    {
        const Bitmap picture = BusyPicture(321, 240);
        WriteFile(Path("exact.bmp"), Bmp24(picture));
        LoadPuzzlePicture(Path("exact.bmp"));
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                const Bitmap& tile = GameState.TileBitmaps[std::size_t(r * 3 + c)];
                QCOMPARE(tile.Width, 107);
                QCOMPARE(tile.Height, 80);
                for (int y = 0; y < 80; ++y)
                    for (int x = 0; x < 107; ++x)
                        QCOMPARE(tile.Pixel(x, y), picture.Pixel(107 * c + x, 80 * r + y));
            }
        QCOMPARE(GameState.CurrentPicturePath, Path("exact.bmp"));
    }

    void stretchRules_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("642 x 480 drops every second row and column") << 642 << 480;
        QTest::newRow("100 x 100 repeats them") << 100 << 100;
        QTest::newRow("321 x 239 is stretched, not exact") << 321 << 239;
        QTest::newRow("1 x 1") << 1 << 1;
        QTest::newRow("2000 x 90, other proportions") << 2000 << 90;
        // Over the size read whole at once: only the sampled rows are read from the file.
        QTest::newRow("800 x 600, 1.4 MB") << 800 << 600;
    }
    void stretchRules()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        const Bitmap picture = BusyPicture(width, height);
        WriteFile(Path("s.bmp"), Bmp24(picture));
        LoadPuzzlePicture(Path("s.bmp"));
        const Bitmap shown = TilesTogether();
        COMPARE_PICTURES(shown, SampledByHand(picture));
        if (width == 642)
            QCOMPARE(shown.Pixel(5, 7), picture.Pixel(10, 14));
    }

    // At two device pixels per board pixel each device pixel takes its own picture pixel, so a
    // 642 x 480 picture shows every one of its pixels; other sizes follow the rule at 642 x 480.
    void picturesAtTwiceTheScale_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("jpeg");
        QTest::newRow("642 x 480 bitmap, pixel for pixel") << 642 << 480 << false;
        QTest::newRow("321 x 240 bitmap, each pixel doubled") << 321 << 240 << false;
        QTest::newRow("100 x 100 bitmap") << 100 << 100 << false;
        QTest::newRow("2000 x 90 bitmap") << 2000 << 90 << false;
        QTest::newRow("1203 x 917 JPEG") << 1203 << 917 << true;
        QTest::newRow("642 x 481 JPEG") << 642 << 481 << true;
    }
    void picturesAtTwiceTheScale()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, jpeg);
        for (Bitmap& tile : GameState.TileBitmaps)
            tile.SetSize(214, 160);
        GameState.BoardScale = 2;
        const Bitmap picture = BusyPicture(width, height);
        const std::string bytes = jpeg ? EncodeJpeg(picture, JpegOptions{}) : Bmp24(picture);
        const std::string path = Path(jpeg ? "p.jpg" : "p.bmp");
        WriteFile(path, bytes);
        LoadPuzzlePicture(path);
        COMPARE_PICTURES(TilesTogether(2), SampledByHand(jpeg ? DecodeWholeJpeg(bytes) : picture, 2));
    }

    // A new scale reads the picture in play again at that size; when it cannot be read any
    // more, the tiles there are are sampled to it instead of turning white.
    void changingTheScaleReadsThePictureAgain()
    {
        const Bitmap picture = BusyPicture(642, 480);
        WriteFile(Path("p.bmp"), Bmp24(picture));
        LoadPuzzlePicture(Path("p.bmp"));
        GameState.BoardScale = 2;
        ScalePuzzlePicture();
        COMPARE_PICTURES(TilesTogether(2), picture);   // read again, not the 1x tiles enlarged
        QCOMPARE(GameState.CurrentPicturePath, Path("p.bmp"));

        QVERIFY(QFile::remove(QString::fromStdString(Path("p.bmp"))));
        GameState.BoardScale = 3;
        ScalePuzzlePicture();
        COMPARE_PICTURES(TilesTogether(3), SampledByHand(picture, 3));   // 214 -> 321: x * 2 / 3
        GameState.BoardScale = 1;
        ScalePuzzlePicture();
        COMPARE_PICTURES(TilesTogether(1), SampledByHand(SampledByHand(picture, 3), 1));
        QCOMPARE(GameState.CurrentPicturePath, Path("p.bmp"));
    }

    void noPictureYetStaysWhiteAtAnyScale()
    {
        GameState.BoardScale = 2;
        ScalePuzzlePicture();
        COMPARE_PICTURES(TilesTogether(2), SolidBitmap(642, 480, clWhite));
    }

    // The game's decode, which skips the rows it does not sample, against decoding every row.
    void jpegEqualsWholeDecode_data()
    {
        QTest::addColumn<JpegOptions>("options");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("artwork");
        const JpegOptions h2v2;
        JpegOptions h2v1;
        h2v1.vSampling = 1;
        JpegOptions h1v1;
        h1v1.hSampling = 1;
        h1v1.vSampling = 1;
        JpegOptions grey;
        grey.grey = true;
        JpegOptions restarts;
        restarts.restartRows = 1;
        JpegOptions progressive;
        progressive.progressive = true;
        JpegOptions progressive444 = h1v1;
        progressive444.progressive = true;
        JpegOptions progressive422 = h2v1;
        progressive422.progressive = true;
        JpegOptions progressiveGrey = grey;
        progressiveGrey.progressive = true;
        JpegOptions progressiveRestarts = restarts;
        progressiveRestarts.progressive = true;
        JpegOptions progressiveArithmetic = progressive;
        progressiveArithmetic.arithmetic = true;
        // Large enough that many blocks hold no sampled pixel, odd enough to end mid-block;
        // 642 x 481 samples rows on both sides of every iMCU boundary; the narrow ones have
        // chroma rows of two, three and five samples, where libjpeg changes its filter; 24 x 8000
        // is so tall that most iMCU rows hold no sampled row.
        for (auto [w, h] :
             {std::pair{2603, 1951}, std::pair{1203, 917}, std::pair{642, 481}, std::pair{321, 240}, std::pair{150, 97},
              std::pair{4, 17}, std::pair{5, 3}, std::pair{9, 40}, std::pair{24, 8000}}) {
            const QByteArray size = QByteArray::number(w) + "x" + QByteArray::number(h);
            QTest::newRow("4:2:0 " + size) << h2v2 << w << h << false;
            QTest::newRow("4:2:2 " + size) << h2v1 << w << h << false;
            QTest::newRow("4:4:4 " + size) << h1v1 << w << h << false;
            QTest::newRow("greyscale " + size) << grey << w << h << false;
            QTest::newRow("restart markers " + size) << restarts << w << h << false;
            QTest::newRow("progressive " + size) << progressive << w << h << false;
            QTest::newRow("progressive 4:4:4 " + size) << progressive444 << w << h << false;
            QTest::newRow("progressive 4:2:2 " + size) << progressive422 << w << h << false;
            QTest::newRow("progressive greyscale " + size) << progressiveGrey << w << h << false;
            QTest::newRow("progressive restart markers " + size) << progressiveRestarts << w << h << false;
            QTest::newRow("progressive arithmetic " + size) << progressiveArithmetic << w << h << false;
        }
        // Rare layouts, whose rows libjpeg makes in groups of two or four with no filter across
        // them: skipping rows from inside a group gave wrong rows and, in a progressive file
        // with groups of four, never ended. Tall enough that there are many skips.
        JpegOptions chromaTwoDown = h2v2;
        chromaTwoDown.cbV = chromaTwoDown.crV = 2;
        JpegOptions crFourDown = h2v2;
        crFourDown.crV = 4;
        JpegOptions lumaFlatCrFourDown = h1v1;
        lumaFlatCrFourDown.crV = 4;
        const std::pair<const char*, JpegOptions> rare[] = {{"2x2 1x2 1x2", chromaTwoDown},
                                                            {"2x2 1x1 1x4", crFourDown},
                                                            {"1x1 1x1 1x4", lumaFlatCrFourDown}};
        for (auto [w, h] : {std::pair{642, 481}, std::pair{40, 1040}, std::pair{150, 97}}) {
            const QByteArray size = QByteArray::number(w) + "x" + QByteArray::number(h);
            for (auto [name, options] : rare) {
                QTest::newRow(QByteArray("layout ") + name + " " + size) << options << w << h << false;
                options.progressive = true;
                QTest::newRow(QByteArray("progressive layout ") + name + " " + size) << options << w << h << false;
            }
        }
        // Each layout with restart markers, flat artwork (mostly blocks of a DC term alone or a
        // few terms) and blocks of chosen coefficients, of every kind and overshooting, at sizes
        // that end mid-MCU, near the board's and below it.
        JpegOptions restarts422 = h2v1, restarts444 = h1v1, restartsGrey = grey;
        restarts422.restartRows = restarts444.restartRows = restartsGrey.restartRows = 2;
        const std::pair<const char*, JpegOptions> layouts[] = {{"4:2:0", h2v2},
                                                               {"4:2:2", h2v1},
                                                               {"4:4:4", h1v1},
                                                               {"greyscale", grey},
                                                               {"progressive", progressive}};
        for (auto [w, h] : {std::pair{1603, 1001}, std::pair{643, 481}, std::pair{330, 250}, std::pair{203, 157}}) {
            const QByteArray size = QByteArray::number(w) + "x" + QByteArray::number(h);
            QTest::newRow("restart markers 4:2:2 " + size) << restarts422 << w << h << false;
            QTest::newRow("restart markers 4:4:4 " + size) << restarts444 << w << h << false;
            QTest::newRow("restart markers greyscale " + size) << restartsGrey << w << h << false;
            for (const auto& [name, options] : layouts) {
                QTest::newRow(QByteArray("artwork ") + name + " " + size) << options << w << h << true;
                JpegOptions chosen = options;
                chosen.chosenBlocks = true;
                QTest::newRow(QByteArray("chosen coefficients ") + name + " " + size) << chosen << w << h << false;
            }
        }
    }
    void jpegEqualsWholeDecode()
    {
        QFETCH(JpegOptions, options);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, artwork);
        const std::string bytes =
            EncodeJpeg(artwork ? ArtworkPicture(width, height) : BusyPicture(width, height), options);
        WriteFile(Path("p.jpg"), bytes);
        EqualsWholeDecode(Path("p.jpg"), bytes);
    }

    // Photos and artwork that nobody here made, as the system installs them with the packages
    // the build needs (scripts/setup.sh): Qt's documentation pictures, 4:4:4 and smaller than
    // the board.
    void realJpegEqualsWholeDecode_data()
    {
        QTest::addColumn<QString>("path");
        for (const char* name : {"Qt-header-bg.jpg", "Qt-footer-bg.jpg"})
            QTest::newRow(name) << QString("/usr/share/qt6/doc/global/template/images/") + name;
    }
    void realJpegEqualsWholeDecode()
    {
        QFETCH(QString, path);
        if (!QFileInfo::exists(path))
            QSKIP(qPrintable(path + " is not installed here"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        EqualsWholeDecode(path.toStdString(), file.readAll().toStdString());
    }

    void unusableFilesChangeNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        const std::string jpeg = EncodeJpeg(BusyPicture(64, 48), JpegOptions{});
        const std::string bmp = Bmp24(BusyPicture(64, 48));
        QTest::newRow("missing") << "missing.jpg" << QByteArray();
        QTest::newRow("text named .jpg") << "text.jpg" << QByteArray("just some text\n");
        QTest::newRow("text named .bmp") << "text.bmp" << QByteArray("just some text\n");
        QTest::newRow("a JPEG named .bmp") << "jpeg.bmp" << QByteArray::fromStdString(jpeg);
        QTest::newRow("a bitmap named .jpg") << "bitmap.jpg" << QByteArray::fromStdString(bmp);
        QTest::newRow("a good picture named .png") << "good.png" << QByteArray::fromStdString(jpeg);
        QTest::newRow("JPEG cut inside its header") << "cut.jpg" << QByteArray::fromStdString(jpeg.substr(0, 100));
        QTest::newRow("empty .jpg") << "empty.jpg" << QByteArray("");
        // A header that reads, with data that cannot be decoded: a progressive scan whose
        // spectral selection is impossible.
        JpegOptions progressive;
        progressive.progressive = true;
        std::string badScan = EncodeJpeg(BusyPicture(200, 150), progressive);
        std::size_t sos = badScan.find("\xFF\xDA");
        sos = badScan.find("\xFF\xDA", sos + 2);   // the second scan
        QVERIFY(sos != std::string::npos);
        const std::size_t components = std::uint8_t(badScan[sos + 4]);
        badScan[sos + 5 + 2 * components] = char(40);   // Ss past Se and past the 64 coefficients
        QTest::newRow("undecodable progressive scan") << "bad-scan.jpg" << QByteArray::fromStdString(badScan);
    }
    void unusableFilesChangeNothing()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const Bitmap picture = BusyPicture(321, 240);
        WriteFile(Path("first.bmp"), Bmp24(picture));
        LoadPuzzlePicture(Path("first.bmp"));
        if (name != "missing.jpg")
            WriteFile(Path(name), bytes.toStdString());
        LoadPuzzlePicture(Path(name));
        COMPARE_PICTURES(TilesTogether(), picture);
        QCOMPARE(GameState.CurrentPicturePath, Path("first.bmp"));
    }

    void firstPictureFailingLeavesWhiteTiles()
    {
        LoadPuzzlePicture(Path("nothing-here.jpg"));
        QCOMPARE(GameState.CurrentPicturePath, std::string());
        for (const Bitmap& tile : GameState.TileBitmaps)
            QVERIFY(std::all_of(tile.Pixels.begin(), tile.Pixels.end(), [](Colour c) { return c == clWhite; }));
    }

    void folderNamedLikeAPicture()
    {
        QVERIFY(QDir(dir.path()).mkpath("x.jpg"));
        LoadPuzzlePicture(Path("x.jpg"));
        QCOMPARE(GameState.CurrentPicturePath, std::string());
    }

    void sameFileTwiceGivesTheSameTiles()
    {
        WriteFile(Path("twice.jpg"), EncodeJpeg(BusyPicture(500, 400), JpegOptions{}));
        LoadPuzzlePicture(Path("twice.jpg"));
        const Bitmap first = TilesTogether();
        LoadPuzzlePicture(Path("twice.jpg"));
        COMPARE_PICTURES(TilesTogether(), first);
        QCOMPARE(GameState.CurrentPicturePath, Path("twice.jpg"));
    }

    // A JPEG cut short in its data: libjpeg warns and fills the rest, and the picture is used.
    void truncatedJpegDataIsDrawnAsDecoded()
    {
        const std::string bytes = EncodeJpeg(BusyPicture(640, 480), JpegOptions{});
        const std::string cut = bytes.substr(0, bytes.size() / 2);
        WriteFile(Path("half.jpg"), cut);
        LoadPuzzlePicture(Path("half.jpg"));
        QCOMPARE(GameState.CurrentPicturePath, Path("half.jpg"));
        const Bitmap whole = DecodeWholeJpeg(cut);
        COMPARE_PICTURES(TilesTogether(), SampledByHand(whole));
        for (const auto& [name, reader] : JpegReaders()) {
            const std::string difference = PictureDifference(LoadJpegFile(Path("half.jpg"), 0, 0, reader), whole);
            QVERIFY2(difference.empty(), (difference + " (by the " + name + ")").c_str());
        }
    }

    // A lossless greyscale JPEG, 20 x 12, smaller than the board, so that no reader skips a row.
    // libjpeg-turbo 3 reads it, 2.1 refuses it at its header; either way every reader and the
    // game do as the library does. It holds samples, not DCT blocks, which the sampled reader
    // must leave to the row reader.
    void losslessJpegIsReadAlikeByEveryReader()
    {
        const std::string bytes =
            QByteArray::fromHex(
                "FFD8FFC3000B08000C001401011100FFC4001800000301010000000000000000000000000506070804FFDA0008010100"
                "010000CFECACACACACACB8919595959595971232B2B2B2B2F5B33331313337619722CCCE4C45B1E9A25466662EB636B3"
                "E7D8DCF0F17A1B59FEF63C255F0D63155FEB64686C60386321B03218ECB062B0F545FB207A675B4B4997961C40C34111"
                "59791198142C2A1AA65067AD89C8F3B75621EEAF3970D795612C52DD5CC5113DD67CFB1B597C3D6B155F4E266E6D2E37"
                "AED79790BADA190855313ADD805D62A92F99989DAFEDC47063FACEBEB68CCD8995DAEB6CB0ECF1717366E2C3A75B7ACF"
                "3F757565DA301B51E96F52CCF42F09A3C79ABADAC997CCC2AB68DA3CDC88306BDB5E16EF6BB9AB759CA071E570640E6C"
                "895AF83A43210C37785BD0053FFFD9")
                .toStdString();
        WriteFile(Path("lossless.jpg"), bytes);
        LoadPuzzlePicture(Path("lossless.jpg"));
#if LIBJPEG_TURBO_VERSION_NUMBER >= 3000000
        const Bitmap whole = DecodeWholeJpeg(bytes);
        COMPARE_PICTURES(TilesTogether(), SampledByHand(whole));
        for (const auto& [name, reader] : JpegReaders())
            for (const auto& [w, h] : {std::pair{BoardWidth, BoardHeight}, std::pair { 0, 0 }}) {
                const std::string difference = PictureDifference(LoadJpegFile(Path("lossless.jpg"), w, h, reader),
                                                                 w == 0 ? whole : SampledTo(whole, w, h));
                QVERIFY2(difference.empty(), (difference + " (by the " + name + " at " + std::to_string(w) + " x " +
                                              std::to_string(h) + ")")
                                                 .c_str());
            }
#else
        QCOMPARE(GameState.CurrentPicturePath, std::string());
        for (const auto& [name, reader] : JpegReaders())
            QVERIFY_THROWS_EXCEPTION(PictureError, LoadJpegFile(Path("lossless.jpg"), BoardWidth, BoardHeight, reader));
#endif
    }

    // A progressive file cut short: the scans that did not arrive leave coefficients out or
    // short of their last bits, and libjpeg smooths each block from the DC values around it.
    // Cut in the first scans (DC only for part of the picture), in the luma's first AC scans, and
    // in the refinement scans. Each reader at the board's size, at a small size that keeps few
    // blocks whole, and at full size.
    void truncatedProgressiveIsDrawnAsDecoded_data()
    {
        QTest::addColumn<JpegOptions>("options");
        QTest::addColumn<double>("kept");   // the part of the file left
        JpegOptions h2v2;
        h2v2.progressive = true;
        JpegOptions h1v1 = h2v2;
        h1v1.hSampling = h1v1.vSampling = 1;
        JpegOptions h2v1 = h2v2;
        h2v1.vSampling = 1;
        JpegOptions grey = h2v2;
        grey.grey = true;
        JpegOptions arithmetic = h2v2;
        arithmetic.arithmetic = true;
        for (const double kept : {0.05, 0.2, 0.5, 0.8, 0.97}) {
            const QByteArray part = QByteArray::number(int(kept * 100)) + " %";
            QTest::newRow("4:2:0, " + part) << h2v2 << kept;
            QTest::newRow("4:4:4, " + part) << h1v1 << kept;
            QTest::newRow("4:2:2, " + part) << h2v1 << kept;
            QTest::newRow("greyscale, " + part) << grey << kept;
            QTest::newRow("arithmetic 4:2:0, " + part) << arithmetic << kept;
        }
    }
    void truncatedProgressiveIsDrawnAsDecoded()
    {
        QFETCH(JpegOptions, options);
        QFETCH(double, kept);
        const std::string bytes = EncodeJpeg(BusyPicture(1203, 917), options);
        const std::string cut = bytes.substr(0, std::size_t(double(bytes.size()) * kept));
        WriteFile(Path("cut.jpg"), cut);
        const Bitmap whole = DecodeWholeJpeg(cut);
        LoadPuzzlePicture(Path("cut.jpg"));
        QCOMPARE(GameState.CurrentPicturePath, Path("cut.jpg"));
        COMPARE_PICTURES(TilesTogether(), SampledByHand(whole));
        for (const bool compact : {true, false}) {
            SetCompactCoefficientsForTesting(compact);
            for (const auto& [name, reader] : JpegReaders())
                for (const auto& [w, h] : {std::pair{BoardWidth, BoardHeight}, std::pair{37, 23}, std::pair{0, 0}}) {
                    const std::string difference = PictureDifference(LoadJpegFile(Path("cut.jpg"), w, h, reader),
                                                                     w == 0 ? whole : SampledTo(whole, w, h));
                    QVERIFY2(difference.empty(),
                             (difference + " (by the " + name + " at " + std::to_string(w) + " x " + std::to_string(h) +
                              (compact ? ", compact store" : ", libjpeg's arrays") + ")")
                                 .c_str());
                }
        }
    }

    // Headers that claim enormous sizes are refused before any picture memory is taken, on a
    // machine whatever its memory: the cap is set far above any of these pictures' needs.
    void hugeClaimedSizes_data()
    {
        QTest::addColumn<bool>("progressive");
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("chromaSampling");
        QTest::newRow("baseline 65000 x 65000") << false << 65000 << 2;
        QTest::newRow("progressive 65000 x 65000") << true << 65000 << 2;
        // Under the pixel cap, but a few kilobytes for hundreds of megabytes of libjpeg's
        // coefficient arrays (675 MB at 4:2:0, 1350 MB at 4:4:4).
        QTest::newRow("progressive 15000 x 15000") << true << 15000 << 2;
        QTest::newRow("progressive 4:4:4 15000 x 15000") << true << 15000 << 1;
    }
    void hugeClaimedSizes()
    {
        QFETCH(bool, progressive);
        QFETCH(int, side);
        QFETCH(int, chromaSampling);
        SetJpegMemoryCapForTesting(std::uint64_t(1) << 40);
        JpegOptions options;
        options.progressive = progressive;
        options.hSampling = options.vSampling = chromaSampling;
        std::string bytes = EncodeJpeg(BusyPicture(64, 48), options);
        const std::size_t sof = bytes.find(progressive ? "\xFF\xC2" : "\xFF\xC0");
        QVERIFY(sof != std::string::npos);
        bytes[sof + 5] = char(side >> 8);
        bytes[sof + 6] = char(side & 255);
        bytes[sof + 7] = char(side >> 8);
        bytes[sof + 8] = char(side & 255);
        WriteFile(Path("huge.jpg"), bytes);
        LoadPuzzlePicture(Path("huge.jpg"));
        QCOMPARE(GameState.CurrentPicturePath, std::string());
    }

    // A multi-scan picture keeps coefficients for the whole picture, whole blocks only where
    // the sampled pixels need them, and plays whenever the most they can take fits under the
    // memory cap; a one-scan picture needs none, whatever the cap. Each row at its own target
    // size (0 x 0: full size; 321 x 240 also through the game). libjpeg's own arrays would take
    // 128 bytes a block: 321 x 241 at 4:2:0 rounds its luma blocks up to whole MCUs, 42 x 32 of
    // them, and two chroma components of 21 x 16, 2016 blocks; 1203 x 917 at 4:2:0 152 x 116
    // and twice 76 x 58, 26448 blocks; 6000 x 300 greyscale 750 x 38, 28500 blocks. The board
    // samples every block of the small pictures, so they need more than libjpeg's arrays; few
    // of the others' blocks are sampled at a small size, and a cap well under libjpeg's arrays
    // holds them.
    void coefficientsUnderTheCap_data()
    {
        QTest::addColumn<JpegOptions>("options");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("targetWidth");
        QTest::addColumn<int>("targetHeight");
        QTest::addColumn<qint64>("cap");
        QTest::addColumn<bool>("plays");
        JpegOptions progressive;
        progressive.progressive = true;
        JpegOptions progressive444 = progressive;
        progressive444.hSampling = progressive444.vSampling = 1;
        JpegOptions progressiveGrey = progressive;
        progressiveGrey.grey = true;
        JpegOptions baseline444;
        baseline444.hSampling = baseline444.vSampling = 1;
        const qint64 arrays420 = 2016 * 128, arrays444 = 3 * 41 * 31 * 128, arraysLarge = 26448 * 128,
                     arraysWide = 28500 * 128;
        QTest::newRow("progressive 4:2:0, cap 1 byte short of libjpeg's arrays")
            << progressive << 321 << 241 << 321 << 240 << arrays420 - 1 << false;
        QTest::newRow("progressive 4:2:0, cap 1 MiB over")
            << progressive << 321 << 241 << 321 << 240 << arrays420 + (1 << 20) << true;
        QTest::newRow("progressive 4:4:4, cap 1 byte short of libjpeg's arrays")
            << progressive444 << 321 << 241 << 321 << 240 << arrays444 - 1 << false;
        QTest::newRow("progressive 4:4:4, cap 1 MiB over")
            << progressive444 << 321 << 241 << 0 << 0 << arrays444 + (1 << 20) << true;
        QTest::newRow("progressive 4:2:0 at 16 x 12, cap a third of libjpeg's arrays")
            << progressive << 1203 << 917 << 16 << 12 << arraysLarge / 3 << true;
        QTest::newRow("progressive 4:2:0 at full size, the same cap")
            << progressive << 1203 << 917 << 0 << 0 << arraysLarge / 3 << false;
        QTest::newRow("progressive greyscale on the board, cap three quarters of libjpeg's arrays")
            << progressiveGrey << 6000 << 300 << 321 << 240 << arraysWide * 3 / 4 << true;
        QTest::newRow("progressive greyscale at full size, the same cap")
            << progressiveGrey << 6000 << 300 << 0 << 0 << arraysWide * 3 / 4 << false;
        QTest::newRow("baseline 4:4:4, cap of 1 byte") << baseline444 << 321 << 241 << 321 << 240 << qint64(1) << true;
        // A flat picture is the smallest file for its coefficients a whole file can be (a 500th of
        // libjpeg's arrays here, in libjpeg's progression): out of proportion it is not, and it plays.
        JpegOptions flat = progressive444;
        flat.quality = 75;
        QTest::newRow("flat progressive 4:4:4, ample cap") << flat << 0 << 0 << 321 << 240 << (qint64(1) << 40) << true;
    }
    void coefficientsUnderTheCap()
    {
        QFETCH(JpegOptions, options);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, targetWidth);
        QFETCH(int, targetHeight);
        QFETCH(qint64, cap);
        QFETCH(bool, plays);
        const Bitmap picture = width ? BusyPicture(width, height) : SolidBitmap(1600, 1200, RGB(90, 140, 200));
        const std::string bytes = EncodeJpeg(picture, options);
        WriteFile(Path("p.jpg"), bytes);
        SetJpegMemoryCapForTesting(std::uint64_t(cap));
        const Bitmap whole = DecodeWholeJpeg(bytes);
        if (targetWidth == BoardWidth && targetHeight == BoardHeight) {
            LoadPuzzlePicture(Path("p.jpg"));
            QCOMPARE(GameState.CurrentPicturePath, plays ? Path("p.jpg") : std::string());
            if (plays)
                COMPARE_PICTURES(TilesTogether(), SampledByHand(whole));
        }
        const Bitmap expected = targetWidth ? SampledTo(whole, targetWidth, targetHeight) : whole;
        for (const auto& [name, reader] : JpegReaders()) {
            try {
                const std::string difference =
                    PictureDifference(LoadJpegFile(Path("p.jpg"), targetWidth, targetHeight, reader), expected);
                QVERIFY2(plays && difference.empty(), (difference + " (by the " + name + ")").c_str());
            } catch (const PictureError&) {
                QVERIFY2(!plays, (std::string("refused by the ") + name).c_str());
            }
        }
    }

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
    // The bounds as this process finds them, from a made-up /proc and /sys: the cgroup's limit
    // is read for the process's own cgroup, through the mount that shows its hierarchy. Linux's
    // own sources (Windows has its job objects: MemoryWindowsTests).
    void memoryBoundsFromTheSystem_data()
    {
        QTest::addColumn<QString>("cgroup");
        QTest::addColumn<QString>("mountinfo");
        QTest::addColumn<QString>("limitFile");   // relative to the made-up root
        QTest::addColumn<QString>("limitText");
        QTest::addColumn<qint64>("limit");   // -1: none
        const QString v2Mount = "30 22 0:26 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw,nsdelegate\n";
        const QString v1Mounts = "31 22 0:28 / /sys/fs/cgroup rw - tmpfs tmpfs rw,mode=755\n"
                                 "32 31 0:29 / /sys/fs/cgroup/cpu,cpuacct rw - cgroup cgroup rw,cpu,cpuacct\n"
                                 "35 31 0:32 / /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n"
                                 "41 31 0:38 / /sys/fs/cgroup/unified rw - cgroup2 cgroup2 rw\n";
        QTest::newRow("v2 with a limit") << "0::/user.slice/app-game.scope\n"
                                         << v2Mount << "sys/fs/cgroup/user.slice/app-game.scope/memory.max"
                                         << "1073741824\n"
                                         << qint64(1) * 1024 * 1024 * 1024;
        QTest::newRow("v2 without one") << "0::/user.slice/app-game.scope\n"
                                        << v2Mount << "sys/fs/cgroup/user.slice/app-game.scope/memory.max"
                                        << "max\n"
                                        << qint64(-1);
        QTest::newRow("v2 in a cgroup namespace") << "0::/\n"
                                                  << v2Mount << "sys/fs/cgroup/memory.max"
                                                  << "536870912\n"
                                                  << qint64(536870912);
        QTest::newRow("v2 file of the parent only") << "0::/a/b\n"
                                                    << v2Mount << "sys/fs/cgroup/a/memory.max"
                                                    << "536870912\n"
                                                    << qint64(-1);
        QTest::newRow("v1 beside an empty v2") << "4:memory:/jobs/42\n3:cpu,cpuacct:/\n0::/\n"
                                               << v1Mounts << "sys/fs/cgroup/memory/jobs/42/memory.limit_in_bytes"
                                               << "268435456\n"
                                               << qint64(268435456);
        QTest::newRow("v1 without a limit") << "4:memory:/jobs/42\n"
                                            << v1Mounts << "sys/fs/cgroup/memory/jobs/42/memory.limit_in_bytes"
                                            << "9223372036854771712\n"
                                            << qint64(9223372036854771712);
        // A container's own cgroup mounted as the hierarchy's root, the path still the host's.
        QTest::newRow("v1 mounted from the cgroup itself")
            << "9:memory:/docker/abc\n"
            << "50 40 0:32 /docker/abc /sys/fs/cgroup/memory ro - cgroup cgroup rw,memory\n"
            << "sys/fs/cgroup/memory/memory.limit_in_bytes"
            << "805306368\n"
            << qint64(805306368);
        QTest::newRow("mount point with a blank") << "0::/g\n"
                                                  << "30 22 0:26 / /cg\\040root rw - cgroup2 cgroup2 rw\n"
                                                  << "cg root/g/memory.max"
                                                  << "4194304\n"
                                                  << qint64(4194304);
        QTest::newRow("no cgroup files") << ""
                                         << ""
                                         << ""
                                         << "" << qint64(-1);
    }
    void memoryBoundsFromTheSystem()
    {
        QFETCH(QString, cgroup);
        QFETCH(QString, mountinfo);
        QFETCH(QString, limitFile);
        QFETCH(QString, limitText);
        QFETCH(qint64, limit);
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath("proc/self"));
        if (!cgroup.isEmpty()) {
            WriteFile((root.filePath("proc/self/cgroup")).toStdString(), cgroup.toStdString());
            WriteFile((root.filePath("proc/self/mountinfo")).toStdString(), mountinfo.toStdString());
            QVERIFY(QDir(root.path()).mkpath(QFileInfo(root.filePath(limitFile)).path()));
            WriteFile(root.filePath(limitFile).toStdString(), limitText.toStdString());
        }
        WriteFile(
            root.filePath("proc/self/status").toStdString(),
            "Name:\tgame\nVmPeak:\t  999999 kB\nVmSize:\t  300000 kB\nVmHWM:\t   88888 kB\nVmRSS:\t   40000 kB\n");
        const MemoryBounds bounds = ReadMemoryBounds(root.path().toStdString());
        QCOMPARE(bounds.cgroupLimit, limit < 0 ? MemoryBounds::Unlimited : std::uint64_t(limit));
        QCOMPARE(bounds.mapped, std::uint64_t(300000) * 1024);
        QCOMPARE(bounds.resident, std::uint64_t(40000) * 1024);
        QVERIFY(bounds.physical > 0 && bounds.physical != MemoryBounds::Unlimited);
    }
#elif defined(__EMSCRIPTEN__)
    // In a browser the room is what the WebAssembly memory may still grow to (4 GB less one
    // 64 kB page, the most emscripten lets it grow to, as the program and these tests are
    // linked): what the program has claimed counts against it, and grows as it claims more.
    void memoryBoundsFromTheBrowser()
    {
        const MemoryBounds before = ReadMemoryBounds();
        QCOMPARE(before.addressSpaceLimit, (std::uint64_t(4) << 30) - 65536);
        QVERIFY(before.mapped > 0 && before.mapped < before.addressSpaceLimit);
        QCOMPARE(before.physical, MemoryBounds::Unlimited);
        QCOMPARE(before.cgroupLimit, MemoryBounds::Unlimited);
        const std::size_t claimed = std::size_t(64) << 20;
        const std::unique_ptr<char[]> block(new char[claimed]);
        std::memset(block.get(), 1, claimed);
        static char* volatile kept;   // so that the block is not optimised away
        kept = block.get();
        const MemoryBounds after = ReadMemoryBounds();
        QVERIFY(after.mapped >= before.mapped + claimed);
        QCOMPARE(JpegMemoryCap(after), after.addressSpaceLimit - after.mapped);
        QCOMPARE(kept[claimed - 1], char(1));
    }
#endif

    // The cap is the smallest of a quarter of the physical memory and the room left under the
    // cgroup's limit and under the address-space limit (what the process holds already counts
    // against each); never 0, which would mean none to libjpeg.
    void memoryCapIsTheSmallestBound_data()
    {
        QTest::addColumn<MemoryBounds>("bounds");
        QTest::addColumn<qint64>("cap");
        constexpr std::uint64_t MiB = 1 << 20, GiB = MiB << 10;
        MemoryBounds machine;
        machine.physical = 16 * GiB;
        machine.resident = 60 * MiB;
        machine.mapped = 900 * MiB;
        QTest::newRow("a quarter of physical memory") << machine << qint64(4 * GiB);
        MemoryBounds cgroup = machine;
        cgroup.cgroupLimit = 1 * GiB;
        QTest::newRow("room under the cgroup's limit") << cgroup << qint64(GiB - 60 * MiB);
        MemoryBounds addressSpace = cgroup;
        addressSpace.addressSpaceLimit = 1150 * MiB;
        QTest::newRow("room under the address-space limit") << addressSpace << qint64(250 * MiB);
        MemoryBounds full = addressSpace;
        full.mapped = 2 * GiB;
        QTest::newRow("no room at all") << full << qint64(1);
        QTest::newRow("nothing known") << MemoryBounds{} << qint64(MemoryBounds::Unlimited);
    }
    void memoryCapIsTheSmallestBound()
    {
        QFETCH(MemoryBounds, bounds);
        QFETCH(qint64, cap);
        QCOMPARE(JpegMemoryCap(bounds), std::uint64_t(cap));
    }

    // Windows names files in UTF-16, which may hold a lone surrogate; the game's bytes for a name
    // are its UTF-8, a lone surrogate in its three-byte form, and give the same name back.
    void wideNamesComeBackUnchanged_data()
    {
        QTest::addColumn<QString>("wide");
        QTest::addColumn<QByteArray>("narrow");
        QTest::newRow("ASCII") << QStringLiteral("Images\\Garden.jpg") << QByteArray("Images\\Garden.jpg");
        QTest::newRow("Greek") << QString::fromUtf8("\u03A0\u03B1\u03B6\u03BB")
                               << QByteArray("\xCE\xA0\xCE\xB1\xCE\xB6\xCE\xBB");
        QTest::newRow("Japanese") << QString::fromUtf8("\u65E5\u672C") << QByteArray("\xE6\x97\xA5\xE6\x9C\xAC");
        QTest::newRow("an emoji, a surrogate pair")
            << QString::fromUtf8("\U0001F9E9") << QByteArray("\xF0\x9F\xA7\xA9");
        QTest::newRow("a lone high surrogate") << QString(QChar(0xD83E)) + QLatin1Char('x')
                                               << QByteArray("\xED\xA0\xBE"
                                                             "x");
        QTest::newRow("a lone low surrogate")
            << QLatin1Char('x') + QString(QChar(0xDDE9)) << QByteArray("x\xED\xB7\xA9");
        QTest::newRow("empty") << QString() << QByteArray();
    }
    void wideNamesComeBackUnchanged()
    {
        QFETCH(QString, wide);
        QFETCH(QByteArray, narrow);
        const std::u16string units(reinterpret_cast<const char16_t*>(wide.utf16()), std::size_t(wide.size()));
        QCOMPARE(QByteArray::fromStdString(NarrowName(units)), narrow);
        QVERIFY(WideName(narrow.toStdString()) == units);
    }

    // Bytes that no name of the system gives: each byte of a broken or overlong sequence reads as
    // U+FFFD, so an overlong "/" never becomes a separator.
    void malformedNameBytesAreReplaced()
    {
        QVERIFY(WideName("a\x80"
                         "b") == u"a\uFFFDb");
        QVERIFY(WideName("\xE6\x97") == u"\uFFFD\uFFFD");
        QVERIFY(WideName("\xC0\xAF") == u"\uFFFD\uFFFD");
        QVERIFY(WideName("\xE0\x80\xAF") == u"\uFFFD\uFFFD\uFFFD");
        QVERIFY(WideName("\xF4\x90\x80\x80") == u"\uFFFD\uFFFD\uFFFD\uFFFD");   // beyond U+10FFFF
    }

    void runLengthBitmaps()
    {
        // 4 x 3, RLE8, bottom row first: three runs; a jump and a run; a literal of three
        // indices, padded to a whole word; then the end of the bitmap.
        const std::string rle8 = Bytes8({2, 1, 1, 2, 1, 1, 0, 0, 0, 2, 1, 0, 3, 3, 0, 0, 0, 3, 2, 1, 2, 0, 0, 1});
        WriteFile(Path("rle8.bmp"), RunLengthFile(8, 4, 3, rle8));
        const Bitmap b = LoadBitmapFile(Path("rle8.bmp"));
        const Colour P0 = RGB(0, 0, 0), P1 = RGB(255, 0, 0), P2 = RGB(0, 255, 0), P3 = RGB(0, 0, 255);
        // Pixels that no code sets, like the one the jump passes over, keep index 0.
        QCOMPARE(QList<quint32>(b.Pixels.begin(), b.Pixels.end()),
                 (QList<quint32>{P2, P1, P2, P0, P0, P3, P3, P3, P1, P1, P2, P1}));

        // RLE4: runs alternate the two nibbles; a literal of three nibbles is padded.
        const std::string rle4 = Bytes8({4, 0x12, 0, 0, 0, 3, 0x31, 0x20, 0, 1});
        WriteFile(Path("rle4.bmp"), RunLengthFile(4, 4, 2, rle4));
        const Bitmap b4 = LoadBitmapFile(Path("rle4.bmp"));
        QCOMPARE(QList<quint32>(b4.Pixels.begin(), b4.Pixels.end()), (QList<quint32>{P3, P1, P2, P0, P1, P2, P1, P2}));

        // Data that stops before its end code is a truncated file.
        WriteFile(Path("rle-cut.bmp"), RunLengthFile(8, 4, 3, Bytes8({2, 1, 0, 0})));
        QVERIFY_THROWS_EXCEPTION(PictureError, LoadBitmapFile(Path("rle-cut.bmp")));
    }

    void twoPicturesAlternate()
    {
        MakeImages({"a.jpg", "b.bmp"});
        const InFolder inside(QFile::encodeName(dir.path()).toStdString());
        QVERIFY(inside.Entered());
        SeedRandom(1);
        SelectPuzzlePicture("");
        const std::string first = GameState.CurrentPicturePath;
        QVERIFY(first == "Images/a.jpg" || first == "Images/b.bmp");
        for (int i = 0; i < 6; ++i) {
            const std::string before = GameState.CurrentPicturePath;
            SelectPuzzlePicture("");
            QVERIFY(GameState.CurrentPicturePath != before);
        }
    }

    void onlyPicturesAreCandidates()
    {
        MakeImages({"SUNSET.JPEG", "Lake.Bmp", ".hidden.jpg", "notes.txt", "old.jpe", "anim.gif", "shot.png"});
        QVERIFY(QDir(dir.path()).mkpath("Images/Numbers"));
        const InFolder inside(QFile::encodeName(dir.path()).toStdString());
        QVERIFY(inside.Entered());
        SelectPuzzlePicture("");
        std::vector<std::string> names = window.pictureList;   // refilled, in the folder's order
        std::sort(names.begin(), names.end());
        QCOMPARE(names, (std::vector<std::string>{".hidden.jpg", "Lake.Bmp", "SUNSET.JPEG"}));
        QVERIFY(GameState.CurrentPicturePath.starts_with("Images/"));
    }

    void subfolderNamedLikeAPictureIsACandidateThatFailsQuietly()
    {
        MakeImages({});
        QVERIFY(QDir(dir.path()).mkpath("Images/x.jpg"));
        const InFolder inside(QFile::encodeName(dir.path()).toStdString());
        QVERIFY(inside.Entered());
        SelectPuzzlePicture("");
        QCOMPARE(window.pictureList, std::vector<std::string>{"x.jpg"});
        QCOMPARE(GameState.CurrentPicturePath, std::string());
    }

    void theOnlyCandidateIsLoadedAgain()
    {
        MakeImages({"only.jpg"});
        const InFolder inside(QFile::encodeName(dir.path()).toStdString());
        QVERIFY(inside.Entered());
        SelectPuzzlePicture("");
        QCOMPARE(GameState.CurrentPicturePath, std::string("Images/only.jpg"));
        SelectPuzzlePicture("");   // must end
        QCOMPARE(GameState.CurrentPicturePath, std::string("Images/only.jpg"));
    }

    void noImagesFolderLoadsNothing()
    {
        QTemporaryDir empty;
        const InFolder inside(QFile::encodeName(empty.path()).toStdString());
        QVERIFY(inside.Entered());
        SelectPuzzlePicture("");
        QCOMPARE(GameState.CurrentPicturePath, std::string());
        QVERIFY(window.pictureList.empty());
    }

    void givenPathIsLoadedAsItIs()
    {
        WriteFile(Path("given.jpg"), EncodeJpeg(BusyPicture(64, 48), JpegOptions{}));
        SelectPuzzlePicture(Path("given.jpg"));
        QCOMPARE(GameState.CurrentPicturePath, Path("given.jpg"));
    }

    // Photos upright as the camera was held: each orientation in each byte order, its Exif
    // block first, after a JFIF block or after an XMP block that says otherwise, is the whole
    // picture turned by hand and then sampled, by both readers and both coefficient stores, at
    // every size. A stored 240 x 321 photo turned a quarter is 321 x 240 and is cut pixel for
    // pixel. The size read from the header alone is the upright size.
    void photosUpright_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("bigEndian");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("progressive");
        const std::pair<const char*, QByteArray> placements[] = {
            {"first", QByteArray()},
            {"after JFIF", QByteArray::fromStdString(JfifSegment())},
            {"after XMP", QByteArray::fromStdString(XmpSegment(3))},
        };
        for (int orientation = 1; orientation <= 8; ++orientation)
            for (const bool bigEndian : {false, true})
                for (const auto& [where, before] : placements)
                    QTest::newRow(
                        qPrintable(QString("%1 %2 %3").arg(orientation).arg(bigEndian ? "MM" : "II").arg(where)))
                        << orientation << bigEndian << before << 203 << 131 << false;
        for (const int orientation : {5, 6, 7, 8})
            QTest::newRow(qPrintable(QString("%1 stored 240 x 321").arg(orientation)))
                << orientation << false << QByteArray() << 240 << 321 << false;
        for (const int orientation : {3, 6, 7})
            QTest::newRow(qPrintable(QString("%1 progressive").arg(orientation)))
                << orientation << true << QByteArray::fromStdString(JfifSegment()) << 203 << 131 << true;
    }
    void photosUpright()
    {
        QFETCH(int, orientation);
        QFETCH(bool, bigEndian);
        QFETCH(QByteArray, before);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, progressive);
        JpegOptions options;
        options.progressive = progressive;
        const std::string bytes = WithHeaderSegments(EncodeJpeg(BusyPicture(width, height), options),
                                                     before.toStdString() + ExifSegment(orientation, bigEndian));
        WriteFile(Path("photo.jpg"), bytes);
        const Bitmap upright = TurnedUpright(DecodeWholeJpeg(bytes), orientation);
        EqualsSampledFrom(Path("photo.jpg"), upright);
        QCOMPARE(JpegDataSize(bytes), std::pair(upright.Width, upright.Height));
    }

    // Exif blocks that do not say how to turn the picture, or that lie about themselves: the
    // picture as stored. Each block would otherwise turn it a quarter.
    void brokenExifBlocksAsStored_data()
    {
        QTest::addColumn<QByteArray>("segments");
        const auto app1 = [](const std::string& payload) {
            return QByteArray::fromStdString(Segment(JPEG_APP0 + 1, payload));
        };
        const std::string good = ExifPayload(false, CameraIfd0(6));
        // "Exif\0\0", the 8 bytes of the TIFF header, the entry count, then 12 bytes an entry.
        const std::size_t ifd = 6 + 8, orientationEntry = ifd + 2 + 12;
        const auto patched = [&good](std::size_t at, std::initializer_list<int> bytes) {
            std::string p = good;
            for (const int b : bytes)
                p[at++] = char(b);
            return p;
        };
        const auto entry = [](std::uint16_t type, std::uint32_t count, std::uint32_t value) {
            return ExifPayload(false, {{OrientationTiffTag, type, count, value}});
        };
        QTest::newRow("no Exif block") << QByteArray::fromStdString(JfifSegment());
        QTest::newRow("only XMP says so") << QByteArray::fromStdString(XmpSegment(6));
        QTest::newRow("no orientation tag") << app1(ExifPayload(false, {{0x010F, 2, 4, 0x00786950}}));
        QTest::newRow("only the thumbnail's IFD1")
            << app1(ExifPayload(false, {{0x010F, 2, 4, 0}}, {{OrientationTiffTag, 3, 1, 6}}));
        QTest::newRow("value 0") << app1(entry(3, 1, 0));
        QTest::newRow("value 9") << app1(entry(3, 1, 9));
        QTest::newRow("value 0x0600") << app1(entry(3, 1, 0x0600));
        QTest::newRow("type LONG") << app1(entry(4, 1, 6));
        QTest::newRow("type BYTE") << app1(entry(1, 1, 6));
        QTest::newRow("count 2") << app1(entry(3, 2, 6));
        QTest::newRow("count 0") << app1(entry(3, 0, 6));
        QTest::newRow("byte order IM") << app1(patched(6, {'I', 'M'}));
        QTest::newRow("not 42") << app1(patched(8, {43}));
        QTest::newRow("Exif with one zero") << app1(std::string("Exif\0", 5) + good.substr(6));
        QTest::newRow("exif in lower case") << app1(patched(0, {'e'}));
        QTest::newRow("in APP2") << QByteArray::fromStdString(Segment(JPEG_APP0 + 2, good));
        QTest::newRow("empty APP1") << app1("");
        QTest::newRow("signature alone") << app1(good.substr(0, 6));
        QTest::newRow("cut in the TIFF header") << app1(good.substr(0, 6 + 7));
        QTest::newRow("cut before the entry count") << app1(good.substr(0, ifd + 1));
        QTest::newRow("cut in the orientation entry") << app1(good.substr(0, orientationEntry + 9));
        QTest::newRow("cut after the orientation entry") << app1(good.substr(0, orientationEntry + 12));
        QTest::newRow("IFD0 beyond the block") << app1(patched(10, {0xF0, 0xFF, 0xFF, 0xFF}));
        QTest::newRow("IFD0 at its last byte") << app1(patched(10, {int(good.size() - 6 - 1), 0, 0, 0}));
        QTest::newRow("IFD0 just past its end") << app1(patched(10, {int(good.size() - 6), 0, 0, 0}));
        QTest::newRow("65535 entries") << app1(patched(ifd, {0xFF, 0xFF}));
        QTest::newRow("one entry more than held") << app1(patched(ifd, {int(CameraIfd0(6).size()) + 1}));
        QTest::newRow("a second Exif block after one without")
            << app1(ExifPayload(false, {{0x010F, 2, 4, 0}})) + app1(good);
    }
    void brokenExifBlocksAsStored()
    {
        QFETCH(QByteArray, segments);
        const std::string bytes =
            WithHeaderSegments(EncodeJpeg(BusyPicture(203, 131), JpegOptions{}), segments.toStdString());
        WriteFile(Path("photo.jpg"), bytes);
        const Bitmap stored = DecodeWholeJpeg(bytes);
        QCOMPARE(JpegDataSize(bytes), std::pair(stored.Width, stored.Height));
        LoadPuzzlePicture(Path("photo.jpg"));
        COMPARE_PICTURES(TilesTogether(), SampledByHand(stored));
        for (const auto& [name, reader] : JpegReaders())
            for (const auto& [w, h] : {std::pair{0, 0}, std::pair{61, 47}}) {
                const std::string difference = PictureDifference(LoadJpegFile(Path("photo.jpg"), w, h, reader),
                                                                 w == 0 ? stored : SampledTo(stored, w, h));
                QVERIFY2(difference.empty(), (difference + " (by the " + name + ")").c_str());
            }
    }

    // The tag is read from an Exif block cut anywhere, each cut held in memory of exactly its
    // size so that the sanitizers see any read past it: only a block that holds the whole IFD0
    // gives the orientation.
    void exifBlockCutAnywhere()
    {
        for (const bool bigEndian : {false, true}) {
            const std::string block = ExifPayload(bigEndian, CameraIfd0(8), {{OrientationTiffTag, 3, 1, 3}});
            const std::size_t ifd0End = 6 + 8 + 2 + 12 * CameraIfd0(8).size();
            for (std::size_t size = 0; size <= block.size(); ++size) {
                const std::unique_ptr<std::uint8_t[]> cut(new std::uint8_t[size]);
                std::copy_n(block.data(), size, cut.get());
                QCOMPARE(ExifOrientation(cut.get(), size), size >= ifd0End ? 8 : AsStored);
            }
        }
    }

private:
    // Images/ in the test's folder, holding a small picture under each name; the test enters the
    // folder itself, for as long as it needs.
    void MakeImages(std::initializer_list<const char*> names)
    {
        QDir(dir.path()).removeRecursively();
        QVERIFY(QDir().mkpath(dir.filePath("Images")));
        int i = 0;
        for (const char* name : names) {
            const Bitmap picture = SolidBitmap(32, 24, RGB(std::uint8_t(40 * ++i), 0, 0));
            const PictureKind kind = PictureKindOf(name);
            WriteFile(dir.filePath(QString("Images/") + name).toStdString(),
                      kind == PictureKind::Jpeg ? EncodeJpeg(picture, JpegOptions{}) : Bmp24(picture));
        }
    }

    static std::string Bytes8(std::initializer_list<int> values)
    {
        std::string out;
        for (int v : values)
            out += char(v);
        return out;
    }

    // A bottom-up run-length bitmap with the palette black, red, green, blue.
    static std::string RunLengthFile(int bits, int width, int height, const std::string& data)
    {
        std::string palette;
        for (Colour c : {RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)}) {
            palette += char(c & 255);
            palette += char((c >> 8) & 255);
            palette += char((c >> 16) & 255);
            palette += '\0';
        }
        const std::uint32_t offset = 14 + 40 + std::uint32_t(palette.size());
        std::string out = "BM";
        PutLE(out, offset + std::uint32_t(data.size()), 4);
        PutLE(out, 0, 4);
        PutLE(out, offset, 4);
        PutLE(out, 40, 4);
        PutLE(out, std::uint32_t(width), 4);
        PutLE(out, std::uint32_t(height), 4);
        PutLE(out, 1, 2);
        PutLE(out, std::uint32_t(bits), 2);
        PutLE(out, bits == 8 ? 1 : 2, 4);
        PutLE(out, std::uint32_t(data.size()), 4);
        PutLE(out, 0, 4);
        PutLE(out, 0, 4);
        PutLE(out, 4, 4);
        PutLE(out, 0, 4);
        return out + palette + data;
    }
};

QTEST_GUILESS_MAIN(PictureTests)
#include "PictureTests.moc"

// tests/reliability/ReliabilityTests.cpp: the real main window, headless, under a long random
// soak and in hostile surroundings: strange folders, strange files, files that change.
#include "Main/Main.h"
#include "app/Controls.h"
#include "app/Menus.h"
#include "app/Timer.h"
#include "engine/Board.h"
#include "engine/Random.h"
#include "pictures/readers/Memory.h"
#include "pictures/Pictures.h"
#include "tests/window/GameInWindow.h"

#include "tests/support/JpegSupport.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <system_error>
#include <thread>

namespace {

// What the process holds: its resident memory on Linux, its committed memory on Windows.
long ResidentKiB() { return long(ReadMemoryBounds().resident / 1024); }

void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray Encoded(int width, int height, const char* format, int seed)
{
    const auto colour = [seed](int x, int y) {
        return qRgb((x * 7 + seed * 40) % 256, (y * 5 + seed * 90) % 256, ((x ^ y) + seed * 13) % 256);
    };
    if (QByteArray(format) == "JPEG") {
        // By libjpeg itself: not every Qt has its JPEG plugin (the Windows build's has not).
        Bitmap picture;
        picture.SetSize(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                picture.Row(y)[x] = colour(x, y);
        return QByteArray::fromStdString(EncodeJpeg(picture, JpegOptions{}));
    }
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, colour(x, y));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes;
}

// The JPEG with its frame header (the marker given) rewritten to claim side x side pixels.
QByteArray ClaimingSide(QByteArray bytes, const char* frameMarker, int side)
{
    const qsizetype sof = bytes.indexOf(frameMarker);
    if (sof < 0)
        qFatal("the encoder wrote no frame header of the kind asked for");
    bytes[sof + 5] = char(side >> 8);
    bytes[sof + 6] = char(side & 255);
    bytes[sof + 7] = char(side >> 8);
    bytes[sof + 8] = char(side & 255);
    return bytes;
}

// A JPEG whose frame header claims side x side pixels.
QByteArray LyingJpeg(int side) { return ClaimingSide(Encoded(64, 48, "JPEG", 1), "\xFF\xC0", side); }

// A progressive JPEG of a few kilobytes whose frame header claims side x side pixels, with
// each component's samples at 1 x 1 (4:4:4) or luma at 2 x 2 (4:2:0).
QByteArray LyingProgressiveJpeg(int side, int lumaSampling)
{
    Bitmap picture;
    picture.SetSize(64, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            picture.Row(y)[x] = RGB(std::uint8_t(x * 4), std::uint8_t(y * 5), std::uint8_t(x ^ y));
    JpegOptions options;
    options.progressive = true;
    options.hSampling = options.vSampling = lumaSampling;
    return ClaimingSide(QByteArray::fromStdString(EncodeJpeg(picture, options)), "\xFF\xC2", side);
}

// The board holds each piece once and one empty cell, where BlankRow and BlankColumn say.
bool BoardIsSound()
{
    std::array<int, CellCount> seen{};
    int blanks = 0;
    for (int i = 0; i < CellCount; ++i) {
        const std::int8_t cell = GameState.Board[std::size_t(i)];
        if (cell == BlankCell) {
            ++blanks;
            if (i != CellIndex(GameState.BlankColumn, GameState.BlankRow))
                return false;
        } else if (cell < 0 || cell >= CellCount - 1 || seen[std::size_t(cell)]++ > 0) {
            return false;
        }
    }
    return blanks == 1;
}

// Whether a press would slide a piece: a left press on a cell beside the empty one.
bool SlidesAPiece(Qt::MouseButton button, QPoint at)
{
    if (GameState.Solved || button != Qt::LeftButton || at.x() > 319 || at.y() > 239)
        return false;
    const int dc = at.x() / TileWidth - GameState.BlankColumn;
    const int dr = at.y() / TileHeight - GameState.BlankRow;
    return std::abs(dc) + std::abs(dr) == 1;
}

}   // namespace

class ReliabilityTests;
Q_DECLARE_METATYPE(std::function<void(ReliabilityTests*)>)

class ReliabilityTests : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    QString startDir;

    QString In(const QString& name) const { return home.filePath(name); }

    // Removes a folder by its bytes: QDir cannot always name what the rows leave in it (a name
    // that is not UTF-8 is listed under another name by newer Qt, and then stays).
    void RemoveImages() const
    {
        std::error_code error;
        std::filesystem::remove_all(QFile::encodeName(In("Images")).toStdString(), error);
        QVERIFY2(!error, error.message().c_str());
    }

    void FreshImages()
    {
        RemoveImages();
        QVERIFY(!QFileInfo::exists(In("Images")));
        QVERIFY(QDir().mkpath(In("Images/Numbers")));
        for (int i = 1; i <= 9; ++i)
            QVERIFY(QFile::copy(QDir(startDir).filePath(QString("Images/Numbers/%1.bmp").arg(i)),
                                In(QString("Images/Numbers/%1.bmp").arg(i))));
    }

    // A new game and a few presses, through the window's own handlers; nothing may escape them.
    void StillPlays()
    {
        try {
            frmMain->NewGame2Click();
            QVERIFY(BoardIsSound());
            QVERIFY(!GameState.Solved);
            QCOMPARE(GameState.MoveCount, 0u);
            std::uint32_t moves = 0;
            for (QPoint at : {QPoint(300, 120), QPoint(200, 200), QPoint(10, 10), QPoint(300, 200)}) {
                moves += SlidesAPiece(Qt::LeftButton, at);
                frmMain->imgGameGridMouseDown(Qt::LeftButton, at);
            }
            QCOMPARE(GameState.MoveCount, moves);
            QVERIFY(frmMain->tGameTimer->Enabled());
        } catch (const std::exception& e) {
            QFAIL(qPrintable(QString("an error escaped: ") + e.what()));
        }
    }

private slots:
    void initTestCase()
    {
        startDir = QDir::currentPath();   // the assets folder, for the overlays
        FreshImages();
        QVERIFY(QDir::setCurrent(home.path()));
        Application->Initialize();
        Application->CreateForm(frmMain);
        QVERIFY(frmMain);
        frmMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(frmMain));
    }

    void cleanupTestCase()
    {
        QDir::setCurrent(startDir);
        RemoveImages();   // so that the temporary folder can go too
    }

    void init()
    {
        FreshImages();   // the overlays the set-up reads
        FreshGameInWindow();
    }

    // Hundreds of thousands of presses at random places with every button, thousands of new
    // games on good and bad pictures, and overlay switches, checking the board after each.
    void soak()
    {
        FreshImages();
        Write(In("Images/a.jpg"), Encoded(64, 48, "JPEG", 1));
        Write(In("Images/b.BMP"), Encoded(100, 80, "BMP", 2));
        Write(In("Images/c.jpeg"), Encoded(321, 240, "JPEG", 3));
        Write(In("Images/notes.jpg"), "not a picture");
        Write(In("Images/cut.bmp"), Encoded(90, 60, "BMP", 4).left(100));
        Write(In("Images/huge.jpg"), LyingJpeg(65000));
        QVERIFY(QDir().mkpath(In("Images/folder.jpg")));

        std::mt19937 random(20261215);
        SeedRandom(20261215);
        const Qt::MouseButton buttons[] = {Qt::LeftButton, Qt::LeftButton, Qt::LeftButton, Qt::RightButton,
                                           Qt::MiddleButton};
        constexpr int Presses = 200000;
        constexpr int WarmUp = 20000;
        [[maybe_unused]] long residentAfterWarmUp = 0;   // unused under AddressSanitizer, below
        std::uint32_t moves = 0;
        int newGames = 0;
        frmMain->NewGame2Click();
        for (int i = 0; i < Presses; ++i) {
            const int roll = int(random() % 1000);
            if (roll < 15 || GameState.Solved) {   // a new game about one press in seventy, and after any win
                frmMain->NewGame2Click();
                ++newGames;
                moves = 0;
            } else if (roll < 20) {
                if (random() % 2)
                    frmMain->chkShowNumbers->SetChecked(!frmMain->chkShowNumbers->Checked());
                else
                    frmMain->ShowTileNumbers1Click();
                QCOMPARE(frmMain->chkShowNumbers->Checked(), GameState.ShowNumbers);
                QCOMPARE(frmMain->ShowTileNumbers1->Checked(), GameState.ShowNumbers);
            }
            // The last pixel column and row are among the places pressed.
            const QPoint at(int(random() % 321), int(random() % 240));
            const Qt::MouseButton button = buttons[random() % 5];
            moves += SlidesAPiece(button, at);
            frmMain->imgGameGridMouseDown(button, at);
            if (!BoardIsSound() || GameState.MoveCount != moves)
                QFAIL(qPrintable(QString("after press %1 at (%2, %3): board sound %4, %5 moves, expected %6")
                                     .arg(i)
                                     .arg(at.x())
                                     .arg(at.y())
                                     .arg(BoardIsSound())
                                     .arg(GameState.MoveCount)
                                     .arg(moves)));
            if (i % 5000 == 0)
                QCoreApplication::processEvents();   // let the board repaint now and then
            if (i == WarmUp)
                residentAfterWarmUp = ResidentKiB();
        }
        QVERIFY(newGames > 2000);
#ifndef __SANITIZE_ADDRESS__
        // AddressSanitizer holds freed blocks back in its quarantine (256 MiB by default), so
        // there resident memory grows whatever the game does; the plain build checks the bound,
        // and LeakSanitizer checks for leaks in the sanitizer build.
        const long grown = ResidentKiB() - residentAfterWarmUp;
        QVERIFY2(grown < 16 * 1024, qPrintable(QString("resident memory grew by %1 KiB after the warm-up").arg(grown)));
#endif
    }

    void hostileSurroundings_data()
    {
        QTest::addColumn<std::function<void(ReliabilityTests*)>>("prepare");
        using Prepare = std::function<void(ReliabilityTests*)>;
        QTest::newRow("no Images folder") << Prepare([](ReliabilityTests* t) { t->RemoveImages(); });
        QTest::newRow("empty Images folder") << Prepare([](ReliabilityTests*) {});
        QTest::newRow("thousands of files") << Prepare([](ReliabilityTests* t) {
            for (int i = 0; i < 3000; ++i)
                Write(t->In(QString("Images/file%1.%2")
                                .arg(i)
                                .arg(i % 3 == 0   ? "txt"
                                     : i % 3 == 1 ? "jpg"
                                                  : "bmp")),
                      i % 100 == 1 ? Encoded(32, 24, "JPEG", i) : QByteArray("x"));
        });
        QTest::newRow("non-ASCII and very long names") << Prepare([](ReliabilityTests* t) {
            Write(t->In(QString::fromUtf8("Images/\u00C6r\u00F8 \u30D4\u30AF\u30C1\u30E3.jpg")),
                  Encoded(40, 30, "JPEG", 5));
            Write(t->In("Images/" + QString(250, QChar('n')) + ".bmp"), Encoded(40, 30, "BMP", 6));
            // A name that is not UTF-8 at all, straight through the C library.
            std::ofstream(QFile::encodeName(t->In("Images")).toStdString() + "/latin1-\xE9t\xE9.jpg") << "x";
        });
#ifdef _WIN32
        // Pipes, devices, links and permissions are Linux's; a folder is what Windows has.
        QTest::newRow("not regular files under picture names")
            << Prepare([](ReliabilityTests* t) { QVERIFY(QDir().mkpath(t->In("Images/folder.jpg"))); });
#else
        QTest::newRow("not regular files under picture names") << Prepare([](ReliabilityTests* t) {
            QVERIFY(::mkfifo(QFile::encodeName(t->In("Images/pipe.jpg")).constData(), 0600) == 0);
            QVERIFY(QFile::link("/dev/zero", t->In("Images/zero.bmp")));
            QVERIFY(QFile::link("loop.jpg", t->In("Images/loop.jpg")));
            QVERIFY(QFile::link("nowhere.jpg", t->In("Images/dangling.jpeg")));
            QVERIFY(QDir().mkpath(t->In("Images/folder.jpg")));
            const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray name = QFile::encodeName(t->In("Images/socket.bmp"));
            QVERIFY(sock >= 0 && std::size_t(name.size()) < sizeof address.sun_path);
            std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
            QVERIFY(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
            ::close(sock);   // the socket file stays behind
        });
        QTest::newRow("files that cannot be read") << Prepare([](ReliabilityTests* t) {
            // The process's own memory file is a regular file whose reads fail.
            QVERIFY(QFile::link("/proc/self/mem", t->In("Images/mem.jpg")));
            Write(t->In("Images/locked.bmp"), Encoded(40, 30, "BMP", 7));
            QVERIFY(::chmod(QFile::encodeName(t->In("Images/locked.bmp")).constData(), 0) == 0);
        });
#endif
        QTest::newRow("headers that lie") << Prepare([](ReliabilityTests* t) {
            Write(t->In("Images/huge.jpg"), LyingJpeg(65000));
            QByteArray bmp = Encoded(40, 30, "BMP", 8);
            QByteArray offset = bmp;
            offset[10] = char(0xFF);
            offset[11] = char(0xFF);
            offset[12] = char(0xFF);
            Write(t->In("Images/offset.bmp"), offset);
            QByteArray size = bmp;
            size[18] = char(0x60);   // 60000 x 60000 in a 4 KB file
            size[19] = char(0xEA);
            size[22] = char(0x60);
            size[23] = char(0xEA);
            Write(t->In("Images/size.bmp"), size);
        });
        // 225 megapixels, under the pixel limit, whose coefficients (1350 MB at 4:4:4, 675 MB at
        // 4:2:0) this machine may well hold: out of all proportion to a file of a few kilobytes.
        QTest::newRow("progressive headers that lie") << Prepare([](ReliabilityTests* t) {
            Write(t->In("Images/huge444.jpg"), LyingProgressiveJpeg(15000, 1));
            Write(t->In("Images/huge420.jpg"), LyingProgressiveJpeg(15000, 2));
        });
        QTest::newRow("truncated files") << Prepare([](ReliabilityTests* t) {
            const QByteArray jpeg = Encoded(200, 150, "JPEG", 9);
            Write(t->In("Images/header.jpg"), jpeg.left(60));
            Write(t->In("Images/half.jpg"), jpeg.left(jpeg.size() / 2));
            Write(t->In("Images/half.bmp"), Encoded(200, 150, "BMP", 10).left(2000));
            Write(t->In("Images/empty.jpeg"), QByteArray());
        });
    }
    void hostileSurroundings()
    {
        QFETCH(std::function<void(ReliabilityTests*)>, prepare);
        FreshImages();
        prepare(this);
        QElapsedTimer clock;
        clock.start();
        for (int game = 0; game < 5; ++game)
            StillPlays();
        // A hang guard, not a speed target: a second is ages for five new games.
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString("took %1 ms").arg(clock.elapsed())));
        QVERIFY(!QApplication::activeModalWidget());
    }

    // A picture rewritten over and over while the game reads it: torn reads must end as a
    // picture or as nothing, never as a crash.
    void fileChangingWhileRead()
    {
        FreshImages();
        const QString path = In("Images/flux.jpg");
        const QByteArray versions[] = {Encoded(640, 480, "JPEG", 11), Encoded(64, 48, "JPEG", 12),
                                       Encoded(640, 480, "BMP", 13), QByteArray(5000, '\xFF')};
        Write(path, versions[0]);
        std::atomic<bool> done = false;
        std::thread writer([&] {
            for (int i = 0; !done; ++i) {
                std::ofstream out(QFile::encodeName(path).toStdString(), std::ios::binary | std::ios::trunc);
                const QByteArray& bytes = versions[i % 4];
                for (qsizetype at = 0; at < bytes.size(); at += 1024)
                    out.write(bytes.constData() + at, std::min<qsizetype>(1024, bytes.size() - at));
            }
        });
        for (int i = 0; i < 300; ++i)
            LoadPuzzlePicture(QFile::encodeName(path).toStdString());
        done = true;
        writer.join();
        StillPlays();
    }
};

int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    ReliabilityTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "ReliabilityTests.moc"

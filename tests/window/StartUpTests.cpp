// tests/window/StartUpTests.cpp: the program as it runs: the splash and the command line, the clock, how it ends,
// failed overlays, a session that writes nothing.
#include "Instructions/Instructions.h"
#include "Main/Main.h"
#include "Splash/Splash.h"
#include "app/Controls.h"
#include "app/Menus.h"
#include "app/Timer.h"
#include "app/WinMain.h"
#include "engine/Board.h"
#include "tests/window/Modal.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <cstdio>
#include <filesystem>
#include <memory>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

// Set in a child's environment to the way it is to be run; its arguments are the program's.
constexpr char ChildVariable[] = "STARTUP_TESTS_CHILD";

// One look at the running program, as the child wrote it.
struct Sample {
    qint64 at = 0;   // milliseconds from just before WinMain
    // Split with empty parts skipped, so a look with nothing on the screen gives an empty list,
    // not a list holding one empty name; the searches for the first and next window depend on
    // isEmpty().
    QStringList windows;
    int seconds = 0;
    // Also false while frmMain is null, so off covers both a stopped clock and a main window that
    // does not exist yet.
    bool clockOn = false;
    // Also false while frmSplash is null, so a look taken very early reads the same as one taken
    // after the tick.
    bool splashTimerOn = false;
    // The child writes this field while the splash is visible; in other samples it stays at 0,0
    // and means nothing.
    QPoint splashAt;
};

// What FinishChild gathers from one child. A status of -1 means there was no normal exit in time,
// which keeps it apart from the 0 and 1 that the tests expect and the 3 of the child's own time
// guard.
struct ChildRun {
    int status = -1;
    QString output;
    QString errors;
    QList<Sample> samples;
    // Stays an invalid QSize unless the child wrote a "screen=" line, which happens in "watch"
    // mode alone.
    QSize screen;
};

// Starts this same executable again and returns without waiting for it, which is what lets several
// children run side by side. The caller owns the process and must hand it to FinishChild, or kill
// and delete it.
QProcess* StartChild(const QString& mode, const QStringList& arguments, const QString& folder = QString(),
                     const QProcessEnvironment& variables = {})
{
    auto* child = new QProcess;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Later inserts win: the system's environment first, the test's variables over it, and the
    // mode last, so that nothing in variables can replace the mode that main() looks for.
    environment.insert(variables);
    environment.insert(QString::fromLatin1(ChildVariable), mode);
    child->setProcessEnvironment(environment);
    // With no folder given the child shares the test's current folder and finds the game's files
    // there.
    if (!folder.isEmpty())
        child->setWorkingDirectory(folder);
    child->start(QCoreApplication::applicationFilePath(), arguments);
    return child;
}

ChildRun FinishChild(QProcess* child)
{
    std::unique_ptr<QProcess> owned(child);
    ChildRun run;
    const bool finished = child->waitForFinished(60000);
    // A child on Windows ends its lines as text files there do, with a carriage return.
    run.output = QString::fromUtf8(child->readAllStandardOutput()).remove(QLatin1Char('\r'));
    run.errors = QString::fromUtf8(child->readAllStandardError()).remove(QLatin1Char('\r'));
    if (finished && child->exitStatus() == QProcess::NormalExit)
        run.status = child->exitCode();
    for (const QString& line : run.output.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("screen="))) {
            const QStringList size = line.mid(7).split(QLatin1Char('x'));
            run.screen = QSize(size.value(0).toInt(), size.value(1).toInt());
        }
        if (!line.startsWith(QLatin1String("at=")))
            continue;
        Sample sample;
        for (const QString& field : line.split(QLatin1Char(' '))) {
            const QString name = field.section(QLatin1Char('='), 0, 0);
            const QString value = field.section(QLatin1Char('='), 1);
            if (name == QLatin1String("at"))
                sample.at = value.toLongLong();
            else if (name == QLatin1String("windows"))
                sample.windows = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
            else if (name == QLatin1String("seconds"))
                sample.seconds = value.toInt();
            else if (name == QLatin1String("clock"))
                sample.clockOn = value == QLatin1String("on");
            else if (name == QLatin1String("splashTimer"))
                sample.splashTimerOn = value == QLatin1String("on");
            else if (name == QLatin1String("splashAt"))
                sample.splashAt =
                    QPoint(value.section(QLatin1Char(','), 0, 0).toInt(), value.section(QLatin1Char(','), 1).toInt());
        }
        run.samples << sample;
    }
    return run;
}

// The program's starts whose first showing is watched: the splash comes only with "-splash",
// exactly, as the first argument.
struct SplashStart {
    // Both the test's data tag and the key into StartUpTests::watched, so each row's text must be
    // unique.
    const char* row;
    QStringList arguments;
    bool splash;
};

// One table for both sides: initTestCase starts a child for each entry and splashArguments_data
// makes a row for each, so a new case added here is started and judged without further changes.
const QList<SplashStart>& SplashStarts()
{
    static const QList<SplashStart> starts{
        {"-splash", {"-splash"}, true},
        {"-splash, more after it", {"-splash", "-x"}, true},
        {"-Splash", {"-Splash"}, false},
        {"-splash with a blank", {"-splash "}, false},
        {"-splash second", {"x", "-splash"}, false},
        {"no argument", {}, false},
    };
    return starts;
}

QString Describe(const ChildRun& run)
{
    return QStringLiteral("status %1, output:\n%2").arg(run.status).arg(run.output);
}

// The Linux session's surroundings: its home, its XDG folders and the desktop's opener. On
// Windows, a whole game under Wine is checked to write nothing (tests/windows/e2e).
#ifndef _WIN32
// Every entry under folder, the folder itself included, one line each: its path, kind, size and
// modification time to the nanosecond. A file made and removed again still leaves its folder's
// time changed.
QStringList Listing(const QString& folder)
{
    QStringList lines;
    const auto add = [&](const std::filesystem::path& path) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0)
            return;
        lines << QStringLiteral("%1 mode=%2 size=%3 mtime=%4.%5")
                     .arg(QFile::decodeName(QByteArray::fromStdString(path.native())))
                     .arg(status.st_mode, 0, 8)
                     .arg(status.st_size)
                     .arg(status.st_mtim.tv_sec)
                     .arg(status.st_mtim.tv_nsec, 9, 10, QLatin1Char('0'));
    };
    const std::filesystem::path root(QFile::encodeName(folder).toStdString());
    add(root);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        add(entry.path());
    lines.sort();
    return lines;
}
#endif

}   // namespace

class StartUpTests : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void splashArguments_data();
    void splashArguments();
    void exitStatuses();
    void startUpFailureIsShownAndEndsWithZero();
    void failedOverlayIsShownAndTheGamePlaysWithoutIt_data();
    void failedOverlayIsShownAndTheGamePlaysWithoutIt();
#ifndef _WIN32
    void sessionWritesNothing();
#endif
    void commandLineReachesOnlyTheProgram_data();
    void commandLineReachesOnlyTheProgram();

private:
    // Children started by initTestCase and not yet judged, by row name. splashArguments takes its
    // own child out; whatever is left belongs to cleanupTestCase.
    QHash<QString, QProcess*> watched;
};

void StartUpTests::initTestCase()
{
    // Each start takes a few seconds of watching, so they all run side by side.
    for (const SplashStart& start : SplashStarts())
        watched.insert(QString::fromLatin1(start.row), StartChild(QStringLiteral("watch"), start.arguments));
}

// Children remain here when some splash rows were not run, for example when a single test function
// was chosen on the command line. Each is killed and waited for before its QProcess is deleted.
void StartUpTests::cleanupTestCase()
{
    for (QProcess* child : std::as_const(watched)) {
        child->kill();
        child->waitForFinished();
        delete child;
    }
    watched.clear();
}

void StartUpTests::splashArguments_data()
{
    QTest::addColumn<bool>("splash");
    for (const SplashStart& start : SplashStarts())
        QTest::newRow(start.row) << start.splash;
}

void StartUpTests::splashArguments()
{
    QFETCH(bool, splash);
    QProcess* child = watched.take(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(child);
    const ChildRun run = FinishChild(child);
    QVERIFY2(run.status == 0 && run.output.contains(QStringLiteral("WinMain returned 0")), qPrintable(Describe(run)));
    QVERIFY2(run.output.contains(QStringLiteral("application: Pictaria|Quillmoor Studios|" PICTARIA_VERSION)),
             qPrintable(Describe(run)));
    QVERIFY2(!run.samples.isEmpty(), qPrintable(Describe(run)));

    qsizetype first = 0;
    while (first < run.samples.size() && run.samples[first].windows.isEmpty())
        ++first;
    QVERIFY2(first < run.samples.size(), qPrintable(Describe(run)));
    const QStringList mainOnly{QStringLiteral("frmMain")};
    const QStringList splashOnly{QStringLiteral("frmSplash")};

    if (!splash) {
        // The main window at once, while the splash's 2.5 seconds still run; the splash's tick
        // later shows nothing, and the main window stays alone on the screen.
        QVERIFY2(run.samples[first].splashTimerOn, qPrintable(Describe(run)));
        bool ticked = false;
        for (qsizetype i = first; i < run.samples.size(); ++i) {
            QVERIFY2(run.samples[i].windows == mainOnly, qPrintable(Describe(run)));
            ticked = ticked || !run.samples[i].splashTimerOn;
        }
        QVERIFY2(ticked, qPrintable(Describe(run)));
        return;
    }

    // The splash first and alone, centred on the screen, with the clock standing still.
    QVERIFY2(run.samples[first].windows == splashOnly, qPrintable(Describe(run)));
    QVERIFY(run.screen.isValid());
    QCOMPARE(run.samples[first].splashAt, QPoint((run.screen.width() - 617) / 2, (run.screen.height() - 231) / 2));
    qsizetype gone = first;
    while (gone < run.samples.size() && run.samples[gone].windows == splashOnly) {
        QVERIFY2(run.samples[gone].seconds == 0 && !run.samples[gone].clockOn, qPrintable(Describe(run)));
        ++gone;
    }
    // Then the main window alone, once the splash's own timer has closed it about 2.5 seconds
    // after start-up; a look may fall between the one going and the other coming.
    QVERIFY2(gone < run.samples.size(), qPrintable(Describe(run)));
    const qint64 goneAt = run.samples[gone].at;
    qsizetype shown = gone;
    while (shown < run.samples.size() && run.samples[shown].windows.isEmpty()) {
        QVERIFY2(run.samples[shown].seconds == 0, qPrintable(Describe(run)));
        ++shown;
    }
    QVERIFY2(shown < run.samples.size(), qPrintable(Describe(run)));
    const Sample& mainShown = run.samples[shown];
    QVERIFY2(mainShown.windows == mainOnly && !mainShown.splashTimerOn, qPrintable(Describe(run)));
    QVERIFY2(mainShown.at >= 2450 && mainShown.at <= 6000, qPrintable(Describe(run)));
    // The clock runs again from a fresh second: its first tick a second after the splash went
    // (less the little it may take to see that it went).
    qsizetype tick = shown;
    while (tick < run.samples.size() && run.samples[tick].seconds == 0) {
        QVERIFY2(run.samples[tick].windows == mainOnly && run.samples[tick].clockOn, qPrintable(Describe(run)));
        ++tick;
    }
    QVERIFY2(tick < run.samples.size(), qPrintable(Describe(run)));
    QVERIFY2(run.samples[tick].at - goneAt >= 800, qPrintable(Describe(run)));
    QCOMPARE(run.samples[tick].seconds, 1);
}

void StartUpTests::exitStatuses()
{
    // Game, Exit ends the process at once, without WinMain returning.
    const ChildRun exit = FinishChild(StartChild(QStringLiteral("exit"), {}));
    QVERIFY2(exit.status == 1, qPrintable(Describe(exit)));
    QVERIFY2(!exit.output.contains(QStringLiteral("WinMain returned")), "Exit let WinMain return");

    const ChildRun close = FinishChild(StartChild(QStringLiteral("close"), {}));
    QVERIFY2(close.status == 0, qPrintable(Describe(close)));
    QVERIFY2(close.output.contains(QStringLiteral("WinMain returned 0")), qPrintable(Describe(close)));
}

void StartUpTests::startUpFailureIsShownAndEndsWithZero()
{
    // The pictures stored in the program taken away: the main window cannot be made.
    const ChildRun failed = FinishChild(StartChild(QStringLiteral("startup-error"), {}));
    QVERIFY2(failed.status == 0, qPrintable(Describe(failed)));
    QVERIFY2(failed.output.contains(QStringLiteral("box: Pictaria - Quillmoor Studios|"
                                                   "The main window's logo cannot be read.|critical|1")),
             qPrintable(Describe(failed)));
    QVERIFY2(failed.output.contains(QStringLiteral("frmMain: none")), qPrintable(Describe(failed)));
    QVERIFY2(failed.output.contains(QStringLiteral("WinMain returned 0")), qPrintable(Describe(failed)));
}

void StartUpTests::failedOverlayIsShownAndTheGamePlaysWithoutIt_data()
{
    QTest::addColumn<bool>("images");        // whether the folder has an Images folder at all
    QTest::addColumn<QByteArray>("third");   // what stands as 3.bmp there; nothing when null
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("made");    // for each piece, whether its overlay was made
    QTest::addColumn<QString>("drawn");   // the pieces whose numbers show
    QTest::addColumn<QString>("picture");
    QTest::newRow("3.bmp missing") << true << QByteArray() << QStringLiteral("Cannot open file Images/Numbers/3.bmp.")
                                   << QStringLiteral("110000000") << QStringLiteral("1,2")
                                   << QStringLiteral("Images/board.bmp");
    QTest::newRow("3.bmp a text file") << true << QByteArray("not a bitmap\n")
                                       << QStringLiteral("Bitmap image is not valid.") << QStringLiteral("110000000")
                                       << QStringLiteral("1,2") << QStringLiteral("Images/board.bmp");
    // The first overlay fails inside the creation event, and there is no picture to play.
    QTest::newRow("no Images folder") << false << QByteArray()
                                      << QStringLiteral("Cannot open file Images/Numbers/1.bmp.")
                                      << QStringLiteral("000000000") << QString() << QString();
}

void StartUpTests::failedOverlayIsShownAndTheGamePlaysWithoutIt()
{
    QFETCH(bool, images);
    QFETCH(QByteArray, third);
    QFETCH(QString, message);
    QFETCH(QString, made);
    QFETCH(QString, drawn);
    QFETCH(QString, picture);
    QTemporaryDir folder;
    if (images) {
        const QDir numbers(folder.filePath(QStringLiteral("Images/Numbers")));
        QVERIFY(QDir().mkpath(numbers.path()));
        for (int digit = 1; digit <= 9; ++digit) {
            const QString name = QStringLiteral("%1.bmp").arg(digit);
            if (digit != 3)
                QVERIFY(QFile::copy(QDir::current().filePath(QStringLiteral("Images/Numbers/") + name),
                                    numbers.filePath(name)));
        }
        if (!third.isNull()) {
            QFile text(numbers.filePath(QStringLiteral("3.bmp")));
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write(third);
        }
        QImage board(321, 240, QImage::Format_RGB32);
        for (int y = 0; y < board.height(); ++y)
            for (int x = 0; x < board.width(); ++x)
                board.setPixel(x, y, qRgb(x * 255 / 320, 90, y * 255 / 239));
        QVERIFY(board.save(folder.filePath(QStringLiteral("Images/board.bmp")), "BMP"));
    }

    const ChildRun run = FinishChild(StartChild(QStringLiteral("overlays"), {}, folder.path()));
    const auto expect = [&](const QString& line) {
        QVERIFY2(run.output.contains(line + QLatin1Char('\n')),
                 qPrintable(QStringLiteral("no \"%1\" in %2").arg(line, Describe(run))));
    };
    QCOMPARE(run.status, 0);
    // The standard error box, then the window opens on a game with the folder's picture, if any.
    expect(QStringLiteral("box: Pictaria - Quillmoor Studios|%1|critical|1").arg(message));
    expect(QStringLiteral("picture: ") + picture);
    // The overlays before the failing one were made and are drawn; none from it on.
    expect(QStringLiteral("overlays made: ") + made);
    expect(QStringLiteral("numbers drawn on pieces: ") + drawn);
    // The box was held open for well over a second: the clock waited, and the first board the
    // player sees has not counted that time.
    expect(QStringLiteral("while the box was up: 0 seconds, clock off"));
    expect(QStringLiteral("first board: Time Elapsed: 0 seconds"));
    // And it plays: a press beside the empty cell slides, and the clock runs.
    expect(QStringLiteral("moves: 1, clock on"));
    expect(QStringLiteral("WinMain returned 0"));
}

#ifndef _WIN32
void StartUpTests::sessionWritesNothing()
{
    // A fresh, empty home with the XDG folders in it, the game's files in the current folder,
    // another folder to browse to, and a stand-in opener that records its runs elsewhere.
    QTemporaryDir root;
    const QDir base(root.path());
    for (const char* folder : {"home", "game/Images/Numbers", "elsewhere", "bin", "records", "runtime"})
        QVERIFY(base.mkpath(QString::fromLatin1(folder)));
    QVERIFY(QFile::setPermissions(base.filePath(QStringLiteral("runtime")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString home = base.filePath(QStringLiteral("home"));
    const QString game = base.filePath(QStringLiteral("game"));
    for (const QString& name : QDir(QStringLiteral("Images")).entryList(QDir::Files))
        QVERIFY(QFile::copy(QStringLiteral("Images/") + name, game + QStringLiteral("/Images/") + name));
    for (int digit = 1; digit <= 9; ++digit) {
        const QString name = QStringLiteral("Images/Numbers/%1.bmp").arg(digit);
        QVERIFY(QFile::copy(name, game + QLatin1Char('/') + name));
    }
    for (const char* name : {"ReadMe.txt", "Quillmoor Studios.url"})
        QVERIFY(QFile::copy(QString::fromLatin1(name), game + QLatin1Char('/') + QString::fromLatin1(name)));
    QImage picture(321, 240, QImage::Format_RGB32);
    picture.fill(qRgb(30, 120, 200));
    QVERIFY(picture.save(base.filePath(QStringLiteral("elsewhere/chosen.bmp")), "BMP"));
    QFile opener(base.filePath(QStringLiteral("bin/xdg-open")));
    QVERIFY(opener.open(QIODevice::WriteOnly));
    opener.write("#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$SESSION_RECORDS/run.$$\"\n");
    opener.close();
    QVERIFY(opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    QProcessEnvironment variables;
    variables.insert(QStringLiteral("HOME"), home);
    variables.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    variables.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    variables.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    variables.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/.local/state"));
    variables.insert(QStringLiteral("XDG_RUNTIME_DIR"), base.filePath(QStringLiteral("runtime")));
    variables.insert(QStringLiteral("PATH"),
                     base.filePath(QStringLiteral("bin")) + QLatin1Char(':') +
                         QProcessEnvironment::systemEnvironment().value(QStringLiteral("PATH")));
    variables.insert(QStringLiteral("SESSION_RECORDS"), base.filePath(QStringLiteral("records")));
    variables.insert(QStringLiteral("SESSION_ELSEWHERE"), base.filePath(QStringLiteral("elsewhere")));

    const QStringList before = Listing(home) + Listing(game);
    QTest::qWait(20);   // a change made now would show in the times
    const ChildRun run = FinishChild(StartChild(QStringLiteral("session"), {}, game, variables));
    QCOMPARE(run.status, 1);
    const QStringList steps{
        QStringLiteral("dialog opened on %1/Images, browsed and cancelled").arg(game),
        QStringLiteral("picture chosen: %1/elsewhere/chosen.bmp").arg(base.path()),
        QStringLiteral("new game"),
        QStringLiteral("instructions shown and closed"),
        QStringLiteral("launches: 2"),
    };
    for (const QString& step : steps)
        QVERIFY2(run.output.contains(step + QLatin1Char('\n')),
                 qPrintable(QStringLiteral("no \"%1\" in %2").arg(step, Describe(run))));

    const QStringList after = Listing(home) + Listing(game);
    QStringList changes;
    for (const QString& line : after)
        if (!before.contains(line))
            changes << QStringLiteral("now: ") + line;
    for (const QString& line : before)
        if (!after.contains(line))
            changes << QStringLiteral("was: ") + line;
    QVERIFY2(changes.isEmpty(), qPrintable(changes.join(QLatin1Char('\n'))));
}
#endif

// What the child's "report" line says, field by field.
QMap<QString, QString> ReportOf(const ChildRun& run)
{
    // "report: platform=offscreen ratio=1" becomes platform → offscreen and ratio → 1. Output
    // without a report line gives an empty map.
    QMap<QString, QString> fields;
    for (const QString& line : run.output.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("report: ")))
            for (const QString& field : line.mid(8).split(QLatin1Char(' ')))
                fields.insert(field.section(QLatin1Char('='), 0, 0), field.section(QLatin1Char('='), 1));
    return fields;
}

void StartUpTests::commandLineReachesOnlyTheProgram_data()
{
    // Started with these arguments and variables, the program shows what a start without
    // either shows, but for the fields named; "STYLESHEET" stands for a style sheet's path.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("variables");
    QTest::addColumn<QStringList>("changed");
    QTest::newRow("-reverse") << QStringList{"-reverse"} << QStringList() << QStringList();
    QTest::newRow("--reverse") << QStringList{"--reverse"} << QStringList() << QStringList();
    QTest::newRow("-stylesheet") << QStringList{"-stylesheet", "STYLESHEET"} << QStringList() << QStringList();
    QTest::newRow("-stylesheet=") << QStringList{"-stylesheet=STYLESHEET"} << QStringList() << QStringList();
    QTest::newRow("-platform") << QStringList{"-platform", "minimal"} << QStringList() << QStringList();
    QTest::newRow("-qwindowtitle") << QStringList{"-qwindowtitle", "Other"} << QStringList() << QStringList();
    QTest::newRow("-session") << QStringList{"-session", "abc_1"} << QStringList() << QStringList();
    QTest::newRow("-widgetcount") << QStringList{"-widgetcount"} << QStringList() << QStringList();
    QTest::newRow("-reverse, then -splash") << QStringList{"-reverse", "-splash"} << QStringList() << QStringList();
    QTest::newRow("-splash, then -reverse")
        << QStringList{"-splash", "-reverse"} << QStringList() << QStringList{"splash=1"};
    // The desktop's settings for every program still reach the platform.
    QTest::newRow("QT_QPA_PLATFORM") << QStringList() << QStringList{"QT_QPA_PLATFORM=minimal"}
                                     << QStringList{"platform=minimal"};
    QTest::newRow("QT_SCALE_FACTOR") << QStringList() << QStringList{"QT_SCALE_FACTOR=2"} << QStringList{"ratio=2"};
}

void StartUpTests::commandLineReachesOnlyTheProgram()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, variables);
    QFETCH(QStringList, changed);
    QTemporaryDir folder;
    const QString styleSheet = folder.filePath(QStringLiteral("red.qss"));
    QFile sheet(styleSheet);
    QVERIFY(sheet.open(QIODevice::WriteOnly));
    sheet.write("* { background: red; color: yellow; font-size: 30px; }\n");
    sheet.close();
    for (QString& argument : arguments)
        argument.replace(QStringLiteral("STYLESHEET"), styleSheet);
    QProcessEnvironment plainEnvironment;
    plainEnvironment.insert(QStringLiteral("QT_LOGGING_RULES"),
                            QStringLiteral("default.debug=true"));   // for -widgetcount
    QProcessEnvironment environment = plainEnvironment;
    for (const QString& variable : std::as_const(variables))
        environment.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));

    static QMap<QString, QString> plain;
    if (plain.isEmpty()) {
        const ChildRun run = FinishChild(StartChild(QStringLiteral("report"), {}, QString(), plainEnvironment));
        QVERIFY2(run.status == 0, qPrintable(Describe(run)));
        plain = ReportOf(run);
        QCOMPARE(plain.value(QStringLiteral("platform")), QStringLiteral("offscreen"));
        QCOMPARE(plain.value(QStringLiteral("direction")), QStringLiteral("ltr,ltr"));
        QCOMPARE(plain.value(QStringLiteral("styleSheet")), QStringLiteral("0"));
        QCOMPARE(plain.value(QStringLiteral("title")), QStringLiteral("Pictaria_-_Quillmoor_Studios"));
        QCOMPARE(plain.value(QStringLiteral("session")), QStringLiteral("0"));
        QCOMPARE(plain.value(QStringLiteral("splash")), QStringLiteral("0"));
    }
    const ChildRun run = FinishChild(StartChild(QStringLiteral("report"), arguments, QString(), environment));
    QVERIFY2(run.status == 0, qPrintable(Describe(run) + run.errors));
    QVERIFY2(!run.errors.contains(QLatin1String("Widgets left")), qPrintable(run.errors));
    const QMap<QString, QString> report = ReportOf(run);
    if (variables.isEmpty()) {
        QMap<QString, QString> expected = plain;
        for (const QString& field : std::as_const(changed))
            expected.insert(field.section(QLatin1Char('='), 0, 0), field.section(QLatin1Char('='), 1));
        QCOMPARE(report, expected);
    } else {
        for (const QString& field : std::as_const(changed))
            QCOMPARE(report.value(field.section(QLatin1Char('='), 0, 0)), field.section(QLatin1Char('='), 1));
    }
}

// The program's start-up in a child process, watched from inside. Outside any namespace, as the
// start-up reaches the windows through their global pointers and the resource clean-up declares
// a global function.
static int RunAsProgram(const QByteArray& mode)
{
    static QElapsedTimer clock;
    clock.start();
    // A start that never ends lets the loop end with a status the test does not expect.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(3); });
    guard.start(30000);
    SeenBox startUpBox;   // a box shown before the main window

    if (mode == "watch") {
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        std::printf("screen=%dx%d\n", screen.width(), screen.height());
        // Writes a line whenever what is on the screen, the clock or the splash's timer changes;
        // closes the main window once the splash's timer has ticked and the clock has too.
        static QString lastLine;
        QString* last = &lastLine;
        const auto writtenAndDone = [=] {
            QString line = QStringLiteral("windows=%1 seconds=%2 clock=%3 splashTimer=%4")
                               .arg(VisibleWindows().join(QLatin1Char(',')))
                               .arg(GameState.ElapsedSeconds)
                               .arg(frmMain && frmMain->tGameTimer->Enabled() ? "on" : "off")
                               .arg(frmSplash && frmSplash->tSplashTimer->Enabled() ? "on" : "off");
            if (frmSplash && frmSplash->isVisible())
                line += QStringLiteral(" splashAt=%1,%2").arg(frmSplash->x()).arg(frmSplash->y());
            if (line != *last) {
                std::printf("at=%lld %s\n", clock.elapsed(), qPrintable(line));
                std::fflush(stdout);
                *last = line;
            }
            const bool mainShown = frmMain && frmMain->windowHandle() && frmMain->windowHandle()->isVisible();
            // Closed once the splash's timer has ticked, however slowly the start-up ran.
            const bool splashTicked = frmSplash && !frmSplash->tSplashTimer->Enabled();
            return splashTicked && mainShown && GameState.ElapsedSeconds >= 1;
        };
        PollUntil(10, writtenAndDone, [] { frmMain->close(); });
    } else if (mode == "overlays") {
        // Holds the error box open for 1.5 s and answers it, then looks at the board and plays
        // one slide.
        static SeenBox seen;
        SeenBox* box = &seen;
        AnswerNextBox(box, [] {
            QTest::qWait(1500);
            std::printf("while the box was up: %u seconds, clock %s\n", GameState.ElapsedSeconds,
                        frmMain && frmMain->tGameTimer->Enabled() ? "on" : "off");
        });
        // The board as the window first shows; the play below waits for it, as both pollers may
        // find their moment in one pass of the event loop once the box has gone.
        static bool firstBoardSeen = false;
        PollUntil(
            5, [] { return frmMain && frmMain->windowHandle() && frmMain->windowHandle()->isVisible(); },
            [] {
                std::printf("first board: %s\n", qPrintable(frmMain->lblGameTimer->Caption()));
                firstBoardSeen = true;
            });
        PollUntil(
            20, [=] { return box->seen && firstBoardSeen && frmMain && frmMain->isActiveWindow(); },
            [=] {
                std::printf("box: %s|%s|%s|%d\n", qPrintable(box->title), qPrintable(box->text),
                            box->icon == QMessageBox::Critical ? "critical" : "other", int(box->buttons));
                std::printf("picture: %s\n", GameState.CurrentPicturePath.c_str());
                QString made;
                for (const Bitmap& overlay : GameState.NumberBitmaps)
                    made += overlay.Width > 0 ? QLatin1Char('1') : QLatin1Char('0');
                std::printf("overlays made: %s\n", qPrintable(made));

                // The pieces whose cells change when the numbers are switched on.
                const QImage plain = frmMain->imgGameGrid->Picture();
                frmMain->chkShowNumbers->SetChecked(true);
                const QImage numbered = frmMain->imgGameGrid->Picture();
                QStringList drawn;
                for (int cell = 0; cell < CellCount; ++cell) {
                    const std::int8_t piece = GameState.Board[std::size_t(cell)];
                    const QRect place(CellLeft(cell % GridColumns), CellTop(cell / GridColumns), TileWidth, TileHeight);
                    if (piece != BlankCell && plain.copy(place) != numbered.copy(place))
                        drawn << QString::number(piece + 1);
                }
                drawn.sort();
                std::printf("numbers drawn on pieces: %s\n", qPrintable(drawn.join(QLatin1Char(','))));

                int blank = 0;
                while (GameState.Board[std::size_t(blank)] != BlankCell)
                    ++blank;
                const int above = blank - GridColumns;
                QTest::mouseClick(frmMain->imgGameGrid, Qt::LeftButton, {},
                                  QPoint(CellLeft(above % GridColumns) + TileWidth / 2,
                                         CellTop(above / GridColumns) + TileHeight / 2));
                std::printf("moves: %u, clock %s\n", GameState.MoveCount,
                            frmMain->tGameTimer->Enabled() ? "on" : "off");
                frmMain->close();
            });
    } else if (mode == "close") {
        PollUntil(
            20, [] { return frmMain && frmMain->isActiveWindow(); }, [] { frmMain->close(); });
    } else if (mode == "exit") {
        // Alt+G on the active main window until the Game menu is open, then its Exit by its key.
        const auto menuOpen = [] {
            if (!frmMain || !frmMain->isActiveWindow())
                return false;
            if (QApplication::activePopupWidget())
                return true;
            QTest::keyClick(frmMain, Qt::Key_G, Qt::AltModifier);
            return false;
        };
        PollUntil(20, menuOpen, [] { QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_X); });
    } else if (mode == "startup-error") {
        Q_CLEANUP_RESOURCE(stored_pictures);
        AnswerNextBox(&startUpBox);
    } else if (mode == "report") {
        // Once the main window is on the screen, what the command line could have changed.
        static bool splashSeen = false;
        const auto mainShown = [] {
            splashSeen = splashSeen || (frmSplash && frmSplash->isVisible());
            return frmMain && frmMain->windowHandle() && frmMain->windowHandle()->isVisible();
        };
        PollUntil(10, mainShown, [] {
            const QRect frame = frmMain->frameGeometry();
            const auto direction = [](Qt::LayoutDirection d) { return d == Qt::RightToLeft ? "rtl" : "ltr"; };
            std::printf("report: platform=%s ratio=%g direction=%s,%s styleSheet=%lld style=%s geometry=%d,%d,%dx%d "
                        "title=%s session=%d splash=%d\n",
                        qPrintable(QGuiApplication::platformName()), qApp->devicePixelRatio(),
                        direction(QGuiApplication::layoutDirection()), direction(frmMain->layoutDirection()),
                        qlonglong(qApp->styleSheet().size()), qApp->style()->metaObject()->className(), frame.x(),
                        frame.y(), frame.width(), frame.height(),
                        qPrintable(frmMain->windowHandle()->title().replace(QLatin1Char(' '), QLatin1Char('_'))),
                        int(qApp->isSessionRestored()), int(splashSeen));
            std::fflush(stdout);
            frmMain->close();
        });
    } else if (mode == "session") {
        // A whole session, each step written out once it is done, ended by Exit.
        PollUntil(
            20, [] { return frmMain && frmMain->isActiveWindow(); },
            [] {
                const QString elsewhere = qEnvironmentVariable("SESSION_ELSEWHERE");
                bool seen = false;
                QString openedOn;
                AnswerNextFileDialog(&seen, [&](QFileDialog* dialog) {
                    openedOn = dialog->directory().absolutePath();
                    for (const QString& folder : {elsewhere, QDir::homePath(), QDir::rootPath()}) {
                        dialog->setDirectory(folder);
                        QTest::qWait(200);   // the folder is read and shown
                    }
                    dialog->reject();
                });
                frmMain->LoadPicture1->Action()->trigger();
                if (seen)
                    std::printf("dialog opened on %s, browsed and cancelled\n", qPrintable(openedOn));

                seen = false;
                AnswerNextFileDialog(&seen, [&](QFileDialog* dialog) {
                    dialog->setDirectory(elsewhere);
                    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                        name->setText(QStringLiteral("chosen.bmp"));   // as a player types it
                    static_cast<QDialog*>(dialog)->accept();           // as the Open button does
                });
                frmMain->LoadPicture1->Action()->trigger();
                std::printf("picture chosen: %s\n", GameState.CurrentPicturePath.c_str());

                frmMain->NewGame2->Action()->trigger();
                std::printf("new game\n");
                frmMain->Instructions1->Action()->trigger();
                if (QTest::qWaitForWindowExposed(frmInstructions)) {
                    QTest::mouseClick(frmInstructions->btnClose, Qt::LeftButton);
                    if (frmInstructions->isHidden())
                        std::printf("instructions shown and closed\n");
                }
                frmMain->ViewReadMetxt1->Action()->trigger();
                QTest::mouseClick(frmMain->lblQuillmoorURL, Qt::LeftButton, {}, QPoint(20, 6));
                const QDir records(qEnvironmentVariable("SESSION_RECORDS"));
                static_cast<void>(QTest::qWaitFor([&] { return records.entryList(QDir::Files).size() >= 2; }, 10000));
                std::printf("launches: %lld\n", qlonglong(records.entryList(QDir::Files).size()));
                std::fflush(stdout);
                frmMain->Exit1->Action()->trigger();
            });
    }

    const int status = WinMain();
    if (startUpBox.seen)
        std::printf("box: %s|%s|%s|%d\n", qPrintable(startUpBox.title), qPrintable(startUpBox.text),
                    startUpBox.icon == QMessageBox::Critical ? "critical" : "other", int(startUpBox.buttons));
    std::printf("frmMain: %s\n", frmMain ? "created" : "none");
    std::printf("application: %s|%s|%s\n", qPrintable(QCoreApplication::applicationName()),
                qPrintable(QCoreApplication::organizationName()), qPrintable(QCoreApplication::applicationVersion()));
    std::printf("WinMain returned %d\n", status);
    std::fflush(stdout);
    return status;
}

int main(int argc, char* argv[])
{
    // Made for both roles, as the child's timer and screen lookup need it before WinMain runs.
    TApplication application(argc, argv);
    // The role comes from the environment and not from an argument, so the child's command line
    // holds exactly what the test wants the program to see.
    const QByteArray mode = qgetenv(ChildVariable);
    if (!mode.isEmpty())
        return RunAsProgram(mode);
    StartUpTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "StartUpTests.moc"

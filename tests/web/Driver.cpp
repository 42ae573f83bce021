// tests/web/Driver.cpp: plays the page (make web) in Debian's Chromium, headless, from outside
// the browser: speaks its DevTools protocol over a WebSocket, compares the screen with the
// board the tiles predict (tests/support/Boards.h, as the desktop's end-to-end driver does) and
// the main window with the Linux build's (MainWindowShot.cpp), clicks, taps, types, gives the
// browser's file picker its files, watches the tabs the game opens and what the page stores.
#include "pictures/readers/Bitmap.h"
#include "pictures/readers/BitmapFile.h"
#include "pictures/Pictures.h"
#include "tests/support/BitmapFiles.h"
#include "tests/support/Boards.h"
#include "tests/support/Driving.h"
#include "tests/support/JpegSupport.h"

#include <QByteArray>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int TileWidth = 107, TileHeight = 80;
// The main window's client area, from its layout: the board image at (184, 41), the check box
// "Show Tile Numbers" at (16, 96), the banner at (64, 8), the web address at (16, 192); the menu
// bar above it, "Game" then "Help".
constexpr int BoardLeft = 184, BoardTop = 41;

// ---------------------------------------------------------------------------------------------
// A WebSocket client, enough for the DevTools protocol: text messages, pings, the close.

class WebSocket {
public:
    WebSocket(int port, const std::string& path)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(std::uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        Check(fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0,
              "cannot connect to Chromium's DevTools port " + std::to_string(port));
        SendAll("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: cGljdGFyaWEtZHJpdmVyLTE=\r\n"
                "Sec-WebSocket-Version: 13\r\n\r\n");
        std::string head;
        while (head.find("\r\n\r\n") == std::string::npos)
            head += char(Byte(10));
        Check(head.rfind("HTTP/1.1 101", 0) == 0, "Chromium refused the WebSocket: " + head.substr(0, head.find('\r')));
    }
    ~WebSocket() { ::close(fd_); }
    WebSocket(const WebSocket&) = delete;
    WebSocket& operator=(const WebSocket&) = delete;

    void Send(const std::string& text) { SendFrame(0x1, text); }

    // The next text message; none when timeout seconds pass without one.
    std::optional<std::string> Receive(double timeout)
    {
        std::string message;
        for (;;) {
            if (buffered_.empty() && !Readable(timeout))
                return std::nullopt;
            const int first = Byte(30), second = Byte(30);
            std::uint64_t length = std::uint64_t(second & 0x7F);
            if (length == 126)
                length = std::uint64_t(Byte(30)) << 8 | std::uint64_t(Byte(30));
            else if (length == 127) {
                length = 0;
                for (int i = 0; i < 8; ++i)
                    length = length << 8 | std::uint64_t(Byte(30));
            }
            std::string payload;
            payload.reserve(length);
            for (std::uint64_t i = 0; i < length; ++i)
                payload += char(Byte(30));
            const int opcode = first & 0x0F;
            if (opcode == 0x8)
                throw Failure("Chromium closed the DevTools connection");
            if (opcode == 0x9) {
                SendFrame(0xA, payload);
                continue;
            }
            if (opcode == 0x1 || opcode == 0x0)
                message += payload;
            if ((first & 0x80) && (opcode == 0x1 || opcode == 0x0))
                return message;
        }
    }

private:
    bool Readable(double timeout)
    {
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, int(timeout * 1000)) > 0;
    }

    int Byte(double timeout)
    {
        if (buffered_.empty()) {
            Check(Readable(timeout), "Chromium's DevTools connection went quiet in the middle of a message");
            char chunk[65536];
            const ssize_t got = ::read(fd_, chunk, sizeof chunk);
            Check(got > 0, "Chromium's DevTools connection closed");
            buffered_.insert(buffered_.end(), chunk, chunk + got);
        }
        const int byte = static_cast<unsigned char>(buffered_.front());
        buffered_.pop_front();
        return byte;
    }

    void SendAll(const std::string& bytes)
    {
        for (std::size_t sent = 0; sent < bytes.size();) {
            const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            Check(n > 0, "cannot write to Chromium's DevTools connection");
            sent += std::size_t(n);
        }
    }

    // A client's frames are masked; the mask itself may be any.
    void SendFrame(int opcode, const std::string& payload)
    {
        std::string frame(1, char(0x80 | opcode));
        const std::uint64_t length = payload.size();
        if (length < 126) {
            frame += char(0x80 | length);
        } else if (length < 65536) {
            frame += char(0x80 | 126);
            frame += char(length >> 8);
            frame += char(length & 0xFF);
        } else {
            frame += char(0x80 | 127);
            for (int shift = 56; shift >= 0; shift -= 8)
                frame += char(length >> shift & 0xFF);
        }
        const char mask[4] = {0x12, 0x34, 0x56, 0x78};
        frame.append(mask, 4);
        for (std::size_t i = 0; i < payload.size(); ++i)
            frame += char(payload[i] ^ mask[i % 4]);
        SendAll(frame);
    }

    int fd_ = -1;
    std::deque<char> buffered_;
};

// ---------------------------------------------------------------------------------------------
// Chromium, headless, in a profile of its own that goes with it.

class Browser {
public:
    Browser()
    {
        char folder[] = "/tmp/pictaria-chromium-XXXXXX";
        Check(::mkdtemp(folder) != nullptr, "cannot make a profile folder for Chromium");
        profile_ = folder;
        const std::string log = profile_ + "/chromium.log";
        std::vector<std::string> arguments =
            {"chromium", "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--user-data-dir=" + profile_ + "/profile", "--remote-debugging-port=0",
             // No other site is reached: the page's own server is all it needs, and the web
             // address opens in a tab that only has to be there.
             "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1", "--window-size=1024,768", "about:blank"};
        // Chromium's sandbox cannot run as root; as anyone else it stays on.
        if (::geteuid() == 0)
            arguments.insert(arguments.begin() + 1, "--no-sandbox");
        pid_ = ::fork();
        if (pid_ == 0) {
            // A driver that is killed takes the browser with it.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            std::vector<char*> argv;
            for (std::string& argument : arguments)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            std::freopen(log.c_str(), "w", stderr);
            std::freopen("/dev/null", "w", stdout);
            ::execvp("chromium", argv.data());
            ::_exit(127);
        }
        Check(pid_ > 0, "cannot start chromium");
        std::string address;
        Check(WaitUntil(30,
                        [&] {
                            std::ifstream in(log);
                            for (std::string line; std::getline(in, line);)
                                if (const auto at = line.find("DevTools listening on ws://"); at != std::string::npos)
                                    address = line.substr(at + 27);
                            int status = 0;
                            Check(::waitpid(pid_, &status, WNOHANG) == 0, "chromium ended at its start:\n" + Log());
                            return !address.empty();
                        }),
              "chromium did not open its DevTools port:\n" + Log());
        const auto slash = address.find('/');
        const int port = std::stoi(address.substr(address.find(':') + 1, slash));
        socket_.emplace(port, address.substr(slash));
    }

    ~Browser()
    {
        socket_.reset();
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            if (!WaitUntil(10, [&] { return ::waitpid(pid_, nullptr, WNOHANG) == pid_; })) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, nullptr, 0);
            }
        }
        std::error_code ignored;
        std::filesystem::remove_all(profile_, ignored);
    }
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    std::string Log() const
    {
        std::ifstream in(profile_ + "/chromium.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // A command, in a page's session or the browser's own; its result, or a failure with the error.
    QJsonObject Call(const QString& method, const QJsonObject& params = {}, const QString& session = {})
    {
        const int id = ++lastId_;
        QJsonObject message{{"id", id}, {"method", method}, {"params", params}};
        if (!session.isEmpty())
            message["sessionId"] = session;
        socket_->Send(QJsonDocument(message).toJson(QJsonDocument::Compact).toStdString());
        const auto start = Clock::now();
        for (;;) {
            Check(SecondsSince(start) < 30, "no answer from Chromium to " + method.toStdString());
            const auto text = socket_->Receive(1);
            if (!text)
                continue;
            const QJsonObject reply = QJsonDocument::fromJson(QByteArray::fromStdString(*text)).object();
            if (reply.contains("method")) {
                Store(reply);
                continue;
            }
            if (reply["id"].toInt() != id)
                continue;
            Check(!reply.contains("error"),
                  method.toStdString() + " failed: " + QJsonDocument(reply["error"].toObject()).toJson().toStdString());
            return reply["result"].toObject();
        }
    }

    // Takes the first event so far or within timeout seconds that matches; none when none came.
    std::optional<QJsonObject> Event(const std::function<bool(const QJsonObject&)>& matches, double timeout)
    {
        const auto start = Clock::now();
        for (;;) {
            for (auto it = events_.begin(); it != events_.end(); ++it)
                if (matches(*it)) {
                    const QJsonObject event = *it;
                    events_.erase(it);
                    return event;
                }
            const double left = timeout - SecondsSince(start);
            if (left <= 0)
                return std::nullopt;
            if (const auto text = socket_->Receive(std::min(left, 0.2)))
                Store(QJsonDocument::fromJson(QByteArray::fromStdString(*text)).object());
        }
    }

    // Reads whatever events have come, so that a later look finds them.
    void Drain()
    {
        while (const auto text = socket_->Receive(0.05))
            Store(QJsonDocument::fromJson(QByteArray::fromStdString(*text)).object());
    }

    // How many exceptions the page has raised and not taken, so far.
    int Exceptions()
    {
        Drain();
        return exceptions_;
    }

    std::vector<QJsonObject> Events(const QString& method)
    {
        Drain();
        std::vector<QJsonObject> found;
        for (const QJsonObject& event : events_)
            if (event["method"].toString() == method)
                found.push_back(event);
        return found;
    }

private:
    // Keeps the events a test looks for; shows what the page reports as an error.
    void Store(const QJsonObject& event)
    {
        const QString method = event["method"].toString();
        const QJsonObject params = event["params"].toObject();
        if (method.startsWith("Target.") || method == "Page.fileChooserOpened")
            events_.push_back(event);
        else if (method == "Runtime.exceptionThrown") {
            const QJsonObject details = params["exceptionDetails"].toObject();
            const QJsonObject exception = details["exception"].toObject();
            QString text = exception["description"].toString();
            if (text.isEmpty())
                text = details["text"].toString() + " " + exception["value"].toVariant().toString();
            std::printf("  page: %s\n", qPrintable(text));
            ++exceptions_;
        } else if (method == "Runtime.consoleAPICalled" && params["type"].toString() == "error")
            for (const QJsonValue& argument : params["args"].toArray())
                std::printf("  page: %s\n", qPrintable(argument.toObject()["value"].toVariant().toString()));
    }

    std::string profile_;
    pid_t pid_ = -1;
    std::optional<WebSocket> socket_;
    int lastId_ = 0;
    std::deque<QJsonObject> events_;
    int exceptions_ = 0;
};

// ---------------------------------------------------------------------------------------------
// The page in a tab of its own.

// Qt's windows are elements in the shadow root of the page's screen; each has its title in its
// title bar. Their titles, the visible ones, in the page's order.
const char WindowTitles[] = R"((() => {
  const root = document.querySelector("#qt-shadow-container")?.shadowRoot;
  if (!root)
    return [];
  return [...root.querySelectorAll(".qt-window")].filter((w) => w.checkVisibility())
    .map((w) => w.querySelector(".window-name")?.textContent ?? w.getAttribute("aria-label") ?? "");
})())";

// The visible windows with where each lies in the page, in CSS pixels: the whole of it, Qt's
// frame included, and its canvas, which shows what Qt draws inside the frame; and whether Qt drew
// it a title bar.
const char WindowPlaces[] = R"((() => {
  const root = document.querySelector("#qt-shadow-container")?.shadowRoot;
  if (!root)
    return [];
  const box = (e) => { const r = e.getBoundingClientRect(); return [r.x, r.y, r.width, r.height]; };
  return [...root.querySelectorAll(".qt-window")].filter((w) => w.checkVisibility()).map((w) => ({
    title: w.querySelector(".window-name")?.textContent ?? "", outer: box(w),
    inner: box(w.querySelector("canvas")), bar: !!w.querySelector(".title-bar")?.checkVisibility() }));
})())";

struct PageWindow {
    std::string title;
    double outer[4], inner[4];   // x, y, width, height
    bool titleBar = false;
};

// How often the page has asked for a timer or an animation frame: what a running program does
// at least once a second, for the game's clock. Counted from before the page's own scripts run.
const char CountTimers[] = R"(
  window.__timers = 0;
  for (const name of ["setTimeout", "setInterval", "requestAnimationFrame"]) {
    const original = window[name].bind(window);
    window[name] = (...args) => { ++window.__timers; return original(...args); };
  }
)";

class Page {
public:
    Page(Browser& browser, const std::string& url) : browser_(browser), url_(url)
    {
        browser_.Call("Target.setDiscoverTargets", {{"discover", true}});
        target_ = browser_.Call("Target.createTarget", {{"url", "about:blank"}})["targetId"].toString();
        session_ =
            browser_.Call("Target.attachToTarget", {{"targetId", target_}, {"flatten", true}})["sessionId"].toString();
        Call("Page.enable");
        Call("Runtime.enable");
        Call("Page.addScriptToEvaluateOnNewDocument", {{"source", CountTimers}});
        SetRatio(1);
    }

    // The browser's device pixel ratio, for the pages opened from now on; the page keeps its size
    // in CSS pixels.
    void SetRatio(int ratio, int width = 1024, int height = 768)
    {
        ratio_ = ratio;
        Call("Emulation.setDeviceMetricsOverride",
             {{"width", width}, {"height", height}, {"deviceScaleFactor", ratio}, {"mobile", false}});
    }
    int Ratio() const { return ratio_; }

    QJsonObject Call(const QString& method, const QJsonObject& params = {})
    {
        return browser_.Call(method, params, session_);
    }

    void Open(const std::string& query = "") { Call("Page.navigate", {{"url", QString::fromStdString(url_ + query)}}); }

    QJsonValue Evaluate(const QString& expression)
    {
        const QJsonObject result =
            Call("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}, {"awaitPromise", true}});
        Check(!result.contains("exceptionDetails"),
              "the page could not evaluate " + expression.toStdString() + ": " +
                  QJsonDocument(result["exceptionDetails"].toObject()).toJson().toStdString());
        return result["result"].toObject()["value"];
    }

    std::vector<std::string> Windows()
    {
        std::vector<std::string> titles;
        for (const QJsonValue& title : Evaluate(WindowTitles).toArray())
            titles.push_back(title.toString().toStdString());
        return titles;
    }

    std::optional<PageWindow> Place(const std::string& title)
    {
        for (const QJsonValue& value : Evaluate(WindowPlaces).toArray()) {
            const QJsonObject window = value.toObject();
            if (window["title"].toString().toStdString() != title)
                continue;
            PageWindow place{title, {}, {}, window["bar"].toBool()};
            for (int i = 0; i < 4; ++i) {
                place.outer[i] = window["outer"].toArray()[i].toDouble();
                place.inner[i] = window["inner"].toArray()[i].toDouble();
            }
            return place;
        }
        return std::nullopt;
    }

    bool HasWindow(const std::string& title)
    {
        const auto titles = Windows();
        return std::find(titles.begin(), titles.end(), title) != titles.end();
    }

    Bitmap Shot()
    {
        // While a navigation commits, the page has no frame to capture for a moment.
        QJsonObject result;
        const auto start = Clock::now();
        for (;;) {
            try {
                result = Call("Page.captureScreenshot", {{"format", "png"}});
                break;
            } catch (const Failure&) {
                if (SecondsSince(start) > 10)
                    throw;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        const QByteArray png = QByteArray::fromBase64(result["data"].toString().toLatin1());
        const QImage image = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32);
        Bitmap shot;
        shot.SetSize(image.width(), image.height());
        for (int y = 0; y < image.height(); ++y)
            std::copy_n(reinterpret_cast<const Colour*>(image.constScanLine(y)), image.width(), shot.Row(y));
        return shot;
    }

    void Click(int x, int y)
    {
        for (const char* type : {"mousePressed", "mouseReleased"})
            Call("Input.dispatchMouseEvent",
                 {{"type", type}, {"x", x}, {"y", y}, {"button", "left"}, {"buttons", 1}, {"clickCount", 1}});
    }

    // A finger's tap, as a touch screen reports it.
    void Tap(int x, int y)
    {
        Call("Input.dispatchTouchEvent",
             {{"type", "touchStart"}, {"touchPoints", QJsonArray{QJsonObject{{"x", x}, {"y", y}}}}});
        Call("Input.dispatchTouchEvent", {{"type", "touchEnd"}, {"touchPoints", QJsonArray{}}});
    }

    void Key(char letter, bool alt = false)
    {
        const QString key = QString(QChar(letter));
        const QString code = letter == '\r' ? QString("Enter") : QString("Key") + key.toUpper();
        const int virtualKey = letter == '\r' ? 13 : key.toUpper().at(0).unicode();
        for (const char* type : {"keyDown", "keyUp"}) {
            QJsonObject event{{"type", type},
                              {"key", letter == '\r' ? QString("Enter") : key},
                              {"code", code},
                              {"windowsVirtualKeyCode", virtualKey},
                              {"modifiers", alt ? 1 : 0}};
            if (QString(type) == "keyDown" && !alt)
                event["text"] = letter == '\r' ? QString("\r") : key;
            Call("Input.dispatchKeyEvent", event);
        }
    }

    Browser& browser() { return browser_; }
    const QString& Target() const { return target_; }

private:
    Browser& browser_;
    std::string url_;
    QString target_, session_;
    int ratio_ = 1;
};

// ---------------------------------------------------------------------------------------------
// The board in the page, found and predicted from its picture.

bool SameBlock(const Bitmap& shot, int x, int y, const Bitmap& block)
{
    if (x < 0 || y < 0 || x + block.Width > shot.Width || y + block.Height > shot.Height)
        return false;
    for (int row = 0; row < block.Height; ++row)
        if (!std::equal(block.Row(row), block.Row(row) + block.Width, shot.Row(y + row) + x))
            return false;
    return true;
}

struct Board {
    std::string name;   // of the picture
    std::array<Bitmap, 9> tiles;
    Bitmap picture;
    int x = 0, y = 0;   // the board's place in the page
    Arrangement cells{};
};

// Where the shot shows one of the pictures as a board with the white empty cell at the bottom
// right: each cell one of its tiles, all different.
std::optional<Board> FindBoard(const Bitmap& shot, const std::vector<std::pair<std::string, Bitmap>>& pictures)
{
    if (pictures.empty())
        return std::nullopt;
    const int tw = pictures[0].second.Width / 3, th = pictures[0].second.Height / 3;
    Bitmap white;
    white.SetSize(tw, th);
    for (int y = 0; y + 3 * th <= shot.Height; ++y)
        for (int x = 0; x + 3 * tw <= shot.Width; ++x) {
            if (shot.Pixel(x + 2 * tw, y + 2 * th) != clWhite || !SameBlock(shot, x + 2 * tw, y + 2 * th, white))
                continue;
            for (const auto& [name, picture] : pictures) {
                Board board{name, TilesOf(picture), picture, x, y, {}};
                bool complete = true;
                std::array<bool, 9> used{};
                for (int cell = 0; cell < 8 && complete; ++cell) {
                    int found = -1;
                    for (int piece = 0; piece < 8 && found < 0; ++piece)
                        if (!used[std::size_t(piece)] &&
                            SameBlock(shot, x + cell % 3 * tw, y + cell / 3 * th, board.tiles[std::size_t(piece)]))
                            found = piece;
                    complete = found >= 0;
                    if (complete) {
                        used[std::size_t(found)] = true;
                        board.cells[std::size_t(cell)] = found;
                    }
                }
                if (complete) {
                    board.cells[8] = EmptyPiece;
                    return board;
                }
            }
        }
    return std::nullopt;
}

Bitmap Crop(const Bitmap& shot, int x, int y, int width, int height)
{
    Bitmap part;
    part.SetSize(width, height);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const int sx = x + column, sy = y + row;
            part.Row(row)[column] = sx >= 0 && sy >= 0 && sx < shot.Width && sy < shot.Height ? shot.Pixel(sx, sy) : 0;
        }
    return part;
}

class Game {
public:
    // The shipped pictures as the board shows them at the page's device pixel ratio, each board
    // pixel that many device pixels each way.
    Game(Page& page, const std::string& assets) : page_(page), r_(page.Ratio())
    {
        for (const auto& entry : std::filesystem::directory_iterator(assets + "/Images"))
            if (entry.is_regular_file())
                shipped_.emplace_back(entry.path().filename().string(), LoadBoardPicture(entry.path().string(), r_));
        Check(shipped_.size() >= 2, "the shipped pictures are missing in " + assets);
        for (int digit = 1; digit <= 9; ++digit)
            overlays_.push_back(LoadBitmapFile(assets + "/Images/Numbers/" + std::to_string(digit) + ".bmp"));
    }

    // The first board of a picture from among these, found wherever the page shows it.
    void WaitForBoard(const std::vector<std::pair<std::string, Bitmap>>& pictures, const std::string& what,
                      double timeout = 30)
    {
        std::optional<Board> found;
        Check(WaitUntil(timeout, [&] { return (found = FindBoard(page_.Shot(), pictures)).has_value(); }),
              "no board of " + what + " with the white empty cell at the bottom right showed");
        board_ = *found;
    }
    void WaitForShippedBoard() { WaitForBoard(shipped_, "a shipped picture"); }

    const Board& board() const { return board_; }
    Arrangement& cells() { return board_.cells; }

    // Waits until the board shows the expected picture pixel for pixel.
    void Expect(const Bitmap& expected, const std::string& what)
    {
        Bitmap shot;
        if (WaitUntil(5, [&] {
                shot = Crop(page_.Shot(), board_.x, board_.y, board_.picture.Width, board_.picture.Height);
                return shot.Pixels == expected.Pixels;
            }))
            return;
        throw Failure(what + ": the board differs from the prediction, " + PictureDifference(shot, expected));
    }
    void Expect(const std::string& what) { Expect(ExpectedBoard(board_.tiles, board_.cells), what); }

    // The board with the tile numbers on.
    Bitmap Numbered() const { return NumberedBoard(board_.tiles, board_.cells, overlays_); }

    // The middle of a cell, in the page's CSS pixels.
    int CellX(int cell) const { return board_.x / r_ + cell % 3 * TileWidth + TileWidth / 2; }
    int CellY(int cell) const { return board_.y / r_ + cell / 3 * TileHeight + TileHeight / 2; }
    void Click(int cell) { page_.Click(CellX(cell), CellY(cell)); }
    void Slide(int cell)
    {
        board_.cells = ::Slide(board_.cells, cell);
        Click(cell);
    }
    void SlideByTap(int cell)
    {
        board_.cells = ::Slide(board_.cells, cell);
        page_.Tap(CellX(cell), CellY(cell));
    }

    // A place in the main window's client area, from its layout.
    void ClickClient(int x, int y) { page_.Click(board_.x / r_ - BoardLeft + x, board_.y / r_ - BoardTop + y); }
    // A menu of the menu bar ("Game" at the left, "Help" beside it) and an item by its letter.
    void Menu(bool help, char item)
    {
        ClickClient(help ? 62 : 20, -10);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        page_.Key(item);
    }
    // The square of the check box, left of its caption.
    Bitmap CheckSquare() { return Client(16, 96, 13, 17); }
    // The left end of the banner, above the score box, where no other control is.
    Bitmap BannerEnd() { return Client(64, 8, 112, 24); }

private:
    // A part of the client area as the page shows it, placed from the layout.
    Bitmap Client(int x, int y, int width, int height)
    {
        return Crop(page_.Shot(), board_.x + (x - BoardLeft) * r_, board_.y + (y - BoardTop) * r_, width * r_,
                    height * r_);
    }

    Page& page_;
    int r_;
    std::vector<std::pair<std::string, Bitmap>> shipped_;
    std::vector<Bitmap> overlays_;
    Board board_;
};

// A picture with detail everywhere, every tile different from every other, as a file the
// player picks.
Bitmap DetailPicture(int seed)
{
    Bitmap picture;
    picture.SetSize(642, 480);
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x)
            picture.Row(y)[x] = RGB(std::uint8_t(x / 3 + seed * 40), std::uint8_t(y / 2 + (x / 107) * 30),
                                    std::uint8_t(((x / 107) * 3 + y / 80) * 37 + seed * 90));
    return picture;
}

// ---------------------------------------------------------------------------------------------
// The scenarios, in one page from its load to Exit.

void ForgetTabEvents(Browser& browser)
{
    browser.Drain();
    while (browser.Event(
        [](const QJsonObject& e) {
            const QString m = e["method"].toString();
            return m == "Target.targetCreated" || m == "Target.targetInfoChanged" || m == "Target.targetDestroyed";
        },
        0)) {}
}

// The addresses of the tabs opened since the tab events were last forgotten, as each last
// changed; the tabs are closed.
std::vector<std::string> NewTabs(Browser& browser, const QString& own, double settle)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(int(settle * 1000)));
    std::vector<QString> ids;
    std::vector<std::string> addresses;
    for (const QString method : {"Target.targetCreated", "Target.targetInfoChanged"})
        for (const QJsonObject& event : browser.Events(method)) {
            const QJsonObject info = event["params"].toObject()["targetInfo"].toObject();
            const QString id = info["targetId"].toString();
            if (info["type"].toString() != "page" || id == own)
                continue;
            auto at = std::find(ids.begin(), ids.end(), id);
            if (at == ids.end()) {
                ids.push_back(id);
                addresses.emplace_back();
                at = ids.end() - 1;
            }
            if (!info["url"].toString().isEmpty())
                addresses[std::size_t(at - ids.begin())] = info["url"].toString().toStdString();
        }
    for (const QString& id : ids)
        browser.Call("Target.closeTarget", {{"targetId", id}});
    ForgetTabEvents(browser);
    return addresses;
}

// Gives the picker that the page opens a file, or cancels it (no file).
void Pick(Page& page, Game& game, const std::string& file)
{
    // A picker cancelled before is reported as opened too: that report is not this one's.
    const auto isOpened = [](const QJsonObject& e) { return e["method"].toString() == "Page.fileChooserOpened"; };
    page.browser().Drain();
    while (page.browser().Event(isOpened, 0)) {}
    page.Call("Page.setInterceptFileChooserDialog", {{"enabled", true}, {"cancel", file.empty()}});
    game.Menu(false, 'l');
    if (file.empty())
        return;
    const auto opened = page.browser().Event(isOpened, 10);
    Check(opened.has_value(), "Load Picture... opened no file picker");
    const int node = opened->value("params").toObject()["backendNodeId"].toInt();
    Check(node != 0, "the file picker is not the page's own file input");
    page.Call("DOM.setFileInputFiles", {{"files", QJsonArray{QString::fromStdString(file)}}, {"backendNodeId", node}});
}

constexpr char MainTitle[] = "Pictaria - Quillmoor Studios";

Bitmap ReadPng(const std::string& file)
{
    const QImage image = QImage(QString::fromStdString(file), "PNG").convertToFormat(QImage::Format_RGB32);
    Check(!image.isNull(), "cannot read " + file);
    Bitmap picture;
    picture.SetSize(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y)
        std::copy_n(reinterpret_cast<const Colour*>(image.constScanLine(y)), image.width(), picture.Row(y));
    return picture;
}

void Blank(Bitmap& picture, int x, int y, int width, int height)
{
    for (int row = std::max(0, y); row < std::min(int(picture.Height), y + height); ++row)
        for (int column = std::max(0, x); column < std::min(int(picture.Width), x + width); ++column)
            picture.Row(row)[column] = 0;
}

// The page's main window, the first thing a page that has just loaded shows: unframed by Qt,
// centred, at its own size, the page's title its own, and pixel for pixel the Linux build's at
// the same device pixel ratio (tests/web/MainWindowShot.cpp, built with the same Qt in the
// browser build's root), but for the board and the clock's digits with the word after them,
// which show the picture drawn at random and the seconds gone.
// Whether the window's frame stands in the middle of the page, to a pixel.
bool Centred(Page& page, const PageWindow& window)
{
    const QJsonArray view = page.Evaluate("[innerWidth, innerHeight]").toArray();
    return std::abs(window.outer[0] - (view[0].toDouble() - window.outer[2]) / 2) <= 0.5 &&
           std::abs(window.outer[1] - (view[1].toDouble() - window.outer[3]) / 2) <= 0.5;
}

void CompareWithLinux(Page& page, const std::string& shots)
{
    const int r = page.Ratio();
    Bitmap expected = ReadPng(shots + "/main-window-" + std::to_string(r) + ".png");
    std::optional<PageWindow> main;
    Check(WaitUntil(20, [&] { return (main = page.Place(MainTitle)).has_value(); }), "the main window did not show");
    for (int i = 0; i < 4; ++i)
        Check(std::abs(main->outer[i] - main->inner[i]) < 0.01, "Qt drew a frame around the main window");
    Check(!main->titleBar, "Qt drew a title bar over the main window");
    Check(main->outer[2] * r == expected.Width && main->outer[3] * r == expected.Height,
          "the main window is " + std::to_string(main->outer[2]) + " x " + std::to_string(main->outer[3]) +
              " CSS pixels, not its own size");
    Check(Centred(page, *main), "the main window is not centred in the page");
    Check(page.Evaluate("document.title").toString() == MainTitle, "the page's title is not the main window's");

    // In the window's own pixels: the menu bar, then the client area, which holds the board image
    // at (184, 41) and the clock's line in lblGameTimer (10, 20, 13 high) of GroupBox1 (8, 32,
    // 161 wide), whose digits follow "Time Elapsed:", which is under 68 pixels wide; the word
    // after them moves with their count, up to the box's border.
    const int menu = expected.Height / r - 336;
    const auto mask = [&](Bitmap& picture) {
        Blank(picture, BoardLeft * r, (BoardTop + menu) * r, 3 * TileWidth * r, 3 * TileHeight * r);
        Blank(picture, (8 + 10 + 68) * r, (menu + 32 + 20) * r, (161 - 3 - 10 - 68) * r, 13 * r);
    };
    mask(expected);
    Bitmap shown;
    if (WaitUntil(10, [&] {
            shown =
                Crop(page.Shot(), int(main->inner[0] * r), int(main->inner[1] * r), expected.Width, expected.Height);
            mask(shown);
            return shown.Pixels == expected.Pixels;
        }))
        return;
    const std::string name = "web-main-window-" + std::to_string(r);
    throw Failure("at device pixel ratio " + std::to_string(r) + " the main window differs from the Linux build's, " +
                  PictureDifference(shown, expected) + " (" + WritePpm(name + "-page.ppm", shown) + ", " +
                  WritePpm(name + "-linux.ppm", expected) + ")");
}

void Play(const std::string& url, const std::string& assets, const std::string& shots)
{
    Browser browser;
    Page page(browser, url);
    Game game(page, assets);

    std::printf("The title picture\n");
    // index.html?splash starts the program as "-splash" does: the splash alone, then the main window.
    page.Open("?splash");
    std::vector<std::string> seen;
    Check(WaitUntil(20,
                    [&] {
                        seen = page.Windows();
                        return std::find(seen.begin(), seen.end(), "Quillmoor Studios") != seen.end();
                    }),
          "index.html?splash showed no splash");
    Check(std::find(seen.begin(), seen.end(), "Pictaria - Quillmoor Studios") == seen.end(),
          "the main window showed beside the splash");
    const auto splash = Clock::now();
    game.WaitForShippedBoard();
    Check(!page.HasWindow("Quillmoor Studios"), "the splash is still up beside the board");
    Step("the splash alone, then the main window's board " + std::to_string(SecondsSince(splash)) + " s later");

    std::printf("The main window in the page, beside the Linux build's\n");
    for (const int ratio : {2, 1}) {
        page.SetRatio(ratio);
        page.Open();
        CompareWithLinux(page, shots);
        Step("at device pixel ratio " + std::to_string(ratio) +
             ": centred, unframed, at its own size, the page's title its own, pixel for pixel the Linux build's");
    }
    // A page made smaller keeps the window in its middle.
    page.SetRatio(1, 800, 600);
    Check(WaitUntil(5,
                    [&] {
                        const auto main = page.Place(MainTitle);
                        return main && Centred(page, *main);
                    }),
          "the main window is not in the middle of the page made smaller");
    Step("the page made smaller: the window in its middle again");
    page.SetRatio(2);
    page.Open();
    {
        Game sharp(page, assets);
        sharp.WaitForShippedBoard();
        sharp.Expect("the board at device pixel ratio 2");
        sharp.Slide(sharp.cells()[5] == EmptyPiece ? 7 : 5);
        sharp.Expect("a click at device pixel ratio 2");
        Step("at device pixel ratio 2 the board in device pixels, each its picture's own; a click slides");
    }
    page.SetRatio(1);

    std::printf("The page: the first board, slides, the tile numbers\n");
    const auto loaded = Clock::now();
    page.Open();
    game.WaitForShippedBoard();
    const double first = SecondsSince(loaded);
    game.Expect("the first board");
    Step("a shipped picture, " + game.board().name + ", on the board: " + Describe(game.board().cells) + ", after " +
         std::to_string(first) + " s");

    const int beside = game.cells()[5] == EmptyPiece ? 7 : 5;
    game.Slide(beside);
    game.Expect("a click on the tile above the empty cell, which slid it down");
    game.Slide(8);
    game.Expect("a click on the empty cell's old place, which slid the tile back");
    game.Click(4);   // diagonal to the empty cell
    game.Expect("a click on a tile diagonal to the empty cell, which slid nothing");
    Step("clicks slide exactly the tile beside the empty cell, pixel for pixel");
    game.SlideByTap(beside);
    game.Expect("a tap on the tile beside the empty cell, which slid it");
    game.SlideByTap(8);
    game.Expect("a tap on the empty cell's old place, which slid the tile back");
    Step("a tap on a touch screen is a click");

    game.Menu(true, 'i');
    std::optional<PageWindow> help;
    Check(WaitUntil(5, [&] { return (help = page.Place("Pictaria - Instructions")).has_value(); }),
          "View Instructions showed no instructions window");
    Check(help->titleBar && help->outer[3] > help->inner[3], "the instructions window has no frame of Qt's");
    const std::optional<PageWindow> under = page.Place(MainTitle);
    Check(under && help->outer[0] > under->outer[0] &&
              help->outer[0] + help->outer[2] < under->outer[0] + under->outer[2],
          "the instructions window is not over the main window");
    // Its button "Close Window", from its layout: at (120, 320), 91 x 25.
    page.Click(int(help->inner[0]) + 120 + 45, int(help->inner[1]) + 320 + 12);
    Check(WaitUntil(5, [&] { return !page.HasWindow("Pictaria - Instructions"); }),
          "\"Close Window\" did not close the instructions window");
    game.Expect("the board after the instructions window, unchanged");
    Step("the instructions window opens over the main window, in Qt's frame, and closes");

    const Bitmap unticked = game.CheckSquare();
    game.ClickClient(22, 104);
    game.Expect(game.Numbered(), "the check box, which showed the tile numbers");
    Check(game.CheckSquare().Pixels != unticked.Pixels, "the check box did not tick");
    game.ClickClient(22, 104);
    game.Expect("the check box again, which hid the tile numbers");
    game.Menu(true, 't');
    game.Expect(game.Numbered(), "Show Tile Numbers from the Help menu");
    game.Menu(true, 't');
    game.Expect("Show Tile Numbers again");
    Check(WaitUntil(3, [&] { return game.CheckSquare().Pixels == unticked.Pixels; }),
          "the check box is not unticked again");
    Step("the tile numbers toggle by the check box and by the menu");

    std::printf("Load Picture...: the browser's picker\n");
    char folder[] = "/tmp/pictaria-picked-XXXXXX";
    Check(::mkdtemp(folder) != nullptr, "cannot make a folder for the pictures to pick");
    const std::string jpeg = std::string(folder) + "/Picked photo.jpg", bitmap = std::string(folder) + "/picked.bmp";
    JpegOptions options;
    options.hSampling = options.vSampling = 1;
    Check(WriteFile(jpeg, EncodeJpeg(DetailPicture(1), options)) && WriteFile(bitmap, Bmp24(DetailPicture(2))),
          "cannot write the pictures to pick");
    const std::vector<std::pair<std::string, Bitmap>> jpegPicture = {{"the picked JPEG", LoadBoardPicture(jpeg)}};
    const std::vector<std::pair<std::string, Bitmap>> bitmapPicture = {{"the picked bitmap", LoadBoardPicture(bitmap)}};

    Pick(page, game, jpeg);
    game.WaitForBoard(jpegPicture, "the picked JPEG", 10);
    game.Expect("the picked JPEG's first board");
    Step("a JPEG given to the picker plays, exact: " + Describe(game.board().cells));
    const Arrangement before = game.cells();
    Pick(page, game, "");
    Check(WaitUntil(5, [&] { return page.Evaluate("document.querySelector('input[type=file]') === null").toBool(); }),
          "the cancelled picker did not end");
    game.Expect("the board after a cancelled picker, which must be the same");
    Check(game.cells() == before, "the cancel changed the board");
    const int slide = game.cells()[5] == EmptyPiece ? 7 : 5;
    game.Slide(slide);
    game.Expect("a slide after the cancelled picker");
    Step("a cancel leaves the game as it was, and it plays on");
    Pick(page, game, bitmap);
    game.WaitForBoard(bitmapPicture, "the picked bitmap", 10);
    game.Expect("the picked bitmap's first board");
    Step("open, cancel, open again: the bitmap plays, exact: " + Describe(game.board().cells));
    std::filesystem::remove_all(folder);

    std::printf("The read-me and the web address\n");
    ForgetTabEvents(browser);
    game.Menu(true, 'r');
    auto tabs = NewTabs(browser, page.Target(), 2);
    Check(tabs.size() == 1, "View ReadMe.txt opened " + std::to_string(tabs.size()) + " tabs, not one");
    Check(tabs[0] == url.substr(0, url.rfind('/') + 1) + "ReadMe.txt",
          "View ReadMe.txt opened " + tabs[0] + ", not the read-me beside the page");
    Step("View ReadMe.txt opened one tab: " + tabs[0]);
    game.ClickClient(40, 198);
    tabs = NewTabs(browser, page.Target(), 2);
    Check(tabs.size() == 1, "the web address opened " + std::to_string(tabs.size()) + " tabs, not one");
    Check(tabs[0] == "https://www.quillmoorstudios.com/", "the web address opened " + tabs[0]);
    Step("the web address opened one tab: " + tabs[0]);
    game.Expect("the board after the tabs, unchanged");

    std::printf("A whole game\n");
    Check(!game.BannerEnd().Pixels.empty(), "the banner's place is outside the page");
    const Bitmap noBanner = game.BannerEnd();
    const auto clicks = SolvingClicks(game.cells());
    Check(clicks.has_value(), "the board cannot be solved");
    Clock::time_point won;
    for (std::size_t i = 0; i < clicks->size(); ++i) {
        won = Clock::now();
        game.Slide((*clicks)[i]);
        if (i + 1 < clicks->size())
            game.Expect("click " + std::to_string(i + 1) + " of the solution");
    }
    game.Expect(game.board().picture, "the winning click: the whole picture, its ninth tile included");
    Step("solved in " + std::to_string(clicks->size()) + " clicks: the whole picture");
    std::optional<PageWindow> box;
    Check(WaitUntil(10, [&] { return (box = page.Place("Congratulations!")).has_value(); }),
          "no \"Congratulations!\" box after the win");
    const double delay = SecondsSince(won);
    Check(box->titleBar && box->outer[3] > box->inner[3], "the congratulations box has no frame of Qt's");
    Check(delay >= 0.7, "the congratulations came " + std::to_string(delay) + " s after the win, before 750 ms");
    Step("\"Congratulations!\" after " + std::to_string(delay) + " s");
    page.Key('\r');
    Check(WaitUntil(5, [&] { return !page.HasWindow("Congratulations!"); }),
          "Enter did not close the congratulations box");
    Bitmap banner;
    const auto shows = [&](auto test) { return std::any_of(banner.Pixels.begin(), banner.Pixels.end(), test); };
    Check(WaitUntil(5,
                    [&] {
                        banner = game.BannerEnd();
                        return banner.Pixels != noBanner.Pixels &&
                               shows([](Colour c) { return (c & 0xFFFFFF) == 0xFFFFFF; }) && shows([](Colour c) {
                                   return (c >> 16 & 0xFF) < 0x40 && (c >> 8 & 0xFF) < 0x40 && (c & 0xFF) < 0x40;
                               });
                    }),
          "no banner after the congratulations box closed");
    Step("the banner shows");

    // Nothing stored: no cookie, nothing in either storage, no database, no cache.
    const QJsonValue stored = page.Evaluate(R"((async () => [document.cookie.length, localStorage.length,
        sessionStorage.length, (await indexedDB.databases()).length, (await caches.keys()).length])())");
    Check(stored.toArray() == QJsonArray({0, 0, 0, 0, 0}),
          "the page stored something (cookie, local, session, databases, caches): " +
              QJsonDocument(stored.toArray()).toJson(QJsonDocument::Compact).toStdString());
    Step("nothing stored after a whole game");

    std::printf("Exit\n");
    // A new game, whose clock runs.
    game.Menu(false, 'n');
    game.WaitForShippedBoard();
    game.Expect("the board of New Game after the win");
    const int ticking = page.Evaluate("window.__timers").toInt();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    Check(page.Evaluate("window.__timers").toInt() > ticking, "the game's clock asked for no timer in 1.5 s");
    game.Menu(false, 'x');
    Check(WaitUntil(5, [&] { return page.Evaluate("!document.querySelector('#ended').hidden").toBool(); }),
          "after Exit the page does not say that the game has ended");
    Check(page.Evaluate("document.querySelector('#screen') === null").toBool(),
          "after Exit the game's screen is still there");
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const int stopped = page.Evaluate("window.__timers").toInt();
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    Check(page.Evaluate("window.__timers").toInt() == stopped,
          "after Exit the program still asks for timers: its clock runs on");
    Check(page.Evaluate("document.querySelector('#again').href").toString().toStdString() == url,
          "the page's Play again does not start the game again");
    Step("Exit ended the program: no timer since, the page says so and offers to play again");
    Check(browser.Exceptions() == 0, "the page raised exceptions that nothing took (above)");
}

}   // namespace

int main(int argc, char* argv[])
{
    if (argc != 4) {
        std::fprintf(stderr,
                     "usage: %s URL ASSETS SHOTS\n"
                     "  plays the page at URL (http://127.0.0.1:PORT/index.html) in headless Chromium; ASSETS\n"
                     "  is the folder of the files the page holds (Images/ with its overlays), SHOTS that of the\n"
                     "  Linux build's main window at device pixel ratios 1 and 2 (main-window-1.png, ...)\n",
                     argv[0]);
        return 2;
    }
    const auto start = Clock::now();
    try {
        Play(argv[1], argv[2], argv[3]);
    } catch (const std::exception& error) {
        std::printf("FAIL: %s\n", error.what());
        return 1;
    }
    std::printf("passed in %.1f s\n", SecondsSince(start));
    return 0;
}

// tests/web/Driver.cpp: plays the page (make web) in Debian's Chromium, headless, from outside the browser: speaks its DevTools protocol over a WebSocket, compares the screen with the board the tiles predict (tests/support/Boards.h, as the desktop's end-to-end driver does), clicks, types, gives the browser's file picker its files, watches the tabs the game opens and what the page stores.
#include "pictures/readers/Bitmap.h"
#include "pictures/readers/BitmapFile.h"
#include "pictures/Pictures.h"
#include "tests/support/BitmapFiles.h"
#include "tests/support/Boards.h"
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

using Clock = std::chrono::steady_clock;
constexpr int TileWidth = 107, TileHeight = 80;
// The main window's client area, from its layout: the board image at (184, 41), the check box
// "Show Tile Numbers" at (16, 96), the banner at (64, 8), the web address at (16, 192); the menu
// bar above it, "Game" then "Help".
constexpr int BoardLeft = 184, BoardTop = 41;

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void Check(bool ok, const std::string& what)
{
    if (!ok)
        throw Failure(what);
}

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

template <class Condition>
bool WaitUntil(double timeout, Condition condition)
{
    const auto start = Clock::now();
    for (;;) {
        if (condition())
            return true;
        if (SecondsSince(start) > timeout)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
}

void Step(const std::string& text)
{
    std::printf("  ok: %s\n", text.c_str());
    std::fflush(stdout);
}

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
        std::vector<std::string> arguments = {
            "chromium", "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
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
            Check(!reply.contains("error"), method.toStdString() + " failed: " +
                                                QJsonDocument(reply["error"].toObject()).toJson().toStdString());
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
        else if (method == "Runtime.exceptionThrown")
            std::printf("  page: %s\n", qPrintable(params["exceptionDetails"].toObject()["exception"].toObject()["description"].toString()));
        else if (method == "Runtime.consoleAPICalled" && params["type"].toString() == "error")
            for (const QJsonValue& argument : params["args"].toArray())
                std::printf("  page: %s\n", qPrintable(argument.toObject()["value"].toVariant().toString()));
    }

    std::string profile_;
    pid_t pid_ = -1;
    std::optional<WebSocket> socket_;
    int lastId_ = 0;
    std::deque<QJsonObject> events_;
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
        session_ = browser_.Call("Target.attachToTarget", {{"targetId", target_}, {"flatten", true}})["sessionId"].toString();
        Call("Page.enable");
        Call("Runtime.enable");
        Call("Page.addScriptToEvaluateOnNewDocument", {{"source", CountTimers}});
        Call("Emulation.setDeviceMetricsOverride",
             {{"width", 1024}, {"height", 768}, {"deviceScaleFactor", 1}, {"mobile", false}});
    }

    QJsonObject Call(const QString& method, const QJsonObject& params = {})
    {
        return browser_.Call(method, params, session_);
    }

    void Open(const std::string& query = "")
    {
        Call("Page.navigate", {{"url", QString::fromStdString(url_ + query)}});
    }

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

    void Key(char letter, bool alt = false)
    {
        const QString key = QString(QChar(letter));
        const QString code = letter == '\r' ? QString("Enter") : QString("Key") + key.toUpper();
        const int virtualKey = letter == '\r' ? 13 : key.toUpper().at(0).unicode();
        for (const char* type : {"keyDown", "keyUp"}) {
            QJsonObject event{{"type", type}, {"key", letter == '\r' ? QString("Enter") : key}, {"code", code}, {"windowsVirtualKeyCode", virtualKey}, {"modifiers", alt ? 1 : 0}};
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
};

// ---------------------------------------------------------------------------------------------
// The board in the page, found and predicted from its picture.

std::string Describe(const Arrangement& board)
{
    std::string text;
    for (int cell = 0; cell < 9; ++cell)
        text += (board[std::size_t(cell)] == EmptyPiece ? std::string("_") : std::to_string(board[std::size_t(cell)] + 1)) +
                (cell == 8 ? "" : cell % 3 == 2 ? " / "
                                                : " ");
    return text;
}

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

std::array<Bitmap, 9> TilesOf(const Bitmap& picture)
{
    std::array<Bitmap, 9> tiles;
    for (int piece = 0; piece < 9; ++piece) {
        tiles[std::size_t(piece)].SetSize(TileWidth, TileHeight);
        for (int y = 0; y < TileHeight; ++y)
            std::copy_n(picture.Row(piece / 3 * TileHeight + y) + piece % 3 * TileWidth, TileWidth,
                        tiles[std::size_t(piece)].Row(y));
    }
    return tiles;
}

// Where the shot shows one of the pictures as a board with the white empty cell at the bottom
// right: each cell one of its tiles, all different.
std::optional<Board> FindBoard(const Bitmap& shot, const std::vector<std::pair<std::string, Bitmap>>& pictures)
{
    Bitmap white;
    white.SetSize(TileWidth, TileHeight);
    for (int y = 0; y + 3 * TileHeight <= shot.Height; ++y)
        for (int x = 0; x + 3 * TileWidth <= shot.Width; ++x) {
            if (shot.Pixel(x + 2 * TileWidth, y + 2 * TileHeight) != clWhite ||
                !SameBlock(shot, x + 2 * TileWidth, y + 2 * TileHeight, white))
                continue;
            for (const auto& [name, picture] : pictures) {
                Board board{name, TilesOf(picture), picture, x, y, {}};
                bool complete = true;
                std::array<bool, 9> used{};
                for (int cell = 0; cell < 8 && complete; ++cell) {
                    int found = -1;
                    for (int piece = 0; piece < 8 && found < 0; ++piece)
                        if (!used[std::size_t(piece)] &&
                            SameBlock(shot, x + cell % 3 * TileWidth, y + cell / 3 * TileHeight, board.tiles[std::size_t(piece)]))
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
    Game(Page& page, std::vector<std::pair<std::string, Bitmap>> shipped, const std::string& assets)
        : page_(page), shipped_(std::move(shipped))
    {
        for (int digit = 1; digit <= 9; ++digit)
            overlays_.push_back(LoadBitmapFile(assets + "/Images/Numbers/" + std::to_string(digit) + ".bmp"));
    }

    // The first board of a picture from among these, found wherever the page shows it.
    void WaitForBoard(const std::vector<std::pair<std::string, Bitmap>>& pictures, const std::string& what, double timeout = 30)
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
                shot = Crop(page_.Shot(), board_.x, board_.y, 3 * TileWidth, 3 * TileHeight);
                return shot.Pixels == expected.Pixels;
            }))
            return;
        throw Failure(what + ": the board differs from the prediction, " + PictureDifference(shot, expected));
    }
    void Expect(const std::string& what) { Expect(ExpectedBoard(board_.tiles, board_.cells), what); }

    // The board with the tile numbers on: each overlay two pixels in from its tile's corner, its
    // magenta letting the tile show through.
    Bitmap Numbered() const
    {
        Bitmap picture = ExpectedBoard(board_.tiles, board_.cells);
        for (int cell = 0; cell < 9; ++cell) {
            const int piece = board_.cells[std::size_t(cell)];
            if (piece == EmptyPiece)
                continue;
            const Bitmap& overlay = overlays_[std::size_t(piece)];
            for (int y = 0; y < overlay.Height && cell / 3 * TileHeight + 2 + y < picture.Height; ++y)
                for (int x = 0; x < overlay.Width && cell % 3 * TileWidth + 2 + x < picture.Width; ++x)
                    if ((overlay.Pixel(x, y) & 0xFFFFFF) != 0xFF00FF)
                        picture.Row(cell / 3 * TileHeight + 2 + y)[cell % 3 * TileWidth + 2 + x] = overlay.Pixel(x, y);
        }
        return picture;
    }

    void Click(int cell)
    {
        page_.Click(board_.x + cell % 3 * TileWidth + TileWidth / 2, board_.y + cell / 3 * TileHeight + TileHeight / 2);
    }
    void Slide(int cell)
    {
        board_.cells = ::Slide(board_.cells, cell);
        Click(cell);
    }

    // A place in the main window's client area, from its layout.
    void ClickClient(int x, int y) { page_.Click(board_.x - BoardLeft + x, board_.y - BoardTop + y); }
    // A menu of the menu bar ("Game" at the left, "Help" beside it) and an item by its letter.
    void Menu(bool help, char item)
    {
        ClickClient(help ? 62 : 20, -10);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        page_.Key(item);
    }
    // The square of the check box, left of its caption.
    Bitmap CheckSquare() { return Crop(page_.Shot(), board_.x - BoardLeft + 16, board_.y - BoardTop + 96, 13, 17); }
    // The left end of the banner, above the score box, where no other control is.
    Bitmap BannerEnd() { return Crop(page_.Shot(), board_.x - BoardLeft + 64, board_.y - BoardTop + 8, 112, 24); }

private:
    Page& page_;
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
        0)) {
    }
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
    while (page.browser().Event(isOpened, 0)) {
    }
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

void Play(const std::string& url, const std::string& assets)
{
    std::vector<std::pair<std::string, Bitmap>> shipped;
    for (const auto& entry : std::filesystem::directory_iterator(assets + "/Images"))
        if (entry.is_regular_file())
            shipped.emplace_back(entry.path().filename().string(), LoadBoardPicture(entry.path().string()));
    Check(shipped.size() >= 2, "the shipped pictures are missing in " + assets);

    Browser browser;
    Page page(browser, url);
    Game game(page, shipped, assets);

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

    std::printf("The page: the first board, slides, the tile numbers\n");
    const auto loaded = Clock::now();
    page.Open();
    game.WaitForShippedBoard();
    const double first = SecondsSince(loaded);
    game.Expect("the first board");
    Step("a shipped picture, " + game.board().name + ", on the board: " + Describe(game.board().cells) + ", after " +
         std::to_string(first) + " s");
    Check(page.Evaluate("document.title").toString() == "Pictaria - Quillmoor Studios", "the page's title is not the game's");

    const int beside = game.cells()[5] == EmptyPiece ? 7 : 5;
    game.Slide(beside);
    game.Expect("a click on the tile above the empty cell, which slid it down");
    game.Slide(8);
    game.Expect("a click on the empty cell's old place, which slid the tile back");
    game.Click(4);   // diagonal to the empty cell
    game.Expect("a click on a tile diagonal to the empty cell, which slid nothing");
    Step("clicks slide exactly the tile beside the empty cell, pixel for pixel");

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
    Check(WaitUntil(3, [&] { return game.CheckSquare().Pixels == unticked.Pixels; }), "the check box is not unticked again");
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
    Check(WaitUntil(10, [&] { return page.HasWindow("Congratulations!"); }), "no \"Congratulations!\" box after the win");
    const double delay = SecondsSince(won);
    Check(delay >= 0.7, "the congratulations came " + std::to_string(delay) + " s after the win, before 750 ms");
    Step("\"Congratulations!\" after " + std::to_string(delay) + " s");
    page.Key('\r');
    Check(WaitUntil(5, [&] { return !page.HasWindow("Congratulations!"); }), "Enter did not close the congratulations box");
    Bitmap banner;
    const auto shows = [&](auto test) { return std::any_of(banner.Pixels.begin(), banner.Pixels.end(), test); };
    Check(WaitUntil(5,
                    [&] {
                        banner = game.BannerEnd();
                        return banner.Pixels != noBanner.Pixels && shows([](Colour c) { return (c & 0xFFFFFF) == 0xFFFFFF; }) &&
                               shows([](Colour c) { return (c >> 16 & 0xFF) < 0x40 && (c >> 8 & 0xFF) < 0x40 && (c & 0xFF) < 0x40; });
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
    Check(page.Evaluate("document.querySelector('#screen') === null").toBool(), "after Exit the game's screen is still there");
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const int stopped = page.Evaluate("window.__timers").toInt();
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    Check(page.Evaluate("window.__timers").toInt() == stopped, "after Exit the program still asks for timers: its clock runs on");
    Check(page.Evaluate("document.querySelector('#again').href").toString().toStdString() == url,
          "the page's Play again does not start the game again");
    Step("Exit ended the program: no timer since, the page says so and offers to play again");
}

}   // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr,
                     "usage: %s URL ASSETS\n"
                     "  plays the page at URL (http://127.0.0.1:PORT/index.html) in headless Chromium; ASSETS\n"
                     "  is the folder of the files the page holds (Images/ with its overlays)\n",
                     argv[0]);
        return 2;
    }
    const auto start = Clock::now();
    try {
        Play(argv[1], argv[2]);
    } catch (const std::exception& error) {
        std::printf("FAIL: %s\n", error.what());
        return 1;
    }
    std::printf("passed in %.1f s\n", SecondsSince(start));
    return 0;
}

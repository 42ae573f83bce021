// tests/support/Boards.h: boards for the tests that play or draw them, without Qt: slides as a
// player sees them, the shortest solution, the picture a board must show and how two pictures
// differ.
#pragma once

#include "pictures/readers/Bitmap.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <queue>
#include <string>
#include <unordered_map>
#include <vector>

// The piece in each cell, row by row. Piece p belongs in cell p; piece 8, the ninth tile, is the
// one taken out, so the cell that holds it is the empty one. Worked out here apart from the
// game's own rules, so that a test does not check the game against itself.
using Arrangement = std::array<int, 9>;
inline constexpr int EmptyPiece = 8;
inline constexpr Arrangement Home = {0, 1, 2, 3, 4, 5, 6, 7, EmptyPiece};

// The game's own board, which marks the empty cell with a negative number.
inline Arrangement ArrangementOf(const std::array<std::int8_t, 9>& cells)
{
    Arrangement board{};
    for (std::size_t cell = 0; cell < cells.size(); ++cell)
        board[cell] = cells[cell] < 0 ? EmptyPiece : cells[cell];
    return board;
}

inline int EmptyCell(const Arrangement& board)
{
    return int(std::find(board.begin(), board.end(), EmptyPiece) - board.begin());
}

inline bool Adjacent(int a, int b)
{
    return (a / 3 == b / 3 && std::abs(a % 3 - b % 3) == 1) || (a % 3 == b % 3 && std::abs(a / 3 - b / 3) == 1);
}

// A click on a cell: the piece there slides into the empty cell only when it stands beside it.
inline Arrangement Slide(Arrangement board, int cell)
{
    const int empty = EmptyCell(board);
    if (Adjacent(cell, empty))
        std::swap(board[std::size_t(cell)], board[std::size_t(empty)]);
    return board;
}

// The shortest list of cells to click that brings the board home, empty when it is home already;
// none when it cannot get there. A breadth-first search over the 9!/2 arrangements that can be
// reached.
inline std::optional<std::vector<int>> SolvingClicks(const Arrangement& start)
{
    const auto key = [](const Arrangement& board) {
        std::uint32_t k = 0;
        for (int piece : board)
            k = k * 9 + std::uint32_t(piece);
        return k;
    };
    const auto unkey = [](std::uint32_t k) {
        Arrangement board{};
        for (int cell = 8; cell >= 0; --cell, k /= 9)
            board[std::size_t(cell)] = int(k % 9);
        return board;
    };
    struct Step {
        std::uint32_t from;
        int clicked;
    };
    std::unordered_map<std::uint32_t, Step> reached{{key(start), {key(start), -1}}};
    std::queue<std::uint32_t> queue;
    queue.push(key(start));
    const std::uint32_t goal = key(Home);
    while (!queue.empty() && !reached.count(goal)) {
        const Arrangement board = unkey(queue.front());
        queue.pop();
        const int empty = EmptyCell(board);
        for (int cell = 0; cell < 9; ++cell) {
            if (!Adjacent(cell, empty))
                continue;
            Arrangement next = board;
            std::swap(next[std::size_t(cell)], next[std::size_t(empty)]);
            if (reached.emplace(key(next), Step{key(board), cell}).second)
                queue.push(key(next));
        }
    }
    if (!reached.count(goal))
        return std::nullopt;
    std::vector<int> clicks;
    for (std::uint32_t k = goal; k != key(start); k = reached.at(k).from)
        clicks.push_back(reached.at(k).clicked);
    std::reverse(clicks.begin(), clicks.end());
    return clicks;
}

// The board a player must see with the tile numbers off: each piece's tile in its cell and white
// in the empty cell, or once solved every tile at home, the ninth included. The tiles are indexed
// by piece and all of one size; the pixels are copied one by one, not by the game's drawing.
inline Bitmap ExpectedBoard(const std::array<Bitmap, 9>& tiles, const Arrangement& board, bool solved = false)
{
    const int width = tiles[0].Width, height = tiles[0].Height;
    Bitmap picture;
    picture.SetSize(3 * width, 3 * height);   // white
    for (int cell = 0; cell < 9; ++cell) {
        const int piece = solved ? cell : board[std::size_t(cell)];
        if (piece == EmptyPiece && !solved)
            continue;
        const Bitmap& tile = tiles[std::size_t(piece)];
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                picture.Row(cell / 3 * height + y)[cell % 3 * width + x] = tile.Pixel(x, y);
    }
    return picture;
}

// The picture's nine tiles, indexed by piece, at whatever size the picture is (the board's own,
// or at a device pixel ratio, times it).
inline std::array<Bitmap, 9> TilesOf(const Bitmap& picture)
{
    const int width = picture.Width / 3, height = picture.Height / 3;
    std::array<Bitmap, 9> tiles;
    for (int piece = 0; piece < 9; ++piece) {
        tiles[std::size_t(piece)].SetSize(width, height);
        for (int y = 0; y < height; ++y)
            std::copy_n(picture.Row(piece / 3 * height + y) + piece % 3 * width, width,
                        tiles[std::size_t(piece)].Row(y));
    }
    return tiles;
}

// The board with the tile numbers on: each piece's overlay (indexed by piece; those missing not
// drawn) two pixels in from its tile's corner, its magenta letting the tile show through.
inline Bitmap NumberedBoard(const std::array<Bitmap, 9>& tiles, const Arrangement& board,
                            const std::vector<Bitmap>& overlays)
{
    Bitmap picture = ExpectedBoard(tiles, board);
    const int width = tiles[0].Width, height = tiles[0].Height;
    for (int cell = 0; cell < 9; ++cell) {
        const int piece = board[std::size_t(cell)];
        if (piece == EmptyPiece || piece < 0 || piece >= int(overlays.size()))
            continue;
        const Bitmap& overlay = overlays[std::size_t(piece)];
        for (int y = 0; y < overlay.Height && cell / 3 * height + 2 + y < picture.Height; ++y)
            for (int x = 0; x < overlay.Width && cell % 3 * width + 2 + x < picture.Width; ++x)
                if ((overlay.Pixel(x, y) & 0xFFFFFF) != 0xFF00FF)
                    picture.Row(cell / 3 * height + 2 + y)[cell % 3 * width + 2 + x] = overlay.Pixel(x, y);
    }
    return picture;
}

// The board as a report says it: the pieces by their numbers, row by row, "_" for the empty cell
// and "?" where no piece was seen.
inline std::string Describe(const Arrangement& board)
{
    std::string text;
    for (int cell = 0; cell < 9; ++cell)
        text += std::string(cell % 3 ? " "
                            : cell   ? " / "
                                     : "") +
                (board[std::size_t(cell)] == EmptyPiece ? std::string("_")
                 : board[std::size_t(cell)] < 0         ? std::string("?")
                                                        : std::to_string(board[std::size_t(cell)] + 1));
    return text;
}

// How actual differs from expected: nothing when they match pixel for pixel, else their sizes, or
// the first pixel that differs and how many do.
inline std::string PictureDifference(const Bitmap& actual, const Bitmap& expected)
{
    char text[160];
    if (actual.Width != expected.Width || actual.Height != expected.Height) {
        std::snprintf(text, sizeof text, "the picture is %d x %d, expected %d x %d", int(actual.Width),
                      int(actual.Height), int(expected.Width), int(expected.Height));
        return text;
    }
    std::size_t differing = 0, first = 0;
    for (std::size_t i = actual.Pixels.size(); i-- > 0;)
        if (actual.Pixels[i] != expected.Pixels[i]) {
            ++differing;
            first = i;
        }
    if (differing == 0)
        return {};
    const int x = int(first % std::size_t(actual.Width)), y = int(first / std::size_t(actual.Width));
    std::snprintf(text, sizeof text, "pixel (%d, %d) is %08x, expected %08x; %zu pixels differ", x, y,
                  unsigned(actual.Pixels[first]), unsigned(expected.Pixels[first]), differing);
    return text;
}

// engine/Geometry.h: the one definition of the board's grid, 3 x 3 cells of 107 x 80 pixels.
#pragma once

#include <cstdint>

inline constexpr std::int32_t GridColumns = 3;
inline constexpr std::int32_t GridRows = 3;
inline constexpr std::int32_t CellCount = GridColumns * GridRows;
inline constexpr std::int32_t TileWidth = 107;
inline constexpr std::int32_t TileHeight = 80;
inline constexpr std::int32_t BoardWidth = GridColumns * TileWidth;   // 321
inline constexpr std::int32_t BoardHeight = GridRows * TileHeight;    // 240

constexpr std::int32_t CellIndex(std::int32_t column, std::int32_t row) { return row * GridColumns + column; }
constexpr std::int32_t CellLeft(std::int32_t column) { return column * TileWidth; }
constexpr std::int32_t CellTop(std::int32_t row) { return row * TileHeight; }

// A tile-number overlay is drawn unscaled this far in from its cell's top-left corner, so no
// more than its top-left OverlayMaxWidth x OverlayMaxHeight pixels can ever show on the board.
inline constexpr std::int32_t OverlayInset = 2;
inline constexpr std::int32_t OverlayMaxWidth = BoardWidth - OverlayInset;     // 319
inline constexpr std::int32_t OverlayMaxHeight = BoardHeight - OverlayInset;   // 238

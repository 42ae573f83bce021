// pictures/Pictures.cpp: loading a picture into the nine tiles, and choosing the picture of a new game.
#include "pictures/Pictures.h"

#include "engine/Board.h"
#include "engine/GameWindow.h"
#include "engine/Random.h"
#include "pictures/readers/BitmapFile.h"
#include "pictures/readers/JpegFile.h"
#include "pictures/readers/PictureError.h"
#include "pictures/readers/PictureFile.h"
#include "pictures/readers/Sampling.h"

#include <cctype>
#include <utility>

namespace {

// Turns a picture's path into the board's tile bitmaps. The extension picks the reader, the reader
// samples the picture to the board's size at the current scale, and the result is cut up into
// GameState.TileBitmaps. A new game's random choice and a change of scale both end in that same
// load, which reads GameState.BoardScale, so the scale has to be set first.
std::string UpperExtension(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    // The dot stays in the result: "a.b.jpg" gives ".jpg", and a name without a dot gives an empty
    // string, which matches no kind.
    std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
    // toupper is undefined for negative values, which a plain char above 127 may have, hence the
    // cast.
    for (char& ch : ext)
        ch = char(std::toupper(static_cast<unsigned char>(ch)));
    return ext;
}

// Point-samples a tile to width x height by the rule the readers use.
Bitmap Resampled(const Bitmap& tile, std::int32_t width, std::int32_t height)
{
    Bitmap out;
    out.SetSize(width, height);
    // An empty tile has no pixel to sample, so the result stays the white that SetSize gave it.
    if (tile.Empty())
        return out;
    const std::vector<std::int32_t> columns = SourceIndices(tile.Width, width);
    for (std::int32_t y = 0; y < height; ++y) {
        const Colour* from = tile.Row(SourceIndex(y, tile.Height, height));
        Colour* to = out.Row(y);
        for (std::int32_t x = 0; x < width; ++x)
            to[x] = from[columns[std::size_t(x)]];
    }
    return out;
}

}   // namespace

PictureKind PictureKindOf(const std::string& path)
{
    const std::string ext = UpperExtension(path);
    if (ext == ".BMP")
        return PictureKind::Bitmap;
    if (ext == ".JPEG" || ext == ".JPG")
        return PictureKind::Jpeg;
    return PictureKind::None;
}

BoardPictureLoad::BoardPictureLoad(const std::string& path, std::int32_t scale) : path_(path), scale_(scale)
{
    // A null jpeg_ is how Step and Take tell a bitmap from a JPEG. The bitmap's file is not
    // touched here, so one that cannot be read throws from Step.
    switch (PictureKindOf(path)) {
    case PictureKind::Bitmap:
        return;
    case PictureKind::Jpeg:
        jpeg_ = std::make_unique<JpegFileDecode>(path, BoardWidth * scale, BoardHeight * scale);
        return;
    case PictureKind::None:
        break;
    }
    throw PictureError("Unknown picture file extension");
}

bool BoardPictureLoad::Step(JpegFileDecode::Clock::time_point deadline)
{
    if (jpeg_)
        return jpeg_->Step(deadline);
    // A filled picture_ marks the read as done, so calling Step again does not read the file
    // twice. The deadline plays no part for a bitmap.
    if (picture_.Empty())
        picture_ = LoadBitmapFile(path_, BoardWidth * scale_, BoardHeight * scale_);
    return true;
}

// Moves the bitmap out rather than copying it, so call this once, after Step has returned true.
Bitmap BoardPictureLoad::Take() { return jpeg_ ? jpeg_->Take() : std::move(picture_); }

Bitmap LoadBoardPicture(const std::string& path, std::int32_t scale)
{
    BoardPictureLoad load(path, scale);
    load.Step();
    return load.Take();
}

void LoadPuzzlePicture(const std::string& path)
{
    if (PictureKindOf(path) == PictureKind::None)
        return;
    const std::int32_t scale = GameState.BoardScale;
    Bitmap work;
    try {
        // The whole picture is decoded before the first tile is written, so a failure cannot leave
        // a mix of two pictures.
        work = LoadBoardPicture(path, scale);
    } catch (const PictureError&) {
        return;   // passed over silently: the tiles keep the previous picture
    }
    // CopyRect clips to the tile and never resizes it, so the tiles must already have the size for
    // this scale.
    for (std::int32_t r = 0; r < GridRows; ++r)
        for (std::int32_t c = 0; c < GridColumns; ++c)
            CopyRect(GameState.TileBitmaps[std::size_t(CellIndex(c, r))], 0, 0, work, CellLeft(c) * scale,
                     CellTop(r) * scale, TileWidth * scale, TileHeight * scale);
    GameState.CurrentPicturePath = path;
}

void ScalePuzzlePicture()
{
    const std::int32_t width = TileWidth * GameState.BoardScale;
    const std::int32_t height = TileHeight * GameState.BoardScale;
    // This must come before the reload, which copies into tiles of the new size and leaves them as
    // they are when it fails.
    for (Bitmap& tile : GameState.TileBitmaps)
        if (tile.Width != width || tile.Height != height)
            tile = Resampled(tile, width, height);
    if (!GameState.CurrentPicturePath.empty())
        LoadPuzzlePicture(GameState.CurrentPicturePath);
}

std::vector<std::string> PictureCandidates()
{
    std::vector<std::string> names;
    // Every entry counts, hidden files, subfolders, "." and ".." included; only the name's
    // extension decides.
    for (std::string& name : FolderNames("Images"))
        if (PictureKindOf(name) != PictureKind::None)
            names.push_back(std::move(name));
    return names;
}

void SelectPuzzlePicture(const std::string& path)
{
    if (!path.empty()) {
        LoadPuzzlePicture(path);
        return;
    }
    MainWindow->ClearPictureList();
    for (const std::string& name : PictureCandidates())
        MainWindow->AddPictureName(name);
    const int count = MainWindow->PictureCount();
    // Also keeps the remainder below from dividing by zero.
    if (count == 0)
        return;
    // Draw until the choice differs from the picture in play. When it is the only candidate
    // no other exists, so it is loaded again rather than drawing for ever.
    std::string chosen;
    do
        chosen = "Images/" + MainWindow->PictureName(RandomDraw() % count);
    while (chosen == GameState.CurrentPicturePath && count > 1);
    LoadPuzzlePicture(chosen);
}

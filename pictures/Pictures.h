// pictures/Pictures.h: loading a picture into the nine tiles, and choosing the picture of a new game.
#pragma once

#include "pictures/readers/Bitmap.h"
#include "pictures/readers/JpegFile.h"

#include <memory>
#include <string>
#include <vector>

enum class PictureKind { None, Bitmap, Jpeg };

// The reader a path's extension selects: the text from the last "." of the whole path,
// upper-cased, compared with ".BMP", ".JPEG" and ".JPG".
PictureKind PictureKindOf(const std::string& path);

// The picture as the board would show it: point-sampled to 321 x 240, times scale each way.
// Throws PictureError when the file cannot be used.
Bitmap LoadBoardPicture(const std::string& path, std::int32_t scale = 1);

// The same a step at a time, for the picture dialog's preview (JpegFileDecode). A bitmap is
// read in the first step: only its sampled rows are read, straight from the file, which takes
// a millisecond or two whatever its size. Throws PictureError as LoadBoardPicture does.
class BoardPictureLoad {
public:
    BoardPictureLoad(const std::string& path, std::int32_t scale = 1);
    // True once the picture is done; see JpegFileDecode::Step.
    bool Step(JpegFileDecode::Clock::time_point deadline = JpegFileDecode::Clock::time_point::max());
    Bitmap Take();

private:
    std::string path_;
    std::int32_t scale_;
    std::unique_ptr<JpegFileDecode> jpeg_;
    Bitmap picture_;
};

// Scales the picture to 321 x 240 (times GameState.BoardScale) and cuts it into
// GameState.TileBitmaps, then sets CurrentPicturePath. A file that cannot be used changes
// nothing and shows nothing.
void LoadPuzzlePicture(const std::string& path);

// Brings the nine tiles to GameState.BoardScale: the picture in play is read again at that
// size; when it cannot be read any more (or none was ever loaded), the tiles as they are are
// point-sampled to it, so the board keeps its picture rather than turning white.
void ScalePuzzlePicture();

// Loads the given file, or for an empty path one drawn at random from Images/ that is not
// the picture now in play. The candidates pass through the main window's list lstPics.
void SelectPuzzlePicture(const std::string& path);

// The names in Images/ with a picture extension, in the order the file system gives them.
std::vector<std::string> PictureCandidates();

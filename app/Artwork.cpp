// app/Artwork.cpp: the game raster as a Qt image, and the copyright notice.
#include "app/Artwork.h"

#include "pictures/readers/Bitmap.h"

QString CopyrightNotice() { return QStringLiteral("Copyright \u00A9 2026 Quillmoor Studios. All rights reserved."); }

// The game's raster has Format_RGB32's layout; the copy detaches the image from its pixels.
QImage ToImage(const Bitmap& picture)
{
    const QImage view(reinterpret_cast<const uchar*>(picture.Pixels.data()), picture.Width, picture.Height,
                      picture.Width * 4, QImage::Format_RGB32);
    return view.copy();
}

// app/Artwork.h: what the main window and the splash both show: game rasters as Qt images, the copyright.
#pragma once

#include <QImage>
#include <QString>

struct Bitmap;

// The maker's one-line copyright notice, under the board and on the splash picture.
QString CopyrightNotice();

// A game raster as a Qt image.
QImage ToImage(const Bitmap& picture);

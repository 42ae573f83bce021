// app/ClassicLook.h: the classic look: named colours, style, palette, fonts, stored pictures.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

class QApplication;

// The classic named colours the layouts are given in (cl::Silver for clSilver).
namespace cl {
inline const QColor Silver{192, 192, 192};
inline const QColor BtnFace{192, 192, 192};
inline const QColor BtnShadow{128, 128, 128};
inline const QColor BtnHighlight{255, 255, 255};
inline const QColor Black{0, 0, 0};
inline const QColor White{255, 255, 255};
inline const QColor Blue{0, 0, 255};
inline const QColor WindowText{0, 0, 0};
}   // namespace cl

// A picture stored in the program (":/name.png", ":/name.bmp"), read by Qt's own reader for
// the format its name ends in. Qt's image plugins are not consulted, so none is loaded for it.
// A null image when it cannot be read.
QImage ReadStoredPicture(const QString& path);

// A font asked for by face name and the classic negative height, the character height in
// pixels without internal leading, for a screen of the given device pixel ratio (0: the primary
// screen's). Heights are layout pixels at every ratio.
QFont MakeFont(const QString& face, int height, bool bold = false, bool underline = false, qreal ratio = 1);

// The font MakeFont gave, made again for another device pixel ratio; any other font comes back
// as it is.
QFont FontForRatio(const QFont& font, qreal ratio);

// Puts the classic silver style and palette and the program's fonts in place for the whole
// application, the default font being MS Sans Serif at 8 points.
void ApplyClassicLook(QApplication& application);

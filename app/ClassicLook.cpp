// app/ClassicLook.cpp: the classic style, palette and fonts, the deferred icon engine, stored pictures.
#include "app/ClassicLook.h"

#include "app/Fonts.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QIcon>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleFactory>

#include <cmath>
#include <functional>

namespace {

struct FontRequest {
    QString face;
    int height;
    bool bold;
    bool underline;
};

// What each font MakeFont has given was asked as, by the font's key, so that a window that
// moves to a screen of another ratio can have its fonts made again.
QHash<QString, FontRequest>& MadeFonts()
{
    static QHash<QString, FontRequest> made;
    return made;
}

}   // namespace

QFont MakeFont(const QString& face, int height, bool bold, bool underline, qreal ratio)
{
    if (ratio <= 0)
        ratio = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 1;
    // Only negative heights are used: the character height without internal leading, which for
    // these faces is the ascent, and Qt's pixel size for a scalable face.
    QFont font(DrawnFamily(face));
    font.setPixelSize(std::abs(height));
    font.setBold(bold);
    font.setUnderline(underline);
    // The classic faces were drawn without smoothing, and their metrics assume it.
    font.setStyleStrategy(QFont::NoAntialias);
    // Hinted vertically only, as fontconfig hints by default on Debian, whatever the system's
    // settings: so both builds draw the same glyphs with the same advances.
    font.setHintingPreference(QFont::PreferVerticalHinting);
    // A bitmap face comes only in the sizes it was drawn in (the stand-in for MS Sans Serif has
    // just its 8-point size, 13 device pixels): at any other size, and on any screen whose
    // device pixel ratio is not 1, the scalable substitute stands in, so that every text is
    // drawn at the screen's own size rather than with small glyphs spaced out. The plain
    // face answers for its bold and underlined forms, which are drawn from the same bitmaps,
    // so no bold form is made just to ask.
    QFont plain = font;
    plain.setBold(false);
    plain.setUnderline(false);
    if (BitmapOnly(QFontInfo(plain).family()) && (ratio != 1 || QFontMetrics(plain).ascent() != std::abs(height)))
        font.setFamilies(QFont::substitutes(face));
    MadeFonts().insert(font.key(), FontRequest{face, height, bold, underline});
    return font;
}

QFont FontForRatio(const QFont& font, qreal ratio)
{
    const auto request = MadeFonts().constFind(font.key());
    if (request == MadeFonts().constEnd())
        return font;
    return MakeFont(request->face, request->height, request->bold, request->underline, ratio);
}

namespace {

// An icon made only when it is first drawn or measured.
class DeferredIconEngine : public QIconEngine {
public:
    explicit DeferredIconEngine(std::function<QIcon()> make) : make_(std::move(make)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().availableSizes(mode, state);
    }
    QIconEngine* clone() const override { return new DeferredIconEngine(*this); }

private:
    const QIcon& Icon()
    {
        if (make_) {
            icon_ = make_();
            make_ = nullptr;
        }
        return icon_;
    }

    std::function<QIcon()> make_;
    QIcon icon_;
};

// Disabling the main window stops its input but must not change how it looks: the program only
// ever disables the window as a whole, for the moments between a win and its message.
class ClassicStyle : public QProxyStyle {
public:
    ClassicStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Windows"))) {}

    // Every menu bar asks for its overflow button's icon when it is made, and the first icon
    // read from a file makes Qt load each of its image plugins. The button shows only on a menu
    // bar too narrow for its headings, so its icon is read when the button is first drawn.
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const override
    {
        if (icon == SP_ToolBarHorizontalExtensionButton)
            return QIcon(
                new DeferredIconEngine([this, icon] { return QProxyStyle::standardIcon(icon, nullptr, nullptr); }));
        return QProxyStyle::standardIcon(icon, option, widget);
    }

    // Scroll bars as wide as the classic 16 layout pixels, not as the system's settings make
    // them on Windows, so that a text box shows as much of its text on every platform.
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_ScrollBarExtent)
            return 16;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_EtchDisabledText || hint == SH_DitherDisabledText)
            return 0;
        // The letters of the menus' and controls' keys always underlined, as the classic look
        // drew them; Windows' style otherwise hides them until Alt is pressed, where the
        // system's keyboard cues are off.
        if (hint == SH_UnderlineShortcut)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QPalette ClassicPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, cl::Silver);
    palette.setColor(QPalette::Button, cl::BtnFace);
    palette.setColor(QPalette::Light, cl::BtnHighlight);
    palette.setColor(QPalette::Midlight, QColor(223, 223, 223));
    palette.setColor(QPalette::Dark, cl::BtnShadow);
    palette.setColor(QPalette::Mid, QColor(160, 160, 164));
    palette.setColor(QPalette::Shadow, cl::Black);
    palette.setColor(QPalette::Base, cl::White);
    palette.setColor(QPalette::AlternateBase, cl::White);
    palette.setColor(QPalette::WindowText, cl::WindowText);
    palette.setColor(QPalette::Text, cl::WindowText);
    palette.setColor(QPalette::ButtonText, cl::WindowText);
    palette.setColor(QPalette::BrightText, cl::White);
    palette.setColor(QPalette::Highlight, QColor(0, 0, 128));
    palette.setColor(QPalette::HighlightedText, cl::White);
    palette.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
    palette.setColor(QPalette::ToolTipText, cl::Black);
    for (int index = 0; index < QPalette::NColorRoles; ++index) {
        const auto role = static_cast<QPalette::ColorRole>(index);
        palette.setColor(QPalette::Disabled, role, palette.color(QPalette::Active, role));
    }
    return palette;
}

void InstallFonts()
{
    RegisterFonts();
    const QStringList sans{QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")};
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), sans);
    QFont::insertSubstitutions(QStringLiteral("Arial"), sans);
}

}   // namespace

void ApplyClassicLook(QApplication& application)
{
    application.setStyle(new ClassicStyle);
    application.setPalette(ClassicPalette());
    InstallFonts();
    // For the primary screen, where the first boxes of the start-up show; the main window
    // makes it again for its own screen.
    application.setFont(MakeFont(QStringLiteral("MS Sans Serif"), -11, false, false, 0));
}

QImage ReadStoredPicture(const QString& path)
{
    // Told the format and kept from guessing, the reader goes straight to its built-in handler
    // instead of loading every image plugin to ask each whether it knows the format.
    QImageReader reader(path, QFileInfo(path).suffix().toLatin1());
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// app/Controls.cpp: the window controls over Qt Widgets.
#include "app/Controls.h"

#include "app/ClassicLook.h"
#include "app/Guard.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

TCheckBox::TCheckBox(QWidget* parent, const QString& caption) : QCheckBox(caption, parent)
{
    // A windowed control paints its own background over whatever lies beneath it.
    setAutoFillBackground(true);
    // toggled, unlike clicked, also follows a state set from code.
    connect(this, &QCheckBox::toggled, this, [this] {
        if (OnClick)
            Guard(OnClick);
    });
}

void TCheckBox::keyPressEvent(QKeyEvent* event)
{
    int key = event->key();
    if (OnKeyDown)
        Guard([&] { OnKeyDown(key, event->modifiers()); });
    if (key == 0) {
        event->accept();
        return;
    }
    QCheckBox::keyPressEvent(event);
}

TLabel::TLabel(QWidget* parent, const QString& caption) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setText(caption);
}

void TLabel::SetCaption(const QString& caption)
{
    // Laying out text is the costly part of a caption, and the board's hidden text view gets
    // a new one on every turn: an unchanged caption keeps its size, and a hidden label takes
    // its size when it is shown.
    if (caption == text())
        return;
    setText(caption);
    sizeStale_ = AutoSize;
    if (!isHidden())
        FitText();
}

void TLabel::FitNewFont()
{
    sizeStale_ = AutoSize;
    if (!isHidden())
        FitText();
}

void TLabel::FitText()
{
    if (!sizeStale_)
        return;
    sizeStale_ = false;
    if (wordWrap())
        resize(width(), heightForWidth(width()));
    else
        adjustSize();
}

void TLabel::setVisible(bool visible)
{
    if (visible)
        FitText();
    QLabel::setVisible(visible);
}

void TLabel::SetFontColour(const QColor& colour)
{
    QPalette own = palette();
    own.setColor(QPalette::WindowText, colour);
    own.setColor(QPalette::Disabled, QPalette::WindowText, colour);
    setPalette(own);
}

void TLabel::mousePressEvent(QMouseEvent* event)
{
    QLabel::mousePressEvent(event);
    pressed_ = event->button() == Qt::LeftButton && OnClick;
    if (pressed_)
        event->accept();   // the release then comes back to this label
}

void TLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt's own default hands the second press of a double click on as one more press, which
    // would open a web address twice. A label with a click handler keeps it and does nothing;
    // the press after it is a press again.
    if (!OnClick) {
        QLabel::mouseDoubleClickEvent(event);
        return;
    }
    pressed_ = false;
    event->accept();
}

void TLabel::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    QLabel::mouseReleaseEvent(event);
    if (click && OnClick)
        Guard(OnClick);
}

TButton::TButton(QWidget* parent, const QString& caption) : QPushButton(caption, parent)
{
    connect(this, &QPushButton::clicked, this, [this] {
        if (OnClick)
            Guard(OnClick);
    });
}

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    SetScrollBars(ssNone);
    SetWordWrap(true);
}

QStringList TMemo::Lines() const
{
    return document()->isEmpty() ? QStringList() : toPlainText().split(QLatin1Char('\n'));
}

void TMemo::SetLines(const QStringList& lines) { setPlainText(lines.join(QLatin1Char('\n'))); }

void TMemo::SetReadOnly(bool on)
{
    setReadOnly(on);
    if (on)
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void TMemo::SetScrollBars(TScrollStyle style)
{
    const bool vertical = style == ssVertical || style == ssBoth;
    const bool horizontal = style == ssHorizontal || style == ssBoth;
    setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TMemo::SetWordWrap(bool on) { setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap); }

void TMemo::keyPressEvent(QKeyEvent* event)
{
    QPlainTextEdit::keyPressEvent(event);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        event->accept();
}

TPanel::TPanel(QWidget* parent, const QColor& colour, TBevelCut bevelOuter, const QString& caption)
    : QWidget(parent), Caption(caption), BevelOuter(bevelOuter)
{
    QPalette own = palette();
    own.setColor(QPalette::Window, colour);
    own.setColor(QPalette::Disabled, QPalette::Window, colour);
    setPalette(own);
}

void TPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    if (BevelOuter == bvRaised) {
        const int right = width() - 1;
        const int bottom = height() - 1;
        painter.setPen(cl::BtnHighlight);
        painter.drawLine(0, bottom - 1, 0, 0);
        painter.drawLine(0, 0, right - 1, 0);
        painter.setPen(cl::BtnShadow);
        painter.drawLine(right, 0, right, bottom);
        painter.drawLine(0, bottom, right, bottom);
    }
    if (!Caption.isEmpty()) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(rect(), Qt::AlignCenter, Caption);
    }
}

TBevel::TBevel(QWidget* parent, TBevelShape shape) : QWidget(parent), Shape(shape)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TBevel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    switch (Shape) {
    case bsFrame:
        // A highlight rectangle one pixel down and right, then the shadow rectangle over it.
        painter.setPen(cl::BtnHighlight);
        painter.drawRect(1, 1, w - 2, h - 2);
        painter.setPen(cl::BtnShadow);
        painter.drawRect(0, 0, w - 2, h - 2);
        break;
    case bsBottomLine:
        painter.setPen(cl::BtnShadow);
        painter.drawLine(0, h - 2, w - 1, h - 2);
        painter.setPen(cl::BtnHighlight);
        painter.drawLine(0, h - 1, w - 1, h - 1);
        break;
    }
}

TImage::TImage(QWidget* parent) : QWidget(parent) {}

const QImage& TImage::Picture() const
{
    if (make_) {
        const std::function<QImage()> make = std::move(make_);
        make_ = nullptr;   // made once, also when making it fails
        picture_ = make();
    }
    return picture_;
}

void TImage::SetPicture(const QImage& picture)
{
    make_ = nullptr;
    picture_ = picture;
    shown_ = QImage();
    update();
}

void TImage::SetPicture(std::function<QImage()> make)
{
    picture_ = QImage();
    shown_ = QImage();
    make_ = std::move(make);
    update();
}

namespace {

// The picture pixel that device pixel index shows along one axis, the one nearest the device
// pixel's centre, for a control whose corner lies at device position origin.
int SampledPixel(int device, qreal origin, qreal pictureRatio, qreal screenRatio)
{
    return int(std::floor((device + 0.5 - origin) * pictureRatio / screenRatio));
}

}   // namespace

QImage TImage::Shown(qreal ratio, QPointF origin) const
{
    const QImage& picture = Picture();
    const qreal own = picture.devicePixelRatio();
    if (picture.isNull() || own == ratio)
        return picture;
    // Only where the corner lies between device pixels matters.
    const QPointF phase(origin.x() - std::floor(origin.x()), origin.y() - std::floor(origin.y()));
    if (!shown_.isNull() && shown_.devicePixelRatio() == ratio && shownPhase_ == phase)
        return shown_;
    const QImage source = picture.depth() == 32
                              ? picture
                              : picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                                  : QImage::Format_RGB32);
    // The device pixels that the picture's layout size touches, from the one the corner lies in.
    const int width = int(std::ceil(phase.x() + source.width() / own * ratio - 1e-6));
    const int height = int(std::ceil(phase.y() + source.height() / own * ratio - 1e-6));
    QImage shown(width, height, source.format());
    std::vector<int> columns(std::size_t(std::max(width, 0)));
    for (int x = 0; x < width; ++x)
        columns[std::size_t(x)] = std::clamp(SampledPixel(x, phase.x(), own, ratio), 0, source.width() - 1);
    for (int y = 0; y < height; ++y) {
        const int row = std::clamp(SampledPixel(y, phase.y(), own, ratio), 0, source.height() - 1);
        const auto* from = reinterpret_cast<const quint32*>(source.constScanLine(row));
        auto* to = reinterpret_cast<quint32*>(shown.scanLine(y));
        for (int x = 0; x < width; ++x)
            to[x] = from[columns[std::size_t(x)]];
    }
    shown.setDevicePixelRatio(ratio);
    shown_ = shown;
    shownPhase_ = phase;
    return shown;
}

void TImage::paintEvent(QPaintEvent*)
{
    // Painted by hand: a disabled QLabel would grey its pixmap, and the solved picture must not.
    QPainter painter(this);
    const qreal ratio = devicePixelRatioF();
    const QImage& picture = Picture();
    if (picture.isNull() || picture.devicePixelRatio() == ratio) {
        painter.drawImage(0, 0, picture);
        return;
    }
    // A sampled picture starts at the device pixel that the control's corner lies in.
    const QPointF origin = painter.deviceTransform().map(QPointF(0, 0));
    const QPointF phase(origin.x() - std::floor(origin.x()), origin.y() - std::floor(origin.y()));
    painter.drawImage(-phase / ratio, Shown(ratio, origin));
}

void TImage::mousePressEvent(QMouseEvent* event) { MouseDown(event); }

void TImage::mouseDoubleClickEvent(QMouseEvent* event) { MouseDown(event); }

void TImage::MouseDown(QMouseEvent* event)
{
    event->accept();
    const QPointF at = event->position();
    QPoint pixel(static_cast<int>(std::floor(at.x())), static_cast<int>(std::floor(at.y())));
    // Where the picture is sampled to the screen's pixels, the press goes to the layout pixel
    // of the picture pixel that the device pixel under the pointer shows.
    const qreal ratio = devicePixelRatioF();
    const qreal own = picture_.isNull() ? ratio : picture_.devicePixelRatio();
    if (own != ratio) {
        // The control's corner in its window's device pixels, as it is painted there.
        const QPointF origin = QPointF(mapTo(window(), QPoint(0, 0))) * ratio;
        const auto layoutPixel = [&](qreal position, qreal corner) {
            const int device = int(std::floor(corner + position * ratio + 1e-6));
            return int(std::floor(SampledPixel(device, corner, own, ratio) / own));
        };
        pixel = QPoint(layoutPixel(at.x(), origin.x()), layoutPixel(at.y(), origin.y()));
    }
    if (OnMouseDown)
        Guard([&] { OnMouseDown(event->button(), pixel); });
}

TGroupBox::TGroupBox(QWidget* parent, const QString& caption) : QGroupBox(caption, parent)
{
    // A windowed control paints its own background over whatever lies beneath it.
    setAutoFillBackground(true);
}

TListBox::TListBox(QWidget* parent) : QListWidget(parent) { setUniformItemSizes(true); }

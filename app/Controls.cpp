// app/Controls.cpp: the window controls over Qt Widgets.
#include "app/Controls.h"

#include "app/ClassicLook.h"
#include "app/Forms.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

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

void TMemo::SetLines(const QStringList& lines)
{
    setPlainText(lines.join(QLatin1Char('\n')));
}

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

void TMemo::SetWordWrap(bool on)
{
    setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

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
    update();
}

void TImage::SetPicture(std::function<QImage()> make)
{
    picture_ = QImage();
    make_ = std::move(make);
    update();
}

void TImage::paintEvent(QPaintEvent*)
{
    // Painted by hand: a disabled QLabel would grey its pixmap, and the solved picture must not.
    QPainter painter(this);
    painter.drawImage(0, 0, Picture());
}

void TImage::mousePressEvent(QMouseEvent* event)
{
    MouseDown(event);
}

void TImage::mouseDoubleClickEvent(QMouseEvent* event)
{
    MouseDown(event);
}

void TImage::MouseDown(QMouseEvent* event)
{
    event->accept();
    const QPointF at = event->position();
    const QPoint pixel(static_cast<int>(std::floor(at.x())), static_cast<int>(std::floor(at.y())));
    if (OnMouseDown)
        Guard([&] { OnMouseDown(event->button(), pixel); });
}

TGroupBox::TGroupBox(QWidget* parent, const QString& caption) : QGroupBox(caption, parent)
{
    // A windowed control paints its own background over whatever lies beneath it.
    setAutoFillBackground(true);
}

TListBox::TListBox(QWidget* parent) : QListWidget(parent)
{
    setUniformItemSizes(true);
}

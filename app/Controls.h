// app/Controls.h: the controls forms are laid out with: labels, buttons, boxes, panels, images, lists.
#pragma once

#include <QCheckBox>
#include <QColor>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include <functional>

// Names a control and puts it at its place in its parent.
template <class Control>
Control* Place(Control* control, const char* name, int left, int top, int width, int height)
{
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(left, top, width, height);
    return control;
}

// A check box whose state set from code raises the same click handler as a click by the user.
class TCheckBox : public QCheckBox {
public:
    TCheckBox(QWidget* parent, const QString& caption);

    bool Checked() const { return isChecked(); }
    void SetChecked(bool on) { setChecked(on); }

    std::function<void()> OnClick;
    // Sets key to 0 to keep the box's own handling of it.
    std::function<void(int& key, Qt::KeyboardModifiers shift)> OnKeyDown;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A label: text from its top-left corner in its own font and colour, on its parent's background.
class TLabel : public QLabel {
public:
    TLabel(QWidget* parent, const QString& caption);

    QString Caption() const { return text(); }
    // A label with automatic size takes the size of each new text.
    void SetCaption(const QString& caption);
    // A label with automatic size takes the size of its text in a new font (one made for a
    // screen of another ratio).
    void FitNewFont();
    void SetFontColour(const QColor& colour);
    void setVisible(bool visible) override;

    bool AutoSize = true;

    // A left press and release on the label. The second press of a double click is not a press
    // here: a double click runs it once.
    std::function<void()> OnClick;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void FitText();

    bool pressed_ = false;
    bool sizeStale_ = false;   // a caption set while hidden, not yet fitted
};

// A push button. The form's default button is clicked by Enter when no control takes the key.
class TButton : public QPushButton {
public:
    TButton(QWidget* parent, const QString& caption);

    bool Default() const { return isDefault(); }
    void SetDefault(bool on) { setDefault(on); }

    std::function<void()> OnClick;
};

// A multi-line text box. Like a classic edit box it keeps Enter for itself, and Tab moves on to
// the next control.
class TMemo : public QPlainTextEdit {
public:
    enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

    explicit TMemo(QWidget* parent);

    QStringList Lines() const;
    void SetLines(const QStringList& lines);
    // Read-only text can still be selected and walked through with the keys.
    void SetReadOnly(bool on);
    // A bar that is offered shows all the time, greyed while there is nothing to scroll.
    void SetScrollBars(TScrollStyle style);
    // Long lines wrap at the box's width.
    void SetWordWrap(bool on);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A panel: its own colour, an optional raised outer bevel and a centred caption.
class TPanel : public QWidget {
public:
    enum TBevelCut { bvNone, bvRaised };

    TPanel(QWidget* parent, const QColor& colour, TBevelCut bevelOuter, const QString& caption = QString());

    QString Caption;
    TBevelCut BevelOuter;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// An etched line or frame in the lowered style.
class TBevel : public QWidget {
public:
    enum TBevelShape { bsFrame, bsBottomLine };

    TBevel(QWidget* parent, TBevelShape shape);

    TBevelShape Shape;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// An image control: the picture at its own size from the top-left corner, drawn the same whether
// the window is enabled or not.
class TImage : public QWidget {
public:
    explicit TImage(QWidget* parent);

    // The picture, made now if it was set to be made when first drawn.
    const QImage& Picture() const;
    void SetPicture(const QImage& picture);
    // A picture whose pixels are made when it is first drawn or asked for.
    void SetPicture(std::function<QImage()> make);

    // Every press of a mouse button, the second press of a double click included, in the
    // control's own pixels: the layout pixel of the picture pixel drawn under the pointer.
    std::function<void(Qt::MouseButton button, QPoint at)> OnMouseDown;

    // The picture as it is drawn on a screen of the given device pixel ratio, with the control's
    // corner at device position origin. A picture made for another ratio (its own device pixel
    // ratio) is sampled to the screen's pixels, starting at the device pixel the corner lies in:
    // each device pixel shows the picture pixel nearest its centre, with no blending, so it is no
    // blurrier than one device pixel and every edge of the picture's pixels falls on the
    // device-pixel edge nearest to it.
    QImage Shown(qreal ratio, QPointF origin = QPointF()) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void MouseDown(QMouseEvent* event);

    mutable QImage picture_;
    mutable std::function<QImage()> make_;
    mutable QImage shown_;   // the picture sampled for the screen it was last drawn on
    mutable QPointF shownPhase_;
};

class TGroupBox : public QGroupBox {
public:
    TGroupBox(QWidget* parent, const QString& caption);
};

// A list box used as a plain list of texts.
class TListBox : public QListWidget {
public:
    explicit TListBox(QWidget* parent);
};

// app/Toolkit.cpp: the window toolkit's controls, forms, timers and application object over Qt.
#include "app/Toolkit.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QIcon>
#include <QIconEngine>
#include <QImageReader>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QProxyStyle>
#include <QScreen>
#include <QShowEvent>
#include <QStyleFactory>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <vector>

TApplication* Application = nullptr;

std::string ExceptionDisplayText(const std::string& message)
{
    // Compared as a byte, so a message ending in a character above 127 gets its full stop too.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.'))
        return message + ".";
    return message;
}

void ShowException(const std::exception& error)
{
    if (Application) {
        Application->ShowException(error);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QString(), QString::fromStdString(ExceptionDisplayText(error.what())),
                    QMessageBox::Ok);
    box.exec();
}

namespace {

std::vector<std::string>& StartArguments()
{
    static std::vector<std::string> arguments;
    return arguments;
}

// Runs before QApplication's constructor, which takes its own options out of argv.
int& KeepStartArguments(int& argc, char** argv)
{
    StartArguments().assign(argv, argv + argc);
    return argc;
}

} // namespace

std::string ParamStr(int index)
{
    const std::vector<std::string>& arguments = StartArguments();
    return index >= 0 && std::size_t(index) < arguments.size() ? arguments[std::size_t(index)] : std::string();
}

std::string GetCurrentDirectory()
{
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    return error ? std::string() : current.native();
}

std::string LocalPathOf(const std::string& shellPath)
{
    std::string path = shellPath;
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"')
        path = path.substr(1, path.size() - 2);
    // The file names joined on have no backslash, so the last one is the joining one; any in
    // the folder's own name are part of that name here.
    const std::size_t separator = path.rfind('\\');
    if (separator == std::string::npos)
        return path;
    if (separator > 0 && path[separator - 1] == '/')
        path.erase(separator, 1);
    else
        path[separator] = '/';
    return path;
}

QString InternetShortcutUrl(const QByteArray& content)
{
    QByteArray text = content;
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    bool inSection = false;
    for (const QByteArray& rawLine : text.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.startsWith('[')) {
            inSection = line.compare("[InternetShortcut]", Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (!inSection || equals < 0 || line.left(equals).trimmed().compare("URL", Qt::CaseInsensitive) != 0)
            continue;
        // Only a web address: a shortcut could as well name a local program or a script.
        const QUrl url(QString::fromUtf8(line.mid(equals + 1).trimmed()), QUrl::TolerantMode);
        const QString scheme = url.scheme();
        if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
            url.host().isEmpty())
            return QString();
        return url.toString(QUrl::FullyEncoded);
    }
    return QString();
}

void ShellOpen(const std::string& file)
{
    const QString path = QFile::decodeName(QByteArray::fromStdString(LocalPathOf(file)));
    QString target = path;
    // Linux desktops open a .url file as text, not as the link it holds.
    if (path.endsWith(QLatin1String(".url"), Qt::CaseInsensitive)) {
        QFile shortcut(path);
        if (!shortcut.open(QIODevice::ReadOnly))
            return;
        target = InternetShortcutUrl(shortcut.read(64 * 1024));
        if (target.isEmpty())
            return;
    }
    // The path is absolute and the address starts with its scheme, so neither reads as an option.
    QProcess::startDetached(QStringLiteral("xdg-open"), {target});
}

QFont MakeFont(const QString& face, int height, bool bold, bool underline)
{
    // Only negative heights are used: the character height without internal leading, which for
    // these faces is the ascent, and Qt's pixel size for a scalable face.
    QFont font(face);
    font.setPixelSize(std::abs(height));
    font.setBold(bold);
    font.setUnderline(underline);
    // The classic faces were drawn without smoothing, and their metrics assume it.
    font.setStyleStrategy(QFont::NoAntialias);
    // A bitmap face comes only in the sizes it was drawn in (the stand-in for MS Sans Serif has
    // just its 8-point size): at any other size the scalable substitute stands in. The plain
    // face answers for its bold and underlined forms, which are drawn from the same bitmaps,
    // so no bold form is made just to ask.
    QFont plain = font;
    plain.setBold(false);
    plain.setUnderline(false);
    if (!QFontDatabase::isScalable(QFontInfo(plain).family()) && QFontMetrics(plain).ascent() != std::abs(height))
        font.setFamilies(QFont::substitutes(face));
    return font;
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
            return QIcon(new DeferredIconEngine([this, icon] { return QProxyStyle::standardIcon(icon, nullptr, nullptr); }));
        return QProxyStyle::standardIcon(icon, option, widget);
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_EtchDisabledText || hint == SH_DitherDisabledText)
            return 0;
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
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto r = static_cast<QPalette::ColorRole>(role);
        palette.setColor(QPalette::Disabled, r, palette.color(QPalette::Active, r));
    }
    return palette;
}

void InstallFonts()
{
    // The stand-in for MS Sans Serif lives in a folder that fontconfig does not index.
    if (!QFontDatabase::families().contains(QStringLiteral("MS Sans Serif"))) {
#ifdef MS_SANS_SERIF_FONT_FILE
        QFontDatabase::addApplicationFont(QStringLiteral(MS_SANS_SERIF_FONT_FILE));
#endif
    }
    const QStringList sans{QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")};
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), sans);
    QFont::insertSubstitutions(QStringLiteral("Arial"), sans);
}

} // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(KeepStartArguments(argc, argv), argv)
{
    Application = this;
    // Menus stay in their window, under its caption: the layout below the menu bar is fixed.
    // Asking for a desktop-wide menu would also make Qt look for one on the session bus when
    // the first menu bar is made, and start a bus when none is running.
    setAttribute(Qt::AA_DontUseNativeMenuBar);
}

TApplication::~TApplication()
{
    Application = nullptr;
}

void TApplication::Initialize()
{
    setStyle(new ClassicStyle);
    setPalette(ClassicPalette());
    InstallFonts();
    setFont(MakeFont(QStringLiteral("MS Sans Serif"), -11));
    QIcon icon;
    for (int size : {16, 32}) {
        const QString image = QStringLiteral(":/MAINICON-%1.png").arg(size);
        if (const QImage picture = ReadStoredPicture(image); !picture.isNull())
            icon.addPixmap(QPixmap::fromImage(picture));
    }
    if (!icon.isNull())
        setWindowIcon(icon);
}

QImage ReadStoredPicture(const QString& path)
{
    // Told the format and kept from guessing, the reader goes straight to its built-in handler
    // instead of loading every image plugin to ask each whether it knows the format.
    QImageReader reader(path, QFileInfo(path).suffix().toLatin1());
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

void TApplication::Run()
{
    if (mainForm_)
        mainForm_->show();
    exec();
}

void TApplication::Terminate()
{
    quit();
}

void TApplication::ShowException(const std::exception& error)
{
    QMessageBox box(QMessageBox::Critical, Title, QString::fromStdString(ExceptionDisplayText(error.what())),
                    QMessageBox::Ok);
    box.exec();
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    // The handlers are guarded where they are connected; this catches what escapes any other
    // event, so that one failure ends only its own event.
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowException(error);
        return false;
    }
}

TTimer::TTimer(QObject* owner) : QObject(owner), timer_(new QTimer(this))
{
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, [this] {
        if (OnTimer)
            Guard(OnTimer);
    });
    Update();
}

void TTimer::SetEnabled(bool on)
{
    if (on == enabled_)
        return;
    enabled_ = on;
    Update();
}

void TTimer::SetInterval(int milliseconds)
{
    if (milliseconds == interval_)
        return;
    interval_ = milliseconds;
    Update();
}

void TTimer::Update()
{
    if (enabled_ && interval_ > 0)
        timer_->start(interval_);
    else
        timer_->stop();
}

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

TMenuItem::TMenuItem(TMainMenu* menuBar, const QString& caption) : QObject(menuBar)
{
    menu_ = menuBar->addMenu(caption);
    action_ = menu_->menuAction();
}

TMenuItem::TMenuItem(TMenuItem* heading, const QString& caption) : QObject(heading)
{
    if (caption == QStringLiteral("-")) {
        action_ = heading->menu_->addSeparator();
        return;
    }
    action_ = heading->menu_->addAction(caption);
    // Every command can carry a check mark; checkable actions get Qt to draw it.
    action_->setCheckable(true);
    connect(action_, &QAction::triggered, this, [this] { Click(); });
}

QString TMenuItem::Caption() const
{
    return action_->isSeparator() ? QStringLiteral("-") : action_->text();
}

void TMenuItem::SetChecked(bool on)
{
    checked_ = on;
    action_->setChecked(on);
}

void TMenuItem::Click()
{
    // Qt has toggled the mark already; only SetChecked may change it.
    action_->setChecked(checked_);
    if (OnClick)
        Guard(OnClick);
}

TMainMenu::TMainMenu(QWidget* form) : QMenuBar(form)
{
    setNativeMenuBar(false);
}

TOpenPictureDialog::TOpenPictureDialog(QObject* owner) : QObject(owner) {}

QStringList TOpenPictureDialog::NameFilters(const QString& filter)
{
    // Qt reads the patterns from the description's last parentheses, separated by blanks.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString text = parts[i];
        const qsizetype open = text.lastIndexOf(QLatin1String(" ("));
        if (open >= 0 && text.endsWith(QLatin1Char(')')))
            text.truncate(open);
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << text + QLatin1String(" (") + patterns + QLatin1Char(')');
    }
    return filters;
}

bool TOpenPictureDialog::Execute(QWidget* owner)
{
    // Qt's own dialog rather than the desktop's, so the preview pane can sit beside the list.
    QFileDialog dialog(owner, Title);
    dialog.setObjectName(objectName());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode((Options & ofFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    const QStringList filters = NameFilters(Filter);
    dialog.setNameFilters(filters);
    if (FilterIndex >= 1 && FilterIndex <= filters.size())
        dialog.selectNameFilter(filters[FilterIndex - 1]);
    if (!InitialDir.isEmpty())
        dialog.setDirectory(QDir(InitialDir).absolutePath());
    if (!DefaultExt.isEmpty())
        dialog.setDefaultSuffix(DefaultExt);
    dialog.setSizeGripEnabled(Options & ofEnableSizing);

    auto* preview = new QLabel(&dialog);
    preview->setObjectName(QStringLiteral("preview"));
    preview->setFixedSize(321, 240);
    preview->setAlignment(Qt::AlignCenter);
    preview->setFrameShape(QFrame::StyledPanel);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1, Qt::AlignTop);
    QObject::connect(&dialog, &QFileDialog::currentChanged, preview, [this, preview](const QString& path) {
        QImage picture;
        if (Preview && QFileInfo(path).isFile())
            Guard([&] { picture = Preview(path); });
        preview->setPixmap(QPixmap::fromImage(picture));
    });

    // The current directory is the same afterwards, whatever folder the user browsed to.
    const QString current = QDir::currentPath();
    const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    if (Options & ofNoChangeDir)
        QDir::setCurrent(current);
    if (chosen)
        FileName = dialog.selectedFiles().constFirst();
    return chosen;
}

TForm::TForm(QWidget* parent) : QMainWindow(parent), client_(new QWidget(this))
{
    setCentralWidget(client_);
}

void TForm::SetOuterSize(int width, int height)
{
    outerWidth_ = width;
    outerHeight_ = height;
}

void TForm::Show()
{
    show();
    raise();
    activateWindow();
}

void TForm::Hide()
{
    hide();
}

void TForm::Close()
{
    close();
}

int TForm::ShowModal()
{
    ModalResult = mrNone;
    showingModal_ = true;
    setWindowModality(Qt::ApplicationModal);
    Show();
    // A form closed while it was being shown has nothing left to wait for.
    if (isVisible()) {
        QEventLoop loop;
        modalLoop_ = &loop;
        loop.exec(QEventLoop::DialogExec);
        modalLoop_ = nullptr;
    }
    setWindowModality(Qt::NonModal);
    showingModal_ = false;
    return ModalResult;
}

void TForm::AfterConstruction()
{
    if (OnCreate)
        Guard(OnCreate);
}

bool TForm::event(QEvent* event)
{
    const bool handled = QMainWindow::event(event);
    if (event->type() == QEvent::WindowActivate && OnActivate)
        Guard(OnActivate);
    return handled;
}

void TForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A spontaneous show is the window system restoring the window, not the form being shown.
    if (event->spontaneous())
        return;
    if (OnShow)
        Guard(OnShow);
    if (placed_)
        return;
    placed_ = true;
    PlaceAtFirstShowing();
}

void TForm::hideEvent(QHideEvent* event)
{
    QMainWindow::hideEvent(event);
    if (!event->spontaneous() && modalLoop_)
        modalLoop_->exit();
}

void TForm::PlaceAtFirstShowing()
{
    const auto outer = [](const TForm* form) {
        return QSize(form->outerWidth_ > 0 ? form->outerWidth_ : form->frameGeometry().width(),
                     form->outerHeight_ > 0 ? form->outerHeight_ : form->frameGeometry().height());
    };
    const QSize own = outer(this);
    if (Position == poScreenCenter && screen()) {
        const QRect area = screen()->geometry();
        move(area.x() + std::max(0, (area.width() - own.width()) / 2),
             area.y() + std::max(0, (area.height() - own.height()) / 2));
    } else if (Position == poMainFormCenter) {
        const auto* main = Application ? dynamic_cast<const TForm*>(Application->MainForm()) : nullptr;
        if (!main || main == this)
            return;
        const QSize mainSize = outer(main);
        move(std::max(0, main->x() + (mainSize.width() - own.width()) / 2),
             std::max(0, main->y() + (mainSize.height() - own.height()) / 2));
    }
}

void TForm::keyPressEvent(QKeyEvent* event)
{
    // Without key preview the form's own key event is for keys that no control has taken.
    int key = event->key();
    if (OnKeyDown && (!focusWidget() || focusWidget() == this))
        Guard([&] { OnKeyDown(key, event->modifiers()); });
    if (key == 0) {
        event->accept();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        for (TButton* button : findChildren<TButton*>())
            if (button->Default() && button->isVisible() && button->isEnabled()) {
                event->accept();
                button->click();
                return;
            }
    }
    QMainWindow::keyPressEvent(event);
}

void TForm::closeEvent(QCloseEvent* event)
{
    if (OnClose)
        Guard(OnClose);
    QMainWindow::closeEvent(event);
    if (event->isAccepted() && showingModal_ && ModalResult == mrNone)
        ModalResult = mrCancel;
    // Closing the main form ends the application, whatever other windows are open.
    if (event->isAccepted() && Application && Application->MainForm() == this)
        Application->Terminate();
}

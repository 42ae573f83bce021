// Main/Main.cpp: the main window's layout, its handlers and the window operations the game uses.
#include "Main/Main.h"

#include "Instructions/Instructions.h"
#include "Splash/Splash.h"
#include "app/Artwork.h"
#include "app/ClassicLook.h"
#include "app/Controls.h"
#include "app/Guard.h"
#include "app/Menus.h"
#include "app/MessageBox.h"
#include "app/OpenPictureDialog.h"
#include "app/PicturePreview.h"
#include "app/Process.h"
#include "app/Timer.h"
#include "app/WindowFrame.h"
#include "pictures/readers/Bitmap.h"
#include "engine/Board.h"
#include "engine/Setup.h"
#include "engine/Turn.h"
#include "pictures/readers/BitmapFile.h"
#include "pictures/Pictures.h"
#include "view/Draw.h"

#include <QEvent>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

TfrmMain* frmMain = nullptr;

int BoardScaleFor(qreal devicePixelRatio)
{
    // A ratio a rounding error above a whole number is that number.
    return std::max(1, int(std::ceil(devicePixelRatio - 1e-6)));
}

namespace {

TMenuItem* Named(TMenuItem* item, const char* name)
{
    item->setObjectName(QString::fromLatin1(name));
    return item;
}

// Hands a file beside the program to the shell: its path built from the current directory the
// Windows way, in quotes so that a folder with blanks stays one path. What the shell shows for it
// belongs to owner.
void ShellOpenBesideProgram(const char* name, const QWidget* owner)
{
    std::string path = "\"";
    path += GetCurrentDirectory();
    path += '\\';
    path += name;
    path += '"';
    ShellOpen(path, owner);
}

// The platform's busy cursor over all the game's windows while a picture loads (a large
// progressive photo takes a second or more), given back however the load ends.
class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// A load of the board runs in one piece inside its handler, under the busy cursor. A preview
// still being made stops first, so that the two never hold a large picture's memory at once.
class BoardLoad {
public:
    BoardLoad() { PicturePreview::CancelAll(); }

private:
    BusyCursor busy_;
};

// The picture dialog's preview: the file as the board would show it, through the game's own
// loader, a slice at a time, without touching the game. At the board's own scale, so the
// preview is as sharp as the board.
class BoardPreview : public PreviewJob {
public:
    BoardPreview(const std::string& path, int scale) : load_(path, scale), scale_(scale) {}

    bool Step(std::chrono::steady_clock::time_point deadline) override
    {
        try {
            return load_.Step(deadline);
        } catch (const PictureError&) {
            failed_ = true;
            return true;
        }
    }

    QImage Picture() override
    {
        if (failed_)
            return QImage();
        QImage image = ToImage(load_.Take());
        image.setDevicePixelRatio(scale_);
        return image;
    }

private:
    BoardPictureLoad load_;
    int scale_;
    bool failed_ = false;
};

}   // namespace

TfrmMain::TfrmMain()
{
    CreateComponents();
    ConnectEvents();

    FirstShow = true;
    MainWindow = this;
    // The whole window is 528 x 383; below the menu bar that leaves a 520 x 336 client area.
    SetOuterSize(528, 383);
    ClientArea()->setFixedSize(ClientWidth, ClientHeight);
    setFixedSize(ClientWidth, ClientHeight + MainMenu1->heightForWidth(ClientWidth));
    FrameMainForm(*this);
}

void TfrmMain::CreateComponents()
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Pictaria - Quillmoor Studios"));
    // A single, fixed border: Windows would give a window of a fixed size a sizing frame all the
    // same, without the hint (which other systems ignore).
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    Position = poScreenCenter;
    QPalette silver = palette();
    silver.setColor(QPalette::Window, cl::Silver);
    silver.setColor(QPalette::Disabled, QPalette::Window, cl::Silver);
    setPalette(silver);
    const QFont windowFont = MakeFont(QStringLiteral("MS Sans Serif"), -11);
    setFont(windowFont);
    QWidget* client = ClientArea();

    lblCopyright = Place(new TLabel(client, CopyrightNotice()), "lblCopyright", 200, 296, 292, 14);
    lblCopyright->setFont(MakeFont(QStringLiteral("Arial"), -11));
    lblCopyright->setWordWrap(true);

    pnlVictoryMessage = Place(new TPanel(client, cl::Silver, TPanel::bvNone), "pnlVictoryMessage", 64, 8, 385, 41);
    pnlVictoryMessage->hide();
    const QFont bannerFont = MakeFont(QStringLiteral("MS Sans Serif"), -16, true);
    const QString bannerText = QStringLiteral("Select New Game from the menu to play again.");
    lblVictoryMessage = Place(new TLabel(pnlVictoryMessage, bannerText), "lblVictoryMessage", 0, 0, 377, 25);
    lblVictoryMessage->AutoSize = false;
    lblVictoryMessage->setWordWrap(true);
    lblVictoryMessage->setFont(bannerFont);
    lblVictoryMessage->SetFontColour(cl::Black);
    // Drawn one pixel up and left over lblVictoryMessage: white lettering with a black edge.
    Label3 = Place(new TLabel(pnlVictoryMessage, bannerText), "Label3", -1, -1, 386, 26);
    Label3->AutoSize = false;
    Label3->setWordWrap(true);
    Label3->setFont(bannerFont);
    Label3->SetFontColour(cl::White);

    Panel1 = Place(new TPanel(client, cl::Silver, TPanel::bvNone), "Panel1", 176, 32, 337, 257);
    Bevel1 = Place(new TBevel(Panel1, TBevel::bsFrame), "Bevel1", 6, 7, 325, 244);
    imgGameGrid = Place(new TImage(Panel1), "imgGameGrid", 8, 9, 321, 240);

    GroupBox1 = Place(new TGroupBox(client, QStringLiteral("Score ")), "GroupBox1", 8, 32, 161, 89);
    lblGameTimer =
        Place(new TLabel(GroupBox1, QStringLiteral("Elapsed Time: 0 seconds")), "lblGameTimer", 10, 20, 119, 13);
    lblMoves = Place(new TLabel(GroupBox1, QStringLiteral("Moves: 0")), "lblMoves", 10, 36, 44, 13);
    chkShowNumbers =
        Place(new TCheckBox(GroupBox1, QStringLiteral("Show &Tile Numbers")), "chkShowNumbers", 8, 64, 113, 17);

    GroupBox2 = Place(new TGroupBox(client, QStringLiteral("Game Credits")), "GroupBox2", 8, 128, 161, 185);
    Label5 = Place(new TLabel(GroupBox2, QStringLiteral("Photographs:")), "Label5", 16, 96, 63, 13);
    Label5->setFont(windowFont);
    Label6 = Place(new TLabel(GroupBox2, QStringLiteral("Quillmoor Studios")), "Label6", 32, 112, 68, 13);
    Label6->adjustSize();   // the pictures' maker; a label sizes itself to its text
    Label7 = Place(new TLabel(GroupBox2, QStringLiteral("Programming:")), "Label7", 16, 136, 64, 13);
    Label8 = Place(new TLabel(GroupBox2, QStringLiteral("Owen Hale")), "Label8", 32, 152, 64, 13);
    lblQuillmoorURL =
        Place(new TLabel(GroupBox2, QStringLiteral("www.quillmoorstudios.com")), "lblQuillmoorURL", 8, 64, 141, 13);
    lblQuillmoorURL->setFont(MakeFont(QStringLiteral("MS Sans Serif"), -11, false, true));
    lblQuillmoorURL->SetFontColour(cl::Blue);
    lblQuillmoorURL->setCursor(Qt::PointingHandCursor);
    Bevel2 = Place(new TBevel(GroupBox2, TBevel::bsBottomLine), "Bevel2", 16, 72, 129, 18);
    Image1 = Place(new TImage(GroupBox2), "Image1", 8, 16, 153, 49);
    const QImage logo = ReadStoredPicture(QStringLiteral(":/logo.bmp"));
    if (logo.isNull())
        throw std::runtime_error("The main window's logo cannot be read");
    Image1->SetPicture(logo);

    Panel2 =
        Place(new TPanel(client, cl::BtnFace, TPanel::bvRaised, QStringLiteral("Panel2")), "Panel2", 520, 232, 129, 73);
    Panel2->hide();
    Label1 = Place(new TLabel(Panel2, QStringLiteral("Label1")), "Label1", 25, 36, 32, 13);
    Label1->hide();
    Label2 = Place(new TLabel(Panel2, QStringLiteral("Label2")), "Label2", 25, 12, 32, 13);
    Label2->hide();
    lstPics = Place(new TListBox(Panel2), "lstPics", 72, 8, 89, 105);
    lstPics->hide();

    MainMenu1 = new TMainMenu(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // The window's own font, as for its labels: Qt's Windows theme has a menu-bar font of the
    // system's, which a menu bar takes before its window's whenever Qt's table of such fonts is
    // filled again.
    MainMenu1->setFont(windowFont);
    setMenuBar(MainMenu1);
    File1 = Named(new TMenuItem(MainMenu1, QStringLiteral("&Game")), "File1");
    NewGame2 = Named(new TMenuItem(File1, QStringLiteral("&New Game")), "NewGame2");
    LoadPicture1 = Named(new TMenuItem(File1, QStringLiteral("&Load Picture...")), "LoadPicture1");
    N1 = Named(new TMenuItem(File1, QStringLiteral("-")), "N1");
    Exit1 = Named(new TMenuItem(File1, QStringLiteral("E&xit")), "Exit1");
    Help1 = Named(new TMenuItem(MainMenu1, QStringLiteral("&Help")), "Help1");
    Instructions1 = Named(new TMenuItem(Help1, QStringLiteral("View &Instructions")), "Instructions1");
    ViewReadMetxt1 = Named(new TMenuItem(Help1, QStringLiteral("View &ReadMe.txt")), "ViewReadMetxt1");
    N2 = Named(new TMenuItem(Help1, QStringLiteral("-")), "N2");
    ShowTileNumbers1 = Named(new TMenuItem(Help1, QStringLiteral("Show &Tile Numbers")), "ShowTileNumbers1");

    tGameTimer = new TTimer(this);
    tGameTimer->setObjectName(QStringLiteral("tGameTimer"));

    dlgOpenPicture = new TOpenPictureDialog(this);
    dlgOpenPicture->setObjectName(QStringLiteral("dlgOpenPicture"));
    dlgOpenPicture->Filter = QStringLiteral("All (*.jpg;*.jpeg;*.bmp)|*.jpg;*.jpeg;*.bmp|JPEG Image File (*.jpg)|*.jpg|"
                                            "JPEG Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp");
    dlgOpenPicture->InitialDir = "Images";
    dlgOpenPicture->Preview = [](const std::string& path) -> std::unique_ptr<PreviewJob> {
        try {
            return std::make_unique<BoardPreview>(path, GameState.BoardScale);
        } catch (const PictureError&) {
            return nullptr;
        }
    };
    dlgOpenPicture->Options = TOpenPictureDialog::ofReadOnly | TOpenPictureDialog::ofHideReadOnly |
                              TOpenPictureDialog::ofNoChangeDir | TOpenPictureDialog::ofPathMustExist |
                              TOpenPictureDialog::ofFileMustExist | TOpenPictureDialog::ofEnableSizing;

    tVictoryTimer = new TTimer(this);
    tVictoryTimer->setObjectName(QStringLiteral("tVictoryTimer"));
    tVictoryTimer->SetInterval(750);
    tVictoryTimer->SetEnabled(false);
}

void TfrmMain::ConnectEvents()
{
    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    OnActivate = [this] { FormActivate(); };
    OnKeyDown = [this](int& key, Qt::KeyboardModifiers shift) { FormKeyDown(key, shift); };
    OnClose = [this] { FormClose(); };
    imgGameGrid->OnMouseDown = [this](Qt::MouseButton button, QPoint at) { imgGameGridMouseDown(button, at); };
    chkShowNumbers->OnClick = [this] { chkShowNumbersClick(); };
    chkShowNumbers->OnKeyDown = [this](int& key, Qt::KeyboardModifiers shift) { FormKeyDown(key, shift); };
    NewGame2->OnClick = [this] { NewGame2Click(); };
    LoadPicture1->OnClick = [this] { LoadPicture1Click(); };
    Exit1->OnClick = [this] { Exit1Click(); };
    Instructions1->OnClick = [this] { Instructions1Click(); };
    ViewReadMetxt1->OnClick = [this] { ViewReadMetxt1Click(); };
    lblQuillmoorURL->OnClick = [this] { lblQuillmoorURLClick(); };
    ShowTileNumbers1->OnClick = [this] { ShowTileNumbers1Click(); };
    tGameTimer->OnTimer = [this] { tGameTimerTimer(); };
    tVictoryTimer->OnTimer = [this] { tVictoryTimerTimer(); };
}

void TfrmMain::FormCreate()
{
    FitBoardToScreen();   // so that the first board is made at the screen's own pixels
    try {
        InitializeGame();
    } catch (...) {
        // The set-up's error box is modal and comes before the window shows; however long it
        // stays up, the first game's clock waits for the first showing.
        tGameTimer->SetEnabled(false);
        throw;
    }
}

bool TfrmMain::event(QEvent* event)
{
    const bool handled = TForm::event(event);
    // Moved to a screen with another ratio, or the ratio changed: the board is drawn again at it.
    if (event->type() == QEvent::ScreenChangeInternal || event->type() == QEvent::Show
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
        || event->type() == QEvent::DevicePixelRatioChange
#endif
    )
        Guard([this] { FitBoardToScreen(); });
    return handled;
}

void TfrmMain::FitBoardToScreen()
{
    const int scale = std::min(BoardScaleFor(devicePixelRatioF()), MaxBoardScale);
    if (scale == GameState.BoardScale)
        return;
    const BoardLoad load;   // the picture in play is read again at the new size
    SetBoardScale(scale);
}

void TfrmMain::FormShow()
{
    if (!FirstShow)
        return;
    FirstShow = false;
    if (ParamStr(1) == "-splash") {
        // The clock stands still while the splash is up.
        tGameTimer->SetEnabled(false);
        frmSplash->ShowModal();
    }
    // Switched on again, the clock starts a fresh second; already on, it runs on untouched.
    tGameTimer->SetEnabled(true);
}

void TfrmMain::FormActivate() { ProcessTurn(); }

void TfrmMain::FormClose()
{
    // A window that failed to be created has no pointer; the start-up has then ended anyway.
    if (frmSplash)
        frmSplash->Close();
}

void TfrmMain::FormKeyDown(int&, Qt::KeyboardModifiers)
{
    // No key plays: the key is left to the control's and the menus' own handling.
}

void TfrmMain::imgGameGridMouseDown(Qt::MouseButton button, QPoint at)
{
    if (button != Qt::LeftButton)
        return;   // right and middle presses do nothing, not even a redraw
    RecordClick(at.x(), at.y());
    ProcessTurn();
}

void TfrmMain::chkShowNumbersClick() { ::chkShowNumbersClick(*this); }

void TfrmMain::NewGame2Click()
{
    const BoardLoad load;
    StartNewGame("");
}

void TfrmMain::LoadPicture1Click()
{
    // An error while the dialog is up counts as a cancel, without a message.
    bool chosen = false;
    try {
        chosen = dlgOpenPicture->Execute(this);
    } catch (const std::exception&) {
        return;
    }
    if (chosen) {
        const BoardLoad load;
        StartNewGame(dlgOpenPicture->FileName);
    }
}

void TfrmMain::Exit1Click() { std::exit(1); }

void TfrmMain::Instructions1Click()
{
    if (frmInstructions)
        frmInstructions->Show();
}

void TfrmMain::ViewReadMetxt1Click() { ShellOpenBesideProgram("ReadMe.txt", this); }

void TfrmMain::lblQuillmoorURLClick() { ShellOpenBesideProgram("Quillmoor Studios.url", this); }

void TfrmMain::ShowTileNumbers1Click() { ::ShowTileNumbers1Click(*this); }

void TfrmMain::tGameTimerTimer() { GameClockTick(); }

void TfrmMain::tVictoryTimerTimer() { ShowVictoryMessage(); }

void TfrmMain::SetTimerEnabled(Timer timer, bool on)
{
    (timer == GameWindow::tGameTimer ? tGameTimer : tVictoryTimer)->SetEnabled(on);
}

void TfrmMain::SetFormEnabled(bool enabled) { setEnabled(enabled); }

void TfrmMain::SetVictoryMessageVisible(bool visible) { pnlVictoryMessage->setVisible(visible); }

TLabel* TfrmMain::LabelOf(Label label) const
{
    switch (label) {
    case GameWindow::Label1:
        return Label1;
    case GameWindow::lblGameTimer:
        return lblGameTimer;
    case GameWindow::lblMoves:
        return lblMoves;
    }
    return Label1;
}

std::string TfrmMain::LabelText(Label label) const { return LabelOf(label)->Caption().toStdString(); }

void TfrmMain::SetLabelText(Label label, const std::string& text)
{
    LabelOf(label)->SetCaption(QString::fromStdString(text));
}

void TfrmMain::SetBoardPicture(const Bitmap& picture)
{
    // A board made at s device pixels per board pixel is shown 321 x 240 in the layout's pixels.
    QImage image = ToImage(picture);
    image.setDevicePixelRatio(qreal(std::max(1, picture.Width / BoardWidth)));
    imgGameGrid->SetPicture(image);
}

bool TfrmMain::Checked(Check control) const
{
    return control == GameWindow::chkShowNumbers ? chkShowNumbers->Checked() : ShowTileNumbers1->Checked();
}

void TfrmMain::SetChecked(Check control, bool on)
{
    if (control == GameWindow::chkShowNumbers)
        chkShowNumbers->SetChecked(on);
    else
        ShowTileNumbers1->SetChecked(on);
}

void TfrmMain::ClearPictureList() { lstPics->clear(); }

void TfrmMain::AddPictureName(const std::string& name)
{
    // The name's bytes travel beside its text, so a name that is not valid UTF-8 comes back
    // exactly as the folder gave it.
    auto* item = new QListWidgetItem(NameText(name), lstPics);
    item->setData(Qt::UserRole, QByteArray::fromStdString(name));
}

int TfrmMain::PictureCount() const { return lstPics->count(); }

std::string TfrmMain::PictureName(int index) const
{
    return lstPics->item(index)->data(Qt::UserRole).toByteArray().toStdString();
}

void TfrmMain::ShowMessageBox(const std::string& text, const std::string& caption)
{
    ::ShowMessageBox(this, QString::fromStdString(text), QString::fromStdString(caption), TBoxIcon::None);
}

void TfrmMain::ExitProcess(int status) { std::exit(status); }

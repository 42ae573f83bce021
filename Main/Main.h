// Main/Main.h: the main window, its controls and its event handlers.
#pragma once

#include "app/Forms.h"
#include "engine/GameWindow.h"

class TBevel;
class TCheckBox;
class TGroupBox;
class TImage;
class TLabel;
class TListBox;
class TMainMenu;
class TMenuItem;
class TOpenPictureDialog;
class TPanel;
class TTimer;

// Control runs both ways: the handlers pass clicks, ticks and menu choices to the engine, and the
// engine works the window through the GameWindow overrides.
class TfrmMain : public TForm, public GameWindow {
public:
    TfrmMain();

    // The client area below the menu bar that the layout is placed in.
    static constexpr int ClientWidth = 520;
    // The window's fixed height is this plus the menu bar's height at ClientWidth.
    static constexpr int ClientHeight = 336;

    TLabel* lblCopyright;
    TMainMenu* MainMenu1;
    TMenuItem* File1;
    TMenuItem* NewGame2;
    TMenuItem* LoadPicture1;
    TMenuItem* N1;
    TMenuItem* Exit1;
    TMenuItem* Help1;
    TMenuItem* ShowTileNumbers1;
    TTimer* tGameTimer;
    TOpenPictureDialog* dlgOpenPicture;
    TTimer* tVictoryTimer;
    TPanel* pnlVictoryMessage;
    TLabel* lblVictoryMessage;
    TLabel* Label3;
    TPanel* Panel1;
    TBevel* Bevel1;
    TImage* imgGameGrid;
    TGroupBox* GroupBox1;
    TLabel* lblGameTimer;
    TLabel* lblMoves;
    TCheckBox* chkShowNumbers;
    TGroupBox* GroupBox2;
    TLabel* Label5;
    TLabel* Label6;
    TLabel* Label7;
    TLabel* Label8;
    TLabel* lblQuillmoorURL;
    TPanel* Panel2;
    // Hidden along with Panel2, yet its caption stays reachable through LabelText and
    // SetLabelText.
    TLabel* Label1;
    TLabel* Label2;
    TListBox* lstPics;
    TBevel* Bevel2;
    TImage* Image1;
    TMenuItem* Instructions1;
    TMenuItem* N2;
    TMenuItem* ViewReadMetxt1;

    // True until the first show event has been handled.
    bool FirstShow;

    void FormCreate();
    // With -splash as first argument, ShowModal holds the clock's start back until the splash
    // closes.
    void FormShow();
    void FormActivate();
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift);
    void FormClose();
    // The press is recorded before ProcessTurn runs, so that the turn can see it.
    void imgGameGridMouseDown(Qt::MouseButton button, QPoint at);
    // Calls the free function of the same name; without the :: the call would find this member
    // instead.
    void chkShowNumbersClick();
    void NewGame2Click();
    void LoadPicture1Click();
    void Exit1Click();
    void Instructions1Click();
    void ViewReadMetxt1Click();
    void lblQuillmoorURLClick();
    void ShowTileNumbers1Click();
    void tGameTimerTimer();
    void tVictoryTimerTimer();

    // What the game asks of its main window.
    void SetTimerEnabled(Timer timer, bool on) override;
    void SetFormEnabled(bool enabled) override;
    void SetVictoryMessageVisible(bool visible) override;
    std::string LabelText(Label label) const override;
    void SetLabelText(Label label, const std::string& text) override;
    // The pixel ratio is the picture's width over BoardWidth: at 321, a width of 642 gives 2. The
    // floor of 1 keeps a narrower picture from giving 0.
    void SetBoardPicture(const Bitmap& picture) override;
    bool Checked(Check control) const override;
    void SetChecked(Check control, bool on) override;
    void ClearPictureList() override;
    void AddPictureName(const std::string& name) override;
    int PictureCount() const override;
    // The index must lie between 0 and PictureCount() - 1, since the list's item is dereferenced
    // unchecked.
    std::string PictureName(int index) const override;
    void ShowMessageBox(const std::string& text, const std::string& caption) override;
    [[noreturn]] void ExitProcess(int status) override;

private:
    void CreateComponents();
    // Must follow CreateComponents, because it dereferences the controls made there.
    void ConnectEvents();
    TLabel* LabelOf(Label label) const;
};

extern TfrmMain* frmMain;

// tests/game/FakeWindow.h: a main window without Qt that records what the game asks of it.
#pragma once

#include "pictures/readers/Bitmap.h"
#include "engine/GameWindow.h"
#include "view/Draw.h"

#include <map>
#include <string>
#include <vector>

// Thrown by ExitProcess so that a test can see the status instead of losing the process.
struct ProcessExit {
    int status;
};

class FakeWindow final : public GameWindow {
public:
    bool gameTimer = true;   // both timers as the stored layout creates them
    bool victoryTimer = false;
    int gameTimerStarts = 0;   // switches from off to on, each a fresh interval
    bool enabled = true;
    bool bannerVisible = false;
    std::map<Label, std::string> labels{{Label1, "Label1"},
                                        {lblGameTimer, "Elapsed Time: 0 seconds"},
                                        {lblMoves, "Moves: 0"}};
    Bitmap boardPicture;
    int boardAssignments = 0;
    bool checkBox = false;
    bool menuMark = false;
    int checkBoxClicks = 0;
    std::vector<std::string> messages;   // "caption|text" of each box shown
    // What the window looked like while each box was up.
    std::vector<bool> enabledDuringBox;

    void SetTimerEnabled(Timer timer, bool on) override
    {
        bool& state = timer == tGameTimer ? gameTimer : victoryTimer;
        if (timer == tGameTimer && on && !state)
            ++gameTimerStarts;
        state = on;
    }
    void SetFormEnabled(bool on) override { enabled = on; }
    void SetVictoryMessageVisible(bool visible) override { bannerVisible = visible; }
    std::string LabelText(Label label) const override { return labels.at(label); }
    void SetLabelText(Label label, const std::string& text) override { labels[label] = text; }
    void SetBoardPicture(const Bitmap& picture) override
    {
        boardPicture = picture;
        ++boardAssignments;
    }
    bool Checked(Check control) const override { return control == chkShowNumbers ? checkBox : menuMark; }
    void SetChecked(Check control, bool on) override
    {
        if (control == ShowTileNumbers1) {
            menuMark = on;
            return;
        }
        const bool changed = checkBox != on;
        checkBox = on;
        if (changed) {   // as the real check box does, a change from code raises its click
            ++checkBoxClicks;
            chkShowNumbersClick(*this);
        }
    }
    std::vector<std::string> pictureList{"left over"};
    void ClearPictureList() override { pictureList.clear(); }
    void AddPictureName(const std::string& name) override { pictureList.push_back(name); }
    int PictureCount() const override { return int(pictureList.size()); }
    std::string PictureName(int index) const override { return pictureList.at(std::size_t(index)); }
    void ShowMessageBox(const std::string& text, const std::string& caption) override
    {
        messages.push_back(caption + "|" + text);
        enabledDuringBox.push_back(enabled);
    }
    [[noreturn]] void ExitProcess(int status) override { throw ProcessExit{status}; }
};

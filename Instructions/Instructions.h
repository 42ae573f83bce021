// Instructions/Instructions.h: the tool window that explains the game.
#pragma once

#include "app/Forms.h"

class TButton;
class TMemo;

class TfrmInstructions : public TForm {
public:
    TfrmInstructions();

    static constexpr int ClientWidth = 328;
    static constexpr int ClientHeight = 352;

    TMemo* Memo1;
    TButton* btnClose;

    void btnCloseClick();
};

extern TfrmInstructions* frmInstructions;

// Splash/Splash.h: the borderless title picture shown for a moment at start-up.
#pragma once

#include "app/Forms.h"

class TImage;
class TLabel;
class TTimer;

class TfrmSplash : public TForm {
public:
    TfrmSplash();

    static constexpr int ClientWidth = 617;
    static constexpr int ClientHeight = 231;

    TImage* imgSplash;
    TLabel* Label2;
    TTimer* tSplashTimer;

    void tSplashTimerTimer();
};

extern TfrmSplash* frmSplash;

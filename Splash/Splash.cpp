// Splash/Splash.cpp: the splash window's layout and the tick that closes it.
#include "Splash/Splash.h"

#include "app/Artwork.h"
#include "app/ClassicLook.h"
#include "app/Controls.h"
#include "app/Timer.h"
#include "pictures/readers/JpegFile.h"

#include <QResource>

#include <string>

TfrmSplash* frmSplash = nullptr;

TfrmSplash::TfrmSplash()
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("Quillmoor Studios"));
    // A splash screen, not a window of its own: the desktop's taskbar and panels show the game's
    // one button, not a second one for the title picture.
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    // Its closing is never the program's last window closing: only the main window ends it.
    setAttribute(Qt::WA_QuitOnClose, false);
    Position = poScreenCenter;
    QPalette face = palette();
    face.setColor(QPalette::Window, cl::BtnFace);
    setPalette(face);
    setFont(MakeFont(QStringLiteral("MS Sans Serif"), -11));
    QWidget* client = ClientArea();

    imgSplash = Place(new TImage(client), "imgSplash", 0, 0, ClientWidth, ClientHeight);
    // Only the stored picture's header is read here; libjpeg decodes it when it is first drawn,
    // so a start without the splash never pays for it.
    const QByteArray stored = QResource(QStringLiteral(":/splash.jpg")).uncompressedData();
    std::string bytes(stored.constData(), std::size_t(stored.size()));
    const auto [width, height] = JpegDataSize(bytes);
    imgSplash->SetPicture([bytes = std::move(bytes)] { return ToImage(LoadJpegData(bytes, 0, 0)); });
    imgSplash->resize(width, height);   // the image control sizes itself to its picture

    // Drawn over the picture with no background of its own, so the picture shows between the letters.
    Label2 = Place(new TLabel(client, CopyrightNotice()), "Label2", 160, 200, 292, 14);
    Label2->AutoSize = false;
    Label2->setFont(MakeFont(QStringLiteral("Arial"), -11));
    Label2->SetFontColour(cl::White);

    // Enabled from here: the 2.5 seconds count from the window's creation, not from its showing.
    tSplashTimer = new TTimer(this);
    tSplashTimer->setObjectName(QStringLiteral("tSplashTimer"));
    tSplashTimer->SetInterval(2500);
    tSplashTimer->OnTimer = [this] { tSplashTimerTimer(); };

    // No frame: the whole window is the client area.
    SetOuterSize(ClientWidth, ClientHeight);
    client->setFixedSize(ClientWidth, ClientHeight);
    setFixedSize(ClientWidth, ClientHeight);
}

void TfrmSplash::tSplashTimerTimer()
{
    tSplashTimer->SetEnabled(false);
    Close();
}

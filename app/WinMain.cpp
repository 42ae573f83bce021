// app/WinMain.cpp: the start-up: the application's settings, the three windows, the message loop.
#include "app/WinMain.h"

#include "Instructions/Instructions.h"
#include "Main/Main.h"
#include "Splash/Splash.h"
#include "app/Forms.h"

#include <exception>

// Runs the start-up as one guarded sequence, so a standard exception at any step skips the
// remaining ones, the message loop included.
int WinMain()
{
    try {
        Application->Initialize();
        Application->Title = QStringLiteral("Pictaria - Quillmoor Studios");
        // A default-constructed QSettings locates its store by the application and organization
        // names, so both are set before any form is created.
        QCoreApplication::setApplicationName(QStringLiteral("Pictaria"));
        QCoreApplication::setOrganizationName(QStringLiteral("Quillmoor Studios"));
        QCoreApplication::setApplicationVersion(QStringLiteral(PICTARIA_VERSION));
        Application->CreateForm(frmMain);
        Application->CreateForm(frmSplash);
        Application->CreateForm(frmInstructions);
        Application->Run();
    } catch (const std::exception& error) {
        Application->ShowException(error);
    }
    // Also reached after a caught exception, so the exit status does not tell a failed start from
    // a normal end.
    return 0;
}

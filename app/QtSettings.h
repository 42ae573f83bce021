// app/QtSettings.h: Qt's own settings, which the game keeps from the system: it writes none.
#pragma once

// Once, as the application starts: where Qt keeps settings in files (Linux), they are moved
// out of reach, so that nothing of Qt's own (the file dialog's history, last folder and view)
// is read back or stored.
void KeepQtSettingsAway();

// While one lives, Qt can neither read nor create settings where no path moves them: Windows'
// registry, where Qt's file dialog creates its key as soon as it is made and stores its history
// when it is destroyed. Elsewhere it does nothing. Qt reads and writes settings in the thread
// that makes and destroys the dialog, so only those two steps need one.
class SealedSettings {
public:
    SealedSettings();
    ~SealedSettings();
    SealedSettings(const SealedSettings&) = delete;
    SealedSettings& operator=(const SealedSettings&) = delete;

private:
    void* key_ = nullptr;
};

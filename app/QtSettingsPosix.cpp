// app/QtSettingsPosix.cpp: Qt's settings files moved out of reach; nothing to seal.
#include "app/QtSettings.h"

#include <QSettings>

void KeepQtSettingsAway()
{
    // Settings files under /dev/null can be neither read nor made, so Qt's file dialog opens the
    // same way every time and writes nothing.
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, QStringLiteral("/dev/null/no-settings"));
}

SealedSettings::SealedSettings() = default;
SealedSettings::~SealedSettings() = default;

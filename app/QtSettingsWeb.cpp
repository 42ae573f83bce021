// app/QtSettingsWeb.cpp: Qt's settings in a browser, where the page keeps nothing either.
#include "app/QtSettings.h"

#include <QSettings>

void KeepQtSettingsAway()
{
    // Qt keeps its native settings in the page's local storage, where no path can move them;
    // the one part of Qt that would write them for the game, its file dialog, is not made on
    // the web (the browser's own picker stands in). Settings files would live in the page's
    // file system, which goes with the page, and are moved out of reach all the same.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("/dev/null/no-settings"));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, QStringLiteral("/dev/null/no-settings"));
}

SealedSettings::SealedSettings() = default;
SealedSettings::~SealedSettings() = default;

// app/QtSettingsWindows.cpp: Qt's settings kept from the user's registry.
#include "app/QtSettings.h"

#include <string>

#include <windows.h>

void KeepQtSettingsAway()
{
    // Qt's own settings are in the registry here, which no path moves: SealedSettings keeps
    // them from it.
}

SealedSettings::SealedSettings()
{
    // The process's HKEY_CURRENT_USER is mapped onto a key that is deleted as soon as it is
    // opened: every read under it finds nothing and every key Qt would create there fails, so
    // Qt goes on with its defaults and stores nothing. The key is volatile, never written to
    // disk, and gone before Qt runs.
    const std::wstring name = L"Software\\Pictaria sealed settings " + std::to_wstring(::GetCurrentProcessId());
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, name.c_str(), 0, nullptr, REG_OPTION_VOLATILE, KEY_READ | DELETE, nullptr,
                          &key, nullptr) != ERROR_SUCCESS)
        return;
    if (::RegDeleteKeyW(HKEY_CURRENT_USER, name.c_str()) != ERROR_SUCCESS ||
        ::RegOverridePredefKey(HKEY_CURRENT_USER, key) != ERROR_SUCCESS) {
        ::RegCloseKey(key);
        return;
    }
    key_ = key;
}

SealedSettings::~SealedSettings()
{
    if (!key_)
        return;
    ::RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    ::RegCloseKey(static_cast<HKEY>(key_));
}

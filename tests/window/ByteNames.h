// tests/window/ByteNames.h: the folder names the byte-path tests are run under, and paths of
// such names for the C++ library.
#pragma once

#include "app/Process.h"

#include <QByteArray>
#include <QTest>

#include <filesystem>
#include <string>

#ifdef _WIN32
#include "pictures/readers/WideNames.h"
#endif

// Folder names as the game holds them: on Linux bytes, not necessarily UTF-8; on Windows the
// bytes of a UTF-16 name (pictures/readers/WideNames.h), which a name in any script has. One row per kind
// of name, in the column "name".
inline void AddByteFolderNameRows()
{
    QTest::addColumn<QByteArray>("name");
#ifdef _WIN32
    // Windows drops a blank at the end of a name.
    QTest::newRow("blanks") << QByteArray(" a  folder with blanks");
    QTest::newRow("apostrophe") << QByteArray("it's mine");
    QTest::newRow("Greek") << QByteArray("\xCE\xA0\xCE\xB1\xCE\xB6\xCE\xBB");
    QTest::newRow("Japanese") << QByteArray("\xE3\x83\x91\xE3\x82\xBA\xE3\x83\xAB");
    QTest::newRow("emoji") << QByteArray("puzzle \xF0\x9F\xA7\xA9");
#else
    QTest::newRow("blanks") << QByteArray(" a  folder with blanks ");
    QTest::newRow("quotes") << QByteArray("it's \"quoted\"");
    QTest::newRow("Latin-1 byte") << QByteArray("caf\xE9");
    QTest::newRow("0xFF byte") << QByteArray("x\xFFy");
    QTest::newRow("250 bytes") << QByteArray(249, 'n') + '\xE9';
#endif
}

// A name in the bytes the game holds, as the C++ library's path, and back.
inline std::filesystem::path PathOfName(const std::string& name)
{
#ifdef _WIN32
    return std::filesystem::path(WideName(name));
#else
    return std::filesystem::path(name);
#endif
}
inline std::string NameOfPath(const std::filesystem::path& path)
{
#ifdef _WIN32
    return NarrowName(path.u16string());
#else
    return path.native();
#endif
}

// A picture file name that the folder gives as the game holds it, not UTF-8 on Linux.
#ifdef _WIN32
inline const std::string UnusualFileName = "\xCE\xB5\xCE\xB9\xCE\xBA\xCF\x8C\xCE\xBD\xCE\xB1.bmp";
#else
inline const std::string UnusualFileName = "\xE9t\xE9.bmp";
#endif

// tests/window/ByteNames.h: the folder names the byte-path tests are run under.
#pragma once

#include <QByteArray>
#include <QTest>

// Folder names are bytes, not necessarily UTF-8: one row per kind of name, in the column "name".
inline void AddByteFolderNameRows()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("blanks") << QByteArray(" a  folder with blanks ");
    QTest::newRow("quotes") << QByteArray("it's \"quoted\"");
    QTest::newRow("Latin-1 byte") << QByteArray("caf\xE9");
    QTest::newRow("0xFF byte") << QByteArray("x\xFFy");
    QTest::newRow("250 bytes") << QByteArray(249, 'n') + '\xE9';
}

// pictures/readers/WideNames.h: Windows' UTF-16 file names as the game's byte strings and back.
#pragma once

#include <string>

// Windows names files in UTF-16, which may hold a surrogate without its pair; the game keeps a
// name as bytes. The bytes are the name's UTF-8, with such a lone surrogate written as its
// three-byte form (WTF-8), so every name the system gives comes back to it unchanged. Bytes
// that are not of that form (none of the system's names) are taken as U+FFFD each.
std::string NarrowName(const std::u16string& wide);
std::u16string WideName(const std::string& narrow);

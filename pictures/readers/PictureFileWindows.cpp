// pictures/readers/PictureFileWindows.cpp: picture files and the pictures folder on Windows, opened by
// their UTF-16 names.
#include "pictures/readers/PictureFile.h"

#include "pictures/readers/PictureError.h"
#include "pictures/readers/WideNames.h"

#include <algorithm>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {

const wchar_t* Wide(const std::u16string& name) { return reinterpret_cast<const wchar_t*>(name.c_str()); }

}   // namespace

PictureFile::PictureFile(const std::string& path)
{
    // Only a file on disk: a device name (CON, NUL, COM1, ...) or a pipe opens as something
    // else and is refused.
    const HANDLE handle =
        ::CreateFileW(Wide(WideName(path)), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    LARGE_INTEGER size{};
    if (handle == INVALID_HANDLE_VALUE || ::GetFileType(handle) != FILE_TYPE_DISK || !::GetFileSizeEx(handle, &size)) {
        if (handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle);
        throw PictureError("Cannot open file " + path);
    }
    fd_ = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd_ < 0) {
        ::CloseHandle(handle);
        throw PictureError("Cannot open file " + path);
    }
    size_ = std::uint64_t(size.QuadPart);
}

PictureFile::~PictureFile()
{
    if (stream_)
        std::fclose(stream_);   // closes fd_ and its handle as well
    else
        ::_close(fd_);
}

std::size_t PictureFile::ReadFromFile(std::uint64_t offset, unsigned char* out, std::size_t length) const
{
    const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd_));
    std::size_t done = 0;
    while (done < length) {
        OVERLAPPED at{};
        const std::uint64_t position = offset + done;
        at.Offset = DWORD(position);
        at.OffsetHigh = DWORD(position >> 32);
        const DWORD ask = DWORD(std::min<std::size_t>(length - done, 1u << 30));
        DWORD got = 0;
        if (!::ReadFile(handle, out + done, ask, &got, &at) || got == 0)
            break;   // the end, or a file that shrank or failed while being read
        done += got;
    }
    return done;
}

std::FILE* PictureFile::Stream()
{
    if (!stream_) {
        // ReadFile at an offset moves the file's position, which pread leaves alone.
        ::_lseeki64(fd_, 0, SEEK_SET);
        stream_ = ::_fdopen(fd_, "rb");
        if (!stream_)
            throw PictureError("Cannot open file");
    }
    return stream_;
}

std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAW entry;
    const HANDLE listing = ::FindFirstFileW(Wide(WideName(folder + "\\*")), &entry);
    if (listing == INVALID_HANDLE_VALUE)
        return names;
    do
        names.push_back(NarrowName(reinterpret_cast<const char16_t*>(entry.cFileName)));
    while (::FindNextFileW(listing, &entry));
    ::FindClose(listing);
    return names;
}

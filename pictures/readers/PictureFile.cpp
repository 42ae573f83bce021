// pictures/readers/PictureFile.cpp: reading a picture file, whole when it is small; the system's side is in
// PictureFilePosix.cpp and PictureFileWindows.cpp, chosen by pictures/readers/Readers.cmake.
#include "pictures/readers/PictureFile.h"

#include "pictures/readers/PictureError.h"

#include <algorithm>

std::size_t PictureFile::ReadSome(std::uint64_t offset, void* into, std::size_t length) const
{
    auto* out = static_cast<unsigned char*>(into);
    if (size_ > WholeFileLimit)
        return ReadFromFile(offset, out, length);
    if (!wholeRead_) {
        whole_.resize(std::size_t(size_));
        whole_.resize(ReadFromFile(0, whole_.data(), whole_.size()));   // less if it shrank meanwhile
        wholeRead_ = true;
    }
    if (offset >= whole_.size())
        return 0;
    const std::size_t done = std::min(length, std::size_t(whole_.size() - offset));
    std::copy_n(whole_.data() + offset, done, out);
    return done;
}

void PictureFile::ReadAt(std::uint64_t offset, void* into, std::size_t length) const
{
    if (ReadSome(offset, into, length) != length)
        throw PictureError("Bitmap image is not valid");
}

// pictures/PictureFile.cpp: opening a picture file for reading, refusing anything but a regular file.
#include "pictures/PictureFile.h"

#include "pictures/PictureError.h"

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

PictureFile::PictureFile(const std::string& path)
{
    // O_NONBLOCK keeps the open of a named pipe without a writer from waiting for one.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd_ >= 0)
            ::close(fd_);
        throw PictureError("Cannot open file " + path);
    }
    size_ = std::uint64_t(st.st_size);
}

PictureFile::~PictureFile()
{
    if (stream_)
        std::fclose(stream_);   // closes fd_ as well
    else
        ::close(fd_);
}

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

std::size_t PictureFile::ReadFromFile(std::uint64_t offset, unsigned char* out, std::size_t length) const
{
    std::size_t done = 0;
    while (done < length) {
        const ssize_t got = ::pread(fd_, out + done, length - done, off_t(offset + done));
        if (got <= 0)
            break;   // the end, or a file that shrank or failed while being read
        done += std::size_t(got);
    }
    return done;
}

void PictureFile::ReadAt(std::uint64_t offset, void* into, std::size_t length) const
{
    if (ReadSome(offset, into, length) != length)
        throw PictureError("Bitmap image is not valid");
}

std::FILE* PictureFile::Stream()
{
    if (!stream_) {
        stream_ = ::fdopen(fd_, "rb");
        if (!stream_)
            throw PictureError("Cannot open file");
    }
    return stream_;
}

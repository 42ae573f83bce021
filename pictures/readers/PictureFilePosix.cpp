// pictures/readers/PictureFilePosix.cpp: picture files and the pictures folder on POSIX systems, where
// a name is its bytes.
#include "pictures/readers/PictureFile.h"

#include "pictures/readers/PictureError.h"

#include <dirent.h>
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

std::FILE* PictureFile::Stream()
{
    if (!stream_) {
        stream_ = ::fdopen(fd_, "rb");
        if (!stream_)
            throw PictureError("Cannot open file");
    }
    return stream_;
}

std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* listing = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(listing))
            names.emplace_back(entry->d_name);
        ::closedir(listing);
    }
    return names;
}

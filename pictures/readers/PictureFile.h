// pictures/readers/PictureFile.h: opening a picture file for reading, refusing anything but a regular file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class PictureFile {
public:
    // Throws PictureError("Cannot open file <path>") when the path names no readable regular
    // file. A named pipe or a device under a picture's name is refused without blocking.
    explicit PictureFile(const std::string& path);
    ~PictureFile();
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    std::uint64_t Size() const { return size_; }

    // Reads exactly length bytes at offset; throws PictureError("Bitmap image is not valid")
    // when the file ends first.
    void ReadAt(std::uint64_t offset, void* into, std::size_t length) const;

    // Reads up to length bytes at offset; returns how many were read, 0 at the end. A file of
    // up to WholeFileLimit bytes is read whole at the first call, in one system call, and
    // later calls are served from that copy.
    std::size_t ReadSome(std::uint64_t offset, void* into, std::size_t length) const;
    static constexpr std::uint64_t WholeFileLimit = 1 << 20;

    // A stdio stream over the file, positioned at its start, owned by this object.
    std::FILE* Stream();

private:
    std::size_t ReadFromFile(std::uint64_t offset, unsigned char* into, std::size_t length) const;

    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::FILE* stream_ = nullptr;
    mutable std::vector<unsigned char> whole_;
    mutable bool wholeRead_ = false;
};

// The names in a folder, every entry "." and ".." included, as the system lists them; none when
// it cannot be read.
std::vector<std::string> FolderNames(const std::string& folder);

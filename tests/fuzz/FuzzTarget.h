// tests/fuzz/FuzzTarget.h: hands each fuzz input to a reader as a file, since the readers
// take paths. The file lives in memory and is rewritten for every input.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

inline std::string FuzzInputFile(const std::uint8_t* data, std::size_t size)
{
    static const int fd = ::memfd_create("fuzz-input", 0);
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != ssize_t(size))
        __builtin_trap();
    return "/proc/self/fd/" + std::to_string(fd);
}

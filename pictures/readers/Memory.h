// pictures/readers/Memory.h: how much memory the machine lets this process have, one source per platform
// (MemoryLinux.cpp, MemoryWindows.cpp, MemoryWeb.cpp, chosen by pictures/readers/Readers.cmake).
#pragma once

#include <cstdint>
#include <string>

// What bounds the memory one picture may take, as this process finds it. Unlimited where there
// is no bound.
struct MemoryBounds {
    static constexpr std::uint64_t Unlimited = ~std::uint64_t(0);
    std::uint64_t physical = Unlimited;            // the machine's physical memory
    std::uint64_t cgroupLimit = Unlimited;         // the memory limit of the process's own cgroup (Windows: job)
    std::uint64_t resident = 0;                    // the process's resident memory, charged to that cgroup
    std::uint64_t addressSpaceLimit = Unlimited;   // RLIMIT_AS (Windows: the user address space)
    std::uint64_t mapped = 0;                      // the address space the process maps already
};

// Reads the bounds from the system. On Linux: physical memory and RLIMIT_AS from the system, the
// rest from /proc/self/status, /proc/self/cgroup, /proc/self/mountinfo and the cgroup's own
// memory.max (cgroup v2) or memory.limit_in_bytes (v1), each path read under `root`. On Windows
// (where `root` is not used): GlobalMemoryStatusEx for the physical memory and the address space
// (its size as the limit, what is taken of it as mapped), and the job object the process runs
// in, if any, for the limit in place of a cgroup's, against the process's committed memory.
MemoryBounds ReadMemoryBounds(const std::string& root = "");

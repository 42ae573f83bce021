// pictures/readers/MemoryWindows.cpp: the memory bounds on Windows: the machine's memory status and the
// limit of the job object the process runs in, if any.
#include "pictures/readers/Memory.h"

#include <algorithm>

#include <windows.h>
#include <psapi.h>

MemoryBounds ReadMemoryBounds(const std::string&)
{
    MemoryBounds bounds;
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (::GlobalMemoryStatusEx(&status)) {
        bounds.physical = status.ullTotalPhys;
        bounds.addressSpaceLimit = status.ullTotalVirtual;
        bounds.mapped = status.ullTotalVirtual - status.ullAvailVirtual;
    }
    // A job's limits count committed memory, of this process or of the whole job; both are
    // compared with what this process has committed, the only part of it the game can know.
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION job{};
    if (::QueryInformationJobObject(nullptr, JobObjectExtendedLimitInformation, &job, sizeof job, nullptr)) {
        const DWORD flags = job.BasicLimitInformation.LimitFlags;
        if (flags & JOB_OBJECT_LIMIT_PROCESS_MEMORY)
            bounds.cgroupLimit = std::min<std::uint64_t>(bounds.cgroupLimit, job.ProcessMemoryLimit);
        if (flags & JOB_OBJECT_LIMIT_JOB_MEMORY)
            bounds.cgroupLimit = std::min<std::uint64_t>(bounds.cgroupLimit, job.JobMemoryLimit);
    }
    // The commit charge: what a job's limits count.
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters))
        bounds.resident = counters.PagefileUsage;
    return bounds;
}

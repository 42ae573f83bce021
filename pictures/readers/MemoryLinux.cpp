// pictures/readers/MemoryLinux.cpp: the memory bounds on Linux: sysconf, RLIMIT_AS, /proc and the cgroups.
#include "pictures/readers/Memory.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// A small text file (under /proc or /sys) whole; empty when it cannot be read.
std::string ReadText(const std::string& path)
{
    std::string text;
    std::FILE* in = std::fopen(path.c_str(), "re");
    if (!in)
        return text;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        text.append(buffer, got);
    std::fclose(in);
    return text;
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    return parts;
}

// A limit as the cgroup files write it: bytes in decimal, or "max" (v2) for none.
std::uint64_t LimitIn(const std::string& text)
{
    std::uint64_t value = 0;
    bool digits = false;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        if (value > (MemoryBounds::Unlimited - 9) / 10)
            return MemoryBounds::Unlimited;
        value = value * 10 + std::uint64_t(c - '0');
        digits = true;
    }
    return digits ? value : MemoryBounds::Unlimited;
}

// A "Vm...:   1234 kB" line of /proc/self/status, in bytes; 0 when it is missing.
std::uint64_t StatusBytes(const std::string& status, const std::string& field)
{
    const std::size_t at = status.find("\n" + field + ":");
    if (at == std::string::npos)
        return 0;
    std::size_t digits = status.find_first_of("0123456789", at + field.size() + 2);
    std::uint64_t kB = 0;
    for (; digits < status.size() && status[digits] >= '0' && status[digits] <= '9'; ++digits)
        kB = kB * 10 + std::uint64_t(status[digits] - '0');
    return kB * 1024;
}

// mountinfo writes blanks and other awkward bytes of a path as \ooo.
std::string Unescaped(const std::string& field)
{
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const auto octal = [&](std::size_t k) { return field[i + k] >= '0' && field[i + k] <= '7'; };
        if (field[i] == '\\' && i + 3 < field.size() && octal(1) && octal(2) && octal(3)) {
            out += char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// The memory limit of the process's own cgroup: for each hierarchy that holds the memory
// controller (v2's unified one, v1's "memory"), its mount is found in mountinfo and the
// process's cgroup path, relative to the mount's root, is looked up under the mount point.
// The smallest limit found counts.
std::uint64_t CgroupLimit(const std::string& root)
{
    struct Mount {
        std::string root, point;
        bool v2;
    };
    std::vector<Mount> mounts;
    for (const std::string& line : Split(ReadText(root + "/proc/self/mountinfo"), '\n')) {
        const std::vector<std::string> fields = Split(line, ' ');
        const auto dash = std::find(fields.begin(), fields.end(), "-");
        if (fields.size() < 5 || dash == fields.end() || fields.end() - dash < 4)
            continue;
        const std::string& type = dash[1];
        const std::vector<std::string> options = Split(dash[3], ',');
        const bool memory = std::find(options.begin(), options.end(), "memory") != options.end();
        if (type == "cgroup2" || (type == "cgroup" && memory))
            mounts.push_back({Unescaped(fields[3]), Unescaped(fields[4]), type == "cgroup2"});
    }
    std::uint64_t limit = MemoryBounds::Unlimited;
    for (const std::string& line : Split(ReadText(root + "/proc/self/cgroup"), '\n')) {
        // hierarchy-ID:controllers:path; v2's line has ID 0 and no controllers.
        const std::size_t first = line.find(':'), second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos)
            continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        const std::vector<std::string> names = Split(controllers, ',');
        const bool v2 = line.compare(0, first, "0") == 0 && controllers.empty();
        const bool v1 = std::find(names.begin(), names.end(), "memory") != names.end();
        if (!v2 && !v1)
            continue;
        for (const Mount& mount : mounts) {
            if (mount.v2 != v2)
                continue;
            std::string relative;
            if (mount.root == "/")
                relative = path;
            else if (path == mount.root || path.compare(0, mount.root.size() + 1, mount.root + "/") == 0)
                relative = path.substr(mount.root.size());
            else
                continue;   // the cgroup lies outside what this mount shows
            while (!relative.empty() && relative.back() == '/')
                relative.pop_back();
            const std::string file = root + mount.point + relative + (v2 ? "/memory.max" : "/memory.limit_in_bytes");
            const std::string text = ReadText(file);
            if (!text.empty())
                limit = std::min(limit, LimitIn(text));
        }
    }
    return limit;
}

}   // namespace

MemoryBounds ReadMemoryBounds(const std::string& root)
{
    MemoryBounds bounds;
    const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0)
        bounds.physical = std::uint64_t(pages) * std::uint64_t(pageSize);
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        bounds.addressSpaceLimit = std::uint64_t(limit.rlim_cur);
    bounds.cgroupLimit = CgroupLimit(root);
    std::string status = "\n";   // so that every field, the first too, follows a line break
    status += ReadText(root + "/proc/self/status");
    bounds.resident = StatusBytes(status, "VmRSS");
    bounds.mapped = StatusBytes(status, "VmSize");
    return bounds;
}

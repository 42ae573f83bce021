// tests/game/AllocationProbe.h: the test executable's own operator new and delete, which count
// the bytes on the heap (for a peak) and can make one large allocation fail. Include it in one
// source file of an executable only: it defines the replaceable global functions.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#ifdef _WIN32
#include <malloc.h>
#endif

namespace probe {

inline std::atomic<std::size_t> live{0};
inline std::atomic<std::size_t> peak{0};
// The next allocation of at least this many bytes throws std::bad_alloc; 0 arms nothing.
inline std::atomic<std::size_t> failFrom{0};
inline std::atomic<bool> failed{false};

// The most bytes held at once, above what was held when it was made, until it is read.
class PeakScope {
public:
    PeakScope() : base_(live.load()) { peak = base_; }
    std::size_t Bytes() const { return peak.load() - base_; }

private:
    std::size_t base_;
};

}   // namespace probe

// Counts a block taken or given back; the count never goes below zero (see delete below).
inline void CountTaken(std::size_t size)
{
    const std::size_t now = probe::live += size;
    std::size_t high = probe::peak.load();
    while (now > high && !probe::peak.compare_exchange_weak(high, now)) {}
}
inline void CountGiven(std::size_t size)
{
    std::size_t held = probe::live.load();
    while (!probe::live.compare_exchange_weak(held, held > size ? held - size : 0)) {}
}

// Never inlined, so that the compiler does not pair a block of malloc with a delete it sees.
[[gnu::noinline]] void* operator new(std::size_t size)
{
    const std::size_t threshold = probe::failFrom.load();
    if (threshold != 0 && size >= threshold && probe::failFrom.exchange(0) != 0) {
        probe::failed = true;
        throw std::bad_alloc();
    }
#ifdef _WIN32
    // A DLL (Qt's) does not see this executable's operator new and delete: it may free a block
    // of this one with its own delete, which is the C library's free, or give this delete a
    // block of its own. So the block is the C library's as it is, and its size is asked of it.
    void* block = std::malloc(size ? size : 1);
    if (!block)
        throw std::bad_alloc();
    CountTaken(size);
    return block;
#else
    // The size is kept in front of the block, so delete knows what it gives back.
    constexpr std::size_t Front = alignof(std::max_align_t);
    auto* block = static_cast<unsigned char*>(std::malloc(Front + size));
    if (!block)
        throw std::bad_alloc();
    *reinterpret_cast<std::size_t*>(block) = size;
    CountTaken(size);
    return block + Front;
#endif
}

[[gnu::noinline]] void operator delete(void* pointer) noexcept
{
    if (!pointer)
        return;
#ifdef _WIN32
    CountGiven(::_msize(pointer));
    std::free(pointer);
#else
    constexpr std::size_t Front = alignof(std::max_align_t);
    auto* block = static_cast<unsigned char*>(pointer) - Front;
    CountGiven(*reinterpret_cast<std::size_t*>(block));
    std::free(block);
#endif
}

// The array, sized and nothrow forms would reach the two above through the library's
// defaults; they are spelled out so that no library build can pair a counted block with an
// uncounted free. AddressSanitizer's runtime brings its own nothrow new, which Qt 6.11's
// QMetaType::create calls: left to it, a value that Qt Test later deletes here was never counted.
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete[](void* pointer) noexcept { operator delete(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { operator delete(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { operator delete(pointer); }

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { operator delete(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { operator delete(pointer); }

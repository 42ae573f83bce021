// pictures/readers/MemoryWeb.cpp: the memory bounds in a browser, where the program's memory is one
// WebAssembly memory that grows on demand up to a maximum: what it may still grow to is the
// room a picture has.
#include "pictures/readers/Memory.h"

#include <cstdint>

#include <emscripten/heap.h>
#include <malloc.h>
#include <unistd.h>

MemoryBounds ReadMemoryBounds(const std::string&)
{
    // The browser tells a page nothing of the machine's memory; the WebAssembly memory's
    // maximum bounds it in the way an address space does. What lies below the program break
    // (its data, its stack and the heap claimed so far) is taken, but for what the heap holds
    // free, which the next allocations take first.
    MemoryBounds bounds;
    bounds.addressSpaceLimit = emscripten_get_heap_max();
    const std::uint64_t claimed = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    const std::uint64_t free = std::uint64_t(::mallinfo().fordblks);
    bounds.mapped = claimed > free ? claimed - free : 0;
    return bounds;
}

// Counts the allocations made while gCountAllocations is set, to show that rendering allocates
// nothing. It replaces the global operator new and delete, so exactly one source file of a
// program includes it.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

// The replacement operators pair new with malloc and delete with free; the compiler cannot see
// that they belong together.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

inline std::atomic<bool> gCountAllocations{false};
inline std::atomic<long> gAllocations{0};

void* operator new(std::size_t size)
{
    if (gCountAllocations.load(std::memory_order_relaxed)) gAllocations++;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

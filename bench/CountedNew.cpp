/*
 * Replaces the program's global unaligned operator new and delete with versions over malloc and
 * free. Requests are counted, failed ones included, and between StartRecording and StopRecording
 * their sizes are kept too. CountedMalloc feeds the same counters.
 */
#include "CountedNew.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long long> allocations{0};

// A fixed store: the recorder must not allocate.
constexpr std::size_t MaxRecorded = 1 << 16;
std::size_t recorded[MaxRecorded];
std::atomic<std::size_t> recordedCount{0};
std::atomic<bool> recording{false};

void Count(std::size_t size) noexcept
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (recording.load(std::memory_order_relaxed)) {
        // The index keeps growing past the store: request 65537 gets i = 65536, is not stored, and
        // StopRecording cuts the count back to MaxRecorded.
        const std::size_t i = recordedCount.fetch_add(1, std::memory_order_relaxed);
        if (i < MaxRecorded)
            recorded[i] = size;
    }
}

void* Allocate(std::size_t size) noexcept
{
    Count(size);
    // malloc(0) may return null, which AllocateOrThrow would take for a failure, so one byte is
    // asked for; the size recorded stays 0.
    return std::malloc(size == 0 ? 1 : size);
}

void* AllocateOrThrow(std::size_t size)
{
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}

} // namespace

namespace bench {

long long Allocations() { return allocations.load(std::memory_order_relaxed); }

void* CountedMalloc(std::size_t size)
{
    Count(size);
    return std::malloc(size);
}

void StartRecording()
{
    // Reset before the flag goes up, so no size lands at an old index.
    recordedCount = 0;
    recording = true;
}

std::vector<std::size_t> StopRecording()
{
    // Stopped first, because the vector returned below allocates through the counted operator new
    // itself.
    recording = false;
    const std::size_t n = recordedCount < MaxRecorded ? recordedCount.load() : MaxRecorded;
    return std::vector<std::size_t>(recorded, recorded + n);
}

} // namespace bench

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

#pragma once
// The benchmark programs replace operator new to count heap allocations; on
// Linux that also counts those the loaded library makes. The DLL carries its
// own runtime, so on Windows its calls of malloc are sent here instead.
#include <cstddef>
#include <vector>

namespace bench {

long long Allocations();

// The sizes of the allocations made between the two calls, in order.
void StartRecording();
std::vector<std::size_t> StopRecording();

// malloc, counted and recorded like operator new.
void* CountedMalloc(std::size_t size);

} // namespace bench

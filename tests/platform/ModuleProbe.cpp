// Loaded by the tests from copies in other places.
#include <cstddef>
#include <cstring>

#include "platform/ModuleFile.h"

extern "C" __attribute__((visibility("default"))) std::size_t ProbeModuleFileName(char* buffer, std::size_t size)
{
    const std::string name = platform::ModuleFileName();
    if (size > 0) {
        // One byte is kept for the terminator: a 5-byte name with size 4 copies 3 bytes, yet 5 is
        // returned, revealing the cut.
        const std::size_t length = name.size() < size - 1 ? name.size() : size - 1;
        std::memcpy(buffer, name.data(), length);
        buffer[length] = '\0';
    }
    return name.size();
}

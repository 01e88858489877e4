#include "FuzzInput.h"

#include <cstdio>
#include <cstdlib>

namespace fuzz {

void Fail(const char* target, const std::string& what)
{
    std::fprintf(stderr, "%s: check failed: %s\n", target, what.c_str());
    std::fflush(stderr);
    std::abort();
}

} // namespace fuzz

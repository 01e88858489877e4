// A test program that crashes: under the test session it must end at once
// with a failure, never wait for a debugger with the run's pipes held.
#include <windows.h>

#include <cstdio>

int main()
{
    std::puts("crashing now");
    std::fflush(stdout);
    RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    std::puts("not crashed");
    return 0;
}

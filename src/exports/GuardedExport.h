#pragma once
// No exception may ever cross into the host, whose unsaved document would go
// with it: every export runs its body through one of these.
#include <exception>

// Runs body and gives its result, or fallback when it throws.
template <class R, class Body>
R GuardedExport(R fallback, Body&& body) noexcept
{
    try {
        return body();
    } catch (...) {
        return fallback;
    }
}

// The same, handing the message of a standard exception to onError first;
// what onError throws in turn is dropped.
template <class R, class Body, class OnError>
R GuardedExport(R fallback, Body&& body, OnError&& onError) noexcept
{
    try {
        return body();
    } catch (const std::exception& e) {
        try {
            onError(e.what());
        } catch (...) {
        }
        return fallback;
    } catch (...) {
        return fallback;
    }
}

// For the exports that give nothing back.
template <class Body>
void GuardedExport(Body&& body) noexcept
{
    try {
        body();
    } catch (...) {
    }
}

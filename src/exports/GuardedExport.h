#pragma once
// No exception may ever cross into the host, whose unsaved document would go
// with it: every export runs its body through one of these.
#include <concepts>
#include <exception>
#include <type_traits>

#include "Admission.h"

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

// A refused call gives the export's fallback, as a failing one does.
struct TRefusedAsFailed {};

struct TNoErrorRecord {
    void operator()(const char*) const {}
};

// The guard with the export's row of kAdmissions: body runs only when state
// meets every need of the row; a refused call gets refused(the need unmet)
// instead, or the fallback. What either throws gives the fallback.
template <TExport E, class R, class State, std::invocable Body, class Refused = TRefusedAsFailed,
          class OnError = TNoErrorRecord>
std::enable_if_t<!std::is_invocable_v<R>, R> AdmittedExport(State& state, R fallback, Body&& body,
                                                            Refused&& refused = {}, OnError&& onError = {}) noexcept
{
    return GuardedExport(
        fallback,
        [&]() -> R {
            if (const std::uint8_t unmet = FirstUnmetNeed(NeedsOf(E), state)) {
                if constexpr (std::is_same_v<std::remove_cvref_t<Refused>, TRefusedAsFailed>)
                    return fallback;
                else
                    return refused(static_cast<TNeed>(unmet));
            }
            return body();
        },
        onError);
}

// The same for the exports that give nothing back.
template <TExport E, class State, std::invocable Body, class Refused = TRefusedAsFailed>
void AdmittedExport(State& state, Body&& body, Refused&& refused = {}) noexcept
{
    GuardedExport([&] {
        if (const std::uint8_t unmet = FirstUnmetNeed(NeedsOf(E), state)) {
            if constexpr (!std::is_same_v<std::remove_cvref_t<Refused>, TRefusedAsFailed>)
                refused(static_cast<TNeed>(unmet));
            return;
        }
        body();
    });
}

// Measurement texts against the C library doing the nearest equivalent work,
// with heap allocations per call counted by a replaced operator new
// (CountedNew.cpp).
#include "Bench.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CountedNew.h"
#include "frame/Measure.h"

namespace {

// Texts as the host hands them in.
const char* const HostTexts[] = {"1.5\"", "3.81 cm", "Left", "0.125", "-1.5", "15840 pt"};
constexpr int TextCount = sizeof HostTexts / sizeof HostTexts[0];

// The values those texts stand for.
const double Values[] = {1.5, 3.81, 0.125, -1.5, 15840, 70};
constexpr int ValueCount = sizeof Values / sizeof Values[0];

// Runs the loop body over a batch of calls and reports allocations and
// calls per second for single calls.
template <typename TBatch>
void RunBatches(benchmark::State& state, int callsPerBatch, TBatch batch)
{
    const long long before = bench::Allocations();
    for (auto _ : state) {
        batch();
    }
    const long long allocations = bench::Allocations() - before;
    const double calls = static_cast<double>(state.iterations()) * callsPerBatch;
    state.SetItemsProcessed(static_cast<std::int64_t>(calls));
    state.counters["allocs_per_call"] = benchmark::Counter(static_cast<double>(allocations) / calls);
}

void BM_ParseNumber(benchmark::State& state)
{
    RunBatches(state, TextCount, [] {
        for (const char* text : HostTexts) {
            benchmark::DoNotOptimize(ParseNumber(text));
        }
    });
}
BENCHMARK(BM_ParseNumber);

void BM_ParseNumberBaselineStrtod(benchmark::State& state)
{
    RunBatches(state, TextCount, [] {
        for (const char* text : HostTexts) {
            char* end = nullptr;
            benchmark::DoNotOptimize(std::strtod(text, &end));
            benchmark::DoNotOptimize(end);
        }
    });
}
BENCHMARK(BM_ParseNumberBaselineStrtod);

void BM_FormatNumber(benchmark::State& state)
{
    RunBatches(state, ValueCount, [] {
        for (const double value : Values) {
            TShortString text = FormatNumber(value, 6, 2, 255);
            benchmark::DoNotOptimize(text);
        }
    });
}
BENCHMARK(BM_FormatNumber);

void BM_FormatNumberBaselineSnprintf(benchmark::State& state)
{
    RunBatches(state, ValueCount, [] {
        for (const double value : Values) {
            char text[256];
            std::snprintf(text, sizeof text, "%6.2f", value);
            benchmark::DoNotOptimize(text);
        }
    });
}
BENCHMARK(BM_FormatNumberBaselineSnprintf);

void BM_CleanMeasure(benchmark::State& state)
{
    RunBatches(state, TextCount, [] {
        for (const char* text : HostTexts) {
            TMeasureText measure = CleanMeasure(text);
            benchmark::DoNotOptimize(measure);
        }
    });
}
BENCHMARK(BM_CleanMeasure);

// The same steps with the C library: bounded copy, trim, cut at the quote
// and the blank, strtod over the whole rest, "%.2f", first 7 characters.
void CleanMeasureWithCLibrary(const char* host, char* out)
{
    char text[256];
    std::size_t length = 0;
    while (length < 255 && host[length] != '\0') {
        text[length] = host[length];
        ++length;
    }
    text[length] = '\0';
    char* rest = text;
    while (*rest == ' ') {
        ++rest;
    }
    if (char* quote = std::strchr(rest, '"')) {
        *quote = '\0';
    }
    if (char* blank = std::strchr(rest, ' ')) {
        *blank = '\0';
    }
    char* end = nullptr;
    double number = std::strtod(rest, &end);
    if (end == rest || *end != '\0') {
        number = 0;
    }
    char formatted[32];
    if (number > 0 || rest[0] == '0') {
        std::snprintf(formatted, sizeof formatted, "%.2f", number);
        rest = formatted;
    }
    const std::size_t kept = std::strlen(rest) < 7 ? std::strlen(rest) : 7;
    std::memcpy(out, rest, kept);
    out[kept] = '\0';
}

void BM_CleanMeasureBaselineCLibrary(benchmark::State& state)
{
    RunBatches(state, TextCount, [] {
        for (const char* text : HostTexts) {
            char measure[8];
            CleanMeasureWithCLibrary(text, measure);
            benchmark::DoNotOptimize(measure);
        }
    });
}
BENCHMARK(BM_CleanMeasureBaselineCLibrary);

} // namespace

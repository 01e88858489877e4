// The runner of the stand-in: grows the iteration count until a run lasts
// the minimum time, then reports that run (or the median of the repeated
// runs) per iteration, with the counters of the median run.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "MiniBench.h"

namespace benchmark::internal {

namespace {

struct TEntry {
    const char* Name;
    Function Run;
};

std::vector<TEntry>& Registry()
{
    static std::vector<TEntry> entries;
    return entries;
}

struct TResult {
    IterationCount Iterations = 0;
    double Seconds = 0;
    std::int64_t Items = 0;
    std::map<std::string, Counter> Counters;
    std::string Error;
};

TResult RunOnce(Function function, IterationCount iterations)
{
    State state(iterations);
    function(state);
    return {state.iterations(), state.Seconds(), state.Items(), state.counters, state.Error()};
}

TResult RunForAtLeast(Function function, double minSeconds)
{
    IterationCount iterations = 1;
    for (;;) {
        TResult result = RunOnce(function, iterations);
        if (!result.Error.empty() || result.Seconds >= minSeconds || iterations >= 1000000000)
            return result;
        // As the library does: aim past the minimum, grow at most tenfold.
        const double factor = result.Seconds > 0 ? minSeconds * 1.4 / result.Seconds : 10;
        iterations = std::max<IterationCount>(iterations + 1,
                                              static_cast<IterationCount>(iterations * std::min(factor, 10.0)));
    }
}

void Print(const std::string& name, const TResult& r)
{
    if (!r.Error.empty()) {
        std::printf("%-44s ERROR OCCURRED: '%s'\n", name.c_str(), r.Error.c_str());
        return;
    }
    const double perIteration = r.Iterations ? r.Seconds / static_cast<double>(r.Iterations) : 0;
    std::printf("%-44s %13.0f ns %12lld", name.c_str(), perIteration * 1e9, static_cast<long long>(r.Iterations));
    if (r.Items > 0 && r.Seconds > 0)
        std::printf(" items_per_second=%.6gM/s", static_cast<double>(r.Items) / r.Seconds / 1e6);
    for (const auto& [key, counter] : r.Counters)
        std::printf(" %s=%g", key.c_str(), counter.value);
    std::printf("\n");
    std::fflush(stdout);
}

// "0.01" or "0.01s", as the library's flag takes it.
double Seconds(const char* text)
{
    return std::strtod(text, nullptr);
}

} // namespace

int Register(const char* name, Function function)
{
    Registry().push_back({name, function});
    return 0;
}

} // namespace benchmark::internal

int main(int argc, char** argv)
{
    using namespace benchmark::internal;
    double minSeconds = 0.5;
    int repetitions = 1;
    std::string filter;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&](const char* flag) -> const char* {
            const std::size_t n = std::strlen(flag);
            return arg.compare(0, n, flag) == 0 ? argv[i] + n : nullptr;
        };
        if (const char* v = value("--benchmark_min_time="))
            minSeconds = Seconds(v);
        else if (const char* v = value("--benchmark_repetitions="))
            repetitions = std::max(1, std::atoi(v));
        else if (const char* v = value("--benchmark_filter="))
            filter = v;
        else if (arg.compare(0, 12, "--benchmark_") != 0) {
            std::fprintf(stderr, "unknown argument %s\n", argv[i]);
            return 2;
        }
    }

    std::printf("self-timed runner (no Google Benchmark); wall-clock per iteration\n");
    std::printf("%-44s %16s %12s\n", "Benchmark", "Time", "Iterations");
    bool failed = false;
    for (const TEntry& entry : Registry()) {
        if (!filter.empty() && std::string(entry.Name).find(filter) == std::string::npos)
            continue;
        std::vector<TResult> runs;
        for (int r = 0; r < repetitions; ++r) {
            runs.push_back(RunForAtLeast(entry.Run, minSeconds));
            if (repetitions > 1)
                Print(entry.Name, runs.back());
            if (!runs.back().Error.empty())
                break;
        }
        failed |= !runs.back().Error.empty();
        if (repetitions == 1 || !runs.back().Error.empty()) {
            if (repetitions == 1)
                Print(entry.Name, runs.back());
            continue;
        }
        const auto perIteration = [](const TResult& r) { return r.Seconds / static_cast<double>(r.Iterations); };
        std::sort(runs.begin(), runs.end(),
                  [&](const TResult& a, const TResult& b) { return perIteration(a) < perIteration(b); });
        Print(std::string(entry.Name) + "_median", runs[runs.size() / 2]);
    }
    return failed ? 1 : 0;
}

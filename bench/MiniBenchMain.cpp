// The runner: first grows each benchmark's iteration count until a run lasts
// the minimum time, then runs the repetitions in rounds, every benchmark once
// a round, a benchmark and its baselines one after the other (in turn first
// and last), so that both see the same moments of a shared machine. Prints
// the median and the lowest time of each, per item where the benchmark
// counts items, and each benchmark's ratios to its baselines.
//   --benchmark_min_time=S       seconds a run lasts at least (default 0.5)
//   --benchmark_repetitions=N    rounds (default 9)
//   --benchmark_filter=TEXT      only benchmarks whose name contains TEXT
// Other --benchmark_ flags of Google Benchmark are accepted and ignored.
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
    std::string Name;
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

    // Per item where items are counted, else per iteration.
    double Each() const
    {
        const double n = Items > 0 ? static_cast<double>(Items) : static_cast<double>(Iterations);
        return n > 0 ? Seconds / n : 0;
    }
};

TResult RunOnce(const Function& function, IterationCount iterations)
{
    State state(iterations);
    function(state);
    return {state.iterations(), state.Seconds(), state.Items(), state.counters, state.Error()};
}

IterationCount Calibrate(const Function& function, double minSeconds, std::string& error)
{
    IterationCount iterations = 1;
    for (;;) {
        const TResult result = RunOnce(function, iterations);
        if (!result.Error.empty()) {
            error = result.Error;
            return iterations;
        }
        if (result.Seconds >= minSeconds || iterations >= 1000000000)
            return iterations;
        // As the library does: aim past the minimum, grow at most tenfold.
        const double factor = result.Seconds > 0 ? minSeconds * 1.4 / result.Seconds : 10;
        iterations =
            std::max<IterationCount>(iterations + 1, static_cast<IterationCount>(iterations * std::min(factor, 10.0)));
    }
}

// BM_XBaselineY/Case is a baseline of BM_X/Case.
std::string ProductOf(const std::string& name)
{
    const std::size_t at = name.find("Baseline");
    if (at == std::string::npos)
        return {};
    const std::size_t slash = name.find('/', at);
    return name.substr(0, at) + (slash == std::string::npos ? "" : name.substr(slash));
}

std::string Duration(double seconds)
{
    char text[32];
    const double ns = seconds * 1e9;
    if (ns < 1e4)
        std::snprintf(text, sizeof text, "%.1f ns", ns);
    else if (ns < 1e7)
        std::snprintf(text, sizeof text, "%.2f us", ns / 1e3);
    else
        std::snprintf(text, sizeof text, "%.2f ms", ns / 1e6);
    return text;
}

struct TSeries {
    const TEntry* Entry = nullptr;
    IterationCount Iterations = 0;
    std::vector<TResult> Runs;
    std::string Error;

    // Sorted by time: the median is the middle run (the upper middle one
    // for an even count), the lowest the first.
    void Sort()
    {
        std::sort(Runs.begin(), Runs.end(), [](const TResult& a, const TResult& b) { return a.Each() < b.Each(); });
    }
    const TResult& Median() const { return Runs[Runs.size() / 2]; }
    const TResult& Lowest() const { return Runs.front(); }
};

} // namespace

int Register(const char* name, Function function)
{
    Registry().push_back({name, std::move(function)});
    return 0;
}

} // namespace benchmark::internal

int main(int argc, char** argv)
{
    using namespace benchmark::internal;
    double minSeconds = 0.5;
    int repetitions = 9;
    std::string filter;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&](const char* flag) -> const char* {
            const std::size_t n = std::strlen(flag);
            return arg.compare(0, n, flag) == 0 ? argv[i] + n : nullptr;
        };
        if (const char* v = value("--benchmark_min_time="))
            minSeconds = std::strtod(v, nullptr); // "0.2" or "0.2s"
        else if (const char* v = value("--benchmark_repetitions="))
            repetitions = std::max(1, std::atoi(v));
        else if (const char* v = value("--benchmark_filter="))
            filter = v;
        else if (arg.compare(0, 12, "--benchmark_") != 0) {
            std::fprintf(stderr, "unknown argument %s\n", argv[i]);
            return 2;
        }
    }

    std::vector<TSeries> series;
    for (const TEntry& entry : Registry()) {
        if (filter.empty() || entry.Name.find(filter) != std::string::npos)
            series.emplace_back().Entry = &entry;
    }
    // Each group is a benchmark followed by its baselines, in the order of
    // registration; a baseline without its benchmark is a group of its own.
    std::vector<std::vector<std::size_t>> groups;
    for (std::size_t i = 0; i < series.size(); ++i) {
        const std::string product = ProductOf(series[i].Entry->Name);
        bool placed = false;
        for (auto& group : groups) {
            if (!product.empty() && series[group.front()].Entry->Name == product) {
                group.push_back(i);
                placed = true;
                break;
            }
        }
        if (!placed)
            groups.push_back({i});
    }

    std::printf("self-timed runner: %d rounds of runs of at least %.3g s, each benchmark beside its baselines "
                "in turn; wall clock\n",
                repetitions, minSeconds);
    std::fflush(stdout);
    for (TSeries& s : series)
        s.Iterations = Calibrate(s.Entry->Run, minSeconds, s.Error);
    for (int round = 0; round < repetitions; ++round) {
        for (const auto& group : groups) {
            for (std::size_t k = 0; k < group.size(); ++k) {
                TSeries& s = series[group[round % 2 == 0 ? k : group.size() - 1 - k]];
                if (!s.Error.empty())
                    continue;
                s.Runs.push_back(RunOnce(s.Entry->Run, s.Iterations));
                if (!s.Runs.back().Error.empty())
                    s.Error = s.Runs.back().Error;
            }
        }
    }

    std::printf("%-48s %12s %12s %5s %11s\n", "Benchmark", "median", "lowest", "per", "iterations");
    bool failed = false;
    for (const auto& group : groups) {
        for (std::size_t k = 0; k < group.size(); ++k) {
            TSeries& s = series[group[k]];
            if (!s.Error.empty()) {
                std::printf("%-48s ERROR OCCURRED: '%s'\n", s.Entry->Name.c_str(), s.Error.c_str());
                failed = true;
                continue;
            }
            s.Sort();
            const TResult& median = s.Median();
            std::printf("%-48s %12s %12s %5s %11lld", s.Entry->Name.c_str(), Duration(median.Each()).c_str(),
                        Duration(s.Lowest().Each()).c_str(), median.Items > 0 ? "item" : "iter",
                        static_cast<long long>(s.Iterations));
            for (const auto& [key, counter] : median.Counters)
                std::printf(" %s=%g", key.c_str(), counter.value);
            std::printf("\n");
        }
        const TSeries& product = series[group.front()];
        for (std::size_t k = 1; k < group.size(); ++k) {
            const TSeries& baseline = series[group[k]];
            if (product.Error.empty() && baseline.Error.empty() && ProductOf(product.Entry->Name).empty())
                std::printf("  ratio to %s: median %.3f, lowest %.3f\n", baseline.Entry->Name.c_str(),
                            product.Median().Each() / baseline.Median().Each(),
                            product.Lowest().Each() / baseline.Lowest().Each());
        }
    }
    std::fflush(stdout);
    return failed ? 1 : 0;
}

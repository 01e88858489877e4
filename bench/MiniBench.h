#pragma once
// The benchmarks' own timing loop, with the interface of the part of Google
// Benchmark that they use. Google Benchmark runs the repetitions of one
// benchmark one after another (or, interleaved, in a random order), so a
// benchmark and its baseline are measured at different moments of a shared
// machine; this runner runs them side by side, round by round (see
// MiniBenchMain.cpp). Times are wall-clock from a steady clock.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace benchmark {

using IterationCount = std::int64_t;

struct Counter {
    Counter(double v = 0) : value(v) {}
    double value;
};

class State {
public:
    explicit State(IterationCount iterations) : max_(iterations) {}

    struct __attribute__((unused)) Value {};
    class Iterator {
    public:
        Iterator(State* state, IterationCount left) : state_(state), left_(left) {}
        Value operator*() const { return {}; }
        Iterator& operator++()
        {
            --left_;
            return *this;
        }
        bool operator!=(const Iterator&)
        {
            if (left_ > 0)
                return true;
            state_->Stop();
            return false;
        }

    private:
        State* state_;
        IterationCount left_;
    };

    Iterator begin()
    {
        Start();
        return Iterator(this, max_);
    }
    Iterator end() { return Iterator(this, 0); }

    IterationCount iterations() const { return done_ ? max_ : 0; }
    void SetItemsProcessed(std::int64_t items) { items_ = items; }
    void PauseTiming() { elapsed_ += Clock::now() - started_; }
    void ResumeTiming() { started_ = Clock::now(); }
    void SkipWithError(const char* message) { error_ = message ? message : "error"; }

    std::map<std::string, Counter> counters;

    // For the runner.
    double Seconds() const { return std::chrono::duration<double>(elapsed_).count(); }
    std::int64_t Items() const { return items_; }
    const std::string& Error() const { return error_; }

private:
    using Clock = std::chrono::steady_clock;
    void Start()
    {
        elapsed_ = Clock::duration::zero();
        started_ = Clock::now();
    }
    void Stop()
    {
        elapsed_ += Clock::now() - started_;
        done_ = true;
    }

    IterationCount max_;
    Clock::time_point started_{};
    Clock::duration elapsed_{};
    std::int64_t items_ = 0;
    bool done_ = false;
    std::string error_;
};

template <class T>
inline void DoNotOptimize(T& value)
{
    asm volatile("" : "+m"(value) : : "memory");
}

template <class T>
inline void DoNotOptimize(const T& value)
{
    asm volatile("" : : "m"(value) : "memory");
}

inline void ClobberMemory() { asm volatile("" : : : "memory"); }

namespace internal {
using Function = std::function<void(State&)>;
int Register(const char* name, Function function);
} // namespace internal

} // namespace benchmark

// A benchmark named BM_XBaselineY (or BM_XBaselineY/Case) is the baseline of
// BM_X (or BM_X/Case): the runner alternates the two and prints their ratio.
#define ZEMTAR_MINI_CONCAT2(a, b) a##b
#define ZEMTAR_MINI_CONCAT(a, b) ZEMTAR_MINI_CONCAT2(a, b)
#define BENCHMARK(function)                                                                                            \
    [[maybe_unused]] static const int ZEMTAR_MINI_CONCAT(miniBenchRegistered, __LINE__) =                              \
        ::benchmark::internal::Register(#function, function)
// As in Google Benchmark: function(state, arguments...), named function/name.
#define BENCHMARK_CAPTURE(function, name, ...)                                                                         \
    [[maybe_unused]] static const int ZEMTAR_MINI_CONCAT(miniBenchRegistered, __LINE__) =                              \
        ::benchmark::internal::Register(#function "/" #name,                                                           \
                                        [](::benchmark::State& state) { function(state, __VA_ARGS__); })

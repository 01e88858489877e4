#pragma once
// A self-timed stand-in for the part of Google Benchmark that the benchmarks
// use, for builds without the library: Debian ships neither a MinGW build of
// it nor its source. Same sources, same flags (--benchmark_min_time,
// --benchmark_repetitions, --benchmark_filter as a plain substring); times
// are wall-clock from a steady clock.
#include <chrono>
#include <cstdint>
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
using Function = void (*)(State&);
int Register(const char* name, Function function);
} // namespace internal

} // namespace benchmark

#define ZEMTAR_MINI_CONCAT2(a, b) a##b
#define ZEMTAR_MINI_CONCAT(a, b) ZEMTAR_MINI_CONCAT2(a, b)
#define BENCHMARK(function)                                                                               \
    [[maybe_unused]] static const int ZEMTAR_MINI_CONCAT(miniBenchRegistered, __LINE__) =                 \
        ::benchmark::internal::Register(#function, function)

// Measurement texts against the C library doing the same work, on four
// classes of input each:
//   Host     the six texts the host hands in (or the values they stand for);
//   Varied   measures of 0.01 to 20000 with 0 to 6 decimals, some negative;
//   Large    magnitudes of 1e6 to 1e35 (from 1e36 on FormatNumber writes
//            the scientific form, snprintf still every digit);
//   Small    magnitudes of 1e-12 to 0.1, and a few near the smallest double;
// the last three also as classes of 10^5 distinct values each (...Distinct).
// ParseNumber and strtod get clean numbers that both read whole (checked
// before the run); texts with units go through CleanMeasure, beside the same
// steps done with strtod and snprintf. Each batch is timed whole and the
// times are per call; heap allocations per call are counted by a replaced
// operator new (CountedNew.cpp).
#include "Bench.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "CLibraryMeasure.h"
#include "CountedNew.h"
#include "frame/Measure.h"

namespace {

struct TInputs {
    std::vector<double> Values;
    std::vector<std::string> Numbers; // clean numbers, read whole by both
    std::vector<std::string> HostTexts; // as a host hands measures in
};

std::string Printed(const char* format, double value, int decimals = 0)
{
    char text[64];
    std::snprintf(text, sizeof text, format, decimals, value);
    return text;
}

// A magnitude of 10^low to 10^high, spread evenly over the exponents.
double Magnitude(std::mt19937& random, double low, double high)
{
    return std::pow(10.0, std::uniform_real_distribution<double>(low, high)(random));
}

TInputs HostInputs()
{
    TInputs in;
    in.Values = {1.5, 3.81, 0.125, -1.5, 15840, 70};
    in.Numbers = {"1.5", "3.81", "0.125", "-1.5", "15840", "70"};
    in.HostTexts = {"1.5\"", "3.81 cm", "Left", "0.125", "-1.5", "15840 pt"};
    return in;
}

// count values, distinct where asked (a repeated value is drawn again).
TInputs VariedInputs(int count = 60, bool distinct = false)
{
    static const char* const Units[] = {" cm", "\"", " pt", " pi", "", " mm"};
    static const char* const Words[] = {"Auto", "Left", "Center", "Top", "Bottom", "Inside"};
    std::mt19937 random(18);
    std::set<double> seen;
    TInputs in;
    for (int i = 0; i < count;) {
        int decimals = static_cast<int>(random() % 5);
        const double magnitude = Magnitude(random, -2, 4.3);
        if (magnitude < 1)
            decimals += 2;
        const double scale = std::pow(10.0, decimals);
        double value = std::round(magnitude * scale) / scale;
        if (random() % 5 == 0)
            value = -value;
        if (distinct && !seen.insert(value).second)
            continue;
        const std::string number = Printed("%.*f", value, decimals);
        in.Values.push_back(value);
        in.Numbers.push_back(number);
        in.HostTexts.push_back(i % 6 == 5 ? std::string(Words[i / 6 % 6]) : number + Units[i % 6]);
        ++i;
    }
    return in;
}

// Magnitudes given to 17 significant digits, signs mixed.
TInputs SpreadInputs(double low, double high, std::vector<double> extra, int count = 60)
{
    static const char* const Units[] = {" pt", " cm", "\""};
    std::mt19937 random(static_cast<unsigned>(low + 400));
    std::vector<double> values;
    std::set<double> seen;
    while (static_cast<int>(values.size()) < count)
        if (const double value = Magnitude(random, low, high) * (random() % 4 == 0 ? -1 : 1); seen.insert(value).second)
            values.push_back(value);
    values.insert(values.end(), extra.begin(), extra.end());
    TInputs in;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string number = Printed("%.*g", values[i], 17);
        in.Values.push_back(std::strtod(number.c_str(), nullptr));
        in.Numbers.push_back(number);
        in.HostTexts.push_back(number + Units[i % 3]);
    }
    return in;
}

const TInputs Host = HostInputs();
const TInputs Varied = VariedInputs();
const TInputs Large = SpreadInputs(6, 35.9, {});
const TInputs Small = SpreadInputs(-12, -1, {1e-300, -2.5e-310, 4.9e-324, 1e-100});
// The same classes with 10^5 distinct values each: no value comes twice, so
// no branch or cache learns the set.
constexpr int kDistinct = 100000;
const TInputs VariedDistinct = VariedInputs(kDistinct, true);
const TInputs LargeDistinct = SpreadInputs(6, 35.9, {}, kDistinct);
const TInputs SmallDistinct = SpreadInputs(-12, -1, {}, kDistinct);

// Runs the loop body over a batch of calls and reports allocations and
// calls processed, so that times are per call.
template <typename TBatch>
void RunBatches(benchmark::State& state, std::size_t callsPerBatch, TBatch batch)
{
    const long long before = bench::Allocations();
    for (auto _ : state) {
        batch();
    }
    const long long allocations = bench::Allocations() - before;
    const double calls = static_cast<double>(state.iterations()) * static_cast<double>(callsPerBatch);
    state.SetItemsProcessed(static_cast<std::int64_t>(calls));
    state.counters["allocs_per_call"] = benchmark::Counter(static_cast<double>(allocations) / calls);
}

// The pair only compares the same work while both read every text whole
// and agree on its value.
bool BothReadWhole(const TInputs& in)
{
    for (const std::string& text : in.Numbers) {
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        if (*end != '\0' || value != ParseNumber(text) || value == 0)
            return false;
    }
    return true;
}

void BM_ParseNumber(benchmark::State& state, const TInputs* in)
{
    if (!BothReadWhole(*in)) {
        state.SkipWithError("a text that ParseNumber and strtod do not both read whole");
        return;
    }
    std::vector<const char*> texts;
    for (const std::string& text : in->Numbers)
        texts.push_back(text.c_str());
    RunBatches(state, texts.size(), [&] {
        for (const char* text : texts) {
            benchmark::DoNotOptimize(ParseNumber(text));
        }
    });
}

void BM_ParseNumberBaselineStrtod(benchmark::State& state, const TInputs* in)
{
    std::vector<const char*> texts;
    for (const std::string& text : in->Numbers)
        texts.push_back(text.c_str());
    RunBatches(state, texts.size(), [&] {
        for (const char* text : texts) {
            char* end = nullptr;
            benchmark::DoNotOptimize(std::strtod(text, &end));
            benchmark::DoNotOptimize(end);
        }
    });
}

BENCHMARK_CAPTURE(BM_ParseNumber, Host, &Host);
BENCHMARK_CAPTURE(BM_ParseNumberBaselineStrtod, Host, &Host);
BENCHMARK_CAPTURE(BM_ParseNumber, Varied, &Varied);
BENCHMARK_CAPTURE(BM_ParseNumberBaselineStrtod, Varied, &Varied);
BENCHMARK_CAPTURE(BM_ParseNumber, Large, &Large);
BENCHMARK_CAPTURE(BM_ParseNumberBaselineStrtod, Large, &Large);
BENCHMARK_CAPTURE(BM_ParseNumber, Small, &Small);
BENCHMARK_CAPTURE(BM_ParseNumberBaselineStrtod, Small, &Small);
BENCHMARK_CAPTURE(BM_ParseNumber, VariedDistinct, &VariedDistinct);
BENCHMARK_CAPTURE(BM_ParseNumberBaselineStrtod, VariedDistinct, &VariedDistinct);
BENCHMARK_CAPTURE(BM_ParseNumber, LargeDistinct, &LargeDistinct);
BENCHMARK_CAPTURE(BM_ParseNumberBaselineStrtod, LargeDistinct, &LargeDistinct);
BENCHMARK_CAPTURE(BM_ParseNumber, SmallDistinct, &SmallDistinct);
BENCHMARK_CAPTURE(BM_ParseNumberBaselineStrtod, SmallDistinct, &SmallDistinct);

void BM_FormatNumber(benchmark::State& state, const TInputs* in)
{
    RunBatches(state, in->Values.size(), [in] {
        for (const double value : in->Values) {
            TShortString text = FormatNumber(value, 6, 2, 255);
            benchmark::DoNotOptimize(text);
        }
    });
}

void BM_FormatNumberBaselineSnprintf(benchmark::State& state, const TInputs* in)
{
    RunBatches(state, in->Values.size(), [in] {
        for (const double value : in->Values) {
            char text[256];
            std::snprintf(text, sizeof text, "%6.2f", value);
            benchmark::DoNotOptimize(text);
        }
    });
}

BENCHMARK_CAPTURE(BM_FormatNumber, Host, &Host);
BENCHMARK_CAPTURE(BM_FormatNumberBaselineSnprintf, Host, &Host);
BENCHMARK_CAPTURE(BM_FormatNumber, Varied, &Varied);
BENCHMARK_CAPTURE(BM_FormatNumberBaselineSnprintf, Varied, &Varied);
BENCHMARK_CAPTURE(BM_FormatNumber, Large, &Large);
BENCHMARK_CAPTURE(BM_FormatNumberBaselineSnprintf, Large, &Large);
BENCHMARK_CAPTURE(BM_FormatNumber, Small, &Small);
BENCHMARK_CAPTURE(BM_FormatNumberBaselineSnprintf, Small, &Small);
BENCHMARK_CAPTURE(BM_FormatNumber, VariedDistinct, &VariedDistinct);
BENCHMARK_CAPTURE(BM_FormatNumberBaselineSnprintf, VariedDistinct, &VariedDistinct);
BENCHMARK_CAPTURE(BM_FormatNumber, LargeDistinct, &LargeDistinct);
BENCHMARK_CAPTURE(BM_FormatNumberBaselineSnprintf, LargeDistinct, &LargeDistinct);
BENCHMARK_CAPTURE(BM_FormatNumber, SmallDistinct, &SmallDistinct);
BENCHMARK_CAPTURE(BM_FormatNumberBaselineSnprintf, SmallDistinct, &SmallDistinct);

void BM_CleanMeasure(benchmark::State& state, const TInputs* in)
{
    RunBatches(state, in->HostTexts.size(), [in] {
        for (const std::string& text : in->HostTexts) {
            TMeasureText measure = CleanMeasure(text.c_str());
            benchmark::DoNotOptimize(measure);
        }
    });
}

void BM_CleanMeasureBaselineCLibrary(benchmark::State& state, const TInputs* in)
{
    RunBatches(state, in->HostTexts.size(), [in] {
        for (const std::string& text : in->HostTexts) {
            char measure[8];
            bench::CleanMeasureWithCLibrary(text.c_str(), measure);
            benchmark::DoNotOptimize(measure);
        }
    });
}

BENCHMARK_CAPTURE(BM_CleanMeasure, Host, &Host);
BENCHMARK_CAPTURE(BM_CleanMeasureBaselineCLibrary, Host, &Host);
BENCHMARK_CAPTURE(BM_CleanMeasure, Varied, &Varied);
BENCHMARK_CAPTURE(BM_CleanMeasureBaselineCLibrary, Varied, &Varied);
BENCHMARK_CAPTURE(BM_CleanMeasure, Large, &Large);
BENCHMARK_CAPTURE(BM_CleanMeasureBaselineCLibrary, Large, &Large);
BENCHMARK_CAPTURE(BM_CleanMeasure, Small, &Small);
BENCHMARK_CAPTURE(BM_CleanMeasureBaselineCLibrary, Small, &Small);
BENCHMARK_CAPTURE(BM_CleanMeasure, VariedDistinct, &VariedDistinct);
BENCHMARK_CAPTURE(BM_CleanMeasureBaselineCLibrary, VariedDistinct, &VariedDistinct);
BENCHMARK_CAPTURE(BM_CleanMeasure, LargeDistinct, &LargeDistinct);
BENCHMARK_CAPTURE(BM_CleanMeasureBaselineCLibrary, LargeDistinct, &LargeDistinct);
BENCHMARK_CAPTURE(BM_CleanMeasure, SmallDistinct, &SmallDistinct);
BENCHMARK_CAPTURE(BM_CleanMeasureBaselineCLibrary, SmallDistinct, &SmallDistinct);

} // namespace

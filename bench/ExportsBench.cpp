// The exports through the real library, loaded by path as the host loads it,
// each beside a baseline run in the same program:
//   ParamsInOut      one ODZEMTARPARAMSIN and one ODZEMTARPARAMSOUT with the
//                    dialog created, alternating between two frames that
//                    differ in every field, against the same data work done
//                    in plain C++ behind calls of the same arity through
//                    function pointers;
//   OpenRemove       WDAUTOOPEN, WDAUTOREMOVE and the dispatch that frees the
//                    forms, against as many heap allocations of the same
//                    sizes as that cycle makes;
//   ScriptedShowing  a showing in which the user opens the width editor,
//                    steps it ten times, sets it and applies, against a
//                    showing in which the user only applies.
#include "Bench.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CLibraryMeasure.h"
#include "CountedNew.h"
#include "BenchFrames.h"
#include "BenchLibrary.h"

namespace {

bench::TBenchLibrary& Library()
{
    static bench::TBenchLibrary library(&bench::CountedMalloc);
    return library;
}

using bench::CallParamsIn;
using bench::Frames;
using bench::TFrame;

void FrameIn(bench::TBenchLibrary& lib, const TFrame& frame = Frames[0]) { CallParamsIn(lib.ParamsIn, frame); }

struct TOutTexts {
    char Buffer[ZEMTAR_OUT_BUFFERS][ZEMTAR_OUT_BUFFER_SIZE];
};

void FrameOut(bench::TBenchLibrary& lib, TOutTexts& out)
{
    auto* b = out.Buffer;
    lib.ParamsOut(b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13]);
}

// Each benchmark starts from the state a host leaves after WDAUTOOPEN.
void OpenForms(bench::TBenchLibrary& lib)
{
    lib.AutoRemove();
    lib.Dispatch();
    lib.AutoOpen(0);
}

// Each pair hands in the other frame and reads it back.
void BM_ParamsInOut(benchmark::State& state)
{
    auto& lib = Library();
    OpenForms(lib);
    TOutTexts out{};
    std::size_t next = 0;
    for (auto _ : state) {
        FrameIn(lib, Frames[next]);
        FrameOut(lib, out);
        benchmark::DoNotOptimize(out);
        next ^= 1;
    }
    // The first frame's width or the second's height, whichever went last.
    const bool first = next == 1;
    if (std::strncmp(out.Buffer[first ? 2 : 4], first ? "3.81" : "0.59", ZEMTAR_OUT_BUFFER_SIZE) != 0)
        state.SkipWithError("the size did not come back");
}
BENCHMARK(BM_ParamsInOut);

// The baseline does the pair's data work in plain C++, called the same way:
// the unit's row, the six measure texts cleaned with the C library (the
// default size's text, formatted, where a rule says the size is automatic),
// the small numbers kept, and on the way out the eight numbers formatted and
// all fourteen texts copied to the host's buffers.
struct TPlainParams {
    std::int16_t Decimals = 2;
    double MinSize = 0.01;
    std::int8_t Wrap = 0, WidthRule = 0, MoveWithText = 0, LockAnchor = 0;
    std::uint8_t HeightRule = 0, HorzRel = 0, VertRel = 0;
    char Width[8] = {}, Height[8] = {}, HorzPos[8] = {}, HorzGap[8] = {}, VertPos[8] = {}, VertGap[8] = {};
} plainParams;

void ZEMTAR_API PlainIn(int16_t unitCode, int16_t wrap, int16_t widthRule, const char* width, int16_t heightRule,
                        const char* height, const char* horzPos, int16_t horzRel, const char* horzGap,
                        const char* vertPos, int16_t vertRel, const char* vertGap, int16_t moveWithText,
                        int16_t lockAnchor)
{
    struct TUnit {
        std::int16_t Decimals;
        double MinSize;
    };
    static const TUnit units[4] = {{2, 0.01}, {2, 0.02}, {1, 0.7}, {2, 0.06}};
    auto& p = plainParams;
    if (const unsigned unit = unitCode & 0xFF; unit < 4) {
        p.Decimals = units[unit].Decimals;
        p.MinSize = units[unit].MinSize;
    }
    char automatic[32];
    std::snprintf(automatic, sizeof automatic, "%5.*f", p.Decimals, p.MinSize * 100);
    p.Wrap = static_cast<std::int8_t>(wrap & 0xFF);
    p.WidthRule = static_cast<std::int8_t>(widthRule & 0xFF);
    bench::CleanMeasureWithCLibrary((widthRule & 0xFF) == 0 ? automatic : width, p.Width);
    p.HeightRule = static_cast<std::uint8_t>(heightRule & 0xFF);
    bench::CleanMeasureWithCLibrary(p.HeightRule == 0 ? automatic : height, p.Height);
    bench::CleanMeasureWithCLibrary(horzPos, p.HorzPos);
    p.HorzRel = static_cast<std::uint8_t>(horzRel & 0xFF);
    bench::CleanMeasureWithCLibrary(horzGap, p.HorzGap);
    bench::CleanMeasureWithCLibrary(vertPos, p.VertPos);
    p.VertRel = static_cast<std::uint8_t>(vertRel & 0xFF);
    bench::CleanMeasureWithCLibrary(vertGap, p.VertGap);
    p.MoveWithText = static_cast<std::int8_t>(moveWithText & 0xFF);
    p.LockAnchor = static_cast<std::int8_t>(lockAnchor & 0xFF);
}

void ZEMTAR_API PlainOut(char* wrap, char* widthRule, char* width, char* heightRule, char* height, char* horzPos,
                         char* horzRel, char* horzGap, char* vertPos, char* vertRel, char* vertGap, char* moveWithText,
                         char* lockAnchor, char* marksState)
{
    const auto& p = plainParams;
    const auto number = [](char* out, int value) { std::snprintf(out, 8, "%d", value); };
    const auto text = [](char* out, const char(&value)[8]) { std::memcpy(out, value, sizeof value); };
    number(wrap, p.Wrap);
    number(widthRule, p.WidthRule);
    text(width, p.Width);
    number(heightRule, p.HeightRule);
    text(height, p.Height);
    text(horzPos, p.HorzPos);
    number(horzRel, p.HorzRel);
    text(horzGap, p.HorzGap);
    text(vertPos, p.VertPos);
    number(vertRel, p.VertRel);
    text(vertGap, p.VertGap);
    number(moveWithText, p.MoveWithText);
    number(lockAnchor, p.LockAnchor);
    number(marksState, 0);
}

// Read back through memory each time, so the calls stay indirect.
decltype(&ODZEMTARPARAMSIN) volatile plainIn = &PlainIn;
decltype(&ODZEMTARPARAMSOUT) volatile plainOut = &PlainOut;

void BM_ParamsInOutBaselinePlainCpp(benchmark::State& state)
{
    TOutTexts out{};
    auto* b = out.Buffer;
    std::size_t next = 0;
    for (auto _ : state) {
        CallParamsIn(plainIn, Frames[next]);
        plainOut(b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13]);
        benchmark::DoNotOptimize(out);
        next ^= 1;
    }
    // The same check as the pair's.
    const bool first = next == 1;
    if (std::strncmp(out.Buffer[first ? 2 : 4], first ? "3.81" : "0.59", ZEMTAR_OUT_BUFFER_SIZE) != 0)
        state.SkipWithError("the size did not come back");
}
BENCHMARK(BM_ParamsInOutBaselinePlainCpp);

void OpenRemoveCycle(bench::TBenchLibrary& lib)
{
    lib.AutoOpen(0);
    lib.AutoRemove();
    lib.Dispatch();
}

void BM_OpenRemove(benchmark::State& state)
{
    auto& lib = Library();
    lib.AutoRemove();
    lib.Dispatch();
    const long long before = bench::Allocations();
    for (auto _ : state) {
        OpenRemoveCycle(lib);
    }
    const double cycles = static_cast<double>(state.iterations());
    state.counters["allocs_per_cycle"] =
        benchmark::Counter(static_cast<double>(bench::Allocations() - before) / cycles);
}
BENCHMARK(BM_OpenRemove);

void BM_OpenRemoveBaselineAllocations(benchmark::State& state)
{
    auto& lib = Library();
    lib.AutoRemove();
    lib.Dispatch();
    OpenRemoveCycle(lib); // the first cycle may make what later ones keep
    bench::StartRecording();
    OpenRemoveCycle(lib);
    const std::vector<std::size_t> sizes = bench::StopRecording();
    if (sizes.empty()) {
        state.SkipWithError("no allocation of the library was seen");
        return;
    }
    std::vector<void*> blocks(sizes.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < sizes.size(); ++i)
            blocks[i] = ::operator new(sizes[i]);
        benchmark::DoNotOptimize(blocks.data());
        for (std::size_t i = sizes.size(); i-- > 0;)
            ::operator delete(blocks[i]);
    }
    state.counters["allocs_per_cycle"] = benchmark::Counter(static_cast<double>(sizes.size()));
}
BENCHMARK(BM_OpenRemoveBaselineAllocations);

// One showing played by the script; the width comes back as the check.
void Showing(benchmark::State& state, const char* script, const char* width)
{
    auto& lib = Library();
    OpenForms(lib);
    TOutTexts out{};
    for (auto _ : state) {
        FrameIn(lib);
        if (lib.ScriptStart(script, "bench", nullptr, nullptr) != 0 || lib.Dlg(0) != ZemtarResultApply ||
            lib.ScriptFinish() != 0) {
            state.SkipWithError(lib.ScriptError());
            break;
        }
        FrameOut(lib, out);
        benchmark::DoNotOptimize(out);
    }
    if (std::strncmp(out.Buffer[2], width, ZEMTAR_OUT_BUFFER_SIZE) != 0)
        state.SkipWithError("the showing did not hand back the width it should");
}

std::string TenStepsScript()
{
    std::string script = "click WidthBtn\n";
    for (int i = 0; i < 10; ++i)
        script += "spin NumSB3 up\n";
    return script + "click NumSetBtn\nclick BtnApply\n";
}

void BM_ScriptedShowing(benchmark::State& state)
{
    static const std::string script = TenStepsScript();
    Showing(state, script.c_str(), "3.91");
}
BENCHMARK(BM_ScriptedShowing);

void BM_ScriptedShowingBaselineApplyOnly(benchmark::State& state) { Showing(state, "click BtnApply\n", "3.81"); }
BENCHMARK(BM_ScriptedShowingBaselineApplyOnly);

} // namespace

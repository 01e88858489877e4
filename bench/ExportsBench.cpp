// The exports through the real library, loaded by path as the host loads it,
// each beside a baseline run in the same program:
//   ParamsInOut      one ODZEMTARPARAMSIN and one ODZEMTARPARAMSOUT with the
//                    dialog created, alternating between two frames that
//                    differ in every field, against two plain calls of the
//                    same arity through function pointers;
//   OpenRemove       WDAUTOOPEN, WDAUTOREMOVE and the dispatch that frees the
//                    forms, against as many heap allocations of the same
//                    sizes as that cycle makes;
//   ScriptedShowing  a showing in which the user opens the width editor,
//                    steps it ten times, sets it and applies, against a
//                    showing in which the user only applies.
#include "Bench.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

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

// The baseline's callees do what a call must: take the arguments, touch the
// buffers.
void ZEMTAR_API PlainIn(int16_t unitCode, int16_t, int16_t, const char*, int16_t, const char*, const char*, int16_t,
                        const char*, const char*, int16_t, const char*, int16_t, int16_t lockAnchor)
{
    benchmark::DoNotOptimize(unitCode);
    benchmark::DoNotOptimize(lockAnchor);
}

void ZEMTAR_API PlainOut(char* wrap, char*, char*, char*, char*, char*, char*, char*, char*, char*, char*, char*, char*,
                         char* marksState)
{
    wrap[0] = '\0';
    marksState[0] = '\0';
}

// Read back through memory each time, so the calls stay indirect.
decltype(&ODZEMTARPARAMSIN) volatile plainIn = &PlainIn;
decltype(&ODZEMTARPARAMSOUT) volatile plainOut = &PlainOut;

void BM_ParamsInOutBaselineFunctionPointer(benchmark::State& state)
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
}
BENCHMARK(BM_ParamsInOutBaselineFunctionPointer);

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

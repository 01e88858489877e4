#pragma once
// The two frames of examples/two-frames.frames, the second in inches, as
// every benchmark hands them to ODZEMTARPARAMSIN: they differ in every
// field, so a run that alternates them changes everything the dialog shows.
#include <cstdint>

namespace bench {

// The settings of ODZEMTARPARAMSIN, in its order.
struct TFrame {
    std::int16_t Unit, Wrap, WidthRule;
    const char* Width;
    std::int16_t HeightRule;
    const char* Height;
    const char* HorzPos;
    std::int16_t HorzRel;
    const char* HorzGap;
    const char* VertPos;
    std::int16_t VertRel;
    const char* VertGap;
    std::int16_t Move, Lock;
};

constexpr TFrame Frames[2] = {
    {1, 1, 1, "3.81 cm", 0, "Auto", "Left", 0, "0.32 cm", "2.5 cm", 2, "0 cm", 1, 0},
    {0, 0, 0, "Auto", 2, "0.59\"", "Center", 1, "0\"", "Top", 0, "0.1\"", 0, 1},
};

template <typename TParamsIn>
void CallParamsIn(TParamsIn paramsIn, const TFrame& f)
{
    paramsIn(f.Unit, f.Wrap, f.WidthRule, f.Width, f.HeightRule, f.Height, f.HorzPos, f.HorzRel, f.HorzGap, f.VertPos,
             f.VertRel, f.VertGap, f.Move, f.Lock);
}

} // namespace bench

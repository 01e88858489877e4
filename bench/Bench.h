#pragma once
// Google Benchmark where it is installed, otherwise the self-timed stand-in.
#if defined(ZEMTAR_MINI_BENCH)
#include "MiniBench.h"
#else
#include <benchmark/benchmark.h>
#endif

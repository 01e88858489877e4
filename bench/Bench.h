#pragma once
// The benchmarks' timing loop: Google Benchmark's interface, the project's
// own runner (MiniBench.h says why).
#include "MiniBench.h"

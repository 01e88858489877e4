// Exchange pairs for a server trace: loads the library, makes the forms with
// WDAUTOOPEN and runs N pairs of ODZEMTARPARAMSIN and ODZEMTARPARAMSOUT,
// alternating the exchange benchmark's two frames, which differ in every
// field. Two traces (WINEDEBUG=+server) of different N differ by what N
// pairs ask of Wine's server; see docs/performance.md.
//   exchange_pairs N
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "BenchLibrary.h"

int main(int argc, char** argv)
{
    const long pairs = argc > 1 ? std::atol(argv[1]) : 0;
    try {
        bench::TBenchLibrary lib;
        lib.AutoOpen(0);
        char b[ZEMTAR_OUT_BUFFERS][ZEMTAR_OUT_BUFFER_SIZE] = {};
        for (long i = 0; i < pairs; ++i) {
            if (i % 2 == 0)
                lib.ParamsIn(1, 1, 1, "3.81 cm", 0, "Auto", "Left", 0, "0.32 cm", "2.5 cm", 2, "0 cm", 1, 0);
            else
                lib.ParamsIn(0, 0, 0, "Auto", 2, "0.59\"", "Center", 1, "0\"", "Top", 0, "0.1\"", 0, 1);
            lib.ParamsOut(b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13]);
        }
        std::printf("%ld pairs; last width \"%s\"\n", pairs, b[2]);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "exchange_pairs: %s\n", e.what());
        return 1;
    }
}

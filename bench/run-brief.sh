#!/usr/bin/env bash
# Runs every benchmark of a build once, briefly, to keep them working; no
# timing is checked. A build of Windows programs runs them under Wine (in the
# prefix the caller set up). Usage: bench/run-brief.sh BUILD_DIR
# With ZEMTAR_BENCH_FULL set, each runs as long as docs/performance.md
# reports it (nine rounds of 0.2 s, 31 and 61 showings): minutes, not seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: bench/run-brief.sh BUILD_DIR}
if [ -n "${ZEMTAR_BENCH_FULL:-}" ]; then
  rounds=(--benchmark_min_time=0.2 --benchmark_repetitions=9)
  paint_runs=31
  gtk_paint_runs=61
else
  rounds=(--benchmark_min_time=0.01 --benchmark_repetitions=1)
  paint_runs=3
  gtk_paint_runs=3
fi

if ! grep -Eqix 'ZEMTAR_BUILD_BENCH:[a-z]*=(on|true|yes|1)' "$build/CMakeCache.txt"; then
  echo "bench: not built in $build"
  exit 0
fi
run=()
suffix=
if [[ -e $build/bench/frame_bench.exe ]]; then
  run=(scripts/wine-run.sh)
  suffix=.exe
fi

# bench_run LABEL COMMAND...: one benchmark program, its rows and ratios.
bench_run() {
  echo "--- bench $1"
  shift
  local out
  out=$("$@" "${rounds[@]}" 2>&1) || {
    echo "$out"
    echo "bench: $* failed" >&2
    exit 1
  }
  echo "$out" | grep -E '^BM_|ratio' || true
  # A benchmark that skipped with an error no longer measures what it says.
  if grep -q 'ERROR OCCURRED' <<<"$out"; then
    echo "$out" | grep 'ERROR OCCURRED' >&2
    exit 1
  fi
}
for program in frame_bench exports_bench; do
  bench_run "$program" "${run[@]}" "$build/bench/$program$suffix"
done
# The exchange pair on the GTK back-end too, where the test command has a display.
gtk=()
if [[ -e $build/lib/ZEMTAR-gtk.so && -n ${ZEMTAR_TEST_DISPLAY:-} ]]; then
  gtk=(env DISPLAY="$ZEMTAR_TEST_DISPLAY" ZEMTAR_BACKEND=gtk)
  bench_run "exports_bench ParamsInOut (GTK)" "${gtk[@]}" "$build/bench/exports_bench" --benchmark_filter=ParamsInOut
fi
# The native dialog's paint needs the display the caller's Wine session has.
if [[ -e $build/bench/paint_bench.exe ]]; then
  echo "--- bench paint_bench"
  "${run[@]}" "$build/bench/paint_bench.exe" --runs "$paint_runs"
fi
# The GTK dialog's paint needs the test command's display.
if [[ -e $build/bench/gtk_paint_bench && -n ${ZEMTAR_TEST_DISPLAY:-} ]]; then
  echo "--- bench gtk_paint_bench"
  "$build/bench/gtk_paint_bench" --runs "$gtk_paint_runs"
fi
echo "--- resident memory"
"${run[@]}" "$build/bench/resident_memory$suffix"
if ((${#gtk[@]})); then
  echo "--- resident memory (GTK)"
  "${gtk[@]}" "$build/bench/resident_memory"
fi

#!/usr/bin/env bash
# Runs every benchmark of a build once, briefly, to keep them working; no
# timing is checked. A build of Windows programs runs them under Wine (in the
# prefix the caller set up). Usage: bench/run-brief.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: bench/run-brief.sh BUILD_DIR}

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

for program in frame_bench exports_bench; do
  echo "--- bench $program"
  out=$("${run[@]}" "$build/bench/$program$suffix" --benchmark_min_time=0.01 --benchmark_repetitions=1 2>&1) || {
    echo "$out"
    echo "bench: $program failed" >&2
    exit 1
  }
  echo "$out" | grep '^BM_' || true
  # A benchmark that skipped with an error no longer measures what it says.
  if grep -q 'ERROR OCCURRED' <<<"$out"; then
    echo "$out" | grep 'ERROR OCCURRED' >&2
    exit 1
  fi
done
# The native dialog's paint needs the display the caller's Wine session has.
if [[ -e $build/bench/paint_bench.exe ]]; then
  echo "--- bench paint_bench"
  "${run[@]}" "$build/bench/paint_bench.exe" --runs 3
fi
# The GTK dialog's paint needs the test command's display.
if [[ -e $build/bench/gtk_paint_bench && -n ${ZEMTAR_TEST_DISPLAY:-} ]]; then
  echo "--- bench gtk_paint_bench"
  "$build/bench/gtk_paint_bench" --runs 3
fi
echo "--- resident memory"
"${run[@]}" "$build/bench/resident_memory$suffix"

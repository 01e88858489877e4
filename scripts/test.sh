#!/usr/bin/env bash
# Builds and runs every test, under every preset that CI covers: Linux
# (default, asan) and Windows (win32, win64: cross-built, run under Wine).
# Installs what the build needs when it is missing (as root, with apt-get).
# Presets may be named on the command line to run only those.
set -euo pipefail
cd "$(dirname "$0")/.."

presets=("$@")
((${#presets[@]})) || presets=(default asan win32 win64)
# shellcheck source=scripts/lib.sh
source scripts/lib.sh

windows=0 linux=0 office=0
for p in "${presets[@]}"; do
  if [[ $p == win* ]]; then windows=1; else linux=1; fi
  # The LibreOffice macro is tested against the default preset's library.
  [[ $p == default ]] && office=1
done
need=("${ZEMTAR_PACKAGES_BUILD[@]}" halibut valgrind shellcheck)
((office)) && need+=("${ZEMTAR_PACKAGES_OFFICE[@]}")
((windows)) && need+=("${ZEMTAR_PACKAGES_WINDOWS[@]}")
# The GTK back-end is built and tested with the Linux presets.
((linux)) && need+=("${ZEMTAR_PACKAGES_GTK[@]}")
zemtar_need_packages "${need[@]}"

# Each part's time, from here on (the packages are in).
started=$SECONDS
timings=()
phase_started=$SECONDS
phase_done() {
  timings+=("$1 $((SECONDS - phase_started)) s")
  phase_started=$SECONDS
}

# Every shell script of the tree, first: a slip there fails the run late.
# (The files git holds, where this is a clone: not a developer's own notes.)
echo "=== shellcheck"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t shell_scripts < <(git ls-files '*.sh')
else
  mapfile -t shell_scripts < <(find . -path ./build -prune -o -name '*.sh' -print | sort)
fi
shellcheck -x .ci/run "${shell_scripts[@]}"
phase_done "shellcheck"

# One Wine session for the whole run: one prefix, one virtual display and one
# Wine server for both Windows presets (scripts/wine-session.sh says why the
# server must live through the run), ended with everything it started.
if ((windows)); then
  zemtar_at_exit wine_session_end
  wine_session_begin
  phase_done "Wine session"
fi

# The GTK back-end's tests play the user through XTEST on a display of this
# run's own, with no window manager: the Wine session's, or one started
# here. Every other test and run keeps to the headless back-end, whatever
# display the caller has.
if ((linux)); then
  if [ -n "${ZEMTAR_WINE_XVFB:-}" ]; then
    export ZEMTAR_TEST_DISPLAY=$DISPLAY
  else
    zemtar_xvfb_start || {
      echo "no display for the GTK tests" >&2
      exit 1
    }
    zemtar_at_exit "zemtar_xvfb_stop $ZEMTAR_XVFB_PID"
    export ZEMTAR_TEST_DISPLAY=$ZEMTAR_XVFB_DISPLAY
  fi
fi
export ZEMTAR_BACKEND=headless

# As many jobs as this process may use cores (nproc follows the CPU affinity
# that taskset or a CI runner sets), for the builds and for the tests.
jobs=$(nproc)
for preset in "${presets[@]}"; do
  echo "=== preset $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  zemtar_check_built "$preset"
  phase_done "build $preset"
  ctest --preset "$preset" -j "$jobs"
  # Benchmarks are no tests: each runs once briefly, no timing is checked.
  bash bench/run-brief.sh "build/$preset"
  # The long session of the suite is bounded; ZEMTAR_SOAK_CYCLES runs it
  # that many cycles (and a hundred times as many pairs) on top.
  if [ -n "${ZEMTAR_SOAK_CYCLES:-}" ]; then
    echo "--- soak: $ZEMTAR_SOAK_CYCLES cycles"
    soak=("build/$preset/bin/zemtar-long-session")
    [[ $preset == win* ]] && soak=(scripts/wine-run.sh "${soak[0]}.exe")
    "${soak[@]}" --cycles "$ZEMTAR_SOAK_CYCLES" --pairs $((ZEMTAR_SOAK_CYCLES * 100))
  fi
  phase_done "test $preset"
done
if ((office)); then
  echo "=== LibreOffice macro"
  bash host/libreoffice/run-tests.sh build/default/lib/ZEMTAR.so
  phase_done "LibreOffice macro"
fi
# Bounded fuzzing of every target and memcheck on every example session,
# once the Linux presets have run (scripts/fuzz.sh, scripts/valgrind.sh).
if ((linux)); then
  echo "=== fuzz"
  bash scripts/fuzz.sh "${ZEMTAR_FUZZ_SECONDS:-5}"
  phase_done "fuzz"
  echo "=== valgrind"
  bash scripts/valgrind.sh
  phase_done "valgrind"
fi
echo "=== all passed in $((SECONDS - started)) s with $jobs jobs:"
printf '  %s\n' "${timings[@]}"

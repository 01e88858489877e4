#!/usr/bin/env bash
# Builds and runs every test, under every preset that CI covers: Linux
# (default, asan) and Windows (win32, win64: cross-built, run under Wine).
# Installs what the build needs when it is missing (as root, with apt-get).
# Presets may be named on the command line to run only those.
set -euo pipefail
cd "$(dirname "$0")/.."

presets=("$@")
((${#presets[@]})) || presets=(default asan win32 win64)

need=()
for pkg in cmake ninja-build g++ libgtest-dev libbenchmark-dev halibut valgrind; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
# The LibreOffice macro is tested against the default preset's library.
office=0
for p in "${presets[@]}"; do [[ $p == default ]] && office=1; done
if ((office)); then
  for pkg in libreoffice-writer libreoffice-gtk3 python3-uno libreoffice-script-provider-python; do
    dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
  done
fi
windows=0
for p in "${presets[@]}"; do [[ $p == win* ]] && windows=1; done
if ((windows)); then
  for pkg in g++-mingw-w64-i686 g++-mingw-w64-x86-64 googletest wine wine64 wine32:i386 xvfb; do
    dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
  done
fi
# The GTK back-end is built and tested with the Linux presets.
gtk=0
for p in "${presets[@]}"; do [[ $p == win* ]] || gtk=1; done
if ((gtk)); then
  for pkg in libgtk-3-dev libxtst-dev xvfb dbus at-spi2-core python3-pyatspi; do
    dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
  done
fi
if ((${#need[@]})); then
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: ${need[*]} (run as root to install them)" >&2
    exit 1
  fi
  if ((windows)) && ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
fi

# Each part's time, from here on (the packages are in).
started=$SECONDS
timings=()
phase_started=$SECONDS
phase_done() {
  timings+=("$1 $((SECONDS - phase_started)) s")
  phase_started=$SECONDS
}

# One Wine session for the whole run: one prefix, one virtual display and one
# Wine server for both Windows presets (scripts/wine-session.sh says why the
# server must live through the run), ended with everything it started.
if ((windows)); then
  # shellcheck source=scripts/wine-session.sh
  source scripts/wine-session.sh
  trap wine_session_end EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  wine_session_begin
  phase_done "Wine session"
fi

# The GTK back-end's tests play the user through XTEST on a display of this
# run's own, with no window manager: the Wine session's, or one started
# here. Every other test and run keeps to the headless back-end, whatever
# display the caller has.
if ((gtk)); then
  if [ -n "${ZEMTAR_WINE_XVFB:-}" ]; then
    export ZEMTAR_TEST_DISPLAY=$DISPLAY
  else
    gtk_xready=$(mktemp)
    Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$gtk_xready" </dev/null >/dev/null 2>&1 &
    gtk_xvfb=$!
    trap 'kill "$gtk_xvfb" 2>/dev/null || true; rm -f "$gtk_xready"' EXIT
    for _ in $(seq 100); do
      [ -s "$gtk_xready" ] && break
      kill -0 "$gtk_xvfb" 2>/dev/null || break
      sleep 0.1
    done
    if ! [ -s "$gtk_xready" ]; then
      echo "Xvfb did not start for the GTK tests" >&2
      exit 1
    fi
    export ZEMTAR_TEST_DISPLAY=":$(head -n 1 "$gtk_xready")"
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
linux=0
for p in "${presets[@]}"; do [[ $p == win* ]] || linux=1; done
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

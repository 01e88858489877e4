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
  for pkg in libreoffice-writer-nogui python3-uno libreoffice-script-provider-python; do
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

# One fresh Wine prefix for this run, ended with everything it started.
if ((windows)); then
  export WINEPREFIX
  WINEPREFIX=$(mktemp -d /tmp/zemtar-wine.XXXXXX)
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$WINEPREFIX"' EXIT
  # The native back-end's windows need a display: a virtual one of this run's
  # own, there before the Wine session starts; Wine draws the captions itself
  # (no window manager), and its bitmap fonts go where this Wine finds them.
  xready=$(mktemp)
  Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$xready" 2>/dev/null &
  xvfb=$!
  trap 'wineserver -k >/dev/null 2>&1 || true; kill "$xvfb" 2>/dev/null || true; rm -rf "$WINEPREFIX" "$xready"' EXIT
  for _ in $(seq 100); do [ -s "$xready" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -n 1 "$xready")"
  wine wineboot -i >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
  cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
fi

# The GTK back-end's tests play the user through XTEST on a display of this
# run's own, with no window manager: the Wine tests' Xvfb, or one started
# here. Every other test and run keeps to the headless back-end, whatever
# display the caller has.
if ((gtk)); then
  if [ -z "${xvfb:-}" ]; then
    xready=$(mktemp)
    Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$xready" 2>/dev/null &
    xvfb=$!
    trap 'kill "$xvfb" 2>/dev/null || true; rm -f "$xready"' EXIT
    for _ in $(seq 100); do [ -s "$xready" ] && break; sleep 0.1; done
  fi
  export ZEMTAR_TEST_DISPLAY=":$(head -n 1 "$xready")"
fi
export ZEMTAR_BACKEND=headless

jobs=$(nproc)
for preset in "${presets[@]}"; do
  echo "=== preset $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset"
  # Benchmarks are no tests: each runs once briefly, no timing is checked.
  bash bench/run-brief.sh "build/$preset"
done
if ((office)); then
  echo "=== LibreOffice macro"
  bash host/libreoffice/run-tests.sh build/default/lib/ZEMTAR.so
fi
# Bounded fuzzing of every target and memcheck on every example session,
# once the Linux presets have run (scripts/fuzz.sh, scripts/valgrind.sh).
linux=0
for p in "${presets[@]}"; do [[ $p == win* ]] || linux=1; done
if ((linux)); then
  echo "=== fuzz"
  bash scripts/fuzz.sh "${ZEMTAR_FUZZ_SECONDS:-5}"
  echo "=== valgrind"
  bash scripts/valgrind.sh
fi
if ((windows)); then
  wineserver -w
fi

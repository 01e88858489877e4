#!/usr/bin/env bash
# Takes the README's pictures of the native dialog again: builds the 32-bit
# DLL with the native back-end and zemtar-shots, runs them under Wine on a
# virtual display of their own (Xvfb, 640 x 480, Wine drawing the captions),
# and writes docs/images/*.png. Needs xvfb, imagemagick and what the win32
# preset needs (scripts/test.sh installs that).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/shots-w32}

for tool in Xvfb convert wine i686-w64-mingw32-g++-posix; do
  command -v "$tool" >/dev/null || { echo "screenshots: $tool is missing" >&2; exit 1; }
done
cmake -S . -B "$build" -G Ninja --toolchain cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZEMTAR_BUILD_TESTS=OFF -DZEMTAR_BUILD_BENCH=OFF -DZEMTAR_NATIVE_BACKEND=ON >/dev/null
cmake --build "$build" --target ZEMTAR zemtar-shots

work=$(mktemp -d /tmp/zemtar-shots.XXXXXX)
xvfb=
cleanup() {
  WINEPREFIX=$work/prefix wineserver -k >/dev/null 2>&1 || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n 1 "$work/display")" WINEPREFIX=$work/prefix
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wine wineboot -i >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
# Wine's own bitmap fonts (MS Sans Serif among them), where this Wine finds them.
cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"

mkdir -p "$work/lib" "$work/shots" docs/images
cp "$build/bin/ZEMTAR.DLL" "$work/lib/"
wine "$build/bin/zemtar-shots.exe" --library "$work/lib/ZEMTAR.DLL" \
  --script src/vcl/win32/shots/dialog.script --out "$work/shots" >/dev/null
for picture in "$work"/shots/*.bmp; do
  name=$(basename "${picture%.bmp}")
  convert "$picture" -strip "docs/images/$name.png"
  echo "docs/images/$name.png"
done

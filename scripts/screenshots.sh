#!/usr/bin/env bash
# Takes the README's pictures of the native dialog again: builds the 32-bit
# DLL with the native back-end and zemtar-shots, runs them under Wine in a
# session of their own (scripts/wine-session.sh: Xvfb, 640 x 480, Wine
# drawing the captions), and writes docs/images/*.png. Needs xvfb,
# imagemagick and what the win32 preset needs (scripts/test.sh installs that).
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
# shellcheck source=scripts/wine-session.sh
source scripts/wine-session.sh
trap 'wine_session_end; rm -rf "$work"' EXIT
wine_session_begin

mkdir -p "$work/lib" "$work/shots" docs/images
cp "$build/bin/ZEMTAR.DLL" "$work/lib/"
scripts/wine-run.sh "$build/bin/zemtar-shots.exe" --library "$work/lib/ZEMTAR.DLL" \
  --script tools/shots/dialog.script --out "$work/shots" >/dev/null
for picture in "$work"/shots/*.bmp; do
  name=$(basename "${picture%.bmp}")
  convert "$picture" -strip "docs/images/$name.png"
  echo "docs/images/$name.png"
done

#!/usr/bin/env bash
# Takes the README's pictures of the native dialog again: builds the 32-bit
# DLL with the native back-end and zemtar-shots, runs them under Wine in a
# session of their own (scripts/wine-session.sh: Xvfb, 640 x 480, Wine
# drawing the captions), and writes docs/images/*.png. Needs imagemagick and
# what the win32 preset needs, and installs them as root.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/shots-w32}
# shellcheck source=scripts/lib.sh
source scripts/lib.sh
zemtar_need_packages cmake ninja-build "${ZEMTAR_PACKAGES_WINDOWS[@]}" imagemagick
cmake -S . -B "$build" -G Ninja --toolchain cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZEMTAR_BUILD_TESTS=OFF -DZEMTAR_BUILD_BENCH=OFF -DZEMTAR_NATIVE_BACKEND=ON >/dev/null
cmake --build "$build" --target ZEMTAR zemtar-shots

work=$(mktemp -d /tmp/zemtar-shots.XXXXXX)
zemtar_at_exit "rm -rf ${work@Q}"
zemtar_at_exit wine_session_end
wine_session_begin

mkdir -p "$work/lib" "$work/shots" docs/images
cp "$build/bin/ZEMTAR.DLL" "$work/lib/"
scripts/wine-run.sh "$build/bin/zemtar-shots.exe" --library "$work/lib/ZEMTAR.DLL" \
  --script src/vcl/win32/shots/dialog.script --out "$work/shots" >/dev/null
for picture in "$work"/shots/*.bmp; do
  name=$(basename "${picture%.bmp}")
  convert "$picture" -strip "docs/images/$name.png"
  echo "docs/images/$name.png"
done

#!/usr/bin/env bash
# Takes the README's pictures of the native dialog again: builds the 32-bit
# DLL with the native back-end and zemtar-shots, runs them under Wine in a
# session of their own (scripts/wine-session.sh: Xvfb, 640 x 480, Wine
# drawing the captions), and writes docs/images/*.png. Needs imagemagick and
# what the win32 preset needs, and installs them as root.
#   scripts/screenshots.sh [BUILD] [PPI...]
# Each PPI other than 96 takes the pictures again on a screen of that many
# pixels per inch (the Wine prefix's LogPixels), as docs/images/NAME-PPI.png.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/shots-w32}
shift || true
ppis=("$@")
((${#ppis[@]})) || ppis=(96)
# shellcheck source=scripts/lib.sh
source scripts/lib.sh
zemtar_need_packages cmake ninja-build "${ZEMTAR_PACKAGES_WINDOWS[@]}" imagemagick
cmake -S . -B "$build" -G Ninja --toolchain cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZEMTAR_BUILD_TESTS=OFF -DZEMTAR_BUILD_BENCH=OFF -DZEMTAR_NATIVE_BACKEND=ON >/dev/null
cmake --build "$build" --target ZEMTAR zemtar-shots

work=$(mktemp -d /tmp/zemtar-shots.XXXXXX)
zemtar_at_exit "rm -rf ${work@Q}"
zemtar_at_exit wine_session_end

for ppi in "${ppis[@]}"; do
  # A prefix of its own for each: the DPI is read when a program starts.
  wine_session_begin
  if [ "$ppi" != 96 ]; then
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$ppi" /f >/dev/null 2>&1
  fi
  rm -rf "${work:?}/lib" "${work:?}/shots"
  mkdir -p "$work/lib" "$work/shots" docs/images
  cp "$build/bin/ZEMTAR.DLL" "$work/lib/"
  scripts/wine-run.sh "$build/bin/zemtar-shots.exe" --library "$work/lib/ZEMTAR.DLL" \
    --script tools/shots/dialog.script --out "$work/shots" >/dev/null
  suffix=
  [ "$ppi" != 96 ] && suffix=-$ppi
  for picture in "$work"/shots/*.bmp; do
    name=$(basename "${picture%.bmp}")$suffix
    convert "$picture" -strip "docs/images/$name.png"
    echo "docs/images/$name.png"
  done
  wine_session_end
done

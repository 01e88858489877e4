#!/usr/bin/env bash
# The main job: builds the library and the host stand-in, then walks the
# frames of an example document with a user played by an example script. On
# a display the user is played on the GTK dialog (the pointer and keyboard
# are the display's); ZEMTAR_BACKEND=headless plays it with no window.
set -euo pipefail
cd "$(dirname "$0")/.."
document=${1:-examples/two-frames.frames}
script=${2:-examples/session.script}

# shellcheck source=scripts/lib.sh
source scripts/lib.sh
zemtar_need_packages "${ZEMTAR_PACKAGES_BUILD[@]}"
# What shows the dialog on a display, and the help; without them (not root)
# the example still runs, with no window.
zemtar_need_packages "${ZEMTAR_PACKAGES_DESKTOP[@]}" ||
  echo "run-example.sh: going on without them: no dialog on a display, or no help" >&2
cmake --preset default >/dev/null
targets=(zemtar-host ZEMTAR)
# The GTK back-end, the help and the office's extension package, where this
# machine can build them.
grep -q '^build ZEMTAR-gtk:' build/default/build.ninja && targets+=(ZEMTAR-gtk)
grep -q '^build zemtar_help:' build/default/build.ninja && targets+=(zemtar_help)
grep -q '^build zemtar_oxt:' build/default/build.ninja && targets+=(zemtar_oxt)
cmake --build --preset default --target "${targets[@]}" >/dev/null
# The library lives in a directory of its own, with its settings file beside
# it; the GTK back-end and the help lie beside it, where they were built.
run=build/default/example
rm -rf "$run" && mkdir -p "$run"
cp build/default/lib/ZEMTAR.so "$run/"
if [ -e build/default/lib/ZEMTAR-gtk.so ]; then
  cp build/default/lib/ZEMTAR-gtk.so "$run/"
fi
if [ -d build/default/lib/help ]; then
  cp -r build/default/lib/help "$run/"
fi
if [ -e build/default/zemtar.oxt ]; then
  echo "run-example.sh: the office's extension package is build/default/zemtar.oxt" >&2
fi
exec build/default/bin/zemtar-host --library "$run/ZEMTAR.so" --script "$script" "$document"

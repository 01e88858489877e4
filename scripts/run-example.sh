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
cmake --preset default >/dev/null
cmake --build --preset default --target zemtar-host ZEMTAR >/dev/null
# The library lives in a directory of its own, with its settings file beside it.
run=build/default/example
rm -rf "$run" && mkdir -p "$run"
cp build/default/lib/ZEMTAR.so "$run/"
# The GTK back-end lies beside the library where it was built.
if [ -e build/default/lib/ZEMTAR-gtk.so ]; then
  cp build/default/lib/ZEMTAR-gtk.so "$run/"
fi
exec build/default/bin/zemtar-host --library "$run/ZEMTAR.so" --script "$script" "$document"

#!/usr/bin/env bash
# Takes the README's pictures of the dialog on GTK again: builds the library,
# its GTK module and zemtar-gtk-shots, runs them on a virtual display of
# their own (Xvfb, 640 x 480, no window manager, so no title bars) with
# GTK's own theme, and writes docs/images/gtk-*.png. Needs xvfb and
# libgtk-3-dev (scripts/test.sh installs them).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}

command -v Xvfb >/dev/null || { echo "screenshots-gtk: Xvfb is missing" >&2; exit 1; }
cmake --preset default >/dev/null
cmake --build "$build" --target ZEMTAR ZEMTAR-gtk zemtar-gtk-shots

work=$(mktemp -d /tmp/zemtar-shots-gtk.XXXXXX)
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n 1 "$work/display")" GTK_THEME=Adwaita ZEMTAR_BACKEND=gtk
unset WAYLAND_DISPLAY

mkdir -p "$work/lib" "$work/shots" docs/images
cp "$build/lib/ZEMTAR.so" "$build/lib/ZEMTAR-gtk.so" "$work/lib/"
"$build/bin/zemtar-gtk-shots" --library "$work/lib/ZEMTAR.so" \
  --script tools/shots/dialog.script --out "$work/shots" >/dev/null
# GDK_SCALE=2 takes them at GTK's scale factor 2, as docs/images/gtk-NAME-scale2.png.
suffix=
[ -n "${GDK_SCALE:-}" ] && [ "$GDK_SCALE" != 1 ] && suffix=-scale$GDK_SCALE
for picture in "$work"/shots/*.png; do
  name=$(basename "${picture%.png}")$suffix.png
  cp "$picture" "docs/images/gtk-$name"
  echo "docs/images/gtk-$name"
done

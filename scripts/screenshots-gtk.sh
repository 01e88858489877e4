#!/usr/bin/env bash
# Takes the README's pictures of the dialog on GTK again: builds the library,
# its GTK module and zemtar-gtk-shots, runs them on a virtual display of
# their own (Xvfb, 640 x 480, no window manager, so no title bars) with
# GTK's own theme, and writes docs/images/gtk-*.png. Needs what the GTK
# back-end needs, and installs it as root.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
# shellcheck source=scripts/lib.sh
source scripts/lib.sh
zemtar_need_packages "${ZEMTAR_PACKAGES_BUILD[@]}" "${ZEMTAR_PACKAGES_GTK[@]}"

cmake --preset default >/dev/null
cmake --build "$build" --target ZEMTAR ZEMTAR-gtk zemtar-gtk-shots

work=$(mktemp -d /tmp/zemtar-shots-gtk.XXXXXX)
zemtar_at_exit "rm -rf ${work@Q}"
zemtar_xvfb_start
zemtar_at_exit "zemtar_xvfb_stop $ZEMTAR_XVFB_PID"
export DISPLAY=$ZEMTAR_XVFB_DISPLAY GTK_THEME=Adwaita ZEMTAR_BACKEND=gtk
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

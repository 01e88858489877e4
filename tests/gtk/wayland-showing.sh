#!/usr/bin/env bash
# The dialog shown by the host stand-in on a Wayland display: weston, nested
# on an Xvfb of its own so that it has a seat, and GTK told to use Wayland.
# A script cannot play the user there (its input goes through X), so the
# showing ends at the script's first line; what counts is that GTK said
# nothing on the way: no X11 call on a Wayland window, no other warning.
# Skipped (exit 0, "skipped: ...") where weston or Xvfb is missing.
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/../../scripts/lib.sh"
host=$1 document=$2

zemtar_skip_without Xvfb weston
zemtar_xvfb_start
zemtar_at_exit "zemtar_xvfb_stop $ZEMTAR_XVFB_PID"
runtime=$(mktemp -d)
chmod 700 "$runtime"
zemtar_at_exit "rm -rf '$runtime'"
DISPLAY=$ZEMTAR_XVFB_DISPLAY XDG_RUNTIME_DIR=$runtime weston --backend=x11-backend.so --socket=wayland-zemtar \
  --idle-time=0 --width=640 --height=440 </dev/null >"$runtime/weston.log" 2>&1 &
compositor=$!
zemtar_at_exit "zemtar_xvfb_stop $compositor"
for _ in $(seq 100); do
  [ -S "$runtime/wayland-zemtar" ] && break
  kill -0 "$compositor" 2>/dev/null || break
  sleep 0.1
done
if [ ! -S "$runtime/wayland-zemtar" ]; then
  echo "weston did not start:" >&2
  cat "$runtime/weston.log" >&2
  exit 1
fi
printf 'click BtnExit\n' >"$runtime/exit.script"
status=0
env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=wayland-zemtar GDK_BACKEND=wayland ZEMTAR_BACKEND=gtk \
  GTK_THEME=Adwaita timeout 60 "$host" --script "$runtime/exit.script" "$document" >"$runtime/out.txt" \
  2>"$runtime/err.txt" || status=$?
cat "$runtime/err.txt"
if ! grep -q 'automation on GTK needs an X display' "$runtime/err.txt"; then
  echo "the dialog did not come to its first line on Wayland (exit $status)" >&2
  exit 1
fi
if grep -E 'CRITICAL|WARNING|assertion' "$runtime/err.txt" >&2; then
  echo "GTK warned while the dialog showed on Wayland" >&2
  exit 1
fi
echo "the dialog showed on Wayland without a warning"

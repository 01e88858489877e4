#!/usr/bin/env bash
# Runs a program on a display of its own with a window manager (openbox from
# the archive): an Xvfb, the window manager with a configuration of no
# person's, and the program with ZEMTAR_TEST_DISPLAY naming the display.
# Skipped (exit 0, "skipped: ...") where openbox or Xvfb is missing.
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/../../scripts/lib.sh"

zemtar_skip_without Xvfb openbox xprop
zemtar_xvfb_start
zemtar_at_exit "zemtar_xvfb_stop $ZEMTAR_XVFB_PID"
config=$(mktemp -d)
zemtar_at_exit "rm -rf '$config'"
DISPLAY=$ZEMTAR_XVFB_DISPLAY XDG_CONFIG_HOME=$config openbox --sm-disable </dev/null >/dev/null 2>&1 &
wm=$!
zemtar_at_exit "zemtar_xvfb_stop $wm"
# The window manager is up once it names its check window on the root.
for _ in $(seq 100); do
  xprop -display "$ZEMTAR_XVFB_DISPLAY" -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  kill -0 "$wm" 2>/dev/null || break
  sleep 0.1
done
if ! xprop -display "$ZEMTAR_XVFB_DISPLAY" -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
  echo "openbox did not start" >&2
  exit 1
fi
ZEMTAR_TEST_DISPLAY=$ZEMTAR_XVFB_DISPLAY "$@"

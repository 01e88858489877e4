#!/usr/bin/env bash
# Runs a Windows program in a Wine session of its own: a fresh Xvfb on a
# free display number and a fresh Wine prefix started on that display, both
# ended with the program. A session started without a display, as the test
# run's shared one is, cannot show the help viewer's window.
set -euo pipefail
ready=$(mktemp)
prefix=$(mktemp -d /tmp/zemtar-help-wine.XXXXXX)
xvfb=
cleanup() {
  WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true
  [ -n "$xvfb" ] && { kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; }
  rm -rf "$prefix" "$ready"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$ready" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$ready" ] && break
  sleep 0.1
done
if ! [ -s "$ready" ]; then
  echo "Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":$(head -n 1 "$ready")" WINEPREFIX=$prefix
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wine wineboot -i >/dev/null 2>&1
wine "$@"

#!/usr/bin/env bash
# One Wine session for a whole run of Windows programs: a fresh prefix, a
# virtual display of the run's own, and one Wine server that lives from the
# prefix's making to the end of the run.
#   bash scripts/wine-session.sh COMMAND [ARG...]
# runs COMMAND in such a session (for instance `ctest --preset win32 -R
# scenario`) and ends the session after it; scripts/test.sh sources this file
# and calls wine_session_begin and wine_session_end itself.
#
# Why the server is kept: Debian's wineserver wrapper starts every server with
# -p0, so a server that Wine starts by itself ends its session (services,
# devices, the desktop's explorer) the moment its last program exits, and the
# next program starts a new one. Between two tests of a ctest run that
# happens all the time, and a program that starts while the old session is
# being taken down is killed with it: it fails to start ("ShellExecuteEx
# failed: Internal error", "recvmsg: Connection reset by peer") or waits a
# minute for a boot that never ends. A server started with -p never begins to
# shut down until wine_session_end ends it. (Why 64-bit programs run without
# address randomisation: scripts/wine-run.sh.)

# Starts the session and exports WINEPREFIX, DISPLAY, WINEDEBUG,
# WINEDLLOVERRIDES and ZEMTAR_WINESERVER_PID for the programs run in it.
wine_session_begin() {
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  ZEMTAR_WINE_XREADY=$(mktemp)
  export WINEPREFIX
  WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/zemtar-wine.XXXXXX")
  # The display first: the Wine session started after it shows windows on it.
  Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$ZEMTAR_WINE_XREADY" </dev/null >/dev/null 2>&1 &
  ZEMTAR_WINE_XVFB=$!
  local _
  for _ in $(seq 100); do
    [ -s "$ZEMTAR_WINE_XREADY" ] && break
    kill -0 "$ZEMTAR_WINE_XVFB" 2>/dev/null || break
    sleep 0.1
  done
  if ! [ -s "$ZEMTAR_WINE_XREADY" ]; then
    echo "wine session: Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY
  DISPLAY=":$(head -n 1 "$ZEMTAR_WINE_XREADY")"

  # The session's own programs (wineboot, services, the desktop) are 64-bit,
  # and start without address randomisation as wine-run.sh starts 64-bit
  # programs, wherever personality(2) is allowed.
  local norandom=()
  if setarch "$(uname -m)" -R true 2>/dev/null; then
    norandom=(setarch "$(uname -m)" -R)
  else
    echo "wine session: address randomisation cannot be turned off here; about one start" \
      "of a 64-bit program in 4 500 will fail (scripts/wine-run.sh)" >&2
  fi

  # The prefix, made by a server of Wine's own starting, which ends with it.
  "${norandom[@]}" wine wineboot -i >/dev/null 2>&1
  wineserver -w
  # From here on one server: every program of the run joins its session.
  # (It holds none of the caller's output open: a pipe from the run ends with it.)
  if ! wineserver -p </dev/null >/dev/null 2>&1; then
    echo "wine session: the Wine server did not start" >&2
    return 1
  fi
  export ZEMTAR_WINESERVER_PID
  ZEMTAR_WINESERVER_PID=$(wine_session_server_pid)
  if [ -z "$ZEMTAR_WINESERVER_PID" ]; then
    echo "wine session: no Wine server runs for $WINEPREFIX" >&2
    return 1
  fi
  # Wine draws the captions itself (no window manager), and its bitmap fonts
  # go where this Wine finds them.
  "${norandom[@]}" wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
  cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
}

# The process id of the server of this prefix, found by the prefix it serves.
wine_session_server_pid() {
  local pid
  for pid in $(pgrep -x 'wineserver(32|64)?'); do
    if { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX"; then
      echo "$pid"
      return 0
    fi
  done
}

# Ends everything the session started and removes its prefix.
wine_session_end() {
  if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
    wineserver -k >/dev/null 2>&1 || true
    # -k only asks; the prefix goes once the server has let go of it.
    wineserver -w >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
  fi
  if [ -n "${ZEMTAR_WINE_XVFB:-}" ]; then
    kill "$ZEMTAR_WINE_XVFB" 2>/dev/null || true
    wait "$ZEMTAR_WINE_XVFB" 2>/dev/null || true
  fi
  rm -f "${ZEMTAR_WINE_XREADY:-}"
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
  set -euo pipefail
  if (($# == 0)); then
    echo "usage: scripts/wine-session.sh COMMAND [ARG...]" >&2
    exit 2
  fi
  trap wine_session_end EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  wine_session_begin
  "$@"
fi

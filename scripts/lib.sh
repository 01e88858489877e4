# What the scripts share: the packages they need, cleanup at exit, a virtual
# display and a Wine session. Sourced, never run:
#   source "$(dirname "$0")/lib.sh"      (or scripts/lib.sh from the top)
# shellcheck shell=bash

ZEMTAR_SCRIPTS=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# The packages that every build needs, and those of each part on top.
# shellcheck disable=SC2034 # used by the scripts that source this
ZEMTAR_PACKAGES_BUILD=(cmake ninja-build g++ libgtest-dev libbenchmark-dev)
# shellcheck disable=SC2034
ZEMTAR_PACKAGES_FUZZ=(cmake ninja-build clang-14 libclang-rt-14-dev)
# shellcheck disable=SC2034
ZEMTAR_PACKAGES_WINDOWS=(g++-mingw-w64-i686 g++-mingw-w64-x86-64 googletest wine wine64 wine32:i386 xvfb)
# What the dialog needs to show on a display (the GTK back-end) and the
# help; then what the GTK tests need on top.
# shellcheck disable=SC2034
ZEMTAR_PACKAGES_DESKTOP=(pkg-config libgtk-3-dev libxtst-dev halibut)
# shellcheck disable=SC2034
ZEMTAR_PACKAGES_GTK=(pkg-config libgtk-3-dev libxtst-dev xvfb dbus at-spi2-core python3-pyatspi openbox x11-utils weston libgtk-4-dev libgtk2.0-dev)
# shellcheck disable=SC2034
ZEMTAR_PACKAGES_OFFICE=(libreoffice-writer libreoffice-gtk3 libreoffice-kf5 python3-uno libreoffice-script-provider-python openbox)

# Installs the packages named that are missing, with apt-get; only root may,
# so anyone else gets the list of what is missing and a failure.
zemtar_need_packages() {
  local pkg need=()
  for pkg in "$@"; do
    dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
  done
  ((${#need[@]})) || return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: ${need[*]} (run as root to install them)" >&2
    return 1
  fi
  for pkg in "${need[@]}"; do
    if [[ $pkg == *:i386 ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
      dpkg --add-architecture i386
      break
    fi
  done
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
}

# Commands run at exit, last added first, however the script ends: one trap
# for all, so that no part's cleanup replaces another's. An interrupt ends
# the script with the shell's usual status, through the same cleanup.
ZEMTAR_AT_EXIT=()
zemtar_at_exit() {
  ZEMTAR_AT_EXIT=("$1" "${ZEMTAR_AT_EXIT[@]}")
  trap zemtar_run_at_exit EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
}
zemtar_run_at_exit() {
  local command
  for command in "${ZEMTAR_AT_EXIT[@]}"; do
    eval "$command" || true
  done
  ZEMTAR_AT_EXIT=()
}

# A test script that needs these programs: "skipped: ..." and exit 0 where
# one is missing, which CTest's skip expression takes as a skip.
zemtar_skip_without() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "skipped: $tool is not installed"
      exit 0
    fi
  done
}

# Starts an Xvfb of 640 x 480 on a display number of its own choosing, with
# no window manager, and waits until it takes connections. Sets
# ZEMTAR_XVFB_PID and ZEMTAR_XVFB_DISPLAY (":N"); fails when it did not start.
# The caller ends it with zemtar_xvfb_stop PID.
zemtar_xvfb_start() {
  local ready _
  ready=$(mktemp)
  ZEMTAR_XVFB_PID=
  ZEMTAR_XVFB_DISPLAY=
  # Xvfb writes its display's number once it is ready.
  Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$ready" </dev/null >/dev/null 2>&1 &
  ZEMTAR_XVFB_PID=$!
  for _ in $(seq 100); do
    [ -s "$ready" ] && break
    kill -0 "$ZEMTAR_XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  if [ -s "$ready" ]; then
    ZEMTAR_XVFB_DISPLAY=":$(head -n 1 "$ready")"
  fi
  rm -f "$ready"
  if [ -z "$ZEMTAR_XVFB_DISPLAY" ] || ! kill -0 "$ZEMTAR_XVFB_PID" 2>/dev/null; then
    echo "Xvfb did not start" >&2
    zemtar_xvfb_stop "$ZEMTAR_XVFB_PID"
    ZEMTAR_XVFB_PID=
    return 1
  fi
}
zemtar_xvfb_stop() {
  [ -n "${1:-}" ] || return 0
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

# One Wine session for a whole run of Windows programs: a fresh prefix, a
# virtual display of the run's own, and one Wine server that lives from the
# prefix's making to the end of the run (scripts/wine-session.sh says why).
# Exports WINEPREFIX, DISPLAY, WINEDEBUG, WINEDLLOVERRIDES and
# ZEMTAR_WINESERVER_PID for the programs run in it; wine_session_end ends
# everything it started.
wine_session_begin() {
  # A crashing program ends at once with a failure: Wine's debugger, which
  # would otherwise start and wait with the test's pipes held, is left out.
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"
  export WINEPREFIX
  WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/zemtar-wine.XXXXXX")
  # The display first: the Wine session started after it shows windows on it.
  zemtar_xvfb_start || {
    echo "wine session: no display" >&2
    return 1
  }
  ZEMTAR_WINE_XVFB=$ZEMTAR_XVFB_PID
  export DISPLAY=$ZEMTAR_XVFB_DISPLAY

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
  ZEMTAR_WINESERVER_PID=$(wine_session_pid -x 'wineserver(32|64)?') || true
  if [ -z "$ZEMTAR_WINESERVER_PID" ]; then
    echo "wine session: no Wine server runs for $WINEPREFIX" >&2
    return 1
  fi
  # Wine draws the captions itself (no window manager), and its bitmap fonts
  # go where this Wine finds them.
  "${norandom[@]}" wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
  cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true

  # One desktop for the whole run, started without randomisation and held
  # (scripts/wine-desktop-keeper.c says why).
  local keeper=$WINEPREFIX/desktop-keeper.exe
  if ! x86_64-w64-mingw32-gcc -O2 -mwindows -o "$keeper" "$ZEMTAR_SCRIPTS/wine-desktop-keeper.c"; then
    echo "wine session: no desktop keeper; every window test starts a desktop of its own" >&2
    return 0
  fi
  # A 64-bit program: wine-run.sh starts it without randomisation.
  "$ZEMTAR_SCRIPTS/wine-run.sh" "$keeper" </dev/null >/dev/null 2>&1 &
  ZEMTAR_WINE_KEEPER=$!
  local _
  for _ in $(seq 100); do
    wine_session_pid -f 'explorer\.exe /desktop' >/dev/null && return 0
    sleep 0.1
  done
  echo "wine session: the desktop did not start for the keeper" >&2
}

# The process id of this prefix's process that `pgrep ARG...` finds, told
# apart from other sessions' by the prefix in its environment.
wine_session_pid() {
  local pid
  for pid in $(pgrep "$@"); do
    if { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX"; then
      echo "$pid"
      return 0
    fi
  done
  return 1
}

# Ends everything the session started and removes its prefix.
wine_session_end() {
  if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
    wineserver -k >/dev/null 2>&1 || true
    # -k only asks; the prefix goes once the server has let go of it.
    wineserver -w >/dev/null 2>&1 || true
    if [ -n "${ZEMTAR_WINE_KEEPER:-}" ]; then
      wait "$ZEMTAR_WINE_KEEPER" 2>/dev/null || true
      ZEMTAR_WINE_KEEPER=
    fi
    rm -rf "$WINEPREFIX"
  fi
  zemtar_xvfb_stop "${ZEMTAR_WINE_XVFB:-}"
  ZEMTAR_WINE_XVFB=
}

# Fails, naming what is missing, when a build folder lacks a part that the
# tests of its preset cover: the GTK back-end module, the help, the office's
# extension package. A configure that found no GTK says so only in passing.
zemtar_check_built() {
  local preset=$1 dir=build/$1 missing=()
  [[ $preset == win* || $preset == fuzz ]] && return 0
  if [ ! -e "$dir/lib/ZEMTAR-gtk.so" ]; then
    local choice
    choice=$(sed -n 's/^ZEMTAR_GTK_BACKEND:[A-Z]*=//p' "$dir/CMakeCache.txt" 2>/dev/null)
    if [[ ${choice^^} =~ ^(OFF|NO|FALSE|0)$ ]]; then
      missing+=("the GTK back-end module $dir/lib/ZEMTAR-gtk.so: ZEMTAR_GTK_BACKEND is $choice in $dir (cmake --preset $preset -DZEMTAR_GTK_BACKEND=AUTO)")
    else
      missing+=("the GTK back-end module $dir/lib/ZEMTAR-gtk.so: GTK 3 was not found (packages: ${ZEMTAR_PACKAGES_GTK[*]})")
    fi
  fi
  [ -e "$dir/lib/help/pages.txt" ] || missing+=("the help $dir/lib/help/: halibut was not found (package halibut)")
  if [[ $preset == default ]] && [ ! -e "$dir/zemtar.oxt" ]; then
    missing+=("the office's extension package $dir/zemtar.oxt")
  fi
  ((${#missing[@]})) || return 0
  printf 'the tests of preset %s cover parts that were not built:\n' "$preset" >&2
  printf '  %s\n' "${missing[@]}" >&2
  return 1
}

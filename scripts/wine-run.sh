#!/usr/bin/env bash
# Runs a Windows program under Wine in the session that scripts/test.sh or
# scripts/wine-session.sh started (WINEPREFIX, DISPLAY), quietly: the
# emulator of the Windows builds' tests.
#   scripts/wine-run.sh PROGRAM.exe [ARG...]
# A 64-bit program goes straight to Wine's 64-bit loader: the wine command
# starts every program with the 32-bit one, which hands a 64-bit program to
# start.exe, and that starts it again as a second process.
#
# A 64-bit program also runs without address space randomisation. Debian's
# Wine has no preloader to reserve its addresses: the 64-bit loader is a
# program at the fixed address 0x7d000000, and the kernel puts its heap
# anywhere up to 1 GB above it. About one start in 4 500 the heap lay on
# 0x7ffe0000, where every Windows process maps the shared user data, and the
# program died before its first line ("failed to map the shared user data:
# c0000018"; through start.exe "ShellExecuteEx failed: Internal error").
# Without randomisation the heap starts right after the loader, 46 MB below
# that page. The 32-bit loader lies at the same address, but the kernel
# keeps a 32-bit program's heap within 32 MB of it, short of that page.
# (What a 32-bit program starts would keep its randomisation: the session
# starts the 64-bit desktop, explorer.exe, itself and holds it for the run.)
set -euo pipefail
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"}

# Without a session Wine would make ~/.wine and a server that ends between
# tests: refuse instead.
if [ -z "${WINEPREFIX:-}" ] || ! [ -f "$WINEPREFIX/system.reg" ]; then
  echo "wine-run: no Wine session (WINEPREFIX); run through scripts/test.sh or scripts/wine-session.sh" >&2
  exit 125
fi
if [ -n "${ZEMTAR_WINESERVER_PID:-}" ] && ! kill -0 "$ZEMTAR_WINESERVER_PID" 2>/dev/null; then
  echo "wine-run: the session's Wine server (pid $ZEMTAR_WINESERVER_PID) has ended" >&2
  exit 125
fi

# The machine field of the PE header: 8664 is x86-64.
pe_machine() {
  local offset
  offset=$(od -An -tu4 -j60 -N4 "$1" 2>/dev/null | tr -d ' ') || return 0
  [ -n "$offset" ] && od -An -tx2 -j$((offset + 4)) -N2 "$1" 2>/dev/null | tr -d ' '
}
wine=(wine)
if [ -f "${1:-}" ] && [ "$(pe_machine "$1")" = 8664 ]; then
  for loader in "$(command -v wine64 || true)" /usr/lib/wine/wine64; do
    if [ -n "$loader" ] && [ -x "$loader" ]; then
      wine=("$loader")
      break
    fi
  done
  # Where personality(2) is not allowed (a container's seccomp filter), the
  # program runs as it is.
  if setarch "$(uname -m)" -R true 2>/dev/null; then
    wine=(setarch "$(uname -m)" -R "${wine[@]}")
  fi
fi
exec "${wine[@]}" "$@"

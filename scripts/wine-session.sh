#!/usr/bin/env bash
# One Wine session for a whole run of Windows programs: a fresh prefix, a
# virtual display of the run's own, and one Wine server that lives from the
# prefix's making to the end of the run.
#   bash scripts/wine-session.sh COMMAND [ARG...]
# runs COMMAND in such a session (for instance `ctest --preset win32 -R
# scenario`) and ends the session after it. The session itself is
# wine_session_begin and wine_session_end of scripts/lib.sh, which the other
# scripts call.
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
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
if (($# == 0)); then
  echo "usage: scripts/wine-session.sh COMMAND [ARG...]" >&2
  exit 2
fi
zemtar_at_exit wine_session_end
wine_session_begin
"$@"

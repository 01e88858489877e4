#!/usr/bin/env bash
# Tests of the LibreOffice Writer macro against a built library:
#   bash host/libreoffice/run-tests.sh [LIBRARY [EXTENSION]]
# (default: build/default/lib/ZEMTAR.so, and the zemtar.oxt built beside its
# lib/ folder). Needs soffice and unopkg (libreoffice-writer),
# python3-uno and the office's Python script provider
# (libreoffice-script-provider-python); scripts/test.sh installs them. Ends
# with "N passed, N failed"; non-zero when any failed.
#
# Every office here is headless, with a fresh profile. The runner's desktop
# office test (--desktop: an office with its GTK interface on the test
# display, in a D-Bus session of its own) is the default preset's CTest test
# office.desktop_session.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
library=${1:-$here/../../build/default/lib/ZEMTAR.so}
extension=${2:-$(dirname "$library")/../zemtar.oxt}

fail() {
  echo "run-tests.sh: $*" >&2
  echo "0 passed, 1 failed"
  exit 1
}
[ -f "$library" ] || fail "no library at $library; build it first"
[ -f "$extension" ] || fail "no extension package at $extension; build it first"
command -v soffice >/dev/null || fail "soffice is missing (libreoffice-writer)"
command -v unopkg >/dev/null || fail "unopkg is missing (it comes with the office)"
/usr/bin/python3 -c 'import uno' 2>/dev/null || fail "/usr/bin/python3 cannot import uno (python3-uno)"
[ -f /usr/lib/libreoffice/program/pythonscript.py ] ||
  fail "the office runs no Python macros (libreoffice-script-provider-python)"

# These offices and callers play every user by script on the headless
# back-end, whatever display the environment names.
export ZEMTAR_BACKEND=${ZEMTAR_BACKEND:-headless}
# The runner stops itself after its budget and ends its offices; timeout is
# the last resort.
exec timeout -k 30 1200 /usr/bin/python3 "$here/test_zemtar_frames.py" --library "$library" \
  --extension "$extension" --budget 900

#!/usr/bin/env bash
# Runs a Windows program under Wine in the prefix that scripts/test.sh made
# for this run (WINEPREFIX), quietly.
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml=;winemenubuilder.exe=d"}
exec wine "$@"

#!/usr/bin/env bash
# Runs a program in a D-Bus session of its own whose accessibility bus is its
# own too. That bus's socket lies in the user's runtime folder (~/.cache
# where none is set), which every session of the user shares: two such
# tests at once would each see the other's applications, and lose them when
# the other ends.
#   private-session.sh PROGRAM [ARGS...]
set -euo pipefail
runtime=$(mktemp -d "${TMPDIR:-/tmp}/zemtar-session.XXXXXX")
trap 'rm -rf "$runtime"' EXIT
chmod 700 "$runtime"
XDG_RUNTIME_DIR=$runtime dbus-run-session -- "$@"

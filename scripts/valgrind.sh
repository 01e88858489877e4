#!/usr/bin/env bash
# Runs the host stand-in under valgrind's memcheck on every example session:
# each examples/*.script and tests/scenarios/*.script with its document and
# settings files, exactly as its scenario test runs it (RunScenario.cmake,
# with valgrind as the emulator). Fails on any memcheck error or definitely
# lost block, and on any transcript that differs from the expected one.
#   scripts/valgrind.sh [SCRIPT...]     (default: every session)
# Valgrind's own exit code for errors is 99, since 1 is the host's own answer
# to a malformed document or script, which some sessions expect.
set -euo pipefail
cd "$(dirname "$0")/.."

# shellcheck source=scripts/lib.sh
source scripts/lib.sh
zemtar_need_packages "${ZEMTAR_PACKAGES_BUILD[@]}" valgrind

cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target zemtar-host ZEMTAR >/dev/null
host=$PWD/build/default/bin/zemtar-host
library=$PWD/build/default/lib/ZEMTAR.so

sessions=("$@")
if ((${#sessions[@]} == 0)); then
  sessions=(examples/*.script tests/scenarios/*.script)
fi

out=$PWD/build/valgrind
rm -rf "$out"
mkdir -p "$out/logs"

run_one() {
  local script=$1 host=$2 library=$3 out=$4
  local name expected=()
  name=$(basename "$script" .script)
  # The examples' transcripts live with the scenarios, as their tests have them.
  if [[ $script == examples/* ]]; then
    expected=("-DEXPECTED=$PWD/tests/scenarios/example-$name.expected")
    name="example-$name"
  fi
  local memcheck="valgrind;--quiet;--tool=memcheck;--error-exitcode=99;--leak-check=full"
  memcheck+=";--errors-for-leak-kinds=definite;--show-leak-kinds=definite;--track-origins=yes"
  memcheck+=";--log-file=$out/logs/$name.%p.log"
  if cmake -DHOST="$host" -DLIBRARY="$library" -DSCENARIO="$PWD/$script" "${expected[@]}" \
      -DWORK="$out/work/$name" "-DEMULATOR=$memcheck" -P tests/scenarios/RunScenario.cmake \
      >"$out/logs/$name.scenario.txt" 2>&1; then
    echo "valgrind $name: no error, nothing definitely lost"
  else
    echo "valgrind $name: FAILED" >&2
    cat "$out/logs/$name.scenario.txt" "$out/logs/$name".*.log >&2 2>/dev/null || true
    return 1
  fi
}
export -f run_one
printf '%s\n' "${sessions[@]}" | xargs -P "$(nproc)" -I{} bash -c 'run_one "$@"' _ {} "$host" "$library" "$out"
echo "valgrind: ${#sessions[@]} sessions held"

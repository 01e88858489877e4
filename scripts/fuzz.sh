#!/usr/bin/env bash
# Builds the fuzz preset (clang 14, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each fuzz target for a bounded time,
# starting from its seed corpus in tests/fuzz/corpus/<target>/. Fails when a
# target crashes, leaks or fails a check; the input that did it is left in
# build/fuzz/findings/<target>/ — save it under tests/fuzz/regressions/<target>/
# and it replays in the normal test suite from then on.
#   scripts/fuzz.sh [SECONDS] [TARGET...]     (default 5 s each, every target)
# FUZZ_JOBS sets how many targets run at once (default: one a core, so that
# each target has a core for its seconds however few cores there are).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-5}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(measure format_number profile ini_text script exports dialog_state)

# shellcheck source=scripts/lib.sh
source scripts/lib.sh
zemtar_need_packages "${ZEMTAR_PACKAGES_FUZZ[@]}"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

out=build/fuzz/findings
rm -rf "$out"
run_one() {
  local target=$1 seconds=$2 out=$3
  local work="$out/$target"
  mkdir -p "$work/corpus"
  # The committed corpus is only read; what the run adds goes to its own copy.
  if build/fuzz/fuzz/"fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$work/" "$work/corpus" "tests/fuzz/corpus/$target" \
      >"$work/log.txt" 2>&1; then
    echo "fuzz $target: held for ${seconds}s, $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$work/log.txt" | grep -o '[0-9]*$') runs"
  else
    echo "fuzz $target: FAILED, see $work/log.txt and the input beside it:" >&2
    grep -E 'ERROR|check failed|SUMMARY|Test unit written' "$work/log.txt" | head -5 >&2
    return 1
  fi
}
export -f run_one
cores=$(nproc)
jobs=${FUZZ_JOBS:-$((cores < ${#targets[@]} ? cores : ${#targets[@]}))}
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$out"

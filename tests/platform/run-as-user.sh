#!/usr/bin/env bash
# Runs the given tests of a gtest program as an unprivileged user, for the
# tests that skip as root (root reads and writes whatever the permissions
# say). Run as root, it makes the system user zemtar-test when there is none,
# copies the program into a directory of its own that the user can read, and
# runs it there as that user; every test named must then run and pass: none
# may skip. Run as anyone else, it skips (exit 77): the suite's own run of
# those tests was already unprivileged.
#   run-as-user.sh PROGRAM TEST[:TEST...]
set -euo pipefail
program=${1:?usage: run-as-user.sh PROGRAM TEST[:TEST...]}
filter=${2:?usage: run-as-user.sh PROGRAM TEST[:TEST...]}
user=zemtar-test

if [ "$(id -u)" -ne 0 ]; then
  echo "not root: these tests ran as $(id -un) in the suite itself"
  exit 77
fi

if ! id -u "$user" >/dev/null 2>&1; then
  # Two test runs may both find the user missing.
  (
    flock 9
    id -u "$user" >/dev/null 2>&1 ||
      useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user"
  ) 9>/tmp/zemtar-test-user.lock
fi

# The program's copy, and a temporary directory of the user's own for the
# tests' files (TMPDIR may name one that only root may write).
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
cp "$program" "$work/"
chmod 755 "$work/$(basename "$program")"
mkdir "$work/tmp"
chown "$user:" "$work/tmp"

cd "$work"
status=0
out=$(TMPDIR=$work/tmp setpriv --reuid="$user" --regid="$user" --clear-groups --no-new-privs -- \
  "./$(basename "$program")" --gtest_filter="$filter" 2>&1) || status=$?
echo "$out"
if ((status != 0)); then
  echo "run-as-user: the tests failed as $user (exit $status)" >&2
  exit 1
fi
# Every test named ran to its end: none skipped, none is missing.
IFS=: read -r -a wanted <<<"$filter"
for test in "${wanted[@]}"; do
  if ! grep -qxF "[       OK ] $test" < <(sed -E 's/ \([0-9]+ ms\)$//' <<<"$out"); then
    echo "run-as-user: $test did not run to its end as $user" >&2
    exit 1
  fi
done
echo "run-as-user: ${#wanted[@]} tests ran and passed as $user"

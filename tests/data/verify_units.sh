#!/usr/bin/env bash
# Verifies the systemd user units of the scheduled watch run with
# systemd-analyze, the service pointed at the program just built.
#   verify_units.sh SERVICE_TEMPLATE TIMER PROGRAM
set -euo pipefail
template=$1 timer=$2 program=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sed "s#@TVCHECK_BINARY@#$program#" "$template" >"$work/tvcheck-watch.service"
cp "$timer" "$work/tvcheck-watch.timer"

fail() { echo "verify_units: $*" >&2; exit 1; }
grep -qx 'Type=oneshot' "$work/tvcheck-watch.service" || fail "not oneshot"
grep -qx 'TimeoutStartSec=30min' "$work/tvcheck-watch.service" ||
  fail "the start timeout is not 30min"
grep -qx "ExecStart=$program watch run --notify" "$work/tvcheck-watch.service" ||
  fail "ExecStart is not 'tvcheck watch run --notify'"
grep -qx 'Persistent=true' "$work/tvcheck-watch.timer" || fail "not persistent"
grep -q '^RandomizedDelaySec=' "$work/tvcheck-watch.timer" ||
  fail "no randomized delay"

# Twice a day: the next two elapses are about twelve hours apart.
spec=$(sed -n 's/^OnCalendar=//p' "$work/tvcheck-watch.timer")
next=$(TZ=UTC systemd-analyze calendar --iterations=3 "$spec" | sed -n \
  's/^ *\(Next elapse\|Iter\. #[0-9]*\): [A-Za-z]* \([0-9-]* [0-9:]*\) UTC$/\2/p')
[ "$(echo "$next" | wc -l)" -ge 3 ] || fail "cannot read the calendar: $spec"
first=$(date -u -d "$(echo "$next" | sed -n 1p)" +%s)
second=$(date -u -d "$(echo "$next" | sed -n 2p)" +%s)
third=$(date -u -d "$(echo "$next" | sed -n 3p)" +%s)
[ $((third - first)) -eq 86400 ] || fail "not once a day twice: $spec"
[ $((second - first)) -gt 0 ] && [ $((second - first)) -lt 86400 ] ||
  fail "not twice a day: $spec"

export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
systemd-analyze --user verify --man=no "$work/tvcheck-watch.service" \
  "$work/tvcheck-watch.timer"

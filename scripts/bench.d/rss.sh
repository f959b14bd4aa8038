#!/usr/bin/env bash
# Peak resident memory of the real program opening its window and running one
# check of a 1 MiB results page (served as UTF-8 by a loopback server), minus
# that of a bare Qt window showing the same controls. Median of several runs.
# Prints: RSS check_peak_minus_bare_kib <KiB>
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/bench_common.bash

build_dir=${BUILD_DIR:-build-release}
cmake --build "$build_dir" -j "$(nproc)" --target tvcheck_check_once_probe \
  bare_qt_first_paint_probe results_page_server >/dev/null

ours=$build_dir/bench/window/tvcheck_check_once_probe
bare=$build_dir/bench/window/bare_qt_first_paint_probe
runs=${RSS_RUNS:-7}
export QT_QPA_PLATFORM=offscreen

out=$(mktemp -d)
out_dir=$out
start_port_server "$build_dir/bench/window/results_page_server"
trap 'kill $server_pid 2>/dev/null; rm -rf "$out"' EXIT
port=$server_port

# Peak RSS in KiB of one run of a command.
peak_kib() {
  /usr/bin/time -f '%M' -o "$out/rss" "$@" >"$out/stdout" 2>/dev/null
  cat "$out/rss"
}

ours_kib=() bare_kib=()
for _ in $(seq "$runs"); do
  ours_kib+=("$(peak_kib "$ours" "127.0.0.1:$port")")
  grep -q '^CHECKED ' "$out/stdout" || {
    echo "rss: the check did not run" >&2
    exit 1
  }
  bare_kib+=("$(peak_kib "$bare")")
done
o=$(printf '%s\n' "${ours_kib[@]}" | median)
b=$(printf '%s\n' "${bare_kib[@]}" | median)
echo "rss: ours ${o} KiB, bare Qt ${b} KiB (median of $runs)" >&2
echo "RSS check_peak_minus_bare_kib $((o - b))"

#!/usr/bin/env bash
# Start-up of the real program against a bare Qt window showing the same five
# controls: time from process start to the window's first paint on the
# offscreen platform, median of several alternating runs. Both programs are
# probe builds that print the wall clock at their first paint and quit.
# Prints: RATIO startup_vs_bare_qt <ours/bare>
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/bench_common.bash

build_dir=${BUILD_DIR:-build-release}
if [ -z "${BUILD_DIR:-}" ]; then
  scripts/install-deps.sh
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_TESTING=OFF -DTVCHECK_BENCHMARKS=ON \
    -DTVCHECK_SEARCH_HOST=127.0.0.1:9 \
    -DTVCHECK_BANGUMI_BASE=http://127.0.0.1:9 \
    -DTVCHECK_TMDB_BASE=http://127.0.0.1:9 >/dev/null
fi
cmake --build "$build_dir" -j "$(nproc)" \
  --target tvcheck_first_paint_probe bare_qt_first_paint_probe >/dev/null

ours=$build_dir/bench/window/tvcheck_first_paint_probe
bare=$build_dir/bench/window/bare_qt_first_paint_probe
runs=${STARTUP_RUNS:-15}
export QT_QPA_PLATFORM=offscreen

# Microseconds from just before the start of the program to its first paint.
startup_us() {
  local start painted
  start=${EPOCHREALTIME/./}
  painted=$("$1" 2>/dev/null | awk '/^FIRST_PAINT_NS / { print $2 }')
  [ -n "$painted" ] || { echo "startup: $1 printed no paint time" >&2; exit 1; }
  echo $(((painted / 1000) - start))
}

# One unmeasured run each to warm the caches, then alternate.
startup_us "$ours" >/dev/null
startup_us "$bare" >/dev/null
ours_times=() bare_times=()
for _ in $(seq "$runs"); do
  ours_times+=("$(startup_us "$ours")")
  bare_times+=("$(startup_us "$bare")")
done
ours_median=$(printf '%s\n' "${ours_times[@]}" | median)
bare_median=$(printf '%s\n' "${bare_times[@]}" | median)
echo "startup: ours ${ours_median} us, bare Qt ${bare_median} us (median of $runs)" >&2
awk -v o="$ours_median" -v b="$bare_median" \
  'BEGIN { printf "RATIO startup_vs_bare_qt %.3f\n", o / b }'

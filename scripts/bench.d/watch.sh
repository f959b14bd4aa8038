#!/usr/bin/env bash
# A watch run against check over the same titles, as whole processes: what
# reading, comparing and saving the watch list costs on top of the checks.
# 50 entries, every request answered with the same small page by a loopback
# server, no pause between requests. Median wall time of alternating runs.
# Prints: RATIO watch_run_vs_check <watch run/check>
set -euo pipefail
cd "$(dirname "$0")/../.."

build_dir=${BUILD_DIR:-build-release}
cmake --build "$build_dir" -j "$(nproc)" --target tvcheck_test_host \
  tvcheck_test_page_server >/dev/null

program=$build_dir/main/tvcheck_test_host
runs=${WATCH_RUNS:-11}
out=$(mktemp -d)
printf '%s' '<html><head><meta charset="utf-8"><style>.op-zx-new-tvideo-poster,.op-zx-new-tvideo-poster img{height:161px;}</style></head><body><div><span class="c-gray small">更新至</span><span>第12集</span></div><script data-compress="off">var a;</script></body></html>' \
  >"$out/page.html"
"$build_dir/tests/support/tvcheck_test_page_server" "$out/page.html" \
  >"$out/server" &
server=$!
trap 'kill $server 2>/dev/null; rm -rf "$out"' EXIT
for _ in $(seq 50); do [ -s "$out/server" ] && break; sleep 0.1; done
export TVCHECK_TEST_SEARCH_HOST=127.0.0.1:$(head -n 1 "$out/server")
export XDG_DATA_HOME=$out/data

titles=()
for i in $(seq 50); do titles+=("剧集$i"); done
"$program" watch add "${titles[@]}" >/dev/null
"$program" watch run --interval 0 >"$out/first"
[ "$(grep -c $'\t更新至：第12集\t首次检测$' "$out/first")" -eq 50 ] || {
  echo "watch: the first run did not check every entry" >&2
  exit 1
}

wall_us() {
  local start end
  start=${EPOCHREALTIME/./}
  "$@" >/dev/null 2>&1
  end=${EPOCHREALTIME/./}
  echo $((end - start))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

ours_times=() ref_times=()
for _ in $(seq "$runs"); do
  ours_times+=("$(wall_us "$program" watch run --interval 0)")
  ref_times+=("$(wall_us "$program" check --interval 0 "${titles[@]}")")
done
o=$(printf '%s\n' "${ours_times[@]}" | median)
r=$(printf '%s\n' "${ref_times[@]}" | median)
echo "watch: watch run ${o} us, check ${r} us (median of $runs)" >&2
awk -v o="$o" -v r="$r" \
  'BEGIN { printf "RATIO watch_run_vs_check %.3f\n", o / r }'

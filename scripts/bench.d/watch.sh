#!/usr/bin/env bash
# A watch run against check over the same titles, as whole processes: what
# reading, comparing and saving the watch list costs on top of the checks.
# 50 entries, every request answered with the same small page by a loopback
# server, no pause between requests. Median wall time of alternating runs.
# Prints: RATIO watch_run_vs_check <watch run/check>
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/bench_common.bash

build_dir=${BUILD_DIR:-build-release}
cmake --build "$build_dir" -j "$(nproc)" --target tvcheck_test_host \
  tvcheck_test_page_server >/dev/null

program=$build_dir/main/tvcheck_test_host
out_dir=$(mktemp -d)
printf '%s' '<html><head><meta charset="utf-8"><style>.op-zx-new-tvideo-poster,.op-zx-new-tvideo-poster img{height:161px;}</style></head><body><div><span class="c-gray small">更新至</span><span>第12集</span></div><script data-compress="off">var a;</script></body></html>' \
  >"$out_dir/page.html"
start_port_server "$build_dir/tests/support/tvcheck_test_page_server" \
  "$out_dir/page.html"
trap 'kill $server_pid 2>/dev/null; rm -rf "$out_dir"' EXIT
export TVCHECK_TEST_SEARCH_HOST=127.0.0.1:$server_port
export XDG_DATA_HOME=$out_dir/data

titles=()
for i in $(seq 50); do titles+=("剧集$i"); done
"$program" watch add "${titles[@]}" >/dev/null
"$program" watch run --interval 0 >"$out_dir/first"
[ "$(grep -c $'\t更新至：第12集\t首次检测$' "$out_dir/first")" -eq 50 ] || {
  echo "watch: the first run did not check every entry" >&2
  exit 1
}

ours=("$program" watch run --interval 0)
ref=("$program" check --interval 0 "${titles[@]}")
ratio_of_medians watch_run_vs_check "${WATCH_RUNS:-21}" ours ref

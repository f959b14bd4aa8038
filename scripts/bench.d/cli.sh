#!/usr/bin/env bash
# The command line as a whole process, start-up included, against the curl
# command-line tool fetching the same URL: one title whose results page is
# 1 MiB of UTF-8 with the card near its end, served by a loopback server.
# Median wall time of alternating runs.
# Prints: RATIO cli_check_vs_curl_cli <ours/curl>
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/bench_common.bash

build_dir=${BUILD_DIR:-build-release}
cmake --build "$build_dir" -j "$(nproc)" --target tvcheck_test_host \
  results_page_server >/dev/null

out_dir=$(mktemp -d)
start_port_server "$build_dir/bench/window/results_page_server"
trap 'kill $server_pid 2>/dev/null; rm -rf "$out_dir"' EXIT
export TVCHECK_TEST_SEARCH_HOST=127.0.0.1:$server_port

ours=("$build_dir/main/tvcheck_test_host" check --interval 0 海贼王)
ref=(curl -s -o /dev/null
  "http://127.0.0.1:$server_port/s?wd=%E6%B5%B7%E8%B4%BC%E7%8E%8B")
"${ours[@]}" >"$out_dir/line"
grep -q $'^海贼王\t更新至：' "$out_dir/line" || {
  echo "cli: the check did not read the card: $(cat "$out_dir/line")" >&2
  exit 1
}
ratio_of_medians cli_check_vs_curl_cli "${CLI_RUNS:-21}" ours ref

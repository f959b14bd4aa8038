#!/usr/bin/env bash
# The command line as a whole process, start-up included, against the curl
# command-line tool fetching the same URL: one title whose results page is
# 1 MiB of UTF-8 with the card near its end, served by a loopback server.
# Median wall time of alternating runs.
# Prints: RATIO cli_check_vs_curl_cli <ours/curl>
set -euo pipefail
cd "$(dirname "$0")/../.."

build_dir=${BUILD_DIR:-build-release}
cmake --build "$build_dir" -j "$(nproc)" --target tvcheck_test_host \
  results_page_server >/dev/null

ours=$build_dir/main/tvcheck_test_host
runs=${CLI_RUNS:-21}
out=$(mktemp -d)
"$build_dir/bench/window/results_page_server" >"$out/port" &
server=$!
trap 'kill $server 2>/dev/null; rm -rf "$out"' EXIT
for _ in $(seq 50); do [ -s "$out/port" ] && break; sleep 0.1; done
port=$(cat "$out/port")
export TVCHECK_TEST_SEARCH_HOST=127.0.0.1:$port
url="http://127.0.0.1:$port/s?wd=%E6%B5%B7%E8%B4%BC%E7%8E%8B"

"$ours" check --interval 0 海贼王 >"$out/line"
grep -q $'^海贼王\t更新至：' "$out/line" || {
  echo "cli: the check did not read the card: $(cat "$out/line")" >&2
  exit 1
}

# Microseconds of one run of a command.
wall_us() {
  local start end
  start=${EPOCHREALTIME/./}
  "$@" >/dev/null 2>&1
  end=${EPOCHREALTIME/./}
  echo $((end - start))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

wall_us "$ours" check --interval 0 海贼王 >/dev/null
wall_us curl -s -o /dev/null "$url" >/dev/null
ours_times=() ref_times=()
for _ in $(seq "$runs"); do
  ours_times+=("$(wall_us "$ours" check --interval 0 海贼王)")
  ref_times+=("$(wall_us curl -s -o /dev/null "$url")")
done
o=$(printf '%s\n' "${ours_times[@]}" | median)
r=$(printf '%s\n' "${ref_times[@]}" | median)
echo "cli: ours ${o} us, curl ${r} us (median of $runs)" >&2
awk -v o="$o" -v r="$r" \
  'BEGIN { printf "RATIO cli_check_vs_curl_cli %.3f\n", o / r }'

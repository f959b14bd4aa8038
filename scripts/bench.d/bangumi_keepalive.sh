#!/usr/bin/env bash
# A watch run against Bangumi over TLS, as a whole process, against a bare
# libcurl program (bench/web/keepalive_curl_ref.cpp) that makes the same
# requests on one kept connection: what the program costs on top of the
# requests themselves. 50 titles pinned to subjects of a loopback Bangumi
# served by nginx over HTTPS (the stand-in's answers as static files), Bangumi
# alone asked (sources=bangumi), no pause between requests: 100 requests a
# run. Median wall time of alternating runs. Also says on stderr how many
# connections one run opens, counted by nginx.
# Prints: RATIO watch_run_bangumi_vs_keepalive_curl <watch run/reference>
# PROGRAM overrides the program measured (another build of tvcheck_test_host).
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/bench_common.bash

build_dir=${BUILD_DIR:-build-release}
cmake --build "$build_dir" -j "$(nproc)" --target tvcheck_test_host \
  tvcheck_test_tls_bangumi_server bangumi_keepalive_curl_ref >/dev/null

program=${PROGRAM:-$build_dir/main/tvcheck_test_host}
out_dir=$(mktemp -d)
trap 'kill $server_pid 2>/dev/null; wait $server_pid 2>/dev/null; rm -rf "$out_dir"' EXIT

ids=()
titles=()
subjects=()
entries=()
for i in $(seq 50); do
  id=$((1000 + i))
  ids+=("$id")
  titles+=("番剧$i")
  episodes=()
  for n in $(seq 12); do
    episodes+=("{\"id\":$((id * 100 + n)),\"type\":0,\"sort\":$n,\"ep\":$n,\"airdate\":\"$(date -u -d "2026-10-01 +$((7 * (n - 1))) days" +%F)\"}")
  done
  subjects+=("{\"id\":$id,\"type\":2,\"name\":\"番剧$i\",\"name_cn\":\"番剧$i\",\"eps\":12,\"date\":\"2026-10-01\",\"episodes\":[$(IFS=,; echo "${episodes[*]}")]}")
  entries+=("{\"title\":\"番剧$i\",\"subjectId\":$id}")
done
printf '{"subjects":[%s]}' "$(IFS=,; echo "${subjects[*]}")" >"$out_dir/fixture.json"

start_port_server "$build_dir/tests/support/tvcheck_test_tls_bangumi_server" \
  "$out_dir/fixture.json"
ca_file=$(sed -n 2p "$out_dir/server")
base=https://127.0.0.1:$server_port

export XDG_DATA_HOME=$out_dir/data XDG_CONFIG_HOME=$out_dir/config
export TVCHECK_TEST_BANGUMI_BASE=$base TVCHECK_TEST_CA_FILE=$ca_file
export TVCHECK_TEST_SEARCH_HOST=127.0.0.1:9 TVCHECK_TEST_TODAY=2026-12-13
mkdir -p "$XDG_DATA_HOME/tvcheck" "$XDG_CONFIG_HOME/tvcheck"
printf '[check]\nsources=bangumi\n' >"$XDG_CONFIG_HOME/tvcheck/tvcheck.conf"
printf '{"version":1,"entries":[%s]}' "$(IFS=,; echo "${entries[*]}")" \
  >"$XDG_DATA_HOME/tvcheck/watchlist.json"

# nginx's count of accepted connections; the asking itself is one of them.
accepted() {
  curl -sS --cacert "$ca_file" "$base/connections" | awk 'NR == 3 { print $1 }'
}

before=$(accepted)
"$program" watch run --interval 0 >"$out_dir/first"
after=$(accepted)
[ "$(grep -c $'\t更新至：第11集\t首次检测$' "$out_dir/first")" -eq 50 ] || {
  echo "bangumi_keepalive: the first run did not check every entry" >&2
  cat "$out_dir/first" >&2
  exit 1
}
echo "bangumi_keepalive: one watch run over 50 pinned titles opened" \
  "$((after - before - 1)) connections" >&2
before=$(accepted)
"$build_dir/bench/web/bangumi_keepalive_curl_ref" "$base" "$ca_file" "${ids[@]}"
after=$(accepted)
echo "bangumi_keepalive: the reference opened $((after - before - 1))" \
  "connections" >&2

ours=("$program" watch run --interval 0)
ref=("$build_dir/bench/web/bangumi_keepalive_curl_ref" "$base" "$ca_file"
  "${ids[@]}")
ratio_of_medians watch_run_bangumi_vs_keepalive_curl "${KEEPALIVE_RUNS:-21}" \
  ours ref

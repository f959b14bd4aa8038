#!/usr/bin/env bash
# Prints "RATIO regex_card_vs_node <ours/node>": the check command's regex work
# (Create, which decodes the 256 KiB GBK card fragment and runs the pattern,
# and two SubmatchText; regex_card_bench) per iteration against the same job
# in node: TextDecoder('gbk') over the same bytes, then RegExp.exec with the
# same pattern and flags (bench/regex/regex_card_node.js). Both are measured
# here, one after the other, as median wall time per iteration after a
# warm-up. The CPU times go to stderr for a loaded machine.
set -euo pipefail
cd "$(dirname "$0")/../.."

build_dir=${BUILD_DIR:-build-release}
exe=$build_dir/bench/regex/regex_card_bench
if [ ! -x "$exe" ]; then
  echo "regex_node: $exe is not built" >&2
  exit 1
fi
if ! command -v node >/dev/null 2>&1; then
  echo "regex_node: node is not installed" >&2
  exit 1
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The benchmark writes the fragment it measures, as its GBK bytes, for node to
# decode in every iteration as our side does.
TVCHECK_REGEX_FRAGMENT_OUT="$tmp/fragment.txt" "$exe" \
  --benchmark_filter='^regex_card_vs_node/ours$' --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true --benchmark_format=csv \
  >"$tmp/ours.csv" 2>"$tmp/ours.err" || {
  echo "regex_node: $exe failed:" >&2
  cat "$tmp/ours.err" >&2
  exit 1
}
# Rows: name,iterations,real_time,cpu_time,time_unit,...
read -r ours_wall ours_cpu < <(awk -F, '
  /ours_median"?,/ {
    unit = $5; gsub(/"/, "", unit)
    scale = (unit == "ns") ? 1 : (unit == "us") ? 1e3 : (unit == "ms") ? 1e6 : 1e9
    printf "%.1f %.1f\n", $3 * scale, $4 * scale
  }' "$tmp/ours.csv")
if [ -z "${ours_wall:-}" ]; then
  echo "regex_node: no median in the benchmark output" >&2
  cat "$tmp/ours.csv" >&2
  exit 1
fi

node_times=$(node bench/regex/regex_card_node.js "$tmp/fragment.txt") || {
  echo "regex_node: node failed" >&2
  exit 1
}
read -r node_wall node_cpu <<<"$node_times"

echo "regex_node: per iteration, ours ${ours_wall} ns wall / ${ours_cpu} ns cpu," \
  "node ${node_wall} ns wall / ${node_cpu} ns cpu" >&2
awk -v o="$ours_wall" -v n="$node_wall" \
  'BEGIN { printf "RATIO regex_card_vs_node %.3f\n", o / n }'

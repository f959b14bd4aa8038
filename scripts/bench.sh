#!/usr/bin/env bash
# Builds the benchmarks (Release) and prints one line per comparison:
#   RATIO <name> <ours/reference>
# Each Google Benchmark pair "<name>/ours" and "<name>/ref" gives a ratio of
# median wall times, measured side by side in the same run. Comparisons that
# need whole processes (node, start-up, memory) live in scripts/bench.d/*.sh
# and print their own lines. A missed target fails nothing: this measures.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${BENCH_BUILD_DIR:-build-release}
scripts/install-deps.sh
# Loopback services, as in the tests: a benchmark never reaches the real ones.
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_TESTING=OFF -DTVCHECK_BENCHMARKS=ON \
  -DTVCHECK_SEARCH_HOST=127.0.0.1:9 \
  -DTVCHECK_BANGUMI_BASE=http://127.0.0.1:9 \
  -DTVCHECK_TMDB_BASE=http://127.0.0.1:9 >/dev/null
cmake --build "$build_dir" -j "$(nproc)" >/dev/null

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

while IFS= read -r exe; do
  name=$(basename "$exe")
  "$exe" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_format=csv >"$out/$name.csv" 2>"$out/$name.err" || {
    echo "bench: $name failed:" >&2
    cat "$out/$name.err" >&2
    continue
  }
  # Rows look like: "findtext_nocase_vs_memmem/ours_median",12,3456.7,...
  awk -F, '
    /_median"?,/ {
      n = $1; gsub(/"/, "", n); sub(/_median$/, "", n)
      k = n; sub(/\/(ours|ref)$/, "", k)
      if (n ~ /\/ours$/) ours[k] = $3
      else if (n ~ /\/ref$/) ref[k] = $3
    }
    END {
      for (k in ours) if (k in ref && ref[k] > 0)
        printf "RATIO %s %.3f\n", k, ours[k] / ref[k]
    }' "$out/$name.csv" | sort
done < <(find "$build_dir/bench" -type f -executable -name '*_bench' | sort)

for script in scripts/bench.d/*.sh; do
  [ -e "$script" ] || continue
  BUILD_DIR="$build_dir" bash "$script"
done

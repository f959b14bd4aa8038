#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer + ASan + UBSan) in
# build-fuzz-clang/ and runs each one for the given number of seconds
# (default 60), starting from its committed corpus in fuzz/corpus/<target>/.
# bangumi_json and tmdb_json also start from the recorded answers of the
# live APIs in ../shared/bangumi-recorded/ and ../shared/tmdb-recorded/
# (beside the project), when those folders exist; they are read there, never
# copied into the project.
# Prints one line per target:
#   FUZZ <target> <executions> execs in <seconds> s: ok|FAILED
# New inputs go to build-fuzz-clang/fuzz-out/<target>/corpus; a crash, leak,
# time-out or failed property leaves its input in .../artifacts and makes the
# script exit non-zero. Copy such an input into fuzz/corpus/<target>/ so that
# ./test.sh replays it from then on.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
build_dir=${FUZZ_BUILD_DIR:-build-fuzz-clang}
targets=(text_ops code_page url_encode text_between url_parts cookies
         header_scan regex watch_list bangumi_json tmdb_json)

scripts/install-deps.sh
sanitize="-fsanitize=fuzzer-no-link,address,undefined"
sanitize+=" -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTVCHECK_FUZZ=ON \
  -DTVCHECK_BENCHMARKS=OFF \
  -DCMAKE_C_FLAGS="$sanitize" -DCMAKE_CXX_FLAGS="$sanitize" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build_dir" -j "$(nproc)" \
  --target "${targets[@]/%/_fuzz}" >/dev/null

failed=0
for target in "${targets[@]}"; do
  out="$build_dir/fuzz-out/$target"
  # The working corpus stays, so that runs build on each other.
  rm -rf "$out/artifacts" "$out/log"
  mkdir -p "$out/corpus" "$out/artifacts"
  status=ok
  seeds=("fuzz/corpus/$target")
  max_len=4096
  case "$target" in
    bangumi_json) recorded=../shared/bangumi-recorded ;;
    tmdb_json) recorded=../shared/tmdb-recorded ;;
    *) recorded= ;;
  esac
  if [ -n "$recorded" ] && [ -d "$recorded" ]; then
    # Links, in the build folder, to the recordings' JSON files alone; and
    # longer inputs, since a recorded search answer is some 20 KB long.
    rm -rf "$out/recorded"
    mkdir -p "$out/recorded"
    while IFS= read -r -d '' file; do
      ln -s "$(realpath "$file")" \
        "$out/recorded/$(echo "${file#"$recorded"/}" | tr / _)"
    done < <(find "$recorded" -name '*.json' -type f -print0)
    seeds+=("$out/recorded")
    max_len=32768
  fi
  # The first corpus directory receives new inputs; the seeds are only read.
  "$build_dir/fuzz/${target}_fuzz" "$out/corpus" "${seeds[@]}" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
    -max_len="$max_len" -print_final_stats=1 \
    -artifact_prefix="$out/artifacts/" >"$out/log" 2>&1 || status=FAILED
  execs=$(awk -F: '/stat::number_of_executed_units/ {gsub(/ /, "", $NF);
    print $NF}' "$out/log" | tail -n 1)
  time=$(awk -F: '/stat::average_exec_per_sec/ {gsub(/ /, "", $NF);
    print $NF}' "$out/log" | tail -n 1)
  echo "FUZZ $target ${execs:-?} execs in $seconds s (${time:-?}/s): $status"
  if [ "$status" != ok ]; then
    failed=1
    grep -E 'ERROR|property failed|SUMMARY|Test unit written' "$out/log" |
      head -n 20 >&2 || true
  fi
done
exit "$failed"

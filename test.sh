#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings, and runs every
# test through CTest. Exits non-zero on any failure.
#   ./test.sh             Debug build in build/
#   ./test.sh --sanitize  ASan + UBSan build in build-sanitize/
set -euo pipefail
cd "$(dirname "$0")"

build_dir=build
extra=()
if [ "${1:-}" = "--sanitize" ]; then
  build_dir=build-sanitize
  extra=(-DTVCHECK_SANITIZE=ON)
fi

scripts/install-deps.sh
# Every program this build makes asks loopback addresses where nothing
# listens unless a test serves them: no test can reach the real services.
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DTVCHECK_WARNINGS_AS_ERRORS=ON -DTVCHECK_SEARCH_HOST=127.0.0.1:9 \
  -DTVCHECK_BANGUMI_BASE=http://127.0.0.1:9 \
  -DTVCHECK_TMDB_BASE=http://127.0.0.1:9 "${extra[@]}"
cmake --build "$build_dir" -j "$(nproc)"
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"

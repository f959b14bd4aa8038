#!/usr/bin/env bash
# Installs what is missing, builds the program (Release, in build-run/) and
# opens its window.
set -euo pipefail
cd "$(dirname "$0")"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<'MSG'
run.sh: there is no display to open the window on (DISPLAY and
WAYLAND_DISPLAY are both empty). Run it from a desktop session, or on a
virtual X display:

    xvfb-run -a ./run.sh
MSG
  exit 1
fi

scripts/install-deps.sh
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_TESTING=OFF -DTVCHECK_BENCHMARKS=OFF >/dev/null
cmake --build build-run -j "$(nproc)" --target tvcheck >/dev/null
exec build-run/main/tvcheck

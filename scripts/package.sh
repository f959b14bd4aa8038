#!/usr/bin/env bash
# Builds the Debian package tvcheck_<version>_<arch>.deb with CPack. The last
# line printed is the package's path; everything else goes to stderr.
#   scripts/package.sh                  a Release build in build-package/,
#                                       with Debian's hardening flags, packed
#                                       there
#   scripts/package.sh --from BUILD [--out DIR]
#                                       packs a build that exists (into DIR,
#                                       by default BUILD), without building
set -euo pipefail
cd "$(dirname "$0")/.."

from= out=
while [ $# -gt 0 ]; do
  case $1 in
    --from) from=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    *) echo "usage: $0 [--from BUILD_DIR [--out DIR]]" >&2; exit 64 ;;
  esac
done

if [ -z "$from" ]; then
  scripts/install-deps.sh >&2
  from=build-package
  # What Debian builds its own packages with: fortified functions, the stack
  # protector, read-only relocations bound at start.
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  flags() { dpkg-buildflags --get "$1"; }
  cmake -S . -B "$from" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_TESTING=OFF -DTVCHECK_BENCHMARKS=OFF -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_C_FLAGS="$(flags CFLAGS) $(flags CPPFLAGS)" \
    -DCMAKE_CXX_FLAGS="$(flags CXXFLAGS) $(flags CPPFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" >&2
  cmake --build "$from" -j "$(nproc)" >&2
fi
out=${out:-$from}
mkdir -p "$out"

# CPack says where it wrote the package: "CPack: - package: PATH generated."
log=$(cpack --config "$from/CPackConfig.cmake" -G DEB -B "$out" 2>&1) || {
  echo "$log" >&2
  exit 1
}
echo "$log" >&2
deb=$(echo "$log" | sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p')
[ -f "$deb" ] || { echo "package.sh: cpack wrote no package" >&2; exit 1; }
echo "$deb"

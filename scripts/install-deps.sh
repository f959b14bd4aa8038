#!/usr/bin/env bash
# Installs every Debian package that building, running, testing, benchmarking
# and fuzzing tvcheck need. Skips what is already there; runs apt as root or
# through sudo. This is the one list: add new needs here.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config clang-format
  # libraries
  libicu-dev libcurl4-openssl-dev libpcre2-dev qt6-base-dev qt6-qpa-plugins
  libgl-dev libqt6svg6 nlohmann-json3-dev
  # keys kept in the desktop's secret store
  qtkeychain-qt6-dev
  # Qt's own texts (message box buttons, edit menus) in Chinese
  qt6-translations-l10n
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev nginx-light openssl nodejs
  xvfb xdotool x11-utils libx11-dev openbox wmctrl time
  desktop-file-utils dbus-daemon curl systemd groff-base
  # a real Secret Service on the tests' own session bus, and a reader of it
  gnome-keyring libsecret-tools
  # the Debian package (scripts/package.sh) and its test: CPack's
  # dpkg-shlibdeps, lintian, appstreamcli for the AppStream metadata, man
  # with a Chinese locale made on the spot, and the shells whose completions
  # are tried
  dpkg-dev lintian appstream man-db locales bash-completion zsh fish
  # the calendar test reads `watch calendar` with a real iCalendar parser
  python3 python3-icalendar
  # fuzzing and sanitizers
  clang libclang-rt-14-dev
  # Chinese glyphs for the window
  fonts-noto-cjk
)

missing=()
for p in "${packages[@]}"; do
  # node may come from elsewhere than Debian; any working node will do.
  if [ "$p" = nodejs ] && command -v node >/dev/null 2>&1; then continue; fi
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}" >&2
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then sudo_cmd=(sudo); else
    echo "install-deps: need root or sudo to install: ${missing[*]}" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"

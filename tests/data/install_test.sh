#!/usr/bin/env bash
# Installs the build into an empty prefix and checks what lands where: the
# program, its window program, the desktop entry and its AppStream metadata,
# the icon, the manuals, the shell completions, the systemd user units and the
# package's documents; and that the installed program finds its window.
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "install_test: $*" >&2; exit 1; }
for file in bin/tvcheck libexec/tvcheck/tvcheck-window \
  share/applications/tvcheck.desktop share/metainfo/tvcheck.metainfo.xml \
  share/icons/hicolor/scalable/apps/tvcheck.svg share/man/man1/tvcheck.1.gz \
  share/man/zh_CN/man1/tvcheck.1.gz \
  share/bash-completion/completions/tvcheck \
  share/zsh/vendor-completions/_tvcheck \
  share/fish/vendor_completions.d/tvcheck.fish \
  share/doc/tvcheck/copyright share/doc/tvcheck/changelog.gz \
  lib/systemd/user/tvcheck-watch.service lib/systemd/user/tvcheck-watch.timer; do
  [ -f "$prefix/$file" ] || fail "$file is not installed"
done
grep -qx "ExecStart=$prefix/bin/tvcheck watch run --notify" \
  "$prefix/lib/systemd/user/tvcheck-watch.service" ||
  fail "the service does not run the installed program"
# Test variants are never installed.
[ -z "$(find "$prefix" -name '*test*')" ] || fail "a test program is installed"

"$prefix/bin/tvcheck" --version | grep -qx 'tvcheck [0-9.]*' ||
  fail "--version"
# Without arguments the installed program starts its window program: with
# no display to open, that program is the one that complains.
set +e
out=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb \
  "$prefix/bin/tvcheck" 2>&1)
status=$?
set -e
[ "$status" -ne 0 ] || fail "opened a window without a display"
case $out in
  *"找不到窗口程序"* | *"无法启动窗口程序"*)
    fail "the window program was not found: $out" ;;
  *xcb*) ;;
  *) fail "unexpected: $out" ;;
esac

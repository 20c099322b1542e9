#!/usr/bin/env bash
# Installs the build into a temporary prefix and uses it as a person would: with a clean
# environment, every program and module must find what it needs from the prefix alone.
#   install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
mkdir -p "$work/home" "$work/tmp" "$work/out"
cmake --install "$build" --prefix "$prefix" >"$work/install.log"

fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "$0")/window_program_check.sh"
clean() { env -i HOME="$work/home" TMPDIR="$work/tmp" "$@"; }

lib=$(dirname "$(find "$prefix/lib" -name libvemo32.so)")
[ -n "$lib" ] || fail "libvemo32.so not installed"
for f in libvemo32_qtui.so libvemo32_dialup.so libvemo32_qtnotice.so vemo.ini vemo-window; do
  [ -f "$lib/$f" ] || fail "$f is not beside the library in $lib"
done
# Each installed file once: a second rule for the same file shows as a repeated line.
dups=$(sed -nE 's/^-- (Installing|Up-to-date): //p' "$work/install.log" | sort | uniq -d)
[ -z "$dups" ] || fail "installed twice: $dups"

# Every program and module resolves its libraries, through run paths relative to itself.
for elf in "$prefix"/bin/* "$lib"/*.so "$lib"/vemo-window; do
  missing=$(clean ldd "$elf" | grep 'not found' || true)
  [ -z "$missing" ] || fail "$elf: $missing"
  if readelf -d "$elf" | grep -E 'R(UN)?PATH' | grep -v '\$ORIGIN' | grep -q .; then
    fail "$elf has a run path outside itself: $(readelf -d "$elf" | grep -E 'R(UN)?PATH')"
  fi
done

# Both reports through the installed CLI and the installed viewer (found beside the CLI).
for report in schedule summary; do
  clean "$prefix/bin/torvane-cli" report $report "$source/samples/plan.json" \
    --pdf "$work/out/$report.pdf" || fail "torvane-cli report $report --pdf exited $?"
  pdfinfo "$work/out/$report.pdf" >/dev/null || fail "$report.pdf is not a PDF"
done
pdftotext "$work/out/schedule.pdf" - | grep -q 'Payment Schedule' || fail "no schedule text"
# No job file left behind in the temporary folder.
left=$(find "$work/tmp" -name '*.vmc')
[ -z "$left" ] || fail "job files left behind: $left"

# The viewer's own road: a job file written by the installed CLI, rendered by the installed vemo.
clean "$prefix/bin/torvane-cli" report summary "$source/samples/plan.json" --job "$work/out/s.vmc"
clean "$prefix/bin/vemo" --pdf "$work/out/vemo.pdf" "$work/out/s.vmc" || fail "vemo --pdf exited $?"
pdftotext "$work/out/vemo.pdf" - | grep -q . || fail "vemo.pdf holds no text"
reaches_window_program "$prefix/bin/vemo" "$work" ||
  fail "vemo did not reach vemo-window: $(cat "$work/window.err")"

# The programs answer without a display; the planner finds its help where it looks for it.
for program in torvane torvane-cli vemo; do
  clean "$prefix/bin/$program" --version | grep -q "^$program [0-9]" || fail "$program --version"
done
[ -f "$prefix/share/torvane/help/home.htm" ] || fail "help not installed"

# The desktop files: entry, metainfo and icons under one id, checked as a software centre would.
id=com.marlowen.Torvane
for f in "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml" \
         "share/icons/hicolor/scalable/apps/$id.svg" "share/icons/hicolor/48x48/apps/$id.png" \
         share/man/man1/torvane-cli.1.gz share/man/man1/vemo.1.gz \
         share/bash-completion/completions/torvane-cli; do
  [ -f "$prefix/$f" ] || fail "$f not installed"
done
desktop-file-validate "$prefix/share/applications/$id.desktop"
appstreamcli validate-tree --no-net "$prefix"
echo "install test passed"

#!/usr/bin/env bash
# Builds the Debian package, unpacks it under a temporary root and runs the unpacked programs
# there, then has lintian check it.
#   package_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "$0")/window_program_check.sh"

(cd "$build" && cpack -G DEB -B "$work/pkg" >"$work/cpack.log") || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(find "$work/pkg" -maxdepth 1 -name 'torvane_*.deb')
[ -f "$deb" ] || fail "no package in $work/pkg"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# libqt6printsupport6 and libsystemd0 come only through the private folder (vemo-window and the
# dial-up module): it was searched too.
for d in libc6 libqt6widgets6 libqt6svg6 libcups2 libqt6printsupport6 libsystemd0; do
  [[ $depends == *"$d"* ]] || fail "Depends lacks $d"
done

root=$work/root
dpkg-deb -x "$deb" "$root"
mkdir -p "$work/home" "$work/tmp"
clean() { env -i HOME="$work/home" TMPDIR="$work/tmp" "$@"; }
lib=$(dirname "$(find "$root/usr/lib" -name libvemo32.so)")
[[ $lib == "$root/usr/lib/"*/torvane ]] || fail "libvemo32.so is not in a private folder: $lib"
for f in torvane torvane-cli vemo torvane-tutorial; do [ -x "$root/usr/bin/$f" ] || fail "no /usr/bin/$f"; done
[ ! -e "$root/usr/bin/tutorial" ] || fail "a program of a name as generic as /usr/bin/tutorial"

# Every program and library carries Debian's hardening (stack protector, relro, BIND_NOW, PIE)
# and every program _FORTIFY_SOURCE. A library whose copies all have sizes known only at run time
# has no fortified call to show, so hardening-check cannot tell for it. Control flow protection
# is left out: Debian's own C runtime lacks its marks.
elves=() programs=()
while IFS= read -r -d '' f; do
  [[ $(head -c 4 "$f" | od -An -c | tr -d ' ') == 177ELF ]] || continue
  elves+=("$f")
  [[ $f == *.so* ]] || programs+=("$f")
done < <(find "$root" -type f -print0)
[ ${#elves[@]} -ge 9 ] || fail "only ${#elves[@]} ELF files in the package"
[ ${#programs[@]} -ge 5 ] || fail "only ${#programs[@]} programs in the package"
check_hardening() {
  hardening-check --nocfprotection "$@" >"$work/hardening.log" ||
    { grep -v ': yes\|(ignored)' "$work/hardening.log" >&2; fail "hardening-check"; }
}
check_hardening --nofortify "${elves[@]}"
check_hardening "${programs[@]}"

clean "$root/usr/bin/torvane-cli" report schedule "$source/samples/plan.json" \
  --pdf "$work/schedule.pdf" || fail "unpacked torvane-cli report --pdf"
pdftotext "$work/schedule.pdf" - | grep -q 'Payment Schedule' || fail "no schedule text"
clean "$root/usr/bin/torvane-cli" report summary "$source/samples/plan.json" --job "$work/s.vmc"
clean "$root/usr/bin/vemo" --pdf "$work/summary.pdf" "$work/s.vmc" || fail "unpacked vemo --pdf"
pdfinfo "$work/summary.pdf" >/dev/null || fail "summary.pdf is not a PDF"
[ -x "$lib/vemo-window" ] || fail "no vemo-window in $lib"
reaches_window_program "$root/usr/bin/vemo" "$work" ||
  fail "vemo did not reach vemo-window: $(cat "$work/window.err")"

# Errors fail the test; warnings are shown for the reader.
lintian "$deb" | tee "$work/lintian.log" || true
if grep -q '^E:' "$work/lintian.log"; then fail "lintian reports errors"; fi
echo "package test passed"

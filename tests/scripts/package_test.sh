#!/bin/sh
# The Debian package that `make package` built in BUILD_DIR is one that
# lintian, pedantic, finds nothing in that is not overridden with a reason;
# hardening-check finds each program built as Debian hardens its own; it
# installs with dpkg -i, puts every file in place and runs, and dpkg -r
# takes it all away again. That part changes the machine, so it runs only
# as root and only where no vortelin package is installed already;
# otherwise it says why and skips.
#   package_test.sh BUILD_DIR          (what `make test-package` runs)
set -u
build=$1

# shellcheck disable=SC2012
deb=$(ls -t "$build"/vortelin_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { echo "package test: no vortelin_*.deb in $build; run make package"; exit 1; }

failed=0
fail() {
  echo "package test: $*"
  failed=1
}
skip() {
  echo "package test: dpkg -i and dpkg -r skipped: $*"
  exit "$failed"
}

# Its notes (I:) and pedantic remarks (P:) fail too: one that is no fault
# gets its reason in cmake/lintian-overrides, and an override that no
# longer matches is a note of its own.
echo "package test: lintian $(basename "$deb")"
if ! command -v lintian >/dev/null 2>&1; then
  fail "no lintian here (tools/install-deps packaging installs it)"
elif ! lintian --display-info --pedantic --fail-on error,warning,info,pedantic "$deb"; then
  fail "lintian finds tags in $(basename "$deb") that cmake/lintian-overrides does not explain"
fi

# The stack protector, _FORTIFY_SOURCE, RELRO, BIND_NOW and PIE, in the
# programs as packaged. Not control-flow protection: Debian 12's
# dpkg-buildflags has no flag for it, and its C start files (crti.o) carry
# no such mark, without which the linker marks no program; /usr/bin/ls
# lacks it as well.
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
if ! command -v hardening-check >/dev/null 2>&1; then
  fail "no hardening-check here (tools/install-deps packaging installs it)"
elif ! hardening-check --nocfprotection "$unpacked"/usr/bin/*; then
  fail "hardening-check finds a program of $(basename "$deb") not hardened"
fi

[ "$(id -u)" -eq 0 ] || skip "they need root"
command -v dpkg >/dev/null 2>&1 || skip "no dpkg on this machine"
if dpkg-query -W -f='${Status}' vortelin 2>/dev/null | grep -q "install ok installed"; then
  skip "a vortelin package is installed here already, and it is left alone"
fi
installed=0
# A failed check must not leave the package installed.
# shellcheck disable=SC2317
cleanup() {
  if [ "$installed" -eq 1 ]; then dpkg -r vortelin >/dev/null 2>&1; fi
  rm -rf "$unpacked"
}
trap cleanup EXIT

files="/usr/bin/vortelin /usr/bin/vortelin-colours /usr/bin/vortelin-check
/usr/share/man/man1/vortelin.1.gz /usr/share/man/man1/vortelin-colours.1.gz
/usr/share/man/man1/vortelin-check.1.gz
/usr/share/doc/vortelin/README.md /usr/share/doc/vortelin/docs/menu.png
/usr/share/doc/vortelin/copyright /usr/share/doc/vortelin/changelog.gz
/usr/share/doc/vortelin/examples/VORTELIN.CFG /usr/share/doc/vortelin/examples/VORTELIN.SCR
/usr/share/doc/vortelin/examples/VORTELIN.pic /usr/share/doc/vortelin/examples/VMENU.BAT
/usr/share/doc/vortelin/examples/vmenu.sh /usr/share/lintian/overrides/vortelin"

echo "package test: $(basename "$deb")"
for field in Package Version Architecture Section Maintainer Depends; do
  value=$(dpkg-deb -f "$deb" "$field")
  [ -n "$value" ] || fail "the control field $field is empty"
  echo "  $field: $value"
done
# Depends as the programs link: libc6 always, libstdc++6 only where one of
# them loads the shared C++ runtime (the programs link it in, for a quicker
# start).
depends=$(dpkg-deb -f "$deb" Depends)
case $depends in
  *libc6*) ;;
  *) fail "Depends does not name libc6" ;;
esac
if objdump -p "$unpacked"/usr/bin/* | grep -q 'NEEDED *libstdc++'; then
  case $depends in
    *libstdc++6*) ;;
    *) fail "a program loads libstdc++, and Depends does not name libstdc++6" ;;
  esac
else
  case $depends in
    *libstdc++6*) fail "Depends names libstdc++6, which no program loads" ;;
  esac
fi
rm -rf "$unpacked"

for f in $files; do
  [ -e "$f" ] && fail "$f is there before the package is installed"
done

if dpkg -i "$deb" >"$build/package-test.log" 2>&1; then
  installed=1
else
  cat "$build/package-test.log"
  fail "dpkg -i failed"
fi
if [ "$installed" -eq 1 ]; then
  for f in $files; do
    [ -f "$f" ] || fail "$f is missing after dpkg -i"
    dpkg -S "$f" >/dev/null 2>&1 || fail "$f does not belong to the package"
  done
  /usr/bin/vortelin-colours --version | grep -q '^vortelin-colours [0-9]' ||
    fail "the installed vortelin-colours does not run"
  /usr/bin/vortelin-check --version | grep -q '^vortelin-check [0-9]' ||
    fail "the installed vortelin-check does not run"
  if command -v man >/dev/null 2>&1; then
    man -w vortelin >/dev/null 2>&1 || fail "man does not find vortelin(1)"
  fi

  if dpkg -r vortelin >>"$build/package-test.log" 2>&1; then
    installed=0
  else
    cat "$build/package-test.log"
    fail "dpkg -r failed"
  fi
  for f in $files; do
    [ -e "$f" ] && fail "$f is still there after dpkg -r"
  done
  [ -d /usr/share/doc/vortelin ] && fail "/usr/share/doc/vortelin is still there after dpkg -r"
  dpkg-query -W -f='${Status}' vortelin 2>/dev/null | grep -q "install ok installed" &&
    fail "dpkg still lists vortelin as installed"
fi

[ "$failed" -eq 0 ] && echo "package test: lintian and hardening-check are content, dpkg -i installs every file, dpkg -r removes them all"
exit "$failed"

#!/bin/sh
# `make install` puts the programs, the manual pages, the README, the
# copyright and changelog files and the examples under PREFIX, with DESTDIR
# before it whether it is given to make or comes from the environment; the
# installed programs run, and the pages carry their version. `make
# uninstall`, given the same, removes them all and leaves others' files;
# given another PREFIX it removes nothing, and it says when nothing is left.
#   install_test.sh SOURCE_DIR BUILD_DIR
set -u
source=$1
build=$2
# A make above ctest must not lend this one its job server.
unset MAKEFLAGS MFLAGS MAKELEVEL
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0

fail() {
  echo "install test: $*"
  failed=1
}

expected_files() {
  prefix=$1
  for f in bin/vortelin bin/vortelin-colours bin/vortelin-check $man_pages \
    share/doc/vortelin/README.md share/doc/vortelin/docs/menu.png \
    share/doc/vortelin/copyright share/doc/vortelin/changelog.gz \
    share/doc/vortelin/examples/VORTELIN.CFG share/doc/vortelin/examples/VORTELIN.SCR \
    share/doc/vortelin/examples/VORTELIN.pic share/doc/vortelin/examples/VMENU.BAT \
    share/doc/vortelin/examples/vmenu.sh; do
    echo "$prefix/$f"
  done | sort
}

# What an installation under `root` holds, as paths below it.
installed_files() {
  (cd "$1" && find . -type f -o -type l) | sed 's|^\.||' | sort
}

check_tree() {
  root=$1
  prefix=$2
  if [ "$(installed_files "$root")" != "$(expected_files "$prefix")" ]; then
    fail "files under $prefix differ from those expected:"
    expected_files "$prefix" >"$scratch/expected"
    installed_files "$root" >"$scratch/installed"
    diff "$scratch/expected" "$scratch/installed"
    return
  fi
  for program in vortelin vortelin-colours vortelin-check; do
    [ -x "$root$prefix/bin/$program" ] || fail "$prefix/bin/$program is not executable"
  done
  [ -x "$root$prefix/share/doc/vortelin/examples/vmenu.sh" ] || fail "vmenu.sh is not executable"
  for pair in examples/VORTELIN.SCR:share/doc/vortelin/examples/VORTELIN.SCR \
    examples/VMENU.BAT:share/doc/vortelin/examples/VMENU.BAT \
    docs/copyright:share/doc/vortelin/copyright; do
    cmp -s "$source/${pair%%:*}" "$root$prefix/${pair#*:}" || fail "${pair#*:} is not ${pair%%:*}"
  done
  gzip -dc "$root$prefix/share/doc/vortelin/changelog.gz" | cmp -s "$source/docs/changelog" - ||
    fail "share/doc/vortelin/changelog.gz is not docs/changelog"
  for program in vortelin-check vortelin-colours; do
    version=$("$root$prefix/bin/$program" --version) || fail "installed $program fails"
    # Its first line; the copyright and the licence follow it.
    version=$(printf '%s\n' "$version" | head -n 1)
    case $version in
      "$program "[0-9]*) ;;
      *) fail "installed $program --version says '$version'" ;;
    esac
  done
  # The installed check tool finds nothing to warn about in the installed example.
  (cd "$root$prefix/share/doc/vortelin/examples" && "$root$prefix/bin/vortelin-check" >/dev/null) ||
    fail "installed vortelin-check warns about the installed example configuration"
  # Each page is its source, with the programs' version and a date in .TH.
  for installed_page in $man_pages; do
    page=$(basename "$installed_page" .gz)
    installed=$root$prefix/$installed_page
    if ! gzip -dc "$installed" | sed 1d | cmp -s - "$scratch/$page.body"; then
      fail "share/man/man1/$page.gz is not docs/$page"
    fi
    case $(gzip -dc "$installed" | head -n 1) in
      ".TH "*" 1 "[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]" \"vortelin ${version#vortelin-colours }\" "*) ;;
      *) fail "$page.gz begins '$(gzip -dc "$installed" | head -n 1)', without the version ${version#vortelin-colours }" ;;
    esac
  done
}
# Every page of docs/ as installed, and its source below the .TH line.
man_pages=""
for source_page in "$source"/docs/*.1; do
  page=$(basename "$source_page")
  man_pages="$man_pages share/man/man1/$page.gz"
  sed 1d "$source_page" >"$scratch/$page.body"
done

# make is given the build folder relative to the sources: the clone's path
# may hold a space, which no make target can.
build=$(realpath --relative-to="$source" "$build")

# make in the sources on the build folder, with the arguments given; its
# output goes to $scratch/log.
run_make() {
  make -s -C "$source" --no-print-directory BUILD="$build" "$@" >"$scratch/log" 2>&1
}

# After make uninstall: nothing of vortelin's left under root/prefix, but
# the other files given (paths below the prefix, one a line).
check_uninstalled() {
  left=$(cd "$1$2" && find . \( -type f -o -type l -o -name '*vortelin*' \) | sed 's|^\./||' | sort)
  [ "$left" = "$3" ] || fail "after make uninstall, $2 holds '$left', expected '$3'"
}

# PREFIX and DESTDIR given to make. Uninstalled from another prefix,
# nothing goes; from its own, what another program put there stays.
given=$scratch/given
run_make install PREFIX=/opt/vortelin DESTDIR="$given" ||
  { cat "$scratch/log"; fail "make install PREFIX=/opt/vortelin DESTDIR=... failed"; }
check_tree "$given" /opt/vortelin
run_make uninstall DESTDIR="$given" && fail "make uninstall without its PREFIX succeeded"
grep -q 'not under /usr/local' "$scratch/log" || fail "make uninstall without its PREFIX says '$(cat "$scratch/log")'"
check_tree "$given" /opt/vortelin
echo other >"$given/opt/vortelin/bin/other"
run_make uninstall PREFIX=/opt/vortelin DESTDIR="$given" ||
  { cat "$scratch/log"; fail "make uninstall PREFIX=/opt/vortelin DESTDIR=... failed"; }
check_uninstalled "$given" /opt/vortelin bin/other

# DESTDIR from the environment, and the default prefix; once uninstalled,
# make uninstall says there is nothing to remove.
environment=$scratch/environment
(export DESTDIR="$environment"; run_make install) ||
  { cat "$scratch/log"; fail "DESTDIR=... make install failed"; }
check_tree "$environment" /usr/local
(export DESTDIR="$environment"; run_make uninstall) ||
  { cat "$scratch/log"; fail "DESTDIR=... make uninstall failed"; }
check_uninstalled "$environment" /usr/local ""
(export DESTDIR="$environment"; run_make uninstall) && grep -q 'nothing to remove' "$scratch/log" ||
  fail "make uninstall again says '$(cat "$scratch/log")'"

[ "$failed" -eq 0 ] && echo "make install and uninstall: the expected files under PREFIX and DESTDIR, and then none"
exit "$failed"

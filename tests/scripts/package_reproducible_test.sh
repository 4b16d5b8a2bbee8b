#!/bin/sh
# Two Debian packages of the same sources, each built by make dist-deb in a
# copy of its own, are the same bytes: one copy in a folder whose path holds
# a space, and the two built with a different umask, locale and time zone.
# Each copy is a clone of SOURCE_DIR with the files of its working tree
# (but those git ignores) over it: the last commit gives both the time, and
# changes not yet committed are built too.
#   package_reproducible_test.sh SOURCE_DIR     (what `make test-package` runs)
set -u
source=$(realpath "$1")
# A make above must not lend these their job server.
unset MAKEFLAGS MFLAGS MAKELEVEL
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0

fail() {
  echo "package reproducibility test: $*"
  failed=1
}

# build COPY UMASK LOCALE TZ: the package of a fresh copy, in COPY/dist.
build() {
  copy=$1
  mkdir -p "$(dirname "$copy")"
  git clone -q --no-hardlinks "$source" "$copy" || { fail "git clone into $copy failed"; return; }
  git -C "$source" ls-files -z --cached --others --exclude-standard | (cd "$source" && tar --null -T - --ignore-failed-read -cf -) |
    tar -C "$copy" -xf - || { fail "the working tree's files did not go into $copy"; return; }
  if ! (umask "$2" && cd "$copy" && env LC_ALL="$3" LANG="$3" TZ="$4" \
    make -s --no-print-directory dist-deb DIST=dist >"$scratch/log" 2>&1); then
    cat "$scratch/log"
    fail "make dist-deb failed in $copy"
  fi
}

build "$scratch/first/vortelin" 022 C.UTF-8 UTC
build "$scratch/second folder/vortelin sources" 077 POSIX Pacific/Kiritimati

first=$(ls "$scratch"/first/vortelin/dist/vortelin_*.deb 2>/dev/null)
second=$(ls "$scratch/second folder/vortelin sources"/dist/vortelin_*.deb 2>/dev/null)
if [ -z "$first" ] || [ -z "$second" ]; then
  fail "a build gave no package: '$first', '$second'"
elif ! cmp "$first" "$second"; then
  fail "the two packages differ"
  if command -v diffoscope >/dev/null 2>&1; then
    diffoscope "$first" "$second" | head -n 200
  else
    echo "package reproducibility test: diffoscope (apt-get install diffoscope-minimal) shows where"
  fi
else
  echo "package reproducibility test: $(basename "$first"), the same bytes from both folders"
fi
exit "$failed"

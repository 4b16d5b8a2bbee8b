#!/bin/sh
# make dist twice, in two clones of HEAD that differ in their path (one
# with a space), umask, locale and time zone, the second started a few
# seconds after the first: every artefact must be the same bytes. Then the
# DOS archive, unpacked, runs a round of VMENU.BAT on FreeDOS and in DOSBox,
# with the tests of the DOS host build given.
#   tests/scripts/dist_test.sh DOS_HOST_BUILD
set -eu
[ $# -eq 1 ] || { echo "usage: tests/scripts/dist_test.sh DOS_HOST_BUILD" >&2; exit 2; }
top=$(cd "$(dirname "$0")/../.." && pwd)
host=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
one="$work/one with a space/vortelin"
two="$work/two/vortelin"
mkdir -p "$work/one with a space" "$work/two"
git clone -q "$top" "$one"
git clone -q "$top" "$two"

build() {  # folder umask locale zone log
  (cd "$1" && umask "$2" && LC_ALL=$3 LANG=$3 TZ=$4 make dist >"$5" 2>&1)
}
build "$one" 022 C UTC "$work/one.log" &
first=$!
sleep 5
build "$two" 077 C.UTF-8 Pacific/Kiritimati "$work/two.log" &
second=$!
failed=0
wait "$first" || { echo "make dist failed in $one:"; tail -40 "$work/one.log"; failed=1; }
wait "$second" || { echo "make dist failed in $two:"; tail -40 "$work/two.log"; failed=1; }
[ "$failed" -eq 0 ] || exit 1

listing=$(cd "$one/dist" && LC_ALL=C ls)
[ "$listing" = "$(cd "$two/dist" && LC_ALL=C ls)" ] || {
  echo "the two builds made different files:"; ls "$one/dist" "$two/dist"; exit 1; }
for name in $listing; do
  if ! cmp -s "$one/dist/$name" "$two/dist/$name"; then
    echo "$name differs between the two builds"
    if command -v diffoscope >/dev/null; then diffoscope "$one/dist/$name" "$two/dist/$name" | head -60; fi
    failed=1
  fi
done
(cd "$one/dist" && sha256sum --quiet -c SHA256SUMS) || failed=1
[ "$failed" -eq 0 ] || exit 1
echo "make dist twice, the same bytes:"
(cd "$one/dist" && ls -l $listing | awk '{ printf "  %10d  %s\n", $5, $9 }')

mkdir "$work/dos"
(cd "$work/dos" && unzip -q "$one"/dist/vortelin-*-dos.zip)
VORTELIN_DOS_ARCHIVE="$work/dos" "$host/tests/freedos/freedos_tests" --gtest_filter='*DosArchive*' --gtest_brief=1
VORTELIN_DOS_ARCHIVE="$work/dos" "$host/tests/dos/dos_tests" --gtest_filter='*DosArchive*' --gtest_brief=1
echo "the DOS archive runs VMENU.BAT on FreeDOS and in DOSBox"

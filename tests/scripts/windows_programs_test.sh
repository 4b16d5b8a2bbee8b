#!/bin/sh
# What each Windows program carries: imports of only the DLLs that every
# Windows has (KERNEL32, msvcrt, USER32, ADVAPI32, in any case); a version
# resource with the product, the version and the copyright; no time in
# the PE header. The imports check is first tried on a program linked with
# the shared C++ runtime, which it must refuse.
#   windows_programs_test.sh BINUTILS_PREFIX CXX VERSION PROGRAM...
set -u
prefix=$1
cxx=$2
version=$3
shift 3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0

fail() {
  echo "windows programs test: $*"
  failed=1
}

# The DLLs of $1 beyond those, one a line; fails when objdump does.
foreign_imports() {
  headers=$("${prefix}objdump" -p "$1") || return 1
  printf '%s\n' "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p' |
    grep -Eiv '^(kernel32|msvcrt|user32|advapi32)\.dll$'
  return 0
}

printf '#include <iostream>\nint main() { std::cout << "x\\n"; }\n' >"$scratch/shared.cc"
if ! "$cxx" -o "$scratch/shared.exe" "$scratch/shared.cc"; then
  fail "cannot link a program with the shared runtime"
elif ! foreign_imports "$scratch/shared.exe" | grep -qi 'libstdc++'; then
  fail "the check misses libstdc++'s DLL in a program that imports it"
fi

for program; do
  name=$(basename "$program")
  if ! extra=$(foreign_imports "$program"); then
    fail "objdump cannot read $program"
    continue
  fi
  [ -z "$extra" ] || fail "$name imports $(printf '%s' "$extra" | tr '\n' ' ')"
  TZ=UTC LC_ALL=C "${prefix}objdump" -p "$program" | grep -q '^Time/Date[[:space:]]*Thu Jan  1 00:00:00 1970$' ||
    fail "$name has a time in its PE header"
  resource=$("${prefix}windres" -i "$program" -O rc 2>&1)
  for value in "\"ProductName\", \"vortelin\"" "\"FileVersion\", \"$version\"" \
    "\"ProductVersion\", \"$version\"" "\"OriginalFilename\", \"$name\"" \
    "\"LegalCopyright\", \"Copyright 2026 the vortelin developers, MIT licence\""; do
    case $resource in
      *"$value"*) ;;
      *) fail "$name's version resource lacks $value" ;;
    esac
  done
done
[ "$failed" -eq 0 ] && echo "the programs import only Windows' own DLLs and say their version"
exit "$failed"

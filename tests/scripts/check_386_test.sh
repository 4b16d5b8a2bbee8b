#!/bin/sh
# tools/check-386 passes a program of 386 instructions whose data after
# .text would decode as cpuid, and fails each later instruction, naming it
# and its address.
#   check_386_test.sh SOURCE_DIR
set -u
checker=$1/tools/check-386
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0

# program NAME TEXT_SIZE BYTES: NAME.COM of the octal escapes BYTES, and
# its map with .text the first TEXT_SIZE bytes; an input section below it
# is indented, as ld writes it.
program() {
  # shellcheck disable=SC2059 # the bytes are the format's escapes
  printf "$3" >"$scratch/$1.COM"
  printf '.text           0x00000100 %#18x\n .text          0x00000100        0x0 a.o\n' "$2" >"$scratch/$1.map"
}

# run NAME EXPECTED: the checker's output must hold EXPECTED, or be empty
# with success when EXPECTED is empty.
run() {
  out=$(sh "$checker" "$scratch/$1.COM" "$scratch/$1.map" 2>&1)
  status=$?
  if [ -z "$2" ]; then
    [ "$status" -eq 0 ] && [ -z "$out" ] && return
  else
    [ "$status" -eq 1 ] && case $out in *"$2"*) return ;; esac
  fi
  echo "$1: status $status, expected ${2:-success}, got:"
  echo "$out"
  failed=1
}

# cld; movzx esp,sp; push eax; bt ax,1; shld eax,ebx,4; mov eax,fs:[bx];
# rep movsb; nop; xchg eax,eax and lea si,[si+0] (clang's padding);
# int 21h; retd; then "\017\242" in .rodata.
program clean 32 '\374\146\017\267\344\146\120\017\272\340\001\146\017\244\330\004\144\146\213\007\363\244\220\146\220\215\164\000\315\041\146\303\017\242'
run clean ''
# cld; bswap eax (486)
program bswap 4 '\374\146\017\310'
run bswap 'at 0x101: bswap eax (66 0f c8)'
# cld; cpuid (486 and later)
program cpuid 3 '\374\017\242'
run cpuid 'at 0x101: cpuid (0f a2)'
# The long NOP, 0F 1F /0 (P6)
program long_nop 3 '\017\037\000'
run long_nop 'at 0x100: nop WORD PTR [bx+si]'
# mov eax,cr4 (Pentium): the mnemonic is the 386's, the register is not.
program cr4 4 '\146\017\040\340'
run cr4 'at 0x100: data32 mov eax,cr4'
# A .text that ends inside mov ah,4Ch, whose last byte lies after it: what
# is cut is not code, however the bytes after it read.
program cut 2 '\374\264\114'
run cut 'at 0x101: .byte 0xb4'

[ "$failed" -eq 0 ] && echo "check-386 passes 386 code and names each later instruction"
exit "$failed"

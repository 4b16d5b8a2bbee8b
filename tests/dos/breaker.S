// BREAKER.COM, for the tests: stays resident and presses Ctrl+Break, as
// the BIOS keyboard interrupt takes it (INT 1Bh, then 0000h in the key
// buffer), the first time a program that has taken INT 1Bh tests for a
// key (INT 16h AH=01h) and finds none typed: while it waits. Each setting
// of INT 1Bh (INT 21h AX=251Bh) makes ready for one press more.
#include "resident.inc"
    .code16
    .section .text.vortelin_dos_start, "ax"
    .globl vortelin_dos_start
vortelin_dos_start:
    jmp     install

dos_handler:
    cmpw    $0x251B, %ax
    jne     1f
    movb    $0, %cs:pressed
1:
    ljmp    *%cs:old_int21

handler:
    cmpb    $0x01, %ah
    jne     chain
    pushw   %ds
    pushw   %ax
    xorw    %ax, %ax
    movw    %ax, %ds
    movw    0x1B * 4, %ax
    cmpw    %ax, %cs:found_int1b
    jne     taken
    movw    0x1B * 4 + 2, %ax
    cmpw    %ax, %cs:found_int1b + 2
    je      back                    // not taken: not the program under test
taken:
    cmpb    $0, %cs:pressed
    jne     back
    movb    $0x01, %ah
    pushfw
    lcall   *%cs:old_int16
    jnz     back                    // something typed: not waiting yet
    movb    $1, %cs:pressed
    int     $0x1B
    pushw   %cx
    movb    $0x05, %ah
    xorw    %cx, %cx
    pushfw
    lcall   *%cs:old_int16
    popw    %cx
back:
    popw    %ax
    popw    %ds
chain:
    ljmp    *%cs:old_int16

install:
    GET_VECTOR 0x1B, found_int1b
    HOOK_VECTOR 0x16, handler, old_int16
    HOOK_VECTOR 0x21, dos_handler, old_int21
    // The data lie after all the code, so this part stays resident too.
    STAY_RESIDENT __vortelin_bss_end

    .data
old_int16:      .long 0
old_int21:      .long 0
found_int1b:    .long 0
pressed:        .byte 1

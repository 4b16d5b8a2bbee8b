// EXITDUMP.COM, for the tests: stays resident and, at each later INT 21h
// AH=4Ch, writes what the screen shows as that program ends, before DOS
// and its shell touch it: <prefix><n>.DMP for the n-th end (n is 1 to 9,
// then A to Z, for 35 ends in all), with
// the 4000 bytes of the text buffer, then the cursor's column and row of
// page 0 (0040:0050), the exit status (AL of the call) and the video mode
// (0040:0049). The prefix is the command line, such as E:\EXIT.
#include "resident.inc"
    .code16
    .section .text.vortelin_dos_start, "ax"
    .globl vortelin_dos_start
vortelin_dos_start:
    jmp     install

handler:
    cmpb    $0x4C, %ah
    jne     chain
    cmpb    $35, %cs:dumps
    jb      dump
chain:
    ljmp    *%cs:old_int21

// On a stack of its own: the ending program's may be nearly full.
dump:
    movw    %ss, %cs:saved_ss
    movw    %sp, %cs:saved_sp
    cli
    pushw   %cs
    popw    %ss
    movw    $stack_top, %sp
    sti
    pushaw
    pushw   %ds
    pushw   %es
    pushw   %cs
    popw    %ds
    movb    %al, trailer + 2
    incb    dumps
    movb    dumps, %al
    addb    $'0', %al
    cmpb    $'9', %al
    jbe     1f
    addb    $'A' - '9' - 1, %al
1:
    movw    digit_at, %bx
    movb    %al, (%bx)
    // Told to the emulator's debug console too (QEMU's port E9h), so that
    // a test can follow the ends while the machine runs.
    outb    %al, $0xE9

    movw    $0x40, %ax
    movw    %ax, %es
    movw    %es:0x50, %ax
    movw    %ax, trailer
    movb    %es:0x49, %al
    movb    %al, trailer + 3
    movw    %es:0x4E, %si           // the shown page's offset

    movb    $0x3C, %ah
    xorw    %cx, %cx
    movw    $name, %dx
    int     $0x21
    jc      done
    movw    %ax, %bx

    movw    $0xB800, %ax
    cmpb    $7, trailer + 3
    jne     2f
    movw    $0xB000, %ax
2:
    pushw   %ds
    movw    %ax, %ds
    movw    %si, %dx
    movw    $4000, %cx
    movb    $0x40, %ah
    int     $0x21
    popw    %ds
    movw    $4, %cx
    movw    $trailer, %dx
    movb    $0x40, %ah
    int     $0x21
    movb    $0x3E, %ah
    int     $0x21

done:
    popw    %es
    popw    %ds
    popaw
    cli
    movw    %cs:saved_ss, %ss
    movw    %cs:saved_sp, %sp
    sti
    jmp     chain

install:
    movw    $0x81, %si
    movw    $name, %di
    movw    $name + 70, %bp
2:
    lodsb
    cmpb    $' ', %al
    je      2b
3:
    cmpb    $'\r', %al
    je      4f
    cmpw    %bp, %di
    jae     4f
    stosb
    lodsb
    jmp     3b
4:
    movw    %di, digit_at
    movw    $.Lsuffix, %si
    movw    $.Lsuffix_end - .Lsuffix, %cx
    rep movsb

    HOOK_VECTOR 0x21, handler, old_int21
    // The data lie after all the code, so this part stays resident too.
    STAY_RESIDENT __vortelin_bss_end

    .section .rodata
.Lsuffix:
    .asciz  "0.DMP"
.Lsuffix_end:

    .data
old_int21:      .long 0
saved_ss:       .word 0
saved_sp:       .word 0
digit_at:       .word 0
dumps:          .byte 0
trailer:        .byte 0, 0, 0, 0
name:           .space 80
                .space 512
stack_top:

// The handlers of Ctrl+Break (INT 1Bh), DOS's Ctrl+C (INT 23h) and DOS's
// critical errors (INT 24h). They run at any moment with any DS, so they
// reach their flags through CS, which is the program's segment.
    .code16
    .section .text.vortelin_dos_handlers, "ax"

// Called by the BIOS keyboard interrupt, which has also put 0000h in the
// key buffer and set bit 7 of 0040:0071. That bit is cleared: a kernel
// that reads it (FreeDOS) would take it as a break of its own at its next
// check, after the program, and break the batch file that started it.
    .globl vortelin_dos_break_handler
vortelin_dos_break_handler:
    movb    $1, %cs:vortelin_dos_break_requested
    pushw   %ds
    pushw   $0x40
    popw    %ds
    andb    $0x7F, 0x71
    popw    %ds
    iret

// DOS found Ctrl+C during a call. IRET makes it carry on with the call
// rather than end the program.
    .globl vortelin_dos_ctrl_c_handler
vortelin_dos_ctrl_c_handler:
    movb    $1, %cs:vortelin_dos_ctrl_c_requested
    iret

// AH bit 3: "fail" allowed (AL=3), so that the call returns an error;
// where it is not, "ignore" (AL=0) if bit 5 allows it. Never "abort",
// which would end the program with the vectors still taken.
// DI's low byte, the driver's error code (0 write-protected, 2 not
// ready, ...), is kept one up, so that 0 means none: DOS's own code for
// the failed call does not name the fault.
    .globl vortelin_dos_critical_handler
vortelin_dos_critical_handler:
    pushw   %ax
    movw    %di, %ax
    incb    %al
    movb    %al, %cs:vortelin_dos_critical_error
    popw    %ax
    movb    $3, %al
    testb   $0x08, %ah
    jnz     1f
    testb   $0x20, %ah
    jz      1f
    xorb    %al, %al
1:
    iret

    .section .data.vortelin_dos_handlers, "aw"
    .globl vortelin_dos_break_requested
vortelin_dos_break_requested:
    .byte   0
    .globl vortelin_dos_ctrl_c_requested
vortelin_dos_ctrl_c_requested:
    .byte   0
    .globl vortelin_dos_critical_error
vortelin_dos_critical_error:
    .byte   0

// Start-up of a .COM program. DOS has set CS = DS = ES = SS to the PSP's
// segment and SP to the top of the memory it gave, and jumps to 100h.
    .code16
    .section .text.vortelin_dos_start, "ax"
    .globl vortelin_dos_start
vortelin_dos_start:
    cld
    // DOS sets SP only; the compiler's code addresses the stack with ESP.
    movzwl  %sp, %esp
    // Less than a full segment: the stack would run into the data.
    cmpw    $__vortelin_bss_end + 0x1000, %sp
    jb      .Lno_memory
    movw    $__vortelin_bss_start, %di
    movw    $__vortelin_bss_end, %cx
    subw    %di, %cx
    xorb    %al, %al
    rep stosb
    // 32 bits wide: the compiler's functions return with retl.
    calll   DosMain
.Lexit:
    movb    $0x4c, %ah
    int     $0x21
.Lno_memory:
    movb    $0x09, %ah
    movw    $.Lno_memory_text, %dx
    int     $0x21
    movb    $255, %al
    jmp     .Lexit

    .section .rodata.vortelin_dos_start, "a"
.Lno_memory_text:
    .ascii  "Not enough memory\r\n$"

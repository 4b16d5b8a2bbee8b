/* A DOS .COM file: code, data and stack in one 64 KiB segment, loaded
   after the 256-byte PSP and entered at its first byte. */
OUTPUT_FORMAT(binary)
OUTPUT_ARCH(i386)
ENTRY(vortelin_dos_start)
EXTERN(vortelin_dos_start)

SECTIONS
{
  . = 0x100;
  .text : {
    KEEP(*(.text.vortelin_dos_start))
    *(.text .text.*)
  }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  /* Kept apart only to be checked below: nothing would run them. */
  .init_array : { KEEP(*(.init_array .init_array.* .ctors .ctors.*)) }
  .fini_array : { KEEP(*(.fini_array .fini_array.* .dtors .dtors.*)) }
  /* Not in the file: the start-up code clears it. */
  .bss (NOLOAD) : {
    __vortelin_bss_start = .;
    *(.bss .bss.* COMMON)
    __vortelin_bss_end = .;
  }
  /DISCARD/ : { *(.eh_frame .eh_frame_hdr .comment .note .note.*) }
}

ASSERT(SIZEOF(.init_array) == 0, "static constructors would never run: make the data constexpr or constinit")
ASSERT(SIZEOF(.fini_array) == 0, "static destructors would never run")
/* The stack grows down from the top of the segment. */
ASSERT(__vortelin_bss_end <= 0xC000, "the program and its data leave less than 16 KiB of stack")

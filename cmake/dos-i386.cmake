# DOS .COM programs for a 386 or later: clang's 16-bit code (real mode,
# 32-bit registers) with no C++ runtime, linked by GNU ld into one 64 KiB
# segment loaded at 0x100. The i386 C++ headers come from Debian's
# lib32stdc++-12-dev and libc6-dev-i386; only header-only parts are usable.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(VORTELIN_DOS ON)

set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_ASM_COMPILER clang)
# Nothing can be linked before the linker script is known.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# -march=i386: at clang's default it emits CMOV, which a 386 (and DOSBox's
# CPU) lacks. No tables or sections that a .COM file cannot use.
set(VORTELIN_DOS_FLAGS "-m16 -march=i386 -ffreestanding -fno-pic -fno-asynchronous-unwind-tables -fno-unwind-tables -ffunction-sections -fdata-sections -nostdlib")
set(CMAKE_CXX_FLAGS_INIT "${VORTELIN_DOS_FLAGS} -fno-exceptions -fno-rtti -fno-threadsafe-statics")
set(CMAKE_ASM_FLAGS_INIT "-m16")
set(CMAKE_CXX_FLAGS_RELEASE_INIT "-Os")
set(CMAKE_CXX_FLAGS_MINSIZEREL_INIT "-Os")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO_INIT "-Os")
set(CMAKE_CXX_FLAGS_DEBUG_INIT "-Os")

find_program(VORTELIN_DOS_LD NAMES ld.bfd ld REQUIRED)
# GNU's, whose mnemonics tools/check-386 knows.
find_program(VORTELIN_DOS_OBJDUMP NAMES objdump REQUIRED)
# The linker script is given per program (target property LINK_DEPENDS and
# the -T in its link options); ld makes the flat binary itself.
set(CMAKE_CXX_LINK_EXECUTABLE
    "${VORTELIN_DOS_LD} -m elf_i386 --gc-sections <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES>")
set(CMAKE_EXECUTABLE_SUFFIX_CXX .COM)

# Cross-building for 64-bit Windows with Debian's mingw-w64 (the POSIX
# thread model, which has the whole C++ library). Linked statically, the
# programs import only Windows' own DLLs; the tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VORTELIN_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VORTELIN_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VORTELIN_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${VORTELIN_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VORTELIN_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# add_test of a Windows program runs it through Wine.
find_program(VORTELIN_WINE wine)
if(VORTELIN_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VORTELIN_WINE})
endif()

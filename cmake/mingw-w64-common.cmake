# What both Windows toolchains share, once VORTELIN_MINGW names the
# target (x86_64-w64-mingw32, i686-w64-mingw32): Debian's mingw-w64 with
# the POSIX thread model, which has the whole C++ library. Linked
# statically, the programs import only Windows' own DLLs; the tests run
# under Wine.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${VORTELIN_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VORTELIN_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${VORTELIN_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VORTELIN_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -static takes winpthread in as well. No time stamp in the PE header, so
# that the same sources give the same bytes.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp")

# add_test of a Windows program runs it through Wine.
find_program(VORTELIN_WINE wine)
if(VORTELIN_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VORTELIN_WINE})
endif()

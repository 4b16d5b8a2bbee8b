# vortelin_freestanding_check: every source of the core compiled as the DOS
# build compiles it (16-bit i386, freestanding, no exceptions, no RTTI), put
# together in one relocatable object, which may then need nothing from
# outside but memcpy, memset, memmove and memcmp, and may hold no static
# constructor. One of the tests: built with them (make test) where clang
# and Debian's i386 C++ headers (lib32stdc++-12-dev, libc6-dev-i386) are
# there; a build of the programs alone (make, make package) neither builds
# it nor mentions it.
if(NOT VORTELIN_TESTS)
  return()
endif()

set(VORTELIN_CORE_LIBRARIES vortelin_types vortelin_screens vortelin_script vortelin_config
    vortelin_driver)
set(VORTELIN_FREESTANDING_FLAGS
    -m16 -march=i386 -Os -std=c++20 -ffreestanding -fno-exceptions -fno-rtti -fno-pic
    -fno-asynchronous-unwind-tables -fno-threadsafe-statics -nostdlib
    # The C library's headers reach for <asm/...>, which Debian keeps only
    # in the amd64 folder (it serves i386 as well): so a header that is
    # not freestanding still compiles, and its symbols are named below.
    -idirafter /usr/include/x86_64-linux-gnu)

find_program(VORTELIN_CLANGXX NAMES clang++)
find_program(VORTELIN_LD NAMES ld.bfd ld)
find_program(VORTELIN_NM NAMES nm)
find_program(VORTELIN_READELF NAMES readelf)
# Only a success is kept: headers installed later (make test after make
# demo) are found by the next configure of the same build.
if(VORTELIN_CLANGXX AND NOT VORTELIN_I386_HEADERS)
  # The C++ headers are usable for the 386 only with their 32-bit halves.
  set(probe ${CMAKE_BINARY_DIR}/freestanding-probe.cc)
  file(WRITE ${probe} "#include <array>\n#include <cstring>\n#include <span>\n#include <string_view>\n")
  execute_process(COMMAND ${VORTELIN_CLANGXX} ${VORTELIN_FREESTANDING_FLAGS} -fsyntax-only ${probe}
                  RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)
  if(probe_result EQUAL 0)
    set(VORTELIN_I386_HEADERS ON CACHE INTERNAL "")
  endif()
endif()
if(NOT (VORTELIN_CLANGXX AND VORTELIN_LD AND VORTELIN_NM AND VORTELIN_READELF AND VORTELIN_I386_HEADERS))
  message(WARNING "No freestanding check of the core: it needs clang++ and the i386 C++ headers "
                   "(tools/install-deps testing)")
  return()
endif()

set(check_dir ${CMAKE_BINARY_DIR}/freestanding)
file(MAKE_DIRECTORY ${check_dir})
set(objects)
set(sources)
foreach(library IN LISTS VORTELIN_CORE_LIBRARIES)
  get_target_property(library_sources ${library} SOURCES)
  get_target_property(library_dir ${library} SOURCE_DIR)
  foreach(source IN LISTS library_sources)
    list(APPEND sources ${library_dir}/${source})
  endforeach()
endforeach()
# Objects the DOS build keeps for the whole run must be constant-initialised,
# and the shared headers no core source includes must compile too.
list(APPEND sources ${PROJECT_SOURCE_DIR}/tests/freestanding/constant_init.cc
     ${PROJECT_SOURCE_DIR}/tests/freestanding/shared_headers.cc)

foreach(source IN LISTS sources)
  file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${source})
  string(REPLACE "/" "_" name ${name})
  set(object ${check_dir}/${name}.o)
  add_custom_command(
    OUTPUT ${object}
    COMMAND ${VORTELIN_CLANGXX} ${VORTELIN_FREESTANDING_FLAGS} -I${PROJECT_SOURCE_DIR}/src
            -MD -MF ${object}.d -c ${source} -o ${object}
    DEPENDS ${source}
    DEPFILE ${object}.d
    COMMENT "Freestanding: ${name}"
    VERBATIM)
  list(APPEND objects ${object})
endforeach()

add_custom_command(
  OUTPUT ${check_dir}/core.o
  COMMAND ${CMAKE_COMMAND} -DLD=${VORTELIN_LD} -DNM=${VORTELIN_NM} -DREADELF=${VORTELIN_READELF}
          -DOUTPUT=${check_dir}/core.o
          "-DOBJECTS=${objects}" -P ${PROJECT_SOURCE_DIR}/cmake/freestanding-check.cmake
  DEPENDS ${objects} ${PROJECT_SOURCE_DIR}/cmake/freestanding-check.cmake
  COMMENT "Freestanding: the core needs nothing but mem* and has no static constructor"
  VERBATIM)
add_custom_target(vortelin_freestanding_check ALL DEPENDS ${check_dir}/core.o)

# Run by vortelin_freestanding_check (cmake/freestanding.cmake): links
# OBJECTS into the relocatable OUTPUT and fails, naming them, on symbols
# that the core would need from outside or on static constructors. LD, NM
# and READELF are the binutils to use.

cmake_minimum_required(VERSION 3.25)

set(allowed memcpy memset memmove memcmp)

file(REMOVE ${OUTPUT})
execute_process(COMMAND ${LD} -m elf_i386 -r ${OBJECTS} -o ${OUTPUT}.tmp
                RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The core's objects do not link together:\n${errors}")
endif()

execute_process(COMMAND ${NM} -u -C ${OUTPUT}.tmp OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "nm -u failed on ${OUTPUT}.tmp")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${listing}")
set(offending)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^[ \t]*[A-Za-z][ \t]+" "" symbol "${line}")
  if(NOT symbol IN_LIST allowed)
    list(APPEND offending ${symbol})
  endif()
endforeach()

# A static constructor or destructor leaves one of these sections.
execute_process(COMMAND ${READELF} -S -W ${OUTPUT}.tmp OUTPUT_VARIABLE sections RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "readelf -S failed on ${OUTPUT}.tmp")
endif()
string(REGEX MATCHALL "\\.(init_array|ctors|fini_array|dtors)[.A-Za-z0-9_]*" found_sections
       "${sections}")
list(REMOVE_DUPLICATES found_sections)

if(offending OR found_sections)
  set(offending_text none)
  set(sections_text none)
  if(offending)
    list(JOIN offending "\n  " offending_text)
  endif()
  if(found_sections)
    list(JOIN found_sections " " sections_text)
  endif()
  message(FATAL_ERROR
    "The core does not stand alone.\n"
    "Undefined symbols beyond memcpy, memset, memmove and memcmp:\n  ${offending_text}\n"
    "Static constructor or destructor sections: ${sections_text}\n"
    "(Heap, exceptions, RTTI, the C library or a dynamic initialiser crept into "
    "src/types, src/screens, src/script, src/config or src/driver.)")
endif()
file(RENAME ${OUTPUT}.tmp ${OUTPUT})

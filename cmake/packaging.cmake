# Installation (`make install`, `cmake --install`) and the Debian package
# (`make package`, CPack). Included from the top-level CMakeLists.txt.

include(GNUInstallDirs)

# Folders get these modes whatever the umask of the one who installs or
# packs (cpack makes the package's folders itself); files get theirs from
# install() itself.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})

install(TARGETS vortelin vortelin-colours vortelin-check RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (cpack, cmake --install --strip) also drops the
# compilers' names and versions, as Debian's own strip does.
find_program(VORTELIN_OBJCOPY objcopy)
if(VORTELIN_OBJCOPY)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      foreach(program vortelin vortelin-colours vortelin-check)
        execute_process(COMMAND \"${VORTELIN_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
                        COMMAND_ERROR_IS_FATAL ANY)
      endforeach()
    endif()")
endif()

# The manual pages and the changelog are installed compressed, as Debian
# wants them, by make install as well: man reads them so on every system
# that has one, and one set of files serves the package and make install.
# -n keeps the name and time out of the header: the same text, the same bytes.
find_program(VORTELIN_GZIP gzip REQUIRED)
function(vortelin_gzip input output)
  execute_process(COMMAND ${VORTELIN_GZIP} -9n -c ${input} OUTPUT_FILE ${output}
                  COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# The changelog's latest entry is this version's, and its date is the
# date of the manual pages.
set(changelog ${PROJECT_SOURCE_DIR}/docs/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
file(STRINGS ${changelog} entry_lines REGEX "^(vortelin \\(| -- )")
list(GET entry_lines 0 latest)
if(NOT latest MATCHES "^vortelin \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "docs/changelog: the latest entry, '${latest}', is not for ${PROJECT_VERSION}: add one")
endif()
list(GET entry_lines 1 signature)
if(NOT signature MATCHES ">  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ")
  message(FATAL_ERROR "docs/changelog: no date in '${signature}'")
endif()
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months ${CMAKE_MATCH_2} month)
# 101 to 112 and 101 to 131, for their last two digits.
math(EXPR month "101 + ${month}")
math(EXPR day "100 + ${CMAKE_MATCH_1}")
string(SUBSTRING ${month} 1 2 month)
string(SUBSTRING ${day} 1 2 day)
set(VORTELIN_DATE ${CMAKE_MATCH_3}-${month}-${day})
vortelin_gzip(${changelog} ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)

# Every manual page in docs/, with the project's version and that date in .TH.
file(GLOB man_pages CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/docs ${PROJECT_SOURCE_DIR}/docs/*.[1-8])
foreach(page IN LISTS man_pages)
  configure_file(docs/${page} man/${page} @ONLY)
  vortelin_gzip(${CMAKE_CURRENT_BINARY_DIR}/man/${page} ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.gz)
  string(REGEX MATCH "[0-9]$" section ${page})
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()

install(FILES README.md docs/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The README's picture of the menu keeps its relative path beside it.
install(FILES docs/menu.png DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(FILES examples/VORTELIN.CFG examples/VORTELIN.SCR examples/VORTELIN.pic
              examples/VMENU.BAT
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(PROGRAMS examples/vmenu.sh DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
# lintian's notes on the package that are not faults, each with its reason;
# in the package only, whose projects are named below.
install(FILES cmake/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME vortelin COMPONENT lintian EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};vortelin;Unspecified;/"
                                 "${CMAKE_BINARY_DIR};vortelin;lintian;/")
set(CPACK_PACKAGE_NAME vortelin)
set(CPACK_PACKAGE_VENDOR "vortelin developers")
# A placeholder (a reserved domain) until the project has an address.
set(CPACK_PACKAGE_CONTACT "vortelin developers <vortelin@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "one-key menu that writes the batch script of a communications set-up")
set(CPACK_PACKAGE_DESCRIPTION
"vortelin shows one full-screen text menu of seven actions (editor, list
browser, a special program, tagging uploads, downloads and uploads with
ZMODEM, YMODEM-G or PUMA), reads one or two keys and writes VESK.BAT, the
batch script with the command lines for the action picked, from its
configuration file. vortelin-colours edits the menu's colour file as a
text picture and previews the menu in its colours. vortelin-check shows
how vortelin reads its configuration and what each action's script holds,
and warns about lines that are not read as meant.")
set(CPACK_STRIP_FILES ON)
# xz, as dpkg-deb's default: gzip would write the time of packing.
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends is settled when cpack runs, not here.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/package-depends.cmake)

include(CPack)

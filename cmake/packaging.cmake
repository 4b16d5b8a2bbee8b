# Installation (`make install`, `cmake --install`) and the Debian package
# (`make package`, CPack). Included from the top-level CMakeLists.txt.

include(GNUInstallDirs)

install(TARGETS vortelin vortelin-colours vortelin-check RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES docs/vortelin.1 docs/vortelin-colours.1 docs/vortelin-check.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The README's picture of the menu keeps its relative path beside it.
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES docs/menu.png DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(FILES examples/VORTELIN.CFG examples/VORTELIN.SCR examples/VORTELIN.pic
              examples/VMENU.BAT
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(PROGRAMS examples/vmenu.sh DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vortelin)
set(CPACK_PACKAGE_VENDOR "vortelin developers")
set(CPACK_PACKAGE_CONTACT "vortelin developers <vortelin@localhost>")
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
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Debian's own account of the libraries the programs link, where the tool
# for it is there; else the two that any C++ program of this compiler needs.
find_program(VORTELIN_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(VORTELIN_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
endif()

include(CPack)

# Read by cpack as it runs: Debian's own account of the libraries the
# programs link, where the tool for it is there (CPack runs file first);
# else libc6, the one library the programs load. Settled at configure
# time, a build folder made before make package installed dpkg-shlibdeps
# (make demo, then make package) kept the stand-in.
find_program(VORTELIN_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(VORTELIN_FILE file)
if(VORTELIN_DPKG_SHLIBDEPS AND VORTELIN_FILE)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6")
endif()

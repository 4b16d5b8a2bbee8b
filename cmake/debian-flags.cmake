# The compiler and linker flags that Debian builds its own packages with,
# from dpkg-buildflags with all of its hardening: the stack protector,
# _FORTIFY_SOURCE, RELRO with BIND_NOW, and PIE (gcc's default on Debian).
# Included from the top-level CMakeLists.txt, before any target, when
# VORTELIN_DEBIAN_FLAGS is on (make package, make dist-deb, make bench
# BENCH_DEBIAN_FLAGS=ON).

find_program(VORTELIN_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
# dpkg-buildflags would map the folder it runs in out of the file names, in
# a flag that a path with a space splits in two: the source and the build
# folder are mapped below instead, each one argument.
set(options "hardening=+all reproducible=-fixfilepath,-fixdebugpath")
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "DEB_BUILD_MAINT_OPTIONS=${options}"
                          ${VORTELIN_DPKG_BUILDFLAGS} --get ${kind}
                  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  # The optimisation and the debug information are the build type's, so
  # that a Release bench differs from its plain twin in the hardening only.
  list(FILTER flags EXCLUDE REGEX "^-(O.*|g.*)$")
  set(debian_${kind} ${flags})
endforeach()
message(STATUS "Debian's flags: ${debian_CPPFLAGS} ${debian_CXXFLAGS}; linked with ${debian_LDFLAGS}")
add_compile_options(${debian_CPPFLAGS} ${debian_CXXFLAGS})
add_link_options(${debian_LDFLAGS})

# No folder of this machine in the programs: GCC takes the last map that
# matches first, so a build folder inside the sources is mapped as itself.
add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}=." "-ffile-prefix-map=${PROJECT_BINARY_DIR}=.")

# Wraps CMake. Each build folder and its options are a preset of
# CMakePresets.json (cmake --list-presets); make installs the packages each
# target needs first and adds what it is given. `make demo` runs vortelin
# on the example files; `make test` runs every test.
JOBS        ?= $(shell nproc 2>/dev/null || echo 2)
VORTELIN_WERROR ?= OFF
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 60
WERROR       = -DVORTELIN_WERROR=$(VORTELIN_WERROR)
PROGRAMS     = vortelin vortelin-colours vortelin-check
# CMake's own make runs below this one: neither says which folder it is in.
MAKEFLAGS   += --no-print-directory

.PHONY: all deps configure build build-tests test test-plain test-asan demo fuzz clean install uninstall package test-package screenshot
.PHONY: dist-deb
.PHONY: test-faults
.PHONY: windows windows32 test-windows dist-windows test-emulators
.PHONY: dos test-dos test-freedos demo-dos

all: build

# The Debian packages that each target needs first, by the purposes of
# tools/install-deps: building for all of them, and beside it for these:
needs.test         = testing
needs.test-plain   = testing
needs.test-asan    = testing
needs.screenshot   = testing screenshot
needs.fuzz         = fuzzing
needs.bench        = benchmarking
needs.windows      = windows
needs.windows32    = windows
needs.dist-windows = dist windows
needs.test-windows = testing windows
needs.dos          = dos
needs.test-dos     = testing dos
needs.test-freedos = testing dos
needs.demo-dos     = dos
needs.package      = packaging
needs.test-emulators = emulators
needs.test-package = packaging
needs.dist         = dist packaging windows dos
needs.dist-dos     = dist dos
needs.dist-source  = dist
needs.dist-deb     = packaging
needs.test-dist    = dist packaging windows dos testing
needs.test-faults  = testing faults
# and none, not even building, for uninstall, which only removes files.
needs.uninstall    =
# One call for all the goals, so that apt-get runs once.
PURPOSES = $(strip building $(sort $(foreach goal,$(MAKECMDGOALS),$(needs.$(goal)))))

# DEPS_DONE: a make run by one that has installed them already.
deps:
	@$(if $(DEPS_DONE),true,tools/install-deps $(PURPOSES))

# Each build folder is configured once, from its preset, with what make is
# given: VORTELIN_WERROR, and CMAKE_FLAGS for the builds with this
# machine's compiler. The plain build is configured without the tests where
# the goals need only building, which asks for no test library;
# build-tests turns them on later.
configure.build              = default $(WERROR) \
                               -DVORTELIN_TESTS:BOOL=$(if $(filter testing,$(PURPOSES)),ON,OFF) $(CMAKE_FLAGS)
configure.build-asan         = asan $(WERROR) $(CMAKE_FLAGS)
configure.build-fuzz         = fuzz $(CMAKE_FLAGS)
configure.build-bench        = bench $(CMAKE_FLAGS)
configure.build-bench-debian = bench-debian $(CMAKE_FLAGS)
configure.build-package      = package $(WERROR) $(CMAKE_FLAGS)
configure.build-dist-deb     = dist-deb $(WERROR) $(CMAKE_FLAGS)
configure.build-win          = windows $(WERROR)
configure.build-win32        = windows32 $(WERROR)
configure.build-win/host     = windows-host $(WERROR)
configure.build-dos          = dos $(WERROR)
configure.build-dos/host     = dos-host $(WERROR)

%/CMakeCache.txt: | deps
	cmake --preset $(configure.$*)

build: build/CMakeCache.txt
	cmake --build --preset default -j $(JOBS)

build-tests: build/CMakeCache.txt
	@grep -q '^VORTELIN_TESTS:BOOL=ON$$' $< || cmake -S . -B build -DVORTELIN_TESTS:BOOL=ON
	cmake --build --preset default -j $(JOBS)

test: test-plain test-asan

test-plain: build-tests
	ctest --preset default -j $(JOBS)

test-asan: build-asan/CMakeCache.txt
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

demo: build/CMakeCache.txt
	@cmake --build --preset default -j $(JOBS) --target vortelin >/dev/null
	@tools/demo build/vortelin

# Each fuzz target for FUZZ_SECONDS on its corpus, under ASan and UBSan.
fuzz: build-fuzz/CMakeCache.txt
	cmake --build --preset fuzz -j $(JOBS)
	tools/run-fuzzers build-fuzz $(FUZZ_SECONDS)

# vortelin beside a floor and a peer (dialog), in Release, then Google
# Benchmark on the hot parts. Needs a few GiB free for the largest files.
# BENCH_DEBIAN_FLAGS=ON builds it all with the package's hardening flags,
# in a folder of its own, to measure what they cost.
BENCH_DEBIAN_FLAGS ?= OFF
BENCH_RUNS  ?= 11
BENCH        = bench$(if $(filter ON,$(BENCH_DEBIAN_FLAGS)),-debian)

.PHONY: bench
bench: build-$(BENCH)/CMakeCache.txt
	cmake --build --preset $(BENCH) -j $(JOBS)
	build-$(BENCH)/bench/vortelin-bench --vortelin build-$(BENCH)/vortelin \
	  --floor build-$(BENCH)/bench/vortelin-floor --examples examples \
	  --work build-$(BENCH)/bench-work --runs $(BENCH_RUNS)
	build-$(BENCH)/bench/vortelin-microbench --examples examples --benchmark_min_time=0.2

# The programs, their manual pages, the README and the examples under
# $(PREFIX), from the plain build or another preset's folder given as BUILD
# (the install test gives the one it runs in); DESTDIR, given to make or
# in the environment, goes before it.
PREFIX      ?= /usr/local
BUILD       ?= build
install: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAMS)
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# What make install put there, with the same PREFIX, DESTDIR and BUILD,
# as CMake listed it in $(BUILD)/install_manifest.txt. Needs nothing
# installed first.
uninstall:
	DESTDIR="$(DESTDIR)" tools/uninstall $(BUILD) "$(PREFIX)"

# The Debian package, vortelin_<version>_<arch>.deb in build-package,
# built as Debian builds its own (cmake/debian-flags.cmake). RelWithDebInfo
# is Debian's -O2 -g, the optimisation that make test tests; cpack strips
# the programs. Its times are the last commit's, or the changelog's
# outside git, and cpack's umask is fixed (the .deb's members take their
# modes from their files): the same sources give the same bytes.
DIST        ?= dist
ifndef SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH := $(shell git log -1 --format=%ct 2>/dev/null || \
  dpkg-parsechangelog -l docs/changelog -S Timestamp 2>/dev/null)
endif
export SOURCE_DATE_EPOCH

package: build-package/CMakeCache.txt
	cmake --build --preset package -j $(JOBS)
	umask 022 && cpack --preset package

# The release's package into $(DIST) (make dist-deb DIST=dist), from a
# build folder made afresh: nothing configured earlier, such as Depends
# settled before dpkg-shlibdeps was installed, reaches the release.
dist-deb: deps
	rm -rf build-dist-deb
	cmake --preset $(configure.build-dist-deb)
	cmake --build --preset dist-deb -j $(JOBS)
	umask 022 && cpack --preset dist-deb
	mkdir -p $(DIST)
	cp build-dist-deb/vortelin_*.deb $(DIST)/

# lintian on the package, which must find no tag that is not overridden,
# and hardening-check on its programs; as root only, the package installed
# with dpkg and removed again. Then two packages built in two other folders,
# as different users would, must be the same bytes.
test-package: package
	tests/scripts/package_test.sh build-package
	tests/scripts/package_reproducible_test.sh .

# docs/menu.png from what vortelin draws on the example files.
screenshot: build-tests
	tools/screenshot build

# Each program again with every file, terminal and signal call it makes
# failed in turn under strace: the old file or the new one, never a mix.
test-faults: build-tests
	tests/scripts/faults_test.sh build .

# Windows: VORTELIN.EXE and the unit tests cross-built with mingw-w64, for
# x86-64 in build-win and for i686 in build-win32, run under Wine, whose
# prefix (the presets' VORTELIN_WINE_PREFIX) is made in the 64-bit build
# folder on first use and runs both. The native build in build-win/host
# drives each VORTELIN.EXE in a pseudo-terminal.
# make's name for it stays relative: the clone's path may hold a space,
# which no make target can.
WINE_PREFIX_DIR = build-win/wineprefix
WINE_ENV     = WINEPREFIX="$(abspath $(WINE_PREFIX_DIR))" WINEDEBUG=-all

windows: build-win/CMakeCache.txt
	cmake --build --preset windows -j $(JOBS)

windows32: build-win32/CMakeCache.txt
	cmake --build --preset windows32 -j $(JOBS)

# Without a display; Wine's .NET and HTML engines are not needed. A prefix
# made before wine32 was installed lacks its 32-bit half, syswow64, which
# --update adds.
$(WINE_PREFIX_DIR)/drive_c/windows/syswow64/kernel32.dll: | deps
	mkdir -p $(WINE_PREFIX_DIR)
	$(WINE_ENV) WINEDLLOVERRIDES="mscoree,mshtml=" wineboot --update
	$(WINE_ENV) wineserver --wait

test-windows: windows windows32 build-win/host/CMakeCache.txt $(WINE_PREFIX_DIR)/drive_c/windows/syswow64/kernel32.dll
	cmake --build --preset windows-host -j $(JOBS)
	ctest --preset windows -j $(JOBS)
	ctest --preset windows32 -j $(JOBS)
	ctest --preset windows-host -j $(JOBS)

# The release zips, $(DIST)/vortelin-VERSION-win64.zip and -win32.zip:
# the programs stripped, the examples, README.TXT and LICENSE.TXT.
dist-windows: build-win/CMakeCache.txt build-win32/CMakeCache.txt
	cmake --build --preset windows -j $(JOBS) --target $(PROGRAMS)
	cmake --build --preset windows32 -j $(JOBS) --target $(PROGRAMS)
	tools/dist-windows build-win "$(DIST)" win64
	tools/dist-windows build-win32 "$(DIST)" win32

# DOS: VORTELIN.COM and the test programs cross-built with clang for a 386
# in real mode. Their tests run them in DOSBox, driven by a native build in
# build-dos/host, whose core gives the expected scripts and screens.
dos: build-dos/CMakeCache.txt
	cmake --build --preset dos -j $(JOBS)
	@echo "build-dos/VORTELIN.COM: $$(wc -c <build-dos/VORTELIN.COM) bytes"

test-dos: dos build-dos/host/CMakeCache.txt
	cmake --build --preset dos-host -j $(JOBS) --target dos_tests
	ctest --preset dos -j $(JOBS)

# The same DOS build on FreeDOS, a real DOS kernel on a real PC BIOS, in
# QEMU: one machine per test, side by side, each booting in about a second.
test-freedos: dos build-dos/host/CMakeCache.txt
	cmake --build --preset dos-host -j $(JOBS) --target freedos_tests
	ctest --preset freedos -j $(JOBS)

# The whole loop inside one DOSBox on the example files: VMENU.BAT,
# VORTELIN.COM and VESK.BAT. Needs a display.
demo-dos: dos
	@tools/demo-dos build-dos/VORTELIN.COM

# vortelin in xterm, rxvt-unicode, st and kitty under Xvfb, keys pressed
# with xdotool. Not part of make test: it needs X and takes about half a minute.
test-emulators: deps build
	tools/test-emulators build/vortelin

# The releases in $(DIST): the sources, the Debian package, the Windows
# and DOS archives and their SHA256SUMS, the same bytes whoever builds
# them from the same commit: every time in them is the last commit's.
VERSION     := $(shell awk '/^project.vortelin VERSION / { print $$3 }' CMakeLists.txt)

.PHONY: dist dist-source dist-dos test-dist
dist: deps
	rm -rf "$(DIST)"
	mkdir -p "$(DIST)"
	$(MAKE) dist-source dist-deb dist-windows dist-dos DIST="$(DIST)" DEPS_DONE=1
	cd "$(DIST)" && LC_ALL=C sha256sum $$(LC_ALL=C ls | grep -v '^SHA256SUMS$$') >SHA256SUMS

# What git tracks at HEAD, under vortelin-VERSION/.
dist-source: deps
	mkdir -p "$(DIST)"
	git -c tar.umask=022 archive --format=tar --prefix=vortelin-$(VERSION)/ HEAD | gzip -9 -n >"$(DIST)/vortelin-$(VERSION).tar.gz"

dist-dos: dos
	mkdir -p "$(DIST)"
	tools/dist-dos build-dos/VORTELIN.COM "$(DIST)/vortelin-$(VERSION)-dos.zip"

# make dist twice, in two clones of HEAD that differ in path, umask,
# locale and time zone, the second a few seconds later; then the unpacked
# DOS archive runs a round of VMENU.BAT on FreeDOS and in DOSBox.
test-dist: dos build-dos/host/CMakeCache.txt
	cmake --build --preset dos-host -j $(JOBS)
	tests/scripts/dist_test.sh build-dos/host

clean:
	rm -rf build build-asan build-fuzz build-win build-win32 build-bench build-bench-debian build-dos $(DIST)
	rm -rf build-package build-dist-deb

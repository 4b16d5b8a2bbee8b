# Wraps CMake. `make demo` runs vortelin on the example files; `make test` runs every test.
BUILD       ?= build
ASAN_BUILD  ?= build-asan
JOBS        ?= $(shell nproc 2>/dev/null || echo 2)
VORTELIN_WERROR ?= OFF
CMAKE_FLAGS ?=

FUZZ_BUILD  ?= build-fuzz
FUZZ_SECONDS ?= 60

.PHONY: all deps configure build build-tests test test-plain test-asan demo fuzz clean install package test-package screenshot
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
# One call for all the goals, so that apt-get runs once.
PURPOSES = $(strip building $(sort $(foreach goal,$(MAKECMDGOALS),$(needs.$(goal)))))

# DEPS_DONE: a make run by one that has installed them already.
deps:
	@$(if $(DEPS_DONE),true,tools/install-deps $(PURPOSES))

# Configured without the tests where the goals need only building, which
# asks for no test library; build-tests turns them on later.
$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORTELIN_WERROR=$(VORTELIN_WERROR) \
	  -DVORTELIN_TESTS:BOOL=$(if $(filter testing,$(PURPOSES)),ON,OFF) $(CMAKE_FLAGS)

$(ASAN_BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVORTELIN_SANITIZE=ON -DVORTELIN_WERROR=$(VORTELIN_WERROR) $(CMAKE_FLAGS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

build-tests: $(BUILD)/CMakeCache.txt
	@grep -q '^VORTELIN_TESTS:BOOL=ON$$' $< || cmake -S . -B $(BUILD) -DVORTELIN_TESTS:BOOL=ON
	cmake --build $(BUILD) -j $(JOBS)

test: test-plain test-asan

test-plain: build-tests
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-asan: $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

demo: $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) -j $(JOBS) --target vortelin >/dev/null
	@tools/demo $(BUILD)/vortelin

$(FUZZ_BUILD)/CMakeCache.txt: | deps
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORTELIN_FUZZ=ON $(CMAKE_FLAGS)

# Each fuzz target for FUZZ_SECONDS on its corpus, under ASan and UBSan.
fuzz: $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	tools/run-fuzzers $(FUZZ_BUILD) $(FUZZ_SECONDS)

# vortelin beside a floor and a peer (dialog), in Release, then Google
# Benchmark on the hot parts. Needs a few GiB free for the largest files.
# BENCH_DEBIAN_FLAGS=ON builds it all with the package's hardening flags,
# in a folder of its own, to measure what they cost.
BENCH_DEBIAN_FLAGS ?= OFF
BENCH_BUILD ?= build-bench$(if $(filter ON,$(BENCH_DEBIAN_FLAGS)),-debian)
BENCH_RUNS  ?= 11

$(BENCH_BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DVORTELIN_BENCH=ON -DVORTELIN_TESTS=OFF \
	  -DVORTELIN_DEBIAN_FLAGS=$(BENCH_DEBIAN_FLAGS) $(CMAKE_FLAGS)

.PHONY: bench
bench: $(BENCH_BUILD)/CMakeCache.txt
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	$(BENCH_BUILD)/bench/vortelin-bench --vortelin $(BENCH_BUILD)/vortelin \
	  --floor $(BENCH_BUILD)/bench/vortelin-floor --examples examples \
	  --work $(BENCH_BUILD)/bench-work --runs $(BENCH_RUNS)
	$(BENCH_BUILD)/bench/vortelin-microbench --examples examples --benchmark_min_time=0.2

PREFIX      ?= /usr/local

# The programs, their manual pages, the README and the examples under
# $(PREFIX); DESTDIR, given to make or in the environment, goes before it.
install: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target vortelin vortelin-colours vortelin-check
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The Debian package, vortelin_<version>_<arch>.deb in $(PACKAGE_BUILD),
# built as Debian builds its own (cmake/debian-flags.cmake). RelWithDebInfo
# is Debian's -O2 -g, the optimisation that make test tests; cpack strips
# the programs. Its times are the last commit's, or the changelog's
# outside git, and cpack's umask is fixed (the .deb's members take their
# modes from their files): the same sources give the same bytes.
PACKAGE_BUILD  ?= build-package
DIST_DEB_BUILD ?= build-dist-deb
DIST           ?= dist
ifndef SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH := $(shell git log -1 --format=%ct 2>/dev/null || \
  dpkg-parsechangelog -l docs/changelog -S Timestamp 2>/dev/null)
endif
define configure-package
cmake -S . -B $(1) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORTELIN_DEBIAN_FLAGS=ON -DVORTELIN_TESTS=OFF \
  -DVORTELIN_WERROR=$(VORTELIN_WERROR) $(CMAKE_FLAGS)
endef
define build-package
cmake --build $(1) -j $(JOBS) --target vortelin vortelin-colours vortelin-check
cd $(1) && umask 022 && SOURCE_DATE_EPOCH=$(SOURCE_DATE_EPOCH) cpack -G DEB
endef

$(PACKAGE_BUILD)/CMakeCache.txt: | deps
	$(call configure-package,$(PACKAGE_BUILD))

package: $(PACKAGE_BUILD)/CMakeCache.txt
	$(call build-package,$(PACKAGE_BUILD))

# The release's package into $(DIST) (make dist-deb DIST=dist), from a
# build folder made afresh: nothing configured earlier, such as Depends
# settled before dpkg-shlibdeps was installed, reaches the release.
dist-deb: deps
	rm -rf $(DIST_DEB_BUILD)
	$(call configure-package,$(DIST_DEB_BUILD))
	$(call build-package,$(DIST_DEB_BUILD))
	mkdir -p $(DIST)
	cp $(DIST_DEB_BUILD)/vortelin_*.deb $(DIST)/

# lintian on the package, which must find no tag that is not overridden,
# and hardening-check on its programs; as root only, the package installed
# with dpkg and removed again. Then two packages built in two other folders,
# as different users would, must be the same bytes.
test-package: package
	tests/scripts/package_test.sh $(PACKAGE_BUILD)
	tests/scripts/package_reproducible_test.sh .

# docs/menu.png from what vortelin draws on the example files.
screenshot: build-tests
	tools/screenshot $(BUILD)

# Each program again with every file, terminal and signal call it makes
# failed in turn under strace: the old file or the new one, never a mix.
test-faults: build-tests
	tests/scripts/faults_test.sh $(BUILD) .

# Windows: VORTELIN.EXE and the unit tests cross-built with mingw-w64, for
# x86-64 in $(WIN_BUILD) and for i686 in $(WIN32_BUILD), run under Wine,
# whose prefix is made in the 64-bit build folder on first use and runs
# both. The native build in $(WIN_BUILD)/host drives each VORTELIN.EXE in a
# pseudo-terminal.
WIN_BUILD   ?= build-win
WIN32_BUILD ?= build-win32
# The one place that names the Wine prefix; every CMake build is given it,
# absolute and quoted. make's own name for it stays relative: the clone's
# path may hold a space, which no make target can.
WINE_PREFIX_DIR = $(WIN_BUILD)/wineprefix
WINE_PREFIX  = $(abspath $(WINE_PREFIX_DIR))
WINE_ENV     = WINEPREFIX="$(WINE_PREFIX)" WINEDEBUG=-all

$(WIN_BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(WIN_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORTELIN_WERROR=$(VORTELIN_WERROR) \
	  "-DVORTELIN_WINE_PREFIX=$(WINE_PREFIX)"

$(WIN32_BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(WIN32_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORTELIN_WERROR=$(VORTELIN_WERROR) \
	  "-DVORTELIN_WINE_PREFIX=$(WINE_PREFIX)"

windows: $(WIN_BUILD)/CMakeCache.txt
	cmake --build $(WIN_BUILD) -j $(JOBS)

windows32: $(WIN32_BUILD)/CMakeCache.txt
	cmake --build $(WIN32_BUILD) -j $(JOBS)

$(WIN_BUILD)/host/CMakeCache.txt: | deps
	cmake -S . -B $(WIN_BUILD)/host -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORTELIN_WERROR=$(VORTELIN_WERROR) \
	  "-DVORTELIN_WINDOWS_EXE=$(abspath $(WIN_BUILD))/VORTELIN.EXE" \
	  "-DVORTELIN_WINDOWS32_EXE=$(abspath $(WIN32_BUILD))/VORTELIN.EXE" "-DVORTELIN_WINE_PREFIX=$(WINE_PREFIX)"

# Without a display; Wine's .NET and HTML engines are not needed. A prefix
# made before wine32 was installed lacks its 32-bit half, syswow64, which
# --update adds.
$(WINE_PREFIX_DIR)/drive_c/windows/syswow64/kernel32.dll: | deps
	mkdir -p $(WINE_PREFIX_DIR)
	$(WINE_ENV) WINEDLLOVERRIDES="mscoree,mshtml=" wineboot --update
	$(WINE_ENV) wineserver --wait

test-windows: windows windows32 $(WIN_BUILD)/host/CMakeCache.txt $(WINE_PREFIX_DIR)/drive_c/windows/syswow64/kernel32.dll
	cmake --build $(WIN_BUILD)/host -j $(JOBS) --target wine_tests wine32_tests
	ctest --test-dir $(WIN_BUILD) --output-on-failure -j $(JOBS)
	ctest --test-dir $(WIN32_BUILD) --output-on-failure -j $(JOBS)
	ctest --test-dir $(WIN_BUILD)/host -L wine --output-on-failure -j $(JOBS)

# The release zips, $(DIST)/vortelin-VERSION-win64.zip and -win32.zip:
# the programs stripped, the examples, README.TXT and LICENSE.TXT.
DIST        ?= dist
dist-windows: $(WIN_BUILD)/CMakeCache.txt $(WIN32_BUILD)/CMakeCache.txt
	cmake --build $(WIN_BUILD) -j $(JOBS) --target vortelin vortelin-colours vortelin-check
	cmake --build $(WIN32_BUILD) -j $(JOBS) --target vortelin vortelin-colours vortelin-check
	tools/dist-windows $(WIN_BUILD) "$(DIST)" win64
	tools/dist-windows $(WIN32_BUILD) "$(DIST)" win32

# DOS: VORTELIN.COM and the test programs cross-built with clang for a 386
# in real mode. Their tests run them in DOSBox, driven by a native build in
# $(DOS_BUILD)/host, whose core gives the expected scripts and screens.
DOS_BUILD   ?= build-dos

$(DOS_BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(DOS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/dos-i386.cmake -DCMAKE_BUILD_TYPE=MinSizeRel -DVORTELIN_WERROR=$(VORTELIN_WERROR)

dos: $(DOS_BUILD)/CMakeCache.txt
	cmake --build $(DOS_BUILD) -j $(JOBS)
	@echo "$(DOS_BUILD)/VORTELIN.COM: $$(wc -c <$(DOS_BUILD)/VORTELIN.COM) bytes"

$(DOS_BUILD)/host/CMakeCache.txt: | deps
	cmake -S . -B $(DOS_BUILD)/host -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORTELIN_WERROR=$(VORTELIN_WERROR) \
	  "-DVORTELIN_DOS_BUILD=$(abspath $(DOS_BUILD))"

test-dos: dos $(DOS_BUILD)/host/CMakeCache.txt
	cmake --build $(DOS_BUILD)/host -j $(JOBS) --target dos_tests
	ctest --test-dir $(DOS_BUILD)/host -L '^dos$$' --output-on-failure -j $(JOBS)

# The same DOS build on FreeDOS, a real DOS kernel on a real PC BIOS, in
# QEMU: one machine per test, side by side, each booting in about a second.
test-freedos: dos $(DOS_BUILD)/host/CMakeCache.txt
	cmake --build $(DOS_BUILD)/host -j $(JOBS) --target freedos_tests
	ctest --test-dir $(DOS_BUILD)/host -L '^freedos$$' --output-on-failure -j $(JOBS)

# The whole loop inside one DOSBox on the example files: VMENU.BAT,
# VORTELIN.COM and VESK.BAT. Needs a display.
demo-dos: dos
	@tools/demo-dos $(DOS_BUILD)/VORTELIN.COM

# vortelin in xterm, rxvt-unicode, st and kitty under Xvfb, keys pressed
# with xdotool. Not part of make test: it needs X and takes about half a minute.
test-emulators: deps build
	tools/test-emulators $(BUILD)/vortelin

# The releases in $(DIST): the sources, the Debian package, the Windows
# and DOS archives and their SHA256SUMS, the same bytes whoever builds
# them from the same commit: every time in them is the last commit's.
VERSION     := $(shell awk '/^project.vortelin VERSION / { print $$3 }' CMakeLists.txt)
export SOURCE_DATE_EPOCH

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
	tools/dist-dos $(DOS_BUILD)/VORTELIN.COM "$(DIST)/vortelin-$(VERSION)-dos.zip"

# make dist twice, in two clones of HEAD that differ in path, umask,
# locale and time zone, the second a few seconds later; then the unpacked
# DOS archive runs a round of VMENU.BAT on FreeDOS and in DOSBox.
test-dist: dos $(DOS_BUILD)/host/CMakeCache.txt
	cmake --build $(DOS_BUILD)/host -j $(JOBS) --target freedos_tests dos_tests
	tests/scripts/dist_test.sh "$(DOS_BUILD)/host"

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WIN_BUILD) $(WIN32_BUILD) $(BENCH_BUILD) $(DOS_BUILD) $(DIST)
	rm -rf $(PACKAGE_BUILD) $(DIST_DEB_BUILD) build-bench-debian

# Set-up and build entry points for a fresh Debian 12 machine.
#   make run [ARGS="file.mp3 folder"]   build and start the program
#   make test                           build and run every test
#   make test-asan                      build in build-asan with AddressSanitizer and
#                                       UndefinedBehaviorSanitizer, and run every test
#   make fuzz [SECONDS=N]               build the libFuzzer targets in build-fuzz (clang) and run
#                                       each for N seconds (default 60); fails on any finding
#   make bench ARGS="load DIR"          build and run the benchmark
#   make bench-share [LATENCY_MS="1 5"] [FILES=2000]  walk, load and show on a simulated
#                                       network share (needs python3-fusepy and fuse; root)
#   make kill-test [RUNS=50] [FILES=300] kill a batch save at random moments, check every file
#   make corrupt-corpus OUT=DIR         write a few thousand damaged audio files into DIR
#   make install [PREFIX=/usr/local]    build and install (DESTDIR is honoured)
#   make package                        build the Debian package build-package/corvanel_*.deb
#                                       (the programs only, in a build folder without tests)

BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
PACKAGES := cmake g++ make pkg-config qtbase5-dev qtbase5-dev-tools libtag1-dev \
            libqt5network5 libqt5svg5 qt5-image-formats-plugins fonts-dejavu-core ca-certificates \
            desktop-file-utils appstream groff-base dpkg-dev file flac python3-mutagen lintian
PREFIX ?= /usr/local

# Everything after "--" on the command line is passed on to the program too.
ifeq (run,$(firstword $(MAKECMDGOALS)))
  EXTRA := $(filter-out --,$(wordlist 2,$(words $(MAKECMDGOALS)),$(MAKECMDGOALS)))
  ifneq ($(strip $(EXTRA)),)
    $(eval $(EXTRA):;@:)
  endif
endif

.PHONY: deps configure build run test test-asan fuzz bench bench-share kill-test corrupt-corpus install package format clean

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -q && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y --no-install-recommends $$missing; \
	fi

configure: deps
	@[ -f $(BUILD)/CMakeCache.txt ] || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/src/app/corvanel $(ARGS) $(EXTRA)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# Sanitized build: -O1 keeps the build affordable and the stacks readable; NDEBUG and Qt's
# release defines stay as in the normal build so the tests exercise the same code.
ASAN_BUILD ?= build-asan
# intercept_tls_get_addr=0: with Debian 12's glibc, GCC 12's leak checker records a bogus dynamic
# TLS range for the main thread once Qt has loaded its plugins, and its tracer then faults at exit
# ("Tracer caught signal 11") after every test has passed. Static TLS and the heap are still scanned.
ASAN_ENV := ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:check_initialization_order=1:strict_init_order=1:intercept_tls_get_addr=0 \
            UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
            LSAN_OPTIONS=suppressions=$(CURDIR)/tests/asan/lsan.supp:print_suppressions=0 \
            QT_QPA_PLATFORM=offscreen

test-asan: deps
	@[ -f $(ASAN_BUILD)/CMakeCache.txt ] || cmake -S . -B $(ASAN_BUILD) -DCORVANEL_SANITIZE=ON \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" \
	  $$(command -v ccache >/dev/null && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && $(ASAN_ENV) ctest --output-on-failure -j $(JOBS)

# Fuzzing: clang with its sanitizer and libFuzzer runtimes, which Debian ships apart from
# the compiler. Working corpora and findings stay in the build folder (see tests/fuzz/run_fuzz.sh).
FUZZ_BUILD ?= build-fuzz
FUZZ_PACKAGES := clang libclang-rt-14-dev
SECONDS ?= 60

fuzz:
	@$(MAKE) --no-print-directory deps PACKAGES="$(PACKAGES) $(FUZZ_PACKAGES)"
	@[ -f $(FUZZ_BUILD)/CMakeCache.txt ] || cmake -S . -B $(FUZZ_BUILD) -DCORVANEL_FUZZ=ON \
	  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" \
	  $$(command -v ccache >/dev/null && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
	nice -n 5 cmake --build $(FUZZ_BUILD) -j $(JOBS)
	tests/fuzz/run_fuzz.sh $(FUZZ_BUILD) $(SECONDS)

bench: build
	QT_QPA_PLATFORM=offscreen $(BUILD)/bench/corvanel-bench $(ARGS)

LATENCY_MS ?= 1 5
SLOW_SHARE ?= $(firstword $(wildcard ../shared/tools/slow_share.py /work/shared/tools/slow_share.py))
bench-share: FILES = 2000
bench-share: build
	@dpkg -s python3-fusepy fuse >/dev/null 2>&1 || \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y --no-install-recommends python3-fusepy fuse
	bench/bench_share.sh $(BUILD)/bench/corvanel-bench $(FILES) "$(LATENCY_MS)" $(SLOW_SHARE)

RUNS ?= 50
FILES ?= 300
kill-test: build
	$(BUILD)/tests/reliability/corvanel-kill-test --runs $(RUNS) --files $(FILES)

corrupt-corpus: build
	@[ -n "$(OUT)" ] || { echo "usage: make corrupt-corpus OUT=DIR"; exit 2; }
	$(BUILD)/tests/reliability/corvanel-corrupt-corpus $(OUT)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The package needs the two programs, not the tests that make most of a full build's time.
PACKAGE_BUILD ?= build-package
package: deps
	@[ -f $(PACKAGE_BUILD)/CMakeCache.txt ] || cmake -S . -B $(PACKAGE_BUILD) \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANEL_BUILD_TESTS=OFF \
	  $$(command -v ccache >/dev/null && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
	cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	cd $(PACKAGE_BUILD) && cpack -G DEB

format:
	find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(PACKAGE_BUILD)

# The two commands a newcomer needs: `make run` and `make test`.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps test-deps build run test test-suites unit-test asan-test bench fuzz fuzz-smoke clean \
	windows windows-test

all: build

# The Debian packages, installed when missing; a second run installs nothing.
deps:
	scripts/install-deps build
test-deps:
	scripts/install-deps all

# The Linux tests compare with the cross-built program wherever WIN_BUILD puts it.
WINDOWS_BINARY_FLAG = -DKELDRAN_WINDOWS_BINARY=$(abspath $(WIN_BUILD))/keldran.exe

build:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) $(WINDOWS_BINARY_FLAG)
	cmake --build $(BUILD) -j $(JOBS)

# Only the program: the tests and benchmarks are built by make test.
run: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target keldran
	cd examples && VEL="$(CURDIR)/examples/" ../$(BUILD)/keldran

unit-test: build
	scripts/wine-prefix $(BUILD) $(WIN_BUILD)/keldran.exe
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

asan-test:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKELDRAN_SANITIZE=ON \
	  $(WINDOWS_BINARY_FLAG)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	scripts/wine-prefix $(ASAN_BUILD) $(WIN_BUILD)/keldran.exe
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# With the cross tools and wine, the tests also build keldran.exe first (the
# Linux tests compare its output with the Linux build's) and run the tests
# built with mingw under wine. Looked for by the make that runs the suites,
# after the set-up, which installs them on a fresh machine.
WINDOWS_TOOLS = $(shell command -v x86_64-w64-mingw32-g++-posix >/dev/null && \
	command -v wine >/dev/null && echo yes)

test: test-deps
	$(MAKE) test-suites

test-suites:
	@[ -n "$(WINDOWS_TOOLS)" ] || echo "no mingw-w64 or wine: the Windows build and its tests are skipped"
	$(MAKE) $(if $(WINDOWS_TOOLS),windows) unit-test asan-test fuzz-smoke \
	  $(if $(WINDOWS_TOOLS),windows-test)

bench:
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release
	cmake --build build-bench -j $(JOBS)
	for b in build-bench/*_bench; do $$b; done

include mk/install.mk

clean:
	rm -rf build build-* $(BUILD) $(ASAN_BUILD) fuzz-out

# Each fuzz target runs FUZZ_SECONDS (default 8); make fuzz FUZZ_SECONDS=600 for a long run.
# New corpus entries go to fuzz-out/<target>/, findings to fuzz-out/<target>/crash-* and the
# like; a finding fails the rule.
FUZZ_SECONDS ?= 8
fuzz:
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELDRAN_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS)
	set -e; for src in fuzz/*.cpp; do \
	  name=$$(basename $$src .cpp); corpus=fuzz/corpus/$${name#fuzz_}; \
	  mkdir -p fuzz-out/$$name; \
	  echo "== $$name ($(FUZZ_SECONDS) s)"; \
	  status=0; \
	  build-fuzz/$$name -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    -artifact_prefix=fuzz-out/$$name/ fuzz-out/$$name $$corpus > fuzz-out/$$name.log 2>&1 \
	    || status=$$?; \
	  tail -n 12 fuzz-out/$$name.log; \
	  if [ $$status -ne 0 ]; then echo "$$name found a fault: see fuzz-out/$$name.log"; exit $$status; fi; \
	done

# The short bounded run for make test: about a minute for all targets.
fuzz-smoke:
	$(MAKE) fuzz FUZZ_SECONDS=8

# The Windows program, cross-built with mingw-w64: build-win/keldran.exe (one
# statically linked file) and the zip with it stripped, README.txt, the
# LICENSE, the example data set and the third-party licences
# (scripts/make-windows-zip). windows-test runs the tests built with mingw under wine.
WIN_BUILD ?= build-win
VERSION := $(shell awk '/^project/ { for (i = 1; i < NF; i++) if ($$i == "VERSION") print $$(i + 1) }' CMakeLists.txt)

windows:
	cmake -S . -B $(WIN_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DKELDRAN_XLSX=ON \
	  -DCMAKE_BUILD_TYPE=Release
	cmake --build $(WIN_BUILD) -j $(JOBS) --target keldran
	scripts/check-windows-imports $(WIN_BUILD)/keldran.exe
	scripts/make-windows-zip $(WIN_BUILD) $(VERSION)

windows-test: windows
	cmake --build $(WIN_BUILD) -j $(JOBS) --target keldran_windows_tests
	ctest --test-dir $(WIN_BUILD) --output-on-failure

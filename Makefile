# Set-up, build and tests in two commands: `make run` and `make test`.
# Further targets: bench, sanitize, fuzz, lint, package; and for Windows,
# cross-built with mingw-w64 and tested under Wine: windows, test-windows,
# package-windows; and for the browser: web, serve-web, test-web.
SHELL := /bin/bash
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= 2
FUZZ_SECONDS ?= 60
CLANG_FLAGS = -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
# The project's own builds treat every warning as an error; a plain CMake
# build (a user's or a packager's) does not.
DEV_FLAGS = -DMWU_WERROR=ON

.PHONY: all deps configure build run test bench sanitize fuzz lint format package clean \
	deps-windows windows test-windows package-windows deps-web web serve-web test-web

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(DEV_FLAGS) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j$(JOBS)

run: build
	@$(BUILD)/window/mwu-calc

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

bench: deps deps-web
	@cmake -S . -B $(BUILD)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DMWU_BUILD_BENCH=ON $(DEV_FLAGS) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD)-bench -j$(JOBS) --target mwu_bench window_bench
	@$(BUILD)-bench/bench/mwu_bench
	@QT_QPA_PLATFORM=offscreen $(BUILD)-bench/bench/window_bench
	@$(MAKE) --no-print-directory web
	@cmake --build $(BUILD)-bench -j$(JOBS) --target compute_time
	@node tests/web/bench.js $(WEB_BUILD)/site $(BUILD)-bench/bench/compute_time

# Everything, tests included, built with clang under ASan and UBSan.
sanitize: deps
	@cmake -S . -B $(BUILD)-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMWU_SANITIZE=ON $(DEV_FLAGS) $(CLANG_FLAGS) >/dev/null
	@cmake --build $(BUILD)-asan -j$(JOBS)
	@ctest --test-dir $(BUILD)-asan --output-on-failure -j$(JOBS)

# Each fuzz target for FUZZ_SECONDS, starting from the seed corpus; the
# seeds are only read, new inputs go to a scratch folder.
fuzz: deps
	@cmake -S . -B $(BUILD)-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMWU_SANITIZE=ON -DMWU_BUILD_FUZZ=ON -DMWU_BUILD_WINDOW=OFF $(DEV_FLAGS) $(CLANG_FLAGS) >/dev/null
	@cmake --build $(BUILD)-fuzz -j$(JOBS) --target number_fuzz grammar_fuzz compute_fuzz shift_fuzz
	@for target in number grammar compute shift; do \
	  scratch=$$(mktemp -d); log=$(BUILD)-fuzz/$$target.log; \
	  echo "fuzz: $$target for $(FUZZ_SECONDS) s"; \
	  if ! $(BUILD)-fuzz/fuzz/$${target}_fuzz -max_total_time=$(FUZZ_SECONDS) -timeout=30 -print_final_stats=1 \
	      -artifact_prefix=$(BUILD)-fuzz/ $$scratch fuzz/corpus/$$target >$$log 2>&1; then \
	    tail -n 40 $$log; echo "fuzz: $$target found a failing input (saved in $(BUILD)-fuzz/)"; exit 1; \
	  fi; \
	  grep -E '^Done|number_of_executed_units' $$log; rm -rf $$scratch; \
	done

SOURCES = $(shell git ls-files --cached --others --exclude-standard '*.cpp' '*.h')

# clang-tidy over the project's own sources that this build compiles (not the
# Windows front-end or the benchmarks), and clang-format as a check.
lint: configure
	@clang-format --dry-run --Werror $(SOURCES)
	@cmake --build $(BUILD) -j$(JOBS) >/dev/null
	@set -o pipefail; git ls-files '*.cpp' | grep -v '^fuzz/' \
	  | while read -r f; do if grep -qF "$(CURDIR)/$$f" $(BUILD)/compile_commands.json; then echo "$$f"; fi; done \
	  | xargs -P$(JOBS) -n4 clang-tidy -p $(BUILD) --quiet --extra-arg=-Wno-unknown-warning-option 2>&1 \
	  | { grep -v 'warnings generated' || true; }
	@echo 'lint: clang-format and clang-tidy found nothing'

format:
	@clang-format -i $(SOURCES)

# The .deb comes from a Release build, tests included, so that the optimised
# build is compiled (with warnings as errors) and tested as it ships.
package: deps
	@cmake -S . -B $(BUILD)-release -G Ninja -DCMAKE_BUILD_TYPE=Release $(DEV_FLAGS) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD)-release -j$(JOBS)
	@ctest --test-dir $(BUILD)-release --output-on-failure -j$(JOBS) | tail -n 3
	@cd $(BUILD)-release && cpack >/dev/null && ls $(CURDIR)/$(BUILD)-release/*.deb

# Windows: the 32-bit program (it runs on 64-bit Windows too) and a 64-bit
# one. Tests run under Wine on a virtual display, in a Wine prefix of their
# own, one test program at a time (they share the clipboard and the focus).
WIN_ARCHS = i686 x86_64
WINE_ENV = WINEPREFIX=$(CURDIR)/$(BUILD)-wine WINEDEBUG=-all

deps-windows:
	@scripts/install-deps --windows

windows: deps-windows
	@for arch in $(WIN_ARCHS); do \
	  cmake -S . -B $(BUILD)-win-$$arch -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-$$arch.cmake \
	    -DCMAKE_BUILD_TYPE=Release $(DEV_FLAGS) $(CMAKE_FLAGS) >/dev/null \
	  && cmake --build $(BUILD)-win-$$arch -j$(JOBS) || exit 1; \
	done
	@ls -l $(foreach arch,$(WIN_ARCHS),$(BUILD)-win-$(arch)/window/mwu-calc.exe)

test-windows: windows
	@for arch in $(WIN_ARCHS); do \
	  echo "test-windows: $$arch"; \
	  $(WINE_ENV) xvfb-run -a -s '-screen 0 1920x1200x24' \
	    ctest --test-dir $(BUILD)-win-$$arch --output-on-failure || exit 1; \
	done; $(WINE_ENV) wineserver -k || true

package-windows: windows
	@for arch in $(WIN_ARCHS); do (cd $(BUILD)-win-$$arch && cpack >/dev/null) || exit 1; done
	@ls -l $(BUILD)-win-*/mwu-calc-*.exe $(BUILD)-win-*/mwu-calc-*.zip

clean:
	@rm -rf $(BUILD) $(BUILD)-bench $(BUILD)-asan $(BUILD)-fuzz $(BUILD)-release $(BUILD)-win-* \
	  $(BUILD)-wine

# The browser's page: the engine and the shared window code compiled to
# WebAssembly by Debian's emscripten (offline: its C++ library comes with
# it), in a static folder ($(WEB_BUILD)/site) and as one page that opens from
# disk ($(WEB_BUILD)/mwu-calc.html). Emscripten's own tools run on node and
# take Debian's acorn from NODE_PATH.
WEB_BUILD ?= build-web
export NODE_PATH := /usr/share/nodejs

deps-web:
	@scripts/install-deps --web
	@cd tests/web && { [[ -d node_modules/puppeteer-core ]] || npm ci --no-audit --no-fund --loglevel=error; }

web: deps-web
	@emcmake cmake -S . -B $(WEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF $(DEV_FLAGS) >/dev/null
	@cmake --build $(WEB_BUILD) -j$(JOBS)
	@node scripts/web-single-page $(WEB_BUILD)/site $(WEB_BUILD)/mwu-calc.html
	@echo "web: $(WEB_BUILD)/site/ (serve it: make serve-web) and $(WEB_BUILD)/mwu-calc.html (open it from disk)"

# Serves the folder on this machine alone; PORT=0 picks a free port.
PORT ?= 8765
serve-web: web
	@scripts/serve-web $(WEB_BUILD)/site $(PORT)

# The page in headless Chromium, checked against the Qt window.
test-web: web build
	@node $(WEB_BUILD)/window/compat_check.js
	@node tests/web/page_test.js $(WEB_BUILD) $(BUILD)/tests/window/window_dump

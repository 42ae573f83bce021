# Two entry points: `make run` plays the game, `make check` runs every test headless; between
# changes, `make test` builds what changed and runs the quick tests (tests/CMakeLists.txt).
BUILD ?= build
CMAKE_FLAGS ?= -G Ninja -DCMAKE_BUILD_TYPE=Release
# Without the X11 test libraries the tests that need them are left out; `make check` makes
# their absence an error, so that it still runs everything.
REQUIRE_X11_TESTS ?= OFF
check: REQUIRE_X11_TESTS = ON
# Where the sampled JPEG reader fails its configure-time check the row reader serves alone and
# every test still passes; `make check` makes that an error, so that a change that breaks the
# sampled reader cannot pass unseen.
REQUIRE_SAMPLED_JPEG ?= OFF
check: REQUIRE_SAMPLED_JPEG = ON

.PHONY: run check check-releases windows check-windows web serve-web check-web test build setup configure fuzz asan format format-check install deb clean

# The layout check, the fuzz runs and the sanitizer build, which `make check` adds to the suite.
# `make check EXTRAS=` runs the suite without them, as check-releases does in each release's root.
EXTRAS ?= format-check fuzz asan

setup:
	@scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DPICTARIA_WERROR=ON \
	  -DPICTARIA_FUZZ_DIR=$(if $(filter fuzz,$(EXTRAS)),$(CURDIR)/$(BUILD)/fuzz) \
	  -DPICTARIA_SANITIZER_DIR=$(if $(filter asan,$(EXTRAS)),$(CURDIR)/$(BUILD)/asan) \
	  -DPICTARIA_REQUIRE_X11_TESTS=$(REQUIRE_X11_TESTS) -DPICTARIA_REQUIRE_SAMPLED_JPEG=$(REQUIRE_SAMPLED_JPEG) >/dev/null

# Everything again with AddressSanitizer and UndefinedBehaviorSanitizer; its tests run as one
# test of the main suite, so `make check` ends with a single summary. It builds only the JPEG
# row reader, so the suite checks both readers' pixels.
asan: setup
	@cmake -S . -B $(BUILD)/asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPICTARIA_SANITIZE=ON -DPICTARIA_WERROR=ON \
	  -DPICTARIA_PUBLIC_JPEG_READER=ON -DPICTARIA_REQUIRE_X11_TESTS=$(REQUIRE_X11_TESTS) >/dev/null
	@cmake --build $(BUILD)/asan

# The picture readers' fuzz targets, built by clang with libFuzzer and the sanitizers.
fuzz: setup
	@cmake -S tests/fuzz -B $(BUILD)/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DPICTARIA_WERROR=ON >/dev/null
	@cmake --build $(BUILD)/fuzz

# The code's layout (.clang-format). Its rules are clang-format 14's, Debian 12's: another
# major version lays some lines out otherwise, so the check says so and checks nothing there.
SOURCES = $(shell git ls-files '*.cpp' '*.h')
CLANG_FORMAT ?= clang-format
FORMAT_MAJOR = $(shell $(CLANG_FORMAT) --version 2>/dev/null | grep -oE 'version [0-9]+' | grep -oE '[0-9]+')
format: setup
	@$(CLANG_FORMAT) -i $(SOURCES)

# No line of C++ over 120 columns, counted in characters, whatever clang-format's version:
# clang-format keeps the code within them, and comments are wrapped by hand.
format-check: setup
	@if LC_ALL=C.UTF-8 grep -nE '^.{121,}' $(SOURCES); then \
	  echo "format-check: the lines above are over 120 columns"; exit 1; \
	fi
	@if [ "$(FORMAT_MAJOR)" != 14 ]; then \
	  echo "format-check: the layout is clang-format 14's; $(CLANG_FORMAT) is version $(FORMAT_MAJOR), so it is not checked here"; \
	else \
	  $(CLANG_FORMAT) --dry-run --Werror $(SOURCES) || { echo "format-check: run make format"; exit 1; }; \
	fi

build: configure
	@cmake --build $(BUILD) --target pictaria

run: build
	@scripts/run.sh $(BUILD)/app/pictaria $(ARGS)

check: configure $(EXTRAS)
	@cmake --build $(BUILD)
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure

test: configure
	@cmake --build $(BUILD)
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest -L '^quick$$' --output-on-failure

# The suite (less the fuzz runs and the sanitizer build, which `make check` runs here) in a fresh
# root of each Debian release but this machine's own; RELEASES=trixie picks one. Needs root or
# sudo; see scripts/check-releases.sh for its caches and variables. CORPUS="$$(bench/corpus.sh)"
# adds the pixel check of real pictures in each root after the suite.
RELEASES ?=
CORPUS ?=
check-releases:
	@RELEASES="$(RELEASES)" CORPUS="$(CORPUS)" scripts/check-releases.sh

# The game for Windows x64, cross-built with mingw-w64 against Qt and libjpeg-turbo built once
# from Debian's sources: $(BUILD)/windows/Pictaria.exe, the portable zip and the installer.
windows:
	@scripts/windows.sh $(BUILD)/windows

# The Windows build's tests under Wine (scripts/check-windows.sh).
check-windows:
	@HOST_BUILD=$(CURDIR)/$(BUILD) scripts/check-windows.sh $(BUILD)/windows

# The game as a page, built by Debian 13's emscripten against Qt for WebAssembly made once from
# Debian 13's sources (scripts/web.sh, scripts/web-deps.sh; needs root or sudo): $(BUILD)/web.
web:
	@scripts/web.sh $(BUILD)/web

# Serves $(BUILD)/web on 127.0.0.1 (port PORT, 8000 unless given) for a player to try.
PORT ?= 8000
serve-web: web
	@scripts/serve-web.sh $(BUILD)/web $(PORT)

# The browser build's tests: its unit suites under node, then the page in headless Chromium
# (scripts/check-web.sh).
check-web:
	@HOST_BUILD=$(CURDIR)/$(BUILD) scripts/check-web.sh $(BUILD)/web

# Installs into PREFIX (default /usr/local); DESTDIR works as usual for staging.
PREFIX ?= /usr/local
install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package, built by Debian's tools in $(BUILD)/deb and checked by lintian.
deb: setup
	@scripts/deb.sh $(BUILD)

clean:
	rm -rf $(BUILD)

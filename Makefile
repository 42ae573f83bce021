# Two entry points: `make run` plays the game, `make check` runs every test headless.
BUILD ?= build
CMAKE_FLAGS ?= -G Ninja -DCMAKE_BUILD_TYPE=Release

.PHONY: run check build setup configure fuzz install clean

setup:
	@scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DPICTARIA_FUZZ_DIR=$(CURDIR)/$(BUILD)/fuzz >/dev/null

# The picture readers' fuzz targets, built by clang with libFuzzer and the sanitizers.
fuzz: setup
	@cmake -S tests/fuzz -B $(BUILD)/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build $(BUILD)/fuzz

build: configure
	@cmake --build $(BUILD) --target pictaria

run: build
	@scripts/run.sh $(BUILD)/app/pictaria $(ARGS)

check: configure fuzz
	@cmake --build $(BUILD)
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure

# Installs into PREFIX (default /usr/local); DESTDIR works as usual for staging.
PREFIX ?= /usr/local
install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD)

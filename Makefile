# Two entry points: `make run` plays the game, `make check` runs every test headless.
BUILD ?= build
CMAKE_FLAGS ?= -G Ninja -DCMAKE_BUILD_TYPE=Release

.PHONY: run check build setup configure clean

setup:
	@scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) --target pictaria

run: build
	@scripts/run.sh $(BUILD)/app/pictaria $(ARGS)

check: configure
	@cmake --build $(BUILD)
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure

clean:
	rm -rf $(BUILD)

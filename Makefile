# Two commands on a fresh Debian 12 machine:
#   make run    installs what is missing, builds, packs the UI package, shows the window
#   make test   the same set-up, then every test through ctest under Wine
BUILD       ?= build
JOBS        ?= $(shell nproc)
MAKEFLAGS   += --no-print-directory
PREFIX      ?= $(CURDIR)/$(BUILD)/wineprefix
CTEST_ARGS  ?=

.PHONY: all setup configure build test run clean

all: build

setup:
	@bash scripts/setup-deps.sh
	@mkdir -p $(BUILD)
	@bash scripts/build-deps.sh > $(BUILD)/.deps-dir.new
	@tail -n 1 $(BUILD)/.deps-dir.new > $(BUILD)/.deps-dir && rm -f $(BUILD)/.deps-dir.new

configure: setup
	@cmake -S . -B $(BUILD) -G "Unix Makefiles" \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-i686.cmake \
	  -DCMAKE_CROSSCOMPILING_EMULATOR=$(CURDIR)/scripts/wine-run.sh \
	  -DTM_DEPS_DIR=$$(cat $(BUILD)/.deps-dir) > $(BUILD)/configure.log || { cat $(BUILD)/configure.log; exit 1; }

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@bash scripts/with-wine-env.sh $(PREFIX) \
	  ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) $(CTEST_ARGS)

run: build
	@bash scripts/with-wine-env.sh $(PREFIX) bash scripts/run-window.sh $(BUILD)

clean:
	rm -rf $(BUILD)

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

# The architecture is i686 unless this machine cannot run 32-bit programs (see
# scripts/target-arch.sh); a build folder made for the other one, or by another build tool,
# is started afresh. Ninja keeps every core busy: it compiles a program's sources while the
# libraries it links are still being built.
setup:
	@bash scripts/setup-deps.sh
	@arch=$$(bash scripts/target-arch.sh); \
	  if [ -f $(BUILD)/CMakeCache.txt ] && ! grep -q "mingw-$$arch\.cmake" $(BUILD)/CMakeCache.txt; then \
	    echo "setup: $(BUILD) was made for another architecture, starting it afresh for $$arch"; rm -rf $(BUILD); fi; \
	  if [ -f $(BUILD)/CMakeCache.txt ] && ! grep -qx "CMAKE_GENERATOR:INTERNAL=Ninja" $(BUILD)/CMakeCache.txt; then \
	    echo "setup: $(BUILD) was made by another build tool, starting it afresh"; rm -rf $(BUILD); fi; \
	  mkdir -p $(BUILD) && echo "$$arch" > $(BUILD)/.arch
	@bash scripts/build-deps.sh $$(cat $(BUILD)/.arch) > $(BUILD)/.deps-dir.new
	@tail -n 1 $(BUILD)/.deps-dir.new > $(BUILD)/.deps-dir && rm -f $(BUILD)/.deps-dir.new

configure: setup
	@cmake -S . -B $(BUILD) -G Ninja \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-$$(cat $(BUILD)/.arch).cmake \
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

# Two commands set everything up on a fresh Debian 12 machine:
#   make run    install what is missing, build, start the program from build/app/
#   make test   install what is missing, build, run every test headless
#   make demo   the program against the device simulator, in a sandbox under build/demo/
#   make package  a Debian package of the program, build/korvex_<version>_<arch>.deb
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test demo bench package clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@bash scripts/run.sh $(BUILD)

test: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 600

demo: build
	@bash scripts/demo.sh $(BUILD)

package: build
	@cd $(BUILD) && cpack -G DEB

bench: build
	@cmake --build $(BUILD) --target benchmarks
	@for b in $(BUILD)/bench/bench_*; do if [ -f "$$b" ] && [ -x "$$b" ]; then "$$b" || exit 1; fi; done

clean:
	rm -rf $(BUILD)

# Ombrel's front door. `make run` and `make test` each work alone on a new machine: they
# install what is missing, build, then run.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test bench fuzz format clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@$(BUILD_DIR)/bin/ombrel

test: build
	@bash scripts/run-tests.sh $(BUILD_DIR)

bench: build
	@bash scripts/run-benchmarks.sh $(BUILD_DIR)

# libFuzzer targets (clang, address and undefined-behaviour sanitizers) in build-fuzz/, each
# run for FUZZ_SECONDS; `make test` runs them for a short while too.
FUZZ_SECONDS ?= 300
fuzz: deps
	@bash scripts/run-fuzz.sh $(FUZZ_SECONDS)

format: deps
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i
	@cd ui && npx prettier --write --log-level warn . && npx eslint --fix .

clean:
	@rm -rf $(BUILD_DIR)

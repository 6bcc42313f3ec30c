# The two commands of the README: `make run` and `make test`. Both install what is missing first.
BUILD ?= build
SAN ?= build-san
BENCH ?= build-bench
FUZZ_SECONDS ?= 60
SMOKE_SECONDS ?= 5
JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: all deps configure build run test test-unit demo screenshots format clean san-build fuzz fuzz-smoke test-sanitize bench

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run $(ARGS)

test: test-unit fuzz-smoke

test-unit: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The sanitizer build (clang, AddressSanitizer + UndefinedBehaviorSanitizer) also holds the fuzz targets.
$(SAN)/build.ninja: | deps
	CC=clang-14 CXX=clang++-14 cmake -S . -B $(SAN) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESKO_BUILD_FUZZ=ON

san-build: deps $(SAN)/build.ninja
	cmake --build $(SAN) -j $(JOBS)

fuzz-smoke: deps $(SAN)/build.ninja
	cmake --build $(SAN) -j $(JOBS) --target fuzz_targets
	scripts/fuzz $(SMOKE_SECONDS) $(SAN)

fuzz: deps $(SAN)/build.ninja
	cmake --build $(SAN) -j $(JOBS) --target fuzz_targets
	scripts/fuzz $(FUZZ_SECONDS) $(SAN)

test-sanitize: san-build
	scripts/test-sanitize $(SAN)

demo: build
	@scripts/demo $(BUILD)

screenshots: build
	scripts/screenshots $(BUILD)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

# Benchmarks in a Release build of their own; one table at the end.
$(BENCH)/build.ninja: | deps
	cmake -S . -B $(BENCH) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVESKO_BUILD_BENCH=ON -DVESKO_BUILD_TESTS=OFF

bench: deps $(BENCH)/build.ninja
	cmake --build $(BENCH) -j $(JOBS)
	scripts/bench $(BENCH)

clean:
	rm -rf $(BUILD) $(SAN) $(BENCH)

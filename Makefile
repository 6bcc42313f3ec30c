# The two commands of the README: `make run` and `make test`. Both install what is missing first:
# `make run` what building and running need, `make test` also what the tests and the package checks need.
BUILD ?= build
SAN ?= build-san
BENCH ?= build-bench
PACKAGE ?= build-package
FUZZ_SECONDS ?= 60
SMOKE_SECONDS ?= 5
JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: all deps deps-package deps-test configure build program run test test-unit check-source demo screenshots \
	format clean san-build fuzz fuzz-smoke test-sanitize bench package check-package

all: build

deps:
	@scripts/install-deps run

deps-package:
	@scripts/install-deps package

deps-test:
	@scripts/install-deps test

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The program alone, without the tests and tools it does not need.
program: configure
	cmake --build $(BUILD) -j $(JOBS) --target zarnet-vesko

# The program keeps its files in $(BUILD)/run; a --folder in ARGS comes later and wins.
run: program
	@scripts/run $(BUILD) --folder $(BUILD)/run $(ARGS)

test: deps-test check-source test-unit fuzz-smoke check-package

# Every source file formatted as .clang-format says, and every folder of src/ including only the folders
# under it.
check-source: deps-test
	clang-format --dry-run --Werror $$(git ls-files '*.cpp' '*.h')
	scripts/check-layers

test-unit: deps-test build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The sanitizer build (clang, AddressSanitizer + UndefinedBehaviorSanitizer) also holds the fuzz targets.
$(SAN)/build.ninja: | deps-test
	CC=clang-14 CXX=clang++-14 cmake -S . -B $(SAN) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESKO_BUILD_FUZZ=ON

san-build: deps-test $(SAN)/build.ninja
	cmake --build $(SAN) -j $(JOBS)

fuzz-smoke: deps-test $(SAN)/build.ninja
	cmake --build $(SAN) -j $(JOBS) --target fuzz_targets
	scripts/fuzz $(SMOKE_SECONDS) $(SAN)

fuzz: deps-test $(SAN)/build.ninja
	cmake --build $(SAN) -j $(JOBS) --target fuzz_targets
	scripts/fuzz $(FUZZ_SECONDS) $(SAN)

test-sanitize: san-build
	scripts/test-sanitize $(SAN)

demo: build
	@scripts/demo $(BUILD)

screenshots: deps-test build
	scripts/screenshots $(BUILD)

format: deps-test
	clang-format -i $$(git ls-files '*.cpp' '*.h')

# Benchmarks in a Release build of their own; one table at the end.
$(BENCH)/build.ninja: | deps-test
	cmake -S . -B $(BENCH) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVESKO_BUILD_BENCH=ON -DVESKO_BUILD_TESTS=OFF

bench: deps-test $(BENCH)/build.ninja
	cmake --build $(BENCH) -j $(JOBS)
	scripts/bench $(BENCH)

# The Debian package: a Release build with all of Debian's hardening flags, stripped by CPack.
$(PACKAGE)/build.ninja: export DEB_BUILD_MAINT_OPTIONS = hardening=+all
$(PACKAGE)/build.ninja: | deps-package
	CXXFLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	LDFLAGS="$$(dpkg-buildflags --get LDFLAGS)" \
	cmake -S . -B $(PACKAGE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVESKO_BUILD_TESTS=OFF

package: deps-package $(PACKAGE)/build.ninja
	cmake --build $(PACKAGE) -j $(JOBS)
	rm -f $(PACKAGE)/zarnet-vesko_*.deb
	cd $(PACKAGE) && cpack -G DEB
	@ls -1 $(PACKAGE)/zarnet-vesko_*.deb

check-package: deps-test package
	scripts/check-package $(PACKAGE)

clean:
	rm -rf $(BUILD) $(SAN) $(BENCH) $(PACKAGE)

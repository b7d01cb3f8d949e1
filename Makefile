# Every target installs what is missing first, so each works on a fresh Debian 12 machine.
BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
JOBS       ?= $(shell nproc)

.PHONY: all deps build test sanitize tsan fuzz demo package bench format check-format tidy tidy-all clean

all: build

deps:
	@scripts/install-deps.sh

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

$(ASAN_BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DMRV_SANITIZE=ON -DMRV_BENCHMARKS=OFF

sanitize: deps $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# The thread sanitizer over the conversion tests (rows are read and sent on two threads);
# it cannot share a build with the address sanitizer, so it has its own.
$(TSAN_BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMRV_SANITIZE_THREAD=ON -DMRV_BENCHMARKS=OFF

tsan: deps $(TSAN_BUILD)/CMakeCache.txt
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target common_tests db2lite db2lite_driver
	cd $(TSAN_BUILD) && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
		ctest --output-on-failure -j $(JOBS) -R '^common_'

# Each fuzz target runs FUZZ_SECONDS seconds (default 30); see scripts/fuzz.sh.
fuzz:
	@scripts/fuzz.sh

# Only what the demo runs (the agent, the driver, the command), not the tests.
demo: deps $(BUILD)/CMakeCache.txt
	@scripts/demo.sh $(BUILD)

# Debian packages in $(BUILD)/packages: mervane-agent, db2lite, and mervane with the wizard.
package: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target mrv_installable
	rm -f $(BUILD)/packages/*.deb
	cd $(BUILD) && cpack --config CPackConfig.cmake

bench: build
	@scripts/bench.sh $(BUILD)

format:
	find src db2lite tests bench fuzz -name '*.cpp' -o -name '*.h' | xargs clang-format -i

# The format check also runs in `make test` (the test format_check).
check-format: deps
	@scripts/check-format.sh

# clang-tidy with .clang-tidy's checks: tidy over the files changed since main, tidy-all over
# every file of src/ and db2lite/.
tidy: deps $(BUILD)/CMakeCache.txt
	@scripts/tidy.sh $(BUILD)

tidy-all: deps $(BUILD)/CMakeCache.txt
	@scripts/tidy.sh $(BUILD) --all

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD)

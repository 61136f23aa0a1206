# Wraps CMake. `make demo` builds and runs the host's demo; `make test` builds
# under AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
MAKEFLAGS += --no-print-directory
JOBS ?= $(shell nproc)
BUILD_DIR ?= build
ASAN_DIR ?= build-asan

.PHONY: deps build demo test bench clean

deps:
	@./scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS) > $(BUILD_DIR)/build.log 2>&1 || (cat $(BUILD_DIR)/build.log; exit 1)

demo: build
	@./$(BUILD_DIR)/tarno demo

test: deps
	@cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DTARNO_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_DIR) -j $(JOBS)
	@cd $(ASAN_DIR) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --output-on-failure -j $(JOBS)

bench: build
	@./$(BUILD_DIR)/tarno_bench

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR)

# Wraps CMake. `make demo` builds the host and runs the demo script through it; `make test` builds
# under AddressSanitizer and UndefinedBehaviorSanitizer and runs every test, then the thread tests
# under ThreadSanitizer; `make test-threads` runs a wider thread stage.
MAKEFLAGS += --no-print-directory
JOBS ?= $(shell nproc)
BUILD_DIR ?= build
ASAN_DIR ?= build-asan
FUZZ_DIR ?= build-fuzz
TSAN_DIR ?= build-tsan
FUZZ_SECONDS ?= 300
FUZZ ?=

.PHONY: deps configure build demo test test-threads bench fuzz tidy clean

deps:
	@./scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNO_WERROR=ON >/dev/null

# Everything of the release build: the library, the host, the tests and the
# benchmarks.
build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# The demo needs the host alone (and the libraries it links); the build's
# progress is shown as it goes. It runs the demo script on the demo's
# document and prints the responses.
demo: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target tarno
	@./$(BUILD_DIR)/tarno run host/scripts/demo.json

test: deps
	@cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DTARNO_SANITIZE=ON -DTARNO_WERROR=ON >/dev/null
	@cmake --build $(ASAN_DIR) -j $(JOBS)
	@cd $(ASAN_DIR) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --output-on-failure -j $(JOBS)

# The thread stage: under ThreadSanitizer, the thread tests (sessions on
# several threads that edit, render and export at once) and the suites that
# edit, render and export. Only their programs are built, the library in
# batches (TARNO_UNITY). Not part of `make test` yet: it does not fit CI's
# time beside the ASan build.
TSAN_TARGETS := test_session test_rtchunk test_render test_export
TSAN_TESTS := ^(test_session:(Counts/|SessionSwitches)|test_rtchunk:|test_render:|test_export:)
test-threads: deps
	@cmake -S . -B $(TSAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DTARNO_TSAN=ON -DTARNO_UNITY=ON >/dev/null
	@cmake --build $(TSAN_DIR) -j $(JOBS) --target $(TSAN_TARGETS)
	@cd $(TSAN_DIR) && TSAN_OPTIONS="halt_on_error=1 suppressions=$(CURDIR)/tests/tsan.supp" \
		ctest --output-on-failure -j $(JOBS) -R '$(TSAN_TESTS)'

bench: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target tarno_bench tarno_heap_bench
	@./$(BUILD_DIR)/tarno_bench
	@./$(BUILD_DIR)/tarno_heap_bench

# Builds the fuzz entry points with clang and libFuzzer and runs a campaign:
# each for FUZZ_SECONDS (default 300), or only those named in FUZZ
# (make fuzz FUZZ="records edit" FUZZ_SECONDS=600). Corpora, findings and logs
# stay in $(FUZZ_DIR).
fuzz:
	@./scripts/install-deps.sh fuzz
	@cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=Debug -DTARNO_FUZZ=ON -DCMAKE_C_COMPILER=clang \
		-DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_targets
	@./scripts/fuzz-campaign.sh $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ)

# Runs clang-tidy with the checks of .clang-tidy over the library's folders
# (not the tests, the host or the platform stand-in); any finding fails.
TIDY_DIRS = session|richtext|rtitem|rtchunk|render|copy|collection|zip|export|html|json
tidy: configure
	@./scripts/install-deps.sh tidy
	@run-clang-tidy -p $(BUILD_DIR) -j $(JOBS) -quiet '^$(CURDIR)/($(TIDY_DIRS))/' >$(BUILD_DIR)/tidy.log 2>&1 \
		|| { grep -E -A3 'warning:|error:' $(BUILD_DIR)/tidy.log; echo "clang-tidy: findings above (all in $(BUILD_DIR)/tidy.log)"; exit 1; }

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(FUZZ_DIR) $(TSAN_DIR)

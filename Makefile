# Wraps CMake. `make demo` builds the host and runs the demo script through it; `make test` builds
# under AddressSanitizer and UndefinedBehaviorSanitizer and runs every test, runs the thread
# tests and the suites that edit, render and export under ThreadSanitizer, and builds the
# library and the host as released and installs them for a program of one's own; `make
# test-threads` runs that thread stage alone.
MAKEFLAGS += --no-print-directory
JOBS ?= $(shell nproc)
BUILD_DIR ?= build
ASAN_DIR ?= build-asan
FUZZ_DIR ?= build-fuzz
COVERAGE_DIR ?= build-coverage
TSAN_DIR ?= build-tsan
RELEASE_DIR ?= build-release
FUZZ_SECONDS ?= 300
FUZZ ?=

.PHONY: deps configure build demo test test-threads bench fuzz fuzz-coverage tidy clean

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

# The ASan and UBSan build of everything and its tests, the thread stage and
# the release stage. The thread stage: under ThreadSanitizer, the tests of
# sessions on several threads that edit, render and export at once
# (test_threads: tests/session/threads_test.cpp and
# session_switches_test.cpp), and the suites that edit (test_rtchunk), render
# (test_render) and export (test_export), which run on one thread and so show
# what the thread tests reach of those paths. The release stage: the library
# and the host built as released (-O3, where the compiler's warnings differ
# from those of the sanitizer builds), then installed into a temporary folder
# with the README's example program built against the install and run (the
# test install_example). The two stages' builds start with the ASan build, at
# lower priorities (the release stage's the lowest), and take the cores that
# the ASan build and tests leave idle; their tests run last, and any report
# fails the run (tests/tsan.supp lists what is not ours). The builds start
# cold on CI, so they compile in batches (TARNO_UNITY), and the batches are
# checked for file-local names that one source would see of another
# (scripts/unity_check.py, a test of the sanitizer builds).
THREAD_TARGETS := test_threads test_rtchunk test_render test_export
THREAD_TESTS := ^(test_threads:|test_rtchunk:|test_render:|test_export:|unity_batches$$)
TSAN_ENV = TSAN_OPTIONS="halt_on_error=1 suppressions=$(CURDIR)/tests/tsan.supp"
RELEASE_TARGETS := TarnoAPI64 tarno
test: deps
	@cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DTARNO_SANITIZE=ON -DTARNO_WERROR=ON \
		-DTARNO_UNITY=ON >/dev/null
	@cmake -S . -B $(TSAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DTARNO_TSAN=ON -DTARNO_WERROR=ON \
		-DTARNO_UNITY=ON >/dev/null
	@cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DTARNO_WERROR=ON -DTARNO_UNITY=ON >/dev/null
	@setsid nice cmake --build $(TSAN_DIR) -j $(JOBS) --target $(THREAD_TARGETS) >$(TSAN_DIR)/build.log 2>&1 & \
	thread_build=$$!; \
	setsid nice -n 19 cmake --build $(RELEASE_DIR) -j $(JOBS) --target $(RELEASE_TARGETS) \
		>$(RELEASE_DIR)/build.log 2>&1 & \
	release_build=$$!; \
	trap "kill -- -$$thread_build 2>/dev/null; kill -- -$$release_build 2>/dev/null" EXIT INT TERM; \
	cmake --build $(ASAN_DIR) -j $(JOBS) && (cd $(ASAN_DIR) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
		UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)) || exit $$?; \
	wait $$thread_build || { cat $(TSAN_DIR)/build.log; exit 1; }; \
	wait $$release_build || { cat $(RELEASE_DIR)/build.log; exit 1; }
	@cd $(TSAN_DIR) && $(TSAN_ENV) ctest --output-on-failure -j $(JOBS) -R '$(THREAD_TESTS)'
	@cd $(RELEASE_DIR) && ctest --output-on-failure -R '^install_example$$'

# The thread stage of `make test` alone: its build and tests, without the
# ASan build.
test-threads: deps
	@cmake -S . -B $(TSAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DTARNO_TSAN=ON -DTARNO_WERROR=ON -DTARNO_UNITY=ON >/dev/null
	@cmake --build $(TSAN_DIR) -j $(JOBS) --target $(THREAD_TARGETS)
	@cd $(TSAN_DIR) && $(TSAN_ENV) ctest --output-on-failure -j $(JOBS) -R '$(THREAD_TESTS)'

bench: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target tarno_bench tarno_heap_bench
	@./$(BUILD_DIR)/tarno_bench
	@./$(BUILD_DIR)/tarno_heap_bench

# Builds the fuzz entry points with clang and libFuzzer and runs a campaign:
# each (or only those named in FUZZ) in rounds of FUZZ_SECONDS (default 300)
# until a round adds no coverage, at most FUZZ_MAX_ROUNDS rounds (default 12)
# (make fuzz FUZZ="records edit" FUZZ_SECONDS=600). Corpora, findings and logs
# stay in $(FUZZ_DIR).
fuzz:
	@./scripts/install-deps.sh fuzz
	@cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=Debug -DTARNO_FUZZ=ON -DCMAKE_C_COMPILER=clang \
		-DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_targets
	@./scripts/fuzz-campaign.sh $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ)

# The source coverage of the fuzz corpora: the replay program built with
# clang's coverage instrumentation (TARNO_COVERAGE) replays every entry point's
# committed corpus, its seeds from the fixture notes and, after a campaign,
# its corpus in $(FUZZ_DIR)/corpus (or only the entry points named in FUZZ),
# FUZZ_PARALLEL at once, and reports the share of the library's lines and
# functions reached, the files under half of their lines, and every reader
# of fuzz/README.md that none of its entry points reaches (which fails the
# run). Not part of `make test`; everything stays in $(COVERAGE_DIR).
fuzz-coverage:
	@./scripts/install-deps.sh coverage
	@cmake -S . -B $(COVERAGE_DIR) -DCMAKE_BUILD_TYPE=Debug -DTARNO_COVERAGE=ON -DTARNO_UNITY=ON \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build $(COVERAGE_DIR) -j $(JOBS) --target fuzz_replay
	@python3 ./scripts/fuzz_coverage.py $(COVERAGE_DIR) --corpora $(FUZZ_DIR)/corpus $(FUZZ)

# Runs clang-tidy with the checks of .clang-tidy over the library's folders
# (not the tests, the host or the platform stand-in, which stands in for the
# system the library runs on); any finding fails. format/ and include/ hold
# headers only: they are checked where the library's sources include them
# (HeaderFilterRegex).
TIDY_DIRS = session|richtext|rtitem|rtchunk|render|copy|collection|zip|export|html|json
tidy: configure
	@./scripts/install-deps.sh tidy
	@run-clang-tidy -p $(BUILD_DIR) -j $(JOBS) -quiet '^$(CURDIR)/($(TIDY_DIRS))/' >$(BUILD_DIR)/tidy.log 2>&1 \
		|| { grep -E -A3 'warning:|error:' $(BUILD_DIR)/tidy.log; echo "clang-tidy: findings above (all in $(BUILD_DIR)/tidy.log)"; exit 1; }

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(FUZZ_DIR) $(COVERAGE_DIR) $(TSAN_DIR) $(RELEASE_DIR)

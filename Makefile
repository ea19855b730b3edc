# Thin wrapper around CMake. `make` builds Release into build/, `make test` runs every
# test in a Release build (the golden cases there also once under valgrind memcheck) and
# again under AddressSanitizer and UndefinedBehaviorSanitizer, the tests that use threads
# (and conversions of a generated application on four threads) under ThreadSanitizer,
# and each fuzz target once over its seed corpus. `make fuzz` runs each fuzz target for
# FUZZ_SECONDS seconds; crashing inputs are left in build-fuzz/findings/<target>/.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD := build
ASAN  := build-asan
TSAN  := build-tsan
# The tests the ThreadSanitizer build runs: those whose code runs on several threads.
TSAN_TESTS := ^(ModuleThreads|ModuleReader|ResolutionRuns|ResolverEquivalence|Driver|Cases/Golden\.|tsan\.)
FUZZB := build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := lexer pass1 run

.PHONY: all deps build asan tsan fuzz-build test demo bench fuzz difftest install clean

all: build

deps:
	@scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

asan: deps
	@cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DTARVX_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN) -j $(JOBS)

tsan: deps
	@cmake -S . -B $(TSAN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVX_TSAN=ON >/dev/null
	@cmake --build $(TSAN) -j $(JOBS)

fuzz-build: deps
	@cmake -S . -B $(FUZZB) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DTARVX_FUZZ=ON >/dev/null
	@cmake --build $(FUZZB) -j $(JOBS)

# The fuzz build needs clang; without it the fuzz corpora are skipped, and `make test` says so.
HAVE_CLANG := $(shell command -v clang++ 2>/dev/null)
# The sanitizer builds need several times the stack of the Release build for the deepest
# nesting that the converter takes (its threads get the soft stack limit): their tests run
# with at least the usual 8 MB, whatever the limit of the shell that runs make.
STACK_8M = s=$$(ulimit -s); [ "$$s" = unlimited ] || [ "$$s" -ge 8192 ] || ulimit -s 8192 || \
  echo "warning: the stack limit is $$s KB and cannot be raised: the deepest nesting may overflow under the sanitizers"

test: build asan tsan $(if $(HAVE_CLANG),fuzz-build)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(STACK_8M); cd $(ASAN) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -j $(JOBS)
	$(STACK_8M); cd $(TSAN) && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 ctest --output-on-failure -j $(JOBS) -R '$(TSAN_TESTS)'
ifneq ($(HAVE_CLANG),)
	$(STACK_8M); cd $(FUZZB) && ctest --output-on-failure -j $(JOBS)
else
	@echo "SKIP: the fuzz corpora were not run: clang++ is not installed"
endif

# Each target mutates a working copy of its seed corpus (build-fuzz/work/<target>) for
# FUZZ_SECONDS seconds; a crash stops that target and leaves its input in
# build-fuzz/findings/<target>/ (copy it to fuzz/findings/<target>/ to keep it as a test).
fuzz: fuzz-build
	@fail=0; for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZB)/work/$$t $(FUZZB)/findings/$$t; \
	  echo "fuzz: $$t for $(FUZZ_SECONDS) s (log in $(FUZZB)/fuzz-$$t.log)"; \
	  $(FUZZB)/$${t}_fuzz -max_total_time=$(FUZZ_SECONDS) -timeout=20 -rss_limit_mb=4096 \
	    -print_final_stats=1 -artifact_prefix=$(FUZZB)/findings/$$t/ \
	    $(FUZZB)/work/$$t $(FUZZB)/corpus/$$t >$(FUZZB)/fuzz-$$t.log 2>&1 || fail=1; \
	  grep -E '^stat::number_of_executed_units|ERROR|SUMMARY|Test unit written' $(FUZZB)/fuzz-$$t.log || true; \
	done; exit $$fail

demo: build
	@examples/run-demo.sh $(BUILD)/tarvx

# BENCH_ARGS adds options of bench/bench.py: --base OTHER_TARVX measures a second converter
# (say the build of the commit a change starts from) in the same run, side by side.
BENCH_ARGS ?=
bench: build
	@bench/run.sh $(BENCH_ARGS)

# The differential test over SEEDS seeds (1 .. SEEDS), every feature of the generator on;
# DIFFTEST_ARGS adds driver options (--make-test leaves out the features of its table,
# --seeds A-B another range). Failing seeds' folders are kept and named at the end.
SEEDS ?= 200
DIFFTEST_ARGS ?=
difftest: build
	@python3 tests/difftest/driver.py --tarvx $(BUILD)/tarvx --count $(SEEDS) --jobs $(JOBS) $(DIFFTEST_ARGS)

# PREFIX is where the programs go; DESTDIR (from the environment or the command line) is
# put in front of it by CMake's install, for staged installs.
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) $(ASAN) $(TSAN) $(FUZZB)

# The two commands of the README: `make test` and `make demo`.
JOBS   ?= $(shell nproc)
ASAN   := build/asan
FUZZ   := build/fuzz
REL    := build/release
FUZZ_SECONDS ?= 20
FUZZ_RUNS    ?= 20000
FUZZ_SEED    ?= 1

export ASAN_OPTIONS  := detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS := print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS  := suppressions=$(CURDIR)/tools/setup/lsan.supp:print_suppressions=0

.PHONY: setup test build fuzz fuzz-build fuzz-check format format-check demo bench clean

setup:
	@bash tools/setup/install-deps.sh

build: setup
	cmake -S . -B $(ASAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQZ_SANITIZE=ON
	cmake --build $(ASAN) -j $(JOBS)

fuzz-build: setup
	cmake -S . -B $(FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQZ_FUZZ=ON \
	      -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
	cmake --build $(FUZZ) -j $(JOBS) --target qz_fuzzers

# Open-ended search for new inputs, FUZZ_SECONDS per harness.
fuzz: fuzz-build
	bash tools/setup/run-fuzzers.sh $(FUZZ) explore $(FUZZ_SECONDS)

# Every seed once, then FUZZ_RUNS inputs from FUZZ_SEED: the same answer on the same tree.
fuzz-check: fuzz-build
	bash tools/setup/run-fuzzers.sh $(FUZZ) check $(FUZZ_RUNS) $(FUZZ_SEED)

format: setup
	bash tools/setup/check-format.sh --fix

format-check: setup
	bash tools/setup/check-format.sh

# Style and fuzzing first, so the test runner's summary closes the output.
test: format-check build fuzz-check
	cd $(ASAN) && ctest -j $(JOBS) --output-on-failure --timeout 300

# The demo builds only its programs and assets, not the tests.
DEMO_TARGETS := qzhost qzdemo_http qzdemo_server qzdemo qz_demo_assets qz_widget_assets \
                qz_demo_game qzgame_shared qz_java_standins

demo: setup
	cmake -S . -B $(REL) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(REL) -j $(JOBS) --target $(DEMO_TARGETS)
	bash tools/demo/run-demo.sh $(REL)

bench: setup
	cmake -S . -B $(REL) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(REL) -j $(JOBS) --target qz_benches
	bash tools/setup/run-benches.sh $(REL)

clean:
	rm -rf build

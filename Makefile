# Two commands for everyone: `make run` and `make test`.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD ?= build
SAN_BUILD ?= build-sanitize
TSAN_BUILD ?= build-tsan
CMAKE_FLAGS ?=
PREFIX ?= /usr/local

FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 300
FUZZ_TARGETS = protocol fen variant_file movement user_move
SOAK_GAMES ?= 200
SOAK_CYCLES ?= 1000

.PHONY: all build run test install perft-deep sanitize tsan stress fuzz soak memory format clean

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/quarn $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The binary, the sample variant file, the manual page and xboard's registration below PREFIX
# (DESTDIR is honoured); see cmake/install.cmake for the layout.
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# Perft counts too deep for the suite (about 280 million leaves, half a minute in Release).
perft-deep: build
	cmake --build $(BUILD) --target perft-deep

sanitize:
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQUARN_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# The multi-threaded tests under ThreadSanitizer: searches with several workers in every variant,
# stopped from another thread, and protocol sessions with cores, ponder, analysis, "?" and "quit".
TSAN_TESTS = SmpStress|Think\.|StopLatency|smp_session|question_mark|quit_during|analysis|hint_after|ping_after
tsan:
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARN_TSAN=ON $(CMAKE_FLAGS)
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target quarn quarn_tests
	cd $(TSAN_BUILD) && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS) -R '$(TSAN_TESTS)'

# The stress test of the multi-threaded search at length: thousands of searches.
STRESS_SEARCHES ?= 300
stress: build
	QUARN_STRESS_SEARCHES=$(STRESS_SEARCHES) ./$(BUILD)/tests/quarn_tests --gtest_filter='SmpStress.*'

# Every fuzz target for FUZZ_SECONDS (clang with libFuzzer); findings stay in $(FUZZ_BUILD).
fuzz:
	tests/fuzz/run_fuzz.sh build $(FUZZ_BUILD)
	for t in $(FUZZ_TARGETS); do tests/fuzz/run_fuzz.sh run $(FUZZ_BUILD) $$t $(FUZZ_SECONDS) || exit 1; done

# Self-play under the sanitizers with every move and claim checked, then a leak check of
# "variant"/"new" cycles (tests/soak/run_soak.sh). Takes several minutes.
soak:
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQUARN_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(SAN_BUILD) -j $(JOBS) --target quarn quarn_selfplay
	tests/soak/run_soak.sh $(SAN_BUILD) $(SOAK_GAMES) $(SOAK_CYCLES) $(JOBS)

# Resident memory after start-up, per variant, at the largest boards and across many games.
memory: build
	tests/soak/memory.sh $(BUILD)/quarn

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)

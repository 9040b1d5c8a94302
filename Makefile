# Two commands for everyone: `make run` and `make test`.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# The scripts that build (tests/fuzz/run_fuzz.sh, run by the suite too) take their job count from here.
export JOBS
BUILD ?= build
SAN_BUILD ?= build-sanitize
TSAN_BUILD ?= build-tsan
CMAKE_FLAGS ?=
PREFIX ?= /usr/local

FUZZ_BUILD ?= build-fuzz
PGO_BUILD ?= build-pgo
FUZZ_SECONDS ?= 300
FUZZ_TARGETS = protocol fen variant_file movement user_move
SOAK_GAMES ?= 200
SOAK_CYCLES ?= 1000

# Debian packages: what building the engine needs, and what the tests need beyond it. Without
# man-db and clang (libFuzzer) the manual page check and the fuzz targets report themselves skipped.
BUILD_PACKAGES = cmake g++ make
TEST_PACKAGES = libgtest-dev

.PHONY: all deps deps-build build build-tests profile-build run test install perft-deep sanitize tsan stress fuzz soak memory format format-check clean

all: build

# Installs the missing packages with apt-get when it can (as root), or names them and the command.
deps-build:
	@tools/deps.sh $(BUILD_PACKAGES)

deps:
	@tools/deps.sh $(BUILD_PACKAGES) $(TEST_PACKAGES)

# The engine alone: no test library is needed or built.
build: deps-build
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target quarn

# Everything, the tests included (the CMake option QUARN_TESTS).
build-tests: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DQUARN_TESTS=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/quarn $(ARGS)

# A test that cannot run here reports itself skipped and says why in a line printed at the end.
test: build-tests
	cd $(BUILD) && status=0 && { ctest --output-on-failure -j $(JOBS) || status=$$?; } && \
	  { grep -h '^quarn test skipped: ' Testing/Temporary/LastTest.log | sort -u || true; } && exit $$status

# The engine optimised with a profile of its own bench (the compiler's profile-guided
# optimisation): an instrumented build runs `quarn bench`, and the second build uses what it
# measured. The same moves and the same search, about 5% faster here; the binary is
# $(PGO_BUILD)/quarn.
profile-build: deps-build
	rm -rf $(PGO_BUILD)/profile
	cmake -S . -B $(PGO_BUILD) -DCMAKE_BUILD_TYPE=Release -DQUARN_PGO=generate $(CMAKE_FLAGS)
	cmake --build $(PGO_BUILD) -j $(JOBS) --target quarn
	./$(PGO_BUILD)/quarn bench > /dev/null
	cmake -S . -B $(PGO_BUILD) -DQUARN_PGO=use
	cmake --build $(PGO_BUILD) -j $(JOBS) --target quarn
	./$(PGO_BUILD)/quarn bench | tail -2

# The binary, the sample variant file, the manual page and xboard's registration below PREFIX
# (DESTDIR is honoured); see cmake/install.cmake for the layout.
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# Perft counts too deep for the suite (about 280 million leaves, half a minute in Release).
perft-deep: build-tests
	cmake --build $(BUILD) --target perft-deep

sanitize: deps
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQUARN_SANITIZE=ON -DQUARN_TESTS=ON $(CMAKE_FLAGS)
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && status=0 && { ctest --output-on-failure -j $(JOBS) || status=$$?; } && \
	  { grep -h '^quarn test skipped: ' Testing/Temporary/LastTest.log | sort -u || true; } && exit $$status

# The multi-threaded tests under ThreadSanitizer: searches with several workers in every variant,
# stopped from another thread, and protocol sessions with cores, ponder, analysis, "?" and "quit",
# commands carried out beside a running search, the clock nearly gone, python-chess driving the
# engine, and UCI sessions with pondering, stop, isready and quit during searches.
TSAN_TESTS = SmpStress|Think\.|StopLatency|smp_session|question_mark|quit_during|analysis|hint_after|ping_after|clock_nearly_gone|TimeControl|commands_beside|undo_on|python_chess|UciSearch|UciClients
tsan: deps
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARN_TSAN=ON -DQUARN_TESTS=ON $(CMAKE_FLAGS)
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target quarn quarn_tests
	cd $(TSAN_BUILD) && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS) -R '$(TSAN_TESTS)'

# The stress test of the multi-threaded search at length (1 to 16 workers): thousands of searches.
STRESS_SEARCHES ?= 300
stress: build-tests
	QUARN_STRESS_SEARCHES=$(STRESS_SEARCHES) ./$(BUILD)/tests/quarn_tests --gtest_filter='SmpStress.*'

# Every fuzz target for FUZZ_SECONDS (clang with libFuzzer); findings stay in $(FUZZ_BUILD).
fuzz:
	tests/fuzz/run_fuzz.sh build $(FUZZ_BUILD)
	for t in $(FUZZ_TARGETS); do tests/fuzz/run_fuzz.sh run $(FUZZ_BUILD) $$t $(FUZZ_SECONDS) || exit 1; done

# Self-play under the sanitizers with every move and claim checked, then a leak check of
# "variant"/"new" cycles (tests/soak/run_soak.sh). Takes several minutes.
soak: deps
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQUARN_SANITIZE=ON -DQUARN_TESTS=ON $(CMAKE_FLAGS)
	cmake --build $(SAN_BUILD) -j $(JOBS) --target quarn quarn_selfplay
	tests/soak/run_soak.sh $(SAN_BUILD) $(SOAK_GAMES) $(SOAK_CYCLES) $(JOBS)

# Resident memory after start-up, per variant, at the largest boards and across many games.
memory: build
	tests/soak/memory.sh $(BUILD)/quarn

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

# Every committed source formatted as .clang-format says (tests/format_check.sh).
format-check:
	tests/format_check.sh

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD) $(PGO_BUILD)

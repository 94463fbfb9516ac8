# The README's two commands. PRESET selects the CMake preset (default or asan).
PRESET ?= default

.PHONY: setup build demo test clean fuzz

setup:
	@bash scripts/setup

build: setup
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET)

# The default scenario has a gateway that never answers, so its run fails on purpose (exit 1); a refused
# scenario (2) or a crash still fails the demo.
demo: build
	./build/$(PRESET)/bin/arpnd examples/default.json || test $$? -eq 1

test: build
	ctest --preset $(PRESET)

clean:
	rm -rf build

# FUZZ_SECONDS: how long each fuzz target runs (FUZZ_JOBS: how many at a time, the core count by default).
FUZZ_SECONDS ?= 20

fuzz: setup
	FUZZ_SECONDS=$(FUZZ_SECONDS) bash scripts/run-fuzzers

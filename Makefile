# The README's two commands. PRESET selects the CMake preset (default or asan).
PRESET ?= default

.PHONY: setup build demo test clean fuzz

setup:
	@bash scripts/setup

build: setup
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET)

demo: build
	./build/$(PRESET)/bin/arpnd

test: build
	ctest --preset $(PRESET)

clean:
	rm -rf build

fuzz: setup
	bash scripts/run-fuzzers

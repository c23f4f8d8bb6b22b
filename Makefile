# `make test` and `make example` run inside the dev root (tools/devroot), which they make on
# first use; the other targets are what those two run there.
DEVROOT := tools/devroot
BUILD := build
BUILD_SANITIZE := build-sanitize
PYTEST_DIR := tests/python

# The sanitized module runs in an interpreter built without the sanitizers: the ASan runtime
# must be the first library of the process, leak detection would report the interpreter's own
# allocations (kept until exit), and Python's small-object allocator would hide overreads of
# the buffers it hands the module, so the interpreter allocates with malloc. pytest captures
# only sys.stdout and sys.stderr there, so that a sanitizer's report, written to file descriptor
# 2 just before it ends the process, reaches the console.
SANITIZED_PYTHON := LD_PRELOAD=$$(g++ -print-file-name=libasan.so) ASAN_OPTIONS=detect_leaks=0 \
  PYTHONMALLOC=malloc TAVLON_SANITIZED=1

.PHONY: test example check run-example build build-sanitize build-compilers

test:
	$(DEVROOT) run $(MAKE) --no-print-directory check

example:
	$(DEVROOT) run $(MAKE) --no-print-directory run-example

build:
	cmake -S . -B $(BUILD) -G Ninja -DTAVLON_WERROR=ON
	cmake --build $(BUILD)

# The core, the C++ tests and the module with the sanitizers: one build serves both test runs.
# Light optimisation and line tables only keep its compile short; reports still name file and line.
build-sanitize:
	cmake -S . -B $(BUILD_SANITIZE) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DTAVLON_WERROR=ON \
	  -DTAVLON_SANITIZE=ON -DTAVLON_BUILD_BENCH=OFF
	cmake --build $(BUILD_SANITIZE)

# The oldest GCC and a Clang the code must keep compiling with, warnings as errors: the core and
# the module, whose code is what users build; the tests and benchmarks run in the builds above.
# Unoptimised, since what these builds prove is that the code compiles and links.
build-compilers:
	cmake -S . -B $(BUILD)-gcc13 -G Ninja -DCMAKE_CXX_COMPILER=g++-13 -DCMAKE_BUILD_TYPE=None \
	  -DTAVLON_WERROR=ON -DTAVLON_BUILD_TESTS=OFF -DTAVLON_BUILD_BENCH=OFF
	cmake --build $(BUILD)-gcc13
	cmake -S . -B $(BUILD)-clang -G Ninja -DCMAKE_CXX_COMPILER=clang++-19 -DCMAKE_BUILD_TYPE=None \
	  -DTAVLON_WERROR=ON -DTAVLON_BUILD_TESTS=OFF -DTAVLON_BUILD_BENCH=OFF
	cmake --build $(BUILD)-clang

check: build build-sanitize build-compilers
	ctest --test-dir $(BUILD) --output-on-failure -j4
	# One process for every test: under the sanitizers a process's start-up costs more than most tests.
	$(BUILD_SANITIZE)/tests/tavlon_core_tests --gtest_brief=1
	TAVLON_BUILD_DIR=$(BUILD) python3 -m pytest $(PYTEST_DIR) -q
	$(SANITIZED_PYTHON) TAVLON_BUILD_DIR=$(BUILD_SANITIZE) python3 -m pytest $(PYTEST_DIR) -q --capture=sys
	tools/check-wheel

run-example: build
	PYTHONPATH=$(BUILD)/python python3 examples/main_road.py

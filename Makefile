# `make test` and `make example` run inside the dev root (tools/devroot), which they make on
# first use; the other targets are what those two run there.
DEVROOT := tools/devroot
BUILD := build
BUILD_SANITIZE := build-sanitize
PYTEST_DIR := tests/python

.PHONY: test example check run-example build build-sanitize build-compilers

test:
	$(DEVROOT) run $(MAKE) --no-print-directory check

example:
	$(DEVROOT) run $(MAKE) --no-print-directory run-example

build:
	cmake -S . -B $(BUILD) -G Ninja -DTAVLON_WERROR=ON
	cmake --build $(BUILD)

build-sanitize:
	cmake -S . -B $(BUILD_SANITIZE) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVLON_WERROR=ON \
	  -DTAVLON_SANITIZE=ON -DTAVLON_BUILD_PYTHON=OFF -DTAVLON_BUILD_BENCH=OFF
	cmake --build $(BUILD_SANITIZE)

# The oldest GCC and a Clang the code must keep building with. The system GoogleTest is built
# by the newest GCC and does not link with GCC 13, so that build leaves the C++ tests out.
build-compilers:
	cmake -S . -B $(BUILD)-gcc13 -G Ninja -DCMAKE_CXX_COMPILER=g++-13 -DTAVLON_WERROR=ON -DTAVLON_BUILD_TESTS=OFF
	cmake --build $(BUILD)-gcc13
	cmake -S . -B $(BUILD)-clang -G Ninja -DCMAKE_CXX_COMPILER=clang++-19 -DTAVLON_WERROR=ON
	cmake --build $(BUILD)-clang

check: build build-sanitize build-compilers
	ctest --test-dir $(BUILD) --output-on-failure -j4
	ctest --test-dir $(BUILD_SANITIZE) --output-on-failure -j4
	ctest --test-dir $(BUILD)-clang --output-on-failure -j4
	TAVLON_BUILD_DIR=$(BUILD) python3 -m pytest $(PYTEST_DIR) -q
	tools/check-wheel

run-example: build
	PYTHONPATH=$(BUILD)/python python3 examples/main_road.py

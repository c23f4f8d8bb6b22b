# `make test` and `make example` run inside the dev root (tools/devroot), which they make on
# first use; the other targets are what those two run there.
DEVROOT := tools/devroot
BUILD := build
BUILD_SANITIZE := build-sanitize
PYTEST_DIR := tests/python
DOCS_BUILD := $(BUILD)/docs

# The sanitized module runs in an interpreter built without the sanitizers: the ASan runtime
# must be the first library of the process, leak detection would report the interpreter's own
# allocations (kept until exit), and Python's small-object allocator would hide overreads of
# the buffers it hands the module, so the interpreter allocates with malloc. pytest captures
# only sys.stdout and sys.stderr there, so that a sanitizer's report, written to file descriptor
# 2 just before it ends the process, reaches the console.
SANITIZED_PYTHON := LD_PRELOAD=$$(g++ -print-file-name=libasan.so) ASAN_OPTIONS=detect_leaks=0 \
  PYTHONMALLOC=malloc TAVLON_SANITIZED=1

.PHONY: test example docs check check-sanitized check-release check-types check-docs html-docs run-example build build-modules build-sanitize \
  build-compilers

test:
	$(DEVROOT) run $(MAKE) --no-print-directory check

example:
	$(DEVROOT) run $(MAKE) --no-print-directory run-example
	@echo "The example ran to its end. Its source, examples/main_road.py, walks the main road;"
	@echo "make docs builds the tutorial and the API reference into $(DOCS_BUILD)/html."

docs:
	$(DEVROOT) run $(MAKE) --no-print-directory html-docs
	@echo "The documentation is in $(DOCS_BUILD)/html: open $(CURDIR)/$(DOCS_BUILD)/html/index.html"

# Both builds compile the core and the C++ tests in batches of sources (TAVLON_UNITY_BUILD), for
# a gate half as long; tools/check-compilers compiles every file alone. The tests and benchmarks
# are named on, so that a folder configured without them by hand is not tested without them.
CONFIGURE := cmake -S . -B $(BUILD) -G Ninja -DTAVLON_WERROR=ON -DTAVLON_UNITY_BUILD=ON \
  -DTAVLON_BUILD_PYTHON=ON -DTAVLON_BUILD_TESTS=ON -DTAVLON_BUILD_BENCH=ON

build:
	$(CONFIGURE)
	cmake --build $(BUILD)

# The two modules alone, in the same folder: the example needs no C++ tests, benchmarks or test
# hooks, and `make test` afterwards builds only what is left.
build-modules:
	$(CONFIGURE)
	cmake --build $(BUILD) --target _tavlon _tavlon_ext

# The core, the C++ tests and the module with the sanitizers: one build serves both test runs.
# Unoptimised with line tables only, which keeps its compile short (the instrumentation's own
# optimisation costs more than the tests it would speed up), but for the core, which
# core/CMakeLists.txt has at -O1; reports still name file and line.
build-sanitize:
	cmake -S . -B $(BUILD_SANITIZE) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O0 -g1 -DNDEBUG" -DTAVLON_WERROR=ON \
	  -DTAVLON_SANITIZE=ON -DTAVLON_BUILD_BENCH=OFF -DTAVLON_UNITY_BUILD=ON
	cmake --build $(BUILD_SANITIZE)

# The oldest GCC and a Clang the code must keep compiling with, warnings as errors: every source
# of the core and the module through the compiler's front end, which gives every diagnostic
# these builds would; the builds above generate, link and run the same code.
build-compilers:
	tools/check-compilers g++-13 clang++-19

# The C++ tests as one process per core, each running its share of the tests: a process per test
# would cost more in start-up than most tests take, above all under the sanitizers.
SHARDS := $(shell nproc)
run-core-tests = pids=; for i in $$(seq 0 $$(($(SHARDS) - 1))); do \
  GTEST_TOTAL_SHARDS=$(SHARDS) GTEST_SHARD_INDEX=$$i $(1)/tests/tavlon_core_tests --gtest_brief=1 & \
  pids="$$pids $$!"; done; status=0; for pid in $$pids; do wait $$pid || status=1; done; exit $$status

# The gate as two strands side by side, as many make jobs at a time as there are cores; the
# builds' ninja takes its compile jobs from make's job slots, so the cores are neither idle nor
# overcommitted. The sanitizer strand is the longer (its Python tests hold one core for a quarter
# of an hour), so it never waits for a slot: the other strand runs the Release build's checks and
# then the other compilers', which take both cores once the sanitizer strand is done. Each
# command's output is printed whole once it ends.
check:
	$(MAKE) --no-print-directory -j$(SHARDS) --output-sync=line check-sanitized check-release

# The sanitizer build's C++ and Python tests; the Python tests' USI engine runs on the Release
# build's module.
check-sanitized: build-sanitize build
	$(call run-core-tests,$(BUILD_SANITIZE))
	$(SANITIZED_PYTHON) TAVLON_BUILD_DIR=$(BUILD_SANITIZE) python3 -m pytest $(PYTEST_DIR) -q --capture=sys

# The Release build's C++ and Python tests, its types and documentation, the wheel built from the
# compiler cache it filled, then the other compilers.
check-release: build
	$(call run-core-tests,$(BUILD))
	TAVLON_BUILD_DIR=$(BUILD) python3 -m pytest $(PYTEST_DIR) -q
	$(MAKE) --no-print-directory check-types
	$(MAKE) --no-print-directory check-docs
	tools/check-wheel
	$(MAKE) --no-print-directory build-compilers

# The stub against the built module (and the package against both), then the examples and the
# package as a user's type checker sees them. The allowlist names where the stub is stricter than
# the module's signature on purpose, each with its reason.
# stubtest keeps its cache in the directory it runs in: the build's.
check-types:
	cd $(BUILD) && MYPYPATH=python:$(CURDIR) PYTHONPATH=python:$(CURDIR) python3 -m mypy.stubtest _tavlon _tavlon_ext tavlon \
	  --allowlist $(CURDIR)/python/stubtest-allowlist.txt
	MYPYPATH=$(BUILD)/python python3 -m mypy --strict --cache-dir $(BUILD)/mypy-cache examples/ tavlon/

# The documentation, warnings as errors: the HTML pages, then every example of the tutorial and of
# the docstrings run against the built module. Both builders share one read of the sources. The
# pages are then read as a reader sees them (names, links, code lines that fit their column).
SPHINX = python3 -m sphinx -W --keep-going -q -d $(DOCS_BUILD)/doctrees

html-docs:
	$(SPHINX) -b html docs $(DOCS_BUILD)/html

check-docs: build html-docs
	PYTHONPATH=$(BUILD)/python:$(CURDIR) $(SPHINX) -b doctest docs $(DOCS_BUILD)/doctest
	TAVLON_DOCS_HTML=$(DOCS_BUILD)/html python3 -m pytest tests/docs -q

run-example: build-modules
	PYTHONPATH=$(BUILD)/python:. python3 examples/main_road.py

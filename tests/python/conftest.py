"""Finds the built extension modules ($TAVLON_BUILD_DIR/python, else build/python) and the package
`tavlon` at the repository's root."""

import gc
import os
import pathlib
import signal
import sys
import tracemalloc

import pytest

_ROOT = pathlib.Path(__file__).resolve().parents[2]
_BUILD = pathlib.Path(os.environ.get("TAVLON_BUILD_DIR", _ROOT / "build"))
sys.path.insert(0, str(_BUILD / "python"))
sys.path.insert(1, str(_ROOT))

# The commands the tests start take the stop signals as from a terminal: one ignored here (the
# tests run under nohup, or as a script's background job) would stay ignored in every process
# they start, as the command keeps an ignored signal so. A handler is not inherited across exec,
# and here takes the signal as harmlessly as ignoring it did.
for _number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
    if signal.getsignal(_number) == signal.SIG_IGN:
        signal.signal(_number, lambda number, frame: None)


@pytest.fixture(scope="session")
def hooks():
    """The test-only module over the binding layer (built with the C++ tests)."""
    return pytest.importorskip("_tavlon_testhooks")


def _attempt(call):
    try:
        call()
    except BaseException:  # the owner refusal is a BaseException
        pass


def _run_all(calls, rounds):
    for _ in range(rounds):
        for call in calls:
            _attempt(call)


def _assert_no_growth(calls, rounds=2000):
    """Runs every call (success or failure) many times: memory must not grow."""
    _run_all(calls, 200)  # warm caches: interned strings, type objects, lazy imports
    gc.collect()
    tracemalloc.start()
    blocks_before = sys.getallocatedblocks()
    before = tracemalloc.take_snapshot()
    _run_all(calls, rounds)
    gc.collect()
    after = tracemalloc.take_snapshot()
    blocks_after = sys.getallocatedblocks()
    tracemalloc.stop()
    growth = sum(stat.size_diff for stat in after.compare_to(before, "filename"))
    assert growth < 64 * 1024, growth
    # A leak of one object per call would show as thousands of blocks.
    assert blocks_after - blocks_before < 1000


@pytest.fixture(scope="session")
def assert_no_growth():
    return _assert_no_growth


@pytest.fixture(scope="session")
def run_all():
    return _run_all


# The gate also runs these tests against the module built with the sanitizers, where some say
# nothing: AddressSanitizer's quarantine keeps freed memory resident for a while, so a bound on
# the process's resident memory fails while the module's other checks hold; and runs over
# thousands of files, or through a Dask cluster, exercise the command line's pool, not the module,
# at the unoptimised module's pace. Tests marked so are left out there.
SKIPPED_WHEN_SANITIZED = {
    "bounds_resident_memory": "AddressSanitizer's quarantine keeps freed memory resident",
    "many_files": "a long run through the unoptimised, sanitized module",
    "cluster": "a Dask cluster's processes, each importing the unoptimised, sanitized module",
}


def pytest_configure(config):
    for marker in SKIPPED_WHEN_SANITIZED:
        config.addinivalue_line("markers", f"{marker}: skipped when the module is built with the sanitizers")


def pytest_collection_modifyitems(config, items):
    if os.environ.get("TAVLON_SANITIZED") != "1":
        return
    for item in items:
        for marker, reason in SKIPPED_WHEN_SANITIZED.items():
            if marker in item.keywords:
                item.add_marker(pytest.mark.skip(reason=reason))

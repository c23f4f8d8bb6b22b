"""Every match test ends with no engine process left behind and a bound on its time."""

import faulthandler
import pathlib
import sys

import pytest

# The engine tests' helpers: where the test engines are and what a test left behind.
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "usi"))

from engine_helpers import child_processes  # noqa: E402

# A test that outlives this has hung: the run ends with every thread's stack printed.
_TEST_BOUND_S = 180


@pytest.fixture(autouse=True)
def nothing_left_behind():
    before = child_processes()
    # The process's own standard error: the sanitized run captures sys.stderr, which has no file.
    faulthandler.dump_traceback_later(_TEST_BOUND_S, exit=True, file=sys.__stderr__)
    try:
        yield
    finally:
        faulthandler.cancel_dump_traceback_later()
    assert child_processes() - before == set()

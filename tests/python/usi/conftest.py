"""The checks every engine test ends with: no engine process left behind (not even unreaped),
no thread of the layer left running, and no test waiting without a bound."""

import faulthandler
import gc
import sys

import pytest

from engine_helpers import child_processes, layer_threads

# A test that outlives this has hung: the run ends with every thread's stack printed.
_TEST_BOUND_S = 120


@pytest.fixture(autouse=True)
def nothing_left_behind():
    # A board belongs to its thread: cycles left by earlier tests are collected here, not on a
    # loop thread that happens to allocate.
    gc.collect()
    before = child_processes()
    # To the process's own standard error: pytest may have replaced sys.stderr by a buffer.
    faulthandler.dump_traceback_later(_TEST_BOUND_S, exit=True, file=sys.__stderr__)
    try:
        yield
    finally:
        faulthandler.cancel_dump_traceback_later()
        gc.collect()
    assert child_processes() - before == set()
    assert layer_threads() == []
